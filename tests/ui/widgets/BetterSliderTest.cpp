/*
 * Drives slider widgets through their own mouse handlers and checks the values, listener calls,
 * repaint areas and pictures that result. Most interaction tests build a `Knob`, which joins a
 * slider to a parameter and to a gesture log, then set a start value silently, send an event and
 * compare the outcome. Values on a bound slider are normalised to 0..1, so expected numbers are
 * fractions of the parameter's range. The ring tests use a subclass that records repaint requests,
 * and compare a long-lived knob with freshly built ones. The last test writes a contact sheet.
 */
#include "core/MessagePump.h"
#include "framework/parameters/DiscreteParameter.h"
#include "framework/parameters/Parameter.h"
#include "support/GuiSnapshot.h"
#include "support/SyntheticMouse.h"
#include "ui/theme/LookAndFeelCustom.h"
#include "ui/widgets/BetterSlider.h"
#include "ui/widgets/RotaryVUSlider.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Mods = juce::ModifierKeys;

/** What the slider tells its listener: the order of gesture starts, value changes and ends. */
struct Gestures : juce::Slider::Listener
{
    // One character per callback, so a string comparison checks order and count together: "[v]" is
    // one gesture holding one change, and "[]" is a gesture that changed nothing.
    juce::String log;
    void sliderValueChanged (juce::Slider*) override { log << "v"; }
    void sliderDragStarted (juce::Slider*) override { log << "["; }
    void sliderDragEnded (juce::Slider*) override { log << "]"; }
};

/** A rotary knob of 80 × 80 bound to a parameter, with absolute dragging over 250 pixels and
    no key that swaps the drag mode, as the editor sets its sliders up. */
template <typename SliderType = BetterSlider>
struct Knob
{
    SliderType slider;
    Gestures gestures;

    explicit Knob (Parameter* parameter = nullptr)
    {
        slider.setName ("Drive");
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 16);
        slider.setSize (80, 80);
        // Passing false stops the listed modifiers from swapping the drag mode. The tests need
        // Control to choose snapping while the drag distance keeps its meaning.
        slider.setVelocityModeParameters (1.0, 1, 0.02, false,
                                         (juce::ModifierKeys::Flags) (Mods::ctrlModifier | Mods::altModifier | Mods::commandModifier));
        slider.setMouseDragSensitivity (250);
        if (parameter != nullptr)
            slider.attachToParameter (parameter, 3);
        // Added after the binding, so whatever attaching the parameter sends is not in the log a
        // test starts with.
        slider.addListener (&gestures);
    }

    // Every event carries the centre (40, 40) as its press position, so the length of a drag is
    // measured from there whatever `position` is.
    juce::MouseEvent event (juce::Point<float> position, Mods mods, bool dragged = false, int clicks = 1)
    {
        return testsupport::mouseEventOn (slider, position, mods, { 40.0f, 40.0f }, clicks, dragged);
    }

    /** Presses at the centre and drags up by `proportion` of the drag extent. */
    double drag (double proportion, Mods mods)
    {
        // The drag is relative to the value at the press, and upwards means a smaller y. From 0.0,
        // a proportion of 0.375 moves 93.75 of the 250 pixels and gives 0.375 before any snapping,
        // so callers set the start value first.
        slider.mouseDown (event ({ 40.0f, 40.0f }, mods));
        slider.mouseDrag (event ({ 40.0f, 40.0f - (float) (proportion * 250.0) }, mods, true));
        // Read before the release, so the result is what the drag itself produced and not
        // something the release might add.
        const double value = slider.getValue();
        slider.mouseUp (event ({ 40.0f, 40.0f - (float) (proportion * 250.0) }, mods, true));
        return value;
    }

    // A positive `deltaY` raises the value. `smooth` marks the event as coming from a
    // trackpad-like device, which the slider treats differently from whole notches.
    void wheel (float deltaY, Mods mods = {}, bool smooth = false, float deltaX = 0.0f)
    {
        juce::MouseWheelDetails details {};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        details.isSmooth = smooth;
        slider.mouseWheelMove (event ({ 40.0f, 40.0f }, mods), details);
    }
};

