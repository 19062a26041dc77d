/*
 * Checks the themes that vary the overlay one, first by comparing their colour schemes with its
 * scheme and then by recording what they paint. Text checks filter a recording down to its glyphs
 * and read them by index, where a white copy or shadow comes before the real text. Symbols are
 * compared by glyph number, using a reference drawn straight from the icon font. The last test
 * paints the variants at three scales into a contact sheet, where each callback must pass the
 * scale on to the look and feels it creates.
 */
#include "support/AttachedComponent.h"
#include "support/GuiSnapshot.h"
#include "support/RecordingGraphics.h"
#include "ui/theme/ColourScheme.h"
#include "ui/theme/LookAndFeelOverlayVariants.h"
#include "ui/theme/TypefaceStore.h"

using Kind = testsupport::RecordedFill::Kind;
using testsupport::Attached;
using testsupport::RecordedFill;

namespace
{
// Leaves out boxes, frames and backgrounds, so that tests can count letters and index them in
// paint order.
std::vector<RecordedFill> glyphsOf (const std::vector<RecordedFill>& fills)
{
    return testsupport::fillsOfKind (fills, Kind::glyph);
}

/** The glyph number that the icon font gives a code point. */
int iconGlyphNumber (int codePoint)
{
    // Size and area are arbitrary, as only the glyph number is read from the result; they just
    // have to let the symbol be drawn.
    const auto fills = testsupport::recordPaint (40, 40, [&] (juce::Graphics& g)
    { drawIconGlyph (g, codePoint, 13.0f, { 0.0f, 0.0f, 40.0f, 40.0f }); }).fills;
    // An icon that draws nothing gives -1, which the tick box test rules out before it compares
    // glyphs.
    return fills.empty() ? -1 : fills.front().glyph;
}

// Compares each pair of entries and counts those with the same id but another value. An id that
// the overlay scheme lacks adds nothing, so a difference in length does not show up here and is
// checked by size instead.
int differingColours (const ColourScheme& scheme)
{
    int differing = 0;
    for (const auto& entry : scheme)
        for (const auto& overlay : lookAndFeelOverlayScheme())
            if (overlay.colourId == entry.colourId && overlay.argb != entry.argb)
                ++differing;
    return differing;
}
} // namespace

TEST (LookAndFeelOverlayVariants, SchemesOverTheOverlayOne)
{
    // The last number counts shared ids whose value departs from the overlay scheme. A size of 79
    // means 19 entries fewer than the overlay's 98; those absent entries are not part of the 14 or
    // 13.
    const struct { const ColourScheme& scheme; size_t size; int differing; } cases[] = {
        { lookAndFeelTextEditorScheme(), 98, 14 },
        { lookAndFeelOverlayCheckboxScheme(), 79, 14 },
        { lookAndFeelBubbleTextEditorScheme(), 79, 13 },
        { lookAndFeelOverlayButtonScheme(), 98, 23 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.scheme.size(), c.size);
        EXPECT_EQ (differingColours (c.scheme), c.differing);
    }

    LfTextEditor textEditor;
    LfBubbleTextEditor bubble;
    LookAndFeelOverlayCheckbox checkbox;
    LookAndFeelOverlayButton button;
    // The settings field departs from the overlay background, 0xfff2f2f2, while its label text on
    // the next line keeps the overlay value.
    EXPECT_EQ (textEditor.findColour (juce::TextEditor::backgroundColourId).getARGB(), 0xffe3e3e3u);
    EXPECT_EQ (textEditor.findColour (juce::Label::textColourId).getARGB(), 0xff111111u);
    EXPECT_EQ (bubble.findColour (juce::TextEditor::textColourId).getARGB(), 0xff000000u);
    EXPECT_EQ (bubble.findColour (juce::Label::textColourId).getARGB(), 0xff000000u);
    EXPECT_EQ (checkbox.findColour (juce::AlertWindow::outlineColourId).getARGB(), 0xff666666u);
    // Colours left out of the shorter schemes keep the overlay values.
    EXPECT_EQ (checkbox.findColour (0x1004502).getARGB(), 0x20000000u);
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId).getARGB(), 0xffffffffu);
    // The same id that the checkbox theme leaves at 0x20000000 is opaque black here.
    EXPECT_EQ (button.findColour (0x1004502).getARGB(), 0xff000000u);
    EXPECT_EQ (LookAndFeelOverlaySymbol().findColour (juce::TextButton::textColourOnId).getARGB(), 0xff111111u);
}

