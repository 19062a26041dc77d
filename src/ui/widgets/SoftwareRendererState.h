#pragma once

#include <juce_graphics/juce_graphics.h>

/** The state of JUCE's software renderer behind a graphics context: its clip, transform, fill
    and target image, for the drawing that needs more of the renderer than Graphics offers.

    It names JUCE's own rendering helpers (the renderer's protected state stack, reached through
    a member pointer, and its clip regions), so it depends on the JUCE the product is built
    with: a JUCE that renames these members fails to compile rather than misdraw.
    [message thread] */
namespace layers::renderer
{
using SavedState = juce::RenderingHelpers::SoftwareRendererSavedState;
using RectangleClip = juce::RenderingHelpers::ClipRegions<SavedState>::RectangleListRegion;

/** The current state of `g`, or null when `g` does not draw through JUCE's software renderer. */
SavedState* stateOf (juce::Graphics& g);

/** The clip of `state` as a list of rectangles in device pixels, or null when it is another
    kind of region (or empty, which clips everything away). */
inline RectangleClip* rectangleClipOf (SavedState& state)
{
    return dynamic_cast<RectangleClip*> (state.clip.get());
}
} // namespace layers::renderer
