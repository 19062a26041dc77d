#include "support/GuiSnapshot.h"
#include "support/RecordingGraphics.h"
#include "ui/theme/ThemePalette.h"
#include "ui/widgets/LevelMeter.h"
#include "ui/widgets/MeterProbes.h"

#include <set>

using meterprobes::RepaintRecorder;
using testsupport::pixelIs;

namespace
{
/** The main editor's level meter: range -30.1 ... 18 and margins 10 and 8, so that a height of
    499 leaves a content height of 481 and 10 px per dB. */
struct EditorLevelMeter : RepaintRecorder<LevelMeterComponent>
{
    explicit EditorLevelMeter (float s = 1.0f, int height = 499)
    {
        swapBarWidths = 1;
        innerBarWidth = 10;
        outerBarWidth = 12;
        outerColour = ThemePalette::accentOrange;
        innerColour = ThemePalette::white;
        backgroundColour = ThemePalette::fieldBackground;
        setRange (-30.1f, 18.0f);
        setMargins (0.0f, 10.0f, 0.0f, 8.0f);
        setScale (s);
        setBounds (0, 0, 60, height);
        setVisible (true);
    }

    void setAll (std::initializer_list<float> channelValues)
    {
        int channel = 0;
        for (const auto v : channelValues)
            setValue (channel++, v);
    }
};

struct Clicks : LevelMeterComponent::Listener
{
    Clicks (std::vector<int>& l, int i) : log (l), id (i) {}
    void levelMeterRightClicked (LevelMeterComponent*, const juce::MouseEvent&) override { log.push_back (id); }
    std::vector<int>& log;
    int id;
};

using meterprobes::pressWith;
} // namespace

TEST (MeterBase, AChannelLandsAtItsOwnIndexAndZeroOnAnAbsentChannelStoresNothing)
{
    LevelMeterComponent meter;
    meter.setValue (2, 0.0f);
    EXPECT_EQ (meter.getNumChannels(), 0);

    // Set before the channels below it (a first gain change of 0 dB on channel 0 stores
    // nothing): it must not take channel 0's place.
    meter.setValue (2, -6.0f);
    ASSERT_EQ (meter.getNumChannels(), 3);
    EXPECT_EQ (meter.getValue (0), 0.0f);
    EXPECT_EQ (meter.getValue (1), 0.0f);
    EXPECT_EQ (meter.getValue (2), -6.0f);

    meter.setValue (-1, -3.0f);
    EXPECT_EQ (meter.getNumChannels(), 3);
}

TEST (LevelMeterComponent, BarWidthsAndEdgesWithSwappedWidths)
{
    EditorLevelMeter meter (1.25f);
    const auto bars = meter.getBars();
    const float expectedX[] = { 0.0f, 13.5f, 29.5f, 45.5f };
    const int expectedWidth[] = { 13, 15, 15, 13 };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ (bars[i].x, expectedX[i]) << i;
        EXPECT_EQ (bars[i].width, expectedWidth[i]) << i;
    }

    // The background strips that paint lays down stand exactly there.
    const auto recorded = testsupport::recordPaint (meter);
    const auto backgrounds = meterprobes::rectanglesIn (recorded.fills, ThemePalette::fieldBackground);
    ASSERT_EQ (backgrounds.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (backgrounds[i], juce::Rectangle<float> (expectedX[i], 10.0f, (float) expectedWidth[i], 481.0f)) << i;
}

