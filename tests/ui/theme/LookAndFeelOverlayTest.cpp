/*
 * Paints controls through the overlay theme into a recorder and compares the collected fills with
 * expected colours, gradients and positions; layout methods are called directly and their bounds
 * compared. The checks pick layers by index, so the order in which the theme paints is part of
 * what they fix. Tests construct their own look and feel, so no colour or scale carries over from
 * one to the next. The last test draws the controls at three scales into a contact sheet and
 * checks only that its file exists.
 */
#include "support/AttachedComponent.h"
#include "support/GuiSnapshot.h"
#include "support/RecordingGraphics.h"
#include "ui/theme/ColourScheme.h"
#include "ui/theme/LookAndFeelOverlay.h"

using Kind = testsupport::RecordedFill::Kind;
using testsupport::RecordedFill;
using testsupport::startOf;
using testsupport::endOf;
using testsupport::Attached;

TEST (LookAndFeelOverlay, SchemeHas98Colours)
{
    ASSERT_EQ (lookAndFeelOverlayScheme().size(), 98u);
    LookAndFeelOverlay overlay;
    // Nothing is set between constructing the overlay and these look-ups, so the constructor alone
    // must put the scheme in place.
    EXPECT_EQ (overlay.findColour (juce::TextButton::buttonColourId).getARGB(), 0xff111111u);
    EXPECT_EQ (overlay.findColour (juce::TextEditor::backgroundColourId).getARGB(), 0xfff2f2f2u);
}

TEST (LookAndFeelOverlay, ButtonBoxLayersAndGradients)
{
    // The rows are pressed, highlighted and plain. From start to end each channel drops by 14 in
    // the first two (0xe7 to 0xd9) but by 13 in the plain one (0xea to 0xdd), so the ends cannot
    // be worked out from the starts with one offset.
    const struct { bool highlighted, down; juce::uint32 start, end; } cases[] = {
        { false, true, 0xffe7e7e7, 0xffd9d9d9 },
        { true, false, 0xfff9f9f9, 0xffebebeb },
        { false, false, 0xffeaeaea, 0xffdddddd },
    };
    for (const auto& c : cases)
    {
        LookAndFeelOverlay overlay;
        const auto fills = testsupport::recordPaint (100, 30, [&] (juce::Graphics& g)
        { overlay.drawButtonBox (g, 0.0f, 0.0f, 100.0f, 30.0f, c.highlighted, c.down, true); }).fills;

        // The count is asserted because the indexed reads below depend on it. An unpressed box has
        // one layer more than a pressed one.
        ASSERT_EQ (fills.size(), c.down ? 3u : 4u);
        EXPECT_EQ (fills[0].fill.colour, juce::Colour (0x33000000));
        // The first layer fills the whole box height only when pressed; otherwise it stops one
        // pixel short, at 29 of 30.
        EXPECT_FLOAT_EQ (fills[0].bounds.getHeight(), c.down ? 30.0f : 29.0f);
        if (! c.down)
        {
            EXPECT_EQ (fills[1].fill.colour, juce::Colour (0x33000000));
            EXPECT_EQ (fills[1].bounds.getPosition(), juce::Point<float> (0.5f, 0.5f));
        }
        // The face is painted last, so back() finds it at index 2 when pressed and at index 3
        // otherwise.
        const auto& face = fills.back();
        ASSERT_TRUE (face.fill.isGradient());
        EXPECT_EQ (startOf (face), juce::Colour (c.start));
        EXPECT_EQ (endOf (face), juce::Colour (c.end));
        // The gradient starts 2 pixels below the top and ends 4 above the bottom of the 30 pixel
        // box, whatever the state. These reads need the isGradient() assertion above, as the
        // pointer is null for a plain colour.
        EXPECT_EQ (face.fill.gradient->point1, juce::Point<float> (0.0f, 2.0f));
        EXPECT_EQ (face.fill.gradient->point2, juce::Point<float> (0.0f, 26.0f));
    }
}