/** 0 to 100 in one decimal, with detents at 25 and 75 (0.25 and 0.75 normalised). */
std::unique_ptr<Parameter> withDetents (uint32_t flags = 0)
{
    // The default of 40 is 0.4 normalised and lies on neither detent, so a reset to the default
    // cannot be mistaken for a snap.
    auto p = std::make_unique<Parameter> ("drive", "Drive", "%", 1, "", flags, 0.0, 100.0, 40.0);
    p->setStepSpec ("25,75");
    return p;
}

// A range of 48 dB without detents: 0 dB is 30/48 = 0.625 normalised, 6 dB is 0.75 and -6 dB is
// 0.5.
std::unique_ptr<Parameter> continuous()
{
    return std::make_unique<Parameter> ("gain", "Gain", "dB", 1, "", 0, -30.0, 18.0, 0.0);
}

const Mods left (Mods::leftButtonModifier);
} // namespace

TEST (Parameter, WheelStep)
{
    // The step is a fraction of the range: 0.02 of 0..100 is 2 units, and 1/48 of the gain's 48 dB
    // is 1 dB.
    EXPECT_FLOAT_EQ (Parameter ("a", "A", "", 1, "", 0, 0.0, 100.0, 0.0).getWheelStep (false), 0.02f);
    EXPECT_FLOAT_EQ (continuous()->getWheelStep (false), 1.0f / 48.0f);

    // Over a narrower active range the step is that range's round step, still as a fraction of
    // the whole range: 0..10 in one decimal steps by 0.2, 0.002 of 0..100.
    Parameter narrowed ("b", "B", "", 1, "", 0, 0.0, 100.0, 0.0);
    // The argument `true` below asks for the step of the active range, while `false` above asks
    // for that of the whole range.
    narrowed.setActiveRange (1, 0.0, 10.0, 0.0);
    EXPECT_FLOAT_EQ (narrowed.getWheelStep (true), 0.002f);
}

TEST (BetterSlider, BindingTakesRangeDefaultAndWheelStep)
{
    auto gain = continuous();
    gain->setValue (6.0);
    Knob<> knob (gain.get());
    EXPECT_EQ (knob.slider.parameter, gain.get());
    EXPECT_EQ (knob.slider.parameterIndex, 3);
    // The slider runs over the normalised 0..1 and not over -30..18. An interval of 0 leaves the
    // value continuous.
    EXPECT_EQ (knob.slider.getMinimum(), 0.0);
    EXPECT_EQ (knob.slider.getMaximum(), 1.0);
    EXPECT_EQ (knob.slider.getInterval(), 0.0);
    EXPECT_NEAR (knob.slider.getValue(), 0.75, 1e-6);
    EXPECT_FLOAT_EQ ((float) knob.slider.wheelFactor, 1.0f / 48.0f);
    EXPECT_DOUBLE_EQ (knob.slider.getDoubleClickReturnValue(), (double) gain->valueToNormalised (0.0));
    EXPECT_TRUE (knob.slider.isTextBoxEditable());

    // The texts are the parameter's; text it rejects keeps the value.
    EXPECT_EQ (knob.slider.getTextFromValue (0.75), gain->normalisedToTextWithUnit (0.75f));
    EXPECT_NEAR (knob.slider.getValueFromText ("-6 dB"), gain->valueToNormalised (-6.0), 1e-6);
    // "loud" is no number, so the conversion returns the current value and typing it has no
    // effect.
    EXPECT_EQ (knob.slider.getValueFromText ("loud"), knob.slider.getValue());

    // Unbound: plain numbers, and text never changes the value.
    BetterSlider unbound;
    // 0.5 differs from the "0.9" typed below, so a slider that parsed text without a parameter
    // would be noticed.
    unbound.setValue (0.5, juce::dontSendNotification);
    EXPECT_EQ (unbound.getTextFromValue (0.25), "0.25");
    EXPECT_EQ (unbound.getValueFromText ("0.9"), 0.5);

    // A discrete parameter of five values steps by a quarter; its text box is left alone.
    DiscreteParameter mode ("mode", "Mode", "", "A|B|C|D|E", 0, 4, 0, 0);
    // Built unbound so that the text box can be locked before attaching. This shows that binding
    // does not unlock it again.
    Knob<> discrete;
    discrete.slider.setTextBoxIsEditable (false);
    discrete.slider.attachToParameter (&mode, 5);
    EXPECT_EQ (discrete.slider.getInterval(), 0.25);
    EXPECT_FALSE (discrete.slider.isTextBoxEditable());
}

