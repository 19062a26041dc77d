#include "ui/theme/ColourScheme.h"

// The naked look: the custom scheme, in its order, less the editing text colour, with white
// buttons, light text fields, dark popup menus and translucent slider colours.
const ColourScheme& lookAndFeelNakedButtonScheme()
{
    static const ColourScheme scheme = []
    {
        const ColourScheme changed {
            { 0x1000100, 0xffffffff }, // TextButton::buttonColourId
            { 0x1000101, 0xffffffff }, // TextButton::buttonOnColourId
            { 0x1000103, 0xffffffff }, // TextButton::textColourOnId
            { 0x1000102, 0xffffffff }, // TextButton::textColourOffId
            { 0x1000200, 0xffe0e0e0 }, // TextEditor::backgroundColourId
            { 0x1000201, 0xff000000 }, // TextEditor::textColourId
            { 0x1000202, 0xffaaaaaa }, // TextEditor::highlightColourId
            { 0x1000203, 0xff000000 }, // TextEditor::highlightedTextColourId
            { 0x1000206, 0x00000000 }, // TextEditor::focusedOutlineColourId
            { 0x1000204, 0xff000000 }, // CaretComponent::caretColourId
            { 0x1000280, 0x00000000 }, // Label::backgroundColourId
            { 0x1000400, 0xffffffff }, // ScrollBar::thumbColourId
            { 0x1000700, 0xff151515 }, // PopupMenu::backgroundColourId
            { 0x1000600, 0xffffffff }, // PopupMenu::textColourId
            { 0x1000601, 0x66ffffff }, // PopupMenu::headerTextColourId
            { 0x1000800, 0xffffffff }, // PopupMenu::highlightedTextColourId
            { 0x1000900, 0xff323232 }, // PopupMenu::highlightedBackgroundColourId
            { 0x1000d00, 0xffbbbbff }, // ComboBox::buttonColourId
            { 0x1000b00, 0xff000000 }, // ComboBox::backgroundColourId
            { 0x1000e00, 0x99000000 }, // ComboBox::arrowColourId
            { 0x1001310, 0x7fffffff }, // Slider::trackColourId
            { 0x1001311, 0x7f0000ff }, // Slider::rotarySliderFillColourId
            { 0x1001400, 0xff000000 }, // Slider::textBoxTextColourId
            { 0x1001500, 0xffffffff }, // Slider::textBoxBackgroundColourId
            { 0x1001600, 0xffaaaaaa }, // Slider::textBoxHighlightColourId
            { 0x1000540, 0xffaaaaaa }, // DirectoryContentsDisplayComponent::highlightColourId
            { 0x1004502, 0xffaaaaaa }, // CodeEditorComponent::highlightColourId
        };
        constexpr int labelTextWhenEditing = 0x1000284;
        return changedScheme (lookAndFeelCustomScheme(), changed, { labelTextWhenEditing });
    }();
    return scheme;
}
