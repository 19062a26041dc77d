#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/view3d/GlDisplayWarmUp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <GL/glx.h>
#endif

#include <atomic>

namespace gldisplay
{
void warmUp()
{
   #if JUCE_LINUX || JUCE_BSD
    static std::atomic<bool> done { false };
    if (done.load())
        return;

    // JUCE's own connection: the driver keeps what it fetched per display. Without JUCE's display
    // lock, which would hold the message thread's painting for as long: with the threads Xlib
    // was initialised for, every request locks the connection on its own.
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return;

    const int attributes[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True, None };
    int count = 0;
    if (auto* configs = glXChooseFBConfig (display, juce::X11Symbols::getInstance()->xDefaultScreen (display), attributes, &count))
        juce::X11Symbols::getInstance()->xFree (configs);
    done = true;
   #endif
}
} // namespace gldisplay