TEST (BetterSlider, DragsSnapToDetentsByModifierAndMode)
{
    auto drive = withDetents();
    Knob<> knob (drive.get());
    const Mods ctrl (Mods::ctrlModifier | Mods::leftButtonModifier);
    const Mods right (Mods::rightButtonModifier);

    // Snapping picks the nearest of the detents and the two range ends: 0.9 is 0.1 from 1.0 but
    // 0.15 from 0.75, so it goes to 1.0. With the left button, Control reverses whatever
    // `steppedMode` says. In stepped mode the right button drags freely.
    const struct { bool stepped; Mods mods; double to, expected; } cases[] = {
        { false, ctrl, 0.375, 0.25 },
        { false, ctrl, 0.5, 0.25 }, // a tie keeps the earlier candidate
        { false, ctrl, 0.9, 1.0 },
        { false, ctrl, 0.1, 0.0 },
        { false, left, 0.375, 0.375 },
        { true, left, 0.375, 0.25 },
        { true, right, 0.375, 0.375 },
        { true, ctrl, 0.375, 0.375 },
    };
    for (const auto& c : cases)
    {
        knob.slider.steppedMode = c.stepped;
        // Each case must start from 0.0, because a drag adds to the value the previous case left
        // behind.
        knob.slider.setValue (0.0, juce::dontSendNotification);
        EXPECT_NEAR (knob.drag (c.to, c.mods), c.expected, 1e-6) << c.stepped << " " << c.mods.getRawFlags() << " " << c.to;
    }

    // A parameter without detents never snaps.
    auto gain = continuous();
    Knob<> plain (gain.get());
    // Binding leaves the slider at 0.625, the place of 0 dB. From there the drag would end at the
    // upper limit instead of 0.375.
    plain.slider.setValue (0.0, juce::dontSendNotification);
    EXPECT_NEAR (plain.drag (0.375, ctrl), 0.375, 1e-6);
}

TEST (BetterSlider, ContinuousWheel)
{
    auto gain = continuous();
    Knob<> knob (gain.get());
    // Replaces the 1/48 taken from the parameter by a round number, and shows that the handler
    // reads the field at each event.
    knob.slider.wheelFactor = 0.05;
    const Mods shift (Mods::shiftModifier), ctrlShift (Mods::shiftModifier | Mods::ctrlModifier);

    // Shift divides a notch by ten, and adding Control restores the full step. A smooth event does
    // not use the notch step in proportion: 0.1 of a notch would be 0.005, but the change is
    // 0.128.
    const struct { float delta; Mods mods; bool smooth; double change; } cases[] = {
        { 1.0f, {}, false, 0.05 },
        { -1.0f, {}, false, -0.05 },
        { 1.0f, shift, false, 0.005 },
        { 1.0f, ctrlShift, false, 0.05 }, // Control is the command key here
        { 0.1f, {}, true, 0.128 },
    };
    for (const auto& c : cases)
    {
        knob.slider.setValue (0.5, juce::dontSendNotification);
        knob.gestures.log.clear();
        knob.wheel (c.delta, c.mods, c.smooth);
        EXPECT_NEAR (knob.slider.getValue(), 0.5 + c.change, 1e-6) << c.delta << " " << c.mods.getRawFlags();
        // The start value was set without notification, so the single "v" can only come from the
        // wheel.
        EXPECT_EQ (knob.gestures.log, "[v]");
    }

    // Only a horizontal movement: no change and no gesture.
    knob.slider.setValue (0.5, juce::dontSendNotification);
    knob.gestures.log.clear();
    knob.wheel (0.0f, {}, false, 1.0f);
    EXPECT_EQ (knob.slider.getValue(), 0.5);
    EXPECT_EQ (knob.gestures.log, "");

    // A step beyond an end stops there.
    knob.slider.setValue (0.98, juce::dontSendNotification);
    // 0.98 + 0.05 would be 1.03, so the exact comparison with 1.0 shows the clamping. The smooth
    // event after it starts at the end and must stay there.
    knob.wheel (1.0f);
    EXPECT_EQ (knob.slider.getValue(), 1.0);
    knob.wheel (1.0f, {}, true);
    EXPECT_EQ (knob.slider.getValue(), 1.0);
}

