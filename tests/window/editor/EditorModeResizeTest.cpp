// The main editor's window size through processor-only mode changes, with the frame thread
// running: automation that keeps flipping the mode leaves the window alone until the mode holds
// still, while the user's own choice in the mode box resizes it at once.
#include "core/MessagePump.h"
#include "processor/ParameterTable.h"
#include "window/editor/ScriptedEditorFixture.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::EditorTest;
using Editor = ZemOrvaneTwAudioProcessorEditor;

/** The editor's clock, moved by hand: a changed mode never holds still unless the test says so. */
juce::uint32 frozenNow = 1000000;
juce::uint32 frozenClock() { return frozenNow; }

/** Counts the size changes of a component. */
struct ResizeCounter : juce::ComponentListener
{
    int resizes = 0;
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override { resizes += wasResized ? 1 : 0; }
};
} // namespace

TEST_F (EditorTest, AnAutomatedProcessorOnlyModeResizesTheWindowOnceItHoldsStill)
{
    Editor editor (processor);
    editor.millisecondClock = &frozenClock;
    editor.setTopLeftPosition (0, 0);
    editor.addToDesktop (0);
    editor.setVisible (true);
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return editor.isShowing(); }, 10000));
    const auto full = Editor::editorSize (1.0f, false), processorOnly = Editor::editorSize (1.0f, true);
    ASSERT_EQ (editor.getLocalBounds(), full);

    // A host sets every parameter every 10 ms, as a validator's editor automation does.
    ResizeCounter counter;
    editor.addComponentListener (&counter);
    for (int i = 0; i < 60; ++i)
    {
        parameter (ParamIndex::ProcessorOnly).setValue (i % 2 == 0 ? 1.0 : 0.0);
        messagepump::pumpFor (10);
    }
    parameter (ParamIndex::ProcessorOnly).setValue (1.0);
    messagepump::pumpFor (300);
    EXPECT_EQ (counter.resizes, 0) << "the window followed a mode that did not hold still";
    EXPECT_EQ (editor.getLocalBounds(), full);

    // Once the mode held still long enough, the next frame shows it.
    frozenNow += 250;
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return editor.getLocalBounds() == processorOnly; }, 5000));
    EXPECT_EQ (counter.resizes, 1);
    EXPECT_EQ (editor.processorsOnly.getSelectedId(), 2);

    // The user's choice in the mode box does not wait, though the clock stands still.
    editor.processorsOnly.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return editor.getLocalBounds() == full; }, 5000));
    EXPECT_EQ (counter.resizes, 2);

    editor.removeComponentListener (&counter);
}
