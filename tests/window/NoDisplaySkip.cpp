// Every test here needs an X display: on a machine that has none the whole run skips, and says
// so once, before any window is made (JUCE cannot make one there). Where a display exists, a
// test that gets no window, no OpenGL context or no frame fails with the reason.
#include <gtest/gtest.h>

#include <iostream>

// After gtest: Xlib defines macros (Bool, None, Status) that gtest's names would take.
#include <X11/Xlib.h>

namespace
{
bool canOpenDisplay()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    XCloseDisplay (display);
    return true;
}

class NoDisplaySkip : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (canOpenDisplay())
            return;
        std::cerr << "no X display: every window and OpenGL test skips (run them through "
                     "tests/window/with-display)\n";
        GTEST_SKIP() << "no X display";
    }
};

[[maybe_unused]] auto* const noDisplaySkip = ::testing::AddGlobalTestEnvironment (new NoDisplaySkip);
} // namespace
