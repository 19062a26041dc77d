#include "support/GuiSnapshot.h"
#include "support/RecordingGraphics.h"
#include "ui/theme/ThemePalette.h"
#include "ui/widgets/GRMeter.h"
#include "ui/widgets/MeterProbes.h"

using meterprobes::RepaintRecorder;
using Rects = std::vector<juce::Rectangle<int>>;

namespace
{
/** A meter of the main editor's range -6 ... 0 with margins 5: 100 px high, 15 px per dB. */
struct EditorGRMeter : RepaintRecorder<GRMeter>
{
    explicit EditorGRMeter (bool isStereo = false, int width = 20)
    {
        setRange (-6.0f, 0.0f);
        setMargins (0.0f, 5.0f, 0.0f, 5.0f);
        barColour = ThemePalette::accentBlue;
        setStereo (isStereo);
        setBounds (0, 0, width, 100);
        setVisible (true);
        take();
    }
};

struct Notifications : GRMeter::Listener
{
    std::vector<int> calls;
    int call = 0;
    void grMeterOverRange (GRMeter*) override { calls.push_back (call); }
};

/** Feeds `gain` to channel 0 `n` times, numbering the calls on from the listener's count. */
void feed (GRMeter& meter, Notifications& n, float gain, int times)
{
    for (int i = 0; i < times; ++i)
    {
        ++n.call;
        meter.setValue (0, gain);
    }
}
} // namespace

TEST (GRMeter, StoresTheReductionWhenItMovesMoreThanAHundredthOfADecibel)
{
    EditorGRMeter meter;

    meter.setValue (0, -3.0f);
    EXPECT_EQ (meter.getValue (0), 3.0f);
    EXPECT_EQ (meter.getBar (0), juce::Rectangle<float> (0, 5, 20, 45));
    EXPECT_EQ (meter.getMark (0), juce::Rectangle<float> (0, 48, 20, 4));
    // The strip between the old and the new lower end, a mark and 3 px more on either side.
    EXPECT_EQ (meter.take(), (Rects { { -1, 0, 22, 55 } }));

    meter.setValue (0, -3.005f);
    EXPECT_EQ (meter.getValue (0), 3.0f);
    EXPECT_TRUE (meter.take().empty());

    meter.setValue (0, 2.0f);
    EXPECT_EQ (meter.getValue (0), 0.0f);
    EXPECT_FALSE (std::signbit (meter.getValue (0)));
    EXPECT_EQ (meter.take(), (Rects { { -1, 0, 22, 55 } }));
}

TEST (GRMeter, StereoBarsShareTheWidthAroundAGap)
{
    EditorGRMeter meter (true, 21);
    meter.setValue (0, -1.0f);
    meter.setValue (1, -2.0f);
    EXPECT_EQ (meter.getBar (0), juce::Rectangle<float> (0, 5, 9.5f, 15));
    EXPECT_EQ (meter.getBar (1), juce::Rectangle<float> (11.5f, 5, 9.5f, 30));

    // Every redraw repaints both bars' strips, each one pixel wider on either side (edges at
    // half pixels round to even).
    EXPECT_EQ (meter.take(), (Rects { { -1, 0, 11, 25 }, { 10, 0, 12, 10 }, { -1, 15, 11, 10 }, { 10, 0, 12, 40 } }));

    const auto image = testsupport::snapshot (meter);
    EXPECT_TRUE (testsupport::pixelIs (image, 10, 50, juce::Colours::transparentBlack)) << "the gap";
    EXPECT_TRUE (testsupport::pixelIs (image, 4, 12, ThemePalette::accentBlue.withMultipliedBrightness (0.3f)));
    EXPECT_TRUE (testsupport::pixelIs (image, 15, 34, ThemePalette::accentBlue));
    EXPECT_TRUE (testsupport::pixelIs (image, 15, 60, ThemePalette::fieldBackground));
}

TEST (GRMeter, OverRangeIsReportedOnTheFirstCallAndThenEvery26th)
{
    EditorGRMeter meter;
    Notifications n;
    meter.listeners.add (&n);

    feed (meter, n, -7.0f, 60);
    EXPECT_EQ (n.calls, (std::vector<int> { 1, 27, 53 }));

    // One call within range restarts the cycle: the next call beyond it is reported at once.
    feed (meter, n, -1.0f, 1);
    feed (meter, n, -7.0f, 1);
    EXPECT_EQ (n.calls.back(), 62);
}

TEST (GRMeter, OnlyAStereoMeterWatchesTheSecondChannel)
{
    for (const bool stereo : { false, true })
    {
        EditorGRMeter meter (stereo);
        Notifications n;
        meter.listeners.add (&n);
        meter.setValue (0, -1.0f);
        meter.setValue (1, -7.0f);
        EXPECT_EQ (n.calls.size(), stereo ? 1u : 0u) << (stereo ? "stereo" : "mono");
    }
}

//==============================================================================
namespace
{
/** The main editor's scale, range -6 ... 0 and margins 5, `height` high. */
struct EditorGRScale : GRMeterScale
{
    explicit EditorGRScale (int height)
    {
        setRange (-6.0f, 0.0f);
        setMargins (0.0f, 5.0f, 0.0f, 5.0f);
        setBounds (0, 0, 40, height);
        setVisible (true);
    }
};
} // namespace

TEST (GRMeterScale, RowsLabelsAndTicks)
{
    EditorGRScale scale (100);

    // k = 15: seven rows at y 5, 20, ... 95; labels "0", "-3", "-6" on rows 0, 3 and 6.
    const auto recorded = testsupport::recordPaint (scale);
    const auto lines = meterprobes::glyphLines (recorded.fills);
    EXPECT_EQ (lines, (std::map<float, int> { { 9.0f, 1 }, { 54.0f, 2 }, { 99.0f, 2 } }));

    std::map<float, float> tickWidths;
    for (const auto& r : meterprobes::rectanglesIn (recorded.fills, juce::Colours::white))
        tickWidths[r.getY()] = r.getWidth();
    EXPECT_EQ (tickWidths, (std::map<float, float> { { 5, 3 }, { 20, 2 }, { 35, 2 }, { 50, 3 }, { 65, 2 }, { 80, 2 }, { 95, 3 } }));
    EXPECT_TRUE (meterprobes::rectanglesIn (recorded.fills, juce::Colours::white.withAlpha ((juce::uint8) 0x7f)).empty());
}

TEST (GRMeterScale, TallRowsGetSubTicks)
{
    // 300 px over 6 dB: k = 48.3, more than 30 px above 14: four sub-ticks per row.
    EditorGRScale scale (300);
    const auto recorded = testsupport::recordPaint (scale);
    const auto sub = meterprobes::rectanglesIn (recorded.fills, juce::Colours::white.withAlpha ((juce::uint8) 0x7f));
    ASSERT_EQ (sub.size(), 28u);
    EXPECT_EQ (sub[1].getY(), 5.0f + 12.0f);
}