TEST (LookAndFeelOverlay, DisabledTextButtonIsDimmedTextIncluded)
{
    // The look and feel is declared before the button, so it is destroyed after it; JUCE expects
    // no component to be using a look and feel that goes away.
    LookAndFeelOverlay overlay;
    Attached<juce::TextButton> button (overlay, 100, 30, "Save");
    button.setEnabled (false);
    const auto fills = testsupport::recordPaint (button).fills;

    std::vector<RecordedFill> glyphs;
    for (const auto& f : fills)
    {
        // The half opacity must reach the box layers and the letters alike.
        EXPECT_FLOAT_EQ (f.opacity, 0.5f);
        if (f.kind == Kind::glyph)
            glyphs.push_back (f);
    }
    ASSERT_EQ (glyphs.size(), 8u); // the white copy, then the text one pixel above
    // "Save" has four letters, so glyph 4 is the first of the real text. Its colour carries half
    // alpha of its own, and running 0xff111111 through the same JUCE call spares the test from
    // fixing how 127.5 rounds.
    EXPECT_EQ (glyphs[4].fill.colour.getAlpha(), juce::Colour (0xff111111).withMultipliedAlpha (0.5f).getAlpha());
    EXPECT_FLOAT_EQ (glyphs[0].bounds.getY() - glyphs[4].bounds.getY(), 1.0f);
}

TEST (LookAndFeelOverlay, TickBoxShade)
{
    for (const bool down : { false, true })
    {
        LookAndFeelOverlay overlay;
        Attached<juce::ToggleButton> toggle (overlay, 120, 20, "Check");
        toggle.setToggleState (true, juce::dontSendNotification);
        const auto fills = testsupport::recordPaint (120, 20, [&] (juce::Graphics& g)
        { overlay.drawToggleButton (g, toggle, false, down); }).fills;

        ASSERT_GE (fills.size(), 6u);
        // The face sits at index 3 whether or not the toggle is pressed, unlike the face of
        // drawButtonBox, which moves to index 2 when pressed.
        ASSERT_TRUE (fills[3].fill.isGradient());
        // The unpressed ticked box takes the shades of a highlighted text button, although
        // highlighted is passed as false.
        EXPECT_EQ (startOf (fills[3]), juce::Colour (down ? 0xffe7e7e7 : 0xfff9f9f9));
        EXPECT_EQ (endOf (fills[3]), juce::Colour (down ? 0xffd9d9d9 : 0xffebebeb));
        EXPECT_EQ (fills[5].fill.colour, juce::Colours::black); // the tick: a black square
    }
}

TEST (LookAndFeelOverlay, LabelsComboBoxesTooltipsAndToggleWidth)
{
    LookAndFeelOverlay overlay;
    Attached<juce::Label> label (overlay, 80, 24, juce::String(), "Name");
    auto fills = testsupport::recordPaint (label).fills;
    ASSERT_FALSE (fills.empty());
    EXPECT_EQ (fills.back().fill.colour, juce::Colours::black);
    EXPECT_EQ (fills.back().kind, Kind::rectangle);

    // A label that shows nothing (the kind JUCE's alert windows keep over their message for
    // screen readers) gets no frame either.
    Attached<juce::Label> hidden (overlay, 80, 24, juce::String(), "Message");
    for (const auto id : { juce::Label::textColourId, juce::Label::backgroundColourId, juce::Label::outlineColourId })
        hidden.setColour (id, juce::Colours::transparentBlack);
    EXPECT_TRUE (testsupport::recordPaint (hidden).fills.empty());

    Attached<juce::ComboBox> box (overlay, 120, 24);
    juce::Label text;
    overlay.positionComboBoxText (box, text);
    // One pixel is left free on each side: 120 - 2 = 118 wide and 24 - 2 = 22 high.
    EXPECT_EQ (text.getBounds(), juce::Rectangle<int> (1, 1, 118, 22));
    // The text ends at 1 + 118 = 119, leaving 1 pixel; at a scale of 1 the right side gives the
    // same, (int) 2.5 - 1 = 1.
    EXPECT_EQ (box.getWidth() - text.getRight(), (int) (2.5f * overlay.scale) - 1);

    // Neither the mouse point nor the parent area moves the result, so callers can use it purely
    // as a size.
    EXPECT_EQ (overlay.getTooltipBounds ("A tip", { 500, 400 }, { 100, 100, 800, 600 }).getPosition(), juce::Point<int> (0, 0));

    Attached<juce::ToggleButton> toggle (overlay, 10, 30, "Velocity");
    overlay.changeToggleButtonWidthToFitText (toggle);
    // The text width is rounded up before 32 is added, so a fraction of a pixel never cuts off the
    // last letter. The starting width of 10 plays no part.
    EXPECT_EQ (toggle.getWidth(), (int) std::ceil (juce::Font (13.0f).getStringWidthFloat ("Velocity")) + 32);
    EXPECT_EQ (toggle.getHeight(), 30);
}

