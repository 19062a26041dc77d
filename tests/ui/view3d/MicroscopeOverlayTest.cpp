// The 3D view's overlay, painted headless: the ruler levels, reticle, legend and magnification.
#include "support/MicroscopeDriver.h"
#include "support/RecordingGraphics.h"
#include "ui/framework/DisplayMetrics.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::RecordedFill;

/** The rectangles a path is made of. */
int rectanglesIn (const juce::Path& path)
{
    // Each rectangle in a path starts one sub-path, so counting the starts counts the rectangles.
    // Sub-paths of any other shape would be counted as well.
    int count = 0;
    for (juce::Path::Iterator it (path); it.next();)
        count += it.elementType == juce::Path::Iterator::startNewSubPath ? 1 : 0;
    return count;
}

// Paints the view into an image through a recording context, so a test can look at the single
// fills as well as the finished picture. The driver is declared after the view it works on, so the
// view is there first and goes last.
class MicroscopeOverlayTest : public ::testing::Test
{
protected:
    MicroscopeOverlayTest() { view.setSize (400, 300); }

    /** The fills of one paint: the reticle's white fill is path 4, the legend's path 9. */
    std::vector<RecordedFill> paint()
    {
        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        testsupport::RecordingGraphicsContext context (image);
        juce::Graphics g (context);
        view.paint (g);
        // Copies of a juce::Image share their pixels, so this keeps the picture after the local
        // image has gone.
        lastImage = image;
        return context.fillsOfKind (RecordedFill::Kind::path);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    displaymetrics::ScopedOverride display { { 96.0, 1.0 } };
    MicroscopeComponent view;
    testsupport::MicroscopeDriver driver { view };
    juce::Image lastImage;
};
} // namespace

TEST (MicroscopeRuler, LevelsFollowThePixelsPerUnitInMetricAndImperialUnits)
{
    // Levels run from the coarsest to the finest. At 50 pixels per mm a step of 0.1 mm is 5 pixels
    // wide and is kept as the third level.
    const auto atFifty = MicroscopeComponent::rulerLevels (50.0f, false);
    ASSERT_EQ (atFifty.size(), 3u);
    EXPECT_EQ (atFifty.back().legend, juce::String::fromUTF8 ("100 \xce\xbcm"));
    EXPECT_FLOAT_EQ (atFifty.back().step, 5.0f);
    EXPECT_EQ (atFifty.front().tickLength, 20.0f);

    // Here 0.1 mm would be 4.8 pixels, which is too narrow, so the ruler ends at 1 mm.
    const auto atFortyEight = MicroscopeComponent::rulerLevels (48.0f, false);
    ASSERT_EQ (atFortyEight.size(), 2u);
    EXPECT_EQ (atFortyEight.back().legend, "1 mm");

    // A mil is 0.0254 mm: 189.5 gives about 4.81 pixels and keeps the level, 188 gives about 4.78
    // and drops it.
    EXPECT_EQ (MicroscopeComponent::rulerLevels (189.5f, true).back().legend, "1 mil");
    EXPECT_EQ (MicroscopeComponent::rulerLevels (188.0f, true).back().legend, "10 mil");
    EXPECT_EQ (MicroscopeComponent::rulerLevels (10.0f, true).back().legend, "1/10\"");
    // Even the coarsest step, 10 mm, is no more than 4.8 pixels here, so no level is left.
    EXPECT_TRUE (MicroscopeComponent::rulerLevels (0.48f, false).empty());
}

TEST_F (MicroscopeOverlayTest, TicksStopShortOfTheEdgesAndEveryModeKeepsLegendBoxesAndTexts)
{
    driver.setDiscRadius (0.15f);
    view.viewPixelsPerMm = 10.0f; // steps of 100 and 10 pixels from the centre at 200
    auto fills = paint();
    // Stops the test before fills[9] is read from a vector that is too short.
    ASSERT_GE (fills.size(), 10u);
    // Level 1: 100 and 300 (0 and 400 left out); level 2: 19 on each side; the centre mark and
    // the line across.
    EXPECT_EQ (rectanglesIn (fills[4].path), 2 + 38 + 2);
    EXPECT_TRUE (fills[4].fill.isGradient());
    // Without an offset the fade is 0.35 of the width, 140 pixels.
    EXPECT_FLOAT_EQ (fills[4].fill.gradient->point2.x - fills[4].fill.gradient->point1.x, 0.35f * 400.0f);
    EXPECT_FLOAT_EQ (fills[9].path.getBounds().getWidth(), 10.0f + 1.0f) << "the legend bar: one step of 1 mm and its tick";

    // Mode 2 draws the hair cross alone, mode 3 no reticle (an empty path is not filled at all).
    for (const auto& [mode, rectangles] : { std::pair { 2, 2 }, std::pair { 3, 0 } })
    {
        view.reticleMode = mode;
        fills = paint();
        // Without a reticle five path fills drop out, 4 to 8, and the legend moves up from index 9
        // to 4. It is the last path fill in both cases, as the size check shows.
        const std::size_t legend = rectangles > 0 ? 9 : 4;
        ASSERT_EQ (fills.size(), legend + 1);
        if (rectangles > 0)
        {
            EXPECT_EQ (rectanglesIn (fills[4].path), rectangles) << "reticle mode " << mode;
        }
        EXPECT_EQ (rectanglesIn (fills[legend].path), 3) << "the legend in reticle mode " << mode;
        // A second paint, because the helper hands back path fills alone and its context is gone
        // by now.
        juce::Image image (juce::Image::ARGB, 400, 300, true);
        testsupport::RecordingGraphicsContext context (image);
        juce::Graphics g (context);
        view.paint (g);
        int boxes = 0;
        // The boxes behind the texts are recognised by their translucent black.
        for (const auto& f : context.fillsOfKind (RecordedFill::Kind::rectangle))
            boxes += f.isColour (juce::Colour (0x70000000)) ? 1 : 0;
        EXPECT_EQ (boxes, 2);
        EXPECT_FALSE (context.fillsOfKind (RecordedFill::Kind::glyph).empty()) << "the texts";
    }
}

