/*
 * Constructs the editor base against a prepared configuration and checks what the construction
 * leaves behind: stored defaults, versions, scale, frame rate, preset list, toolbar and look. A
 * case that needs stored values seeds them through the EditorFixture before it creates an
 * EditorProbe on the fixture's processor, because the constructor is what reads, replaces and
 * writes them back. The assertions then compare the editor's members with the configuration read
 * through the same fixture. The fixture is declared first so that it outlives the editor using its
 * processor. Frames and combo-box notices arrive through the message loop, so a test that counts
 * them has to pump it.
 */
#include "core/MessagePump.h"
#include "support/EditorFixture.h"
#include "ui/framework/QuorvaneEditor.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
/** The editor base with its members in view and its frames and preset-box changes counted. */
struct EditorProbe : testsupport::EditorMembers
{
    using EditorMembers::EditorMembers;

    // Both overrides count without calling the base, so frames that arrive during a test do none
    // of the base editor's own work and leave its state as the constructor set it.
    int frames = 0;
    int comboChanges = 0;
    void frameCallback() override { ++frames; }
    void comboBoxChanged (juce::ComboBox*) override { ++comboChanges; }
};

using testsupport::EditorFixture;

/** The separators of a combo box's list and the items before the first one. */
std::pair<int, int> separatorsAndItemsBefore (juce::ComboBox& box)
{
    int separators = 0, itemsBefore = 0;
    // The root menu is walked because a ComboBox leaves separators out of its own item count.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
    {
        // Items behind the first separator are counted nowhere: eight items, a separator and
        // twenty more give { 1, 8 }, while eight items alone give { 0, 8 }.
        if (it.getItem().isSeparator)
            ++separators;
        else if (separators == 0)
            ++itemsBefore;
    }
    return { separators, itemsBefore };
}
} // namespace

TEST (QuorvaneEditor, FreshConfigurationGetsTheDefaults)
{
    EditorFixture f;
    EditorProbe editor (f.processor);

    EXPECT_EQ (f.value ("ui_scale", "scale"), "1.0");
    EXPECT_EQ (f.value ("refreshRate", "fps"), "25");
    EXPECT_EQ (f.value ("current_version", "version"), "1.1.1");
    EXPECT_EQ (f.value ("last_update_check", "version"), "1.1.1");
    EXPECT_EQ (editor.latestVersion, "1.1.1");
    EXPECT_EQ (editor.uiScale, 1.0f);
    EXPECT_EQ (editor.framesPerSecond, 25);
    // 1000 ms divided by 25 frames per second.
    EXPECT_EQ (editor.timerThread.intervalMs, 40);
    EXPECT_TRUE (editor.timerThread.isThreadRunning());
    EXPECT_TRUE (frames::isLive (&editor));
    // The editor does not size itself: the product editor does.
    EXPECT_TRUE (editor.getBounds().isEmpty());
}

TEST (QuorvaneEditor, StoredVersionsAreReconciledWithTheRunningOne)
{
    // A null `reported` leaves the key unwritten, which is a different case from a stored empty
    // text.
    const struct
    {
        const char* current;
        const char* reported;
        const char* latest;
        const char* reportedAfter;
    } cases[] = {
        { "1.1.1", "1.2.0", "1.2.0", "1.2.0" },
        // A new running version forgets what was reported to the previous one.
        { "1.0.9", "1.2.0", "1.1.1", "1.1.1" },
        // Nothing reported yet: the latest version is unknown until an update check.
        { "1.1.1", nullptr, "", "<absent>" },
    };

    for (const auto& c : cases)
    {
        // The versions have to be stored before the editor exists, since its constructor
        // reconciles them.
        EditorFixture f ({ { "current_version", "version", c.current } });
        if (c.reported != nullptr)
            f.config().setConfigValue ("last_update_check", "version", c.reported);

        EditorProbe editor (f.processor);
        EXPECT_EQ (editor.latestVersion, c.latest) << c.current;
        EXPECT_EQ (f.value ("current_version", "version"), "1.1.1");
        // "<absent>" is what the fixture gives for a missing key, so the last row also shows that
        // the constructor does not create the entry. It does so on a fresh configuration, where
        // current_version is missing as well.
        EXPECT_EQ (f.value ("last_update_check", "version"), c.reportedAfter) << c.current;
    }
}

