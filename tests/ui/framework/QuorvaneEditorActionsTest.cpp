// The editor base carrying out the commands of its overlays, without a display: the dialog or
// page that sent a command stands in the dialog slot without a window.
#include "framework/presets/ParamController.h"
#include "support/EditorFixture.h"
#include "support/FakePlatformServices.h"
#include "support/FakeSettingsPage.h"
#include "support/HostCounter.h"
#include "ui/framework/MakerAddresses.h"
#include "ui/framework/NameDialogs.h"
#include "ui/framework/PresetConfirmations.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::EditorFixture;
using testsupport::FakeSettingsPage;
using testsupport::HostCounter;

// Editor base for the command tests. The update check and the mouse settings are only counted and
// their base versions do not run, while scale changes are recorded and then carried out.
struct ActionProbe : testsupport::EditorMembers
{
    using EditorMembers::mouseSettingsChanged;

    explicit ActionProbe (QuorvaneAudioProcessor& p) : EditorMembers (p)
    {
        // Without the frame thread no frame runs beside the test body. A test that needs a frame
        // calls frameCallback() itself, and only the frame rate test sets the thread going again.
        timerThread.stop();
        // The base constructor has already run here, so the fake is put in afterwards. From then
        // on an address the editor opens ends up in `platform.openedAddresses`.
        platformServices = &platform;
    }
    // The overlay in the slot is a local of the test and not the editor's. This body runs before
    // the base destructor, which therefore finds the slot empty.
    ~ActionProbe() override { dialogContent = nullptr; }

    testsupport::FakePlatformServices platform;
    // Scales in the order they were requested. An empty list means no scale command got through.
    std::vector<float> scales;
    int updateChecks = 0, mouseSettingsApplied = 0;

    // Records first and then forwards, so a test can check both the sequence of requests and the
    // resulting `uiScale`.
    void setUIScale (float s) override
    {
        scales.push_back (s);
        EditorMembers::setUIScale (s);
    }
    void startUpdateCheck() override { ++updateChecks; }
    void applyMouseSettings (int, int, int) override { ++mouseSettingsApplied; }

    /** Puts `overlay` in the dialog slot as the presentation would, without a window. */
    void inSlot (WindowOverlay* overlay) { dialogContent = overlay; }
};

// Reads the plain value, not the normalised one: a sensitivity of 150 comes back as 150.0.
double global (QuorvaneAudioProcessor& processor, int index)
{
    return processor.getGlobalSettings().getParameter (index).getValue();
}

juce::File globalFile (QuorvaneAudioProcessor& processor)
{
    return juce::File (processor.getGlobalSettings().getFilePath());
}

// Gives a negative number once every user slot is taken, which is what ends the filling loop in
// AddUserPresetTakesTheFirstFreeSlot.
int firstFreeUserSlot (ParamController& controller)
{
    return controller.getManager().findFreeUserSlot (controller.getConfigFileName());
}
} // namespace

// The slider value is cut to a whole rate of at least 5, and the interval is 1000 divided by that
// rate, also cut. So 1 becomes 5 and 200 ms, 30 gives 33 ms, and 59.9 becomes 59, where 1000 / 59
// = 16.9 gives 16 ms.
TEST (QuorvaneEditorActions, FrameRateRestartsTheFrameThread)
{
    EditorFixture f;
    ActionProbe editor (f.processor);
    FakeSettingsPage page;
    editor.inSlot (&page);

    const struct
    {
        double slider;
        int rate, intervalMs;
    } cases[] = { { 1, 5, 200 }, { 25, 25, 40 }, { 30, 30, 33 }, { 100, 100, 10 }, { 59.9, 59, 16 } };
    for (const auto& c : cases)
    {
        page.frameRate = c.slider;
        editor.actionListenerCallback ("changeSettings_framerate");
        EXPECT_EQ (editor.framesPerSecond, c.rate) << c.slider;
        EXPECT_EQ (editor.timerThread.intervalMs, c.intervalMs) << c.slider;
        EXPECT_TRUE (editor.timerThread.isThreadRunning());
    }
    // The commands above started the thread again, so it is stopped before the page and the editor
    // are destroyed.
    editor.timerThread.stop();
}

