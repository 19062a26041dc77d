// The 3D view's input handlers and its hand-over to the frame, without an OpenGL context.
#include "support/MicroscopeDriver.h"
#include "support/MouseEvents.h"
#include "support/RepaintProbe.h"
#include "ui/framework/DisplayMetrics.h"
#include "ui/view3d/GrooveMesh.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Gives each test a fresh view of 400 × 300, so zoom, listeners and request counts do not carry
// over from one test to the next.
class MicroscopeComponentTest : public ::testing::Test
{
protected:
    MicroscopeComponentTest()
    {
        view.setSize (400, 300);
        view.setVisible (true);
    }

    // The order of these members matters: JUCE is started and the display metrics are fixed before
    // the view is built, and the view is destroyed before either of them goes.
    juce::ScopedJuceInitialiser_GUI gui;
    displaymetrics::ScopedOverride display { { 96.0, 1.0 } };
    MicroscopeComponent view;
};

// Writes its calls into a log shared by several listeners, so the order of the entries is the
// order of notification. The log is held by reference and must outlive the listener.
struct RecordingListener : MicroscopeComponent::Listener
{
    explicit RecordingListener (juce::String nameToUse, std::vector<juce::String>& logToUse) : name (nameToUse), log (logToUse) {}
    void microscopePressed (const juce::MouseEvent&) override
    {
        log.push_back (name + " pressed");
        // Runs after the entry is written, so a listener that removes itself here has still logged
        // its press.
        if (onPressed)
            onPressed();
    }
    void microscopeDragged (const juce::MouseEvent&) override { log.push_back (name + " dragged"); }
    void microscopeAltDragged (const juce::MouseEvent&) override { log.push_back (name + " alt-dragged"); }

    juce::String name;
    std::vector<juce::String>& log;
    std::function<void()> onPressed;
};
} // namespace

TEST_F (MicroscopeComponentTest, TheWheelZoomsBy1Point2WithinItsRangeAndUpdatesOnlyOnAChange)
{
    using testsupport::wheelNotch;
    const auto event = testsupport::mouseEvent (view, { 10, 10 });
    // The zoom starts at 32. A delta of 0 is treated like a negative one, giving 32 / 1.2 ≈ 26.67,
    // and the positive notch below multiplies by 1.2 back to 32. The size of the delta plays no
    // part.
    view.mouseWheelMove (event, wheelNotch (0.0f));
    EXPECT_FLOAT_EQ (view.getZoom(), 32.0f / 1.2f) << "no vertical movement zooms out";
    view.mouseWheelMove (event, wheelNotch (0.5f));
    EXPECT_FLOAT_EQ (view.getZoom(), 32.0f);

    // The ends of the zoom range, each with a notch that pushes outwards: up from 16384 and down
    // from 10.
    for (const auto& [limit, delta] : { std::pair { 16384.0f, 1.0f }, std::pair { 10.0f, -1.0f } })
    {
        view.setZoom (limit);
        // The new zoom is dealt with before the count is read, so that its own frame requests are
        // not blamed on the wheel.
        view.updateView (false, false);
        const int requests = view.getFrameRequestCount();
        view.mouseWheelMove (event, wheelNotch (delta));
        EXPECT_EQ (view.getZoom(), limit);
        EXPECT_EQ (view.getFrameRequestCount(), requests) << "no view update at the limit " << limit;
    }
}

