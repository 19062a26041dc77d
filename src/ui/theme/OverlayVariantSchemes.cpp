#include "ui/theme/ColourScheme.h"

// The schemes over the overlay scheme: each is the overlay scheme in its order with some of its
// colours changed, and some leave out the colours of components the overlays never show. They
// are put together from the few looks that they share.

namespace
{
using juce::uint32;

constexpr uint32 white = 0xffffffff;
constexpr uint32 black = 0xff000000;
constexpr int codeEditorHighlightColourId = 0x1004502; // CodeEditorComponent::highlightColourId (juce_gui_extra)

// Colours of JUCE components that the overlays never show, which the lighter variant schemes
// leave at the overlay values.
const std::initializer_list<int> unusedByOverlays {
    0x1000440, 0x1000441,                                                     // LassoComponent
    0x1005000, 0x1005001, 0x1005002, 0x1005003, 0x1005004, 0x1005005, 0x1005006, 0x1005007, // MidiKeyboardComponent
    0x1004500, 0x1004502, 0x1004503, 0x1004504, 0x1004505,                    // CodeEditorComponent
    0x1007000, 0x1007001,                                                     // ColourSelector
    0x100ad00, 0x100ad01,                                                     // KeyMappingEditorComponent
};

/** The colour changes of a scheme put together from its parts, in order. */
ColourScheme joined (std::initializer_list<ColourScheme> parts)
{
    ColourScheme changes;
    for (const auto& part : parts)
        changes.insert (changes.end(), part.begin(), part.end());
    return changes;
}

/** White button texts on faces of `face`. */
ColourScheme whiteButtonTexts (uint32 face)
{
    return { { juce::TextButton::buttonColourId, face },
             { juce::TextButton::buttonOnColourId, white },
             { juce::TextButton::textColourOnId, white },
             { juce::TextButton::textColourOffId, white } };
}

/** Flat text fields of `background` with black text, white scroll bar thumbs, selections in
    `selection` and the outlines of boxes and lists in `outline`. */
ColourScheme flatFields (uint32 background, uint32 selection, uint32 outline)
{
    return { { juce::TextEditor::backgroundColourId, background },
             { juce::TextEditor::textColourId, black },
             { juce::TextEditor::highlightColourId, selection },
             { juce::TextEditor::shadowColourId, 0x38000000 },
             { juce::ScrollBar::thumbColourId, white },
             { juce::ComboBox::outlineColourId, outline },
             { juce::TextPropertyComponent::outlineColourId, outline },
             { juce::ListBox::outlineColourId, outline },
             { juce::Slider::textBoxHighlightColourId, selection },
             { juce::Slider::textBoxOutlineColourId, outline },
             { juce::DirectoryContentsDisplayComponent::highlightColourId, selection },
             { codeEditorHighlightColourId, selection } };
}

/** Slider thumbs of `thumb` on translucent white tracks with dark rotary outlines, and black
    alert texts in grey frames. */
ColourScheme lightSlidersAndAlerts (uint32 thumb)
{
    return { { juce::Slider::thumbColourId, thumb },
             { juce::Slider::trackColourId, 0x7fffffff },
             { juce::Slider::rotarySliderOutlineColourId, 0x66000000 },
             { juce::AlertWindow::textColourId, black },
             { juce::AlertWindow::outlineColourId, 0xff666666 } };
}

/** The flat look: white texts on buttons and slider thumbs of `face`, white fields with black
    text and selections (selected text white), grey outlines, the focused field framed in
    `face`. */
ColourScheme flatLook (uint32 face)
{
    return joined ({ whiteButtonTexts (face),
                     flatFields (white, black, 0x99808080),
                     { { juce::TextEditor::highlightedTextColourId, white }, { juce::TextEditor::focusedOutlineColourId, face } },
                     lightSlidersAndAlerts (face) });
}

// White buttons, darker fields with near-black text, translucent slider colours.
const ColourScheme& settingsFieldChanges()
{
    static const ColourScheme changes = joined ({
        {
            { juce::TextButton::buttonColourId, white },
            { juce::TextButton::buttonOnColourId, white },
            { juce::TextEditor::backgroundColourId, 0xffe3e3e3 },
            { juce::TextEditor::textColourId, 0xff111111 },
            { juce::TextEditor::highlightedTextColourId, 0xff111111 },
            { juce::TextEditor::shadowColourId, 0x50000000 },
            { juce::CaretComponent::caretColourId, 0xff111111 },
            { juce::Label::textColourId, 0xff111111 },
            { juce::Slider::textBoxHighlightColourId, 0x20000000 },
        },
        lightSlidersAndAlerts (white),
    });
    return changes;
}
} // namespace

const ColourScheme& lookAndFeelTextEditorScheme()
{
    static const ColourScheme scheme = changedScheme (lookAndFeelOverlayScheme(), settingsFieldChanges());
    return scheme;
}

const ColourScheme& lookAndFeelOverlayCheckboxScheme()
{
    static const ColourScheme scheme = changedScheme (lookAndFeelOverlayScheme(), settingsFieldChanges(), unusedByOverlays);
    return scheme;
}

const ColourScheme& lookAndFeelBubbleTextEditorScheme()
{
    static const ColourScheme scheme = []
    {
        ColourScheme changes;
        for (auto entry : settingsFieldChanges())
        {
            if (entry.colourId == juce::Label::textColourId)
                continue;
            if (entry.colourId == juce::TextEditor::textColourId)
                entry.argb = black;
            changes.push_back (entry);
        }
        return changedScheme (lookAndFeelOverlayScheme(), changes, unusedByOverlays);
    }();
    return scheme;
}

// Flat white texts on the overlay.
const ColourScheme& lookAndFeelOverlayButtonScheme()
{
    static const ColourScheme scheme = changedScheme (lookAndFeelOverlayScheme(), flatLook (white));
    return scheme;
}

// The toolbar: the flat look on dark grey boxes, white texts and toggle texts, a darker popup
// menu and fainter separators.
const ColourScheme& lookAndFeelToolbarScheme()
{
    static const ColourScheme scheme = changedScheme (lookAndFeelOverlayScheme(), joined ({
        flatLook (0xff666666),
        {
            { juce::ToggleButton::textColourId, white },
            { juce::Label::textColourId, white },
            { juce::PopupMenu::backgroundColourId, 0xff323232 },
            { juce::Toolbar::separatorColourId, 0x20000000 },
        },
    }));
    return scheme;
}

// Popup menus: white menus with black texts and a light grey highlight.
const ColourScheme& lookAndFeelContextMenuScheme()
{
    static const ColourScheme scheme = changedScheme (lookAndFeelOverlayScheme(), joined ({
        whiteButtonTexts (white),
        flatFields (0xffe0e0e0, 0xffaaaaaa, 0xb2808080),
        {
            { juce::ToggleButton::textColourId, white },
            { juce::Label::textColourId, white },
            { juce::PopupMenu::backgroundColourId, white },
            { juce::PopupMenu::textColourId, black },
            { juce::PopupMenu::headerTextColourId, black },
            { juce::PopupMenu::highlightedTextColourId, black },
            { juce::PopupMenu::highlightedBackgroundColourId, 0xffe0e0e0 },
        },
        lightSlidersAndAlerts (white),
    }));
    return scheme;
}
