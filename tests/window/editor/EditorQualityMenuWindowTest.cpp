// The quality menu of the main editor on the desktop: it opens at its button without a modal
// loop, its choice reaches the parameter later, and an editor deleted meanwhile gets nothing
// (run under tests/window/with-display).
#include "core/MessagePump.h"
#include "framework/processor/QuorvaneAudioProcessorParameter.h"
#include "processor/CommandIds.h"
#include "processor/ParameterTable.h"
#include "support/GuiSnapshot.h"
#include "support/PopupMenus.h"
#include "window/ActiveWindow.h"
#include "window/editor/ScriptedEditorFixture.h"

namespace
{
using testsupport::EditorTest;
using Editor = ZemOrvaneTwAudioProcessorEditor;
constexpr int waitLimitMs = 10000;

std::unique_ptr<Editor> editorOnDesktop (testsupport::ScriptedProcessor& processor)
{
    auto editor = std::make_unique<Editor> (processor);
    editor->setTopLeftPosition (100, 100);
    editor->addToDesktop (0);
    editor->setVisible (true);
    return editor;
}

bool menuShows()
{
    return messagepump::pumpUntil ([] { return testsupport::findPopupMenuWindow() != nullptr; }, waitLimitMs);
}
} // namespace

TEST_F (EditorTest, TheQualityMenuOpensAtItsButtonAndItsChoiceArrivesLater)
{
    auto editor = editorOnDesktop (processor);
    ASSERT_TRUE (testsupport::activate (*editor, waitLimitMs));
    parameter (ParamIndex::Quality).setValue (0.0);

    editor->buttonClicked (&editor->qualityButton);
    ASSERT_TRUE (menuShows());
    auto* menu = testsupport::findPopupMenuWindow();
    // Below the button, not a modal loop: the click returned with the menu still open.
    EXPECT_GE (menu->getScreenBounds().getY(), editor->qualityButton.getScreenBounds().getBottom() - 1);
    EXPECT_EQ (parameter (ParamIndex::Quality).getIntValue(), 0);

    // Down to "Insane", the third quality.
    for (int i = 0; i < 3; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    testsupport::writeArtefact (testsupport::snapshot (*menu));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return parameter (ParamIndex::Quality).getIntValue() == 2; }, waitLimitMs));
    EXPECT_EQ (processor.getParameterWrapper (ParamIndex::Quality)->getValue(), parameter (ParamIndex::Quality).getNormalisedValue());

    // Deleted while its menu is open, the editor hears nothing of it (checked under AddressSanitizer).
    processor.commandLog.clear();
    editor->buttonClicked (&editor->qualityButton);
    ASSERT_TRUE (menuShows());
    editor.reset();
    messagepump::pumpFor (100);
    EXPECT_EQ (testsupport::findPopupMenuWindow(), nullptr);
    EXPECT_EQ (processor.argumentsOf (CommandId::resetBreaker).size(), 0u);
}
