/*
 * Exercises the shared store of typefaces: its lifetime alongside the processors, its creation
 * under contention, and the fonts and icon glyphs drawn from it. The store is process-wide state
 * that outlives a test which asks for it, so a test that depends on its absence has to remove it
 * first. Rendering checks draw into small images and compare pixels or the box of inked pixels.
 * The last test renders the palette, the font getters and some glyphs at three scales into one
 * sheet.
 */
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "support/GuiSnapshot.h"
#include "support/ProcessorHarness.h"
#include "ui/theme/ThemePalette.h"
#include "ui/theme/TypefaceStore.h"

#include <thread>

namespace
{
// The opaque black ground gives inkBox a known background to measure against, and makes two
// renderings comparable pixel by pixel. Text too wide for the image is cut off, not shortened with
// an ellipsis, because the last argument of drawText is false.
juce::Image drawText (const juce::Font& font, const juce::String& text, int width = 220, int height = 40)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawText (text, image.getBounds(), juce::Justification::centredLeft, false);
    return image;
}

bool allFacesMade (const TypefaceStore& store)
{
    for (int i = 0; i < TypefaceStore::numFaces; ++i)
        if (store.getFace (i) == nullptr)
            return false;
    return true;
}
} // namespace

TEST (TypefaceStore, SharedByInstancesAndReleasedWithTheLast)
{
    // Declared ahead of both processors, so it is destroyed after them even when a failed ASSERT
    // leaves the test early.
    testsupport::ScopedDataFolder dataFolder;
    auto first = std::make_unique<ZemOrvaneTwAudioProcessor> (testsupport::ProcessorHarness::testOptions());
    auto second = std::make_unique<ZemOrvaneTwAudioProcessor> (testsupport::ProcessorHarness::testOptions());

    auto* store = TypefaceStore::getInstance();
    ASSERT_NE (store, nullptr);
    EXPECT_TRUE (allFacesMade (*store));
    EXPECT_EQ (TypefaceStore::getInstance(), store);
    // Made while the store exists and drawn after its release, to show that a font does not depend
    // on the store staying alive.
    const auto fontMadeBefore = TypefaceStore::getBoldFont (24.0f);

    first.reset();
    EXPECT_TRUE (TypefaceStoreHolder::holdsStore());
    second.reset();
    // Asks the holder and not getInstance(), which would make a new store, as the end of this test
    // shows, and so hide the release.
    EXPECT_FALSE (TypefaceStoreHolder::holdsStore());

    // The font keeps its own face.
    EXPECT_FALSE (testsupport::inkBox (drawText (fontMadeBefore, "Orvane"), { 0, 0, 220, 40 }, juce::Colours::black).isEmpty());

    auto* again = TypefaceStore::getInstance();
    ASSERT_NE (again, nullptr);
    EXPECT_TRUE (allFacesMade (*again));
    EXPECT_TRUE (TypefaceStoreHolder::holdsStore());
}

TEST (TypefaceStore, ThreadsAskingAtOnceGetOneStore)
{
    // An earlier test may have left a store behind; without this the threads would only fetch an
    // existing one and never compete to create it.
    TypefaceStore::deleteInstance();
    std::atomic<bool> go { false };
    // Each thread writes only its own slot of seen and fonts, so no lock is needed; the joins make
    // those writes visible to the checks.
    TypefaceStore* seen[4] = {};
    juce::Font fonts[4];
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back ([&, i]
        {
            // Holds the threads back until all four have been started, so that their first calls
            // fall as close together as possible.
            while (! go)
                std::this_thread::yield();
            seen[i] = TypefaceStore::getInstance();
            fonts[i] = TypefaceStore::getSemiBoldFont (12.0f);
        });
    go = true;
    for (auto& t : threads)
        t.join();

    ASSERT_NE (seen[0], nullptr);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ (seen[i], seen[0]);
    // Compares typeface pointers, not names: each font must carry the very face object the one
    // store holds.
    for (const auto& font : fonts)
        EXPECT_EQ (font.getTypefacePtr(), seen[0]->getFace (TypefaceStore::semiBold));
}

