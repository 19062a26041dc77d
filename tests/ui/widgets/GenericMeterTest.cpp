/*
 * Tests the linear, box and temperature meters by what they store, what they ask to have repainted
 * and what they paint. RepaintRecorder collects the repaint areas of a meter until take() hands
 * them over and empties the record, so a test takes once before the step it is about and once
 * after it. Painted results are read either as recorded fills, picked out by colour, or as
 * snapshots compared pixel by pixel. Most of the linear tests share one geometry, in which a value
 * v on the scale 0 to 100 has its marker centred at x = 18 + 2 v. The last test paints sample
 * meters side by side into a picture file.
 */
#include "support/GuiSnapshot.h"
#include "support/RecordingGraphics.h"
#include "ui/theme/ThemePalette.h"
#include "ui/widgets/GenericMeter.h"
#include "ui/widgets/MeterProbes.h"

using meterprobes::RepaintRecorder;
using Rects = std::vector<juce::Rectangle<int>>;
using testsupport::RecordedFill;

namespace
{
/** A linear meter 236 px wide: a scale span of 200 px (2 px per unit from 0 to 100). */
struct TestLinearMeter : RepaintRecorder<LinearMeter>
{
    explicit TestLinearMeter (float start = 0.0f, float end = 100.0f, bool isStereo = false)
    {
        barColour = ThemePalette::accentOrange;
        // Without a title and a unit, the glyphs found in a recorded painting come from the
        // scale's labels.
        setLabelTexts ({}, {});
        setStereo (isStereo);
        // 236 px less the margin of 18 px at either end leaves the 200 px span. Expected positions
        // in the tests below depend on this width.
        setBounds (0, 0, 236, 90);
        setScaleTicks ({ 10, 30, 50, 70, 90 }, { 0, 20, 40, 60, 80, 100 }, { 0, 50, 100 }, { "0", "50", "100" }, start, end);
        setVisible (true);
        // Throws away the repaints caused by setting up, so that a test sees those of its own
        // steps.
        take();
    }
};

/** The fills of one colour. */
std::vector<juce::Rectangle<float>> fillsIn (const juce::Image&, const std::vector<RecordedFill>& fills, juce::Colour c)
{
    std::vector<juce::Rectangle<float>> result;
    for (const auto& f : fills)
        if (f.isColour (c))
            result.push_back (f.bounds);
    return result;
}

// Finds markers by the full bar colour. The band uses the same colour at a tenth of its alpha, so
// it does not match and is not counted.
std::vector<juce::Rectangle<float>> markersOf (LinearMeter& meter)
{
    const auto recorded = testsupport::recordPaint (meter);
    return fillsIn (recorded.image, recorded.fills, ThemePalette::accentOrange);
}

/** Whether every pixel that differs between two whole paintings lies in `repainted`. */
testing::AssertionResult changedOnlyIn (const juce::Image& before, const juce::Image& after, const juce::RectangleList<int>& repainted)
{
    // The comparison is exact and stops at the first pixel outside the list. Both images must have
    // the same size, since the loop runs over `after` and reads the same positions from `before`.
    for (int y = 0; y < after.getHeight(); ++y)
        for (int x = 0; x < after.getWidth(); ++x)
            if (before.getPixelAt (x, y) != after.getPixelAt (x, y) && ! repainted.containsPoint ({ x, y }))
                return testing::AssertionFailure() << "(" << x << ", " << y << ") changed outside the repainted part";
    return testing::AssertionSuccess();
}

// Adding the areas singly would count shared pixels twice, but a RectangleList built with add()
// holds no overlapping rectangles, so the sum is the true area.
int pixelArea (const juce::RectangleList<int>& list)
{
    int pixels = 0;
    for (const auto& r : list)
        pixels += r.getWidth() * r.getHeight();
    return pixels;
}

// Merges the recorded areas into one list without overlaps. It empties the recorder through
// take(), so a second call without a change in between returns an empty list.
juce::RectangleList<int> repaintedBy (TestLinearMeter& meter)
{
    juce::RectangleList<int> repainted;
    for (const auto& area : meter.take())
        repainted.add (area);
    return repainted;
}

// Writes each click into a log shared by several listeners, which shows their order. It keeps a
// reference, so the log must outlive it.
struct ClickLog : GenericMeter::Listener
{
    ClickLog (std::vector<juce::String>& l, juce::String n) : log (l), name (std::move (n)) {}
    void meterClicked (GenericMeter*) override { log.push_back ("click " + name); }
    void meterRightClicked (const juce::MouseEvent&, GenericMeter*) override { log.push_back ("menu " + name); }
    std::vector<juce::String>& log;
    juce::String name;
};
} // namespace

