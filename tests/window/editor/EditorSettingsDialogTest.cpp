// The Settings dialog of the main editor in a desktop window with the system's title bar, as the
// Standalone application shows it, through UI scale changes made on the dialog's own page: centred
// on the editor and painted over all of its new size.
#include "core/MessagePump.h"
#include "support/GuiSnapshot.h"
#include "support/SyntheticMouse.h"
#include "ui/framework/SettingsOverlay.h"
#include "ui/framework/ZEMDialog.h"
#include "window/ScreenGrab.h"
#include "window/editor/ScriptedEditorFixture.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::EditorTest;

struct SettingsEditor : ZemOrvaneTwAudioProcessorEditor
{
    using ZemOrvaneTwAudioProcessorEditor::ZemOrvaneTwAudioProcessorEditor;
    using QuorvaneEditor::dialogContent;
    using QuorvaneEditor::dialogWindow;
    using QuorvaneEditor::settingsButton;
    using QuorvaneEditor::uiScale;

    /** Clicks the settings button and waits for the page. */
    SettingsOverlay* openSettings()
    {
        settingsButton.triggerClick();
        messagepump::pumpUntil ([this] { return dynamic_cast<SettingsOverlay*> (dialogContent) != nullptr; }, 5000);
        return dynamic_cast<SettingsOverlay*> (dialogContent);
    }
};

/** How far the dialog's centre lies from the editor's, once the window system has settled; a
    dialog over an editor that reaches off the screen is kept 12 px inside the screen. */
juce::Point<int> centreOffset (SettingsEditor& editor)
{
    messagepump::pumpUntil ([] { return false; }, 400);
    const auto dialog = editor.dialogWindow->getScreenBounds();
    const auto onScreen = dialog.withCentre (editor.getScreenBounds().getCentre())
                              .constrainedWithin (editor.getParentMonitorArea().reduced (12, 12));
    return dialog.getCentre() - onScreen.getCentre();
}

/** The share of an image's pixels that are pure white. */
double whiteShare (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int white = 0;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            white += pixels.getPixelColour (x, y).withAlpha (1.0f) == juce::Colours::white ? 1 : 0;
    return (double) white / std::max (1, pixels.width * pixels.height);
}
} // namespace

TEST_F (EditorTest, TheSettingsDialogIsCentredAndPaintedAfterEveryScaleChange)
{
    SettingsEditor editor (processor);
    juce::DocumentWindow window ("ZEM Orvane", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (true);
    window.setContentNonOwned (&editor, true);
    // Far enough right and down that at 150 % the window manager moves the enlarged window back
    // onto the screen, after the editor took its new size.
    window.setTopLeftPosition (300, 250);
    window.setVisible (true);
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return editor.isShowing(); }, 10000));
    // The window manager's frame around the window arrives a moment after it shows; until then
    // JUCE places the editor on the screen without it.
    messagepump::pumpFor (1000);

    // Centred within a pixel of rounding.
    const auto isCentred = [&] (const char* when) {
        const auto offset = centreOffset (editor);
        if (std::abs (offset.x) <= 1 && std::abs (offset.y) <= 1)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << when << ": the dialog's centre is off the editor's by " << offset.toString();
    };

    ASSERT_NE (editor.openSettings(), nullptr);
    EXPECT_TRUE (isCentred ("the first opening"));

    // The scale changes on the page itself, as a user changes it: 150 %, then back to 100 %.
    for (const float scale : { 1.5f, 1.0f })
    {
        auto* page = dynamic_cast<SettingsOverlay*> (editor.dialogContent);
        ASSERT_NE (page, nullptr);
        (scale == 1.5f ? page->scale150Toggle : page->scale100Toggle).triggerClick();
        ASSERT_TRUE (messagepump::pumpUntil ([&] { return editor.uiScale == scale; }, 5000));
        EXPECT_TRUE (isCentred (scale == 1.5f ? "after the change to 150 %" : "after the change back to 100 %"));
        // The page paints its light grey background over all of its area; a part of the window
        // that nobody drew stays white on the screen. A loaded machine may take some frames to
        // show the painting.
        double white = 1.0;
        messagepump::pumpUntil ([&]
        {
            const auto shown = testsupport::grabScreen (editor.dialogWindow->getContentComponent()->getScreenBounds());
            white = shown.isValid() ? whiteShare (shown) : 1.0;
            return white < 0.05;
        }, 2000);
        EXPECT_LT (white, 0.05) << "after the change to " << scale;
        if (scale == 1.5f)
            testsupport::writeArtefact (testsupport::grabScreen (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea),
                                        {}, "settingsAt150");
    }

    // The window moved as a window manager moves it: the dialog follows; once the user moved the
    // dialog, it stays where the user put it.
    window.setTopLeftPosition (window.getX() - 120, window.getY() - 60);
    EXPECT_TRUE (isCentred ("after the window moved"));
    auto& dialog = *editor.dialogWindow;
    const auto titleBar = dialog.getTitleBarArea().getCentre();
    const auto putByUser = dialog.getBounds().translated (-200, 30);
    const juce::Point<float> pressed = titleBar.toFloat(), draggedTo = pressed + juce::Point<float> (-200.0f, 30.0f);
    auto& dialogComponent = static_cast<juce::Component&> (dialog);
    dialogComponent.mouseDown (testsupport::mouseEventOn (dialog, pressed, juce::ModifierKeys::leftButtonModifier, pressed));
    dialogComponent.mouseDrag (testsupport::mouseEventOn (dialog, draggedTo, juce::ModifierKeys::leftButtonModifier, pressed, 1, true));
    dialogComponent.mouseUp (testsupport::mouseEventOn (dialog, draggedTo, {}, pressed, 1, true));
    // JUCE's dragger follows the real pointer, which did not move: the drag's result by hand.
    dialog.setBounds (putByUser);
    window.setTopLeftPosition (window.getX() + 120, window.getY() + 60);
    // The window manager may still report a position it gave before (the dialog's bounds follow
    // its reports): the dialog reaches the user's place once it reports that one, and stays.
    messagepump::pumpUntil ([&] { return editor.dialogWindow->getBounds() == putByUser; }, 5000);
    messagepump::pumpFor (400);
    EXPECT_EQ (editor.dialogWindow->getBounds(), putByUser);

    for (const char* opening : { "the opening after the scale changes", "the opening after that" })
    {
        editor.dialogWindow->closeButtonPressed();
        ASSERT_EQ (editor.dialogWindow, nullptr);
        ASSERT_NE (editor.openSettings(), nullptr);
        EXPECT_TRUE (isCentred (opening));
    }

    const auto area = window.getScreenBounds().getUnion (editor.dialogWindow->getScreenBounds()).expanded (10);
    testsupport::writeArtefact (testsupport::grabScreen (area), {}, "settingsAfterScaleChanges");
    editor.dialogWindow->closeButtonPressed();
    window.clearContentComponent();
}
