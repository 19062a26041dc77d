/*
 * Checks the waveform strip and the rulers drawn over it, partly on rendered pixels and partly on
 * recorded fills. fillThumbnail() turns constant levels into a thumbnail so that the covered pixel
 * rows can be worked out by hand, and a flat fill or a colour ramp decides their colour. The
 * rulers point to a strip and take its data and chosen channel from it, while their zoom, view
 * start and one-sidedness are set separately. The closing contact sheet renders histogram, marker
 * and strips for viewing.
 */
#include "RampOf.h"
#include "support/GuiSnapshot.h"
#include "support/RecordingGraphics.h"
#include "support/RepaintProbe.h"
#include "ui/inspection/Histogram.h"
#include "ui/inspection/Thumbnail.h"
#include "ui/theme/TypefaceStore.h"

#include <map>

using testsupport::RecordedFill;

namespace
{
const juce::Colour flatBlue { 0xff8bb9e7 };

/** Fills the thumbnail with `seconds` of a constant level per channel, at 100 values a second. */
void fillThumbnail (ThumbnailComponent& strip, std::vector<float> levels, double seconds, double rate = 100.0)
{
    const auto n = (int) (seconds * rate);
    juce::AudioBuffer<float> buffer ((int) levels.size(), n);
    // The sign alternates from value to value, so two neighbouring values already span -level to
    // +level and the envelope is symmetrical about the centre line.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < n; ++i)
            buffer.setSample (c, i, (i % 2 == 0 ? 1.0f : -1.0f) * levels[(size_t) c]);
    strip.setThumbnail (strip.makeThumbnail (buffer, rate));
}

void flatFill (ThumbnailComponent& strip)
{
    // Both ends have the same colour, so inked pixels can be compared exactly. The height is read
    // now, so the strip needs its size before this call.
    strip.fill = juce::ColourGradient (flatBlue, 0.0f, (float) strip.getHeight(), flatBlue, 0.0f, 0.0f, false);
}

bool inked (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha() > 0;
}

/** The gradient's stops as (position, colour) pairs. */
using Stops = std::vector<std::pair<float, juce::uint32>>;

/** The gradient's stops as (position, colour) pairs; positions in single precision, as the
    thresholds they come from. */
Stops stops (const juce::ColourGradient& gradient)
{
    Stops result;
    for (int i = 0; i < gradient.getNumColours(); ++i)
        result.emplace_back ((float) gradient.getColourPosition (i), gradient.getColour (i).getARGB());
    return result;
}
} // namespace

TEST (ThumbnailComponent, EmptyDataDrawsNothing)
{
    ThumbnailComponent strip;
    strip.setSize (200, 40);
    flatFill (strip);
    EXPECT_TRUE (testsupport::recordPaint (strip).fills.empty());

    strip.thumbnail->reset (2, 0.0, 0);  // channels but no rate
    EXPECT_TRUE (testsupport::recordPaint (strip).fills.empty());
}

TEST (ThumbnailComponent, VisibleLengthFollowsTheZoomMode)
{
    ThumbnailComponent strip;
    strip.setSize (200, 40);
    flatFill (strip);
    // 200 pixels for 10 s is 20 pixels a second, so the data end at x = 100, between the probes at
    // 97 and 103. In the 40-pixel height a level of 0.5 covers rows 10 to 30.
    fillThumbnail (strip, { 0.5f }, 5.0);

    // Without zoom mode at least 10 s show: 5 s fill the left half.
    auto image = testsupport::snapshot (strip);
    EXPECT_TRUE (inked (image, 10, 20));
    EXPECT_TRUE (inked (image, 97, 20));
    EXPECT_FALSE (inked (image, 103, 20));
    EXPECT_FALSE (inked (image, 10, 5)) << "a level of 0.5 reaches half-way up";
    EXPECT_TRUE (testsupport::pixelIs (image, 10, 20, flatBlue));

    strip.zoomMode = true;  // length / zoom: 5 s over the whole strip, then the second half of it
    image = testsupport::snapshot (strip);
    EXPECT_TRUE (inked (image, 195, 20));
    strip.zoom = 2.0;
    // Zoom 2 shows 5 / 2 = 2.5 s, or 80 pixels a second. Starting at 2.5 s the data reach the
    // right edge; starting at 4 s they end after 1 s, at x = 80.
    strip.viewStart = 2.5;
    image = testsupport::snapshot (strip);
    EXPECT_TRUE (inked (image, 5, 20));
    EXPECT_TRUE (inked (image, 195, 20));
    strip.viewStart = 4.0;
    image = testsupport::snapshot (strip);
    EXPECT_TRUE (inked (image, 70, 20));
    EXPECT_FALSE (inked (image, 90, 20)) << "the data end 1 s after the view start";
}