TEST (BetterSlider, DiscreteWheelStepsByTheInterval)
{
    DiscreteParameter mode ("mode", "Mode", "", "A|B|C|D|E", 0, 4, 1, 0);
    Knob<> knob (&mode);
    ASSERT_EQ (knob.slider.getValue(), 0.25);
    // Shift has no fine step here: a tenth of 0.25 would lie between two of the five values, so
    // the move is a full interval.
    knob.wheel (1.0f, Mods (Mods::shiftModifier));
    EXPECT_EQ (knob.slider.getValue(), 0.5);
    knob.wheel (-1.0f);
    EXPECT_EQ (knob.slider.getValue(), 0.25);

    // A smooth event moves nothing, yet opens and closes a gesture.
    knob.gestures.log.clear();
    knob.wheel (0.3f, {}, true);
    EXPECT_EQ (knob.slider.getValue(), 0.25);
    EXPECT_EQ (knob.gestures.log, "[]");
}

TEST (BetterSlider, DetentWheelNeverMovesAgainstTheWheel)
{
    auto drive = withDetents();
    Knob<> knob (drive.get());
    const Mods ctrl (Mods::ctrlModifier);

    // A whole notch goes to the next candidate in its own direction, not to the nearest. From
    // 0.375 upwards that is 0.75, although 0.25 is closer (0.125 against 0.375). On a detent it
    // moves on to the next one, and at 0.0 or 1.0 it stays.
    const struct { double from; float delta; bool smooth; double expected; } cases[] = {
        { 0.375, 1.0f, false, 0.75 },
        { 0.375, -1.0f, false, 0.25 },
        { 0.375, 0.2f, true, 0.25 },
        { 0.9, 1.0f, false, 1.0 },
        { 0.1, -1.0f, false, 0.0 },
        { 0.25, 1.0f, false, 0.75 },
        { 0.25, -1.0f, false, 0.0 },
        { 1.0, 1.0f, false, 1.0 },
        { 0.0, -1.0f, false, 0.0 },
    };
    for (const auto& c : cases)
    {
        knob.slider.setValue (c.from, juce::dontSendNotification);
        knob.wheel (c.delta, ctrl, c.smooth);
        EXPECT_NEAR (knob.slider.getValue(), c.expected, 1e-6) << c.from << " " << c.delta;
    }

    // In stepped mode a plain wheel uses the detents and Control the continuous step.
    knob.slider.steppedMode = true;
    knob.slider.setValue (0.375, juce::dontSendNotification);
    knob.wheel (1.0f);
    EXPECT_NEAR (knob.slider.getValue(), 0.75, 1e-6);
    knob.slider.setValue (0.375, juce::dontSendNotification);
    knob.wheel (1.0f, ctrl);
    // The step is read from the slider, so the check holds for whatever wheel step the binding
    // chose. 0.375 lies on no detent, so snapping would show.
    EXPECT_NEAR (knob.slider.getValue(), 0.375 + knob.slider.wheelFactor, 1e-6);
}