TEST (LookAndFeelOverlayVariants, TextFieldOutlines)
{
    // The overlay field shows the bevel of its shadow colour along its top edge; the settings
    // field is flat.
    LookAndFeelOverlay overlay;
    LfTextEditor flat;
    // The casts give both pointers the one type that the initializer list needs, and the loop
    // tells the themes apart by address.
    for (auto* lookAndFeel : { static_cast<juce::LookAndFeel*> (&overlay), static_cast<juce::LookAndFeel*> (&flat) })
    {
        Attached<juce::TextEditor> editor (*lookAndFeel, 120, 24);
        const auto image = testsupport::snapshot (editor);
        // These are the colours found in the painted image, not the values of backgroundColourId,
        // which are 0xfff2f2f2 for the overlay and 0xffe3e3e3 for the settings field.
        const auto face = lookAndFeel == &flat ? juce::Colour (0xffeeeeee) : juce::Colour (0xffe0e0e0);
        // The point (60, 12) is the middle of the 120 by 24 field, well away from the edges and
        // clear of text, as the field is empty.
        EXPECT_TRUE (testsupport::pixelIs (image, 60, 12, face));
        // Row 0 is the top edge. For the overlay it must be clearly darker than the face: 0xe0 is
        // a brightness of about 0.88, so the edge has to stay below about 0.83.
        if (lookAndFeel == &flat)
            EXPECT_TRUE (testsupport::pixelIs (image, 60, 0, face));
        else
            EXPECT_LT (image.getPixelAt (60, 0).getBrightness(), face.getBrightness() - 0.05f);
    }
}

TEST (LookAndFeelOverlayVariants, BubbleLabelIsBlackAndFramed)
{
    LfBubbleTextEditor bubble;
    Attached<juce::Label> text (bubble, 200, 40, juce::String(), "Groove pitch");
    // Red and blue are set so that the test can tell that the theme ignores the label's own text
    // and background colours.
    text.setColour (juce::Label::textColourId, juce::Colours::red);
    text.setColour (juce::Label::backgroundColourId, juce::Colours::blue);
    const auto fills = testsupport::recordPaint (text).fills;

    ASSERT_FALSE (fills.empty());
    for (const auto& glyph : glyphsOf (fills))
    {
        // Demanding black for all glyphs also rules out the white copy that other themes draw
        // under their text.
        EXPECT_EQ (glyph.fill.colour, juce::Colours::black);
        EXPECT_FLOAT_EQ (glyph.font.getHeight(), 15.0f);
    }
    for (const auto& f : fills)
        EXPECT_FALSE (f.isColour (juce::Colours::blue)) << "no background";
    // The frame must come last, so that it lies over the text.
    EXPECT_EQ (fills.back().kind, Kind::rectangle);
    EXPECT_TRUE (fills.back().isColour (juce::Colours::black));
}

TEST (LookAndFeelOverlayVariants, CheckboxTicksWithTheCheckGlyph)
{
    const int check = iconGlyphNumber (0xf00c);
    // A missing icon would give -1, and the glyph comparison below would then mean nothing.
    ASSERT_GE (check, 0);
    for (const bool ticked : { false, true })
    {
        LookAndFeelOverlayCheckbox checkbox;
        // A scale other than 1 shows whether the theme applies it: the mark must be 13 * 1.25 =
        // 16.25 high, while its shadow offset stays at one pixel.
        checkbox.scale = 1.25f;
        Attached<juce::ToggleButton> toggle (checkbox, 150, 26, "Check for updates");
        toggle.setToggleState (ticked, juce::dontSendNotification);
        const auto fills = testsupport::recordPaint (150, 26, [&] (juce::Graphics& g)
        { checkbox.drawTickBox (g, toggle, 0.0f, 2.0f, 18.75f, 18.75f, ticked, true, false, false); }).fills;

        // The raised button box at (0, 5), then, when ticked, the check mark and its shadow.
        ASSERT_GE (fills.size(), 4u);
        // The box is asked for at y = 2 but lands at y = 5, so the theme shifts it down by 3 here.
        EXPECT_EQ (fills[0].bounds.getPosition(), juce::Point<float> (0.0f, 5.0f));
        const auto glyphs = glyphsOf (fills);
        if (! ticked)
        {
            EXPECT_TRUE (glyphs.empty());
            // Four fills are the box alone; anything more would be a leftover of the tick.
            EXPECT_EQ (fills.size(), 4u);
            continue;
        }
        ASSERT_EQ (glyphs.size(), 2u);
        // The translucent shadow has to be painted before the black mark, or it would darken it.
        EXPECT_TRUE (glyphs[0].isColour (juce::Colour (0x22000000)));
        EXPECT_TRUE (glyphs[1].isColour (juce::Colours::black));
        for (const auto& glyph : glyphs)
        {
            EXPECT_EQ (glyph.glyph, check);
            EXPECT_FLOAT_EQ (glyph.font.getHeight(), 13.0f * 1.25f);
        }
        // The shadow lies one pixel to the right of the mark and one below it.
        EXPECT_FLOAT_EQ (glyphs[0].bounds.getX() - glyphs[1].bounds.getX(), 1.0f);
        EXPECT_FLOAT_EQ (glyphs[0].bounds.getY() - glyphs[1].bounds.getY(), 1.0f);
    }
}

