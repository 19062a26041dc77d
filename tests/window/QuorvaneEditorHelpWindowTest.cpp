// The editor base's inline help, its error box and its dialogs' close button on a real X
// display.
#include "core/MessagePump.h"
#include "support/EditorFixture.h"
#include "support/GuiSnapshot.h"
#include "support/PopupMenus.h"
#include "ui/framework/SharePresetOverlay.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::findAlertWindow;
using testsupport::EditorFixture;
// Upper bound in milliseconds for one wait; each wait in these tests also has a condition that can
// end it earlier.
constexpr int waitLimitMs = 5000;

struct HelpProbe : testsupport::EditorMembers
{
    explicit HelpProbe (QuorvaneAudioProcessor& p) : EditorMembers (p)
    {
        // The timer thread is stopped first, before the editor gets a window.
        timerThread.stop();
        setBounds (200, 200, 400, 328);
        addToDesktop (0);
        setVisible (true);
        // Takes the curtain out of the editor's children. The call only detaches it and deletes
        // nothing, as it must with a member object.
        removeChildComponent (&curtain);
    }

    void click (juce::Button& button)
    {
        // triggerClick() posts the click as a message instead of calling the button's listeners at
        // once. The queue is run here, so callers can check the click's effects as soon as this
        // returns.
        button.triggerClick();
        messagepump::dispatchPending();
    }
};
} // namespace

TEST (QuorvaneEditorHelpWindow, TheUndoRedoTipShowsBesideTheToolbar)
{
    EditorFixture f;
    HelpProbe editor (f.processor);
    editor.toFront (true);
    // isShowing() has to come first: for a window on the desktop it is true only when there is a
    // peer, so getPeer() is not null on the right-hand side.
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return editor.isShowing() && editor.getPeer()->isFocused(); }, waitLimitMs));

    editor.click (editor.helpButton);
    ASSERT_NE (editor.currentOverlay, nullptr);
    auto& tip = editor.currentOverlay->getTip();

    // The gap between the two buttons, followed while the window manager may still move the
    // window; the overlay's own timer polls the mouse.
    const juce::Rectangle<int> gap (editor.undoButton.getRight(), editor.undoButton.getY(),
                                    editor.redoButton.getX() - editor.undoButton.getRight(), editor.undoButton.getHeight());
    // In an empty gap the centre would not be a point between the buttons, and the mouse could
    // come to rest on one of them.
    ASSERT_FALSE (gap.isEmpty());
    ASSERT_TRUE (messagepump::pumpUntil ([&] {
        const auto centre = editor.localPointToGlobal (gap.getCentre());
        // The mouse is moved only when it is somewhere else, so that once it is on the centre it
        // stays at rest while the overlay polls it.
        if (juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt() != centre)
            juce::Desktop::setMousePosition (centre);
        return tip.isShowing();
    }, waitLimitMs));
    EXPECT_EQ (tip.titleText, "Undo/Redo");
    const auto onScreen = tip.getScreenBounds();
    // Screen y grows downwards, so a tip that starts at the gap's bottom edge or lower covers
    // neither the gap nor the mouse in it.
    EXPECT_GE (onScreen.getY(), editor.localPointToGlobal (gap.getBottomLeft()).getY());

    // The editor and the tip as the screen shows them, on grey where neither is.
    const auto editorArea = editor.getScreenBounds();
    // The picture's origin is this area's top left corner, so every screen position is drawn less
    // the area's own. If the editor is leftmost at x 200, the area starts at 190 and the editor is
    // drawn at x 10.
    const auto area = editorArea.getUnion (onScreen).expanded (10);
    juce::Image picture (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    {
        // The inner block destroys the Graphics before the picture is written, so that no drawing
        // is left pending in it.
        juce::Graphics g (picture);
        g.fillAll (juce::Colours::lightgrey);
        g.drawImageAt (testsupport::snapshot (editor), editorArea.getX() - area.getX(), editorArea.getY() - area.getY());
        g.setColour (juce::Colours::orange);
        // One pixel larger on each side, so that the outline runs around the gap and not over its
        // edge pixels.
        g.drawRect (editor.localAreaToGlobal (gap).translated (-area.getX(), -area.getY()).expanded (1));
        g.drawImageAt (testsupport::snapshot (tip), onScreen.getX() - area.getX(), onScreen.getY() - area.getY());
    }
    testsupport::writeArtefact (picture);
}

TEST (QuorvaneEditorHelpWindow, TheHelpErrorBoxClosesWithTheEditor)
{
    EditorFixture f;
    ASSERT_TRUE (f.data.folder().createDirectory());
    // The text ends inside an open array, so it cannot be parsed as JSON.
    ASSERT_TRUE (f.data.file ("ZEM Orvane_help.json").replaceWithText ("{\"help\": ["));

    auto editor = std::make_unique<HelpProbe> (f.processor);
    editor->click (editor->helpButton);
    ASSERT_TRUE (messagepump::pumpUntil ([] { return findAlertWindow ("Help.json Error") != nullptr; }, waitLimitMs));
    // A SafePointer turns null when its component is deleted, which tells a deleted box from one
    // that is only hidden. The search by title at the end also rules out a second box.
    const juce::Component::SafePointer<juce::Component> box (findAlertWindow ("Help.json Error"));

    editor.reset();
    EXPECT_EQ (box, nullptr);
    EXPECT_EQ (findAlertWindow ("Help.json Error"), nullptr);
}

TEST (QuorvaneEditorHelpWindow, TheDialogsCloseButtonDeletesItsOverlay)
{
    EditorFixture f;
    HelpProbe editor (f.processor);
    editor.handleStateMenuResult (PresetComboBox::shareState, &editor);
    ASSERT_NE (dynamic_cast<SharePresetOverlay*> (editor.dialogContent), nullptr);
    const juce::Component::SafePointer<juce::Component> content (editor.dialogContent), window (editor.dialogWindow.get());

    // No messages are pumped after this, so the window and its content must be gone when the call
    // returns. Both SafePointers were taken beforehand, because the editor's own pointers are
    // cleared as well.
    editor.dialogWindow->closeButtonPressed();
    EXPECT_EQ (window, nullptr);
    EXPECT_EQ (content, nullptr);
    EXPECT_EQ (editor.dialogWindow, nullptr);
    EXPECT_EQ (editor.dialogContent, nullptr);
}