TEST (BetterSlider, DoubleClickAndAltClickReturnTheFactoryDefault)
{
    auto drive = withDetents();
    Knob<> knob (drive.get());
    const double factory = drive->valueToNormalised (40.0);
    // The slider is attached again below, so it takes its reset value when the parameter already
    // has the new default of 90. The expected 0.4 then shows that the slider uses the factory
    // value and not 0.9.
    drive->setDefault (90.0); // a later default leaves the factory one alone
    knob.slider.attachToParameter (drive.get(), 3);

    // 0.9 is also where the later default of 90 lies, so a reset to the wrong default would leave
    // the value unchanged and fail both checks.
    knob.slider.setValue (0.9, juce::dontSendNotification);
    knob.gestures.log.clear();
    knob.slider.mouseDoubleClick (knob.event ({ 40.0f, 40.0f }, left, false, 2));
    EXPECT_NEAR (knob.slider.getValue(), factory, 1e-6);
    EXPECT_EQ (knob.gestures.log, "[v]");

    knob.slider.setValue (0.9, juce::dontSendNotification);
    knob.gestures.log.clear();
    // Press and release are both sent because the log must hold one complete gesture: the release
    // after a reset may not add a second end.
    knob.slider.mouseDown (knob.event ({ 40.0f, 40.0f }, Mods (Mods::altModifier | Mods::leftButtonModifier)));
    knob.slider.mouseUp (knob.event ({ 40.0f, 40.0f }, Mods (Mods::altModifier | Mods::leftButtonModifier)));
    EXPECT_NEAR (knob.slider.getValue(), factory, 1e-6);
    EXPECT_EQ (knob.gestures.log, "[v]");
}

TEST (BetterTextEditor, FocusGainedSelectsNothingAndReportsFocusLost)
{
    struct FocusLog : juce::TextEditor::Listener
    {
        int lost = 0;
        void textEditorFocusLost (juce::TextEditor&) override { ++lost; }
    } focus;

    BetterTextEditor editor ("name");
    editor.setSize (200, 24);
    editor.setText ("My preset");
    editor.addListener (&focus);
    // Calls the handler directly, so the test needs no window or real keyboard focus. The
    // listener's count is awaited by pumping messages, first for the gain and then for the loss.
    editor.focusGained (juce::Component::focusChangedByMouseClick);
    EXPECT_TRUE (editor.getHighlightedRegion().isEmpty());
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return focus.lost == 1; }, 2000));
    editor.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return focus.lost == 2; }, 2000));
    editor.removeListener (&focus);
}

/** A ring knob that reports the areas it asks to repaint. */
struct RingKnob : RotaryVUSlider2
{
    std::vector<juce::Rectangle<int>> repainted;
    // Records the area and passes it on, so the knob under test still repaints as usual.
    void repaintRingArea (juce::Rectangle<int> area) override
    {
        repainted.push_back (area);
        RotaryVUSlider2::repaintRingArea (area);
    }
};

