/*
 * Lets the user edit, delete and jump to track marks in a popup list. An edit travels upwards: a
 * row turns the typed end time into a new start, the list content replaces the time in its set and
 * tells its own listeners, and they decide when rebuildRows makes new rows. Such a rebuild can
 * delete the row whose callback is still running, so notifications go through a BailOutChecker and
 * little is done after them. The panel sizes itself from the set of marks and handles presses in
 * screen coordinates, since they can come from other windows.
 */
#include "ui/widgets/MarkerPanel.h"

#include "processor/TimeText.h"
#include "ui/theme/ThemePalette.h"
#include "ui/theme/TypefaceStore.h"
#include "ui/widgets/WidgetVisibility.h"

namespace
{
const juce::Colour rowTextColour { 0xff808080 };
const juce::Colour panelFill { 0xff343434 };
const juce::Colour panelOutline { 0xff3d3d3d };
// A code point from Unicode's private use area, so it needs a font with a glyph there; the delete
// button therefore has its own look-and-feel.
constexpr juce::juce_wchar trashGlyph = 0xf1f8;
constexpr int maximumTimeCharacters = 11;
// The latest end time of a row while the project length is not known: 20 minutes.
constexpr double defaultMaxTime = 1200.0;

/** A typed time in seconds: "s", "m:s" or "h:m:s" (only the last three fields count, the first
    of them capped at 60); a comma reads as a decimal point, dots in every field but the last are
    dropped, and a field that does not start with a number counts as 0. */
double readTypedTime (juce::String text)
{
    text = text.replaceCharacter (',', '.');
    auto tokens = juce::StringArray::fromTokens (text, ":", "");
    if (tokens.isEmpty())
        tokens.add ({});
    // Only the last field may hold a fraction: "1.5:10" is read as 15 minutes 10 seconds, that is
    // 910.
    for (int i = 0; i < tokens.size() - 1; ++i)
        tokens.set (i, tokens[i].removeCharacters ("."));

    // Counts fields from the right, so that 0 is the seconds whatever the number of fields.
    const auto field = [&tokens] (int fromEnd) { return tokens[tokens.size() - 1 - fromEnd].getDoubleValue(); };
    switch (tokens.size())
    {
        case 1: return field (0);
        // "1:30" gives 90 and "90:15" gives 60 * 60 + 15 = 3615, because the leading field is
        // capped.
        case 2: return std::min (field (1), 60.0) * 60.0 + field (0);
        // Minutes in the middle field are not capped: "1:75:00" gives 3600 + 4500 = 8100.
        default: return std::min (field (2), 60.0) * 3600.0 + field (1) * 60.0 + field (0);
    }
}
} // namespace

//==============================================================================
MarkerPanelRow::MarkerPanelRow()
{
    indexLabel.setJustificationType (juce::Justification::centred);
    indexLabel.setColour (juce::Label::textColourId, rowTextColour);

    startLabel.setLookAndFeel (&largeLabelLookAndFeel);
    startLabel.setJustificationType (juce::Justification::left);
    startLabel.setColour (juce::Label::textColourId, rowTextColour);

    timeEditor.setFont (TypefaceStore::getBoldFont (16.0f * scale));
    timeEditor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    timeEditor.setColour (juce::TextEditor::backgroundColourId, panelFill);
    timeEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    timeEditor.setInputRestrictions (maximumTimeCharacters, "0123456789:.");
    timeEditor.setBorder (juce::BorderSize<int> (0));
    timeEditor.addListener (this);

    deleteButton.setLookAndFeel (&symbolLookAndFeel);
    deleteButton.setButtonText (juce::String::charToString (trashGlyph));
    deleteButton.addListener (this);

    addAndMakeVisible (indexLabel);
    addAndMakeVisible (startLabel);
    addAndMakeVisible (timeEditor);
    addAndMakeVisible (deleteButton);
}

// Both look-and-feels are members of the row, so the components let go of them before the members
// are destroyed.
MarkerPanelRow::~MarkerPanelRow()
{
    startLabel.setLookAndFeel (nullptr);
    deleteButton.setLookAndFeel (nullptr);
}

void MarkerPanelRow::setScale (float newScale)
{
    if (newScale == scale)
        return;
    scale = newScale;
    symbolLookAndFeel.scale = newScale;
    largeLabelLookAndFeel.scale = newScale;
    // Called directly because a new scale need not come with new bounds, and fonts and child
    // positions depend on it.
    resized();
}

void MarkerPanelRow::resized()
{
    const auto font = TypefaceStore::getBoldFont (16.0f * scale);
    // setFont applies to text added later, so the text already in the editor has to be restyled
    // separately.
    timeEditor.applyFontToAllText (font);
    timeEditor.setFont (font);

    const auto h = getHeight();
    indexLabel.setBounds (0, 0, scaled (50), h);
    startLabel.setBounds (scaled (55), scaled (-1), scaled (70), h);
    timeEditor.setBounds (scaled (144), scaled (3), scaled (64), h);
    deleteButton.setBounds (scaled (212), scaled (3), scaled (26), scaled (30));
}

