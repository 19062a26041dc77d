#include "support/RepaintProbe.h"
#include "ui/widgets/Turntable.h"

#include <benchmark/benchmark.h>

namespace
{
/** A turntable of the editor's layout at `scale`, on screen as far as its layers can tell. */
struct BenchTurntable
{
    explicit BenchTurntable (float scale)
    {
        turntable.setVisible (true);
        turntable.setSize (juce::roundToInt (449.0f * scale), juce::roundToInt (101.0f * scale));
        turntable.setScale (scale);
        auto& disc = turntable.disc;
        disc.usedFraction = 0.6f;
        disc.progressDiameter = disc.getProgressDiameter();
        disc.positionValid = true;
    }

    Turntable turntable;
    juce::Image target { juce::Image::ARGB, turntable.getWidth(), turntable.getHeight(), true };
};

// One editor frame while playing: the position and the rotation move, and the disc redraws the
// areas they asked for (two marker boxes and the star).
void turntableFrameRepaint (benchmark::State& state)
{
    BenchTurntable bench (1.5f);
    auto& disc = bench.turntable.disc;
    auto& probe = testsupport::RepaintProbe::attach (disc);
    float position = 280.0f;
    double dirtyPixels = 0.0;

    for (auto _ : state)
    {
        probe.clear();
        position = position > 200.0f ? position - 0.05f : 280.0f;
        disc.setPosition (position, false);
        disc.rotation -= 4.0f;
        disc.repaint (disc.starArea.getSmallestIntegerContainer());

        juce::RectangleList<int> dirty;
        for (const auto& area : probe.areas)
            dirty.add (area);
        for (const auto& area : dirty)
            dirtyPixels += (double) area.getWidth() * area.getHeight();
        juce::Graphics g (bench.target);
        g.reduceClipRegion (dirty);
        disc.paintEntireComponent (g, false);
    }
    state.counters["dirtyPixelsPerFrame"] = dirtyPixels / (double) state.iterations();
}
BENCHMARK (turntableFrameRepaint)->Unit (benchmark::kMicrosecond);

// The whole disc with 20 track-mark bands, one of them glowing.
void turntableFullDiscPaint (benchmark::State& state)
{
    BenchTurntable bench (1.5f);
    auto& disc = bench.turntable.disc;
    juce::Array<float> outer, inner;
    for (int i = 0; i < 20; ++i)
    {
        outer.add (290.0f - 4.0f * (float) i);
        inner.add (288.0f - 4.0f * (float) i);
    }
    disc.setMarkBands (outer, inner);
    disc.setPosition (283.0f, true);

    for (auto _ : state)
    {
        juce::Graphics g (bench.target);
        disc.paintEntireComponent (g, false);
    }
}
BENCHMARK (turntableFullDiscPaint)->Unit (benchmark::kMicrosecond);
} // namespace