TEST (TypefaceStore, FontHeightsAreLimited)
{
    // Heights are held to 0.1 to 10000: 0 rises to 0.1, 20000 drops to 10000, and 15 passes
    // unchanged.
    EXPECT_FLOAT_EQ (TypefaceStore::getRegularFont (0.0f).getHeight(), 0.1f);
    EXPECT_FLOAT_EQ (TypefaceStore::getBoldFont (20000.0f).getHeight(), 10000.0f);
    EXPECT_FLOAT_EQ (TypefaceStore::getSemiBoldFont (15.0f).getHeight(), 15.0f);

    const auto regular = TypefaceStore::getRegularFont (15.0f);
    EXPECT_EQ (regular.getTypefaceName(), "Open Sans");
    EXPECT_EQ (regular.getTypefaceStyle(), "Regular");
    EXPECT_EQ (TypefaceStore::getBoldFont (15.0f).getTypefaceStyle(), "Bold");
    EXPECT_EQ (TypefaceStore::getSemiBoldFont (15.0f).getTypefaceStyle(), "Semibold");
    // Bold sets wider than regular at the same height.
    EXPECT_GT (TypefaceStore::getBoldFont (15.0f).getStringWidthFloat ("Groove pitch"),
               regular.getStringWidthFloat ("Groove pitch"));
}

TEST (TypefaceStore, SecondBoldFacesRenderLikeTheFirst)
{
    auto* store = TypefaceStore::getInstance();
    ASSERT_NE (store, nullptr);
    // Builds the font straight from a face, bypassing the getters, so that the faces without a
    // getter in these tests can be compared as well.
    const auto on = [store] (int face) { return drawText (juce::Font (store->getFace (face)).withHeight (22.0f), "Lathe 1.25 dB"); };

    EXPECT_TRUE (testsupport::imagesEqual (on (TypefaceStore::bold), on (TypefaceStore::viewBold)));
    EXPECT_TRUE (testsupport::imagesEqual (on (TypefaceStore::boldItalic), on (TypefaceStore::viewBoldItalic)));
    // The counter-check: without a pair that differs, the two comparisons above would also pass if
    // nothing were drawn.
    EXPECT_FALSE (testsupport::imagesEqual (on (TypefaceStore::bold), on (TypefaceStore::regular)));
}

TEST (TypefaceStore, IconGlyphsDrawInTheCurrentColour)
{
    juce::Image image (juce::Image::ARGB, 60, 60, true);
    {
        // The inner scope ends the Graphics before the image is written out and its pixels are
        // read.
        juce::Graphics g (image);
        g.setColour (ThemePalette::accentPink);
        drawIconGlyph (g, 0xf0e7, 40.0f, { 10.0f, 10.0f, 40.0f, 40.0f });
    }
    testsupport::writeArtefact (image);
    // The bolt's stroke crosses the centre; an edge may pass within a pixel of it.
    int solid = 0;
    // Looks at the 5 by 5 pixels around the centre (30, 30). At least 12 of the 25 must have the
    // exact colour, which leaves room for blended edge pixels.
    for (int y = 28; y <= 32; ++y)
        for (int x = 28; x <= 32; ++x)
            solid += testsupport::pixelIs (image, x, y, ThemePalette::accentPink) ? 1 : 0;
    EXPECT_GE (solid, 12);
    // The image started out cleared and was never filled, so here the background is transparent
    // and not black.
    const auto ink = testsupport::inkBox (image, image.getBounds(), juce::Colours::transparentBlack);
    EXPECT_TRUE (juce::Rectangle<int> (10, 10, 40, 40).contains (ink)) << ink.toString();

    // A code point beyond the basic plane is four bytes of UTF-8 and draws without failing.
    EXPECT_EQ (juce::String::charToString ((juce::juce_wchar) 0x1f3b5).getNumBytesAsUTF8(), 4u);
    juce::Graphics g (image);
    drawIconGlyph (g, 0x1f3b5, 20.0f, { 0.0f, 0.0f, 60.0f, 60.0f });
}

