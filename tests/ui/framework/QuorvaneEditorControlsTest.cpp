// The editor base's layout, control callbacks, banner and teardown, without a display.
#include "core/MessagePump.h"
#include "processor/ParameterTable.h"
#include "support/EditorFixture.h"
#include "support/FakeHelpDesktop.h"
#include "support/LoopbackHttpServer.h"
#include "support/MouseEvents.h"
#include "ui/framework/QuorvaneEditor.h"
#include "ui/widgets/BetterSlider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
using testsupport::EditorFixture;
// Longest wait for something that arrives through the message queue. A wait ends as soon as its
// condition holds, so only a failing test takes this long.
constexpr int waitLimitMs = 5000;

/** The editor base with its members in view and its menu, clipboard and menu-result hooks
    counted. */
struct ControlsProbe : testsupport::EditorMembers
{
    using EditorMembers::EditorMembers;

    // The hooks below count without calling the base, so no menu opens and the clipboard of the
    // machine running the tests is left alone.
    int contextMenus = 0, copies = 0, pastes = 0;
    // Each result as it arrived, id and origin together, in order.
    std::vector<std::pair<int, juce::Component*>> menuResults;

    void showContextMenu (const juce::MouseEvent&, const juce::PopupMenu&) override { ++contextMenus; }
    void copyStateToClipboard() override { ++copies; }
    void pasteStateFromClipboard() override { ++pastes; }
    void handleStateMenuResult (int id, juce::Component* origin) override { menuResults.emplace_back (id, origin); }

    /** Puts a help overlay in its slot as the help button does, the tooltip window off. */
    DynamicHelpOverlay& openHelpOverlay (HelpDesktop& desktop)
    {
        currentOverlay = std::make_unique<DynamicHelpOverlay> (desktop);
        // The editor closes the overlay when it hears a change from it, so without this
        // registration the overlay's message would go nowhere.
        currentOverlay->addChangeListener (this);
        addAndMakeVisible (*currentOverlay);
        // The tooltips have to be off at this point; otherwise a test could not see that closing
        // the overlay turns them on again.
        tooltipWindow.setEnabled (false);
        return *currentOverlay;
    }
};

/** What the host hears of the processor, in order. */
struct HostLog : juce::AudioProcessorListener
{
    // One line for each call, such as "begin 17", "value 17" or "display", with whatever
    // `annotate` adds to the first two kinds and to "end".
    std::vector<juce::String> events;
    // Called at the moment of each event, so it can add state that has changed by the end of the
    // test. The default adds nothing; it must stay callable, since calling an empty std::function
    // throws.
    std::function<juce::String()> annotate = [] { return juce::String(); };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        events.push_back ("value " + juce::String (index) + annotate());
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { events.push_back ("display"); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ("begin " + juce::String (index) + annotate());
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ("end " + juce::String (index) + annotate());
    }

    // Compares beginnings only: "value" counts the changes of every parameter, and "value 1" would
    // count those of 17 as well.
    int count (const juce::String& prefix) const
    {
        return (int) std::count_if (events.begin(), events.end(), [&] (const juce::String& e) { return e.startsWith (prefix); });
    }
};

// Ties the registration to a block. Declare it after the listener, so that it goes first and the
// processor is not left with a pointer to a destroyed one.
struct ListenerScope
{
    juce::AudioProcessor& processor;
    juce::AudioProcessorListener& listener;
    ListenerScope (juce::AudioProcessor& p, juce::AudioProcessorListener& l) : processor (p), listener (l) { p.addListener (&l); }
    ~ListenerScope() { processor.removeListener (&listener); }
};

using Bounds = juce::Rectangle<int>;
} // namespace

