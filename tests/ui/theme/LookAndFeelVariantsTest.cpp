/*
 * Checks the look-and-feel variants for buttons, toggles, labels, lists and knobs, then draws them
 * into a contact sheet of images. The checks record the fills of a paint call, filter them with
 * ofKind and compare colours, bounds and font heights. Where text or an icon has a shadow, the
 * shadow copy is recorded first, so half the number of glyphs is the index at which the real text
 * begins. Several tests repeat at scale 1.5, where offsets are truncated to whole pixels. The
 * contact sheet compares no pixels; its row lambdas share look-and-feel objects and set the scale
 * on them before drawing.
 */
#include "support/AttachedComponent.h"
#include "support/GuiSnapshot.h"
#include "support/RecordingGraphics.h"
#include "ui/theme/ColourScheme.h"
#include "ui/theme/KnobProbe.h"
#include "ui/theme/LookAndFeelVariants.h"
#include "ui/theme/TypefaceStore.h"

using Kind = testsupport::RecordedFill::Kind;
using testsupport::RecordedFill;
using testsupport::Attached;

namespace
{
// Keeps paint order, which the callers need in order to tell a shadow copy from the main copy by
// index.
std::vector<RecordedFill> ofKind (const std::vector<RecordedFill>& fills, Kind kind)
{
    std::vector<RecordedFill> result;
    for (const auto& f : fills)
        if (f.kind == kind)
            result.push_back (f);
    return result;
}


/** The vertical distance between the first glyph of the shadow copy and of the text. */
juce::Point<float> shadowOffset (const std::vector<RecordedFill>& fills)
{
    const auto glyphs = ofKind (fills, Kind::glyph);
    // Holds only if shadow and text have the same number of glyphs, and it needs at least two,
    // since an empty list would be indexed out of range. The result is text minus shadow, so a
    // shadow to the lower right gives negative values.
    const auto half = glyphs.size() / 2;
    return { glyphs[half].bounds.getX() - glyphs[0].bounds.getX(), glyphs[half].bounds.getY() - glyphs[0].bounds.getY() };
}
} // namespace

TEST (LookAndFeelNakedButton, SchemeOverTheCustomOne)
{
    const auto& scheme = lookAndFeelNakedButtonScheme();
    ASSERT_EQ (scheme.size(), 97u);
    const auto& custom = lookAndFeelCustomScheme();
    int differing = 0;
    // The two schemes are walked in step, i through the naked-button scheme and j through the
    // custom one.
    for (size_t i = 0, j = 0; i < scheme.size(); ++i, ++j)
    {
        // The naked-button scheme has no entry for this id. Stepping over it puts j one ahead of i
        // from there on, so the remaining ids line up again.
        if (custom[j].colourId == juce::Label::textWhenEditingColourId)
            ++j;
        EXPECT_EQ (scheme[i].colourId, custom[j].colourId) << "at " << i;
        differing += scheme[i].argb != custom[j].argb ? 1 : 0;
    }
    EXPECT_EQ (differing, 27);
    LookAndFeelNakedButton naked;
    EXPECT_EQ (naked.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff151515u);
    EXPECT_EQ (naked.findColour (juce::Slider::trackColourId).getARGB(), 0x7fffffffu);
    EXPECT_EQ (naked.findColour (juce::ComboBox::arrowColourId).getARGB(), 0x99000000u);
    // This is the id skipped in the comparison above; looking it up must still give a colour.
    EXPECT_EQ (naked.findColour (juce::Label::textWhenEditingColourId).getARGB(), 0xffffffffu);
    EXPECT_EQ (naked.findColour (juce::TextButton::textColourOnId).getARGB(), 0xffffffffu);
    EXPECT_EQ (naked.findColour (juce::AlertWindow::backgroundColourId).getARGB(), 0xffededed);
}

