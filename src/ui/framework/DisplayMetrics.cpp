/*
 * Converts a display's dpi and scale to logical pixels per millimetre, taking a fixed override
 * before the real display. Overrides nest, each restoring what it found, so they must end in
 * reverse order.
 */
#include "ui/framework/DisplayMetrics.h"

#include <cmath>

namespace
{
std::optional<DisplayMetrics>& fixedMetrics()
{
    static std::optional<DisplayMetrics> fixed;
    return fixed;
}
} // namespace

float DisplayMetrics::pixelsPerMm() const noexcept
{
    // For 254 dpi at scale 2: 100 dots per centimetre, 50 logical pixels, so 5 per millimetre. A
    // scale of 0 gives no finite value and ends as 0.
    const double perMm = (dpi / (25.4 / 10.0) / scale) * 0.1;
    return std::isfinite (perMm) && perMm > 0.0 ? (float) perMm : 0.0f;
}

namespace displaymetrics
{
DisplayMetrics forComponent (const juce::Component& component)
{
    if (const auto& fixed = fixedMetrics())
        return *fixed;

    const auto* window = component.getTopLevelComponent();
    const auto position = window->isOnDesktop() ? window->getScreenPosition() : juce::Point<int>();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (position);
    if (display == nullptr)
        return {};
    return { display->dpi, display->scale };
}

ScopedOverride::ScopedOverride (DisplayMetrics fixed) : previous (fixedMetrics())
{
    fixedMetrics() = fixed;
}

ScopedOverride::~ScopedOverride()
{
    fixedMetrics() = previous;
}
} // namespace displaymetrics