// The second call must find the stored value equal and stop there. The same holds through
// setValues(), where the 0 for the other channel equals what that channel holds from the start.
TEST (LinearMeter, TheSameValueTwiceStoresAndRepaintsNothing)
{
    TestLinearMeter meter;
    meter.setValue (30.0f);
    EXPECT_EQ (meter.take(), (Rects { meter.getBar (0) }));
    meter.setValue (30.0f);
    EXPECT_TRUE (meter.take().empty());
    meter.setValues (30.0f, 0.0f);
    EXPECT_TRUE (meter.take().empty());

    // A NaN never equals what is stored.
    meter.setValue (std::numeric_limits<float>::quiet_NaN());
    // Since NaN compares unequal to everything, the check for an unchanged value lets it through
    // and the meter repaints.
    EXPECT_EQ (meter.take().size(), 1u);
}

// A range begins as the single first value. A meter with one channel then takes in each new value
// at once, while a meter with two takes in the value it is replacing.
TEST (LinearMeter, RangesStartAtTheFirstValueAndWiden)
{
    TestLinearMeter mono;
    mono.setValue (40.0f);
    EXPECT_EQ (mono.getRange (0), juce::Range<float> (40.0f, 40.0f));
    mono.setValue (70.0f);
    EXPECT_EQ (mono.getRange (0), juce::Range<float> (40.0f, 70.0f)) << "one channel: the new value at once";

    // A band of width zero is one marker wide: 18 + 80 +- 2.5.
    const auto recorded = testsupport::recordPaint (mono);
    const auto bands = fillsIn (recorded.image, recorded.fills, ThemePalette::accentOrange.withMultipliedAlpha (0.1f));
    ASSERT_EQ (bands.size(), 1u);
    // The range 40 to 70 spans the marker centres 98 to 158. Half a marker, 2.5 px, is added at
    // either end: 95.5 to 160.5, which is 65 px wide.
    EXPECT_EQ (bands[0], juce::Rectangle<float> (95.5f, 33.0f, 65.0f, 26.0f));

    // Two channels widen by the value shown before, so the band trails the current value.
    TestLinearMeter pair (0.0f, 100.0f, true);
    pair.setValues (10.0f, 20.0f);
    pair.setValues (30.0f, 20.0f);
    EXPECT_EQ (pair.getRange (0), juce::Range<float> (10.0f, 10.0f));
    // Replacing 30 by 40 widens the first range to 30, and 40 itself is not yet in it. The second
    // channel replaces 20 by 25, so its range stays 20 to 20.
    pair.setValues (40.0f, 25.0f);
    EXPECT_EQ (pair.getRange (0), juce::Range<float> (10.0f, 30.0f));
    EXPECT_EQ (pair.getRange (1), juce::Range<float> (20.0f, 20.0f));

    // New ticks start the ranges again at the next value.
    pair.setScaleTicks ({}, { 0, 100 }, {}, {});
    pair.setValues (50.0f, 25.0f);
    EXPECT_EQ (pair.getRange (0), juce::Range<float> (50.0f, 50.0f));
    const auto band = testsupport::recordPaint (pair);
    // The range is 50 to 50 again, so the band is as wide as one marker. A band left over from the
    // earlier values would be wider.
    EXPECT_EQ (fillsIn (band.image, band.fills, ThemePalette::accentOrange.withMultipliedAlpha (0.1f)).front().getWidth(), 5.0f);
}

// Values beyond the scale are held at its nearer end. On a falling scale the ends swap sides, so
// 150 stops at the left and -20 at the right. In between, 25 lies 50 px from the left when rising,
// 18 + 50 - 2.5 = 65.5, and 150 px when falling, 165.5.
TEST (LinearMeter, MarkersStopAtEitherEndOnRisingAndFallingScales)
{
    struct Case
    {
        float start, end, value, markerLeft;
    };
    // margin 18, marker 5 wide: the left end at 15.5, the right end at 215.5.
    for (const auto& c : { Case { 0, 100, 150, 215.5f }, Case { 0, 100, -20, 15.5f }, Case { 0, 100, 25, 65.5f },
                           Case { 100, 0, 150, 15.5f }, Case { 100, 0, -20, 215.5f }, Case { 100, 0, 25, 165.5f } })
    {
        SCOPED_TRACE (juce::String (c.start) + " to " + juce::String (c.end) + ", value " + juce::String (c.value));
        TestLinearMeter meter (c.start, c.end);
        meter.showBand = false;
        meter.setValue (c.value);
        const auto markers = markersOf (meter);
        ASSERT_EQ (markers.size(), 1u);
        EXPECT_EQ (markers[0], juce::Rectangle<float> (c.markerLeft, 33.0f, 5.0f, 26.0f));
    }
}