TEST (LookAndFeelNakedButton, ButtonIsOnlyItsTextRightAligned)
{
    LookAndFeelNakedButton naked;
    // An unusual colour, so that a match below can only come from this id. It is expected in the
    // off and disabled states too, not just when the button is on.
    naked.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffeeddcc));
    Attached<juce::TextButton> button (naked, 120, 24, "Reset");

    const struct { bool on, highlighted, down, enabled; } states[] = {
        { false, false, false, true }, { true, false, false, true }, { false, true, true, true }, { false, false, false, false },
    };
    for (const auto& state : states)
    {
        button.setToggleState (state.on, juce::dontSendNotification);
        button.setEnabled (state.enabled);
        const auto recorded = testsupport::recordPaint (120, 24, [&] (juce::Graphics& g)
        {
            naked.drawButtonBackground (g, button, {}, state.highlighted, state.down);
            naked.drawButtonText (g, button, state.highlighted, state.down);
        });
        // "Reset" has five letters, so five fills in total means that the background call painted
        // nothing and the text has no shadow copy.
        ASSERT_EQ (recorded.fills.size(), 5u);
        for (const auto& f : recorded.fills)
        {
            EXPECT_EQ (f.kind, Kind::glyph);
            EXPECT_EQ (f.fill.colour, juce::Colour (0xffeeddcc));
            EXPECT_FLOAT_EQ (f.font.getHeight(), 14.0f);
        }
        const auto ink = testsupport::inkBox (recorded.image, recorded.image.getBounds(), juce::Colours::transparentBlack);
        // Right alignment, measured on the pixels: the ink ends within 4 pixels of the 120 pixel
        // width and begins right of the middle at 60.
        EXPECT_GE (ink.getRight(), 116);
        EXPECT_GT (ink.getX(), 60);
    }
}

TEST (LookAndFeelCustomSymbol, PillToggleWithGlyph)
{
    // The pill is drawn differently when its "on" colour has zero alpha: the first layer becomes
    // fully transparent and the glyph larger.
    for (const bool transparentOn : { true, false })
    {
        LookAndFeelCustomSymbol symbol;
        symbol.setColour (juce::TextButton::buttonOnColourId, transparentOn ? juce::Colour (0x00ff0000) : juce::Colour (0xff8bb9e7));
        Attached<juce::ToggleButton> toggle (symbol, 64, 32, juce::String::charToString ((juce::juce_wchar) 0xf04b));
        toggle.setToggleState (true, juce::dontSendNotification);

        const auto fills = testsupport::recordPaint (64, 32, [&] (juce::Graphics& g)
        { symbol.drawToggleButton (g, toggle, false, false); }).fills;

        ASSERT_EQ (fills.size(), 5u); // three pill layers, the glyph's contrast copy and the glyph
        EXPECT_EQ (fills[0].bounds, juce::Rectangle<float> (0, 0, 64, 32));
        // Alpha is masked out here because it differs between the two cases; the next line checks
        // it separately.
        EXPECT_EQ (fills[0].fill.colour.withAlpha ((juce::uint8) 255), juce::Colours::black);
        EXPECT_EQ (fills[0].fill.colour.getAlpha(), transparentOn ? 0 : juce::Colours::black.withAlpha (0.3f).getAlpha());
        const auto glyphs = ofKind (fills, Kind::glyph);
        ASSERT_EQ (glyphs.size(), 2u);
        // 32 / 1.6 gives a height of 20 with a transparent "on" colour, against 16 with a visible
        // one.
        EXPECT_FLOAT_EQ (glyphs[1].font.getHeight(), transparentOn ? 32.0f / 1.6f : 16.0f);
        EXPECT_EQ (glyphs[1].font.getTypefacePtr(), TypefaceStore::getIconTypeface());
    }
}

