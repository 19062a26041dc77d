/*
 * Checks the painted output of HistogramComponent and HistogramMarker at known pixels and recorded
 * fills. The histogram tests hand the component pointers to bins and a colour ramp, take a
 * snapshot and read one pixel per bar, so bin number, bin value and colour can be worked out from
 * each other. The marker tests share a fixture with a clock of their own and call timerCallback by
 * hand, which makes the arrow's glide exact and free of real time. A repaint probe counts the
 * redraws to show when the arrow has come to rest.
 */
#include "RampOf.h"
#include "support/GuiSnapshot.h"
#include "support/RecordingGraphics.h"
#include "support/RepaintProbe.h"
#include "ui/inspection/Histogram.h"

using testsupport::RecordedFill;

namespace
{
/** The excursion ramp of a 100 μm threshold: cold and normal alike, hot from 101.25 μm. */
HeatMapRamp excursionRamp()
{
    // The last two limits lie 1.25 μm on either side of 100 μm, so exactly 100 μm is half-way
    // between the normal and the hot colour.
    return rampOf (0.0f, 0.0f, 49.375e-6f, 98.75e-6f, 101.25e-6f, 0xff101010, 0xff101010, 0xffb98ffe);
}

// Gives every bin full height, so that a pixel at mid-height always hits the bar. Bin i of the 64
// stands for low + i x (high - low) / 64.
HistogramData fullBins (float low, float high)
{
    HistogramData data;
    for (auto& bin : data.bins)
        bin = 1.0f;
    data.low = low;
    data.high = high;
    return data;
}

/** The colour of bin i of a 4-pixel-per-bin histogram, in the middle of its 3-pixel bar. */
juce::Colour binColour (const juce::Image& image, int bin)
{
    return image.getPixelAt (bin * 4 + 1, image.getHeight() / 2);
}
} // namespace

// Each case takes away one of the things that painting needs and leaves the others in place, so
// each check is tested by itself.
TEST (HistogramComponent, DrawsNothingWithoutDataRampOrBins)
{
    const auto ramp = excursionRamp();
    auto data = fullBins (0.0f, 2.0f);
    HistogramData noBins;
    noBins.bins.clear();

    const struct { const char* what; const HistogramData* data; const HeatMapRamp* ramp; } cases[] = {
        { "no data", nullptr, &ramp }, { "no ramp", &data, nullptr }, { "no bins", &noBins, &ramp }
    };
    for (const auto& c : cases)
    {
        HistogramComponent histogram;
        histogram.setSize (256, 40);
        histogram.data = c.data;
        histogram.ramp = c.ramp;
        EXPECT_TRUE (testsupport::recordPaint (histogram).fills.empty()) << c.what;
    }
}

TEST (HistogramComponent, BarsStandOnTheBottomOneUnitApart)
{
    const auto ramp = excursionRamp();
    // With low equal to high every bin stands for 0. The ramp's cold and normal colours are alike,
    // so all bars have one colour and only their height matters here.
    auto data = fullBins (0.0f, 0.0f);
    // In a height of 40 the bin of 0.5 covers rows 20 to 39. Bars start every 4 pixels and are 3
    // wide, so bin 1 covers columns 4 to 6 and column 7 is the gap.
    data.bins.set (0, 0.0f);
    data.bins.set (1, 1.0f);
    data.bins.set (2, 0.5f);

    HistogramComponent histogram;
    histogram.setSize (256, 40);
    histogram.data = &data;
    histogram.ramp = &ramp;
    const auto image = testsupport::snapshot (histogram);
    const juce::Colour normal (0xff5f5f5f);

    EXPECT_TRUE (testsupport::pixelIs (image, 1, 39, juce::Colours::transparentBlack)) << "a bin of 0 has no bar";
    EXPECT_TRUE (testsupport::pixelIs (image, 5, 0, normal)) << "a bin of 1 fills the height";
    EXPECT_TRUE (testsupport::pixelIs (image, 5, 39, normal));
    EXPECT_TRUE (testsupport::pixelIs (image, 7, 20, juce::Colours::transparentBlack)) << "one unit between bars";
    EXPECT_TRUE (testsupport::pixelIs (image, 9, 19, juce::Colours::transparentBlack));
    EXPECT_TRUE (testsupport::pixelIs (image, 9, 20, normal)) << "half a bar from the bottom";
}

