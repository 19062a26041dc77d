/*
 * Checks how the custom look-and-feel draws and sizes buttons, toggles, labels, menus, sliders,
 * panel frames and rotary knobs. Most drawing tests let recordPaint collect the fills of one
 * drawing call in order, filter them by kind or shadow mask, and compare bounds and colours with
 * values worked out from the look's scale. The knob tests go through Knob, which owns its look and
 * slider, and readArcs, which turns filled paths back into angles. The last test compares no
 * pixels: it paints the controls into images at three scales and writes them as one sheet.
 */
#include "support/GuiSnapshot.h"
#include "support/RecordingGraphics.h"
#include "ui/theme/KnobProbe.h"
#include "ui/theme/LookAndFeelCustom.h"
#include "ui/theme/TypefaceStore.h"

using Kind = testsupport::RecordedFill::Kind;
using testsupport::RecordedFill;

namespace
{
// Keeps the fills of the given kinds in their drawing order, so that indices into the result count
// the layers from the bottom up.
std::vector<RecordedFill> fillsOf (const std::vector<RecordedFill>& fills, std::initializer_list<Kind> kinds)
{
    std::vector<RecordedFill> result;
    for (const auto& f : fills)
        if (std::find (kinds.begin(), kinds.end(), f.kind) != kinds.end())
            result.push_back (f);
    return result;
}

// Picks the fills that were painted through an image mask, which is how the soft shadows show up
// in the recording.
std::vector<RecordedFill> shadowsOf (const std::vector<RecordedFill>& fills)
{
    std::vector<RecordedFill> result;
    for (const auto& f : fills)
        if (f.maskedByImage)
            result.push_back (f);
    return result;
}

// Top and bottom colour of a layer are the first and last colour of its gradient. A layer with a
// plain colour gives that colour for both, so the tests can treat the two kinds of layer alike.
juce::Colour topOf (const RecordedFill& f) { return f.fill.isGradient() ? f.fill.gradient->getColour (0) : f.fill.colour; }
juce::Colour bottomOf (const RecordedFill& f)
{
    return f.fill.isGradient() ? f.fill.gradient->getColour (f.fill.gradient->getNumColours() - 1) : f.fill.colour;
}

// Shifts red, green and blue by k, each held within 0 to 255, and leaves alpha as it is: a grey of
// 50 with k = -11 becomes 39.
juce::Colour offset (juce::Colour c, int k)
{
    const auto channel = [k] (int v) { return (juce::uint8) juce::jlimit (0, 255, v + k); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

struct Scaled
{
    LookAndFeelCustom lookAndFeel;
    explicit Scaled (float s) { lookAndFeel.scale = s; }
};
} // namespace

//==============================================================================
TEST (LookAndFeelCustom, ButtonBevelLayers)
{
    for (const float s : { 1.0f, 1.5f })
        for (const bool down : { false, true })
        {
            SCOPED_TRACE (juce::String ("scale ") + juce::String (s) + (down ? " down" : " up"));
            // The look is declared before the button and so is destroyed after it, even when a
            // failed ASSERT leaves the test before the button has let go of the look at the end of
            // the loop.
            LookAndFeelCustom lookAndFeel;
            lookAndFeel.scale = s;
            juce::TextButton button ("Cut");
            button.setLookAndFeel (&lookAndFeel);
            button.setSize ((int) (80 * s), (int) (30 * s));

            // The red given as the background colour must not show up: the expected layers are
            // built from the grey below.
            const auto recorded = testsupport::recordPaint (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g)
            { lookAndFeel.drawButtonBackground (g, button, juce::Colours::red, false, down); });

            // 0x70 grey darkened by 1.2: 112 * 0.45454544 = 50.9, truncated to 50 (a grey keeps no saturation).
            const juce::Colour c (50, 50, 50);
            // The box starts at floor (2 * s) and its far edges are rounded up. At scale 1 that
            // gives ix 2, iw 76 - 2 = 74 and ih 26 - 2 = 24; at scale 1.5 it gives ix 3, iw 114 -
            // 3 = 111 and ih 39 - 3 = 36.
            const float ix = std::floor (2 * s), iw = std::ceil (80 * s - 4 * s) - ix, ih = std::ceil (30 * s - 4 * s) - ix;
            // A pressed button moves its upper layers down by one scaled pixel; the lowest layer
            // has no d and stays in place.
            const float d = down ? s : 0.0f;

            const auto layers = fillsOf (recorded.fills, { Kind::path });
            const auto shadows = shadowsOf (recorded.fills);
            ASSERT_EQ (layers.size(), 5u);
            ASSERT_EQ (shadows.size(), 2u);
            ASSERT_EQ (recorded.fills.size(), 7u);
            EXPECT_TRUE (recorded.fills[1].maskedByImage);
            EXPECT_TRUE (recorded.fills[3].maskedByImage);

            // At scale 1 and not pressed these are (2, 2, 74, 23), (2.5, 1.5, 73, 22), (2, 2, 74,
            // 21), (3, 3, 72, 19) and (4, 4, 70, 17). Pressing moves the second to y 2.5 and
            // shortens it to 21, so its bottom stays at 23.5; the last three move by 1 and keep
            // their heights.
            const juce::Rectangle<float> expected[] = {
                { ix, ix, iw, ih - 1 },
                { ix + 0.5f, ix + d - 0.5f, iw - 1, ih - d - 2 },
                { ix, ix + d, iw, ih - 3 * s },
                { ix + s, ix + d + s, iw - 2 * s, ih - 3 * s - 2 * s },
                { ix + 2 * s, ix + d + 2 * s, iw - 4 * s, ih - 3 * s - 4 * s },
            };
            // The third layer runs from 50 + 30 = 80 down to 50 + 10 = 60. The lowest is a plain
            // translucent black, hence the same entry in both tables.
            const juce::Colour tops[] = { juce::Colour (0x48000000), offset (c, -4), offset (c, 30), offset (c, 12), offset (c, 4) };
            const juce::Colour bottoms[] = { juce::Colour (0x48000000), offset (c, -5), offset (c, 10), offset (c, -11), offset (c, -4) };
            for (size_t i = 0; i < 5; ++i)
            {
                SCOPED_TRACE ("layer " + std::to_string (i));
                EXPECT_NEAR (layers[i].bounds.getX(), expected[i].getX(), 1e-4);
                EXPECT_NEAR (layers[i].bounds.getY(), expected[i].getY(), 1e-4);
                EXPECT_NEAR (layers[i].bounds.getWidth(), expected[i].getWidth(), 1e-4);
                EXPECT_NEAR (layers[i].bounds.getHeight(), expected[i].getHeight(), 1e-4);
                EXPECT_EQ (topOf (layers[i]), tops[i]);
                EXPECT_EQ (bottomOf (layers[i]), bottoms[i]);
                // The gradient has to span the layer itself, so a pressed layer takes its shading
                // along; a plain layer has no end points to check.
                if (layers[i].fill.isGradient())
                {
                    EXPECT_FLOAT_EQ (layers[i].fill.gradient->point1.y, expected[i].getY());
                    EXPECT_FLOAT_EQ (layers[i].fill.gradient->point2.y, expected[i].getBottom());
                }
            }
            for (const auto& shadow : shadows)
                EXPECT_EQ (shadow.fill.colour, juce::Colour (0x26000000));
            button.setLookAndFeel (nullptr);
        }
}

TEST (LookAndFeelCustom, DisabledButtonToggledOnUsesTheOffColourAndFaintShadows)
{
    LookAndFeelCustom lookAndFeel;
    juce::TextButton button ("Cut");
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (80, 30);
    button.setToggleState (true, juce::dontSendNotification);

    const auto paint = [&]
    {
        return testsupport::recordPaint (80, 30, [&] (juce::Graphics& g)
        { lookAndFeel.drawButtonBackground (g, button, {}, false, false); }).fills;
    };

    // Enabled and on: the accent blue darkened (139, 185, 231 -> 63, 84, 105), saturation x 0.81.
    const auto on = juce::Colour (63, 84, 105).withMultipliedSaturation (0.81f);
    // A toggled-on button differs from an off one in its shading as well as its base: the third
    // layer ends 26 above the base instead of 10, the second 18 below it instead of 5.
    auto layers = fillsOf (paint(), { Kind::path });
    EXPECT_EQ (topOf (layers[2]), offset (on, 30));
    EXPECT_EQ (bottomOf (layers[2]), offset (on, 26));
    EXPECT_EQ (bottomOf (layers[1]), offset (on, -18));

    // Disabling swaps the base colour for that of an off button but keeps the toggled-on shading:
    // the third layer runs from 80 to 50 + 26 = 76, where a button that is off ends at 60.
    button.setEnabled (false);
    const auto fills = paint();
    layers = fillsOf (fills, { Kind::path });
    const juce::Colour off (50, 50, 50);
    EXPECT_EQ (topOf (layers[2]), offset (off, 30));
    EXPECT_EQ (bottomOf (layers[2]), offset (off, 26)); // still toggled on
    for (const auto& shadow : shadowsOf (fills))
        EXPECT_EQ (shadow.fill.colour, juce::Colour (0x04000000));
    button.setLookAndFeel (nullptr);
}

TEST (LookAndFeelCustom, ToggleBoxIsTwentyPixelsAtEveryScale)
{
    // A glyph of 0 stands for a case without a mark. The mark's font height is a share of the
    // toggle's height: 0.42 * 30 = 12.6 at scale 1 and 0.42 * 45 = 18.9 at scale 1.5, so it grows
    // while the box stays at 20.
    const struct
    {
        bool radio, on, highlighted, down;
        juce::uint32 boxColour;
        int glyph;
        float glyphHeightPerH;
    } cases[] = {
        { false, true, false, false, 0x4c303030, 0xf00c, 0.42f },
        { true, true, true, false, 0x4c5f5f5f, 0xf111, 0.28f },
        { false, false, false, true, 0x4c282828, 0, 0.0f },
    };

    for (const float s : { 1.0f, 1.5f })
        for (const auto& c : cases)
        {
            LookAndFeelCustom lookAndFeel;
            lookAndFeel.scale = s;
            juce::ToggleButton toggle;
            toggle.setLookAndFeel (&lookAndFeel);
            toggle.setSize ((int) (120 * s), (int) (30 * s));
            toggle.setRadioGroupId (c.radio ? 7 : 0);
            toggle.setToggleState (c.on, juce::dontSendNotification);
            const int H = toggle.getHeight();

            const auto fills = testsupport::recordPaint (toggle.getWidth(), H, [&] (juce::Graphics& g)
            { lookAndFeel.drawToggleButton (g, toggle, c.highlighted, c.down); }).fills;

            ASSERT_FALSE (fills.empty());
            // The box is centred with integer division: y is (30 - 20) / 2 = 5 at scale 1 and (45
            // - 20) / 2 = 12, not 12.5, at scale 1.5.
            EXPECT_EQ (fills[0].bounds, juce::Rectangle<float> (0.0f, (float) ((H - 20) / 2), 20.0f, 20.0f));
            EXPECT_EQ (fills[0].fill.colour, juce::Colour (c.boxColour));

            const auto glyphs = fillsOf (fills, { Kind::glyph });
            if (c.on)
            {
                ASSERT_EQ (glyphs.size(), 1u);
                EXPECT_EQ (glyphs[0].font.getTypefacePtr(), TypefaceStore::getIconTypeface());
                EXPECT_FLOAT_EQ (glyphs[0].font.getHeight(), c.glyphHeightPerH * (float) H);
                // A recorded glyph is an index into its typeface, not a character code, so the
                // code is looked up in the same font before the two are compared.
                juce::Array<int> expectedGlyphs;
                juce::Array<float> offsets;
                glyphs[0].font.getGlyphPositions (juce::String::charToString ((juce::juce_wchar) c.glyph), expectedGlyphs, offsets);
                EXPECT_EQ (expectedGlyphs[0], glyphs[0].glyph);
            }
            else
            {
                EXPECT_TRUE (glyphs.empty());
            }
            toggle.setLookAndFeel (nullptr);
        }
}

TEST (LookAndFeelCustom, OnlyEditableLabelsHaveABackground)
{
    LookAndFeelCustom lookAndFeel;
    for (const bool editable : { false, true })
    {
        juce::Label label ({}, "1.25 dB");
        label.setLookAndFeel (&lookAndFeel);
        label.setSize (80, 24);
        label.setEditable (editable);
        const auto fills = testsupport::recordPaint (label).fills;

        const auto shapes = fillsOf (fills, { Kind::path, Kind::rectangle });
        if (editable)
        {
            ASSERT_EQ (shapes.size(), 1u);
            EXPECT_EQ (shapes[0].fill.colour, juce::Colour (0xff222222));
        }
        else
        {
            EXPECT_TRUE (shapes.empty());
        }
        EXPECT_EQ (fillsOf (fills, { Kind::glyph }).size(), 6u); // spaces draw no glyph
        label.setLookAndFeel (nullptr);
    }
}

TEST (LookAndFeelCustom, PopupMenuSizes)
{
    LookAndFeelCustom lookAndFeel;
    // The separator is a single line inset by 5 at both ends, 100 - 2 * 5 = 90, in the middle of
    // the height, (7 - 1) / 2 = 3.
    const auto fills = testsupport::recordPaint (100, 7, [&] (juce::Graphics& g)
    { lookAndFeel.drawPopupMenuItem (g, { 0, 0, 100, 7 }, true, true, false, false, false, {}, {}, nullptr, nullptr); }).fills;
    ASSERT_EQ (fills.size(), 1u);
    EXPECT_EQ (fills[0].bounds, juce::Rectangle<float> (5.0f, 3.0f, 90.0f, 1.0f));
    EXPECT_EQ (fills[0].fill.colour, juce::Colour (0x4c000000));

    int width = 0, height = 0;
    lookAndFeel.getIdealPopupMenuItemSize ("Eco", false, 0, width, height);
    EXPECT_EQ (height, 26);
    // The text is measured in the bold font of height 17 and rounded up, then 52 is added, twice
    // the item height of 26.
    EXPECT_EQ (width, (int) std::ceil (TypefaceStore::getBoldFont (17.0f).getStringWidthFloat ("Eco")) + 52);
    lookAndFeel.getIdealPopupMenuItemSize ({}, true, 0, width, height);
    EXPECT_EQ (width, 50);
    EXPECT_EQ (height, 10);
    lookAndFeel.getIdealPopupMenuItemSize ({}, true, 24, width, height);
    EXPECT_EQ (height, 12);

    lookAndFeel.scale = 1.5f;
    lookAndFeel.getIdealPopupMenuItemSize ("Eco", false, 0, width, height);
    EXPECT_EQ (height, 38); // round (1.5 * 25.5)
    lookAndFeel.getIdealPopupMenuItemSize ({}, true, 0, width, height);
    EXPECT_EQ (width, 75);
}

TEST (LookAndFeelCustom, SliderTextBoxAndLayout)
{
    for (const auto& [s, boxWidth, boxHeight, thumb] : { std::tuple { 1.0f, 64, 20, 8 }, std::tuple { 1.5f, 96, 30, 12 } })
    {
        LookAndFeelCustom lookAndFeel;
        lookAndFeel.scale = s;
        juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow);
        slider.setLookAndFeel (&lookAndFeel);
        // The look returns a new label that the caller owns, hence the unique_ptr.
        std::unique_ptr<juce::Label> box (lookAndFeel.createSliderTextBox (slider));
        EXPECT_EQ (box->getWidth(), boxWidth);
        EXPECT_EQ (box->getHeight(), boxHeight);
        EXPECT_EQ (box->findColour (juce::Label::backgroundWhenEditingColourId), juce::Colour (0xff222222));
        EXPECT_EQ (lookAndFeel.getSliderThumbRadius (slider), thumb);
        slider.setLookAndFeel (nullptr);
    }