TEST (LookAndFeelLabels, FontsShadowsAndFitting)
{
    for (const float s : { 1.0f, 1.5f })
    {
        LookAndFeelLargeLabel large;
        LookAndFeelSmallLabel small;
        // Set before the labels are painted, because font height and shadow offset both follow the
        // scale.
        large.scale = small.scale = s;
        Attached<juce::Label> largeLabel (large, 200, 30, juce::String(), "Pitch");
        Attached<juce::Label> smallLabel (small, 200, 30, juce::String(), "Pitch");

        const auto largeGlyphs = ofKind (testsupport::recordPaint (largeLabel).fills, Kind::glyph);
        // One glyph for each letter of "Pitch", so the large label has no shadow copy; the small
        // label below doubles the count to 10.
        ASSERT_EQ (largeGlyphs.size(), 5u);
        EXPECT_FLOAT_EQ (largeGlyphs[0].font.getHeight(), 17.0f * s);

        const auto smallFills = testsupport::recordPaint (smallLabel).fills;
        const auto smallGlyphs = ofKind (smallFills, Kind::glyph);
        ASSERT_EQ (smallGlyphs.size(), 10u); // the shadow copy first
        EXPECT_FLOAT_EQ (smallGlyphs[0].font.getHeight(), 15.0f * s);
        EXPECT_EQ (smallGlyphs[0].fill.colour, juce::Colours::black.withAlpha (0.2f));
        const auto offset = shadowOffset (smallFills);
        // Truncated to whole pixels: 1 at scale 1, and 2 from 2.25 at scale 1.5. Negative because
        // shadowOffset subtracts the shadow's position from the text's.
        EXPECT_FLOAT_EQ (offset.x, -(float) (int) (1.5f * s));
        EXPECT_FLOAT_EQ (offset.y, -(float) (int) (1.5f * s));
    }

    // The huge label's font follows the scale; a long text stays on one line.
    LookAndFeelHugeLabel huge;
    huge.scale = 0.25f;
    Attached<juce::Label> hugeLabel (huge, 90, 40, juce::String(), "ZEM Orvane lathe");
    const auto glyphs = ofKind (testsupport::recordPaint (hugeLabel).fills, Kind::glyph);
    ASSERT_FALSE (glyphs.empty());
    // Equal tops show that the text was not wrapped onto a second line.
    for (const auto& glyph : glyphs)
        EXPECT_FLOAT_EQ (glyph.bounds.getY(), glyphs[0].bounds.getY());
    EXPECT_LE (glyphs.back().bounds.getX(), 90.0f);

    // A label whose border leaves its text no room draws no text.
    LookAndFeelList list;
    Attached<juce::Label> narrow (list, 30, 24, juce::String(), "33 1/3");
    // The borders take 20 + 20 = 40 pixels from a width of 30, so the room left for the text is
    // negative.
    narrow.setBorderSize ({ 1, 20, 1, 20 });
    EXPECT_TRUE (ofKind (testsupport::recordPaint (narrow).fills, Kind::glyph).empty());
}

TEST (LookAndFeelIconButton, IconAndCaptionMoveDownWhenPressed)
{
    for (const float s : { 1.0f, 1.5f })
    {
        LookAndFeelDiscIconButton disc;
        disc.scale = s;
        Attached<juce::TextButton> button (disc, (int) (160 * s), (int) (50 * s), "Disc");
        const int H = button.getHeight();
        // The inset is truncated before the height is derived from it: at scale 1, i = 9 and h =
        // 50 - 18 = 32; at scale 1.5, i = 14 and h = 75 - 28 = 47.
        const int i = (int) (9.5f * s), h = H - 2 * i;

        const auto paint = [&] (bool down)
        {
            return testsupport::recordPaint (button.getWidth(), H, [&] (juce::Graphics& g)
            { disc.drawButtonText (g, button, false, down); }).fills;
        };
        const auto up = paint (false);
        const auto down = paint (true);

        // Up: shadow pass and main pass; down: only the main pass.
        const auto upIcons = ofKind (up, Kind::path);
        const auto downIcons = ofKind (down, Kind::path);
        ASSERT_EQ (upIcons.size(), 2u);
        ASSERT_EQ (downIcons.size(), 1u);
        // Both reductions are truncated separately: at scale 1 the area is 32 - 8 = 24 wide and 32
        // - 6 = 26 high, at scale 1.5 it is 47 - 12 = 35 by 47 - 9 = 38.
        const juce::Rectangle<float> iconArea ((float) i, (float) i, (float) (h - (int) (8.5f * s)), (float) (h - (int) (6.5f * s)));
        // Index 1 is the main pass, drawn after the shadow. The small margin absorbs
        // floating-point error from fitting the path.
        EXPECT_TRUE (iconArea.expanded (0.01f).contains (upIcons[1].bounds)) << upIcons[1].bounds.toString();
        // 1 pixel at scale 1 and 2 at scale 1.5, shared by the icon and the caption so that they
        // move together.
        const int moved = (int) (1.5f * s);
        EXPECT_NEAR (downIcons[0].bounds.getY() - upIcons[1].bounds.getY(), moved, 0.01);
        const auto upGlyphs = ofKind (up, Kind::glyph);
        const auto downGlyphs = ofKind (down, Kind::glyph);
        // The pressed caption has no shadow, so its first glyph is compared with the first one of
        // the main pass in the up state, which starts halfway through the list.
        EXPECT_NEAR (downGlyphs[0].bounds.getY() - upGlyphs[upGlyphs.size() / 2].bounds.getY(), moved, 0.01);
    }
}

