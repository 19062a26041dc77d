/*
 * Builds the colour lists of the look-and-feels and sets them on a JUCE look-and-feel. One table
 * holds a row per colour id with a column for each base scheme; a column is cut out of it into a
 * list, which a function-local static then keeps for the rest of the process. The overlay list
 * also has one entry moved before it is kept. Variants of a base list come from a merge that swaps
 * colours and leaves out ids but keeps the base's order. The order of the table's rows is
 * therefore the order in which colours are applied.
 */
#include "ui/theme/ColourScheme.h"

#include "ui/theme/ThemePalette.h"

#include <algorithm>

// Each entry replaces the colour that the look-and-feel holds for its id. Ids that the scheme
// lacks keep what they had, so a shorter scheme can go on top of a fuller one. An empty scheme
// changes nothing.
void applyColourScheme (juce::LookAndFeel& lookAndFeel, const ColourScheme& scheme)
{
    for (const auto& entry : scheme)
        lookAndFeel.setColour (entry.colourId, juce::Colour (entry.argb));
}

// Walks `base` and looks up each id in the two other lists, so the result can never hold an id
// that `base` lacks: entries found only in `changes` are ignored. With base A white, B black,
// changes B red, C blue and A dropped, the result is the single entry B red. The cost grows with
// the product of the lengths, which suits lists built once rather than per frame.
ColourScheme changedScheme (const ColourScheme& base, const ColourScheme& changes, std::initializer_list<int> dropped)
{
    ColourScheme result;
    // Taken by value on purpose: the colour is overwritten below, and `base` has to stay as it is.
    for (auto entry : base)
    {
        // Dropping is tested first, so an id that stands in both `dropped` and `changes` is left
        // out.
        if (std::find (dropped.begin(), dropped.end(), entry.colourId) != dropped.end())
            continue;
        // The first match counts, should `changes` name an id twice. No match leaves the base's
        // colour in place.
        const auto change = std::find_if (changes.begin(), changes.end(),
                                          [&entry] (const ColourSchemeEntry& c) { return c.colourId == entry.colourId; });
        if (change != changes.end())
            entry.argb = change->argb;
        result.push_back (entry);
    }
    return result;
}