TEST (ThumbnailComponent, ChannelsBandsAndOneSidedDrawing)
{
    ThumbnailComponent strip;
    strip.setSize (200, 60);
    flatFill (strip);
    // In a 60-pixel strip two channels get 25 rows each with 10 between them. Channel 1 is centred
    // on 47.5 and its level of 0.2 covers 2.5 rows to either side, so row 47 is drawn and row 37
    // is not.
    fillThumbnail (strip, { 1.0f, 0.2f }, 10.0);

    // No channel chosen: channel 0 in (0, 0, w, 25), channel 1 in (0, 35, w, 25).
    auto image = testsupport::snapshot (strip);
    EXPECT_TRUE (inked (image, 100, 1));
    EXPECT_TRUE (inked (image, 100, 23));
    EXPECT_FALSE (inked (image, 100, 30)) << "the gap between the bands";
    EXPECT_TRUE (inked (image, 100, 47));
    EXPECT_FALSE (inked (image, 100, 37)) << "channel 1 is at 0.2";

    // One channel chosen, one-sided: the envelope rises from the bottom edge.
    strip.channel = 1;
    // One-sided, 0.2 of the full 60 rows is 12, so rows 48 to 59 are drawn. Two-sided, the same
    // level covers 6 rows to either side of the centre at 30, which leaves row 59 empty.
    strip.oneSided = true;
    image = testsupport::snapshot (strip);
    EXPECT_TRUE (inked (image, 100, 59));
    EXPECT_TRUE (inked (image, 100, 50));
    EXPECT_FALSE (inked (image, 100, 45)) << "0.2 of 60 pixels";

    strip.oneSided = false;
    image = testsupport::snapshot (strip);
    EXPECT_TRUE (inked (image, 100, 30));
    EXPECT_FALSE (inked (image, 100, 59));

    strip.channel = 7;  // not in the data
    EXPECT_FALSE (inked (testsupport::snapshot (strip), 100, 30));

    // Four channels and no channel chosen: nothing; one channel and none chosen: that one.
    strip.channel = -1;
    fillThumbnail (strip, { 1.0f, 1.0f, 1.0f, 1.0f }, 10.0);
    EXPECT_TRUE (testsupport::recordPaint (strip).fills.empty());
    fillThumbnail (strip, { 1.0f }, 10.0);
    EXPECT_TRUE (inked (testsupport::snapshot (strip), 100, 30));
}