TEST (LookAndFeelOverlay, TitleBarAndCloseButton)
{
    LookAndFeelOverlay overlay;
    // The final false keeps the window off the desktop; it only serves as an argument to the
    // drawing and layout calls.
    juce::DocumentWindow window ("Settings", juce::Colours::grey, juce::DocumentWindow::closeButton, false);
    const auto fills = testsupport::recordPaint (300, 30, [&] (juce::Graphics& g)
    { overlay.drawDocumentWindowTitleBar (window, g, 300, 30, 0, 300, nullptr, true); }).fills;
    ASSERT_TRUE (fills[0].fill.isGradient());
    EXPECT_EQ (startOf (fills[0]), juce::Colours::white);
    EXPECT_EQ (endOf (fills[0]), juce::Colour (0xffd1d1d1));

    std::unique_ptr<juce::Button> close (overlay.createDocumentWindowButton (juce::DocumentWindow::closeButton));
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getName(), "close");
    // The caller owns whatever comes back, so even this expected null is wrapped and an unexpected
    // button would still be freed.
    EXPECT_EQ (std::unique_ptr<juce::Button> (overlay.createDocumentWindowButton (juce::DocumentWindow::minimiseButton)), nullptr);

    overlay.positionDocumentWindowButtons (window, 0, 0, 300, 30, nullptr, nullptr, close.get(), false);
    // With a 30 pixel bar, bw = 30 - 3 = 27 and bh = (int) 11.53 = 11, so the button belongs at x
    // = 300 - 27 - 6 - 3 = 264, y = 10.
    const int bw = 30 - 30 / 8, bh = (int) (30 / 2.6f);
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (300 - bw - bw / 4 - 3, bh - 1, bw, bh));

    // The button has to be positioned first, because it has no size to paint in before that.
    const auto cross = testsupport::recordPaint (*close).fills;
    ASSERT_FALSE (cross.empty());
    EXPECT_EQ (cross.back().fill.colour, juce::Colour (0xff050505));
}