// Equal ends leave no span to divide by, so no value has a position. The meter must then leave out
// the major ticks, the labels, the bar's field and the marker, even for a value equal to both
// ends.
TEST (LinearMeter, EqualEndsDrawOnlyTicksAndExtraLabelPositionsDrawNothing)
{
    TestLinearMeter flat (5.0f, 5.0f);
    flat.setValue (5.0f);
    const auto recorded = testsupport::recordPaint (flat);
    EXPECT_TRUE (flat.getMajorTickPath().isEmpty());
    EXPECT_TRUE (meterprobes::glyphLines (recorded.fills).empty());
    EXPECT_TRUE (fillsIn (recorded.image, recorded.fills, ThemePalette::fieldBackground).empty());
    EXPECT_TRUE (fillsIn (recorded.image, recorded.fills, ThemePalette::accentOrange).empty());

    // Three positions, two texts: "0" and "50", three glyphs on the baseline 17.
    TestLinearMeter meter;
    // The last position, 100, has no text to go with it. It must be passed over without reading
    // beyond the end of the list of texts.
    meter.setScaleTicks ({}, { 0, 100 }, { 0, 50, 100 }, { "0", "50" }, 0.0f, 100.0f);
    const auto lines = meterprobes::glyphLines (testsupport::recordPaint (meter).fills);
    EXPECT_EQ (lines, (std::map<float, int> { { 17.0f, 3 } }));
}

// Paints the meter once whole and once clipped to the repainted areas. Equal pixels inside those
// areas show that a partial painting gives the same picture as a full one.
TEST (LinearMeter, AMovingMarkerRepaintsItsBarWithoutTheScaleAndLooksAsAWholePainting)
{
    TestLinearMeter meter;
    meter.setValue (20.0f);
    // Drops the repaint of the first value, which covers the whole bar and would hide how little
    // the move needs.
    meter.take();
    meter.setValue (60.0f);
    const auto repainted = meter.take();
    ASSERT_FALSE (repainted.empty());

    // The repainted part alone, below the scale: the same pixels there as a whole painting.
    juce::Image whole (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true), part = whole.createCopy();
    {
        juce::Graphics g (whole);
        meter.paintEntireComponent (g, true);
    }
    juce::RectangleList<int> region;
    for (const auto& area : repainted)
        region.add (area);
    {
        juce::Graphics g (part);
        g.reduceClipRegion (region);
        meter.paintEntireComponent (g, true);
    }
    // The comparison stays inside the repainted areas, because the rest of `part` was clipped away
    // and is still transparent.
    for (const auto& area : region)
        EXPECT_TRUE (testsupport::imagesEqual (part.getClippedImage (area).createCopy(), whole.getClippedImage (area).createCopy())) << area.toString();
    // The tested strip reaches from the top of the meter down to the scale's lower edge, so moving
    // a marker must not cause ticks or labels to be painted again.
    EXPECT_FALSE (region.intersects (juce::Rectangle<int> (0, 0, meter.getWidth(), meter.getScaleArea().getBottom())));
}