TEST (RotaryVUSlider, LevelRange)
{
    Knob<RingKnob> knob;
    auto& ring = knob.slider;
    EXPECT_EQ (ring.getCachedComponentImage(), nullptr) << "the ring knob is not buffered";
    EXPECT_NE (Knob<>().slider.getCachedComponentImage(), nullptr);

    // The ends are given in reverse order and come back sorted. Setting the same range again in
    // order is then no change and asks for no repaint.
    ring.setLevelRange (0.75f, 0.25f);
    EXPECT_EQ (ring.getLevelFrom(), 0.25f);
    EXPECT_EQ (ring.getLevelTo(), 0.75f);
    ring.repainted.clear();
    ring.setLevelRange (0.25f, 0.75f);
    EXPECT_TRUE (ring.repainted.empty());

    ring.setLevelRange (0.0f, 0.0f);
    EXPECT_TRUE (ring.getLevelFrom() == ring.getLevelTo());

    // The full ring: from -140 to +140 degrees on the 80 × 80 square.
    ring.setLevelRange (0.0f, 1.0f);
    // The bottom is not 80, because the ring stops 40 degrees short of straight down on either
    // side: 40 + 40 × cos 40° is about 70.6.
    const auto full = ring.getLevelPath().getBounds();
    EXPECT_NEAR (full.getX(), 0.0f, 0.05f);
    EXPECT_NEAR (full.getRight(), 80.0f, 0.05f);
    EXPECT_NEAR (full.getY(), 0.0f, 0.05f);
    EXPECT_NEAR (full.getBottom(), 40.0f + 40.0f * std::cos (juce::degreesToRadians (40.0f)), 0.05f);

    // Half way ends at the top: the arc's right edge is the centre line.
    ring.setLevelRange (0.0f, 0.5f);
    EXPECT_NEAR (ring.getLevelPath().getBounds().getRight(), 40.0f, 0.01f);

    // From 0.5 to 0.6 only the wedge from 0 to 28 degrees is repainted.
    ring.repainted.clear();
    ring.setLevelRange (0.0f, 0.6f);
    ASSERT_EQ (ring.repainted.size(), 1u);
    const float a = juce::degreesToRadians (28.0f);
    const float inner = 1.0f - 0.12f;
    // The value 0.6 lies at -140 + 0.6 × 280 = 28 degrees. The wedge's lowest point is on the
    // inner edge there, at 88 % of the radius, so it spans x from 40 to about 58.8 and y from 0 to
    // about 8.9. Rounded outwards that is 19 × 9 pixels from (40, 0).
    const juce::Rectangle<float> wedge = juce::Rectangle<float>::leftTopRightBottom (40.0f, 0.0f, 40.0f + 40.0f * std::sin (a),
                                                                                     40.0f - 40.0f * inner * std::cos (a));
    EXPECT_EQ (ring.repainted[0], wedge.getSmallestIntegerContainer());
}

TEST (RotaryVUSlider, RingSquareAndThickness)
{
    Knob<RingKnob> knob;
    auto& ring = knob.slider;
    // A component that is not square shows where the ring goes: its square has the shorter side,
    // 60, and sits at the top.
    ring.setSize (60, 80);
    ring.setRingThickness (0.55f);
    ring.setLevelRange (0.0f, 1.0f);
    const auto bounds = ring.getLevelPath().getBounds();
    EXPECT_TRUE (juce::Rectangle<float> (0.0f, 0.0f, 60.0f, 60.0f).expanded (0.01f).contains (bounds));
    EXPECT_NEAR (bounds.getWidth(), 60.0f, 0.05f);

    // The inner edge at 0.934 of the diameter: at the top the ring is 30 × (1 - 0.934) thick.
    const float edge = 30.0f * (1.0f - 0.934f);
    EXPECT_TRUE (ring.getLevelPath().contains (30.0f, edge - 0.08f));
    EXPECT_FALSE (ring.getLevelPath().contains (30.0f, edge + 0.08f));

    // The ring is drawn in its colour over the knob.
    ring.setRingColour (juce::Colour (0xff8bb9e7));
    ring.setLevelRange (0.0f, 1.0f);
    const auto image = testsupport::snapshot (ring);
    // Pixel (1, 30) is at the left end of the horizontal diameter, where the ring covers x from 0
    // to 1.98. The tolerance allows for blending at the edge.
    EXPECT_TRUE (testsupport::pixelIs (image, 1, 30, juce::Colour (0xff8bb9e7), 40));
}

