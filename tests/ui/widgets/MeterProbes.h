#pragma once

#include "support/RecordingGraphics.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

namespace meterprobes
{
/** A widget whose asks to repaint are collected instead of reaching JUCE. */
template <typename Widget>
struct RepaintRecorder : Widget
{
    std::vector<juce::Rectangle<int>> repaints;

    void requestRepaint (juce::Rectangle<int> area) override { repaints.push_back (area); }

    std::vector<juce::Rectangle<int>> take() { return std::exchange (repaints, {}); }
};

/** A mouse event on `c` at (x, y) with the given buttons and keys. */
inline juce::MouseEvent pressWith (juce::Component& c, juce::ModifierKeys mods, juce::Point<float> at = {}, int clicks = 1)
{
    static juce::MouseInputSource source = juce::Desktop::getInstance().getMainMouseSource();
    return { source, at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time(), at, juce::Time(), clicks, false };
}

/** The glyphs of a recorded paint grouped by baseline: baseline -> glyph count. */
inline std::map<float, int> glyphLines (const std::vector<testsupport::RecordedFill>& fills)
{
    std::map<float, int> lines;
    for (const auto& f : fills)
        if (f.kind == testsupport::RecordedFill::Kind::glyph)
            ++lines[f.bounds.getY()];
    return lines;
}

/** The rectangles filled in one colour. */
inline std::vector<juce::Rectangle<float>> rectanglesIn (const std::vector<testsupport::RecordedFill>& fills, juce::Colour c)
{
    std::vector<juce::Rectangle<float>> result;
    for (const auto& f : fills)
        if (f.kind == testsupport::RecordedFill::Kind::rectangle && f.isColour (c))
            result.push_back (f.bounds);
    return result;
}
} // namespace meterprobes
