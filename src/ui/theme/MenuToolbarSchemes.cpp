#include "ui/theme/ColourScheme.h"

// The toolbar: dark grey boxes with white texts, white fields with black selections, a darker
// popup menu, grey outlines.
const ColourScheme& lookAndFeelToolbarScheme()
{
    static const ColourScheme scheme = changedScheme (lookAndFeelOverlayScheme(), {
        { 0x1000100, 0xff666666 }, // TextButton::buttonColourId
        { 0x1000101, 0xffffffff }, // TextButton::buttonOnColourId
        { 0x1000103, 0xffffffff }, // TextButton::textColourOnId
        { 0x1000102, 0xffffffff }, // TextButton::textColourOffId
        { 0x1006501, 0xffffffff }, // ToggleButton::textColourId
        { 0x1000200, 0xffffffff }, // TextEditor::backgroundColourId
        { 0x1000201, 0xff000000 }, // TextEditor::textColourId
        { 0x1000202, 0xff000000 }, // TextEditor::highlightColourId
        { 0x1000203, 0xffffffff }, // TextEditor::highlightedTextColourId
        { 0x1000206, 0xff666666 }, // TextEditor::focusedOutlineColourId
        { 0x1000207, 0x38000000 }, // TextEditor::shadowColourId
        { 0x1000281, 0xffffffff }, // Label::textColourId
        { 0x1000400, 0xffffffff }, // ScrollBar::thumbColourId
        { 0x1000700, 0xff323232 }, // PopupMenu::backgroundColourId
        { 0x1000c00, 0x99808080 }, // ComboBox::outlineColourId
        { 0x100e403, 0x99808080 }, // TextPropertyComponent::outlineColourId
        { 0x1002810, 0x99808080 }, // ListBox::outlineColourId
        { 0x1001300, 0xff666666 }, // Slider::thumbColourId
        { 0x1001310, 0x7fffffff }, // Slider::trackColourId
        { 0x1001312, 0x66000000 }, // Slider::rotarySliderOutlineColourId
        { 0x1001600, 0xff000000 }, // Slider::textBoxHighlightColourId
        { 0x1001700, 0x99808080 }, // Slider::textBoxOutlineColourId
        { 0x1001810, 0xff000000 }, // AlertWindow::textColourId
        { 0x1001820, 0xff666666 }, // AlertWindow::outlineColourId
        { 0x1003210, 0x20000000 }, // Toolbar::separatorColourId
        { 0x1000540, 0xff000000 }, // DirectoryContentsDisplayComponent::highlightColourId
        { 0x1004502, 0xff000000 }, // CodeEditorComponent::highlightColourId
    });
    return scheme;
}

// Popup menus: white menus with black texts and a light grey highlight.
const ColourScheme& lookAndFeelContextMenuScheme()
{
    static const ColourScheme scheme = changedScheme (lookAndFeelOverlayScheme(), {
        { 0x1000100, 0xffffffff }, // TextButton::buttonColourId
        { 0x1000101, 0xffffffff }, // TextButton::buttonOnColourId
        { 0x1000103, 0xffffffff }, // TextButton::textColourOnId
        { 0x1000102, 0xffffffff }, // TextButton::textColourOffId
        { 0x1006501, 0xffffffff }, // ToggleButton::textColourId
        { 0x1000200, 0xffe0e0e0 }, // TextEditor::backgroundColourId
        { 0x1000201, 0xff000000 }, // TextEditor::textColourId
        { 0x1000202, 0xffaaaaaa }, // TextEditor::highlightColourId
        { 0x1000207, 0x38000000 }, // TextEditor::shadowColourId
        { 0x1000281, 0xffffffff }, // Label::textColourId
        { 0x1000400, 0xffffffff }, // ScrollBar::thumbColourId
        { 0x1000700, 0xffffffff }, // PopupMenu::backgroundColourId
        { 0x1000600, 0xff000000 }, // PopupMenu::textColourId
        { 0x1000601, 0xff000000 }, // PopupMenu::headerTextColourId
        { 0x1000800, 0xff000000 }, // PopupMenu::highlightedTextColourId
        { 0x1000900, 0xffe0e0e0 }, // PopupMenu::highlightedBackgroundColourId
        { 0x1000c00, 0xb2808080 }, // ComboBox::outlineColourId
        { 0x100e403, 0xb2808080 }, // TextPropertyComponent::outlineColourId
        { 0x1002810, 0xb2808080 }, // ListBox::outlineColourId
        { 0x1001300, 0xffffffff }, // Slider::thumbColourId
        { 0x1001310, 0x7fffffff }, // Slider::trackColourId
        { 0x1001312, 0x66000000 }, // Slider::rotarySliderOutlineColourId
        { 0x1001600, 0xffaaaaaa }, // Slider::textBoxHighlightColourId
        { 0x1001700, 0xb2808080 }, // Slider::textBoxOutlineColourId
        { 0x1001810, 0xff000000 }, // AlertWindow::textColourId
        { 0x1001820, 0xff666666 }, // AlertWindow::outlineColourId
        { 0x1000540, 0xffaaaaaa }, // DirectoryContentsDisplayComponent::highlightColourId
        { 0x1004502, 0xffaaaaaa }, // CodeEditorComponent::highlightColourId
    });
    return scheme;
}