TEST (ThumbnailComponent, ColourRampBecomesAVerticalGradient)
{
    const auto ramp = rampOf (0.2f, 0.3f, 0.5f, 0.5f, 0.8f, 0xff0000ff, 0xff101010, 0xffff0000);
    // The ramp's normal colour 0xff101010 appears in the gradient as 0xff5f5f5f; cold and hot go
    // in as given.
    const juce::uint32 C = 0xff0000ff, N = 0xff5f5f5f, H = 0xffff0000;

    ThumbnailComponent strip;
    strip.setSize (200, 100);
    strip.setVisible (true);
    auto& probe = testsupport::RepaintProbe::attach (strip);
    strip.setColourRamp (ramp, 100.0f, 1.0f);
    EXPECT_EQ (probe.wholeRepaints, 1);
    // The stops are cold at 0 and t0, normal at t1, t2 and t3, hot at t4 and 1. Equal thresholds
    // stay as two stops, which is why t4 is found at index 5 further down.
    EXPECT_EQ (stops (strip.fill), (Stops {
                                       { 0.0f, C }, { 0.2f, C }, { 0.3f, N }, { 0.5f, N }, { 0.5f, N }, { 0.8f, H }, { 1.0f, H } }));
    EXPECT_EQ (strip.fill.point1, juce::Point<float> (0.0f, 100.0f)) << "from the bottom";
    EXPECT_EQ (strip.fill.point2, juce::Point<float> (0.0f, 0.0f));

    // Drawn one-sided at full level: cold from the bottom up to a0, hot above a4.
    strip.channel = 0;
    strip.oneSided = true;
    fillThumbnail (strip, { 1.0f }, 10.0);
    const auto image = testsupport::snapshot (strip);
    // Positions count from the bottom of 100 rows: rows 95 and 85 are about 0.05 and 0.15, below
    // t0 = 0.2; row 60 is about 0.4, between t1 and t2; row 5 is about 0.95, above t4 = 0.8.
    EXPECT_TRUE (testsupport::pixelIs (image, 50, 95, juce::Colour (C)));
    EXPECT_TRUE (testsupport::pixelIs (image, 50, 85, juce::Colour (C)));
    EXPECT_TRUE (testsupport::pixelIs (image, 50, 60, juce::Colour (N)));
    EXPECT_TRUE (testsupport::pixelIs (image, 50, 5, juce::Colour (H)));

    // The value scale divides the thresholds; 0 counts as 1.
    strip.setColourRamp (ramp, 100.0f, 2.0f);
    EXPECT_EQ (stops (strip.fill), (Stops {
                                       { 0.0f, C }, { 0.1f, C }, { 0.15f, N }, { 0.25f, N }, { 0.25f, N }, { 0.4f, H }, { 1.0f, H } }));
    strip.setColourRamp (ramp, 100.0f, 0.0f);
    EXPECT_EQ ((float) strip.fill.getColourPosition (1), 0.2f);

    // A hot colour equal to the normal one: normal up to the top.
    auto tame = ramp;
    tame.hot = tame.normal;
    strip.setColourRamp (tame, 100.0f, 1.0f);
    EXPECT_EQ (stops (strip.fill).back(), (std::pair<float, juce::uint32> { 1.0f, N }));
    EXPECT_EQ (stops (strip.fill)[5], (std::pair<float, juce::uint32> { 0.8f, N }));

    // Thresholds above the full scale (a4 > 1, a0 <= 0): normal at the top, cold only at the bottom.
    auto wide = ramp;
    wide.t0 = -1.0f;
    wide.t4 = 4.0f;
    strip.setColourRamp (wide, 100.0f, 1.0f);
    // The stop for t0 is left out because it falls below 0, and the one for t4 because it falls
    // above 1. The top stop is then normal instead of hot, since hot is not reached within full
    // scale.
    EXPECT_EQ (stops (strip.fill), (Stops {
                                       { 0.0f, C }, { 0.3f, N }, { 0.5f, N }, { 0.5f, N }, { 1.0f, N } }));
    strip.setCachedComponentImage (nullptr);
}

TEST (ThumbnailComponent, ColdThresholdAboveFullScaleOnlyRecoloursTheFirstTwoStops)
{
    ThumbnailComponent strip;
    strip.setSize (200, 100);
    strip.setVisible (true);
    flatFill (strip);
    // The flat fill has stops at 0 and 1, so red at 0.5 becomes the second of three. A t0 of 1.5
    // lies beyond full scale, and the call then keeps the positions, recolours the first two stops
    // and requests no repaint of the whole strip.
    strip.fill.addColour (0.5, juce::Colours::red);
    const auto before = stops (strip.fill);

    HeatMapRamp ramp;
    ramp.t0 = 1.5f;
    ramp.cold = juce::Colour (0xff101010);
    auto& probe = testsupport::RepaintProbe::attach (strip);
    strip.setColourRamp (ramp, 100.0f, 1.0f);
    EXPECT_EQ (probe.wholeRepaints, 0);

    const auto after = stops (strip.fill);
    ASSERT_EQ (after.size(), before.size());
    EXPECT_EQ (after[0], (std::pair<float, juce::uint32> { 0.0f, 0xff5f5f5f }));
    EXPECT_EQ (after[1], (std::pair<float, juce::uint32> { 0.5f, 0xff5f5f5f })) << "the second stop by order";
    EXPECT_EQ (after[2], before[2]);
    strip.setCachedComponentImage (nullptr);
}

//==============================================================================
namespace
{
const juce::Colour zeroLineColour { 0xff808080 }, secondLineColour { 0x19d0d0d0 };

/** Rulers of 700 pixels (no left margin) over a strip of 100 s at 10 values a second. */
struct Rulers : ::testing::Test
{
    Rulers()
    {
        strip.setSize (700, 60);
        rulers.thumbnailComponent = &strip;
        rulers.leftMargin = 0;
        rulers.rulerHeight = 16;
        // Less the 16 of rulerHeight, 77 leaves 61 pixels for the strip part, one more than the
        // strip's own 60.
        rulers.setSize (700, 77);
        fillThumbnail (strip, { 0.5f }, 100.0, 10.0);
    }