TEST (QuorvaneEditor, StoredScaleAndFrameRateTexts)
{
    // A comma counts as a decimal point, and the result is held between 1.0 and 1.5: "2" falls to
    // 1.5 and "0.5" rises to 1.0. Text that is no number, "nan" included, gives 1.0. The expected
    // scales are exact in binary, so comparing floats with EXPECT_EQ holds.
    for (const auto& [text, scale] : { std::pair { "1,25", 1.25f }, { "1.25", 1.25f }, { "2", 1.5f }, { "0.5", 1.0f }, { "abc", 1.0f },
                                       { "1.5", 1.5f }, { "nan", 1.0f } })
        EXPECT_EQ (QuorvaneEditor::uiScaleFromText (text), scale) << text;

    // Rates are held between 5 and 100, but not symmetrically: zero, small numbers and text
    // without a number give 5, while negative numbers give 100, as do numbers too large for an int
    // in either direction.
    for (const auto& [text, fps] : { std::pair { "0", 5 }, { "3", 5 }, { "abc", 5 }, { "5", 5 }, { "6", 6 }, { "99", 99 }, { "100", 100 },
                                     { "250", 100 }, { "-1", 100 }, { "99999999999", 100 }, { "-99999999999", 100 } })
        EXPECT_EQ (QuorvaneEditor::frameRateFromText (text), fps) << text;

    // The interval is 1000 divided by the limited rate, with the fraction cut off: 6 gives 166, 99
    // gives 10, "abc" becomes 5 and gives 200, "-1" becomes 100 and gives 10.
    const struct
    {
        const char* scaleText;
        const char* fpsText;
        float scale;
        const char* storedScale;
        int intervalMs;
    } editors[] = {
        { "1,25", "6", 1.25f, "1,25", 166 },
        // An empty scale is replaced by "1.0".
        { "", "99", 1.0f, "1.0", 10 },
        { "abc", "abc", 1.0f, "abc", 200 },
        { "2", "-1", 1.5f, "2", 10 },
    };

    for (const auto& e : editors)
    {
        EditorFixture f ({ { "ui_scale", "scale", e.scaleText }, { "refreshRate", "fps", e.fpsText } });
        EditorProbe editor (f.processor);
        EXPECT_EQ (editor.uiScale, e.scale) << e.scaleText;
        // Limiting applies to the editor's scale and not to the stored text: "2" and "abc" stay in
        // the configuration although the editor runs at 1.5 and 1.0.
        EXPECT_EQ (f.value ("ui_scale", "scale"), e.storedScale);
        EXPECT_EQ (editor.timerThread.intervalMs, e.intervalMs) << e.fpsText;
    }
}