TEST (QuorvaneEditorLayout, ToolbarFollowsScaleAndWidth)
{
    // Each distance is scaled and rounded by itself and then added up. From the right edge at
    // scale 1.5: 1644 - r(24) 36 - r(3) 5 - r(1) 2 = 1601 for the product page, then 36 + 2 less
    // for settings, 1563. From the left: undo at 5, redo at 5 + 36 + 2 = 43, the box at 43 + 36 +
    // r(14) 21 = 100. Scaling the finished positions instead would be off by a pixel in places.
    const struct
    {
        float scale;
        int width;
        // The two state buttons share one place, and so do the two copy buttons, so a single
        // rectangle stands for each pair. The box is at most 214 wide before scaling and gives way
        // first when the editor gets narrow.
        Bounds productPage, settings, help, undo, redo, presetBox, previous, next, states, copies;
    } cases[] = {
        { 1.0f, 1096, { 1068, 3, 24, 22 }, { 1043, 3, 24, 22 }, { 1018, 3, 24, 22 }, { 3, 3, 24, 22 }, { 28, 3, 24, 22 },
          { 66, 3, 214, 22 }, { 281, 3, 24, 11 }, { 281, 14, 24, 11 }, { 319, 3, 36, 22 }, { 356, 3, 36, 22 } },
        { 1.5f, 1644, { 1601, 5, 36, 33 }, { 1563, 5, 36, 33 }, { 1525, 5, 36, 33 }, { 5, 5, 36, 33 }, { 43, 5, 36, 33 },
          { 100, 5, 321, 33 }, { 423, 5, 36, 17 }, { 423, 22, 36, 17 }, { 480, 5, 54, 33 }, { 536, 5, 54, 33 } },
        // Halves round up: r(1) 1, r(3) 4, r(11) 14, r(14) 18, r(22) 28, r(24) 30, r(36) 45, r(214) 268.
        { 1.25f, 1370, { 1335, 4, 30, 28 }, { 1304, 4, 30, 28 }, { 1273, 4, 30, 28 }, { 4, 4, 30, 28 }, { 35, 4, 30, 28 },
          { 83, 4, 268, 28 }, { 352, 4, 30, 14 }, { 352, 18, 30, 14 }, { 400, 4, 45, 28 }, { 446, 4, 45, 28 } },
        // The box takes what is left (129); the copies end at 307, left of help at 322.
        { 1.0f, 400, { 372, 3, 24, 22 }, { 347, 3, 24, 22 }, { 322, 3, 24, 22 }, { 3, 3, 24, 22 }, { 28, 3, 24, 22 },
          { 66, 3, 129, 22 }, { 196, 3, 24, 11 }, { 196, 14, 24, 11 }, { 234, 3, 36, 22 }, { 271, 3, 36, 22 } },
        // Nothing left: the box is 0 wide and the controls right of it follow its x.
        { 1.0f, 100, { 72, 3, 24, 22 }, { 47, 3, 24, 22 }, { 22, 3, 24, 22 }, { 3, 3, 24, 22 }, { 28, 3, 24, 22 },
          { 66, 3, 0, 22 }, { 67, 3, 24, 11 }, { 67, 14, 24, 11 }, { 105, 3, 36, 22 }, { 142, 3, 36, 22 } },
    };

    EditorFixture f;
    ControlsProbe editor (f.processor);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + " x " + juce::String (c.width));
        // Set before the size, because the layout reads the scale when it runs.
        editor.uiScale = c.scale;
        // The toolbar height does not enter the buttons' layout.
        for (const int toolbar : { 28, 99 })
        {
            editor.toolbarHeight = toolbar;
            editor.setSize (c.width, 300);
            // Called by hand because setSize() lays out only when the size really changes, and the
            // second toolbar height comes with the same size as the first.
            editor.resized();

            const std::pair<const char*, std::pair<juce::Component*, Bounds>> placed[] = {
                { "product page", { &editor.productPageButton, c.productPage } },
                { "settings", { &editor.settingsButton, c.settings } },
                { "help", { &editor.helpButton, c.help } },
                { "undo", { &editor.undoButton, c.undo } },
                { "redo", { &editor.redoButton, c.redo } },
                { "preset box", { &editor.presetComboBox, c.presetBox } },
                { "previous", { &editor.previousPresetButton, c.previous } },
                { "next", { &editor.nextPresetButton, c.next } },
                { "state A", { &editor.stateAButton, c.states } },
                { "state B", { &editor.stateBButton, c.states } },
                { "A > B", { &editor.copyAToBButton, c.copies } },
                { "A < B", { &editor.copyBToAButton, c.copies } },
            };
            for (const auto& [what, expected] : placed)
                EXPECT_EQ (expected.first->getBounds(), expected.second) << what;
            EXPECT_EQ (editor.presetComboBox.getScale(), c.scale);
            // The curtain covers the whole editor, toolbar included, whatever the scale.
            EXPECT_EQ (editor.curtain.getBounds(), Bounds (0, 0, c.width, 300));
        }
    }
}