    LookAndFeelCustom lookAndFeel;
    juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 64, 20);
    knob.setSize (100, 120);
    // The knob gets the whole component and the text box lies over it, centred across: (100 - 64)
    // / 2 = 18.
    auto layout = lookAndFeel.getSliderLayout (knob);
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 0, 100, 120));
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (18, 59, 64, 20)); // 0.59 * (120 - 20)

    juce::Slider fader (juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft);
    fader.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
    fader.setSize (200, 40);
    // The requested text box width of 80 comes out as 64. The track then starts 8 further right,
    // the thumb radius seen above at scale 1, and keeps another 8 free at the right end: 200 - 64
    // - 16 = 120.
    layout = lookAndFeel.getSliderLayout (fader);
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (0, 11, 64, 20));
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (64 + 8, 0, 200 - 64 - 16, 40));

    fader.setSliderStyle (juce::Slider::LinearBar);
    // A bar shows its text on top of the track, so the text box fills the component and the track
    // is inset by 1 on each side.
    layout = lookAndFeel.getSliderLayout (fader);
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (0, 0, 200, 40));
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (1, 1, 198, 38));
}

TEST (LookAndFeelCustom, PanelFrameLayers)
{
    for (const bool enabled : { true, false })
    {
        LookAndFeelCustom lookAndFeel;
        lookAndFeel.scale = 1.5f;
        const auto fills = testsupport::recordPaint (200, 100, [&] (juce::Graphics& g)
        {
            lookAndFeel.drawPanelFrame (g, 200, 100, enabled);
            g.fillRect (0, 0, 1, 1); // drawn with whatever the frame left behind
        }).fills;

        // Seven layers, the inner shadow (eight soft edges and its inner field) and the probe.
        ASSERT_EQ (fills.size(), 17u);
        const juce::uint32 tops[] = { 0x300c0c0c, 0xff333333, 0xff282828, 0xff181818, 0xff1f1f1f, 0xff404040, 0xff222222 };
        const float a = enabled ? 1.0f : 0.3f;
        // Fading reduces alpha and leaves the colour, so the two are compared apart. The first
        // layer's top alpha of 0x30 = 48 becomes round (48 * 0.3) = 14 when disabled.
        const auto scaledAlpha = [a] (juce::Colour c) { return std::min (255, juce::roundToInt (c.getAlpha() * a)); };
        for (size_t i = 0; i < 7; ++i)
        {
            SCOPED_TRACE ("layer " + std::to_string (i));
            EXPECT_EQ (fills[i].kind, Kind::path);
            const juce::Colour expected (tops[i]);
            EXPECT_EQ (topOf (fills[i]).getAlpha(), scaledAlpha (expected));
            EXPECT_EQ (topOf (fills[i]).withAlpha ((juce::uint8) 255), expected.withAlpha ((juce::uint8) 255));
        }
        EXPECT_EQ (bottomOf (fills[0]).getAlpha(), juce::roundToInt (0x70 * a));
        EXPECT_EQ (bottomOf (fills[5]).withAlpha ((juce::uint8) 255), juce::Colour (0xff252525));
        EXPECT_EQ (fills[5].bounds, juce::Rectangle<float> (4.5f, 4.5f, 188.0f, 89.5f));

        // The shadow of (6, 6, 188, 88) with radius trunc (6.5 * 1.5) = 9 fills its field inset by 4.5.
        const auto& field = fills[15];
        EXPECT_EQ (field.kind, Kind::rectangle);
        EXPECT_EQ (field.fill.colour.withAlpha ((juce::uint8) 255), juce::Colour (0xff0b0b0b));
        EXPECT_EQ (field.fill.colour.getAlpha(), scaledAlpha (juce::Colour (0xff0b0b0b)));
        EXPECT_EQ (field.bounds, juce::Rectangle<float> (10.5f, 10.5f, 179.0f, 79.0f));
        // The probe's full opacity shows that the 0.3 of a disabled frame does not leak into later
        // drawing.
        EXPECT_FLOAT_EQ (fills[16].opacity, 1.0f);
    }
}