TEST_F (MicroscopeComponentTest, ListenersAreToldNewestFirstAndOneMayRemoveItself)
{
    std::vector<juce::String> log;
    RecordingListener first ("first", log), second ("second", log), third ("third", log);
    view.addListener (&first);
    view.addListener (&second);
    view.addListener (&third);
    // The second listener leaves in the middle of the notification; the first one, still to be
    // called, must not be skipped.
    second.onPressed = [&] { view.removeListener (&second); };

    const auto event = testsupport::mouseEvent (view, { 10, 10 });
    view.mouseDown (event);
    EXPECT_EQ (log, (std::vector<juce::String> { "third pressed", "second pressed", "first pressed" }));

    log.clear();
    view.mouseDrag (event);
    // With Alt held a drag goes to microscopeAltDragged instead of microscopeDragged, so each
    // listener adds a single entry per drag.
    view.mouseDrag (testsupport::mouseEvent (view, { 10, 10 }, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    EXPECT_EQ (log, (std::vector<juce::String> { "third dragged", "first dragged", "third alt-dragged", "first alt-dragged" }));
}

TEST_F (MicroscopeComponentTest, MouseUpAfterAnAltDragRepaintsTheRulerStrips)
{
    auto& probe = testsupport::RepaintProbe::attach (view);
    const auto event = testsupport::mouseEvent (view, { 10, 10 });
    view.mouseUp (event);
    EXPECT_TRUE (probe.areas.empty()) << "no offset, nothing to repaint";

    // The top strip is 40 high times the scale. The second strip reaches 40 times the scale to
    // both sides of the middle line at 150: at scale 2 it runs from 70 to 230. Reticle mode 3 has
    // no second strip.
    const struct { float scale; int reticle; std::vector<juce::Rectangle<int>> strips; } cases[] = {
        { 1.0f, 1, { { 0, 0, 400, 40 }, { 0, 110, 400, 80 } } },
        { 2.0f, 2, { { 0, 0, 400, 80 }, { 0, 70, 400, 160 } } },
        { 1.0f, 3, { { 0, 0, 400, 40 } } },
    };
    for (const auto& c : cases)
    {
        probe.clear();
        view.uiScale = c.scale;
        view.reticleMode = c.reticle;
        // Set directly in place of a real Alt drag. It must be set again for each case, because
        // mouseUp puts it back to 0 and repaints nothing when it is 0 already.
        view.rulerOffset = 25;
        view.mouseUp (event);
        EXPECT_EQ (view.rulerOffset, 0);
        EXPECT_EQ (probe.areas, c.strips) << "scale " << c.scale << ", reticle " << c.reticle;
    }

    // The view update repaints the same strips.
    probe.clear();
    view.uiScale = 2.0f;
    view.reticleMode = 1;
    view.updateView (false, false);
    EXPECT_EQ (probe.areas, (std::vector<juce::Rectangle<int>> { { 0, 0, 400, 80 }, { 0, 70, 400, 160 } }));
    probe.clear();
    // With true as the first argument the update leaves the strips alone.
    view.updateView (true, false);
    EXPECT_TRUE (probe.areas.empty());
}

TEST_F (MicroscopeComponentTest, RulerStripsStayInsideASmallView)
{
    // Unclipped, the top strip would be 40 high and the middle one would run from 15 − 40 = −25 to
    // 55. Both are cut to the 30 rows there are.
    const auto strips = MicroscopeComponent::rulerStrips (100, 30, 1.0f, 1);
    EXPECT_EQ (strips[0], juce::Rectangle<int> (0, 0, 100, 30));
    EXPECT_EQ (strips[1], juce::Rectangle<int> (0, 0, 100, 30));
}

TEST_F (MicroscopeComponentTest, TheModeHandOverReachesTheFrameInputs)
{
    testsupport::MicroscopeDriver driver (view);
    // Sets the target alone and runs no animation step, so a current of 1.0 further down can only
    // come from the mode switch.
    view.changeInputs ([] (ViewFrameInputs& in) { in.animation[ViewAnimation::discRotation].target = 1.0; });
    driver.switchMode (false);
    const auto inputs = view.readInputs();
    EXPECT_FALSE (inputs.grooveMicroscopeMode);
    EXPECT_TRUE (inputs.skipNextFrame);
    EXPECT_EQ (inputs.animation[ViewAnimation::discRotation].current, 1.0) << "snapped to its target";
    // The pending flag makes the snapped value count as changed for one more step, although its
    // distance is already 0.
    EXPECT_TRUE (inputs.animation[ViewAnimation::discRotation].pendingUpdate);
    EXPECT_EQ (inputs.width, 400);
}

// A stand-in frame thread copies the inputs and takes published groove meshes while the message
// thread changes the inputs and rebuilds: run under ThreadSanitizer.
TEST_F (MicroscopeComponentTest, AFrameThreadCopiesInputsAndTakesMeshesWhileTheyChange)
{
    // Built once before the thread starts and const from then on.
    const auto points = [] {
        std::vector<GroovePoint> p;
        for (int j = 0; j < 2000; ++j)
            p.push_back ({ 0.1 - j * 1e-7 + 1e-6 * std::sin (j * 0.3), 0.10006 - j * 1e-7, j * 1e-3, 0.10003 });
        return p;
    }();
    MeshStaging<StandardVertex> staging;
    std::atomic<bool> running { true };
    std::atomic<int> meshesTaken { 0 };

    std::thread frame ([&] {
        while (running)
        {
            const auto inputs = view.readInputs();
            juce::ignoreUnused (inputs);
            // Held from the take until the storage is freed, so that the message thread cannot
            // publish while the block is in use. The inputs are copied before it, outside this
            // lock.
            const juce::ScopedLock lock (view.meshLock);
            if (auto* block = staging.take(); block != nullptr && block->indexCount > 0)
            {
                ++meshesTaken;
                block->freeStorage();
            }
        }
    });

    // Runs 20 rounds, and goes on to at most 200 while no mesh has been taken, which gives a
    // slowly scheduled frame thread its chance without an endless loop.
    for (int round = 0; round < 200 && (round < 20 || meshesTaken == 0); ++round)
    {
        view.changeInputs ([round] (ViewFrameInputs& in) {
            in.wireframe = round % 2 == 0;
            in.animation[ViewAnimation::cameraOffset].target = round * 1e-3;
        });
        view.setZoom (32.0f + (float) round);
        view.updateView (true, false);
        // Covers the publish alone. The input changes above run without it, so they can overlap
        // with the copying in the other thread.
        const juce::ScopedLock lock (view.meshLock);
        staging.publish ([&] (auto& vertices, auto& indices) { groovemesh::build (points.data(), points.size(), 1 + round % 5, vertices, indices); });
    }
    // Must come before the join, which would otherwise wait for a loop that never ends.
    running = false;
    frame.join();
    EXPECT_GT (meshesTaken.load(), 0);
}