// The enabled state of a JUCE component includes that of its parents, so the editor is put in a
// parent that can be disabled separately.
TEST (QuorvaneEditorLayout, OnlyARightClickOnAnEnabledEditorOpensTheContextMenu)
{
    EditorFixture f;
    juce::Component parent;
    ControlsProbe editor (f.processor);
    parent.addAndMakeVisible (editor);
    editor.setSize (400, 328);

    // Only the right button counts. Ctrl with the left button is a popup click to JUCE on macOS,
    // but here it must not open the menu, while Ctrl held with the right button does no harm.
    const struct
    {
        const char* what;
        int mods;
        bool editorEnabled, parentEnabled;
        int menus;
    } cases[] = {
        { "right click", juce::ModifierKeys::rightButtonModifier, true, true, 1 },
        { "right click with Ctrl", juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier, true, true, 1 },
        { "left click", juce::ModifierKeys::leftButtonModifier, true, true, 0 },
        { "Ctrl-click", juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier, true, true, 0 },
        { "right click, editor disabled", juce::ModifierKeys::rightButtonModifier, false, true, 0 },
        { "right click, parent disabled", juce::ModifierKeys::rightButtonModifier, true, false, 0 },
    };

    for (const auto& c : cases)
    {
        editor.contextMenus = 0;
        editor.setEnabled (c.editorEnabled);
        parent.setEnabled (c.parentEnabled);
        // Calls the handler directly, past JUCE's own event dispatch, so it is the editor's code
        // that has to turn down a click while disabled.
        editor.mouseDown (testsupport::mouseEvent (editor, { 200.0f, 200.0f }, juce::ModifierKeys (c.mods)));
        EXPECT_EQ (editor.contextMenus, c.menus) << c.what;
    }
}

// -1 stands for a control without a parameter, be it a plain label or one of the toolbar's own
// controls. Index 0 is a valid parameter, so callers have to test for a negative result.
TEST (QuorvaneEditorLayout, ControlParameterIndexOfBoundControlsOnly)
{
    EditorFixture f;
    ControlsProbe editor (f.processor);
    BetterSlider slider;
    slider.attachToParameter (&f.config().getManager().getParameter (17), 17);
    juce::Label label;

    EXPECT_EQ (editor.getControlParameterIndex (slider), 17);
    EXPECT_EQ (editor.getControlParameterIndex (label), -1);
    EXPECT_EQ (editor.getControlParameterIndex (editor.undoButton), -1);
    EXPECT_EQ (editor.getControlParameterIndex (editor.presetComboBox), -1);
}

// Goes through a whole drag with a BetterSlider that was never attached and with a plain
// juce::Slider, which cannot be attached at all. Neither may open a gesture, send a value or leave
// an undo entry.
TEST (QuorvaneEditorCallbacks, UnboundSliderSetsNothing)
{
    EditorFixture f;
    ControlsProbe editor (f.processor);
    HostLog host;
    const ListenerScope scope (f.processor, host);
    const int undoTop = f.config().getUndoHistory().getTop();

    BetterSlider unbound;
    juce::Slider plain;
    for (juce::Slider* slider : { static_cast<juce::Slider*> (&unbound), &plain })
    {
        editor.sliderDragStarted (slider);
        // Moves the slider silently, so the explicit sliderValueChanged() call below is the only
        // way the value can reach the editor.
        slider->setValue (0.7, juce::dontSendNotification);
        editor.sliderValueChanged (slider);
        editor.sliderDragEnded (slider);
    }

    EXPECT_TRUE (host.events.empty());
    EXPECT_EQ (f.config().getUndoHistory().getTop(), undoTop);
}