TEST (LookAndFeelOverlayVariants, SymbolGlyphSizes)
{
    // Heights are for a scale of 1. At the 1.5 used below, 10 becomes 15 and 11 becomes 16.5, so
    // the size depends on which symbol the button text holds.
    const struct { int codePoint; float height; } cases[] = {
        { 0xf063, 10.0f }, { 0xf060, 10.0f }, { 0xf0d8, 10.0f }, { 0xf00c, 11.0f }, { 0xf00d, 11.0f },
    };
    for (const auto& c : cases)
    {
        LookAndFeelOverlaySymbol symbol;
        symbol.scale = 1.5f;
        // The button text is a single character, the code point itself, and the theme picks font
        // and size from it.
        Attached<juce::ToggleButton> toggle (symbol, 30, 30, juce::String::charToString ((juce::juce_wchar) c.codePoint));
        const auto glyphs = glyphsOf (testsupport::recordPaint (toggle).fills);
        ASSERT_EQ (glyphs.size(), 1u) << "no tick box and no white copy";
        EXPECT_FLOAT_EQ (glyphs[0].font.getHeight(), c.height * 1.5f) << std::hex << c.codePoint;
        // This compares typeface pointers, so the theme must use the very object that the store
        // hands out, not an equal one loaded again.
        EXPECT_EQ (glyphs[0].font.getTypefacePtr(), TypefaceStore::getIconTypeface());
        EXPECT_EQ (glyphs[0].glyph, iconGlyphNumber (c.codePoint));
    }

    // A symbol text button: a white copy one pixel below the glyph.
    LookAndFeelOverlaySymbol symbol;
    Attached<juce::TextButton> button (symbol, 30, 30, juce::String::charToString ((juce::juce_wchar) 0xf00d));
    // Only the text method is called, which keeps the button's box out of the recording.
    const auto glyphs = glyphsOf (testsupport::recordPaint (30, 30, [&] (juce::Graphics& g)
    { symbol.drawButtonText (g, button, false, false); }).fills);
    ASSERT_EQ (glyphs.size(), 2u);
    EXPECT_TRUE (glyphs[0].isColour (juce::Colours::white));
    EXPECT_TRUE (glyphs[1].isColour (juce::Colour (0xff111111)));
    EXPECT_FLOAT_EQ (glyphs[0].bounds.getY() - glyphs[1].bounds.getY(), 1.0f);
}

TEST (LookAndFeelOverlayVariants, OverlayButtonToggleAndDisabledButton)
{
    LookAndFeelOverlayButton flat;
    Attached<juce::ToggleButton> toggle (flat, 120, 24, "Linear");
    // Grey is used only when the toggle is both off and not highlighted; either state alone turns
    // the text black.
    const struct { bool on, highlighted; juce::uint32 colour; } cases[] = {
        { false, false, 0xff999999 }, { false, true, 0xff000000 }, { true, false, 0xff000000 },
    };
    for (const auto& c : cases)
    {
        toggle.setToggleState (c.on, juce::dontSendNotification);
        const auto glyphs = glyphsOf (testsupport::recordPaint (120, 24, [&] (juce::Graphics& g)
        { flat.drawToggleButton (g, toggle, c.highlighted, false); }).fills);
        // "Linear" has six letters drawn twice, so glyphs 0 to 5 are the white copy and glyph 6
        // starts the real text.
        ASSERT_EQ (glyphs.size(), 12u);
        EXPECT_TRUE (glyphs[0].isColour (juce::Colours::white));
        EXPECT_TRUE (glyphs[6].isColour (juce::Colour (c.colour))) << c.on << c.highlighted;
        EXPECT_FLOAT_EQ (glyphs[6].font.getHeight(), 16.0f);
    }

    // A disabled flat text button is drawn exactly like an enabled one, without a box.
    Attached<juce::TextButton> button (flat, 100, 26, "Export");
    // The enabled recording is taken first, as the same button is then disabled and painted again.
    const auto enabled = testsupport::recordPaint (button);
    button.setEnabled (false);
    const auto disabled = testsupport::recordPaint (button);
    EXPECT_TRUE (testsupport::imagesEqual (enabled.image, disabled.image));
    // If all fills are glyphs, no box was painted.
    ASSERT_EQ (disabled.fills.size(), glyphsOf (disabled.fills).size());
    // Full opacity is what sets this theme apart from the overlay one, which paints a disabled
    // text button at 0.5.
    for (const auto& f : disabled.fills)
        EXPECT_FLOAT_EQ (f.opacity, 1.0f);
}