// Needs the final markLength, since the end text is computed from it: a start of 10 with a length
// of 2 shows an end of 12. The text is set without a change message.
void MarkerPanelRow::setMarkerTime (double startTime)
{
    markTime = startTime;
    startLabel.setText (formatMinSecMs (startTime), juce::dontSendNotification);
    timeEditor.setText (formatMinSecMs (startTime + markLength), false);
}

// The user types an end but the mark is stored by its start, so the length is subtracted. With a
// length of 2 and a maxTime of 1200, "1:30" gives a start of 88 and "25:00" is held at 1198. An
// empty field stands for the current end.
void MarkerPanelRow::parseMarkerTime()
{
    const auto typed = timeEditor.getText();
    const auto end = typed.isEmpty() ? markTime + markLength : readTypedTime (typed);
    const auto newStart = std::min (end - markLength, maxTime - markLength);
    // Return and a later loss of focus both parse the field; when the text still gives the same
    // start, the listeners are not told again.
    if (newStart == markTime)
        return;

    startLabel.setText (formatMinSecMs (newStart), juce::dontSendNotification);
    timeEditor.setText (formatMinSecMs (newStart + markLength), false);

    const auto oldStart = markTime;
    juce::Component::BailOutChecker checker (this);
    // markTime still holds the old start during these calls. A listener may delete this row, so
    // the member is written afterwards only if the row still exists.
    listeners.callChecked (checker, [&] (Listener& l) { l.markerTimeChanged (oldStart, newStart); });
    if (! checker.shouldBailOut())
        markTime = newStart;
}

void MarkerPanelRow::buttonClicked (juce::Button* button)
{
    if (button != &deleteButton)
        return;
    // The row can be deleted by a listener that reacts to the deletion; the checker then ends the
    // loop before the next call.
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [this] (Listener& l) { l.markerDeleted (*this); });
}

void MarkerPanelRow::textEditorReturnKeyPressed (juce::TextEditor&)
{
    parseMarkerTime();
}

// Discards the typed text by showing the stored end again; the listeners hear nothing.
void MarkerPanelRow::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    timeEditor.setText (formatMinSecMs (markTime + markLength), false);
}

void MarkerPanelRow::textEditorFocusLost (juce::TextEditor&)
{
    timeEditor.setHighlightedRegion ({ 0, 0 });
    // Has to stay last, because parsing notifies listeners and the row may be gone when it
    // returns.
    parseMarkerTime();
}

//==============================================================================
MarkerPanelListContent::~MarkerPanelListContent()
{
    rows.clear (true);  // from the last row to the first
}

void MarkerPanelListContent::resized()
{
    rowHeight = scaled (30.0f);
    // 255 units is also the height at which updateSize stops growing the panel, so a taller list
    // scrolls and its rows leave room for the bar. At scale 1, eight rows (240) keep the full
    // width and nine (270) give up 12.
    const auto scrollBarAllowance = getHeight() > scaled (255.0f) ? scaled (12.0f) : 0;
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setBounds (0, i * rowHeight, getWidth() - scrollBarAllowance, rowHeight);
}

void MarkerPanelListContent::setScale (float newScale)
{
    ScalableComp::setScale (newScale);
    for (auto* row : rows)
        row->setScale (newScale);
}

// Deletes every row, so no pointer to a row survives this call. The set is walked in ascending
// order, which makes a row's number the position of its mark in time.
void MarkerPanelListContent::rebuildRows()
{
    rows.clear (true);
    removeAllChildren();

    int number = 1;
    for (const auto time : marks)
    {
        auto* row = new MarkerPanelRow();
        row->maxTime = projectLength > 0.0 ? projectLength : defaultMaxTime;
        row->indexLabel.setText (juce::String (number++), juce::dontSendNotification);
        // Set before setMarkerTime, which uses it for the end text.
        row->markLength = markLength;
        row->setMarkerTime (0.0);
        row->setMarkerTime (time);
        row->addListener (this);
        row->setScale (scale);
        rows.add (row);
        addAndMakeVisible (row);
    }

    rowHeight = scaled (30.0f);
    const auto newBounds = getBounds().withSize (scaled (255.0f), rowHeight * rows.size());
    // setBounds does not call resized when the bounds are unchanged, for example after a mark has
    // moved, and the new rows would be left without a layout.
    if (newBounds == getBounds())
        resized();
    else
        setBounds (newBounds);
}

void MarkerPanelListContent::markerTimeChanged (double oldTime, double newTime)
{
    // Erasing needs the exact double, which holds because the row's time was copied from this set.
    // A mark moved onto another's time merges with it: {5, 10} with 10 moved to 5 leaves {5}.
    marks.erase (oldTime);
    marks.insert (newTime);
    notifyMarkersChanged();
}

// Erases by time, and the row itself stays on screen until the next rebuild.
void MarkerPanelListContent::markerDeleted (MarkerPanelRow& row)
{
    marks.erase (row.markTime);
    notifyMarkersChanged();
}

void MarkerPanelListContent::notifyMarkersChanged()
{
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [] (Listener& l) { l.markersChanged(); });
}

void MarkerPanelListContent::notifyJump (int markNumber)
{
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [markNumber] (Listener& l) { l.jumpToMarker (markNumber); });
}