// The host must hear the start of the gesture before the undo entry opens, and its end while the
// entry is there. The log shows this order through the suffix that `annotate` adds.
TEST (QuorvaneEditorCallbacks, DragNestsTheUndoEntryInsideTheHostGesture)
{
    EditorFixture f;
    ControlsProbe editor (f.processor);
    constexpr int index = ParamIndex::LatheWidth; // 0 to 200 %: the quarters are exact
    auto& parameter = f.config().getManager().getParameter (index);
    BetterSlider slider;
    slider.attachToParameter (&parameter, index);

    HostLog host;
    // Read before the drag. The top of the history differs from it once the drag has added its
    // entry, and that is what the suffix reports.
    const int undoTop = f.config().getUndoHistory().getTop();
    // Whether the undo entry is open when the host hears of something.
    host.annotate = [&] { return f.config().getUndoHistory().getTop() != undoTop ? " (undo open)" : ""; };
    const ListenerScope scope (f.processor, host);

    editor.sliderDragStarted (&slider);
    for (const double value : { 0.25, 0.75 })
    {
        slider.setValue (value, juce::dontSendNotification);
        editor.sliderValueChanged (&slider);
        EXPECT_FLOAT_EQ (parameter.getNormalisedValue(), (float) value);
    }
    editor.sliderDragEnded (&slider);

    // The host's numbering is its own, so the parameter index is translated before it is compared
    // with the log.
    const auto at = juce::String (f.processor.getHostPosition (index));
    // "begin" has no suffix because the entry does not exist yet at that point; both values and
    // "end" come after it was added.
    const std::vector<juce::String> expected {
        "begin " + at, "value " + at + " (undo open)", "value " + at + " (undo open)", "end " + at + " (undo open)",
    };
    EXPECT_EQ (host.events, expected);
    // One undo step for the whole drag.
    EXPECT_EQ (f.config().getUndoHistory().getTop(), undoTop + 1);
}

TEST (QuorvaneEditorCallbacks, PresetBoxSelectsTheSlotOfItsItem)
{
    EditorFixture f;
    ControlsProbe editor (f.processor);
    // Puts the processor on slot 2 and the box on the matching item, id 3, since an item's id is
    // its slot plus one. Choosing id 1 below is then a real change for both.
    f.config().selectPreset (2);
    editor.presetComboBox.setSelectedId (3, juce::dontSendNotification);

    // Attached after the first preset change, so the log holds only what the box causes.
    HostLog host;
    const ListenerScope scope (f.processor, host);
    editor.presetComboBox.setSelectedId (1, juce::sendNotificationSync);

    EXPECT_EQ (f.config().getSelectedSlot(), 0);
    EXPECT_GT (host.count ("value"), 0);
    ASSERT_FALSE (host.events.empty());
    // The display refresh comes last, when the host has already been given the new values.
    EXPECT_EQ (host.events.back(), "display");

    // No item chosen: nothing happens.
    host.events.clear();
    // Id 0 is JUCE's way of saying that no item is selected. Taken as an item it would mean slot
    // -1.
    editor.presetComboBox.setSelectedId (0, juce::sendNotificationSync);
    EXPECT_EQ (f.config().getSelectedSlot(), 0);
    EXPECT_TRUE (host.events.empty());
}

