#include "support/GuiSnapshot.h"
#include "ui/widgets/EditorBackground.h"
#include "ui/widgets/LayerImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
/** A box with a gradient, a soft-edged disc and a text in the current colour, and a child
    swatch over part of it: alpha edges, text and a child, all in one picture. */
struct Swatches : juce::Component
{
    struct Swatch : juce::Component
    {
        juce::Colour colour { 0xff2080c0 };
        void paint (juce::Graphics& g) override
        {
            g.setColour (colour);
            g.fillEllipse (getLocalBounds().toFloat().reduced (1.5f));
        }
    } swatch;

    juce::Colour textColour { 0xfff0f0f0 };
    int paints = 0;

    Swatches()
    {
        setSize (120, 60);
        swatch.setBounds (70, 10, 41, 37);
        addAndMakeVisible (swatch);
    }

    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x80ff8000), 0.0f, 0.0f, juce::Colour (0xff102030), 100.0f, 60.0f, false));
        g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (2.5f), 6.0f);
        g.setColour (textColour);
        g.setFont (15.0f);
        g.drawText ("Layer 42", 6, 8, 70, 20, juce::Justification::left);
    }
};

/** The swatches inside a plain parent, as a window would hold them. */
struct Holder : juce::Component
{
    Swatches swatches;
    Holder()
    {
        setSize (140, 80);
        swatches.setTopLeftPosition (7, 9);
        addAndMakeVisible (swatches);
    }
};
} // namespace

TEST (BufferedImage, DrawsWhatTheComponentPaintsAndRedrawsOnlyWhatWasRepainted)
{
    for (const float pixelScale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (pixelScale);
        // JUCE's own buffer draws the same pixels: both composite the kept picture.
        Holder juceBuffered, buffered;
        juceBuffered.swatches.setBufferedToImage (true);
        layers::bufferToImage (buffered.swatches);
        ASSERT_NE (dynamic_cast<layers::BufferedImage*> (buffered.swatches.getCachedComponentImage()), nullptr);

        const auto first = testsupport::snapshot (buffered, pixelScale);
        EXPECT_TRUE (testsupport::imagesEqual (first, testsupport::snapshot (juceBuffered, pixelScale)));
        const int paintsAfterFirst = buffered.swatches.paints;
        EXPECT_TRUE (testsupport::imagesEqual (testsupport::snapshot (buffered, pixelScale), first));
        EXPECT_EQ (buffered.swatches.paints, paintsAfterFirst) << "an unchanged component is drawn from its picture";

        // A child's change and the component's own: each repaints its part, which is drawn anew.
        for (auto* holder : { &juceBuffered, &buffered })
        {
            holder->swatches.swatch.colour = juce::Colour (0xffd04060);
            holder->swatches.swatch.repaint();
        }
        EXPECT_TRUE (testsupport::imagesEqual (testsupport::snapshot (buffered, pixelScale), testsupport::snapshot (juceBuffered, pixelScale)));
        for (auto* holder : { &juceBuffered, &buffered })
        {
            holder->swatches.textColour = juce::Colour (0xff40ff40);
            holder->swatches.repaint (6, 8, 70, 20);
        }
        const auto changed = testsupport::snapshot (buffered, pixelScale);
        EXPECT_TRUE (testsupport::imagesEqual (changed, testsupport::snapshot (juceBuffered, pixelScale)));
        EXPECT_FALSE (testsupport::imagesEqual (changed, first));
    }

    Swatches swatches;
    layers::bufferToImage (swatches);
    layers::bufferToImage (swatches, false);
    EXPECT_EQ (swatches.getCachedComponentImage(), nullptr);
}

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