namespace
{
/** A JUCE colour id with its colour in the two base schemes. */
struct SchemeRow
{
    // Key of the row. It has to be unique in the table, as the schemes made from it promise unique
    // ids.
    int colourId;
    juce::uint32 custom;  // the editor's widgets
    juce::uint32 overlay; // overlays, dialogs and message boxes
};

// The ids are the numbers of JUCE's enumerators named in the comments. The two up/down button
// ids of the keyboard component are kept as numbers: this JUCE version gives those names other
// values.
const std::vector<SchemeRow>& schemeRows()
{
    // These are read on every call, but only the first call puts them into the table, because the
    // static below is initialised once. The palette has to hold its final values by then.
    const auto accentBlue = ThemePalette::accentBlue.getARGB(), field = ThemePalette::fieldBackground.getARGB();
    // Colours are written as 0xAARRGGBB, so 0x20000000 is black at an alpha of 32 out of 255, and
    // 0x00000000 paints nothing. A new row goes into both base schemes at the same place, and
    // adding or removing one changes the colour counts given in the header. Where both columns are
    // equal, the two looks share the colour.
    static const std::vector<SchemeRow> rows {
        { 0x1000100, 0xff707070, 0xff111111 }, // TextButton::buttonColourId
        { 0x1000101, accentBlue, 0xff111111 }, // TextButton::buttonOnColourId
        { 0x1000103, 0xfff0f0f0, 0xff111111 }, // TextButton::textColourOnId
        { 0x1000102, 0xff999999, 0xff111111 }, // TextButton::textColourOffId
        { 0x1006501, 0xffffffff, 0xff000000 }, // ToggleButton::textColourId
        { 0x1000200, field,      0xfff2f2f2 }, // TextEditor::backgroundColourId
        { 0x1000201, 0xffffffff, 0xff222222 }, // TextEditor::textColourId
        { 0x1000202, 0xff606060, 0x20000000 }, // TextEditor::highlightColourId
        { 0x1000203, 0xffffffff, 0xff000000 }, // TextEditor::highlightedTextColourId
        { 0x1000205, 0x00000000, 0x00000000 }, // TextEditor::outlineColourId
        { 0x1000206, 0xffffcc99, 0x00000000 }, // TextEditor::focusedOutlineColourId
        { 0x1000207, 0x38000000, 0x30000000 }, // TextEditor::shadowColourId
        { 0x1000204, 0xffaaaaaa, 0xff000000 }, // CaretComponent::caretColourId
        { 0x1000280, field,      0x00000000 }, // Label::backgroundColourId
        { 0x1000281, 0xffffffff, 0xff000000 }, // Label::textColourId
        { 0x1000282, 0x00000000, 0x00000000 }, // Label::outlineColourId
        { 0x1000284, 0xffffffff, 0xff000000 }, // Label::textWhenEditingColourId
        { 0x1000300, 0x00000000, 0x00000000 }, // ScrollBar::backgroundColourId
        { 0x1000400, 0xff656565, 0xaa222222 }, // ScrollBar::thumbColourId
        { 0x1000501, 0x4c000000, 0x4c000000 }, // TreeView::linesColourId
        { 0x1000500, 0x00000000, 0x00000000 }, // TreeView::backgroundColourId
        { 0x1000502, 0x80ff0000, 0x80ff0000 }, // TreeView::dragAndDropIndicatorColourId
        { 0x1000700, 0xffffffff, 0xff383838 }, // PopupMenu::backgroundColourId
        { 0x1000600, 0xff000000, 0xffffffff }, // PopupMenu::textColourId
        { 0x1000601, 0xff000000, 0x66ffffff }, // PopupMenu::headerTextColourId
        { 0x1000800, 0xff000000, 0xffffffff }, // PopupMenu::highlightedTextColourId
        { 0x1000900, 0xffa0a0a0, 0x99222222 }, // PopupMenu::highlightedBackgroundColourId
        { 0x1000d00, 0xffffffff, 0xffbbbbff }, // ComboBox::buttonColourId
        { 0x1000c00, 0xb2808080, 0x00000000 }, // ComboBox::outlineColourId
        { 0x1000a00, 0xffffffff, 0xffffffff }, // ComboBox::textColourId
        { 0x1000b00, field,      0xff000000 }, // ComboBox::backgroundColourId
        { 0x1000e00, 0x99ffffff, 0x99000000 }, // ComboBox::arrowColourId
        { 0x100e401, 0xffffffff, 0xffffffff }, // TextPropertyComponent::backgroundColourId
        { 0x100e402, 0xff000000, 0xff000000 }, // TextPropertyComponent::textColourId
        { 0x100e403, 0xb2808080, 0x00000000 }, // TextPropertyComponent::outlineColourId
        { 0x1002800, 0xffffffff, 0xffffffff }, // ListBox::backgroundColourId
        { 0x1002810, 0xb2808080, 0x00000000 }, // ListBox::outlineColourId
        { 0x1002820, 0xff000000, 0xff000000 }, // ListBox::textColourId
        { 0x1001200, 0x00000000, 0x00000000 }, // Slider::backgroundColourId
        { 0x1001300, 0xffffffff, 0x00000000 }, // Slider::thumbColourId
        { 0x1001310, 0xff404040, 0x00ffffff }, // Slider::trackColourId
        { 0x1001311, 0xff4b8699, 0x7f0000ff }, // Slider::rotarySliderFillColourId
        { 0x1001312, 0x66000000, 0x00000000 }, // Slider::rotarySliderOutlineColourId
        { 0x1001400, 0xffffffff, 0xff000000 }, // Slider::textBoxTextColourId
        { 0x1001500, field,      0xffffffff }, // Slider::textBoxBackgroundColourId
        { 0x1001600, 0xff606060, 0x00000000 }, // Slider::textBoxHighlightColourId
        { 0x1001700, 0xb2808080, 0x00000000 }, // Slider::textBoxOutlineColourId
        { 0x1005700, 0xff777777, 0xff777777 }, // ResizableWindow::backgroundColourId
        { 0x1001800, 0xffededed, 0xffededed }, // AlertWindow::backgroundColourId
        { 0x1001810, 0xff000000, 0xff111111 }, // AlertWindow::textColourId
        { 0x1001820, 0xff666666, 0xffffffff }, // AlertWindow::outlineColourId
        { 0x1001900, 0xffeeeeee, 0xffeeeeee }, // ProgressBar::backgroundColourId
        { 0x1001a00, 0xffaaaaee, 0xffaaaaee }, // ProgressBar::foregroundColourId
        { 0x1001b00, 0xffffffff, 0xffffffff }, // TooltipWindow::backgroundColourId
        { 0x1001c00, 0xff000000, 0xff000000 }, // TooltipWindow::textColourId
        { 0x1001c10, 0x4c000000, 0x4c000000 }, // TooltipWindow::outlineColourId
        { 0x1005800, 0x00000000, 0x00000000 }, // TabbedComponent::backgroundColourId
        { 0x1005801, 0xff777777, 0xff777777 }, // TabbedComponent::outlineColourId
        { 0x1005812, 0x80000000, 0x80000000 }, // TabbedButtonBar::tabOutlineColourId
        { 0x1005814, 0x90000000, 0x90000000 }, // TabbedButtonBar::frontOutlineColourId
        { 0x1003200, 0xfff6f8f9, 0xfff6f8f9 }, // Toolbar::backgroundColourId
        { 0x1003210, 0x4c000000, 0x4c000000 }, // Toolbar::separatorColourId
        { 0x1003220, 0x4c0000ff, 0x4c0000ff }, // Toolbar::buttonMouseOverBackgroundColourId
        { 0x1003230, 0x800000ff, 0x800000ff }, // Toolbar::buttonMouseDownBackgroundColourId
        { 0x1003240, 0xff000000, 0xff000000 }, // Toolbar::labelTextColourId
        { 0x1003250, 0xffff0000, 0xffff0000 }, // Toolbar::editingModeOutlineColourId
        { 0x1004010, 0xff000000, 0xff000000 }, // DrawableButton::textColourId
        { 0x1004013, 0xff000000, 0xff000000 }, // DrawableButton::textColourOnId
        { 0x1004011, 0x00000000, 0x00000000 }, // DrawableButton::backgroundColourId
        { 0x1004012, 0xaabbbbff, 0xaabbbbff }, // DrawableButton::backgroundOnColourId
        { 0x1001f00, 0xcc1111ee, 0xcc1111ee }, // HyperlinkButton::textColourId
        { 0x1005400, 0x66000000, 0x66000000 }, // GroupComponent::outlineColourId
        { 0x1005410, 0xff000000, 0xff000000 }, // GroupComponent::textColourId
        { 0x1000af0, 0xeeeeeebb, 0xeeeeeebb }, // BubbleComponent::backgroundColourId
        { 0x1000af1, 0x77000000, 0x77000000 }, // BubbleComponent::outlineColourId
        { 0x1000540, 0xff606060, 0x20000000 }, // DirectoryContentsDisplayComponent::highlightColourId
        { 0x1000541, 0xff000000, 0xff000000 }, // DirectoryContentsDisplayComponent::textColourId
        { 0x1000440, 0x66dddddd, 0x66dddddd }, // LassoComponent::lassoFillColourId
        { 0x1000441, 0x99111111, 0x99111111 }, // LassoComponent::lassoOutlineColourId
        { 0x1005000, 0xffffffff, 0xffffffff }, // MidiKeyboardComponent::whiteNoteColourId
        { 0x1005001, 0xff000000, 0xff000000 }, // MidiKeyboardComponent::blackNoteColourId
        { 0x1005002, 0x66000000, 0x66000000 }, // MidiKeyboardComponent::keySeparatorLineColourId
        { 0x1005003, 0x80ffff00, 0x80ffff00 }, // MidiKeyboardComponent::mouseOverKeyOverlayColourId
        { 0x1005004, 0xffb6b600, 0xffb6b600 }, // MidiKeyboardComponent::keyDownOverlayColourId
        { 0x1005005, 0xff000000, 0xff000000 }, // MidiKeyboardComponent::textLabelColourId
        { 0x1005006, 0xffd3d3d3, 0xffd3d3d3 }, // MidiKeyboardComponent::upDownButtonBackgroundColourId
        { 0x1005007, 0xff000000, 0xff000000 }, // MidiKeyboardComponent::upDownButtonArrowColourId
        { 0x1004500, 0xffffffff, 0xffffffff }, // CodeEditorComponent::backgroundColourId
        { 0x1004502, 0xff606060, 0x20000000 }, // CodeEditorComponent::highlightColourId
        { 0x1004503, 0xff000000, 0xff000000 }, // CodeEditorComponent::defaultTextColourId
        { 0x1004504, 0x44999999, 0x44999999 }, // CodeEditorComponent::lineNumberBackgroundId
        { 0x1004505, 0x44000000, 0x44000000 }, // CodeEditorComponent::lineNumberTextId
        { 0x1007000, 0xffe5e5e5, 0xffe5e5e5 }, // ColourSelector::backgroundColourId
        { 0x1007001, 0xffffffff, 0xffffffff }, // ColourSelector::labelTextColourId
        { 0x100ad00, 0x00000000, 0x00000000 }, // KeyMappingEditorComponent::backgroundColourId
        { 0x100ad01, 0xff000000, 0xff000000 }, // KeyMappingEditorComponent::textColourId
        { 0x1004100, 0xffffffff, 0xffffffff }, // FileSearchPathListComponent::backgroundColourId
        { 0x1000850, 0xff000000, 0xff000000 }, // FileChooserDialogBox::titleTextColourId
    };
    // The reference stays good after the call, since the table is a static.
    return rows;
}

// The pointer to member picks the column, so one loop serves both schemes. For
// `&SchemeRow::overlay` the scroll bar's thumb row yields the id 0x1000400 with 0xaa222222; for
// `&SchemeRow::custom` the same id comes with 0xff656565.
ColourScheme schemeColumn (juce::uint32 SchemeRow::*column)
{
    ColourScheme scheme;
    // Goes through the rows from top to bottom, which carries the table's order over into the
    // scheme.
    for (const auto& row : schemeRows())
        scheme.push_back ({ row.colourId, row.*column });
    return scheme;
}
} // namespace