TEST (LookAndFeelList, ScaledToggleBoxAndArrowOnlyComboBox)
{
    LookAndFeelList list;
    list.scale = 1.5f;
    Attached<juce::ToggleButton> toggle (list, 150, 45, "Row");
    const auto fills = testsupport::recordPaint (150, 45, [&] (juce::Graphics& g) { list.drawToggleButton (g, toggle, false, false); }).fills;
    ASSERT_FALSE (fills.empty());
    // The box is 30 pixels at scale 1.5 and centred with integer division, so its top is at 7 and
    // not 7.5.
    EXPECT_EQ (fills[0].bounds, juce::Rectangle<float> (0.0f, (float) ((45 - 30) / 2), 30.0f, 30.0f));

    // The null entry stands for the naked-button look-and-feel created inside the loop. The list
    // type is spelled out because it cannot be deduced from a pointer and nullptr together.
    for (auto* lookAndFeel : std::initializer_list<LookAndFeelCustom*> { &list, nullptr })
    {
        LookAndFeelNakedButton naked;
        auto& used = lookAndFeel != nullptr ? *lookAndFeel : naked;
        Attached<juce::ComboBox> box (used, 120, 24);
        const auto comboFills = testsupport::recordPaint (120, 24, [&] (juce::Graphics& g)
        { used.drawComboBox (g, 120, 24, false, 0, 0, 0, 0, box); }).fills;
        // A single path near the right edge means that neither a background nor an outline is
        // drawn, only the arrow.
        ASSERT_EQ (comboFills.size(), 1u);
        EXPECT_EQ (comboFills[0].kind, Kind::path);
        EXPECT_GT (comboFills[0].bounds.getX(), 100.0f);
    }
}

TEST (LookAndFeelSliders, InvertedAndGainReductionArcs)
{
    testsupport::Knob<LookAndFeelInvertedSlider> inverted (0.25);
    auto arcs = testsupport::readArcs (inverted, inverted.paintAsSlider().fills, { 4, 4, 72, 72 });
    ASSERT_TRUE (arcs.arc.has_value());
    // With a sweep from -140 to 140 degrees, the value 0.25 lies at -140 + 0.25 * 280 = -70. The
    // inverted arc runs from there to the end of the sweep.
    EXPECT_NEAR (arcs.arc->getStart(), -70.0f, 0.01);
    EXPECT_NEAR (arcs.arc->getEnd(), 140.0f, 0.01);

    testsupport::Knob<LookAndFeelGRSlider> gainReduction (0.25);
    arcs = testsupport::readArcs (gainReduction, gainReduction.paintAsSlider().fills, { 4, 4, 72, 72 });
    ASSERT_TRUE (arcs.arc.has_value());
    EXPECT_NEAR (arcs.arc->getStart(), -70.0f, 0.01);
    // The gain-reduction arc starts at the same angle but stops at the middle of the sweep, 0
    // degrees.
    EXPECT_NEAR (arcs.arc->getEnd(), 0.0f, 0.01);
}