TEST (LevelMeterComponent, BodiesAndMarksAtTheEndsOfTheRange)
{
    EditorLevelMeter meter;
    // Outer-left at the top (18 dB), outer-right below the range, inner-left held above it.
    // (A value of 0 on a channel not yet present would store nothing and shift the rest.)
    meter.setAll ({ 18.0f, -40.0f, -30.1f, -30.1f, 6.0f, -30.1f, 20.0f, -30.1f });
    meter.redraw();
    const auto image = testsupport::snapshot (meter);

    const auto dim = [] (juce::Colour c) { return c.withMultipliedSaturation (0.5f).withMultipliedBrightness (0.3f); };
    const int outerLeft = 5, innerLeft = 18, outerRight = 40; // bars at 0, 11, 24, 37

    // 18 dB: the mark fills the first two content rows, the body runs from T to the bottom.
    EXPECT_TRUE (pixelIs (image, outerLeft, 10, ThemePalette::accentOrange));
    EXPECT_TRUE (pixelIs (image, outerLeft, 11, ThemePalette::accentOrange));
    EXPECT_TRUE (pixelIs (image, outerLeft, 12, dim (ThemePalette::accentOrange)));
    EXPECT_TRUE (pixelIs (image, outerLeft, 490, dim (ThemePalette::accentOrange)));
    EXPECT_TRUE (pixelIs (image, outerLeft, 9, juce::Colours::transparentBlack));

    // -40 dB is clamped to the bottom: no body and no mark, only the background.
    for (const int y : { 10, 250, 488, 490 })
        EXPECT_TRUE (pixelIs (image, outerRight, y, ThemePalette::fieldBackground)) << y;

    // A held value of 20 dB lies above the content area: the inner-left bar shows only its body
    // (6 dB, 120 px down) and level mark.
    EXPECT_TRUE (pixelIs (image, innerLeft, 10, ThemePalette::fieldBackground));
    EXPECT_TRUE (pixelIs (image, innerLeft, 129, ThemePalette::fieldBackground));
    EXPECT_TRUE (pixelIs (image, innerLeft, 130, ThemePalette::white));
    EXPECT_TRUE (pixelIs (image, innerLeft, 132, dim (ThemePalette::white)));
}

TEST (LevelMeterComponent, RedrawRepaintsOnlyTheStripsThatMoved)
{
    EditorLevelMeter meter;
    meter.setAll ({ -6.0f, -6.0f, -3.0f, -3.0f, -12.0f, -12.0f, -9.0f, -9.0f });
    meter.redraw();
    EXPECT_FALSE (meter.take().empty());

    meter.redraw();
    EXPECT_TRUE (meter.take().empty()) << "nothing changed";

    // The inner-right level (the bar at x 24, 12 wide) falls by 1 dB twice. A strip is as high
    // as the last step, so after the first step (the body top from 310 to 320) the second one
    // (to 330) repaints the old and the new strip of that bar only.
    meter.setValue (5, -13.0f);
    meter.redraw();
    ASSERT_EQ (meter.take().size(), 1u);
    meter.setValue (5, -14.0f);
    meter.redraw();
    EXPECT_EQ (meter.take(), (std::vector<juce::Rectangle<int>> { { 24, 320, 12, 20 } }));

    // A held mark that moves repaints its old and its new place separately (outer-right: x 37,
    // 10 wide, -3 dB at y 220).
    meter.setValue (3, -4.0f);
    meter.redraw();
    EXPECT_EQ (meter.take(), (std::vector<juce::Rectangle<int>> { { 37, 220, 10, 2 }, { 37, 230, 10, 2 } }));

    meter.redraw();
    EXPECT_TRUE (meter.take().empty());
}

