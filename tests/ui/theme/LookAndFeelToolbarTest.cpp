/*
 * Checks what the toolbar look-and-feel and its variants paint and measure, by recording paint
 * calls and comparing the fills with expected colours, positions and font heights. The tests rely
 * on fills being recorded in paint order: boxLayers and glyphs filter them by kind, and the index
 * then tells a shadow from the text over it, or one box layer from the next. Size and tooltip
 * tests compare returned numbers instead. Where a loop changes the scale of a shared
 * look-and-feel, it has to do so before the painting or measuring that depends on it.
 */
#include "support/AttachedComponent.h"
#include "support/RecordingGraphics.h"
#include "ui/theme/ColourScheme.h"
#include "ui/theme/LookAndFeelToolbar.h"

#include <gtest/gtest.h>

using Kind = testsupport::RecordedFill::Kind;
using testsupport::Attached;
using testsupport::RecordedFill;
using testsupport::startOf;
using testsupport::endOf;

namespace
{
// Scales only the HSB brightness and keeps alpha, so 0xff666666 (brightness 0.4) at k = 0.7 comes
// out at about 0.28.
juce::Colour bright (juce::Colour c, float k) { return c.withMultipliedBrightness (k); }

/** The number of colours in which `scheme` differs from the overlay scheme, ids and order
    being the same. */
int differencesFromOverlay (const ColourScheme& scheme)
{
    const auto& overlay = lookAndFeelOverlayScheme();
    EXPECT_EQ (scheme.size(), overlay.size());
    int differences = 0;
    // The size check above does not stop the function, so the loop is bounded by the shorter
    // scheme to keep both indices in range.
    for (size_t i = 0; i < std::min (scheme.size(), overlay.size()); ++i)
    {
        EXPECT_EQ (scheme[i].colourId, overlay[i].colourId) << i;
        differences += scheme[i].argb != overlay[i].argb ? 1 : 0;
    }
    return differences;
}

// Keeps the gradient-filled paths in paint order. Flat fills and glyphs drop out, so index 0 is
// the first box layer painted and index 2 the last.
std::vector<RecordedFill> boxLayers (const std::vector<RecordedFill>& fills)
{
    std::vector<RecordedFill> layers;
    for (const auto& f : fills)
        if (f.kind == Kind::path && f.fill.isGradient())
            layers.push_back (f);
    return layers;
}

std::vector<RecordedFill> glyphs (const std::vector<RecordedFill>& fills)
{
    return testsupport::fillsOfKind (fills, Kind::glyph);
}
} // namespace

TEST (LookAndFeelToolbar, SchemesDifferFromTheOverlaySchemeWhereTheyShould)
{
    // The count covers the whole scheme, so changing one more entry away from its overlay value
    // breaks it even if the colours named below still match.
    EXPECT_EQ (differencesFromOverlay (lookAndFeelToolbarScheme()), 27);
    LookAndFeelToolbarAB ab;
    EXPECT_EQ (ab.findColour (juce::TextButton::buttonColourId).getARGB(), 0xff666666u);
    EXPECT_EQ (ab.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff323232u);
    EXPECT_EQ (ab.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0x99222222u) << "an overlay value";
}

