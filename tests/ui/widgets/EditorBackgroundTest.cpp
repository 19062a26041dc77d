/*
 * Checks a background that keeps its painted picture: a change of mode, scale, size or pixel scale
 * costs exactly one redraw, and the result matches a Background painted afresh on the same
 * backdrop.
 */
#include "support/GuiSnapshot.h"
#include "ui/widgets/EditorBackground.h"

#include <gtest/gtest.h>

TEST (KeptBackground, DrawsTheBackgroundsPictureAnewForEveryModeScaleAndSizeAndOnlyThen)
{
    // Every state against a background drawn directly on the editor's backdrop.
    const auto direct = [] (bool processorOnly, bool inspection, float scale, juce::Rectangle<int> bounds, float pixelScale)
    {
        Background background;
        background.processorOnly = processorOnly;
        background.inspectionShown = inspection;
        background.setScale (scale);
        background.setBounds (bounds);
        juce::Image image (juce::Image::ARGB, (int) ((float) bounds.getWidth() * pixelScale), (int) ((float) bounds.getHeight() * pixelScale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (pixelScale));
        // The backdrop goes under the background first, because the kept picture includes it and
        // the comparison covers whole images.
        g.fillAll (KeptBackground::backdrop);
        background.paintEntireComponent (g, true);
        return image;
    };

    KeptBackground kept;
    kept.setBounds (0, 0, 1096, 664);
    testsupport::snapshot (kept);
    // Nothing changed since the first painting, so the second one must reuse the picture and leave
    // the count at 1.
    testsupport::snapshot (kept);
    EXPECT_EQ (kept.getRedrawCount(), 1);

    // Each row differs from the state before it, so each must cost one redraw. Rows two and four
    // change the pixel scale alone, and the last row the width alone, 1370 to 1200.
    const struct
    {
        bool processorOnly, inspection;
        float scale;
        juce::Rectangle<int> bounds;
        float pixelScale;
    } states[] = {
        { true, false, 1.0f, { 0, 0, 724, 534 }, 1.0f },
        { true, false, 1.0f, { 0, 0, 724, 534 }, 2.0f },
        { false, true, 1.0f, { 0, 0, 1096, 664 }, 2.0f },
        { false, true, 1.0f, { 0, 0, 1096, 664 }, 1.0f },
        { false, false, 1.25f, { 0, 0, 1370, 830 }, 1.0f },
        { false, false, 1.25f, { 0, 0, 1200, 830 }, 1.0f },
    };
    int redraws = 1;
    for (const auto& state : states)
    {
        SCOPED_TRACE (state.bounds.toString() + " x" + juce::String (state.pixelScale));
        kept.processorOnly = state.processorOnly;
        kept.inspectionShown = state.inspection;
        kept.setScale (state.scale);
        kept.setBounds (state.bounds);
        const auto picture = testsupport::snapshot (kept, state.pixelScale);
        EXPECT_EQ (kept.getRedrawCount(), ++redraws);
        EXPECT_TRUE (testsupport::imagesEqual (picture, direct (state.processorOnly, state.inspection, state.scale, state.bounds, state.pixelScale)));
    }
}
