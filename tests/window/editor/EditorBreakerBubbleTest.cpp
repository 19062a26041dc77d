// The circuit breaker's bubble on a real X display (run under tests/window/with-display): shown
// once per trip, pointing at the breaker indicator, and hidden when the host stops driving the
// position.
#include "core/MessagePump.h"
#include "processor/ParameterTable.h"
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"
#include "window/editor/ScriptedEditorFixture.h"

#include <gtest/gtest.h>

using testsupport::EditorTest;

TEST_F (EditorTest, ABreakerTripShowsTheBubbleOncePerLatch)
{
    parameter (ParamIndex::ProcessorOnly).setValue (0.0);
    parameter (ParamIndex::HostPlayHeadSync).setValue (1.0);
    parameter (ParamIndex::CircuitBreaker).setValue (2.0);
    ZemOrvaneTwAudioProcessorEditor editor (processor);
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);
    editor.frameCallback(); // asks for the breaker from now on

    processor.queryTable[20] = true;
    editor.frameCallback();
    ASSERT_TRUE (editor.breakerTripped);
    EXPECT_TRUE (editor.infoBubble.isVisible());
    editor.frameCallback();
    EXPECT_TRUE (editor.breakerIndicator.isVisible());
    // It stands above the indicator, centred on it, on the screen.
    const auto indicator = editor.breakerIndicator.getScreenBounds();
    const auto bubble = editor.infoBubble.getScreenBounds();
    EXPECT_LT (bubble.getY(), indicator.getY()) << bubble.toString() << " / " << indicator.toString();
    EXPECT_NEAR (bubble.getCentreX(), indicator.getCentreX(), 2) << bubble.toString() << " / " << indicator.toString();

    // Still latched: no second bubble.
    editor.infoBubble.setVisible (false);
    editor.frameCallback();
    EXPECT_FALSE (editor.infoBubble.isVisible());

    // The latch cleared, the next trip shows it again; the host sync switched off hides it.
    editor.breakerTripped = false;
    editor.frameCallback();
    EXPECT_TRUE (editor.infoBubble.isVisible());
    parameter (ParamIndex::HostPlayHeadSync).setValue (0.0);
    editor.frameCallback();
    EXPECT_FALSE (editor.infoBubble.isVisible());
    editor.removeFromDesktop();
}