// The message carries no number; the editor reads `scaleFactor` from the page in the slot each
// time. Two different values show that the second command does not reuse the first one's scale.
TEST (QuorvaneEditorActions, ScaleComesFromThePage)
{
    EditorFixture f;
    ActionProbe editor (f.processor);
    FakeSettingsPage page;
    editor.inSlot (&page);

    page.scaleFactor = 1.5f;
    editor.actionListenerCallback ("changeSettings_scale");
    page.scaleFactor = 1.0f;
    editor.actionListenerCallback ("changeSettings_scale");
    EXPECT_EQ (editor.scales, (std::vector<float> { 1.5f, 1.0f }));
    EXPECT_EQ (editor.uiScale, 1.0f);
}

// The command itself only stores the mode and raises `mouseSettingsChanged`. Applying the settings
// is left to the next frameCallback().
TEST (QuorvaneEditorActions, IncrementModeIsStoredAndAppliedAtTheNextFrame)
{
    EditorFixture f;
    ActionProbe editor (f.processor);
    FakeSettingsPage page;
    editor.inSlot (&page);
    // One frame runs first, so anything a fresh editor applies on its first frame is already in
    // `appliedBefore` and cannot be taken for the effect of the commands.
    editor.frameCallback();
    const int appliedBefore = editor.mouseSettingsApplied;

    // A mouse picture stores "0", none stores "1". The last pair repeats the one before it, so the
    // flag must rise even when the stored mode stays the same.
    for (const auto& [picture, stored] : { std::pair { true, "0" }, std::pair { false, "1" }, std::pair { false, "1" } })
    {
        page.mousePicture = picture;
        // No frame runs between the commands, so the flag would stay up from the pass before and
        // the check below would prove nothing.
        editor.mouseSettingsChanged = false;
        editor.actionListenerCallback ("changeSettings_sliderIncrementMode");
        EXPECT_EQ (f.value ("sliderIncrement", "mode"), stored);
        EXPECT_TRUE (editor.mouseSettingsChanged);
    }
    editor.frameCallback();
    // Three commands before one frame lead to a single application, not three.
    EXPECT_EQ (editor.mouseSettingsApplied, appliedBefore + 1);
}

