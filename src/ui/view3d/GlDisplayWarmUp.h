#pragma once

/** Readies the OpenGL driver's link to the desktop's X display ahead of the first OpenGL
    context of the process. JUCE makes a context on the message thread, and the first choice of
    a frame-buffer configuration on a display loads the driver and fetches every configuration
    from the X server: with Mesa on a loaded machine tens of milliseconds in which the editor
    would not paint. Done once before, on another thread, the same choice later takes no time.
    The first call does the work; later calls, and calls without an X display, return at once.
    [any thread but the message thread] */
namespace gldisplay
{
void warmUp();
} // namespace gldisplay