//==============================================================================

using testsupport::Knob;
using testsupport::readArcs;

TEST (RotaryKnobPainter, ValueArcsAndWedges)
{
    using Mode = LookAndFeelCustom::KnobMode;
    // The value maps to an angle of -140 + 280 * value degrees from the top, so 0.25 lies at -70
    // and 0.5 at 0. The arc runs between that angle and -140 in normal mode, 140 in inverted mode
    // and 0 in gainReduction mode, and is absent when both ends meet. The wedge spans 4 degrees to
    // either side of the value, cut off at -140 and 140.
    const struct
    {
        Mode mode;
        double value;
        std::optional<juce::Range<float>> arc;
        juce::Range<float> wedge;
    } cases[] = {
        { Mode::normal, 0.0, std::nullopt, { -140.0f, -136.0f } },
        { Mode::normal, 0.5, juce::Range<float> (-140.0f, 0.0f), { -4.0f, 4.0f } },
        { Mode::normal, 1.0, juce::Range<float> (-140.0f, 140.0f), { 136.0f, 140.0f } },
        { Mode::inverted, 1.0, std::nullopt, { 136.0f, 140.0f } },
        { Mode::inverted, 0.25, juce::Range<float> (-70.0f, 140.0f), { -74.0f, -66.0f } },
        { Mode::gainReduction, 0.5, std::nullopt, { -4.0f, 4.0f } },
        { Mode::gainReduction, 0.25, juce::Range<float> (-70.0f, 0.0f), { -74.0f, -66.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("mode " + std::to_string ((int) c.mode) + " value " + std::to_string (c.value));
        Knob<> knob (c.value);
        // An 80 pixel knob has its arc on a circle of radius 36 around (40, 40), the area given
        // here; readArcs measures the path points lying on that circle and tells arc and wedge
        // apart by their colours.
        const auto arcs = readArcs (knob, knob.paint (c.mode).fills, { 4.0f, 4.0f, 72.0f, 72.0f });

        ASSERT_EQ (arcs.arc.has_value(), c.arc.has_value());
        if (c.arc)
        {
            EXPECT_NEAR (arcs.arc->getStart(), c.arc->getStart(), 0.01);
            EXPECT_NEAR (arcs.arc->getEnd(), c.arc->getEnd(), 0.01);
        }
        ASSERT_TRUE (arcs.wedge.has_value());
        EXPECT_NEAR (arcs.wedge->getStart(), c.wedge.getStart(), 0.01);
        EXPECT_NEAR (arcs.wedge->getEnd(), c.wedge.getEnd(), 0.01);
    }
}

TEST (RotaryKnobPainter, TinyAreaDrawsNothingVisible)
{
    for (const float s : { 1.0f, 1.5f })
        for (const int size : { 0, 1, 8 })
        {
            Knob<> knob (0.3, s);
            // The image needs at least one pixel, hence the max. What counts is the image and not
            // the list of fills: a fill that leaves no visible pixel is allowed.
            const auto recorded = knob.paint (LookAndFeelCustom::KnobMode::normal, std::max (size, 1));
            EXPECT_TRUE (testsupport::inkBox (recorded.image, recorded.image.getBounds(), juce::Colours::transparentBlack).isEmpty());
        }
}

TEST (RotaryKnobPainter, NameWithALineBreakSitsHigher)
{
    // The number is how far the first baseline lies above the knob's centre at 40. With two lines
    // it is 30 - 6 = 24 higher, one line step at scale 1, so the second line lands where a single
    // line would be.
    for (const auto& [name, above] : { std::pair { "Drive", 6 }, std::pair { "Drive\nLevel", 30 } })
    {
        Knob<> knob (0.5);
        knob.slider.setName (name);
        const auto glyphs = fillsOf (knob.paint (LookAndFeelCustom::KnobMode::normal).fills, { Kind::glyph });
        ASSERT_FALSE (glyphs.empty());
        EXPECT_FLOAT_EQ (glyphs[0].bounds.getY(), 40.0f - (float) above) << name;
        EXPECT_FLOAT_EQ (glyphs[0].font.getHeight(), 17.0f);
    }
}

TEST (RotaryKnobPainter, TwoLineNameStaysInsideTheKnob)
{
    // Each line on a baseline of its own, one line step apart, and the first one's ink inside
    // the knob's bounds at every UI scale.
    for (const float s : { 1.0f, 1.25f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (s);
        Knob<> knob (0.5, s);
        knob.slider.setName ("Two\nlines");
        const int size = (int) (90 * s);
        const auto recorded = knob.paint (LookAndFeelCustom::KnobMode::normal, size);
        const auto glyphs = fillsOf (recorded.fills, { Kind::glyph });
        // Three letters and five, the line break drawing nothing, so glyph 3 starts the second
        // line.
        ASSERT_EQ (glyphs.size(), 8u);
        // The step is cut to a whole pixel after scaling: 24, 30, 36 and 49 at the four scales.
        EXPECT_FLOAT_EQ (glyphs[3].bounds.getY() - glyphs[0].bounds.getY(), (float) (int) (24.5f * s));
        const float ascent = glyphs[0].font.getAscent();
        // The glyph's y is its baseline; less the font's ascent it gives the upper edge of the
        // line.
        EXPECT_GE (glyphs[0].bounds.getY() - ascent, 0.0f);
    }
}

//==============================================================================
TEST (LookAndFeelCustom, ContactSheet)
{
    testsupport::ContactSheet sheet ({ 1.0f, 1.25f, 1.5f });
    const auto background = juce::Colour (0xff2a2a2a);

    // Sizes are given unscaled and multiplied here, but the paint callbacks get an unscaled
    // context and have to scale their own coordinates. Each image has a look of its own, set to
    // the row's scale.
    const auto draw = [&] (int w, int h, float s, const std::function<void (juce::Graphics&, LookAndFeelCustom&)>& paint)
    {
        juce::Image image (juce::Image::ARGB, (int) (w * s), (int) (h * s), true);
        juce::Graphics g (image);
        g.fillAll (background);
        LookAndFeelCustom lookAndFeel;
        lookAndFeel.scale = s;
        paint (g, lookAndFeel);
        return image;
    };
    // Paints a component without a parent at (x, y). The saved state puts the origin back, so each
    // call places from the same corner; the look is detached again because it lives only as long
    // as the drawing of one image.
    const auto place = [] (juce::Component& c, LookAndFeelCustom& lookAndFeel, juce::Graphics& g, int x, int y)
    {
        c.setLookAndFeel (&lookAndFeel);
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (x, y);
        c.paintEntireComponent (g, true);
        c.setLookAndFeel (nullptr);
    };

    sheet.addRow ("text buttons: off, on, down, disabled, disabled on", [&] (float s)
    {
        return draw (450, 40, s, [&] (juce::Graphics& g, LookAndFeelCustom& lookAndFeel)
        {
            for (int i = 0; i < 5; ++i)
            {
                juce::TextButton button (i == 0 ? "Off" : i == 1 ? "On" : i == 2 ? "Down" : i == 3 ? "Disabled" : "Dis. on");
                button.setSize ((int) (84 * s), (int) (30 * s));
                button.setToggleState (i == 1 || i == 4, juce::dontSendNotification);
                button.setEnabled (i < 3);
                button.setLookAndFeel (&lookAndFeel);
                juce::Graphics::ScopedSaveState state (g);
                g.setOrigin ((int) (i * 88 * s) + 2, (int) (4 * s));
                // Background and text are drawn by direct calls to the look, as the pressed state
                // is an argument there and needs no mouse.
                lookAndFeel.drawButtonBackground (g, button, {}, false, i == 2);
                lookAndFeel.drawButtonText (g, button, false, i == 2);
                button.setLookAndFeel (nullptr);
            }
        });
    });

    sheet.addRow ("toggles: off, on, radio on, disabled on", [&] (float s)
    {
        return draw (480, 34, s, [&] (juce::Graphics& g, LookAndFeelCustom& lookAndFeel)
        {
            for (int i = 0; i < 4; ++i)
            {
                juce::ToggleButton toggle (i == 0 ? "Off" : i == 1 ? "On" : i == 2 ? "Radio" : "Disabled");
                toggle.setSize ((int) (118 * s), (int) (30 * s));
                toggle.setToggleState (i > 0, juce::dontSendNotification);
                toggle.setRadioGroupId (i == 2 ? 3 : 0);
                toggle.setEnabled (i < 3);
                place (toggle, lookAndFeel, g, (int) (i * 120 * s), 2);
            }
        });
    });

    sheet.addRow ("combo box, labels (editable, plain, disabled)", [&] (float s)
    {
        return draw (470, 34, s, [&] (juce::Graphics& g, LookAndFeelCustom& lookAndFeel)
        {
            juce::ComboBox combo;
            // Attached before the items and the size, so that the combo box creates and lays out
            // its inner label through this look.
            combo.setLookAndFeel (&lookAndFeel);
            combo.addItem ("Precise", 1);
            combo.setSelectedId (1, juce::dontSendNotification);
            combo.setSize ((int) (120 * s), (int) (24 * s));
            place (combo, lookAndFeel, g, 2, (int) (4 * s));
            combo.setLookAndFeel (nullptr);

            for (int i = 0; i < 3; ++i)
            {
                juce::Label label ({}, i == 0 ? "-12.5 dB" : i == 1 ? "Groove" : "Disabled");
                label.setEditable (i == 0);
                label.setEnabled (i < 2);
                label.setSize ((int) (100 * s), (int) (24 * s));
                place (label, lookAndFeel, g, (int) ((130 + i * 110) * s), (int) (4 * s));
            }
        });
    });

    // The callback refers to this loop's mode, so addRow must call it before the iteration ends.
    for (const auto mode : { LookAndFeelCustom::KnobMode::normal, LookAndFeelCustom::KnobMode::inverted,
                             LookAndFeelCustom::KnobMode::gainReduction })
        sheet.addRow ("knob mode " + juce::String ((int) mode) + " at 0, 0.25, 0.5, 1", [&] (float s)
        {
            return draw (360, 90, s, [&] (juce::Graphics& g, LookAndFeelCustom& lookAndFeel)
            {
                int i = 0;
                for (const double v : { 0.0, 0.25, 0.5, 1.0 })
                {
                    juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
                    slider.setRange (0.0, 1.0);
                    slider.setValue (v, juce::dontSendNotification);
                    slider.setName (i == 3 ? "Two\nlines" : "Drive");
                    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xff8bb9e7));
                    slider.setLookAndFeel (&lookAndFeel);
                    const int size = (int) (90 * s);
                    // i goes up only here, after the name has been chosen from it: the fourth
                    // knob, at value 1, gets the two-line name.
                    lookAndFeel.drawRotaryKnob (g, i++ * size, 0, size, size, 0.0f, 0.0f, 0.0f, slider, mode);
                    slider.setLookAndFeel (nullptr);
                }
            });
        });

    sheet.addRow ("panel frame, enabled and disabled", [&] (float s)
    {
        return draw (330, 90, s, [&] (juce::Graphics& g, LookAndFeelCustom& lookAndFeel)
        {
            lookAndFeel.drawPanelFrame (g, (int) (160 * s), (int) (90 * s), true);
            // Moves the disabled frame 10 units clear of the first, which is 160 wide; nothing
            // else is drawn afterwards, so the origin is not restored.
            g.setOrigin ((int) (170 * s), 0);
            lookAndFeel.drawPanelFrame (g, (int) (160 * s), (int) (90 * s), false);
        });
    });

    sheet.addRow ("popup menu", [&] (float s)
    {
        return draw (200, 110, s, [&] (juce::Graphics& g, LookAndFeelCustom& lookAndFeel)
        {
            const int w = (int) (200 * s);
            int itemW = 0, itemH = 0, sepW = 0, sepH = 0;
            // The look's own sizes stack the items: at scale 1 three of 26 and a separator of 10,
            // with 2 above and below, take 92 of the 110 units.
            lookAndFeel.getIdealPopupMenuItemSize ("Insane", false, 0, itemW, itemH);
            lookAndFeel.getIdealPopupMenuItemSize ({}, true, 0, sepW, sepH);
            lookAndFeel.drawPopupMenuBackground (g, w, itemH * 3 + sepH + 4);
            int y = 2;
            lookAndFeel.drawPopupMenuItem (g, { 0, y, w, itemH }, false, true, false, true, false, "Eco", {}, nullptr, nullptr);
            y += itemH;
            lookAndFeel.drawPopupMenuItem (g, { 0, y, w, itemH }, false, true, true, false, true, "Precise", "Ctrl+P", nullptr, nullptr);
            y += itemH;
            lookAndFeel.drawPopupMenuItem (g, { 0, y, w, sepH }, true, true, false, false, false, {}, {}, nullptr, nullptr);
            y += sepH;
            lookAndFeel.drawPopupMenuItem (g, { 0, y, w, itemH }, false, false, false, false, false, "Insane", {}, nullptr, nullptr);
        });
    });

    EXPECT_TRUE (sheet.write().existsAsFile());
}
