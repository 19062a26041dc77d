/*
 * Copies a rectangle of the X root window into a JUCE image, using a display connection of its own
 * and not JUCE's. The server hands back the whole rectangle at once, and each pixel's red, green
 * and blue are then cut out by the masks that come with it. A failed connection, an empty area or
 * a refused read gives an empty image.
 */
#include "window/ScreenGrab.h"

// After JUCE: Xlib defines macros (Bool, None, Status) that JUCE's names would take.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testsupport
{
juce::Image grabScreen (juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr || area.isEmpty())
        return {};

    const auto root = DefaultRootWindow (display);
    XSync (display, False);
    auto* shown = XGetImage (display, root, area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes,
                             ZPixmap);
    juce::Image picture;
    if (shown != nullptr)
    {
        picture = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
        // A true-colour visual: each channel where its mask says.
        const auto channel = [] (unsigned long value, unsigned long mask)
        {
            // Counts the zero bits below the mask. Mask 0xff00 takes 8 steps and becomes 0xff, so
            // value 0x123456 gives 0x34. A zero mask skips the loop and gives 0.
            int shift = 0;
            while (mask != 0 && (mask & 1) == 0)
            {
                mask >>= 1;
                ++shift;
            }
            return (juce::uint8) ((value >> shift) & mask);
        };
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto value = XGetPixel (shown, x, y);
                pixels.setPixelColour (x, y, juce::Colour (channel (value, shown->red_mask), channel (value, shown->green_mask),
                                                           channel (value, shown->blue_mask)));
            }
        XDestroyImage (shown);
    }
    XCloseDisplay (display);
    return picture;
}
} // namespace testsupport