TEST (QuorvaneEditorCallbacks, CtrlCAndCtrlVReachTheStateHooks)
{
    EditorFixture f;
    ControlsProbe editor (f.processor);
    using Mods = juce::ModifierKeys;

    // The command modifier is Ctrl on Windows and Linux and Cmd on macOS. Extra Shift or Alt does
    // not matter, but without the command modifier, or with another letter, the key is not
    // consumed and stays free for others.
    const struct
    {
        int key;
        int mods;
        bool consumed;
        int copies, pastes;
    } cases[] = {
        { 'C', Mods::commandModifier, true, 1, 0 },
        { 'C', Mods::commandModifier | Mods::shiftModifier, true, 1, 0 },
        { 'C', Mods::commandModifier | Mods::altModifier, true, 1, 0 },
        { 'V', Mods::commandModifier, true, 0, 1 },
        { 'C', 0, false, 0, 0 },
        { 'V', Mods::shiftModifier, false, 0, 0 },
        { 'X', Mods::commandModifier, false, 0, 0 },
    };

    for (const auto& c : cases)
    {
        editor.copies = editor.pastes = 0;
        // Built like a typed key: the key code is the capital letter, the text character the small
        // one.
        const juce::KeyPress key (c.key, Mods (c.mods), (juce::juce_wchar) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) c.key));
        EXPECT_EQ (editor.keyPressed (key, &editor), c.consumed) << key.getTextDescription();
        EXPECT_EQ (editor.copies, c.copies) << key.getTextDescription();
        EXPECT_EQ (editor.pastes, c.pastes) << key.getTextDescription();
    }
}

TEST (QuorvaneEditorCallbacks, PanelsThatAskToCloseAreRemoved)
{
    EditorFixture f;
    testsupport::FakeHelpDesktop desktop;
    ControlsProbe editor (f.processor);
    editor.setSize (400, 328);

    auto& overlay = editor.openHelpOverlay (desktop);
    editor.showInfoBanner (0xff9acd32, "notice", {}, 0, false);
    // A SafePointer turns null when its component is deleted, so it shows the deletion itself and
    // not just an emptied member.
    const juce::Component::SafePointer<juce::Component> banner (editor.infoBanner.get());

    // A change from the overlay closes the overlay only, and gives the tooltips back.
    overlay.sendChangeMessage();
    // sendChangeMessage() delivers later, through the message queue, so the overlay is still there
    // until messages are pumped.
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return editor.currentOverlay == nullptr; }, waitLimitMs));
    EXPECT_TRUE (editor.tooltipWindow.isEnabled());
    EXPECT_NE (banner, nullptr);

    // A change from somewhere else leaves the banner alone.
    juce::ChangeBroadcaster stranger;
    stranger.addChangeListener (&editor);
    // Delivered before the call returns, so the banner can be checked at once without pumping.
    stranger.sendSynchronousChangeMessage();
    EXPECT_NE (banner, nullptr);

    editor.infoBanner->sendChangeMessage();
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return banner == nullptr; }, waitLimitMs));
    EXPECT_EQ (editor.infoBanner, nullptr);
    EXPECT_EQ (editor.getIndexOfChildComponent (banner.getComponent()), -1);
    stranger.removeChangeListener (&editor);
}

TEST (QuorvaneEditorBanner, LimitedBannerClosesItselfAndAnUnlimitedOneStays)
{
    EditorFixture f;
    ControlsProbe editor (f.processor);
    editor.setSize (400, 328);

    // A time limit of 0 means none, so no timer is started and the banner stays until something
    // else removes it.
    editor.showInfoBanner (0xffcdff80, "stays", {}, 0, false);
    EXPECT_FALSE (editor.infoBanner->isTimerRunning());

    // 40 ms is enough to see the timer running and still ends quickly. This banner also takes the
    // place of the unlimited one.
    editor.showInfoBanner (0xffcdff80, "goes", {}, 40, false);
    EXPECT_TRUE (editor.infoBanner->isTimerRunning());
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return editor.infoBanner == nullptr; }, waitLimitMs));
}