TEST (LookAndFeelVariants, ContactSheet)
{
    testsupport::ContactSheet sheet ({ 1.0f, 1.25f, 1.5f });
    // Takes w and h unscaled and multiplies them by s for the image size only. The Graphics gets
    // no transform, so the paint callback has to scale its own coordinates.
    const auto draw = [] (int w, int h, float s, const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::ARGB, (int) (w * s), (int) (h * s), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff2a2a2a));
        paint (g);
        return image;
    };
    const auto paintAt = [] (juce::Graphics& g, juce::Component& c, int x, int y)
    {
        // Restores the origin afterwards. setOrigin is relative to the current origin, so without
        // this the offsets of successive components would add up.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (x, y);
        c.paintEntireComponent (g, true);
    };
    const auto buttonStates = [&] (ScalableLookAndFeel& lookAndFeel, const juce::String& text, int w, int h)
    {
        // text, w and h are copied because these parameters are gone once buttonStates returns.
        // The look-and-feel is held by reference and must outlive the returned function.
        return [&, text, w, h] (float s)
        {
            lookAndFeel.scale = s;
            // Four buttons with three gaps of 8 need w * 4 + 24, which leaves 6 spare pixels; the
            // 8 extra in height are 4 above and 4 below.
            return draw (w * 4 + 30, h + 8, s, [&] (juce::Graphics& g)
            {
                for (int i = 0; i < 4; ++i)
                {
                    Attached<juce::TextButton> button (lookAndFeel, (int) (w * s), (int) (h * s), text);
                    button.setToggleState (i == 1, juce::dontSendNotification);
                    button.setEnabled (i != 3);
                    juce::Graphics::ScopedSaveState state (g);
                    g.setOrigin ((int) (i * (w + 8) * s), (int) (4 * s));
                    // Drawn through the look-and-feel directly, so that the pressed state can be
                    // passed as a flag without a mouse event. Cells 0 to 3 are off, on, down and
                    // disabled.
                    lookAndFeel.drawButtonBackground (g, button, {}, false, i == 2);
                    lookAndFeel.drawButtonText (g, button, false, i == 2);
                }
            });
        };
    };

    // Declared at test scope because the row functions below refer to these objects.
    LookAndFeelNakedButton naked;
    LookAndFeelNakedButtonSymbol nakedSymbol;
    LookAndFeelCustomSymbol customSymbol;
    LookAndFeelMicroscopeIconButton microscope;
    LookAndFeelDiscIconButton disc;
    const auto glyph = [] (int codePoint) { return juce::String::charToString ((juce::juce_wchar) codePoint); };

    sheet.addRow ("naked button: off, on, down, disabled", buttonStates (naked, "Reset meters", 100, 24));
    sheet.addRow ("naked symbol button", buttonStates (nakedSymbol, glyph (0xf0e2), 40, 24));
    sheet.addRow ("custom symbol button", buttonStates (customSymbol, glyph (0xf04b), 50, 30));
    sheet.addRow ("microscope icon button", buttonStates (microscope, "Inspect", 130, 46));
    sheet.addRow ("disc icon button", buttonStates (disc, "Sides", 130, 46));

    sheet.addRow ("symbol toggles: off, on, on transparent, disabled", [&] (float s)
    {
        customSymbol.scale = s;
        return draw (280, 36, s, [&] (juce::Graphics& g)
        {
            for (int i = 0; i < 4; ++i)
            {
                // A separate look-and-feel for each cell keeps the transparent colour set for cell
                // 2 out of the others.
                LookAndFeelCustomSymbol own;
                own.scale = s;
                if (i == 2)
                    own.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
                Attached<juce::ToggleButton> toggle (own, (int) (60 * s), (int) (30 * s), glyph (0xf04b));
                toggle.setToggleState (i == 1 || i == 2, juce::dontSendNotification);
                toggle.setEnabled (i != 3);
                paintAt (g, toggle, (int) (i * 68 * s), (int) (3 * s));
            }
        });
    });

    sheet.addRow ("list: toggles, combo box, label", [&] (float s)
    {
        LookAndFeelList list;
        list.scale = s;
        return draw (420, 30, s, [&] (juce::Graphics& g)
        {
            for (int i = 0; i < 2; ++i)
            {
                Attached<juce::ToggleButton> toggle (list, (int) (100 * s), (int) (26 * s), i == 0 ? "Side A" : "Radio");
                toggle.setToggleState (true, juce::dontSendNotification);
                // In JUCE, group id 0 means no group, so the first toggle is an ordinary one and
                // the second, with id 1, belongs to a radio group.
                toggle.setRadioGroupId (i);
                paintAt (g, toggle, (int) (i * 104 * s), (int) (2 * s));
            }
            Attached<juce::ComboBox> box (list, (int) (90 * s), (int) (24 * s));
            box.addItem ("33 1/3", 1);
            box.setSelectedId (1, juce::dontSendNotification);
            paintAt (g, box, (int) (210 * s), (int) (3 * s));
            Attached<juce::Label> label (list, (int) (110 * s), (int) (26 * s), juce::String(), "03:12.250");
            paintAt (g, label, (int) (305 * s), (int) (2 * s));
        });
    });

    sheet.addRow ("labels: naked, large, small, huge", [&] (float s)
    {
        return draw (560, 110, s, [&] (juce::Graphics& g)
        {
            LookAndFeelLargeLabel large;
            LookAndFeelSmallLabel small;
            LookAndFeelHugeLabel huge;
            // The naked look-and-feel is shared with the first row, so its scale has to be set
            // again here along with the three local ones.
            naked.scale = large.scale = small.scale = huge.scale = s;
            Attached<juce::Label> nakedLabel (naked, (int) (120 * s), (int) (24 * s), juce::String(), "Naked label");
            Attached<juce::Label> largeLabel (large, (int) (120 * s), (int) (24 * s), juce::String(), "Large label");
            // The text is long for a 100 pixel label, so this cell shows how the small label fits
            // it.
            Attached<juce::Label> smallLabel (small, (int) (100 * s), (int) (24 * s), juce::String(), "Small label squeezed");
            Attached<juce::Label> hugeLabel (huge, (int) (540 * s), (int) (80 * s), juce::String(), "-12.5 dB");
            paintAt (g, nakedLabel, 0, 0);
            paintAt (g, largeLabel, (int) (130 * s), 0);
            paintAt (g, smallLabel, (int) (260 * s), 0);
            paintAt (g, hugeLabel, 0, (int) (28 * s));
        });
    });

    sheet.addRow ("inverted and gain-reduction knobs at 0.25 and 0.75", [&] (float s)
    {
        return draw (360, 90, s, [&] (juce::Graphics& g)
        {
            // Counts cells across both knob types, giving inverted then gain reduction at 0.25 and
            // the same pair at 0.75: four cells of 90, hence the width of 360.
            int i = 0;
            for (const double v : { 0.25, 0.75 })
            {
                testsupport::Knob<LookAndFeelInvertedSlider> inverted (v, s);
                testsupport::Knob<LookAndFeelGRSlider> gainReduction (v, s);
                const int size = (int) (90 * s);
                // Position and angles are passed as 0, so the value v reaches the drawing only
                // through the slider object.
                inverted.lookAndFeel.drawRotarySlider (g, i++ * size, 0, size, size, 0, 0, 0, inverted.slider);
                gainReduction.lookAndFeel.drawRotarySlider (g, i++ * size, 0, size, size, 0, 0, 0, gainReduction.slider);
            }
        });
    });

    sheet.addRow ("icons large", [&] (float s)
    {
        return draw (200, 100, s, [&] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::white);
            microscope.drawIcon (g, { 0, 0, (int) (100 * s), (int) (100 * s) });
            disc.drawIcon (g, { (int) (100 * s), 0, (int) (100 * s), (int) (100 * s) });
        });
    });

    // Only the existence of the written file is tested; a change in how a row looks does not fail
    // here.
    EXPECT_TRUE (sheet.write().existsAsFile());
}