//==============================================================================
MarkerPanel::MarkerPanel()
{
    indexHeader.setText ("Index", juce::dontSendNotification);
    startHeader.setText ("Start (auto)", juce::dontSendNotification);
    endHeader.setText ("End", juce::dontSendNotification);
    for (auto* header : { &indexHeader, &startHeader, &endHeader })
    {
        header->setColour (juce::Label::textColourId, ThemePalette::grey);
        addAndMakeVisible (header);
    }

    // The false keeps ownership here: listContent is a member, so the viewport must not delete it.
    viewport.setViewedComponent (&listContent, false);
    viewport.setScrollBarsShown (true, false, false, false);
    addAndMakeVisible (viewport);
    listContent.setVisible (true);
}

// A panel destroyed while visible is still registered, and the desktop would be left with a
// dangling pointer.
MarkerPanel::~MarkerPanel()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

void MarkerPanel::visibilityChanged()
{
    auto& desktop = juce::Desktop::getInstance();
    if (isVisible())
        desktop.addGlobalMouseListener (this);
    else
        desktop.removeGlobalMouseListener (this);
}

// Counts `marks` and not the rows, so it can run before rebuildRows. At scale 1, three marks give
// 38 + 90 = 128, and nine give 38 + 255 = 293.
void MarkerPanel::updateSize()
{
    listContent.rowHeight = listContent.scaled (30.0f);
    const auto listHeight = std::min (listContent.rowHeight * (int) listContent.marks.size(), scaled (255.0f));
    setBounds (getX(), getY(), scaled (260.0f), scaled (38.0f) + listHeight);
}

void MarkerPanel::resized()
{
    const auto m = scaled (2.0f), h = scaled (24.0f);
    indexHeader.setBounds (scaled (10.0f), m, scaled (55.0f), h);
    startHeader.setBounds (scaled (58.0f), m, scaled (100.0f), h);
    endHeader.setBounds (scaled (144.0f), m, scaled (100.0f), h);
    viewport.setScrollBarThickness (scaled (8.0f));
    // At scale 1 the height is that of the panel less 36, which is 2 more than the list height in
    // updateSize, so a list below the limit fits without scrolling.
    viewport.setBounds (m, h + m, getWidth() - 4 * m, getHeight() - 6 * m - h);
}

void MarkerPanel::setScale (float newScale)
{
    if (! (newScale == scale))
        scale = newScale;
    // The list gets the scale first, because updateSize measures the rows with the list's own
    // scale.
    listContent.setScale (newScale);
    updateSize();
    listContent.rebuildRows();
}

void MarkerPanel::paint (juce::Graphics& g)
{
    const auto inset = (float) scaled (4.0f);
    juce::Path outline;
    outline.addRoundedRectangle (inset, inset, std::max ((float) getWidth() - 2.0f * inset, 0.0f),
                                 std::max ((float) getHeight() - 2.0f * inset, 0.0f), 3.0f * scale);

    juce::DropShadow (juce::Colour (0x55000000), scaled (2.0f), {}).drawForPath (g, outline);
    g.setColour (panelFill);
    // Fill and outline are shifted up while the shadow stays in place, so it shows along the lower
    // edge; that makes the panel look raised.
    g.fillPath (outline, juce::AffineTransform::translation (0.0f, -2.0f * scale));
    g.setColour (panelOutline);
    g.strokePath (outline, juce::PathStrokeType (scale, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                  juce::AffineTransform::translation (0.5f, -2.5f * scale));
}

void MarkerPanel::mouseDown (const juce::MouseEvent& e)
{
    // Presses arrive from every window of the process; a hidden panel has nothing to do with them.
    if (! isShownInItsParents (*this))
        return;

    const auto origin = getScreenPosition();
    const auto press = e.getScreenPosition();
    // The close box lies above the panel and inside the strip below, so it is tested first;
    // otherwise a press on it would count as inside. For a panel at (100, 300) and scale 1 it
    // covers x 300..328 and y 276..300.
    const juce::Rectangle<int> closeBox (origin.x + scaled (200.0f), origin.y - scaled (24.0f),
                                         std::max (0, scaled (28.0f)), std::max (0, scaled (24.0f)));
    if (closeBox.contains (press))
    {
        setVisible (false);
        return;
    }

    // Presses in this strip leave the panel open although they are outside its bounds: for the
    // same panel, (150, 290) keeps it and (150, 200) hides it.
    const juce::Rectangle<int> stripAbove (origin.x, origin.y - scaled (30.0f), std::max (0, scaled (228.0f)),
                                           std::max (0, scaled (30.0f)));
    if (! getScreenBounds().contains (press) && ! stripAbove.contains (press))
        setVisible (false);

    // Only the number labels of the panel's own rows jump.
    for (auto* row : listContent.rows)
        if (e.originalComponent == &row->indexLabel)
        {
            const auto number = row->indexLabel.getText().getIntValue();
            if (number > 0)
                listContent.notifyJump (number);
            // Leaves at once, because a listener may have rebuilt the rows this loop is walking
            // through.
            return;
        }
}
