#include "support/GuiSnapshot.h"
#include "ui/rendering/KeptPictures.h"
#include "ui/rendering/PaintingSwitches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
/** A box with a gradient, a soft-edged disc and a text: alpha edges and glyphs that show a
    picture drawn a part of a pixel away, stretched or blurred. */
void drawSwatch (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour)
{
    const auto box = area.toFloat();
    g.setGradientFill (juce::ColourGradient (colour, 0.0f, 0.0f, juce::Colour (0xc0102030), box.getRight(), box.getBottom(), false));
    g.fillRoundedRectangle (box.reduced (1.5f), 4.0f);
    g.setColour (juce::Colour (0xa0f0c040));
    g.fillEllipse (box.withTrimmedLeft (box.getWidth() * 0.6f).reduced (2.3f));
    g.setColour (juce::Colour (0xfff0f0f0));
    g.setFont (13.0f);
    g.drawText ("-12.3", area.reduced (3, 1), juce::Justification::centredLeft);
}

/** A component whose own drawing is kept (on an opaque backdrop or not) and one whose drawing is
    kept by key, as the editor's meters and labels keep theirs. */
struct KeptLayer : juce::Component
{
    juce::Colour backdrop;
    rendering::OwnLayer layer;
    void paint (juce::Graphics& g) override
    {
        layer.paint (g, *this, 1, [this] (juce::Graphics& lg) { drawSwatch (lg, getLocalBounds(), juce::Colour (0xff2080c0)); }, backdrop);
    }
};

struct KeptByKey : juce::Component
{
    rendering::KeptPictures pictures { 4 };
    void paint (juce::Graphics& g) override
    {
        pictures.paint (g, *this, 7, [this] (juce::Graphics& pg) { drawSwatch (pg, getLocalBounds(), juce::Colour (0xffd04060)); });
    }
};

/** A page of kept drawings at odd places and sizes over a drawing of its own, inside a window
    (so that the page's own opacity and effect apply). */
struct Window : juce::Component
{
    struct Page : juce::Component
    {
        KeptLayer layer, opaqueLayer;
        KeptByKey byKey;
        void paint (juce::Graphics& g) override
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff304050), 0.0f, 0.0f, juce::Colour (0xff806030), 90.0f, 70.0f, false));
            g.fillAll();
            if (onPaint)
                onPaint();
        }
        std::function<void()> onPaint;
    } page;

    Window()
    {
        setSize (101, 77);
        page.setBounds (3, 2, 95, 73);
        addAndMakeVisible (page);
        page.layer.setBounds (5, 3, 37, 23);
        page.opaqueLayer.setBounds (47, 7, 41, 19);
        page.opaqueLayer.backdrop = juce::Colours::black;
        page.opaqueLayer.setOpaque (true);
        page.byKey.setBounds (9, 33, 43, 27);
        for (auto* child : std::initializer_list<juce::Component*> { &page.layer, &page.opaqueLayer, &page.byKey })
            page.addAndMakeVisible (child);
    }
};

/** Which of the window's three kept drawings keep a picture in a case at a whole-number pixel
    scale; at 1.25 and 1.5 none does, each is drawn straight. */
struct Kept
{
    bool layer = true, opaqueLayer = true, byKey = true;
};

/** The window painted twice (the second time from the kept pictures) with pictures kept, against
    JUCE's painting of the same drawings, and the pictures drawn on the way: one for each drawing
    that keeps a picture, none for one drawn straight. A picture of several half-transparent
    layers, blended as one, rounds its 8-bit premultiplied pixels otherwise than the layers
    blended one by one: a few levels. A picture resampled or a part of a pixel away differs by
    tens of levels at its edges and glyphs. */
void expectKeptAsDrawn (const std::function<void (Window&)>& setUp, Kept kept, float pixelScale)
{
    constexpr int tolerance = 8;
    const bool wholePixels = pixelScale == std::round (pixelScale);
    const auto paint = [&] (bool keep)
    {
        rendering::paintingSwitches().keptPictures = keep;
        Window window;
        setUp (window);
        testsupport::snapshot (window, pixelScale);
        window.repaint();
        auto image = testsupport::snapshot (window, pixelScale);
        rendering::paintingSwitches() = {};
        if (keep)
        {
            EXPECT_EQ (window.page.layer.layer.getRedrawCount(), wholePixels && kept.layer ? 1 : 0) << "the layer";
            EXPECT_EQ (window.page.opaqueLayer.layer.getRedrawCount(), wholePixels && kept.opaqueLayer ? 1 : 0) << "the opaque layer";
            EXPECT_EQ (window.page.byKey.pictures.size(), wholePixels && kept.byKey ? 1u : 0u) << "the drawing kept by key";
        }
        return image;
    };
    const auto keptImage = paint (true), drawn = paint (false);
    EXPECT_TRUE (testsupport::imagesEqual (keptImage, drawn, tolerance));
    testsupport::writeArtefact (keptImage);
}
} // namespace

TEST (KeptPictures, DrawTheSamePixelsAsJucesPaintingAtEveryPixelScaleAndPlace)
{
    const struct
    {
        const char* name;
        std::function<void (Window&)> setUp;
        Kept kept {};
    } cases[] = {
        { "plain", [] (Window&) {} },
        { "owner at reduced opacity (a transparency layer)", [] (Window& w) { w.page.setAlpha (0.6f); } },
        { "owner with an effect", [] (Window& w) {
              static juce::DropShadowEffect effect;
              effect.setShadowProperties (juce::DropShadow (juce::Colours::black, 4, { 2, 3 }));
              w.page.setComponentEffect (&effect);
          } },
        { "child with an effect", [] (Window& w) {
              static juce::GlowEffect effect;
              effect.setGlowProperties (3.0f, juce::Colours::white.withAlpha (0.5f));
              w.page.layer.setComponentEffect (&effect);
          } },
        // JUCE keeps the buffered child's image itself: it paints the child once.
        { "buffered child", [] (Window& w) { w.page.byKey.setBufferedToImage (true); }, { true, true, false } },
        { "child at reduced opacity", [] (Window& w) { w.page.opaqueLayer.setAlpha (0.5f); } },
        { "rotated child", [] (Window& w) { w.page.byKey.setTransform (juce::AffineTransform::rotation (0.3f, 30.0f, 45.0f)); },
          { true, true, false } },
        { "child moved a part of a pixel", [] (Window& w) { w.page.layer.setTransform (juce::AffineTransform::translation (0.4f, 0.3f)); },
          { false, true, true } },
        { "child added during a paint", [] (Window& w) {
              w.page.removeChildComponent (&w.page.byKey);
              w.page.onPaint = [&w] { w.page.addAndMakeVisible (w.page.byKey); };
          } },
    };
    for (const float pixelScale : { 1.0f, 1.25f, 1.5f, 2.0f })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at pixel scale " + juce::String (pixelScale));
            expectKeptAsDrawn (c.setUp, c.kept, pixelScale);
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
    rendering::KeptPictures pictures (2);
    juce::Component owner;
    owner.setSize (80, 24);
    const auto kept = [&] (juce::int64 key, const juce::String& text)
    {
        return paint ([&] (juce::Graphics& g) { pictures.paint (g, owner, key, draw (text)); });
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