// Guards both sides of the partial repaint: an area too small leaves stale pixels on the screen,
// and one too large wastes painting. For the trailing band, the values 30 and 25 join the ranges
// just as the markers leave them for 45 and 70, so the repaint has to cover old marker, new marker
// and the band's growth.
TEST (LinearMeter, AMoveRepaintsOnlyTheColumnsItChangesAndEveryPixelThatChanges)
{
    // Each case: the values shown before, then the new ones; every pixel that differs between a
    // whole painting before and after lies in what the move repainted, which is less than the
    // bars whenever neither the colour nor the ranges' start changes.
    const MeterColourZones zones { 40.0f, 50.0f, 80.0f, 90.0f, ThemePalette::white, ThemePalette::accentOrange, ThemePalette::accentPink };
    // `before` is played in order and may be empty, which makes `after` the first value shown. A
    // case for one channel uses the first number of each pair and ignores the second.
    struct Case
    {
        const char* name;
        bool stereo, coloured;
        std::vector<std::pair<float, float>> before;
        std::pair<float, float> after;
        bool wholeBars;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& c : { Case { "up", false, false, { { 20, 0 }, { 30, 0 } }, { 60, 0 }, false },
                           Case { "down below the band", false, false, { { 50, 0 }, { 60, 0 } }, { 10, 0 }, false },
                           Case { "beyond the scale and back", false, false, { { 50, 0 }, { 150, 0 } }, { 70, 0 }, false },
                           Case { "two channels, the band trailing", true, false, { { 10, 20 }, { 30, 25 } }, { 45, 70 }, false },
                           Case { "second channel alone", true, false, { { 10, 20 }, { 30, 25 } }, { 30, 5 }, false },
                           Case { "within one colour", true, true, { { 60, 20 }, { 65, 25 } }, { 70, 30 }, false },
                           Case { "into another colour", true, true, { { 60, 20 }, { 65, 25 } }, { 95, 30 }, true },
                           Case { "from no value", false, false, { { 20, 0 }, { nan, 0 } }, { 40, 0 }, true },
                           Case { "the first value", false, false, {}, { 40, 0 }, true } })
    {
        SCOPED_TRACE (c.name);
        TestLinearMeter meter (0.0f, 100.0f, c.stereo);
        if (c.coloured)
            meter.colourZones = &zones;
        for (const auto& [first, second] : c.before)
            c.stereo ? meter.setValues (first, second) : meter.setValue (first);
        const auto before = testsupport::snapshot (meter);
        // Takes away what the earlier values recorded, so that the next take() holds the repaints
        // of the tested move alone.
        meter.take();
        c.stereo ? meter.setValues (c.after.first, c.after.second) : meter.setValue (c.after.first);
        const auto after = testsupport::snapshot (meter);

        const auto repainted = repaintedBy (meter);
        EXPECT_TRUE (changedOnlyIn (before, after, repainted));
        juce::RectangleList<int> bars (meter.getBar (0));
        if (c.stereo)
            bars.add (meter.getBar (1));
        if (c.wholeBars)
            EXPECT_TRUE (repainted.containsRectangle (meter.getBar (0)));
        else
            EXPECT_LT (pixelArea (repainted), pixelArea (bars) / 2);
    }
}

// Widening a range directly leaves the values and markers alone, so the band's new columns are the
// sole change in the picture.
TEST (LinearMeter, AWidenedRangeRepaintsOnlyTheColumnsTheBandGrewOver)
{
    TestLinearMeter meter (0.0f, 100.0f, true);
    // The three pairs leave the ranges at 40 to 45 and 50 to 55, each trailing its channel's last
    // value.
    for (const auto& [first, second] : { std::pair (40.0f, 50.0f), std::pair (45.0f, 55.0f), std::pair (42.0f, 52.0f) })
        meter.setValues (first, second);
    meter.take();

    // Each step widens one channel's range (peaks between frames) or keeps it.
    const struct { const char* name; int channel; float peak; bool grows; } steps[] = {
        { "first channel up", 0, 80.0f, true },
        { "second channel down", 1, 10.0f, true },
        { "inside the range", 0, 60.0f, false },
    };
    juce::RectangleList<int> bars (meter.getBar (0));
    bars.add (meter.getBar (1));
    // The steps build on each other. The first takes channel 0 from 40 to 45 up to 40 to 80, and
    // only then does the peak 60 of the last step fall inside the range.
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        const auto before = testsupport::snapshot (meter);
        meter.widenRange (step.channel, step.peak);
        const auto after = testsupport::snapshot (meter);
        const auto repainted = repaintedBy (meter);
        EXPECT_TRUE (changedOnlyIn (before, after, repainted));
        // A peak inside the range must cause no repaint at all, not merely one that leaves the
        // picture as it was.
        EXPECT_EQ (repainted.isEmpty(), ! step.grows);
        EXPECT_EQ (testsupport::imagesEqual (before, after), ! step.grows);
        EXPECT_LT (pixelArea (repainted), pixelArea (bars) / 2);
    }
}

// When no ends are given, the scale takes them from the ticks. Without minor ticks the major ones
// decide alone, 10 to 30. Without major ticks their ends still take part as 0, so minor ticks 5
// and 15 give 0 to 15 rather than 5 to 15.
TEST (LinearMeter, DerivedScaleEnds)
{
    struct Case
    {
        juce::Array<float> minor, major;
        float start, end;
    };
    const Case cases[] = {
        { {}, {}, 0, 0 },
        { {}, { 10, 20, 30 }, 10, 30 },
        { { 5, 15, 35 }, { 10, 20, 30 }, 5, 35 },          // rising: the outer ends of both lists
        { { 35, 25, 5 }, { 30, 20, 10 }, 35, 5 },          // falling
        { { 5, 15 }, {}, 0, 15 },                          // no major ticks: their ends count as 0
    };
    for (const auto& c : cases)
    {
        LinearMeter meter;
        meter.setScaleTicks (c.minor, c.major, {}, {});
        EXPECT_EQ (meter.getScaleStart(), c.start);
        EXPECT_EQ (meter.getScaleEnd(), c.end);
    }
}