// Checks that the value scale is applied before the ramp is looked up: bin i holds i / 32, which
// the scale of 1.0e-4 turns into i x 3.125 μm.
TEST (HistogramComponent, BinsTakeTheRampColourOfTheirValue)
{
    const auto ramp = excursionRamp();
    const auto data = fullBins (0.0f, 2.0f);
    const juce::Colour normal (0xff5f5f5f), hot (0xffb98ffe);
    // The bars show the normal colour lightened, not as stored: each channel goes from 16 to 95,
    // which is 0x5f.
    EXPECT_EQ (juce::Colour (0xff101010).brighter (0.5f), normal);

    for (const float valueScale : { 1.0e-4f })
    {
        HistogramComponent histogram;
        histogram.setSize (256, 40);
        histogram.data = &data;
        histogram.ramp = &ramp;
        histogram.valueScale = valueScale;
        const auto image = testsupport::snapshot (histogram);

        // Bin 31 holds 96.9 μm, still below the 98.75 μm where the blend towards hot begins.
        for (int bin = 0; bin < 32; ++bin)
            EXPECT_EQ (binColour (image, bin), normal) << bin;
        // Bin 32 holds 100 μm, half-way from t3 to t4.
        EXPECT_TRUE (testsupport::pixelIs (image, 32 * 4 + 1, 20, normal.interpolatedWith (hot, 0.5f)));
        EXPECT_NE (binColour (image, 32), normal);
        EXPECT_NE (binColour (image, 32), hot);
        // Bin 33 holds 103.1 μm and so is already past the blend's end at 101.25 μm.
        for (int bin = 33; bin < 64; ++bin)
            EXPECT_EQ (binColour (image, bin), hot) << bin;
    }

    // The ramp is passed by pointer, and the lightening must happen on a copy. Writing it back
    // would make the bars paler with each paint.
    const auto unchanged = excursionRamp();
    EXPECT_EQ (ramp.normal, unchanged.normal);
    EXPECT_EQ (ramp.cold, unchanged.cold);
    EXPECT_EQ (ramp.hot, unchanged.hot);
}

// Here cold differs from normal while hot equals it. Values above the top limit must therefore
// show the lightened normal colour and not the stored dark one, while cold keeps its own colour.
TEST (HistogramComponent, ColdAndHotFallBackToTheLightenedNormalColour)
{
    // The three middle limits coincide at 0.5, so the ramp blends from cold to normal between 0
    // and 0.5 and is flat from there on. Bin 20 holds 0.25, the middle of that blend.
    const auto ramp = rampOf (0.0f, 0.5f, 0.5f, 0.5f, 1.0f, 0xff0000ff, 0xff101010, 0xff101010);
    const auto data = fullBins (-1.0f, 3.0f);  // bin i holds -1 + i / 16

    HistogramComponent histogram;
    histogram.setSize (256, 40);
    histogram.data = &data;
    histogram.ramp = &ramp;
    for (const float valueScale : { 1.0f, 0.0f })  // a scale of 0 counts as 1
    {
        SCOPED_TRACE (valueScale);
        histogram.valueScale = valueScale;
        const auto image = testsupport::snapshot (histogram);
        EXPECT_EQ (binColour (image, 0), juce::Colour (0xff0000ff)) << "below t0: cold";
        EXPECT_TRUE (testsupport::pixelIs (image, 20 * 4 + 1, 20, juce::Colour (0xff0000ff).interpolatedWith (juce::Colour (0xff5f5f5f), 0.5f)))
            << "a quarter between t0 and t1";
        EXPECT_EQ (binColour (image, 24), juce::Colour (0xff5f5f5f));
        EXPECT_EQ (binColour (image, 60), juce::Colour (0xff5f5f5f)) << "above t4 with hot = normal";
    }
}

//==============================================================================
namespace
{
const juce::Colour low { 0xffff0000 }, high { 0xff00ff00 };

/** A marker whose strip is 100 pixels long at scale 1 (8 pixels of margin on each side). */
struct Marker : ::testing::Test
{
    Marker()
    {
        marker.setVisible (true);
        marker.setSize (116, 20);
        marker.lowColour = low;
        marker.highColour = high;
        marker.position.current = -1.0;  // no arrow unless a test sets one
        // Replaces the marker's clock, so time advances only where a test changes nowMs.
        marker.clockMs = [this] { return nowMs; };
    }

