/*
 * Checks a combo box that steps through its items by drag and wheel, and a lamp drawn from strips
 * of image frames. The combo tests call the mouse handlers directly on a subclass that counts list
 * openings instead of showing a menu. Opening the list and telling listeners happen later through
 * the message loop, so those results are awaited by pumping messages. The lamp tests compare
 * painted output with frames read straight from the strip for the same scale. A contact sheet of
 * both widgets is written at the end.
 */
#include "core/MessagePump.h"
#include "support/GuiSnapshot.h"
#include "support/MouseEvents.h"
#include "support/RecordingGraphics.h"
#include "ui/theme/LookAndFeelCustom.h"
#include "ui/widgets/ComboSlider.h"
#include "ui/widgets/LEDComponent.h"

using testsupport::mouseEvent;
using testsupport::wheelNotch;

namespace
{
constexpr int pumpLimitMs = 2000;

/** A combo slider of five items that counts how often its item list was opened. */
struct CountingComboSlider : ComboSlider
{
    // Selects the first item silently, so a test starts at index 0 with no change waiting to be
    // announced.
    CountingComboSlider()
    {
        for (int id = 1; id <= 5; ++id)
            addItem ("Item " + juce::String (id), id);
        setSelectedItemIndex (0, juce::dontSendNotification);
        setSize (120, 24);
        setVisible (true);
    }

    // Replaces the real popup, so a test can see that the list was asked for without a menu taking
    // over the mouse.
    void showPopup() override { ++listsOpened; }

    juce::Label& textLabel()
    {
        for (auto* child : getChildren())
            if (auto* text = dynamic_cast<juce::Label*> (child))
                return *text;
        // Records the failure but still returns a label, so the caller has a valid reference and
        // the test can finish.
        ADD_FAILURE() << "a combo box without its label";
        static juce::Label none;
        return none;
    }

    // The press is at y = 0, so the `y` given to `dragTo` is directly the distance dragged,
    // positive downwards.
    void press (juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) { mouseDown (mouseEvent (*this, { 10.0f, 0.0f }, mods)); }
    void dragTo (float y) { mouseDrag (mouseEvent (*this, { 10.0f, y })); }
    void release (float y = 0.0f, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        mouseUp (mouseEvent (*this, { 10.0f, y }, mods));
    }

    /** Whether the list opens after the posted request is served. */
    bool listOpens()
    {
        // The limit is short because many tests expect no opening, and for them the wait must run
        // out before the answer is no.
        messagepump::pumpUntil ([this] { return listsOpened > 0; }, 200);
        return listsOpened > 0;
    }

    /** One wheel notch as JUCE delivers it over the text label: to this box as the label's mouse
        listener, and passed up by the label itself. */
    void wheelOverText (const juce::MouseWheelDetails& wheel)
    {
        auto& text = textLabel();
        const auto onText = mouseEvent (text, { 5.0f, 5.0f }, {}, &text);
        // Both deliveries carry the same notch, and together they may move the selection by one
        // item only. A box that acted on each would skip an item.
        mouseWheelMove (onText, wheel);
        text.mouseWheelMove (onText, wheel);
    }

    int listsOpened = 0;
};
} // namespace

TEST (ComboSlider, IsDrawnOnlyWhereItsParentIsRepainted)
{
    // A box outside the repainted part is not drawn: faded or disabled, drawing it would cost a
    // transparency layer as large as everything repainted.
    struct CountingLook : LookAndFeelCustom
    {
        int boxesDrawn = 0;
        void drawComboBox (juce::Graphics& g, int w, int h, bool down, int x, int y, int bw, int bh, juce::ComboBox& box) override
        {
            ++boxesDrawn;
            LookAndFeelCustom::drawComboBox (g, w, h, down, x, y, bw, bh, box);
        }
    } look;
    juce::Component parent;
    parent.setSize (400, 40);
    ComboSlider faded, disabled;
    faded.setBounds (0, 8, 120, 24);
    faded.setAlpha (0.3f);
    disabled.setBounds (130, 8, 120, 24);
    disabled.setEnabled (false);
    for (auto* box : { &faded, &disabled })
    {
        box->setLookAndFeel (&look);
        parent.addAndMakeVisible (box);
    }

    const auto drawnIn = [&] (juce::Rectangle<int> repainted)
    {
        look.boxesDrawn = 0;
        juce::Image image (juce::Image::ARGB, parent.getWidth(), parent.getHeight(), true);
        juce::Graphics g (image);
        g.reduceClipRegion (repainted);
        parent.paintEntireComponent (g, false);
        return look.boxesDrawn;
    };
    // The boxes cover x 0 to 120 and 130 to 250. The strip from 300 touches neither, 100 to 140
    // overlaps both, and 200 to 300 overlaps only the disabled one.
    EXPECT_EQ (drawnIn ({ 300, 0, 100, 40 }), 0);
    EXPECT_EQ (drawnIn ({ 100, 0, 40, 40 }), 2);
    EXPECT_EQ (drawnIn ({ 200, 0, 100, 40 }), 1);

    for (auto* box : { &faded, &disabled })
        box->setLookAndFeel (nullptr);
}

