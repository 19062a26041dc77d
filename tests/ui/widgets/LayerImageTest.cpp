#include "support/GuiSnapshot.h"
#include "ui/widgets/EditorBackground.h"
#include "ui/widgets/LayerImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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
        g.fillAll (KeptBackground::backdrop);
        background.paintEntireComponent (g, true);
        return image;
    };

    KeptBackground kept;
    kept.setBounds (0, 0, 1096, 664);
    testsupport::snapshot (kept);
    testsupport::snapshot (kept);
    EXPECT_EQ (kept.getRedrawCount(), 1);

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

TEST (KeptPictures, DrawsAKeyStraightFirstThenFromItsPictureAndKeepsTheMostRecentlyUsed)
{
    // A text over a gradient, painted once straight and then from the picture under its key:
    // both alike with what the drawing itself paints.
    const auto draw = [] (const juce::String& text)
    {
        return [text] (juce::Graphics& g)
        {
            g.setColour (juce::Colour (0xccf0e0d0));
            g.setFont (15.0f);
            g.drawText (text, 4, 3, 70, 18, juce::Justification::left);
        };
    };
    const auto paint = [] (const std::function<void (juce::Graphics&)>& drawing)
    {
        juce::Image image (juce::Image::RGB, 80, 24, true);
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff203040), 0.0f, 0.0f, juce::Colour (0xff806040), 80.0f, 0.0f, false));
        g.fillAll();
        drawing (g);
        return image;
    };
    layers::KeptPictures pictures (2);
    const auto kept = [&] (juce::int64 key, const juce::String& text)
    {
        return paint ([&] (juce::Graphics& g) { pictures.paint (g, { 0, 0, 80, 24 }, key, draw (text)); });
    };

    const struct
    {
        juce::int64 key;
        const char* text;
        int redraws; // pictures drawn anew by this paint
    } paints[] = {
        { 1, "25.0 %", 0 }, // first sight: drawn straight
        { 1, "25.0 %", 1 }, // kept from here on
        { 1, "25.0 %", 0 },
        { 2, "75.0 %", 0 },
        { 2, "75.0 %", 1 },
        { 1, "25.0 %", 0 }, // still kept next to the other one
        { 3, "-", 0 },      // seen once: drawn straight, nothing goes
        { 2, "75.0 %", 0 },
        { 3, "-", 1 },      // kept beyond the capacity: the least recently used (key 1) goes
        { 2, "75.0 %", 0 },
        { 1, "25.0 %", 0 }, // seen as new again
        { 1, "25.0 %", 1 },
        { 4, "+", 0 },      // a key that comes back only after more paints than the capacity...
        { 1, "25.0 %", 0 },
        { 3, "-", 0 },
        { 4, "+", 0 },      // ...is drawn straight again
    };
    for (const auto& step : paints)
    {
        SCOPED_TRACE (juce::String (step.key) + " " + step.text);
        const int before = pictures.getRedrawCount();
        const auto picture = kept (step.key, step.text);
        EXPECT_EQ (pictures.getRedrawCount() - before, step.redraws);
        EXPECT_LE (pictures.size(), 2u);
        EXPECT_TRUE (testsupport::imagesEqual (picture, paint (draw (step.text)), 1)) << "the picture differs from the drawing by more than rounding";
    }
}