TEST (QuorvaneEditorActions, GlobalSettingsAreSetAndGlobalConfWritten)
{
    EditorFixture f;
    ActionProbe editor (f.processor);
    FakeSettingsPage page;
    editor.inSlot (&page);
    const auto file = globalFile (f.processor);
    ASSERT_TRUE (file.existsAsFile());

    // Unchanged values still write the file.
    const struct
    {
        const char* message;
        std::function<void()> setUp;
        // Each pair is a global parameter index and the plain value it must hold afterwards. The
        // update check command sets two parameters together, so both are listed.
        std::vector<std::pair<int, double>> expected;
    } cases[] = {
        { "changeSettings_sliderMode", [&] { page.linear = false; }, { { GlobalParamList::sliderMode, 0.0 } } },
        { "changeSettings_sliderMode", [&] { page.linear = true; }, { { GlobalParamList::sliderMode, 1.0 } } },
        { "changeSettings_mouseSensitivity", [&] { page.sensitivity = 150.7; }, { { GlobalParamList::mouseSensitivity, 150.0 } } },
        { "changeSettings_checkForUpdate", [&] { page.checkForUpdate = true; },
          { { GlobalParamList::checkForUpdate, 1.0 }, { GlobalParamList::showUpdateNotifications, 1.0 } } },
        { "changeSettings_checkForUpdate", [&] { page.checkForUpdate = false; },
          { { GlobalParamList::checkForUpdate, 0.0 }, { GlobalParamList::showUpdateNotifications, 0.0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        // Changes the page that is already in the slot, so it has to run before the command reads
        // it.
        c.setUp();
        // With the file gone, its existence after the command proves a new write, even where the
        // value was already the same.
        ASSERT_TRUE (file.deleteFile());
        editor.actionListenerCallback (c.message);
        EXPECT_TRUE (file.existsAsFile());
        // The tolerance of 0.001 is tight enough to tell the expected 150 from the slider's 150.7,
        // so a sensitivity that was not cut to a whole number would fail.
        for (const auto& [index, value] : c.expected)
            EXPECT_NEAR (global (f.processor, index), value, 1.0e-3) << index;
    }
}

// The setting lives in two places, the processor's flag and the "yes" or "no" in the
// configuration, and both have to follow the page in either direction.
TEST (QuorvaneEditorActions, HighestQualityRenderingSetsTheFlagAndTheConfiguration)
{
    EditorFixture f;
    ActionProbe editor (f.processor);
    FakeSettingsPage page;
    editor.inSlot (&page);

    for (const bool on : { true, false })
    {
        page.highestQuality = on;
        editor.actionListenerCallback ("changeSettings_useHighestQualityRendering");
        EXPECT_EQ (f.processor.isHighestQualityRendering(), on);
        EXPECT_EQ (f.value ("rendering", "always_highest_quality"), on ? "yes" : "no");
    }
}

// The page's values all differ from the editor's starting state (scale 1.5, rate 60, highest
// quality on), so a command that got through by mistake would show in the checks at the end.
TEST (QuorvaneEditorActions, SettingsNeedThePageInTheSlot)
{
    EditorFixture f;
    ActionProbe editor (f.processor);
    AddUserPresetOverlay presetDialog ("CREATE USER PRESET", &f.config());
    FakeSettingsPage page;
    page.scaleFactor = 1.5f;
    page.frameRate = 60.0;
    page.highestQuality = true;
    const auto storedQuality = f.value ("rendering", "always_highest_quality");

    // First an empty slot, then one holding an overlay of the wrong type. The casts give both
    // elements the one type that the braced list needs.
    for (auto* overlay : { (WindowOverlay*) nullptr, (WindowOverlay*) &presetDialog })
    {
        editor.inSlot (overlay);
        for (const auto* message : { "changeSettings_scale", "changeSettings_framerate", "changeSettings_sliderIncrementMode",
                                     "changeSettings_useHighestQualityRendering" })
            editor.actionListenerCallback (message);
    }

    // Near misses of a real command with the page in place.
    editor.inSlot (&page);
    // A command has to match in full: letter case, a trailing space and a bare prefix each make it
    // unknown.
    for (const auto* message : { "ChangeSettings_scale", "changeSettings_scale ", "changeSettings_", "changeSettings_Scale" })
        editor.actionListenerCallback (message);

    EXPECT_TRUE (editor.scales.empty());
    // 25 is the rate the editor started with; the page would have given 60.
    EXPECT_EQ (editor.framesPerSecond, 25);
    EXPECT_FALSE (f.processor.isHighestQualityRendering());
    EXPECT_EQ (f.value ("rendering", "always_highest_quality"), storedQuality);
}

TEST (QuorvaneEditorActions, AddUserPresetTakesTheFirstFreeSlot)
{
    EditorFixture f;
    ActionProbe editor (f.processor);
    HostCounter host (f.processor);
    AddUserPresetOverlay dialog ("CREATE USER PRESET", &f.config());
    dialog.presetName = "Warm";
    editor.inSlot (&dialog);

    // Read before the command, because adding the preset fills this slot and the next search would
    // give another one.
    const int slot = firstFreeUserSlot (f.config());
    editor.actionListenerCallback ("addUserPresetOverlay_add");
    EXPECT_EQ (f.config().getSelectedSlot(), slot);
    EXPECT_EQ (f.config().getPresetName (slot), "Warm");
    EXPECT_EQ (host.refreshes, 1);

    // Every slot taken: nothing changes and nothing is shown.
    for (int free; (free = firstFreeUserSlot (f.config())) >= 0;)
        ASSERT_TRUE (f.config().addUserPreset (free, "P" + juce::String (free)));
    // Taken after the loop has filled the slots, so the comparison covers only what the command
    // writes.
    const auto store = juce::File (f.config().getConfigFilePath()).loadFileAsString();
    const int selected = f.config().getSelectedSlot();
    // Adding a preset may already have been counted, so the count starts again for the refused
    // command.
    host.refreshes = 0;
    editor.actionListenerCallback ("addUserPresetOverlay_add");
    EXPECT_EQ (juce::File (f.config().getConfigFilePath()).loadFileAsString(), store);
    EXPECT_EQ (f.config().getSelectedSlot(), selected);
    EXPECT_EQ (host.refreshes, 0);
    EXPECT_EQ (editor.dialogWindow, nullptr);
    EXPECT_EQ (editor.infoBanner, nullptr);
}

TEST (QuorvaneEditorActions, OverwriteRenamesOnlyADifferentName)
{
    EditorFixture f;
    const int slot = firstFreeUserSlot (f.config());
    ASSERT_TRUE (f.config().addUserPreset (slot, "Warm"));
    ActionProbe editor (f.processor);
    HostCounter host (f.processor);

    OverwriteUserPresetOverlay dialog ("OVERWRITE USER PRESET", &f.config());
    // The dialog is built after the preset was added and aims at that preset's slot. The checks
    // below rely on it.
    ASSERT_EQ (dialog.slotIndex, slot);
    editor.inSlot (&dialog);

    // The same name: saved, no rename step, no refresh.
    const auto& history = f.config().getUndoHistory();
    const int stepBefore = history.getCurrent();
    dialog.presetName = "Warm";
    editor.actionListenerCallback ("overwriteUserPresetOverlay_add");
    EXPECT_EQ (history.getCurrent(), stepBefore);
    EXPECT_EQ (host.refreshes, 0);
    EXPECT_EQ (f.config().getPresetName (slot), "Warm");

    // Letter case alone is a different name.
    dialog.presetName = "WARM";
    editor.actionListenerCallback ("overwriteUserPresetOverlay_add");
    EXPECT_EQ (f.config().getPresetName (slot), "WARM");
    // The rename is an undo step of its own, unlike the plain save above, which left the history
    // where it was.
    EXPECT_NE (history.getCurrent(), stepBefore);
    EXPECT_EQ (host.refreshes, 1);

    // Only the overwrite dialog may overwrite; the create dialog's command creates.
    AddUserPresetOverlay create ("CREATE USER PRESET", &f.config());
    // A name that differs from the stored one, so a wrong overwrite would be visible in the slot.
    create.presetName = "Other";
    editor.inSlot (&create);
    editor.actionListenerCallback ("overwriteUserPresetOverlay_add");
    EXPECT_EQ (f.config().getPresetName (slot), "WARM");
}

TEST (QuorvaneEditorActions, DefaultPresetCommandsNeedNoDialog)
{
    EditorFixture f;
    ActionProbe editor (f.processor);
    auto& trim = f.config().getManager().getParameter (0);
    const double factory = trim.getValue();
    // Goes to the end of the range farther from the current value, so the change is real wherever
    // the factory value lies: a normalised 0.7 goes to 0, a 0.3 goes to 1.
    f.processor.setParameterFromEditor (0, trim.getNormalisedValue() > 0.5f ? 0.0f : 1.0f);
    const double changed = trim.getValue();
    ASSERT_NE (changed, factory);

    // The default takes the changed value, then returns to the factory's.
    editor.actionListenerCallback ("overwriteDefaultPresetOverlay_overwrite");
    EXPECT_EQ (f.config().getSelectedSlot(), 0);
    // Leaving the slot and coming back loads the stored preset, so the check sees what was saved
    // and not just the live value.
    f.config().selectPreset (1);
    f.config().selectPreset (0);
    EXPECT_EQ (trim.getValue(), changed);

    // Attached only now, so the values counted come from the revert and not from the preset
    // changes above.
    HostCounter host (f.processor);
    editor.actionListenerCallback ("revertDefaultPresetOverlay_revert");
    EXPECT_EQ (trim.getValue(), factory);
    EXPECT_GT (host.values, 0); // synced to the host
}

TEST (QuorvaneEditorActions, UpdateCommandsAndIgnoredStrings)
{
    EditorFixture f;
    ActionProbe editor (f.processor);

    editor.actionListenerCallback ("infoOverlay_checkForUpdate");
    EXPECT_EQ (editor.updateChecks, 1);
    editor.actionListenerCallback ("updateNotificationBanner_download");
    EXPECT_EQ (editor.platform.openedAddresses, juce::StringArray (makeraddresses::productPage));

    // The rename dialog renames by itself; a delete confirmation needs the delete dialog.
    AddUserPresetOverlay create ("CREATE USER PRESET", &f.config());
    editor.inSlot (&create);
    // Taken with the create dialog in the slot, so the comparison afterwards covers only the
    // ignored strings.
    const auto state = editor.makeStateCode();
    const int selected = f.config().getSelectedSlot();
    for (const auto* message : { "editInstanceNamerOverlay_rename", "deleteUserPresetOverlay_delete", "", "unknown",
                                 "infoOverlay_checkforupdate", "updateNotificationBanner_download " })
        editor.actionListenerCallback (message);
    // The totals are still those of the two real commands above, although two of the strings
    // differ from them only in letter case or a trailing space.
    EXPECT_EQ (editor.updateChecks, 1);
    EXPECT_EQ (editor.platform.openedAddresses.size(), 1);
    EXPECT_EQ (editor.makeStateCode(), state);
    EXPECT_EQ (f.config().getSelectedSlot(), selected);
}