TEST (LookAndFeelToolbar, ButtonBoxLayers)
{
    const juce::Colour base (0xff666666);
    const auto c = [&] (float k) { return bright (base, k); };
    // Pressed multiplies the up colours by 0.7, so the middle layer runs from 0.70 to 0.70 * 0.7 =
    // 0.49 of the base. Disabled multiplies them by 0.5, except for the first stop of the first
    // layer, which keeps its brightness and loses half its alpha. The factors are nested rather
    // than multiplied out because a colour is rounded to 8 bits after each step, and a single
    // combined factor could land one level off.
    const struct
    {
        bool down, enabled;
        // Indexed by layer in paint order, then by gradient end: start, then end.
        juce::Colour stops[3][2];
    } cases[] = {
        { false, true, { { c (0.52f), c (0.34f) }, { base, c (0.70f) }, { c (0.64f), c (0.36f) } } },
        { true, true, { { bright (c (0.52f), 0.7f), bright (c (0.34f), 0.7f) }, { c (0.70f), bright (c (0.70f), 0.7f) },
                        { bright (c (0.64f), 0.7f), bright (c (0.36f), 0.7f) } } },
        { false, false, { { c (0.52f).withMultipliedAlpha (0.5f), bright (c (0.34f), 0.5f) }, { bright (base, 0.5f), bright (c (0.70f), 0.5f) },
                          { bright (c (0.64f), 0.5f), bright (c (0.36f), 0.5f) } } },
    };
    const juce::Rectangle<float> areas[] = { { 1, 1, 98, 29 }, { 1, 1, 96, 28 }, { 2, 2, 96, 27 } };
    // The gradients stop short of the shapes they fill: the first layer reaches down to y = 30 but
    // its gradient ends at 29, and the other two reach 29 with gradients ending at 27.
    const float gradientYs[][2] = { { 1, 29 }, { 1, 27 }, { 2, 27 } };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (juce::String (k.down ? "down" : "up") + (k.enabled ? "" : ", disabled"));
        LookAndFeelToolbar toolbar;
        const auto layers = boxLayers (testsupport::recordPaint (100, 30, [&] (juce::Graphics& g)
                                       { toolbar.drawButtonBox (g, k.down, k.enabled, base, 100.0f, 30.0f); }).fills);
        // Fatal on purpose, since the loop below indexes three layers.
        ASSERT_EQ (layers.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ (startOf (layers[i]), k.stops[i][0]) << "layer " << i + 1;
            EXPECT_EQ (endOf (layers[i]), k.stops[i][1]) << "layer " << i + 1;
            EXPECT_FLOAT_EQ (layers[i].fill.gradient->point1.y, gradientYs[i][0]);
            EXPECT_FLOAT_EQ (layers[i].fill.gradient->point2.y, gradientYs[i][1]);
            EXPECT_EQ (layers[i].path.getBounds(), areas[i]) << "layer " << i + 1;
        }
    }
}

TEST (LookAndFeelToolbar, DisabledToggleIsDimmedWholeButADisabledTextButtonIsNot)
{
    LookAndFeelToolbar toolbar;
    Attached<juce::ToggleButton> toggle (toolbar, 80, 24, "Undo");
    toggle.setEnabled (false);
    auto fills = testsupport::recordPaint (toggle).fills;
    ASSERT_FALSE (fills.empty());
    // The toggle's half opacity applies to its box and its text alike, whereas the text button
    // further down shows its disabled state through colours alone.
    for (const auto& f : fills)
        EXPECT_FLOAT_EQ (f.opacity, 0.5f);
    auto text = glyphs (fills);
    // "Undo" has four letters and is drawn twice, shadow first: glyphs 0 to 3 are the shadow and 4
    // to 7 the text.
    ASSERT_EQ (text.size(), 8u);
    EXPECT_EQ (text[0].fill.colour, juce::Colour (0x55000000));
    // The text colour is halved as well, on top of the 0.5 opacity checked above.
    EXPECT_EQ (text[4].fill.colour, juce::Colours::white.withMultipliedAlpha (0.5f));

    Attached<juce::TextButton> button (toolbar, 80, 24, "Copy");
    button.setEnabled (false);
    fills = testsupport::recordPaint (button).fills;
    for (const auto& f : fills)
        EXPECT_FLOAT_EQ (f.opacity, 1.0f);
    // The middle layer starts at the plain base colour when the button is up and enabled, so the
    // dimming factor can be read from it directly.
    EXPECT_EQ (startOf (boxLayers (fills)[1]), bright (juce::Colour (0xff666666), 0.5f));
    text = glyphs (fills);
    ASSERT_EQ (text.size(), 8u);
    EXPECT_EQ (text[4].fill.colour, juce::Colours::white.withMultipliedAlpha (0.5f));
    EXPECT_FLOAT_EQ (text[4].font.getHeight(), 14.0f);
}

