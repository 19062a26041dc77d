// Xlib's default error handler ends the process on the first error. JUCE puts a handler in
// place that ignores errors only in a standalone application; in a plug-in the host provides
// one. These tests are the host: without a handler, a request about a window that a closing
// test or the window manager has just destroyed (BadWindow) ends the whole run. Each test starts
// with a handler that tells of the error and goes on.
#include <gtest/gtest.h>

#include <cstdio>

// After gtest: Xlib defines macros (Bool, None, Status) that gtest's names would take.
#include <X11/Xlib.h>

namespace
{
int reportXError (Display*, XErrorEvent* event)
{
    std::fprintf (stderr, "X error %d (request %d) ignored\n", (int) event->error_code, (int) event->request_code);
    return 0;
}

struct XErrorGuard : testing::EmptyTestEventListener
{
    void OnTestStart (const testing::TestInfo&) override { XSetErrorHandler (reportXError); }
};

struct XErrorGuardEnvironment : testing::Environment
{
    void SetUp() override
    {
        XSetErrorHandler (reportXError);
        testing::UnitTest::GetInstance()->listeners().Append (new XErrorGuard);
    }
};

[[maybe_unused]] testing::Environment* const xErrorGuard = testing::AddGlobalTestEnvironment (new XErrorGuardEnvironment);
} // namespace