TEST (RotaryVUSlider, TheFaceIsDrawnAnewForWhatItShowsButNotForTheRing)
{
    // Each step against a knob that never drew another face: the kept face is never stale.
    LookAndFeelCustom look, otherLook, parentLook;
    // The three looks are of one class, so their scales are what can make their faces differ.
    otherLook.scale = 1.25f;
    parentLook.scale = 1.5f;
    juce::Component parent;
    parent.setLookAndFeel (&parentLook);
    const auto setUp = [&look] (RotaryVUSlider2& knob)
    {
        knob.setName ("Drive");
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setRange (0.0, 1.0);
        knob.setLookAndFeel (&look);
        knob.setSize (80, 80);
    };
    RotaryVUSlider2 kept;
    setUp (kept);
    // Draws the first face before any counting, so the first step is not charged for it.
    testsupport::snapshot (kept);

    struct Step
    {
        const char* change;
        std::function<void (RotaryVUSlider2&)> apply;
        bool facesAnew;
    };
    // The order matters, since each step builds on those before it: the parent's look can only
    // reach the knob once its own look has been dropped. `facesAnew` is false just for the two
    // ring changes.
    const Step steps[] = {
        { "ring", [] (RotaryVUSlider2& k) { k.setLevelRange (0.1f, 0.6f); }, false },
        { "value", [] (RotaryVUSlider2& k) { k.setValue (0.7, juce::dontSendNotification); }, true },
        { "ring again", [] (RotaryVUSlider2& k) { k.setLevelRange (0.3f, 0.9f); }, false },
        { "colour", [] (RotaryVUSlider2& k) { k.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xff8bb9e7)); }, true },
        { "name", [] (RotaryVUSlider2& k) { k.setName ("Tone"); }, true },
        { "look", [&otherLook] (RotaryVUSlider2& k) { k.setLookAndFeel (&otherLook); }, true },
        { "size", [] (RotaryVUSlider2& k) { k.setSize (100, 100); }, true },
        { "own look dropped", [] (RotaryVUSlider2& k) { k.setLookAndFeel (nullptr); }, true },
        { "look of a new parent", [&parent] (RotaryVUSlider2& k) { parent.addChildComponent (k); }, true },
    };
    std::vector<const Step*> applied;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.change);
        const int before = kept.getFaceRedrawCount();
        step.apply (kept);
        applied.push_back (&step);
        const auto picture = testsupport::snapshot (kept);
        EXPECT_EQ (kept.getFaceRedrawCount() - before, step.facesAnew ? 1 : 0);

        // Receives all steps so far but is painted only once, so it has no earlier face to reuse.
        // A kept face that missed a change would make the pictures differ.
        RotaryVUSlider2 fresh;
        setUp (fresh);
        for (const auto* done : applied)
            done->apply (fresh);
        EXPECT_TRUE (testsupport::imagesEqual (picture, testsupport::snapshot (fresh)));
        // Detaches the look before the knob goes out of scope, as JUCE expects a look and feel to
        // have no users left when it is destroyed.
        fresh.setLookAndFeel (nullptr);
    }
    kept.setLookAndFeel (nullptr);
    parent.setLookAndFeel (nullptr);
}

TEST (BetterSlider, Snapshot)
{
    auto drive = withDetents();
    drive->setValue (60.0);
    // Takes `auto&` because the two rows pass different `Knob` types. Sizes are scaled by `s`
    // here, replacing the 80 × 80 set by the constructor.
    const auto render = [&] (auto& knob, float s)
    {
        LookAndFeelCustom lookAndFeel;
        lookAndFeel.scale = s;
        knob.slider.setLookAndFeel (&lookAndFeel);
        knob.slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xff8bb9e7));
        knob.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, (int) (60 * s), (int) (16 * s));
        knob.slider.setSize ((int) (80 * s), (int) (100 * s));
        juce::Image image (juce::Image::ARGB, knob.slider.getWidth(), knob.slider.getHeight(), true);
        {
            // The inner scope ends the drawing before the look is detached and the image returned.
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff303030));
            knob.slider.paintEntireComponent (g, true);
        }
        knob.slider.setLookAndFeel (nullptr);
        return image;
    };

    testsupport::ContactSheet sheet ({ 1.0f, 1.5f });
    sheet.addRow ("bound knob at 60 % with its text box", [&] (float s)
    {
        Knob<> knob (drive.get());
        return render (knob, s);
    });
    sheet.addRow ("ring knob, level 0.2 to 0.7", [&] (float s)
    {
        Knob<RotaryVUSlider2> knob (drive.get());
        knob.slider.setRingColour (juce::Colour (0xff8bb9e7));
        knob.slider.setRingThickness (0.55f);
        knob.slider.setLevelRange (0.2f, 0.7f);
        return render (knob, s);
    });
    // Only the writing of the sheet is checked. No pixels are compared, so a changed appearance
    // does not fail the test.
    EXPECT_TRUE (sheet.write().existsAsFile());
}