TEST_F (MicroscopeOverlayTest, AnAltDragOffsetIsLimitedAndWidensTheFade)
{
    driver.setDiscRadius (0.15f);
    view.viewPixelsPerMm = 10.0f;
    // Far more than the view is wide. The centre at 200 moves by 180 and stops 20 pixels short of
    // the edge, while the fade grows from 140 pixels to the full width of 400.
    view.rulerOffset = 1000;
    const auto fills = paint();
    ASSERT_GE (fills.size(), 5u);
    const auto& gradient = *fills[4].fill.gradient;
    EXPECT_FLOAT_EQ (gradient.point1.x, 200.0f + 180.0f);
    EXPECT_FLOAT_EQ (gradient.point2.x - gradient.point1.x, 400.0f);
}

TEST_F (MicroscopeOverlayTest, OverTheWholeDiscTheReticleStandsOnTheFollowedRadius)
{
    driver.setDiscRadius (0.05f);
    view.viewPixelsPerMm = 2.0f; // the disc is 200 px across
    // With the whole disc in sight the reticle takes its radius from auxiliary: 0.04 m is 40 mm,
    // at 2 pixels per mm 80 pixels right of the centre.
    view.changeInputs ([] (ViewFrameInputs& in) { in.animation[ViewAnimation::cameraOffset].auxiliary = 0.04; });
    const auto fills = paint();
    ASSERT_GE (fills.size(), 5u);
    EXPECT_FLOAT_EQ (fills[4].fill.gradient->point1.x, 200.0f + 80.0f);
}

TEST_F (MicroscopeOverlayTest, TheCaptionStandsInTheBottomLeftCornerClearOfTheDisc)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        view.uiScale = scale;
        // The size grows with the scale, so the same layout is expected at both scales, with the
        // limits below multiplied alike.
        view.setSize ((int) (600 * scale), (int) (479 * scale));
        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        testsupport::RecordingGraphicsContext context (image);
        juce::Graphics g (context);
        view.paint (g);

        // Joins the origins of the glyphs with alpha 0x7f, which marks the caption among the
        // texts. Each origin is given a size of 1 × 1, since a rectangle without area counts as
        // empty and the union would start afresh.
        juce::Rectangle<float> ink;
        for (const auto& glyph : context.fillsOfKind (RecordedFill::Kind::glyph))
            if (glyph.fill.colour.getAlpha() == 0x7f)
                ink = ink.isEmpty() ? glyph.bounds.withSize (1.0f, 1.0f) : ink.getUnion (glyph.bounds.withSize (1.0f, 1.0f));
        ASSERT_FALSE (ink.isEmpty());

        // Glyph origins on the baseline: within the lower left corner, outside the widest disc
        // the view draws (as high as the view, centred).
        const juce::Point<float> centre ((float) view.getWidth() / 2.0f, (float) view.getHeight() / 2.0f);
        const float radius = (float) view.getHeight() / 2.0f;
        EXPECT_LT (ink.getRight(), 200.0f * scale);
        EXPECT_GT (ink.getY(), (float) view.getHeight() - 30.0f * scale);
        // The top right corner is the one nearest the disc. Moving it 18 further right and up,
        // times the scale, leaves room for the glyphs themselves, as ink knows just their origins.
        EXPECT_GT (ink.getTopRight().translated (18.0f * scale, -18.0f * scale).getDistanceFrom (centre), radius);
    }
}

TEST_F (MicroscopeOverlayTest, ASnapshotForAPerson)
{
    driver.setDiscRadius (0.15f);
    view.setZoom (700.0f);
    // Brings the view up to date with the new zoom before it is painted.
    view.updateView (true, false);
    paint();
    const juce::File folder (juce::String (ORVANE_GUI_ARTEFACTS) + "/view3d");
    folder.createDirectory();
    const auto file = folder.getChildFile ("overlay-zoom-700.png");
    // A FileOutputStream appends to a file that exists, so the picture of an earlier run has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (lastImage, out));
}