TEST (QuorvaneEditorBanner, NewBannerReplacesTheShownOneAtOnce)
{
    EditorFixture f;
    ControlsProbe editor (f.processor);
    editor.uiScale = 1.25f;
    editor.toolbarHeight = 35;
    editor.setSize (500, 445);

    // The last argument ends up in `infoBannerClosesOnPrepare`. The second banner passes false,
    // which shows that the flag belongs to the banner on show and is not kept from the one before.
    editor.showInfoBanner (0xffcdff80, "first", {}, 6000, true);
    EXPECT_TRUE (editor.infoBannerClosesOnPrepare);
    const juce::Component::SafePointer<InfoBanner> first (editor.infoBanner.get());

    editor.showInfoBanner (0xff9acd32, "second", "updateNotificationBanner_download", 0, false);
    // No messages were pumped in between, so the first banner was deleted within the call and not
    // by its 6000 ms limit.
    EXPECT_EQ (first, nullptr);
    EXPECT_FALSE (editor.infoBannerClosesOnPrepare);

    // The toolbar strip over the full width, also after a resize; the scale reaches the banner.
    auto& banner = *editor.infoBanner;
    EXPECT_EQ (banner.getBounds(), Bounds (0, 0, 500, 35));
    EXPECT_EQ (banner.getScale(), 1.25f);
    // A new size makes JUCE call resized(), and that has to widen the banner along with the
    // editor. The height stays at `toolbarHeight`, which is already in scaled pixels.
    editor.setSize (620, 445);
    EXPECT_EQ (banner.getBounds(), Bounds (0, 0, 620, 35));

    // Behind the curtain, which stays always on top; in front of the toolbar.
    const int bannerIndex = editor.getIndexOfChildComponent (&banner);
    // Children with a higher index are drawn in front, so the banner has to lie between the preset
    // box and the curtain.
    EXPECT_LT (bannerIndex, editor.getIndexOfChildComponent (&editor.curtain));
    EXPECT_GT (bannerIndex, editor.getIndexOfChildComponent (&editor.presetComboBox));
    EXPECT_TRUE (banner.isVisible());
}

TEST (QuorvaneEditorMenus, MenuResultsReachOnlyALiveEditor)
{
    EditorFixture f;
    ControlsProbe editor (f.processor);
    juce::Label foreign;

    // The callback is static and gets its target as a component pointer, so it has to cope with a
    // null one and with a component that is no QuorvaneEditor.
    QuorvaneEditor::stateMenuCallback (5, nullptr);
    QuorvaneEditor::stateMenuCallback (5, &foreign);
    EXPECT_TRUE (editor.menuResults.empty());

    QuorvaneEditor::stateMenuCallback (5, &editor);
    // JUCE reports 0 when a menu is dismissed without a choice. It is passed on like any other
    // result, so the handler has to deal with it.
    QuorvaneEditor::stateMenuCallback (0, &editor);
    const std::vector<std::pair<int, juce::Component*>> expected { { 5, &editor }, { 0, &editor } };
    EXPECT_EQ (editor.menuResults, expected);
}

TEST (QuorvaneEditorTeardown, EndsTheFetchAndDeletesWhatItPresented)
{
    EditorFixture f;
    testsupport::LoopbackHttpServer silent ({});
    testsupport::FakeHelpDesktop desktop;

    // Counts successes and failures alike, since a cancelled request must not report either. It is
    // declared before the editor and so outlives it.
    struct Deliveries : AsyncUrl::Listener
    {
        int count = 0;
        void urlFinished (AsyncUrl*, const juce::String&) override { ++count; }
        void urlFailed (AsyncUrl*, const juce::String&) override { ++count; }
    } deliveries;

    // Held by pointer so that the test decides when the editor dies, with the processor, the
    // server and the help desktop still alive.
    auto editor = std::make_unique<ControlsProbe> (f.processor);
    editor->setSize (400, 328);
    editor->asyncUrl.addListener (&deliveries);
    ASSERT_TRUE (editor->asyncUrl.start (silent.url()));
    const juce::Component::SafePointer<juce::Component> overlay (&editor->openHelpOverlay (desktop));
    editor->showInfoBanner (0xffcdff80, "notice", {}, 0, false);
    const juce::Component::SafePointer<juce::Component> banner (editor->infoBanner.get());

    // Deletes the editor while the request, the overlay and the banner are all in place. Both
    // panels must be gone as soon as this returns, without any pumping.
    editor.reset();
    EXPECT_EQ (overlay, nullptr);
    EXPECT_EQ (banner, nullptr);

    // Nothing of the cancelled request arrives later.
    messagepump::pumpFor (100);
    EXPECT_EQ (deliveries.count, 0);
}