    std::vector<RecordedFill> pathsIn (juce::Colour colour)
    {
        return testsupport::pathsIn (testsupport::recordPaint (rulers).fills, colour);
    }

    /** The whole seconds (of elapsed time) that carry a line, from the lines' x. */
    std::vector<int> labelledSeconds (double pixelsPerSecond)
    {
        // Solves for the zoom that gives the wanted spacing, as 100 s fill 700 pixels at zoom 1:
        // 70 pixels a second needs zoom 10. The zoom stays set after the call.
        rulers.zoom = pixelsPerSecond * 100.0 / 700.0;
        std::vector<int> result;
        for (const auto& line : pathsIn (secondLineColour))
            result.push_back (juce::roundToInt ((line.bounds.getCentreX() - 0.5f) / pixelsPerSecond));
        return result;
    }

    /** The labels drawn, as texts: glyphs of the label font, split where a text starts anew. */
    std::vector<juce::String> labels()
    {
        // The typeface must be the one the rulers draw with, because a recorded glyph is an index
        // into it. The map leads from that index back to the character, for the characters a label
        // can hold.
        const auto font = TypefaceStore::getSemiBoldFont (15.0f * rulers.getScale());
        std::map<int, juce::juce_wchar> characters;
        for (const auto c : juce::String ("0123456789:-"))
        {
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            font.getTypefacePtr()->getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
            characters[glyphs[0]] = c;
        }

        std::vector<juce::String> result;
        // A start far to the right makes the first glyph begin a new text, so result has an
        // element before back() is used.
        float lastX = 1.0e9f;
        for (const auto& glyph : testsupport::fillsOfKind (testsupport::recordPaint (rulers).fills, RecordedFill::Kind::glyph))
        {
            // Glyphs of one label advance to the right in small steps. A step back or a gap above
            // 20 pixels means the next label; at 35 pixels a second labels lie 175 apart.
            if (glyph.bounds.getX() < lastX || glyph.bounds.getX() - lastX > 20.0f)
                result.emplace_back();
            result.back() += juce::String::charToString (characters[glyph.glyph]);
            lastX = glyph.bounds.getX();
        }
        return result;
    }

    ThumbnailComponent strip;
    ThumbnailRulers rulers;
};
} // namespace

TEST_F (Rulers, SecondsThinOutAsTheyGetNarrower)
{
    using V = std::vector<int>;
    EXPECT_EQ (labelledSeconds (70.0), (V { 1, 2, 3, 4, 5, 6, 7, 8, 9 })) << "0 sits on the edge, 10 beyond it";
    // The cases sit on either side of the limits: a line each second at 70 pixels a second, every
    // 5 s down to 35, every 10 s down to 7 and each minute below that. At 34, 700 / 34 = 20.6 s
    // are visible, so lines fall at 10 and 20.
    EXPECT_EQ (labelledSeconds (69.0), (V { 5, 10 }));
    EXPECT_EQ (labelledSeconds (35.0), (V { 5, 10, 15 }));
    EXPECT_EQ (labelledSeconds (34.0), (V { 10, 20 }));
    EXPECT_EQ (labelledSeconds (7.0), (V { 10, 20, 30, 40, 50, 60, 70, 80, 90 }));
    EXPECT_EQ (labelledSeconds (6.9), (V { 60 }));

    const auto line = pathsIn (secondLineColour).at (0);
    EXPECT_EQ (line.bounds.getY(), 0.0f);
    EXPECT_EQ (line.bounds.getBottom(), 61.0f) << "down to the bottom of the strip";
    EXPECT_NEAR (line.bounds.getWidth(), 1.0f, 1.0e-4f);
}

TEST_F (Rulers, LabelsReadTheProjectTime)
{
    rulers.zoom = 5.0;  // 35 pixels a second
    rulers.timeOffset = 125.0;
    // 20 s show, from 125 to 145 in project time. The line at 125 would sit on the left edge and
    // gets no label, and 145 falls on the right edge, outside the view.
    EXPECT_EQ (labels(), (std::vector<juce::String> { "02:10", "02:15", "02:20" }));

    rulers.timeOffset = -5.3;  // lines at whole seconds of project time, also before its start
    EXPECT_EQ (labels(), (std::vector<juce::String> { "-00:05", "00:00", "00:05", "00:10" }));

    const struct { juce::int64 seconds; const char* text; } table[] = {
        { 0, "00:00" }, { 130, "02:10" }, { 3725, "62:05" }, { -5, "-00:05" }, { -61, "-01:01" }
    };
    // Minutes run past 59 without turning into hours. A negative time is split by its size with
    // the sign in front: 61 is 1 minute and 1 second, hence -01:01.
    for (const auto& row : table)
        EXPECT_EQ (ThumbnailRulers::secondsLabel (row.seconds), row.text);
}