TEST (LookAndFeelToolbar, OnlyThePlainToolbarToggleLooksPressedWhileOn)
{
    LookAndFeelToolbar plain;
    LookAndFeelToolbarSymbol symbol;
    LookAndFeelToolbarAB ab;
    LookAndFeelToolbarBA ba;
    const juce::Colour base (0xff666666);
    const struct
    {
        LookAndFeelToolbar& lookAndFeel;
        // Whether a toggle that is on, but not held down, gets the 0.7 factor of a pressed box.
        bool pressedWhileOn;
    } cases[] = { { plain, true }, { symbol, false }, { ab, false }, { ba, false } };
    for (const auto& c : cases)
    {
        Attached<juce::ToggleButton> toggle (c.lookAndFeel, 40, 24, juce::String::charToString (0xf013));
        toggle.setToggleState (true, juce::dontSendNotification);
        const auto layers = boxLayers (testsupport::recordPaint (toggle).fills);
        ASSERT_EQ (layers.size(), 3u);
        // Layer 1 is compared because its first stop is the unmodified base colour unless the box
        // looks pressed.
        EXPECT_EQ (startOf (layers[1]), c.pressedWhileOn ? bright (base, 0.7f) : base);
    }
}

TEST (LookAndFeelToolbar, TextIndentAndSymbolHeights)
{
    // The values fit 0.3 of the height, rounded and capped at 4: 30 gives 9, so 4; 12 gives 3.6,
    // so 4; 11 gives 3.3, so 3; 6 gives 1.8, so 2.
    for (const auto& [height, indent] : { std::pair { 30, 4 }, { 12, 4 }, { 11, 3 }, { 10, 3 }, { 6, 2 } })
        EXPECT_EQ (ScalableLookAndFeel::buttonTextIndent (height), indent) << height;

    LookAndFeelToolbarSymbol symbol;
    // Font heights at scale 1, which depend on the glyph; at scale 1.5 a height of 12.4 becomes
    // 18.6.
    const std::pair<juce::juce_wchar, float> heights[] = {
        { 0xf0d7, 10.0f }, { 0xf0d8, 10.0f }, { 0xf060, 10.0f }, { 0xf004, 10.0f },
        { 0xf128, 12.4f }, { 0xf013, 12.4f }, { 0xf27e, 13.0f },
    };
    for (const float s : { 1.0f, 1.5f })
    {
        symbol.scale = s;
        for (const auto& [glyph, height] : heights)
        {
            Attached<juce::ToggleButton> toggle (symbol, 30, 24, juce::String::charToString (glyph));
            const auto drawn = glyphs (testsupport::recordPaint (toggle).fills);
            ASSERT_EQ (drawn.size(), 2u);
            EXPECT_EQ (drawn[0].fill.colour, juce::Colour (0x99000000));
            EXPECT_FLOAT_EQ (drawn[1].font.getHeight(), height * s) << std::hex << (int) glyph;
            // The shadow sits one pixel to the right at both scales; unlike the font height, this
            // offset does not grow.
            EXPECT_FLOAT_EQ (drawn[0].bounds.getX() - drawn[1].bounds.getX(), 1.0f);
        }
    }
}

