#include "ui/theme/ColourScheme.h"

namespace
{
// Colours of JUCE components that the overlays never show, which the lighter variant schemes
// leave at the overlay values.
const std::initializer_list<int> unusedByOverlays {
    0x1000440, 0x1000441,                                                     // LassoComponent
    0x1005000, 0x1005001, 0x1005002, 0x1005003, 0x1005004, 0x1005005, 0x1005006, 0x1005007, // MidiKeyboardComponent
    0x1004500, 0x1004502, 0x1004503, 0x1004504, 0x1004505,                    // CodeEditorComponent
    0x1007000, 0x1007001,                                                     // ColourSelector
    0x100ad00, 0x100ad01,                                                     // KeyMappingEditorComponent
};

// White buttons, darker fields with near-black text, translucent slider colours.
const ColourScheme& settingsFieldChanges()
{
    static const ColourScheme changes {
        { 0x1000100, 0xffffffff }, // TextButton::buttonColourId
        { 0x1000101, 0xffffffff }, // TextButton::buttonOnColourId
        { 0x1000200, 0xffe3e3e3 }, // TextEditor::backgroundColourId
        { 0x1000201, 0xff111111 }, // TextEditor::textColourId
        { 0x1000203, 0xff111111 }, // TextEditor::highlightedTextColourId
        { 0x1000207, 0x50000000 }, // TextEditor::shadowColourId
        { 0x1000204, 0xff111111 }, // CaretComponent::caretColourId
        { 0x1000281, 0xff111111 }, // Label::textColourId
        { 0x1001300, 0xffffffff }, // Slider::thumbColourId
        { 0x1001310, 0x7fffffff }, // Slider::trackColourId
        { 0x1001312, 0x66000000 }, // Slider::rotarySliderOutlineColourId
        { 0x1001600, 0x20000000 }, // Slider::textBoxHighlightColourId
        { 0x1001810, 0xff000000 }, // AlertWindow::textColourId
        { 0x1001820, 0xff666666 }, // AlertWindow::outlineColourId
    };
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
        constexpr int labelText = 0x1000281, editorText = 0x1000201;
        ColourScheme changes;
        for (auto entry : settingsFieldChanges())
        {
            if (entry.colourId == labelText)
                continue;
            if (entry.colourId == editorText)
                entry.argb = 0xff000000;
            changes.push_back (entry);
        }
        return changedScheme (lookAndFeelOverlayScheme(), changes, unusedByOverlays);
    }();
    return scheme;
}

// Flat white texts on the overlay, white fields with black text and selections, grey outlines.
const ColourScheme& lookAndFeelOverlayButtonScheme()
{
    static const ColourScheme scheme = changedScheme (lookAndFeelOverlayScheme(), {
        { 0x1000100, 0xffffffff }, // TextButton::buttonColourId
        { 0x1000101, 0xffffffff }, // TextButton::buttonOnColourId
        { 0x1000103, 0xffffffff }, // TextButton::textColourOnId
        { 0x1000102, 0xffffffff }, // TextButton::textColourOffId
        { 0x1000200, 0xffffffff }, // TextEditor::backgroundColourId
        { 0x1000201, 0xff000000 }, // TextEditor::textColourId
        { 0x1000202, 0xff000000 }, // TextEditor::highlightColourId
        { 0x1000203, 0xffffffff }, // TextEditor::highlightedTextColourId
        { 0x1000206, 0xffffffff }, // TextEditor::focusedOutlineColourId
        { 0x1000207, 0x38000000 }, // TextEditor::shadowColourId
        { 0x1000400, 0xffffffff }, // ScrollBar::thumbColourId
        { 0x1000c00, 0x99808080 }, // ComboBox::outlineColourId
        { 0x100e403, 0x99808080 }, // TextPropertyComponent::outlineColourId
        { 0x1002810, 0x99808080 }, // ListBox::outlineColourId
        { 0x1001300, 0xffffffff }, // Slider::thumbColourId
        { 0x1001310, 0x7fffffff }, // Slider::trackColourId
        { 0x1001312, 0x66000000 }, // Slider::rotarySliderOutlineColourId
        { 0x1001600, 0xff000000 }, // Slider::textBoxHighlightColourId
        { 0x1001700, 0x99808080 }, // Slider::textBoxOutlineColourId
        { 0x1001810, 0xff000000 }, // AlertWindow::textColourId
        { 0x1001820, 0xff666666 }, // AlertWindow::outlineColourId
        { 0x1000540, 0xff000000 }, // DirectoryContentsDisplayComponent::highlightColourId
        { 0x1004502, 0xff000000 }, // CodeEditorComponent::highlightColourId
    });
    return scheme;
}