TEST (ComboSlider, DragStepsOneItemPer51Pixels)
{
    CountingComboSlider combo;
    combo.press();
    combo.dragTo (50.0f);
    EXPECT_EQ (combo.getSelectedItemIndex(), 0);
    // A step is taken at 51 pixels from the anchor, not at 50, and the anchor then moves to the
    // pointer. The next step is therefore due at 102, and 101 is still one short.
    combo.dragTo (51.0f);
    EXPECT_EQ (combo.getSelectedItemIndex(), 1);
    combo.dragTo (101.0f);
    EXPECT_EQ (combo.getSelectedItemIndex(), 1);
    combo.dragTo (102.0f);
    EXPECT_EQ (combo.getSelectedItemIndex(), 2);
    combo.dragTo (222.0f);  // 120 pixels in one event: one step only
    EXPECT_EQ (combo.getSelectedItemIndex(), 3);
    combo.dragTo (171.0f);  // and the anchor moved there: 51 up is one back
    EXPECT_EQ (combo.getSelectedItemIndex(), 2);
    combo.release (171.0f);
    EXPECT_FALSE (combo.listOpens());
}

TEST (ComboSlider, PastTheEndTheAnchorStays)
{
    CountingComboSlider combo;
    combo.setSelectedItemIndex (3, juce::dontSendNotification);
    combo.press();
    combo.dragTo (51.0f);
    EXPECT_EQ (combo.getSelectedItemIndex(), 4);
    // 99 pixels past the anchor, but there is no sixth item to step to, so the anchor stays at 51.
    // Had it followed to 150, the move to 99 below would be exactly 51 upwards and would step back
    // to index 3.
    combo.dragTo (150.0f);
    EXPECT_EQ (combo.getSelectedItemIndex(), 4);
    combo.dragTo (99.0f);  // 48 above the anchor at 51: no step back
    EXPECT_EQ (combo.getSelectedItemIndex(), 4);

    // Nothing selected: the first step forward selects the first item, none goes back.
    CountingComboSlider empty;
    // Id 0 clears the selection, which makes the index -1.
    empty.setSelectedId (0, juce::dontSendNotification);
    empty.press();
    empty.dragTo (-60.0f);
    EXPECT_EQ (empty.getSelectedItemIndex(), -1);
    empty.dragTo (51.0f);
    EXPECT_EQ (empty.getSelectedItemIndex(), 0);
}