TEST_F (Rulers, AlternateRevolutionsAreBands)
{
    rulers.zoom = 5.0;
    rulers.revolutionLength = 2.0;  // 70 pixels per revolution
    const auto image = testsupport::snapshot (rulers);
    const juce::Colour band (0xff303030);
    // Revolution 0 covers x 0 to 70, revolution 1 goes up to 140 and revolution 2 up to 210; the
    // even ones are filled. The band's 13 rows are 64 to 76 of the 77.
    EXPECT_TRUE (testsupport::pixelIs (image, 35, 76, band));
    EXPECT_TRUE (testsupport::pixelIs (image, 35, 64, band)) << "13 units high";
    EXPECT_TRUE (testsupport::pixelIs (image, 35, 63, juce::Colours::transparentBlack));
    EXPECT_TRUE (testsupport::pixelIs (image, 105, 76, juce::Colours::transparentBlack)) << "odd revolutions stay open";
    EXPECT_TRUE (testsupport::pixelIs (image, 145, 76, band));

    rulers.viewStart = 1.0;  // the bands move with the view
    const auto moved = testsupport::snapshot (rulers);
    EXPECT_TRUE (testsupport::pixelIs (moved, 10, 76, band));
    EXPECT_TRUE (testsupport::pixelIs (moved, 40, 76, juce::Colours::transparentBlack));
}

TEST_F (Rulers, ZeroLinesOfTheShownChannels)
{
    // The strip's height here is 77 - 16 = 61 pixels.
    const struct { int channels, channel; bool oneSided; std::vector<float> ys; } cases[] = {
        { 1, -1, false, { 29.5f } },
        { 1, -1, true, { 60.5f } },
        { 4, 2, true, { 60.5f } },
        { 2, -1, false, { 11.5f, 46.5f } },  // bands of 25 at 0 and 35
        { 2, -1, true, { 24.5f, 59.5f } },
        { 4, -1, false, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channels) + " channels, channel " + juce::String (c.channel));
        fillThumbnail (strip, std::vector<float> ((size_t) c.channels, 0.5f), 100.0, 10.0);
        strip.channel = c.channel;
        rulers.oneSided = c.oneSided;
        std::vector<float> ys;
        for (const auto& line : pathsIn (zeroLineColour))
        {
            // One-sided, the line lies on the last row of its area: row 60 of 61, or rows 24 and
            // 59 for the two bands. Otherwise it lies one pixel above the exact centre, as in 61 /
            // 2 - 1 = 29.5.
            ys.push_back (line.bounds.getCentreY());
            EXPECT_EQ (line.bounds.getX(), 0.0f);
            EXPECT_EQ (line.bounds.getRight(), 700.0f);
        }
        EXPECT_EQ (ys, c.ys);
    }
}

TEST_F (Rulers, EmptyDataDrawOnlyTheZeroLines)
{
    // Bands and second lines need data; a zero line needs only a chosen channel. revolutionLength
    // is set to show that no band appears even so.
    strip.thumbnail->clear();
    strip.channel = 0;
    rulers.oneSided = true;
    rulers.revolutionLength = 2.0;
    const auto fills = testsupport::recordPaint (rulers).fills;
    ASSERT_EQ (fills.size(), 1u);
    EXPECT_TRUE (fills[0].isColour (zeroLineColour));

    strip.channel = -1;
    EXPECT_TRUE (testsupport::recordPaint (rulers).fills.empty()) << "no channels and none chosen: no zero line";

    rulers.thumbnailComponent = nullptr;
    EXPECT_TRUE (testsupport::recordPaint (rulers).fills.empty());
}