TEST (LookAndFeelToolbar, ABLettersSitBesideTheCentreBrightAndDimByClass)
{
    LookAndFeelToolbarAB ab;
    LookAndFeelToolbarBA ba;
    const juce::Colour brightLetter = juce::Colours::white, dimLetter (0x7fffffff);

    // Where a centred letter of the same font would stand.
    const auto centredX = [] (const char* letter)
    {
        // The rectangle leaves 1 pixel at the sides and 4 above and below on a canvas as big as
        // the toggle, so the result can be compared directly with the toggle's glyph positions.
        const auto fills = testsupport::recordPaint (50, 30, [&] (juce::Graphics& g)
        {
            g.setFont (juce::Font (14.0f));
            g.drawFittedText (letter, 1, 4, 48, 22, juce::Justification::centred, 2);
        }).fills;
        return testsupport::fillsOfKind (fills, Kind::glyph).front().bounds.getX();
    };

    // The casts give both pointers one type, without which the type of the braced list could not
    // be deduced.
    for (auto* lookAndFeel : { static_cast<LookAndFeelToolbar*> (&ab), static_cast<LookAndFeelToolbar*> (&ba) })
    {
        const bool aBright = lookAndFeel == &ab;
        // The button's own text is not drawn: eight letters go in, yet four glyphs are expected
        // below.
        Attached<juce::ToggleButton> toggle (*lookAndFeel, 50, 30, "whatever");
        toggle.setToggleState (true, juce::dontSendNotification);
        const auto drawn = glyphs (testsupport::recordPaint (toggle).fills);
        ASSERT_EQ (drawn.size(), 4u); // A's shadow, A, B's shadow, B
        EXPECT_EQ (drawn[1].fill.colour, aBright ? brightLetter : dimLetter);
        EXPECT_EQ (drawn[3].fill.colour, aBright ? dimLetter : brightLetter);
        EXPECT_FLOAT_EQ (drawn[1].bounds.getX(), centredX ("A") - 5.0f);
        EXPECT_FLOAT_EQ (drawn[3].bounds.getX(), centredX ("B") + 5.0f);
        // A dim A has its shadow copy exactly underneath, a bright one has it a pixel to the
        // right. B's copy is shifted in both classes.
        EXPECT_FLOAT_EQ (drawn[0].bounds.getX() - drawn[1].bounds.getX(), aBright ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ (drawn[2].bounds.getX() - drawn[3].bounds.getX(), 1.0f);
    }

    ab.scale = 2.0f;
    Attached<juce::ToggleButton> disabled (ab, 100, 60, "A/B");
    disabled.setEnabled (false);
    const auto drawn = glyphs (testsupport::recordPaint (disabled).fills);
    ASSERT_EQ (drawn.size(), 4u);
    EXPECT_EQ (drawn[1].fill.colour, juce::Colours::white.withMultipliedAlpha (0.5f));
    // Half the alpha of the dim letter: 0x7f is 127, and 63.5 rounds up to 64, which is 0x40.
    EXPECT_EQ (drawn[3].fill.colour, juce::Colour (0x40ffffff));
    EXPECT_FLOAT_EQ (drawn[3].font.getHeight(), 28.0f);
}

TEST (LookAndFeelToolbar, SizesOfTogglesAndMenuItems)
{
    LookAndFeelToolbar toolbar;
    for (const float s : { 1.0f, 2.0f })
    {
        toolbar.scale = s;
        for (const auto& [height, extra] : { std::pair { 30, 32 }, { 20, 28 } })
        {
            Attached<juce::ToggleButton> toggle (toolbar, 10, height, "Compare");
            toolbar.changeToggleButtonWidthToFitText (toggle);
            // The font height is 0.6 of the button height, capped at 13: 20 gives 12, while 30
            // would give 18 and is held at 13. The scale does not enter, so both passes expect the
            // same widths.
            const juce::Font plain (std::min (13.0f, 0.6f * (float) height));
            EXPECT_EQ (toggle.getWidth(), (int) std::ceil (plain.getStringWidthFloat ("Compare")) + extra);
        }
    }

    // The loop above leaves the scale at 2.
    toolbar.scale = 1.0f;
    int width = 0, height = 0;
    toolbar.getIdealPopupMenuItemSize ("Factory", false, 26, width, height);
    EXPECT_EQ (height, 21);
    EXPECT_EQ (width, (int) std::ceil (toolbar.getPopupMenuFont().getStringWidthFloat ("Factory")) + 42);
    // A separator is 50 wide at both scales. Its height is half the standard item height, so 30
    // gives 15, and a standard height of 0 falls back to 10.
    toolbar.getIdealPopupMenuItemSize ({}, true, 0, width, height);
    EXPECT_EQ (juce::Point<int> (width, height), juce::Point<int> (50, 10));
    toolbar.scale = 2.0f;
    toolbar.getIdealPopupMenuItemSize ({}, true, 30, width, height);
    EXPECT_EQ (juce::Point<int> (width, height), juce::Point<int> (50, 15));
}

TEST (LookAndFeelToolbar, HighlightedInactiveItemIsFilledThenFaded)
{
    LookAndFeelToolbar toolbar;
    // The flags after the area say: no separator, not active, highlighted. The highlight is
    // expected at full opacity and the text at 0.3, so the fade has to be set after the highlight
    // is filled.
    const auto fills = testsupport::recordPaint (200, 21, [&] (juce::Graphics& g)
    { toolbar.drawPopupMenuItem (g, { 0, 0, 200, 21 }, false, false, true, false, false, "Paste", {}, nullptr, nullptr); }).fills;
    ASSERT_GE (fills.size(), 2u);
    EXPECT_EQ (fills[0].kind, Kind::rectangle);
    EXPECT_EQ (fills[0].bounds, juce::Rectangle<float> (1, 1, 198, 19));
    EXPECT_EQ (fills[0].fill.colour, toolbar.findColour (juce::PopupMenu::highlightedBackgroundColourId));
    EXPECT_FLOAT_EQ (fills[0].opacity, 1.0f);
    for (const auto& glyph : glyphs (fills))
        EXPECT_FLOAT_EQ (glyph.opacity, 0.3f);

    // A separator: 15 pixels in from both sides at scale 1, dark over light.
    const auto separator = testsupport::recordPaint (100, 10, [&] (juce::Graphics& g)
    { toolbar.drawPopupMenuItem (g, { 0, 0, 100, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr); }).fills;
    ASSERT_EQ (separator.size(), 2u);
    EXPECT_EQ (separator[0].bounds, juce::Rectangle<float> (15, 4, 70, 1));
    EXPECT_EQ (separator[0].fill.colour, juce::Colour (0x33000000));
    EXPECT_EQ (separator[1].bounds, juce::Rectangle<float> (15, 5, 70, 1));
    EXPECT_EQ (separator[1].fill.colour, juce::Colour (0x22ffffff));
}

TEST (LookAndFeelToolbar, TooltipBesideTheMouseAndComboBoxPopupColour)
{
    LookAndFeelToolbar toolbar;
    for (const float s : { 1.0f, 1.5f })
    {
        toolbar.scale = s;
        // Truncated, not rounded: 10 at scale 1, and 15 from 15.75 at scale 1.5.
        const int e = (int) (10.5f * s);
        const juce::Rectangle<int> screen (0, 0, 1920, 1080);
        // The second point is close to the bottom right corner, where 1915 + 10 already passes the
        // screen width of 1920; the expected offset from the mouse is still the same.
        for (const juce::Point<int> mouse : { juce::Point<int> (500, 400), juce::Point<int> (1915, 1075) })
            EXPECT_EQ (toolbar.getTooltipBounds ("Undo the last change", mouse, screen).getPosition(), mouse + juce::Point<int> (e, e));
    }

    // The box's own popup colour goes into the look-and-feel, for every later menu.
    Attached<juce::ComboBox> box (toolbar, 120, 24);
    box.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff102030));
    // The recording itself is not needed: painting the box is what carries its colour over to the
    // look-and-feel.
    testsupport::recordPaint (box);
    EXPECT_EQ (toolbar.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff102030));
}