TEST (ComboSlider, OnlyAPlainClickOpensTheList)
{
    CountingComboSlider plain;
    // The release comes without any drag between, which is what makes this a click. The selection
    // must stay as it was.
    plain.press();
    plain.release();
    EXPECT_TRUE (plain.listOpens());
    EXPECT_EQ (plain.getSelectedItemIndex(), 0);

    CountingComboSlider dragged;
    dragged.press();
    dragged.dragTo (51.0f);
    dragged.release (51.0f);
    EXPECT_FALSE (dragged.listOpens());

    CountingComboSlider altClicked;
    // Differs from both the first item and the selected index 4, so reaching 2 can only come from
    // the Alt-click reset.
    altClicked.defaultItemIndex = 2;
    altClicked.setSelectedItemIndex (4, juce::dontSendNotification);
    altClicked.press (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    altClicked.release();
    EXPECT_EQ (altClicked.getSelectedItemIndex(), 2);
    EXPECT_FALSE (altClicked.listOpens());

    CountingComboSlider rightClicked;
    rightClicked.press (juce::ModifierKeys::rightButtonModifier);
    rightClicked.release (0.0f, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (rightClicked.listOpens());
}

TEST (ComboSlider, WheelStepsOnlyOverTheText)
{
    CountingComboSlider combo;
    combo.setSelectedItemIndex (2, juce::dontSendNotification);

    // One notch moves from 2 to 1 and not to 0, although the event arrives twice.
    combo.wheelOverText (wheelNotch (0.1f));  // up: the previous item
    EXPECT_EQ (combo.getSelectedItemIndex(), 1);
    combo.wheelOverText (wheelNotch (-0.1f));
    EXPECT_EQ (combo.getSelectedItemIndex(), 2);
    combo.wheelOverText (wheelNotch (0.1f, false, true));  // a reversed wheel turns the other way
    EXPECT_EQ (combo.getSelectedItemIndex(), 3);

    // Three events that must all be ignored: the pointer is over the arrow at x = 110 of 120, the
    // movement is smooth, or the delta is zero. One check at the end covers them, as none may
    // shift the index.
    combo.mouseWheelMove (mouseEvent (combo, { 110.0f, 10.0f }), wheelNotch (0.1f));  // over the arrow
    combo.wheelOverText (wheelNotch (0.1f, true));                                    // a trackpad
    combo.wheelOverText (wheelNotch (0.0f));
    EXPECT_EQ (combo.getSelectedItemIndex(), 3);
}

TEST (ComboSlider, DisabledIgnoresDragsAndWheel)
{
    juce::Component parent;
    CountingComboSlider combo;
    parent.addAndMakeVisible (combo);
    // Disabling the parent leaves the box's own flag alone, so the box has to ask for its
    // effective state. The handlers are called directly, so nothing filters the events before they
    // reach it.
    parent.setEnabled (false);
    combo.press();
    // 60 pixels would be enough for a step on an enabled box.
    combo.dragTo (60.0f);
    combo.wheelOverText (wheelNotch (-0.1f));
    combo.release (60.0f);
    EXPECT_EQ (combo.getSelectedItemIndex(), 0);
    EXPECT_FALSE (combo.listOpens());
}

TEST (ComboSlider, StepsAreHeardAsynchronously)
{
    struct Heard : juce::ComboBox::Listener
    {
        int count = 0;
        void comboBoxChanged (juce::ComboBox*) override { ++count; }
    } heard;

    CountingComboSlider combo;
    combo.addListener (&heard);
    combo.press();
    combo.dragTo (51.0f);
    // The selection has already moved at this point, but the listener may hear of it only once
    // messages are pumped.
    EXPECT_EQ (heard.count, 0);
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return heard.count == 1; }, pumpLimitMs));
    combo.removeListener (&heard);
}

//==============================================================================
namespace
{
/** The centre pixel of frame `frame` of the lamp strip for `scale`. */
juce::Colour stripCentre (float scale, int frame)
{
    int f = 0;
    // `lampStrip` returns the strip and writes the frame size to `f`, so it has to run before `f`
    // is used. Frames are stacked downwards: at scale 1.25, frame 4 starts at y = 4 × 32 = 128 and
    // its centre is (16, 144).
    const auto strip = LEDComponent::lampStrip (scale, f);
    return strip.getPixelAt (f / 2, f * frame + f / 2);
}

struct LampAt
{
    // 40 × 40 holds the largest frame used, 39 pixels at scale 1.5, so no lamp is cut off.
    explicit LampAt (float scale)
    {
        lamp.setScale (scale);
        lamp.setSize (40, 40);
        lamp.setVisible (true);
    }
    LEDComponent lamp;
};
} // namespace

TEST (LEDComponent, StripsHaveSixSquareFramesPerScale)
{
    // Sizes are whole pixels: 26 × 1.25 = 32.5 becomes 32. A scale without a strip, such as 1.1,
    // gives size 0 and an invalid image.
    const struct { float scale; int frame; } strips[] = { { 1.0f, 26 }, { 1.25f, 32 }, { 1.5f, 39 }, { 1.1f, 0 } };
    for (const auto& s : strips)
    {
        // Starts at -1, so the expected 0 for an unknown scale shows that the function wrote it.
        int f = -1;
        const auto strip = LEDComponent::lampStrip (s.scale, f);
        EXPECT_EQ (f, s.frame);
        EXPECT_EQ (strip.isValid(), s.frame > 0);
        if (strip.isValid())
        {
            EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 0, f, 6 * f));
            EXPECT_EQ (strip.getPixelAt (0, 0).getAlpha(), 0) << "a round lamp leaves the corners clear";
        }
    }
}

TEST (LEDComponent, DarkLampAndTheLitFrameAtTheLevel)
{
    LampAt at (1.25f);
    at.lamp.setColourIndex (LEDComponent::orange);
    at.lamp.setLevel (0.5f);
    const auto recorded = testsupport::recordPaint (at.lamp);
    // Keeps the image fills in painting order, so index 0 is the dark lamp underneath and index 1
    // the lit frame above it.
    const auto images = [&]
    {
        std::vector<testsupport::RecordedFill> result;
        for (const auto& f : recorded.fills)
            if (f.kind == testsupport::RecordedFill::Kind::image)
                result.push_back (f);
        return result;
    }();
    ASSERT_EQ (images.size(), 2u);
    EXPECT_EQ (images[0].bounds, juce::Rectangle<float> (0.0f, 0.0f, 32.0f, 32.0f));
    EXPECT_EQ (images[0].opacity, 1.0f);
    EXPECT_EQ (images[1].bounds, juce::Rectangle<float> (0.0f, 0.0f, 32.0f, 32.0f));
    EXPECT_EQ (images[1].opacity, 0.5f);

    // The orange frame (source y 128) over the dark one at half opacity.
    const auto dark = stripCentre (1.25f, 0), orange = stripCentre (1.25f, 4);
    // The dark frame is opaque at its centre, so the result lies halfway between the two colours.
    // The tolerance of 2 absorbs rounding.
    EXPECT_TRUE (testsupport::pixelIs (recorded.image, 16, 16, dark.interpolatedWith (orange, 0.5f), 2));
}

