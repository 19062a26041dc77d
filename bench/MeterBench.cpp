#include "ui/theme/ThemePalette.h"
#include "ui/widgets/GRMeter.h"
#include "ui/widgets/LevelMeter.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
/** A meter whose asks to repaint are gathered, so that a frame paints just those areas. */
template <typename Meter>
struct Collecting : Meter
{
    juce::RectangleList<int> asked;
    void requestRepaint (juce::Rectangle<int> area) override { asked.add (area); }
};

/** The main editor's level meter and three gain-reduction meters at UI scale 1.5, side by
    side in one image. */
struct MeterFrame
{
    static constexpr float s = 1.5f;
    Collecting<LevelMeterComponent> level;
    Collecting<GRMeter> gr[3];
    juce::Image image { juce::Image::ARGB, 400, 480, true };
    int frame = 0;

    MeterFrame()
    {
        level.swapBarWidths = 1;
        level.innerBarWidth = 10;
        level.outerBarWidth = 12;
        level.outerColour = ThemePalette::accentOrange;
        level.innerColour = ThemePalette::white;
        level.backgroundColour = ThemePalette::fieldBackground;
        level.setRange (-30.1f, 18.0f);
        level.setMargins (0, 15, 0, 12);
        level.setScale (s);
        level.setBounds (0, 0, 84, 465);
        level.setVisible (true);

        for (int i = 0; i < 3; ++i)
        {
            gr[i].setRange (-6.0f, 0.0f);
            gr[i].setMargins (0, 8, 0, 8);
            gr[i].setStereo (i == 2);
            gr[i].setScale (s);
            gr[i].setBounds (0, 0, 27, 210);
            gr[i].setVisible (true);
        }
    }

    /** One editor frame: new values, redraw, and the asked areas painted. */
    void run (bool wholeMeters)
    {
        const float t = 0.04f * (float) frame++;
        for (int c = 0; c < 8; ++c)
            level.setValue (c, -12.0f + 10.0f * std::sin (t + 0.7f * (float) c));
        level.redraw();
        for (int i = 0; i < 3; ++i)
        {
            gr[i].setValue (0, -3.0f + 3.0f * std::sin (t * 1.3f + (float) i));
            gr[i].setValue (1, -3.0f + 3.0f * std::cos (t * 1.1f + (float) i));
        }

        juce::Graphics g (image);
        paintAsked (g, level, { 0, 0 }, wholeMeters);
        for (int i = 0; i < 3; ++i)
            paintAsked (g, gr[i], { 100 + 40 * i, 0 }, wholeMeters);
    }

    template <typename Meter>
    static void paintAsked (juce::Graphics& g, Collecting<Meter>& meter, juce::Point<int> origin, bool wholeMeter)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (origin);
        if (wholeMeter)
            g.reduceClipRegion (meter.getLocalBounds());
        else
            g.reduceClipRegion (meter.asked);
        meter.asked.clear();
        if (! g.isClipEmpty())
            meter.paint (g);
    }
};

// One frame of the editor's meters: only the strips that moved are painted.
void meterFrame (benchmark::State& state)
{
    MeterFrame frame;
    for (auto _ : state)
        frame.run (false);
}
BENCHMARK (meterFrame);

// The same frame with every meter painted whole, for comparison.
void meterFrameWholeMeters (benchmark::State& state)
{
    MeterFrame frame;
    for (auto _ : state)
        frame.run (true);
}
BENCHMARK (meterFrameWholeMeters);
} // namespace
