// The editor base's dialog window and menus on a real X display.
#include "core/MessagePump.h"
#include "support/EditorFixture.h"
#include "support/GuiSnapshot.h"
#include "support/PopupMenus.h"
#include "support/SyntheticMouse.h"
#include "ui/framework/QuorvaneEditor.h"
#include "window/ActiveWindow.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::EditorFixture;
constexpr int waitLimitMs = 5000;

struct WindowProbe : testsupport::EditorMembers
{
    using EditorMembers::EditorMembers;

    /** On the desktop, so that its menus and dialogs have a window to belong to. */
    void putOnDesktop()
    {
        setBounds (200, 200, 400, 328);
        addToDesktop (0);
        setVisible (true);
    }
};

/** A dialog that notes how many dialog windows were on the desktop, its own included, when its
    window took it. */
struct NotingDialog : WindowOverlay
{
    NotingDialog() : WindowOverlay ("DIALOG") {}
    void setScale (float newScale) override
    {
        WindowOverlay::setScale (newScale);
        setSize ((int) (320.5f * newScale), (int) (110.5f * newScale));
    }
    void parentHierarchyChanged() override
    {
        if (getParentComponent() != nullptr && dialogWindowsWhenShown < 0)
            dialogWindowsWhenShown = countDialogWindows();
    }

    static int countDialogWindows()
    {
        int count = 0;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            count += dynamic_cast<ZEMDialog*> (desktop.getComponent (i)) != nullptr ? 1 : 0;
        return count;
    }

    int dialogWindowsWhenShown = -1;
};

NotingDialog& show (WindowProbe& editor)
{
    auto dialog = std::make_unique<NotingDialog>();
    auto& shown = *dialog;
    editor.showOverlayInDialog (std::move (dialog));
    return shown;
}
} // namespace

TEST (QuorvaneEditorWindow, ASecondDialogReplacesTheFirstBeforeItShows)
{
    EditorFixture f;
    WindowProbe editor (f.processor);
    editor.putOnDesktop();

    auto& first = show (editor);
    EXPECT_EQ (first.dialogWindowsWhenShown, 1);
    const juce::Component::SafePointer<juce::Component> firstWindow (editor.dialogWindow.get()), firstContent (&first);
    EXPECT_EQ (editor.dialogContent, &first);
    EXPECT_NE (first.getCachedComponentImage(), nullptr);
    EXPECT_TRUE (editor.dialogWindow->isCurrentlyModal());
    EXPECT_EQ (editor.dialogWindow->getName(), "DIALOG");

    auto& second = show (editor);
    EXPECT_EQ (firstWindow, nullptr);
    EXPECT_EQ (firstContent, nullptr);
    // Only its own window was on the desktop when the second took its overlay: never two.
    EXPECT_EQ (second.dialogWindowsWhenShown, 1);
    EXPECT_EQ (NotingDialog::countDialogWindows(), 1);
    EXPECT_EQ (editor.dialogContent, &second);
}

TEST (QuorvaneEditorWindow, DialogTitleBarFollowsTheScale)
{
    for (const auto& [scale, height] : { std::pair { 1.0f, 30 }, std::pair { 1.25f, 38 }, std::pair { 1.5f, 45 } })
    {
        EditorFixture f;
        WindowProbe editor (f.processor);
        editor.uiScale = scale;
        editor.putOnDesktop();
        auto& dialog = show (editor);
        EXPECT_EQ (editor.dialogWindow->getTitleBarHeight(), height) << scale;
        EXPECT_EQ (dialog.getScale(), scale);
    }
}

TEST (QuorvaneEditorWindow, ChangeMessagesCloseTheDialog)
{
    EditorFixture f;
    WindowProbe editor (f.processor);
    editor.putOnDesktop();

    // Its own content asking to close: the window goes, the banner stays.
    editor.showInfoBanner (0xffcdff80, "notice", {}, 0, false);
    show (editor).sendChangeMessage();
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return editor.dialogWindow == nullptr; }, waitLimitMs));
    EXPECT_EQ (editor.dialogContent, nullptr);
    EXPECT_NE (editor.infoBanner, nullptr);

    // The banner closing takes an open dialog with it.
    const juce::Component::SafePointer<juce::Component> content (&show (editor));
    editor.infoBanner->sendChangeMessage();
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return editor.infoBanner == nullptr; }, waitLimitMs));
    EXPECT_EQ (editor.dialogWindow, nullptr);
    EXPECT_EQ (editor.dialogContent, nullptr);
    EXPECT_EQ (content, nullptr);
}

TEST (QuorvaneEditorWindow, ClosingTheEditorDeletesItsDialogAndMenus)
{
    EditorFixture f;
    auto editor = std::make_unique<WindowProbe> (f.processor);
    editor->putOnDesktop();
    ASSERT_TRUE (testsupport::activate (*editor, waitLimitMs));

    // The preset box's state menu, open while the editor closes.
    auto& box = editor->presetComboBox;
    box.setBounds (66, 3, 214, 22);
    const juce::Point<float> at (20.0f, 12.0f);
    box.mouseDown (testsupport::mouseEventOn (box, at, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), at));
    ASSERT_TRUE (messagepump::pumpUntil ([] { return testsupport::findPopupMenuWindow() != nullptr; }, waitLimitMs));

    editor.reset();
    EXPECT_EQ (testsupport::findPopupMenuWindow(), nullptr);
    messagepump::pumpFor (100); // the menu's result finds no editor (checked under AddressSanitizer)

    // With a dialog open.
    editor = std::make_unique<WindowProbe> (f.processor);
    editor->putOnDesktop();
    const juce::Component::SafePointer<juce::Component> content (&show (*editor)), dialog (editor->dialogWindow.get());
    editor.reset();
    EXPECT_EQ (content, nullptr);
    EXPECT_EQ (dialog, nullptr);
    EXPECT_EQ (NotingDialog::countDialogWindows(), 0);
}

TEST (QuorvaneEditorWindow, ScaleChangeRescalesTheDialogAndItsOverlay)
{
    EditorFixture f;
    WindowProbe editor (f.processor);
    editor.putOnDesktop();
    auto& dialog = show (editor);

    for (const auto& [scale, titleBar] : { std::pair { 1.25f, 38 }, std::pair { 1.5f, 45 }, std::pair { 1.0f, 30 } })
    {
        editor.setUIScale (scale);
        EXPECT_EQ (editor.dialogWindow->getTitleBarHeight(), titleBar) << scale;
        EXPECT_EQ (dialog.getScale(), scale);
        EXPECT_EQ (dialog.getWidth(), (int) (320.5f * scale));
    }
}

TEST (QuorvaneEditorWindow, ContextMenuOfAClosedEditorDeliversNothing)
{
    EditorFixture f;
    auto editor = std::make_unique<WindowProbe> (f.processor);
    editor->putOnDesktop();
    ASSERT_TRUE (testsupport::activate (*editor, waitLimitMs));

    const juce::Point<float> at (200.0f, 200.0f);
    editor->mouseDown (testsupport::mouseEventOn (*editor, at, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), at));
    ASSERT_TRUE (messagepump::pumpUntil ([] { return testsupport::findPopupMenuWindow() != nullptr; }, waitLimitMs));

    editor.reset(); // dismisses the menu: its result finds no editor (checked under AddressSanitizer)
    messagepump::pumpFor (100);
    EXPECT_EQ (testsupport::findPopupMenuWindow(), nullptr);
}