TEST (LookAndFeelOverlay, ContactSheet)
{
    testsupport::ContactSheet sheet ({ 1.0f, 1.25f, 1.5f });
    // The context itself is not scaled: coordinates are real pixels, so the callbacks multiply by
    // s themselves and the overlay is told the scale separately.
    const auto panel = [] (int w, int h, float s, const std::function<void (juce::Graphics&, LookAndFeelOverlay&)>& paint)
    {
        // Sizes are cut to whole pixels, so a height of 34 at 1.25 gives 42, not 42.5.
        juce::Image image (juce::Image::ARGB, (int) (w * s), (int) (h * s), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xffeeeeee));
        LookAndFeelOverlay overlay;
        overlay.scale = s;
        paint (g, overlay);
        return image;
    };
    const auto paintAt = [] (juce::Graphics& g, juce::Component& c, int x, int y)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (x, y);
        // Children are painted too, which the text field and combo box need because their text
        // lives in child components.
        c.paintEntireComponent (g, true);
    };

    sheet.addRow ("buttons: plain, highlighted, down, disabled", [&] (float s)
    {
        return panel (360, 34, s, [&] (juce::Graphics& g, LookAndFeelOverlay& overlay)
        {
            for (int i = 0; i < 4; ++i)
            {
                Attached<juce::TextButton> button (overlay, (int) (80 * s), (int) (26 * s), i == 3 ? "Disabled" : "Save");
                button.setEnabled (i != 3);
                juce::Graphics::ScopedSaveState state (g);
                g.setOrigin ((int) (i * 88 * s) + 2, (int) (4 * s));
                // Calling the drawing methods directly lets the highlighted and pressed looks be
                // chosen by index, without a mouse.
                overlay.drawButtonBackground (g, button, {}, i == 1, i == 2);
                overlay.drawButtonText (g, button, i == 1, i == 2);
            }
        });
    });

    sheet.addRow ("tick boxes, text field, combo box", [&] (float s)
    {
        return panel (470, 30, s, [&] (juce::Graphics& g, LookAndFeelOverlay& overlay)
        {
            for (int i = 0; i < 2; ++i)
            {
                Attached<juce::ToggleButton> toggle (overlay, (int) (90 * s), (int) (22 * s), i == 0 ? "Linear" : "Velocity");
                toggle.setToggleState (i == 0, juce::dontSendNotification);
                paintAt (g, toggle, (int) (i * 95 * s), (int) (3 * s));
            }
            Attached<juce::TextEditor> editor (overlay, (int) (130 * s), (int) (24 * s));
            editor.setText ("My preset");
            paintAt (g, editor, (int) (195 * s), (int) (3 * s));
            Attached<juce::ComboBox> box (overlay, (int) (130 * s), (int) (24 * s));
            box.addItem ("Factory", 1);
            // The item must exist before it can be selected, and its id may not be 0, which JUCE
            // keeps for no selection.
            box.setSelectedId (1, juce::dontSendNotification);
            paintAt (g, box, (int) (335 * s), (int) (3 * s));
        });
    });

    sheet.addRow ("labels, tooltip", [&] (float s)
    {
        return panel (470, 60, s, [&] (juce::Graphics& g, LookAndFeelOverlay& overlay)
        {
            Attached<juce::Label> label (overlay, (int) (120 * s), (int) (24 * s), juce::String(), "Preset name");
            paintAt (g, label, 0, (int) (4 * s));
            const juce::String tip ("Linear: Control movement proportional to mouse movement.");
            // An empty point and area will do here, since only the size of the result matters.
            const auto bounds = overlay.getTooltipBounds (tip, {}, {});
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin ((int) (130 * s), (int) (4 * s));
            g.reduceClipRegion (bounds); // a tooltip fills its whole window
            overlay.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
        });
    });

    sheet.addRow ("title bar with close cross", [&] (float s)
    {
        return panel (300, 36, s, [&] (juce::Graphics& g, LookAndFeelOverlay& overlay)
        {
            juce::DocumentWindow window ("Settings", juce::Colours::grey, juce::DocumentWindow::closeButton, false);
            const int w = (int) (300 * s), h = (int) (36 * s);
            {
                juce::Graphics::ScopedSaveState state (g);
                g.reduceClipRegion (0, 0, w, h);
                overlay.drawDocumentWindowTitleBar (window, g, w, h, 0, w, nullptr, true);
            }
            std::unique_ptr<juce::Button> close (overlay.createDocumentWindowButton (juce::DocumentWindow::closeButton));
            overlay.positionDocumentWindowButtons (window, 0, 0, w, h, nullptr, nullptr, close.get(), false);
            paintAt (g, *close, close->getX(), close->getY());
        });
    });

    // The look of the sheet is not judged; the test fails only if no file was written.
    EXPECT_TRUE (sheet.write().existsAsFile());
}
