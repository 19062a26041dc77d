#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** One colour of a look-and-feel's scheme: a JUCE colour id (the raw number of a `ColourIds`
    enumerator) and the colour as ARGB. */
struct ColourSchemeEntry
{
    int colourId;
    juce::uint32 argb;
};

/** A look-and-feel's colours in the order in which its constructor applies them; ids are
    unique within a scheme. */
using ColourScheme = std::vector<ColourSchemeEntry>;

/** Sets every colour of `scheme` on `lookAndFeel` in order. A derived look-and-feel applies its
    own scheme after its base's, so that its values win. [message thread] */
void applyColourScheme (juce::LookAndFeel& lookAndFeel, const ColourScheme& scheme);

/** The scheme of the custom look-and-feel of the editor's widgets (98 colours), built once per
    process on first use; five colours come from the ThemePalette. [any thread] */
const ColourScheme& lookAndFeelCustomScheme();

/** The scheme that the naked button look applies over the custom one (97 colours). [any thread] */
const ColourScheme& lookAndFeelNakedButtonScheme();

/** The scheme of the overlay look-and-feel (98 colours). [any thread] */
const ColourScheme& lookAndFeelOverlayScheme();
