// The 3D view's OpenGL life cycle in a visible window under Mesa.
#include "core/MessagePump.h"
#include "ui/view3d/MicroscopeComponent.h"
#include "window/GlTestView.h"

#include <gtest/gtest.h>

namespace
{
/** The view with its life-cycle calls counted. */
class CountingMicroscope : public MicroscopeComponent
{
public:
    CountingMicroscope()
    {
        setBounds (100, 100, 320, 240);
        addToDesktop (0);
        setVisible (true);
    }

    ~CountingMicroscope() override
    {
        // The overrides below must not outlive this class: detach before it goes.
        shutdownOpenGL();
        removeFromDesktop();
    }

    void initialise() override
    {
        MicroscopeComponent::initialise();
        ++initialised;
    }

    void shutdown() override
    {
        MicroscopeComponent::shutdown();
        ++shutDown;
    }

    std::atomic<int> initialised { 0 }, shutDown { 0 };
};

bool waitFor (const std::function<bool()>& condition)
{
    return messagepump::pumpUntil (condition, testsupport::glWaitMs (20000));
}

/** A view on the desktop whose context has started, or a failure. */
#define ORVANE_START_VIEW(view)                                     \
    if (! waitFor ([&] { return (view).initialised.load() > 0; }))  \
        FAIL() << "the view's OpenGL context did not start"
} // namespace

TEST (MicroscopeLifeCycle, HidingAndShowingRunShutdownThenInitialiseAndTheTexturesLoadAgain)
{
    auto view = std::make_unique<CountingMicroscope>();
    ORVANE_START_VIEW (*view);
    ASSERT_TRUE (waitFor ([&] { return view->areTexturesLoaded(); })) << "the new context loads the textures";

    view->setVisible (false);
    ASSERT_TRUE (waitFor ([&] { return view->shutDown.load() == 1; }));
    EXPECT_EQ (view->initialised.load(), 1);

    view->setVisible (true);
    ASSERT_TRUE (waitFor ([&] { return view->initialised.load() == 2; }));
    EXPECT_TRUE (waitFor ([&] { return view->areTexturesLoaded(); })) << "loaded again for the new context";
    EXPECT_EQ (view->shutDown.load(), 1);
}

TEST (MicroscopeLifeCycle, DestroyingTheViewWithItsContextAttachedShutsItDownFirst)
{
    // The view's own destructor detaches the context: JUCE runs shutdown on the OpenGL thread and
    // waits, so the programs, meshes and textures are released before any member goes
    // (AddressSanitizer watches the order).
    auto view = std::make_unique<MicroscopeComponent>();
    view->setBounds (100, 100, 320, 240);
    view->addToDesktop (0);
    view->setVisible (true);
    if (! waitFor ([&] { return view->areTexturesLoaded(); }))
        FAIL() << "the view's OpenGL context did not start";
    EXPECT_TRUE (view->openGLContext.isAttached());
    view.reset();
}