    // Arrows are the marker's path fills, so the line and the ticks don't show up in this list.
    std::vector<RecordedFill> arrows()
    {
        return testsupport::fillsOfKind (testsupport::recordPaint (marker).fills, RecordedFill::Kind::path);
    }

    HistogramMarker marker;
    double nowMs = 5000.0;
};
} // namespace

// At threshold 0 the whole strip is high and at 1 the whole strip is low, including both ticks.
// The strip covers columns 8 to 107; the line is read one pixel further in.
TEST_F (Marker, ThresholdSplitsTheLineAndColoursTheTicks)
{
    // Line ends (y 0) and ticks (y 1 to 4) at x 8 and 107.
    const struct { float threshold; juce::Colour lineLeft, lineRight, leftTick, rightTick; } cases[] = {
        { 0.0f, high, high, high, high },
        { 1.0f, low, low, low, low },
        { 0.5f, low, high, low, high },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.threshold);
        marker.thresholdPosition = c.threshold;
        const auto image = testsupport::snapshot (marker);
        EXPECT_TRUE (testsupport::pixelIs (image, 9, 0, c.lineLeft));
        EXPECT_TRUE (testsupport::pixelIs (image, 106, 0, c.lineRight));
        EXPECT_TRUE (testsupport::pixelIs (image, 8, 3, c.leftTick));
        EXPECT_TRUE (testsupport::pixelIs (image, 107, 3, c.rightTick));
        EXPECT_TRUE (testsupport::pixelIs (image, 8, 5, juce::Colours::transparentBlack)) << "ticks are 4 units";
        EXPECT_TRUE (testsupport::pixelIs (image, 7, 0, juce::Colours::transparentBlack)) << "inside the margin";
        EXPECT_TRUE (arrows().empty()) << "a position below 0 draws no arrow";
    }

    // At 15 pixels the two margins of 8 leave a negative strip length, and nothing may be painted.
    marker.setSize (15, 20);  // narrower than its two margins
    EXPECT_TRUE (testsupport::recordPaint (marker).fills.empty());
}

// The arrow takes the colour of the side it stands on, and a position exactly on the threshold
// counts as high.
TEST_F (Marker, ArrowsAtThePositionAndTheHover)
{
    marker.thresholdPosition = 0.5f;
    // The centre is 8 + position x 100, rounded to a whole pixel: 0.996 gives 107.6 and is drawn
    // at 108.
    const struct { double position; float x; juce::Colour colour; } cases[] = {
        { 0.25, 33.0f, low }, { 0.5, 58.0f, high }, { 0.996, 108.0f, high }, { 0.0, 8.0f, low }
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        marker.position.current = c.position;
        const auto paths = arrows();
        ASSERT_EQ (paths.size(), 1u);
        EXPECT_TRUE (paths[0].isColour (c.colour));
        EXPECT_NEAR (paths[0].bounds.getCentreX(), c.x, 1.0e-4f);
        EXPECT_NEAR (paths[0].bounds.getY(), 1.0f, 1.0e-4f) << "the head at the line";
        EXPECT_NEAR (paths[0].bounds.getBottom(), 12.0f, 1.0e-4f);
        EXPECT_NEAR (paths[0].bounds.getWidth(), 6.0f, 1.0e-4f);
    }

    // With the position below 0 the one remaining arrow is the hover's, which is told apart by its
    // lighter colour.
    marker.position.current = -1.0;
    marker.hover = true;
    for (const auto& [hoverAt, colour] : { std::pair { 0.3f, low }, std::pair { 0.7f, high } })
    {
        marker.hoverPosition = hoverAt;
        const auto paths = arrows();
        ASSERT_EQ (paths.size(), 1u);
        EXPECT_TRUE (paths[0].isColour (colour.brighter (0.5f))) << hoverAt;
    }

    // Scale 2 doubles the margins to 16 and, with the doubled width, the strip to 200 pixels, so
    // the middle lies at 116.
    marker.setScale (2.0f);
    marker.setSize (232, 40);
    marker.hover = false;
    marker.position.current = 0.5;
    const auto big = arrows().at (0).bounds;
    EXPECT_NEAR (big.getCentreX(), 16.0f + 100.0f, 1.0e-4f);
    EXPECT_NEAR (big.getBottom(), 24.0f, 1.0e-4f);
    EXPECT_NEAR (big.getWidth(), 12.0f, 1.0e-4f);
}