TEST (TypefaceStore, ContactSheetOfPaletteAndFaces)
{
    // Eleven entries; the image height and the loop below repeat that number, so a new colour
    // means changing all three.
    const std::pair<const char*, juce::Colour> palette[] = {
        { "white", ThemePalette::white }, { "highlightBlue", ThemePalette::highlightBlue },
        { "grey", ThemePalette::grey }, { "lightGrey", ThemePalette::lightGrey },
        { "darkGrey", ThemePalette::darkGrey }, { "fieldBackground", ThemePalette::fieldBackground },
        { "panelBackground", ThemePalette::panelBackground }, { "shade", ThemePalette::shade },
        { "accentBlue", ThemePalette::accentBlue }, { "accentOrange", ThemePalette::accentOrange },
        { "accentPink", ThemePalette::accentPink },
    };

    testsupport::ContactSheet sheet ({ 1.0f, 1.25f, 1.5f });
    sheet.addRow ("palette", [&] (float s)
    {
        // Truncated to whole pixels: 24, 30 and 36 at the three scales.
        const int swatch = (int) (24 * s);
        juce::Image image (juce::Image::ARGB, (int) (150 * s), swatch * 11, true);
        juce::Graphics g (image);
        for (int i = 0; i < 11; ++i)
        {
            g.setColour (palette[i].second);
            // Two pixels less than the row height, which leaves a gap between neighbouring
            // swatches.
            g.fillRect (0, i * swatch, swatch * 2, swatch - 2);
            g.setColour (juce::Colours::white);
            g.setFont (TypefaceStore::getRegularFont (13.0f * s));
            // The caption gets what remains beside the swatch and a 4 pixel gap: at scale 1 that
            // is 150 - 48 - 4 = 98 pixels.
            g.drawText (palette[i].first, swatch * 2 + 4, i * swatch, (int) (150 * s) - swatch * 2 - 4, swatch,
                        juce::Justification::centredLeft, false);
        }
        return image;
    });

    const std::pair<const char*, juce::Font (*) (float)> faces[] = {
        { "getRegularFont (15 s)", &TypefaceStore::getRegularFont },
        { "getSemiBoldFont (15 s)", &TypefaceStore::getSemiBoldFont },
        { "getBoldFont (15 s)", &TypefaceStore::getBoldFont },
    };
    // The lambda copies makeFont through an init-capture because before C++20 a structured binding
    // cannot be captured by name.
    for (const auto& [caption, makeFont] : faces)
        sheet.addRow (caption, [makeFont = makeFont] (float s)
        {
            juce::Image image (juce::Image::ARGB, (int) (260 * s), (int) (26 * s), true);
            juce::Graphics g (image);
            g.fillAll (ThemePalette::fieldBackground);
            g.setColour (ThemePalette::white);
            g.setFont (makeFont (15.0f * s));
            // The two escaped bytes are the UTF-8 form of the micro sign, hence fromUTF8. The
            // second escape ends before the m, which is not a hex digit.
            g.drawText (juce::String::fromUTF8 ("Groove width 52.5 \xc2\xb5m"), image.getBounds().reduced ((int) (4 * s), 0), juce::Justification::centredLeft, false);
            return image;
        });

    sheet.addRow ("icon glyphs", [] (float s)
    {
        // Five cells of 32 by 32 units, one per glyph in the loop below: 5 * 32 = 160.
        juce::Image image (juce::Image::ARGB, (int) (160 * s), (int) (32 * s), true);
        juce::Graphics g (image);
        g.setColour (ThemePalette::accentPink);
        int i = 0;
        for (const int glyph : { 0xf0e7, 0xf00c, 0xf111, 0xf063, 0xf013 })
            drawIconGlyph (g, glyph, 20.0f * s, { (float) i++ * 32.0f * s, 0.0f, 32.0f * s, 32.0f * s });
        return image;
    });
    // Only the file's existence is asserted; the look of the sheet is not compared with anything.
    EXPECT_TRUE (sheet.write().existsAsFile());
}
