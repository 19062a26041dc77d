// The main editor's inline help as a user meets it: the frame thread running (which registers
// the help regions every frame), a real X display and the mouse resting on one control after
// another.
#include "core/MessagePump.h"
#include "support/GuiSnapshot.h"
#include "ui/framework/HelpSources.h"
#include "window/editor/ScriptedEditorFixture.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::EditorTest;

constexpr int waitLimitMs = 5000;
/** A tip appears within a second of the mouse resting on its control. */
constexpr int quietHoverLimitMs = 1000;

struct LiveHelpEditor : ZemOrvaneTwAudioProcessorEditor
{
    using QuorvaneEditor::currentOverlay;
    using QuorvaneEditor::helpButton;

    explicit LiveHelpEditor (ZemOrvaneTwAudioProcessor& p) : ZemOrvaneTwAudioProcessorEditor (p)
    {
        setTopLeftPosition (100, 100);
        addToDesktop (0);
        setVisible (true);
    }

    void frameCallback() override
    {
        ++frames;
        ZemOrvaneTwAudioProcessorEditor::frameCallback();
    }
    int frameCount() const { return frames; }

    /** The first registered region of a help id, in the editor's coordinates. */
    juce::Rectangle<int> regionOf (const juce::String& id) const
    {
        for (const auto& region : currentOverlay->getHelpRegions())
            if (region.id == id)
                return region.area;
        return {};
    }

    int frames = 0;
};
} // namespace

TEST_F (EditorTest, InlineHelpShowsEachHoveredControlsTipWhileFramesRun)
{
    LiveHelpEditor editor (processor);
    editor.toFront (true);
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return editor.isShowing() && editor.getPeer()->isFocused(); }, waitLimitMs));

    editor.helpButton.triggerClick();
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return editor.currentOverlay != nullptr; }, waitLimitMs));
    auto& overlay = *editor.currentOverlay;
    auto& tip = overlay.getTip();
    const auto sources = HelpSources::fromEmbeddedResources();

    for (const juce::String id : { "settings", "qualityButton", "modelConfigButton" })
    {
        SCOPED_TRACE (id);
        const auto area = editor.regionOf (id);
        ASSERT_FALSE (area.isEmpty());
        const auto title = sources.find (id).title;
        ASSERT_TRUE (title.isNotEmpty());

        // The pointer rests inside the control (followed while the window manager may move the
        // window), then only the clock runs.
        const auto centre = [&] { return editor.localPointToGlobal (area.getCentre()); };
        juce::Desktop::setMousePosition (centre());
        ASSERT_TRUE (messagepump::pumpUntil ([&] {
            if (juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt() != centre())
                juce::Desktop::setMousePosition (centre());
            return overlay.getCurrentRegion() >= 0 && overlay.getHelpRegions()[(size_t) overlay.getCurrentRegion()].id == id;
        }, waitLimitMs));

        // Frames pass while the pointer rests, each registering the regions anew.
        const int framesBefore = editor.frameCount();
        ASSERT_TRUE (messagepump::pumpUntil ([&] { return editor.frameCount() >= framesBefore + 2; }, waitLimitMs));
        EXPECT_TRUE (messagepump::pumpUntil ([&] { return tip.isShowing() && tip.titleText == title; }, quietHoverLimitMs))
            << "shown: " << tip.titleText;
    }

    // The last control's tip beside the editor, as the screen shows them.
    const auto editorArea = editor.getScreenBounds();
    const auto onScreen = tip.getScreenBounds();
    const auto area = editorArea.getUnion (onScreen).expanded (10);
    juce::Image picture (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    {
        juce::Graphics g (picture);
        g.fillAll (juce::Colours::lightgrey);
        g.drawImageAt (testsupport::snapshot (editor), editorArea.getX() - area.getX(), editorArea.getY() - area.getY());
        g.drawImageAt (testsupport::snapshot (tip), onScreen.getX() - area.getX(), onScreen.getY() - area.getY());
    }
    testsupport::writeArtefact (picture);
}