// The language guarantees that a local static is initialised once even when several threads arrive
// together, which is what lets callers come from any thread. The list is const afterwards and
// needs no lock for reading.
const ColourScheme& lookAndFeelCustomScheme()
{
    static const ColourScheme scheme = schemeColumn (&SchemeRow::custom);
    return scheme;
}

// The light look of overlays, dialogs and message boxes. It sets the editing text colour of
// labels later than the custom look, after the text colour of file lists.
const ColourScheme& lookAndFeelOverlayScheme()
{
    // Built by a lambda that is called at once, so that the list can be rearranged first and still
    // be const once it is stored.
    static const ColourScheme scheme = []
    {
        // A list of its own, so the move below touches neither the table nor the custom scheme.
        auto overlay = schemeColumn (&SchemeRow::overlay);
        // Makes a predicate for one id. The inner lambda holds the id by value because the
        // parameter is gone by the time the search runs.
        const auto idIs = [] (int id) { return [id] (const ColourSchemeEntry& e) { return e.colourId == id; }; };
        // Both searches must succeed, and the editing text must come before the file list text.
        // The rotation steps one past each result, which is not allowed from the end of the list,
        // so neither row can be removed or moved past the other without changing this code.
        const auto editingText = std::find_if (overlay.begin(), overlay.end(), idIs (juce::Label::textWhenEditingColourId));
        const auto fileListText = std::find_if (overlay.begin(), overlay.end(), idIs (juce::DirectoryContentsDisplayComponent::textColourId));
        // Takes the first entry of the range out and puts it at the range's end, while those
        // between move up by one. With E for the editing text and F for the file list text, E a b
        // F c becomes a b F E c. The ids are unique, so only the order changes and the colours
        // that result are the same.
        std::rotate (editingText, editingText + 1, fileListText + 1);
        return overlay;
    }();
    return scheme;
}