TEST (QuorvaneEditor, PresetBoxListsFactoryAndUserSlots)
{
    EditorFixture f;
    {
        auto& controller = f.config();
        // The slots are changed directly in the manager, so the controller's lock is held
        // meanwhile. The block releases it before the editor is constructed.
        const juce::ScopedLock lock (controller.getLock());
        auto& manager = controller.getManager();
        // Slots count from zero and the first eight are factory slots, so 8 and 9 are the first
        // two user slots.
        manager.slots[8].inUse = true;
        manager.slots[8].name = "Warm";
        manager.slots[9].inUse = true;
        manager.slots[9].name = {};
        manager.currentSlot = 8;
    }

    EditorProbe editor (f.processor);
    auto& box = editor.presetComboBox;
    // Eight factory slots and twenty user slots; a user slot that is not in use is listed too.
    ASSERT_EQ (box.getNumItems(), 28);
    for (int i = 0; i < 28; ++i)
    {
        // Item ids are the slot index plus one, because a ComboBox uses id 0 for "nothing
        // selected".
        EXPECT_EQ (box.getItemId (i), i + 1);
        // Enabled are the eight factory slots and the two user slots marked as in use above; the
        // other eighteen are greyed out.
        EXPECT_EQ (box.isItemEnabled (i + 1), i < 10) << i;
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (box.getItemText (i), f.config().getPresetName (i));
    EXPECT_EQ (box.getItemText (8), "Warm");
    // A slot in use without a name is shown as "N/A" and can still be chosen.
    EXPECT_EQ (box.getItemText (9), "N/A");
    // Slot 8 is the current one, hence id 9.
    EXPECT_EQ (box.getSelectedId(), 9);
    EXPECT_EQ (separatorsAndItemsBefore (box), std::make_pair (1, 8));

    // The initial selection tells no one.
    messagepump::dispatchPending();
    // A ComboBox can deliver its change notices asynchronously, so the count means something only
    // after the pending messages have run.
    EXPECT_EQ (editor.comboChanges, 0);

    // Without user slots the factory slots stand alone.
    juce::ComboBox factoryOnly;
    QuorvaneEditor::listPresetSlots (factoryOnly, f.config(), 0);
    EXPECT_EQ (factoryOnly.getNumItems(), 8);
    EXPECT_EQ (separatorsAndItemsBefore (factoryOnly), std::make_pair (0, 8));
}

TEST (QuorvaneEditor, ToolbarButtonsCurtainAndParameters)
{
    EditorFixture f;
    auto& parameters = f.config().getManager();
    // Cleared beforehand so that the bits found at the end of the test can only have been set
    // after this point, by constructing the editor.
    for (int i = 0; i < parameters.getCount(); ++i)
        parameters.getParameter (i).testAndClearChangeBits (Parameter::editorChange);

    EditorProbe editor (f.processor);

    // The single-character texts are code points from Unicode's private use area, so what they
    // look like depends on the font.
    const struct
    {
        juce::Button& button;
        juce::String text;
        const char* tooltip;
    } cases[] = {
        { editor.undoButton, juce::String::charToString (0xf060), "" },
        { editor.redoButton, juce::String::charToString (0xf061), "" },
        { editor.helpButton, juce::String::charToString (0xf128), "" },
        { editor.settingsButton, juce::String::charToString (0xf013), "" },
        { editor.productPageButton, juce::String::charToString (0xf13e), "" },
        { editor.previousPresetButton, juce::String::charToString (0xf0d8), "" },
        { editor.nextPresetButton, juce::String::charToString (0xf0d7), "" },
        { editor.stateAButton, "", "State A" },
        { editor.stateBButton, "", "State B" },
        { editor.copyAToBButton, "A > B", "Copy A to B" },
        { editor.copyBToAButton, "A < B", "Copy B to A" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.button.getButtonText(), c.text) << c.tooltip;
        EXPECT_EQ (c.button.getTooltip(), c.tooltip);
        // Both state buttons and both copy buttons are visible at this point. Showing one state at
        // a time is the work of the base's frameCallback, which the probe replaces.
        EXPECT_TRUE (c.button.isVisible());
        EXPECT_EQ (c.button.getParentComponent(), &editor);
    }
    EXPECT_EQ (editor.helpButton.findColour (juce::TextButton::textColourOnId), juce::Colour (0xffffa500));
    EXPECT_TRUE (editor.curtain.isAlwaysOnTop());
    // The last child is drawn in front of its siblings. Being always on top keeps the curtain
    // there when ordinary children, such as the help overlay, are added later.
    EXPECT_EQ (editor.getIndexOfChildComponent (&editor.curtain), editor.getNumChildComponents() - 1);

    // The first frame finds every parameter changed for the editor.
    for (int i = 0; i < parameters.getCount(); ++i)
        EXPECT_TRUE (parameters.getParameter (i).testChangeBits (Parameter::editorChange)) << i;
}

TEST (QuorvaneEditor, FramesReachALiveEditorOnly)
{
    // 100 frames per second is the highest rate, one frame every 10 ms, which keeps the wait short
    // and makes it likely that frames are queued when the editor goes.
    EditorFixture f ({ { "refreshRate", "fps", "100" } });
    // Held by pointer so that the editor can be destroyed in the middle of the test while the
    // fixture lives on.
    auto editor = std::make_unique<EditorProbe> (f.processor);
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return editor->frames >= 3; }, 5000));
    // Kept as a number: the set of live editors is asked about an address whose editor is gone.
    const auto address = reinterpret_cast<std::uintptr_t> (static_cast<const FrameTarget*> (editor.get()));
    editor.reset(); // frames still queued run nothing (checked under AddressSanitizer)
    EXPECT_FALSE (frames::isLive (reinterpret_cast<const FrameTarget*> (address)));
    // Five frame intervals, so that frames queued before the reset are dispatched now, while the
    // editor's memory is already released.
    messagepump::pumpFor (50);
}

TEST (QuorvaneEditor, TheEditorsLookIsItsOwnAndTheProcessDefaultStaysAsItWas)
{
    EditorFixture f;
    // Taken before an editor exists, as the reference for the comparisons during its life and
    // after its destruction.
    auto& processDefault = juce::LookAndFeel::getDefaultLookAndFeel();
    {
        EditorProbe editor (f.processor);
        EXPECT_EQ (&editor.getLookAndFeel(), &editor.lookAndFeelOverlay);
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &processDefault);

        // A host's window around the editor keeps its own look.
        juce::DocumentWindow hostWindow ("host", juce::Colours::grey, juce::DocumentWindow::allButtons, false);
        // Non-owned because the editor lives on the stack; the window must not delete it.
        hostWindow.setContentNonOwned (&editor, true);
        EXPECT_EQ (&hostWindow.getLookAndFeel(), &processDefault);
        // A component without a look of its own takes its parent's, so this would fail after the
        // move into the window if the editor relied on inheriting one.
        EXPECT_EQ (&editor.getLookAndFeel(), &editor.lookAndFeelOverlay);
        hostWindow.clearContentComponent();
    }
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &processDefault);
}