TEST (LinearMeter, LayoutAtEachScale)
{
    for (const float s : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (s);
        LinearMeter meter;
        meter.setScale (s);
        meter.setBounds (0, 0, 300, 90);
        // Rounds a scaled length to whole pixels, halves upwards: 3 at scale 1.5 is 4.5 and
        // becomes 5. Each length is rounded before lengths are added, so sums must be built from
        // rounded parts to match.
        const auto S = [s] (float x) { return (int) (x * s + 0.5f); };
        EXPECT_EQ (meter.getMarkerWidth(), 5.0f * s);
        EXPECT_EQ (meter.getMargin(), S (18));
        EXPECT_EQ (meter.getScaleArea(), juce::Rectangle<int> (0, S (3), 300, S (26)));
        // At scale 1.5 the bar starts at x = 27 - 3 = 24 and y = 39 + 5 + 6 = 50. It is 8 + 300 -
        // 54 = 254 px wide, one marker more than the span between the margins.
        EXPECT_EQ (meter.getBar (0), juce::Rectangle<int> (S (18) - (int) (2.5f * s - 0.5f), S (26) + S (3) + S (4),
                                                           S (5) + 300 - 2 * S (18), S (26)));

        meter.setStereo (true);
        const auto top = meter.getBar (0), bottom = meter.getBar (1);
        // The two bars and the gap share the height of a single bar: 12 + 2 + 12 = 26 at scale 1,
        // and 18 + 3 + 18 = 39 at scale 1.5.
        EXPECT_EQ (top.getHeight(), S (12));
        EXPECT_EQ (bottom.getHeight(), S (12));
        EXPECT_EQ (bottom.getY() - top.getBottom(), S (2));
    }
}

// A negative value that rounds to zero must lose its sign, so -0.04 gives "0.0" while -0.06 gives
// "-0.1". The special text needs exact equality: the next float above 1000 is printed as a number.
TEST (GenericMeter, FormatValue)
{
    BoxMeter meter;
    meter.specialTextEnabled = true;
    meter.specialValue = 1000.0f;
    meter.specialText = "...";
    struct Case
    {
        float value;
        int decimals;
        const char* text;
    };
    for (const auto& c : { Case { -0.04f, 1, "0.0" }, Case { -0.06f, 1, "-0.1" }, Case { 0.04f, 1, "0.0" },
                           Case { -0.4f, 0, "0" }, Case { 2.6f, 0, "3" }, Case { 12.345f, 2, "12.35" }, Case { 1000.0f, 1, "..." },
                           Case { std::nextafter (1000.0f, 2000.0f), 1, "1000.0" } })
        EXPECT_EQ (meter.formatValue (c.value, c.decimals), c.text) << c.value;

    // With the special text switched off, the very same value is printed as a number again.
    meter.specialTextEnabled = false;
    EXPECT_EQ (meter.formatValue (1000.0f, 1), "1000.0");
}