TEST (LEDComponent, EveryColourFromItsFrame)
{
    for (const auto scale : { 1.0f, 1.5f })
        for (int colour = LEDComponent::blue; colour <= LEDComponent::white; ++colour)
        {
            SCOPED_TRACE (juce::String (scale) + " colour " + juce::String (colour));
            LampAt at (scale);
            at.lamp.setColourIndex (colour);
            at.lamp.setLevel (1.0f);
            int f = 0;
            LEDComponent::lampStrip (scale, f);
            // Frame 0 is the dark lamp, so each colour is found one frame after its index. At
            // level 1.0 the lit frame hides the dark one at the centre.
            EXPECT_TRUE (testsupport::pixelIs (testsupport::snapshot (at.lamp), f / 2, f / 2, stripCentre (scale, colour + 1), 1));
        }
}

TEST (LEDComponent, DarkOnlyOrNothing)
{
    // The level must exceed 0.01 before a lit frame is added. The colours 5 and -1 lie just
    // outside blue to white, and even at full level they leave only the dark image.
    const struct { float scale, level; int colour; size_t images; } cases[] = {
        { 1.0f, 0.01f, LEDComponent::orange, 1 },  // at 0.01 the lamp is dark
        { 1.0f, 0.011f, LEDComponent::orange, 2 },
        { 1.0f, 1.0f, 5, 1 },                      // no such colour: the dark lamp alone
        { 1.0f, 1.0f, -1, 1 },
        { 1.1f, 1.0f, LEDComponent::blue, 0 },     // no strip for this scale
    };
    for (const auto& c : cases)
    {
        LampAt at (c.scale);
        at.lamp.setColourIndex (c.colour);
        at.lamp.setLevel (c.level);
        size_t images = 0;
        for (const auto& f : testsupport::recordPaint (at.lamp).fills)
            images += f.kind == testsupport::RecordedFill::Kind::image ? 1u : 0u;
        EXPECT_EQ (images, c.images) << c.scale << " " << c.level << " " << c.colour;
    }
}

TEST (ComboSliderAndLamps, ContactSheet)
{
    LookAndFeelCustom look;
    testsupport::ContactSheet sheet ({ 1.0f, 1.25f, 1.5f });
    sheet.addRow ("combo slider", [&look] (float scale)
    {
        // The look is shared by the columns, so its scale is set before the combo is drawn in each
        // of them.
        look.scale = scale;
        CountingComboSlider combo;
        combo.setLookAndFeel (&look);
        combo.setSize (juce::roundToInt (120 * scale), juce::roundToInt (24 * scale));
        combo.setSelectedItemIndex (2, juce::dontSendNotification);
        auto image = testsupport::snapshot (combo);
        combo.setLookAndFeel (nullptr);
        return image;
    });
    sheet.addRow ("lamps: dark, blue, pink, green, orange, white, orange at 0.4", [] (float scale)
    {
        int f = 0;
        // Called only for the frame size, which sets the width of the row and the distance between
        // lamps.
        LEDComponent::lampStrip (scale, f);
        // Seven lamps with a gap of 4 pixels after each: at scale 1 that is 7 × 30 = 210 pixels
        // wide and 26 high.
        juce::Image row (juce::Image::ARGB, 7 * (f + 4), f, true);
        juce::Graphics g (row);
        // Pairs of colour index and level. The first has level 0.0, so it shows the dark lamp
        // whatever its colour.
        const std::pair<int, float> lamps[] = { { 0, 0.0f }, { 0, 1.0f }, { 1, 1.0f }, { 2, 1.0f }, { 3, 1.0f }, { 4, 1.0f }, { 3, 0.4f } };
        int x = 0;
        for (const auto& [colour, level] : lamps)
        {
            LampAt at (scale);
            at.lamp.setColourIndex (colour);
            at.lamp.setLevel (level);
            g.drawImageAt (testsupport::snapshot (at.lamp), x, 0);
            x += f + 4;
        }
        return row;
    });
    EXPECT_TRUE (sheet.write().existsAsFile());
}