TEST (LookAndFeelOverlayVariants, LabelsBeingEditedShowOnlyTheirBackground)
{
    LookAndFeelOverlayButton flat;
    LookAndFeelBigLabel big;
    for (auto* lookAndFeel : { static_cast<ScalableLookAndFeel*> (&flat), static_cast<ScalableLookAndFeel*> (&big) })
    {
        Attached<juce::Label> text (*lookAndFeel, 200, 40, juce::String(), "Cut depth");
        text.setColour (juce::Label::backgroundColourId, juce::Colour (0xff336699));
        // Red shows whose colour wins: the flat theme honours the label's own text colour, while
        // the big label theme keeps 0xff111111.
        text.setColour (juce::Label::textColourId, juce::Colours::red);
        text.setEditable (true);

        const auto shown = testsupport::recordPaint (200, 40, [&] (juce::Graphics& g) { lookAndFeel->drawLabel (g, text); }).fills;
        const auto glyphs = glyphsOf (shown);
        ASSERT_EQ (glyphs.size(), 16u); // "Cut depth" less its space, twice
        EXPECT_TRUE (glyphs[0].isColour (juce::Colours::white));
        const bool isBig = lookAndFeel == &big;
        // Eight letters make up the white copy, so index 8 is the first letter of the real text.
        EXPECT_TRUE (glyphs[8].isColour (isBig ? juce::Colour (0xff111111) : juce::Colours::red));
        EXPECT_FLOAT_EQ (glyphs[8].font.getHeight(), isBig ? 24.0f : 16.0f);
        EXPECT_FLOAT_EQ (glyphs[0].bounds.getY() - glyphs[8].bounds.getY(), 1.0f);
        EXPECT_FALSE (shown.back().kind == Kind::rectangle && shown.back().isColour (juce::Colours::black)) << "no frame";

        text.showEditor();
        // Without an open editor the second recording would just repeat the first, so this is
        // checked before painting.
        ASSERT_TRUE (text.isBeingEdited());
        const auto edited = testsupport::recordPaint (200, 40, [&] (juce::Graphics& g) { lookAndFeel->drawLabel (g, text); }).fills;
        // The single fill is the background. The label leaves its text out because the editor on
        // top shows it, and both at once would overlap.
        ASSERT_EQ (edited.size(), 1u);
        EXPECT_TRUE (edited[0].isColour (juce::Colour (0xff336699)));
        // Passing true drops the editor's contents instead of writing them back to the label.
        text.hideEditor (true);
    }
}