// A press and its release together make one report, and the button decides which callback gets it.
// Adding `first` a second time neither doubles its calls nor moves it ahead of `second`.
TEST (GenericMeter, ClicksReachListenersNewestFirst)
{
    LinearMeter meter;
    std::vector<juce::String> log;
    ClickLog first (log, "first"), second (log, "second");
    meter.addListener (&first);
    meter.addListener (&second);
    meter.addListener (&first);

    meter.mouseDown (meterprobes::pressWith (meter, juce::ModifierKeys::leftButtonModifier));
    meter.mouseUp (meterprobes::pressWith (meter, juce::ModifierKeys::leftButtonModifier));
    meter.mouseDown (meterprobes::pressWith (meter, juce::ModifierKeys::rightButtonModifier));
    meter.mouseUp (meterprobes::pressWith (meter, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (log, (std::vector<juce::String> { "click second", "click first", "menu second", "menu first" }));
}

//==============================================================================
namespace
{
// The two lower colours are both white, so the text stays white up to 80 and then blends into
// pink, reached at 100. Meters hold a pointer to these zones, so the object has to outlive them.
const MeterColourZones headTemperature { 40.0f, 80.0f, 80.0f, 100.0f, ThemePalette::white, ThemePalette::white, ThemePalette::accentPink };

// Reads the colour from the label itself, so a test sees what is really drawn and not just the
// meter's own field.
juce::Colour valueTextColour (const BoxMeter& meter)
{
    return meter.getValueLabel().findColour (juce::Label::textColourId);
}
} // namespace

TEST (BoxMeter, ValueTextColourFollowsTheZones)
{
    BoxMeter meter;
    meter.colourZones = &headTemperature;
    struct Case
    {
        float value;
        juce::Colour colour;
    };
    // 90 lies halfway between 80 and 100 and gives an even mix of white and pink. NaN fits no zone
    // and must come out pink like a value that is too high.
    for (const auto& c : { Case { 30.0f, ThemePalette::white }, Case { 80.0f, ThemePalette::white },
                           Case { 90.0f, ThemePalette::white.interpolatedWith (ThemePalette::accentPink, 0.5f) },
                           Case { 100.0f, ThemePalette::accentPink }, Case { 110.0f, ThemePalette::accentPink },
                           Case { std::numeric_limits<float>::quiet_NaN(), ThemePalette::accentPink } })
    {
        meter.setValueText (c.value);
        EXPECT_EQ (valueTextColour (meter), c.colour) << c.value;
        EXPECT_EQ (meter.textColour, c.colour) << c.value;
    }
    // Makes sure the mixed colour can be told from white. Otherwise the case for 90 would also
    // pass without any blending.
    EXPECT_NE (ThemePalette::white.interpolatedWith (ThemePalette::accentPink, 0.5f), ThemePalette::white);
}

TEST (BoxMeter, PairTextShowsBothArgumentsAndTurnsPinkAtThePairLimit)
{
    BoxMeter meter;
    meter.textColour = ThemePalette::white;
    meter.setPairLimit (10.0f);
    // Stores values that differ from the texts set below, so the test notices if the text were
    // taken from the stored pair instead of the arguments.
    meter.setValues (3.0f, 4.0f);

    meter.setValuesText (12.0f, 4.0f);
    EXPECT_EQ (meter.getValueLabel().getText(), "12.0  4.0");
    EXPECT_EQ (valueTextColour (meter), ThemePalette::accentPink);

    // Either value can trigger the pink, and reaching the limit is enough: here the second one is
    // exactly 10.
    meter.setValuesText (9.9f, 10.0f);
    EXPECT_EQ (valueTextColour (meter), ThemePalette::accentPink);

    meter.setValuesText (9.9f, 4.0f);
    EXPECT_EQ (meter.getValueLabel().getText(), "9.9  4.0");
    // Back below the limit the text returns to the white set at the start, so the pink of the
    // earlier pairs must not stick.
    EXPECT_EQ (valueTextColour (meter), ThemePalette::white);
}

TEST (BoxMeter, WithoutATitleTheValueStandsAtTheTop)
{
    BoxMeter meter;
    meter.setBounds (0, 0, 120, 60);
    meter.setLabelTexts ("THD", "%");
    // The bounds were set before the texts, so the layout is run again now that there is a title
    // to make room for.
    meter.resized();
    EXPECT_EQ (meter.getValueLabel().getBounds(), juce::Rectangle<int> (0, 34, 84, 20));
    EXPECT_EQ (meter.getUnitLabel().getBounds(), juce::Rectangle<int> (88, 34, 20, 20));

    meter.setLabelTexts ({}, "%");
    meter.resized();
    EXPECT_EQ (meter.getValueLabel().getBounds(), juce::Rectangle<int> (0, 0, 84, 20));
    EXPECT_EQ (meter.getTitleLabel().getHeight(), 0);

    // A box meter updates no pixels of its own when a value changes.
    RepaintRecorder<BoxMeter> quiet;
    quiet.setBounds (0, 0, 120, 60);
    quiet.setValue (3.0f);
    quiet.setValues (4.0f, 5.0f);
    EXPECT_TRUE (quiet.take().empty());
}

// The column grows in proportion to the value over the limit and is held between empty and full.
// At scale 1.5 the full height is 28 * 1.5 = 42 px, so 50 of 100 gives 21, -5 gives 0 and 150
// stays at 42.
TEST (TempBoxMeter, ThermometerColumnAndItsRepaints)
{
    RepaintRecorder<TempBoxMeter> meter;
    meter.textColour = ThemePalette::white;
    meter.setScale (1.5f);
    meter.setBounds (0, 0, 180, 120);
    meter.setVisible (true);
    meter.setLimit (100.0f);

    meter.setValue (50.0f);
    EXPECT_EQ (meter.take(), (Rects { { 38, 30, 32, 80 } }));
    meter.setValue (50.0f);
    EXPECT_TRUE (meter.take().empty());
    // The first value is unchanged, but the second takes part in choosing the column's colour, so
    // a change to it alone has to repaint.
    meter.setValues (50.0f, 2.0f);
    EXPECT_EQ (meter.take().size(), 1u);

    struct Case
    {
        float value, height;
        juce::Colour colour;
    };
    for (const auto& c : { Case { -5.0f, 0.0f, ThemePalette::white }, Case { 0.0f, 0.0f, ThemePalette::white },
                           Case { 50.0f, 21.0f, ThemePalette::white }, Case { 100.0f, 42.0f, ThemePalette::accentPink },
                           Case { 150.0f, 42.0f, ThemePalette::accentPink } })
    {
        meter.setValues (c.value, 2.0f);
        EXPECT_FLOAT_EQ (meter.getColumnHeight(), c.height) << c.value;
        EXPECT_EQ (meter.getColumnColour(), c.colour) << c.value;
    }

    // At the limit the column fills 28 s above the bulb: from 57 s - 42 = 43.5 down.
    meter.setValues (100.0f, 2.0f);
    const auto image = testsupport::snapshot (meter);
    // Row 46 lies just inside the full column, whose top is at 43.5, and row 41 just above it.
    // Together they pin down where the column ends.
    EXPECT_TRUE (testsupport::pixelIs (image, 62, 46, ThemePalette::accentPink));
    EXPECT_TRUE (testsupport::pixelIs (image, 62, 90, ThemePalette::accentPink)) << "bulb";
    EXPECT_FALSE (testsupport::pixelIs (image, 62, 41, ThemePalette::accentPink, 40));

    // The second value alone reaching the limit turns it pink too; a limit of 0 empties it.
    meter.setValues (10.0f, 100.0f);
    EXPECT_EQ (meter.getColumnColour(), ThemePalette::accentPink);
    meter.setLimit (0.0f);
    EXPECT_EQ (meter.getColumnHeight(), 0.0f);
}

// The box and outline come from a kept picture that a new scale and size replace, while a moving
// column reuses it. Each painting is also compared with that of a new meter, which has no older
// picture to fall back on.
TEST (TempBoxMeter, TheBoxAndOutlineAreKeptWhileOnlyTheColumnMoves)
{
    const auto setUp = [] (TempBoxMeter& m, float scale, int width, int height)
    {
        m.textColour = ThemePalette::white;
        m.setScale (scale);
        m.setBounds (0, 0, width, height);
        m.setVisible (true);
        m.setLimit (100.0f);
    };
    TempBoxMeter kept;
    setUp (kept, 1.0f, 120, 80);
    const struct { const char* change; float scale; int width, height; float value; bool faceAnew; } steps[] = {
        { "first paint", 1.0f, 120, 80, 20.0f, true },
        { "column up", 1.0f, 120, 80, 70.0f, false },
        { "column at the limit", 1.0f, 120, 80, 100.0f, false },
        { "scale", 1.5f, 180, 120, 100.0f, true },
        { "column down", 1.5f, 180, 120, 30.0f, false },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.change);
        // Applies the same settings again in the steps where only the value moves. Setting what is
        // already set must not discard the kept picture.
        setUp (kept, step.scale, step.width, step.height);
        kept.setValues (step.value, 0.0f);
        // Read right before painting, so the difference counts the redraws of this one painting.
        const int before = kept.getFaceRedrawCount();
        const auto picture = testsupport::snapshot (kept);
        EXPECT_EQ (kept.getFaceRedrawCount() - before, step.faceAnew ? 1 : 0);

        TempBoxMeter fresh;
        setUp (fresh, step.scale, step.width, step.height);
        fresh.setValues (step.value, 0.0f);
        // The labels over the box may come from their own kept pictures: within rounding.
        EXPECT_TRUE (testsupport::imagesEqual (picture, testsupport::snapshot (fresh), 1));
    }
}

//==============================================================================
TEST (GenericMeters, ContactSheet)
{
    // Each row's function below is given a scale and returns its picture for it, so sizes and
    // positions inside have to be multiplied by that scale.
    testsupport::ContactSheet sheet ({ 1.0f, 1.25f, 1.5f });
    // Puts the meter on an opaque dark ground with a border of 8 px times the scale, so that
    // transparent parts and the meter's edges can be seen.
    const auto framed = [] (juce::Component& c, float s)
    {
        const auto content = testsupport::snapshot (c);
        juce::Image image (juce::Image::ARGB, content.getWidth() + (int) (16 * s), content.getHeight() + (int) (16 * s), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff303030));
        g.drawImageAt (content, (int) (8 * s), (int) (8 * s));
        return image;
    };
    const auto S = [] (float x, float s) { return (int) (x * s + 0.5f); };

    sheet.addRow ("linear, one channel", [&] (float s)
    {
        LinearMeter meter;
        meter.barColour = ThemePalette::accentOrange;
        meter.setLabelTexts ("Pitch", "lpi");
        meter.setScale (s);
        meter.setBounds (0, 0, S (300, s), S (90, s));
        meter.setScaleTicks ({ 50, 150, 250, 350, 450 }, { 0, 100, 200, 300, 400, 500 }, { 0, 100, 200, 300, 400, 500 },
                             { "0", "100", "200", "300", "400", "500" });
        meter.setVisible (true);
        // The range ends up as 180 to 260 with the marker inside it at 240. Setting a value does
        // not write the number, hence the separate setValueText() after the loop.
        for (const float v : { 220.0f, 180.0f, 260.0f, 240.0f })
            meter.setValue (v);
        meter.setValueText (240.0f);
        return framed (meter, s);
    });
    sheet.addRow ("linear, two channels", [&] (float s)
    {
        LinearMeter meter;
        meter.barColour = ThemePalette::accentBlue;
        meter.setLabelTexts ("Velocity", "cm/s");
        meter.setStereo (true);
        meter.setScale (s);
        meter.setBounds (0, 0, S (300, s), S (90, s));
        meter.setScaleTicks ({ 5, 15, 25, 35 }, { 0, 10, 20, 30, 40 }, { 0, 10, 20, 30, 40 }, { "0", "10", "20", "30", "40" });
        meter.setVisible (true);
        // The ranges trail by one step and become 12 to 18 and 20 to 31. The last values, 15 and
        // 26, therefore stand inside their bands.
        meter.setValues (12.0f, 20.0f);
        meter.setValues (18.0f, 31.0f);
        meter.setValues (15.0f, 26.0f);
        meter.setValuesText (15.0f, 26.0f);
        return framed (meter, s);
    });
    sheet.addRow ("box: one, two values, special", [&] (float s)
    {
        juce::Image image (juce::Image::ARGB, S (420, s), S (80, s), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff303030));
        BoxMeter boxes[3];
        for (int i = 0; i < 3; ++i)
        {
            auto& box = boxes[i];
            box.textColour = ThemePalette::white;
            box.specialTextEnabled = true;
            box.specialValue = 1000.0f;
            box.specialText = "...";
            // In the middle box 3.4 is over this limit, so its pair shows in pink. The last box is
            // given exactly 1000 and shows the special text.
            box.setPairLimit (3.0f);
            box.setLabelTexts (i == 0 ? "THD" : i == 1 ? "Current" : "SNR", i == 0 ? "%" : i == 1 ? "A" : "dB");
            box.setScale (s);
            box.setBounds (0, 0, S (120, s), S (60, s));
            box.setVisible (true);
            if (i == 0)
                box.setValueText (0.42f);
            else if (i == 1)
                box.setValuesText (2.1f, 3.4f);
            else
                box.setValueText (1000.0f);
            // Steps of 135 leave 15 between boxes 120 wide. The third ends at 10 + 270 + 120 =
            // 400, within the picture's 420.
            g.drawImageAt (testsupport::snapshot (box), S (10 + 135 * (float) i, s), S (10, s));
        }
        return image;
    });
    sheet.addRow ("temperature: cold, warm, over", [&] (float s)
    {
        juce::Image image (juce::Image::ARGB, S (420, s), S (110, s), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff303030));
        // One temperature below the blend to pink, one in the middle of it, and one beyond both
        // the zones and the limit of 100, where the column is held at its full height.
        const float temperatures[] = { 24.0f, 90.0f, 112.0f };
        for (int i = 0; i < 3; ++i)
        {
            TempBoxMeter meter;
            meter.colourZones = &headTemperature;
            meter.setLimit (100.0f);
            // The literal is split before the C because a hex escape takes in every hex digit that
            // follows, and C is one.
            meter.setLabelTexts ("Head", juce::String (juce::CharPointer_UTF8 ("\xc2\xb0""C")));
            meter.setScale (s);
            meter.setBounds (0, 0, S (120, s), S (90, s));
            meter.setVisible (true);
            meter.setValue (temperatures[i]);
            meter.setValueText (temperatures[i]);
            g.drawImageAt (testsupport::snapshot (meter), S (10 + 135 * (float) i, s), S (10, s));
        }
        return image;
    });
    // Checks just that the file was written. How the meters look is not compared with anything
    // here.
    EXPECT_TRUE (sheet.write().existsAsFile());
}