TEST (LevelMeterComponent, RightClicksReachEveryListenerNewestFirst)
{
    LevelMeterComponent meter;
    std::vector<int> log;
    Clicks first (log, 1), second (log, 2), third (log, 3);
    meter.listeners.add (&first);
    meter.listeners.add (&second);
    meter.listeners.add (&third);

    meter.mouseDown (pressWith (meter, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (log.empty());

    meter.mouseDown (pressWith (meter, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (log, (std::vector<int> { 3, 2, 1 }));
}

TEST (LevelMeterComponent, AListenerThatDeletesTheMeterEndsTheRound)
{
    auto meter = std::make_unique<LevelMeterComponent>();
    std::vector<int> log;
    Clicks first (log, 1);
    struct Deleter : LevelMeterComponent::Listener
    {
        std::unique_ptr<LevelMeterComponent>& owner;
        explicit Deleter (std::unique_ptr<LevelMeterComponent>& o) : owner (o) {}
        void levelMeterRightClicked (LevelMeterComponent*, const juce::MouseEvent&) override { owner.reset(); }
    } deleter (meter);
    meter->listeners.add (&first);
    meter->listeners.add (&deleter);

    meter->mouseDown (pressWith (*meter, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (meter, nullptr);
    EXPECT_TRUE (log.empty());
}

//==============================================================================
namespace
{
struct Scale : LevelMeterScale
{
    Scale (float minimum, float maximum)
    {
        setRange (minimum, maximum);
        labelStep = 3;
        setBounds (0, 0, 40, 500); // content height 480: 10 px per dB over 48 dB
        setVisible (true);
    }
};

std::set<float> tickRows (const testsupport::RecordedPaint& recorded, juce::Colour c)
{
    std::set<float> rows;
    for (const auto& r : meterprobes::rectanglesIn (recorded.fills, c))
        rows.insert (r.getY());
    return rows;
}
} // namespace

TEST (LevelMeterScale, LabelsEveryThirdDecibelAndAMinorTickPerDecibel)
{
    Scale scale (-30.0f, 18.0f);
    const auto recorded = testsupport::recordPaint (scale);

    // 17 labels, 18 at the top (y 10) down to -30 (y 490), baselines 4 px below.
    const auto lines = meterprobes::glyphLines (recorded.fills);
    ASSERT_EQ (lines.size(), 17u);
    EXPECT_EQ (lines.begin()->first, 14.0f);
    EXPECT_EQ (lines.rbegin()->first, 494.0f);
    EXPECT_EQ (lines.begin()->second, 2);   // "18"
    EXPECT_EQ (lines.rbegin()->second, 3);  // "-30"
    EXPECT_EQ (lines.at (194.0f), 1);       // "0"

    // The text ends 8 px short of the right edge.
    float right = 0;
    for (const auto& f : recorded.fills)
        if (f.kind == testsupport::RecordedFill::Kind::glyph)
            right = std::max (right, f.bounds.getX());
    EXPECT_LT (right, 32.0f);

    const auto minor = tickRows (recorded, juce::Colours::white.withMultipliedBrightness (0.3f));
    EXPECT_EQ (minor.size(), 48u);
    EXPECT_EQ (*minor.begin(), 10.0f);
    EXPECT_EQ (*minor.rbegin(), 480.0f);
    EXPECT_EQ (tickRows (recorded, juce::Colours::white.withMultipliedBrightness (0.9f)).size(), 17u);
}

TEST (LevelMeterScale, DeepRangesTickEverySecondDecibelAndAZeroStepDrawsNoLabels)
{
    Scale deep (-60.0f, 18.0f);
    const auto minor = tickRows (testsupport::recordPaint (deep), juce::Colours::white.withMultipliedBrightness (0.3f));
    EXPECT_EQ (minor.size(), 39u);

    Scale noLabels (-30.0f, 18.0f);
    noLabels.labelStep = 0;
    const auto recorded = testsupport::recordPaint (noLabels);
    EXPECT_TRUE (meterprobes::glyphLines (recorded.fills).empty());
    EXPECT_EQ (tickRows (recorded, juce::Colours::white.withMultipliedBrightness (0.3f)).size(), 48u);
}

TEST (LevelMeterScale, AnEmptyRangeDrawsEverythingOnTheReferenceLine)
{
    Scale flat (6.0f, 6.0f);
    const auto recorded = testsupport::recordPaint (flat);
    const auto lines = meterprobes::glyphLines (recorded.fills);
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_EQ (lines.begin()->first, 14.0f);
}