//==============================================================================
TEST (InspectionStrips, ContactSheet)
{
    testsupport::ContactSheet sheet ({ 1.0f, 2.0f });
    const auto background = juce::Colour (0xff1a1a1a);

    sheet.addRow ("histogram with marker (excursion)", [&] (float scale)
    {
        const auto ramp = rampOf (0.0f, 0.0f, 0.5f, 0.9f, 1.0f, 0xff101010, 0xff101010, 0xffb98ffe);
        HistogramData data;
        for (int i = 0; i < HistogramData::numBins; ++i)
            data.bins.set (i, std::exp (-0.5f * juce::square ((float) (i - 26) / 9.0f)));
        data.low = 0.0f;
        data.high = 1.2f;

        juce::Component holder;
        holder.setSize (juce::roundToInt (260 * scale), juce::roundToInt (90 * scale));
        HistogramComponent histogram;
        // The histogram keeps pointers to data and ramp, so both are declared before it and
        // outlive it.
        histogram.data = &data;
        histogram.ramp = &ramp;
        histogram.setBounds (juce::Rectangle<int> (8, 4, 244, 60) * scale);
        HistogramMarker marker;
        marker.setScale (scale);
        marker.setBounds (juce::Rectangle<int> (0, 66, 260, 20) * scale);
        marker.thresholdPosition = 0.75f;
        marker.lowColour = juce::Colour (0xff5f5f5f);
        marker.highColour = ramp.hot;
        marker.position.current = 0.4;
        marker.hover = true;
        marker.hoverPosition = 0.85f;
        holder.addAndMakeVisible (histogram);
        holder.addAndMakeVisible (marker);

        return testsupport::paintedOn (holder, background);
    });

    const auto strip = [&] (float scale, bool discStatistics)
    {
        juce::Component holder;
        holder.setSize (juce::roundToInt (600 * scale), juce::roundToInt (122 * scale));
        ThumbnailComponent thumbnail;
        thumbnail.zoomMode = true;
        thumbnail.setBounds (0, 0, holder.getWidth(), juce::roundToInt (105 * scale));
        ThumbnailRulers rulers;
        rulers.setScale (scale);
        rulers.thumbnailComponent = &thumbnail;
        rulers.leftMargin = 0;
        rulers.rulerHeight = (int) (16 * scale + 0.5f);
        // The rulers cover the strip and 17 units below it, 105 + 17 = 122 at scale 1, and are
        // added to the holder after it so that their lines are drawn on top.
        rulers.setBounds (0, 0, holder.getWidth(), thumbnail.getHeight() + (int) (17 * scale + 0.5f));
        rulers.revolutionLength = 60.0 / 33.333333333333336;
        rulers.timeOffset = 62.4;

        const double rate = 195.0, seconds = 24.0;
        const auto n = (int) (rate * seconds);
        juce::AudioBuffer<float> buffer (discStatistics ? 4 : 2, n);
        juce::Random random (7);
        for (int i = 0; i < n; ++i)
        {
            const auto t = (float) i / (float) rate;
            // swell stays between 0.05 and 0.85 and the random factor between 0.7 and 1, so the
            // values never leave the range -1 to 1.
            const auto swell = 0.45f + 0.4f * std::sin (t * 0.6f) * std::sin (t * 0.17f);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, (discStatistics ? 1.0f : (i % 2 == 0 ? 1.0f : -1.0f)) * swell * (0.7f + 0.3f * random.nextFloat()) / (float) (c + 1));
        }
        thumbnail.setThumbnail (thumbnail.makeThumbnail (buffer, rate));

        if (discStatistics)
        {
            // Both flags have to agree, or the zero line would not lie at the foot of the
            // envelope. With four channels the strip draws nothing unless one is chosen, hence
            // channel 0.
            rulers.oneSided = thumbnail.oneSided = true;
            thumbnail.channel = 0;
            const auto ramp = rampOf (0.0f, 0.0f, 0.4f, 0.7f, 0.75f, 0xff101010, 0xff101010, 0xffb98ffe);
            thumbnail.fill = juce::ColourGradient (flatBlue, 0.0f, 0.0f, flatBlue, 0.0f, 1.0f, false);
            thumbnail.setColourRamp (ramp, (float) thumbnail.getHeight(), 1.0f);
        }
        else
        {
            thumbnail.fill = juce::ColourGradient (flatBlue, 0.0f, (float) thumbnail.getHeight(), flatBlue, 0.0f, 0.0f, false);
        }
        holder.addAndMakeVisible (thumbnail);
        holder.addAndMakeVisible (rulers);

        return testsupport::paintedOn (holder, background);
    };
    sheet.addRow ("waveform strip, groove microscope", [&] (float scale) { return strip (scale, false); });
    sheet.addRow ("waveform strip, disc statistics", [&] (float scale) { return strip (scale, true); });
    EXPECT_TRUE (sheet.write().existsAsFile());
}