TEST_F (Marker, ArrowGlidesToItsTargetAndSettles)
{
    marker.position.current = 0.0;
    EXPECT_EQ (marker.position.target, 0.07);

    marker.timerCallback();  // the first tick starts the clock: the whole distance at once
    EXPECT_NEAR (marker.position.current, 0.07, 1.0e-12);

    // The share is 2^-1.047 = 0.484 here, so the arrow covers 0.0484 of the distance of 0.1 and
    // arrives at 0.1184.
    nowMs += 500.0;  // half a second in: 2^(-rate / 2) of the distance
    marker.position.target = 0.17;
    marker.timerCallback();
    EXPECT_NEAR (marker.position.current, 0.07 + 0.1 * std::exp2 (-2.093947573333868 * 0.5), 1.0e-12);

    nowMs += 1000.0;  // after the first second every tick takes 0.2342 of what remains, at most 0.2
    // A distance of 1 would give a step of 0.2342, so this tick meets the limit.
    marker.position.current = 0.0;
    marker.position.target = 1.0;
    auto& probe = testsupport::RepaintProbe::attach (marker);
    marker.timerCallback();
    EXPECT_NEAR (marker.position.current, 0.2, 1.0e-12) << "limited to 0.2 of the strip";

    int ticks = 1;
    double previousDistance = 1.0 - marker.position.current;
    // Ends at the first tick that causes no repaint. The bound of 200 keeps an arrow that never
    // settles from hanging the test.
    while (ticks < 200)
    {
        nowMs += 33.0;
        const auto repaintsBefore = probe.wholeRepaints;
        marker.timerCallback();
        if (probe.wholeRepaints == repaintsBefore)
            break;
        ++ticks;
        const double distance = 1.0 - marker.position.current;
        const double moved = previousDistance - distance;
        EXPECT_LE (moved, 0.2 + 1.0e-12);
        // Above 0.2 / 0.2342 = 0.854 the limit decides the step, so the share can be measured only
        // below that distance.
        if (previousDistance < 0.85)
        {
            EXPECT_NEAR (moved / previousDistance, 0.2342, 1.0e-4);
        }
        previousDistance = distance;
    }
    EXPECT_LE (std::abs (1.0 - marker.position.current), 1.0e-5) << "settled";
    EXPECT_LT (ticks, 60);
    // The first tick before the loop is counted in as well, so each tick that moved the arrow
    // caused exactly one whole repaint.
    EXPECT_EQ (probe.wholeRepaints, ticks);

    probe.clear();
    for (int i = 0; i < 5; ++i)
    {
        nowMs += 33.0;
        marker.timerCallback();
    }
    EXPECT_EQ (probe.wholeRepaints, 0) << "a settled arrow repaints no more";
    // The component owns its cached image, so this ends the probe, and the reference to it must
    // not be used afterwards.
    marker.setCachedComponentImage (nullptr);
}

// Checks that the timer is started by a new target and stopped by the tick that finds the arrow
// settled, so an idle marker costs nothing.
TEST_F (Marker, TimerTicksOnlyWhileTheArrowMoves)
{
    marker.position.current = 0.07;  // on its first target
    marker.timerCallback();
    EXPECT_FALSE (marker.isTimerRunning()) << "an arrow at rest wakes nobody";

    marker.moveTo (0.5);
    EXPECT_TRUE (marker.isTimerRunning());
    // The callback is called by hand and the timer's state is only queried, so the test doesn't
    // wait for real ticks. A hundred steps of 33 ms are ample for the glide.
    for (int i = 0; i < 100 && marker.isTimerRunning(); ++i)
    {
        nowMs += 33.0;
        marker.timerCallback();
    }
    EXPECT_LE (std::abs (marker.position.current - 0.5), 1.0e-5);
    EXPECT_FALSE (marker.isTimerRunning()) << "stops once settled";

    marker.moveTo (0.5);
    EXPECT_FALSE (marker.isTimerRunning()) << "the same target moves nothing";
    marker.setCachedComponentImage (nullptr);
}
