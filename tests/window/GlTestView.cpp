#include "window/GlTestView.h"

#include "core/MessagePump.h"
#include "ui/view3d/MicroscopeComponent.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace juce::gl;

// JUCE never frees the X visual it looks up for each context (640 bytes), and Mesa's software
// driver keeps buffers that it allocates for a screen (about 1.1 MB, every block allocated
// inside the driver and held only by its own objects) until the process ends; not ours to fix.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:juce::OpenGLContext::CachedImage::CachedImage\n"
           "leak:swrast_dri.so\n";
}

namespace testsupport
{
namespace
{
const int jobLimitMs = glWaitMs (30000);

/** Keeps Mesa's driver mapped until the process ends. Unloaded at the last context's end, its
    own allocations would show up at the leak check as leaks from an unknown module. */
void keepGlDriverLoaded()
{
    dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name != nullptr && std::strstr (info->dlpi_name, "_dri.so") != nullptr)
            dlopen (info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
    }, nullptr);
}

/** The editor's own GL views end their contexts without a test view's help: Mesa's software
    driver is mapped from the start of the run and stays, for the reason above. */
struct GlDriverPin : testing::Environment
{
    void SetUp() override
    {
        for (const char* folder : { "/usr/lib/x86_64-linux-gnu/dri", "/usr/lib64/dri", "/usr/lib/dri" })
        {
            const auto path = std::string (folder) + "/swrast_dri.so";
            if (::access (path.c_str(), R_OK) == 0 && dlopen (path.c_str(), RTLD_LAZY | RTLD_NODELETE) != nullptr)
                return;
        }
    }
};

[[maybe_unused]] testing::Environment* const glDriverPin = testing::AddGlobalTestEnvironment (new GlDriverPin);
} // namespace

GlTestView::GlTestView (int width, int height)
{
    MicroscopeComponent::configureContext (context);
    context.setRenderer (this);

    setBounds (100, 100, width, height);
    setOpaque (true);
    addToDesktop (0);
    setVisible (true);
    context.attachTo (*this);
}

GlTestView::~GlTestView()
{
    context.detach();
    removeFromDesktop();
}

juce::String GlTestView::waitForContext (int limitMs)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr || getPeer() == nullptr)
        return "no display: the window has no peer";
    if (! messagepump::pumpUntil ([this] { return contextCreated.load(); }, limitMs))
        return "no OpenGL context within " + juce::String (limitMs) + " ms";
    return {};
}

void GlTestView::runOnGlThread (std::function<void()> job)
{
    jassert (contextCreated.load());
    // The message thread keeps dispatching while it waits: JUCE's render thread, shared by
    // every context, takes the message-manager lock to paint a component, and a blocking wait
    // here could keep it from ever reaching this job.
    auto done = std::make_shared<std::atomic<bool>> (false);
    context.executeOnGLThread ([&job, done] (juce::OpenGLContext&) {
        job();
        *done = true;
    }, false);
    if (! messagepump::pumpUntil ([&done] { return done->load(); }, jobLimitMs))
    {
        ADD_FAILURE() << "a job on the OpenGL thread did not finish within " << jobLimitMs << " ms";
        // The job refers to the caller's frame: it must finish before the caller returns.
        while (! messagepump::pumpUntil ([&done] { return done->load(); }, jobLimitMs))
        {
        }
    }
}

juce::Image GlTestView::drawAndRead (std::function<void()> draw, int limitMs)
{
    pendingDraw = std::move (draw);
    captureDone = false;
    captureRequested = true;
    context.triggerRepaint();
    if (! messagepump::pumpUntil ([this] { return captureDone.load(); }, limitMs))
    {
        ADD_FAILURE() << "no frame was drawn within " << limitMs << " ms";
        captureRequested = false;
        return {};
    }
    pendingDraw = nullptr;
    return captured;
}

juce::String GlTestView::describeContext()
{
    juce::String description;
    runOnGlThread ([&description] {
        GLint samples = 0;
        glGetIntegerv (GL_SAMPLES, &samples);
        description << reinterpret_cast<const char*> (glGetString (GL_VERSION)) << ", "
                    << reinterpret_cast<const char*> (glGetString (GL_RENDERER)) << ", GL_SAMPLES " << samples;
    });
    return description;
}

void GlTestView::newOpenGLContextCreated()
{
    keepGlDriverLoaded();
    contextCreated = true;
}

void GlTestView::renderOpenGL()
{
    if (! captureRequested.load())
        return;

    GLint viewport[4] = {};
    glGetIntegerv (GL_VIEWPORT, viewport);
    pendingDraw();
    glFinish();

    const int width = viewport[2];
    const int height = viewport[3];
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    const auto rgba = readRgbaTopRowFirst (width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto* p = &rgba[(size_t) ((y * width + x) * 4)];
            image.setPixelAt (x, y, juce::Colour (p[0], p[1], p[2], p[3]));
        }

    captured = image;
    captureRequested = false;
    captureDone = true;
}

void GlTestView::openGLContextClosing()
{
    contextCreated = false;
}

std::vector<juce::uint8> readRgbaTopRowFirst (int width, int height)
{
    const auto rowBytes = (size_t) juce::jmax (0, width) * 4;
    const auto rows = (size_t) juce::jmax (0, height);
    std::vector<juce::uint8> bottomFirst (rowBytes * rows);
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());

    std::vector<juce::uint8> topFirst (bottomFirst.size());
    for (size_t row = 0; row < rows; ++row)
        std::copy_n (bottomFirst.begin() + (std::ptrdiff_t) ((rows - 1 - row) * rowBytes), rowBytes,
                     topFirst.begin() + (std::ptrdiff_t) (row * rowBytes));
    return topFirst;
}

int glWaitMs (int releaseMs)
{
    return releaseMs * ORVANE_TEST_TIME_SCALE;
}

void GlTest::SetUp()
{
    view = std::make_unique<GlTestView> (viewWidth, viewHeight);
    if (const auto reason = view->waitForContext(); reason.isNotEmpty())
    {
        view.reset();
        FAIL() << reason;
    }
}

void GlTest::TearDown()
{
    if (view == nullptr)
        return;
    if (releaseOnGlThread)
        view->runOnGlThread (releaseOnGlThread);
    view.reset();
}
} // namespace testsupport