TEST (LookAndFeelOverlayVariants, ContactSheet)
{
    testsupport::ContactSheet sheet ({ 1.0f, 1.25f, 1.5f });
    // Unlike a panel that makes its own look and feel, this one only hands on the scale, so a
    // callback that forgets to set it would paint unscaled themes on a scaled image.
    const auto panel = [] (int w, int h, float s, const std::function<void (juce::Graphics&, float)>& paint)
    {
        juce::Image image (juce::Image::ARGB, (int) (w * s), (int) (h * s), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xffeeeeee));
        paint (g, s);
        return image;
    };
    // Takes positions at scale 1 and multiplies them itself, so callers must not scale x and y,
    // though they do scale component sizes. At 1.25, y = 5 becomes 6.25 and is cut to 6.
    const auto paintAt = [] (juce::Graphics& g, juce::Component& c, float x, float y, float s)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin ((int) (x * s), (int) (y * s));
        c.paintEntireComponent (g, true);
    };
    const auto glyph = [] (int codePoint) { return juce::String::charToString ((juce::juce_wchar) codePoint); };

    sheet.addRow ("text fields: settings, help bubble; bubble label", [&] (float s)
    {
        return panel (470, 34, s, [&] (juce::Graphics& g, float)
        {
            // Both look and feels come before the components that use them, and are therefore
            // destroyed after them.
            LfTextEditor flat;
            LfBubbleTextEditor bubble;
            flat.scale = bubble.scale = s;
            Attached<juce::TextEditor> field (flat, (int) (140 * s), (int) (24 * s));
            field.setText ("48000 Hz");
            paintAt (g, field, 4, 5, s);
            Attached<juce::TextEditor> bubbleField (bubble, (int) (140 * s), (int) (24 * s));
            bubbleField.setText ("Help text");
            paintAt (g, bubbleField, 160, 5, s);
            Attached<juce::Label> bubbleLabel (bubble, (int) (140 * s), (int) (24 * s), juce::String(), "Groove pitch");
            paintAt (g, bubbleLabel, 316, 5, s);
        });
    });

    sheet.addRow ("tick boxes: off, on, on disabled", [&] (float s)
    {
        return panel (470, 30, s, [&] (juce::Graphics& g, float)
        {
            LookAndFeelOverlayCheckbox checkbox;
            checkbox.scale = s;
            // Index 0 is off, 1 is on and 2 is on but disabled. The last one starts at 4 + 310 =
            // 314 and ends at 464, inside the 470 wide panel.
            for (int i = 0; i < 3; ++i)
            {
                Attached<juce::ToggleButton> toggle (checkbox, (int) (150 * s), (int) (24 * s), i == 0 ? "Check for updates" : "Highest quality");
                toggle.setToggleState (i > 0, juce::dontSendNotification);
                toggle.setEnabled (i < 2);
                paintAt (g, toggle, 4.0f + (float) i * 155.0f, 2, s);
            }
        });
    });

    sheet.addRow ("symbol buttons and toggles", [&] (float s)
    {
        return panel (300, 34, s, [&] (juce::Graphics& g, float)
        {
            LookAndFeelOverlaySymbol symbol;
            symbol.scale = s;
            // Counts columns, since the loop runs over code points.
            int i = 0;
            for (const int code : { 0xf00d, 0xf063, 0xf00c })
            {
                Attached<juce::TextButton> button (symbol, (int) (28 * s), (int) (26 * s), glyph (code));
                paintAt (g, button, 4.0f + (float) i * 34.0f, 4, s);
                Attached<juce::ToggleButton> toggle (symbol, (int) (28 * s), (int) (26 * s), glyph (code));
                toggle.setToggleState (i == 1, juce::dontSendNotification);
                // Toggles begin at 110, to the right of the last text button, which ends at 4 + 68
                // + 28 = 100. Only the middle toggle is on.
                paintAt (g, toggle, 110.0f + (float) i * 34.0f, 4, s);
                ++i;
            }
        });
    });

    sheet.addRow ("flat buttons, toggles off/on, label; big label", [&] (float s)
    {
        return panel (520, 40, s, [&] (juce::Graphics& g, float)
        {
            LookAndFeelOverlayButton flat;
            LookAndFeelBigLabel big;
            flat.scale = big.scale = s;
            Attached<juce::TextButton> button (flat, (int) (80 * s), (int) (26 * s), "Export");
            paintAt (g, button, 4, 7, s);
            // The first toggle is off and the second on. They start at 90 and 175, so the second
            // ends at 255, ahead of the caption at 265.
            for (int i = 0; i < 2; ++i)
            {
                Attached<juce::ToggleButton> toggle (flat, (int) (80 * s), (int) (26 * s), i == 0 ? "Velocity" : "Linear");
                toggle.setToggleState (i == 1, juce::dontSendNotification);
                paintAt (g, toggle, 90.0f + (float) i * 85.0f, 7, s);
            }
            Attached<juce::Label> caption (flat, (int) (90 * s), (int) (26 * s), juce::String(), "Sensitivity");
            paintAt (g, caption, 265, 7, s);
            // The title uses the panel up to its edge, 360 + 160 = 520, so a wider one needs a
            // wider panel.
            Attached<juce::Label> title (big, (int) (160 * s), (int) (34 * s), juce::String(), "ZEM Orvane");
            paintAt (g, title, 360, 3, s);
        });
    });

    // Only the writing of the file is tested; how the rows look is left to whoever opens it.
    EXPECT_TRUE (sheet.write().existsAsFile());
}
