#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** What a screen tells about its pixels: dots per inch and the desktop scale. The 3D view and
    the inspection page's screen-sized preset size things in real millimetres through it.
*/
struct DisplayMetrics
{
    double dpi = 0.0;
    double scale = 1.0;

    /** Logical pixels per millimetre, dpi / (25.4 x scale); 0 for a display without a size. */
    float pixelsPerMm() const noexcept;
};

namespace displaymetrics
{
/** The metrics of the display that holds the component's top-level window (the display
    nearest to the window's screen position), or those fixed by a ScopedOverride. Without any
    display: dpi 0, scale 1. [message thread] */
DisplayMetrics forComponent (const juce::Component& component);

/** Fixes the metrics every lookup returns while it lives, so that sizes in millimetres do not
    depend on the screen a test runs on. [message thread] */
class ScopedOverride
{
public:
    explicit ScopedOverride (DisplayMetrics fixed);
    ~ScopedOverride();

    ScopedOverride (const ScopedOverride&) = delete;
    ScopedOverride& operator= (const ScopedOverride&) = delete;

private:
    std::optional<DisplayMetrics> previous;
};
} // namespace displaymetrics
