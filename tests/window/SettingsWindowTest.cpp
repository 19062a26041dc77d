// The preferences page opened from the toolbar on a real X display, and pictures of its
// sections.
#include "core/MessagePump.h"
#include "support/EditorFixture.h"
#include "support/GuiSnapshot.h"
#include "ui/framework/NameDialogs.h"
#include "ui/framework/SettingsOverlay.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::EditorFixture;

struct SettingsProbe : testsupport::EditorMembers
{
    explicit SettingsProbe (QuorvaneAudioProcessor& p) : EditorMembers (p)
    {
        // Stopped before the window exists, as the page is opened by the tests' own clicks and
        // messages.
        timerThread.stop();
        setBounds (200, 200, 400, 328);
        addToDesktop (0);
        setVisible (true);
    }

    /** Clicks the settings button and waits for the new page. */
    SettingsOverlay* openSettings()
    {
        // The content open before the click may itself be a settings page, so the type alone
        // cannot tell the new page from the old one. The wait therefore also asks that the old
        // content is deleted; with no dialog open, this pointer is null from the start. The result
        // of the wait is not passed on, so callers check the returned page.
        const juce::Component::SafePointer<juce::Component> before (dialogContent);
        settingsButton.triggerClick();
        messagepump::pumpUntil ([&] { return dynamic_cast<SettingsOverlay*> (dialogContent) != nullptr && before == nullptr; }, 5000);
        return dynamic_cast<SettingsOverlay*> (dialogContent);
    }
};
} // namespace

TEST (SettingsWindow, TheSettingsButtonOpensAFilledPageInPlaceOfADialog)
{
    EditorFixture f ({ { "sliderIncrement", "mode", "2" } });
    f.processor.prepareToPlay (48000.0, 512);
    SettingsProbe editor (f.processor);

    editor.handleStateMenuResult (PresetComboBox::saveAsNewUserPreset, &editor);
    // Gives the settings page a dialog to replace. The SafePointer outlives it and shows that it
    // was deleted, not just covered.
    const juce::Component::SafePointer<juce::Component> presetDialog (editor.dialogContent);
    ASSERT_NE (dynamic_cast<AddUserPresetOverlay*> (presetDialog.getComponent()), nullptr);

    auto* page = editor.openSettings();
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (presetDialog, nullptr);
    EXPECT_EQ (page->title, "SETTINGS");
    EXPECT_TRUE (page->invertButtonsToggle.getToggleState()); // mode 2
    EXPECT_FALSE (page->mouseToggle.getToggleState());
    EXPECT_TRUE (page->scale100Toggle.getToggleState());
    EXPECT_TRUE (page->velocityToggle.getToggleState());

    // Not a number: mode 0, the mouse picture on.
    f.config().setConfigValue ("sliderIncrement", "mode", "x");
    // The earlier page is deleted by this call, so the pointer has to be taken anew. The stored
    // text is changed before the click, since the new page reads it when it is built.
    page = editor.openSettings();
    ASSERT_NE (page, nullptr);
    EXPECT_TRUE (page->mouseToggle.getToggleState());

    // A requested latency the host has not taken yet (audio runs prepared) is the one shown.
    f.processor.requestLatency (777);
    // While the change is still pending, the 777 on the page can only come from the request and
    // not from a latency already in effect.
    ASSERT_TRUE (f.processor.getHostNews().isLatencyChangePending());
    page = editor.openSettings();
    ASSERT_NE (page, nullptr);
    EXPECT_TRUE (page->processingText.getText().startsWith ("Plugin Latency: 777 samples")) << page->processingText.getText();
}

TEST (SettingsWindow, PicturesOfEverySection)
{
    EditorFixture f;
    // Both values are stored before the page is opened. The time is the present one in
    // milliseconds since 1970, kept as text.
    f.config().setConfigValue ("last_update_check", "version", "1.2.0");
    f.config().setConfigValue ("last_update_check", "time", juce::String (juce::Time::currentTimeMillis()));
    SettingsProbe editor (f.processor);
    auto* page = editor.openSettings();
    ASSERT_NE (page, nullptr);

    testsupport::ContactSheet sheet ({ 1.0f, 1.5f });
    // One number picks both the row's name and the page to show, so sectionNames must stay in the
    // order showPage() counts in.
    for (const int section : { 0, 1, 2, 4, 5, 6, 7 })
        sheet.addRow (SettingsOverlay::sectionNames[(size_t) section], [&] (float scale) {
            // The same page object serves every picture, so scale and section are both set each
            // time and nothing is carried over from the picture before.
            page->setScale (scale);
            page->showPage (section);
            return testsupport::snapshot (*page);
        });
    sheet.write();
    // This is static and outlives the page, so it is put back to the first section for whichever
    // test opens the page next in this process.
    SettingsOverlay::lastPageIndex = 0;
}
