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

/** The schemes that the overlay variants apply over the overlay scheme, and the flat overlay
    button's own. [any thread]
    - text fields of the settings pages: white buttons, darker fields and texts (98 colours);
    - tick boxes: the same values, less the colours of the lasso, the keyboard, the code editor,
      the colour selector and the key-mapping editor (79 colours);
    - the help bubble's text field: as the tick boxes with black field text and the label text
      left as it is (79 colours);
    - flat overlay buttons: white buttons and fields, grey outlines (98 colours). */
const ColourScheme& lookAndFeelTextEditorScheme();
const ColourScheme& lookAndFeelOverlayCheckboxScheme();
const ColourScheme& lookAndFeelBubbleTextEditorScheme();
const ColourScheme& lookAndFeelOverlayButtonScheme();

/** The schemes of the toolbar look (27 colours differ from the overlay scheme) and of the
    popup menus (28 differ), in the overlay scheme's order (98 colours). [any thread] */
const ColourScheme& lookAndFeelToolbarScheme();
const ColourScheme& lookAndFeelContextMenuScheme();

/** `base` in its order with the colours of `changes` in place of its own and without the ids
    of `dropped`. */
ColourScheme changedScheme (const ColourScheme& base, const ColourScheme& changes, std::initializer_list<int> dropped = {});
