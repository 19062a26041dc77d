#pragma once

#include <juce_opengl/juce_opengl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

namespace testsupport
{
/** The time a GL wait of `releaseMs` in a Release build is given in this build: sanitizer
    builds run Mesa's software renderer and the view's threads several times slower. */
int glWaitMs (int releaseMs);

/** A visible desktop window holding a component with its own OpenGL context, configured as
    the 3D view configures its own (3.2 core profile, RGBA 8 bits, 16-bit depth, 8 samples
    asked for, no continuous repainting). Tests run code on the context's OpenGL thread and
    read the pixels of a frame back.

    JUCE draws a frame after attaching without being asked and again for 2D repaints, so tests
    wait for flags ("the context exists", "the capture is done") with messagepump::pumpUntil,
    never for a number of frames. A hidden window gets no context at all.
    [message thread]
*/
class GlTestView : public juce::Component, private juce::OpenGLRenderer
{
public:
    /** Puts a window of `width` x `height` pixels on the desktop and attaches the context. */
    GlTestView (int width, int height);

    /** Detaches the context (JUCE runs its shutdown on the OpenGL thread and waits). Release
        every GL object a test made before. */
    ~GlTestView() override;

    /** Waits until JUCE has made the context on its OpenGL thread. Returns an empty text when it
        has, else why not (no display, no context within `limitMs`). */
    juce::String waitForContext (int limitMs = glWaitMs (10000));

    /** Runs `job` on the OpenGL thread with the context current and waits for it, dispatching
        messages meanwhile. Only after waitForContext succeeded. */
    void runOnGlThread (std::function<void()> job);

    /** Lets `draw` run at the start of the next frame on the OpenGL thread (viewport set to the
        whole component, nothing cleared), reads the frame's pixels back with glReadPixels
        right after it and returns them (top row first). Fails the test and returns an
        invalid image when no frame comes within `limitMs`. */
    juce::Image drawAndRead (std::function<void()> draw, int limitMs = glWaitMs (10000));

    juce::OpenGLContext& getContext() noexcept { return context; }

    /** The version text and the sample count of the context, for the log. */
    juce::String describeContext();

private:
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    juce::OpenGLContext context;
    std::atomic<bool> contextCreated { false };
    std::function<void()> pendingDraw;
    std::atomic<bool> captureRequested { false };
    std::atomic<bool> captureDone { false };
    juce::Image captured;
};

/** The current framebuffer's pixels in (0, 0, width, height) as RGBA bytes, top row first (GL
    keeps its bottom row first). [OpenGL thread, context current] */
std::vector<juce::uint8> readRgbaTopRowFirst (int width, int height);

/** A test fixture with one GlTestView; the test fails when no context comes. */
class GlTest : public ::testing::Test
{
protected:
    static constexpr int viewWidth = 64;
    static constexpr int viewHeight = 48;

    void SetUp() override;
    void TearDown() override;

    /** Runs on the OpenGL thread before the view goes: release GL objects here. */
    std::function<void()> releaseOnGlThread;

    std::unique_ptr<GlTestView> view;
};
} // namespace testsupport
