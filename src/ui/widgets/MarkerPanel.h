#pragma once

#include "ui/theme/LookAndFeelVariants.h"
#include "ui/theme/ScalableComp.h"

#include <set>

/** One track mark in the marker panel: its number, its start time and an editor for its end
    time (the start follows from it and the mark length), and a delete button. The owner may
    recolour `indexLabel` and `startLabel` and read `markTime`. [message thread] */
class MarkerPanelRow : public ScalableComp,
                       private juce::Button::Listener,
                       private juce::TextEditor::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The row's mark moved from `oldTime` to `newTime` (start times in seconds). */
        virtual void markerTimeChanged (double oldTime, double newTime) = 0;
        /** The user pressed the row's delete button. */
        virtual void markerDeleted (MarkerPanelRow& row) = 0;
    };

    /** A row with its children set up; its time is set with setMarkerTime. */
    MarkerPanelRow();
    ~MarkerPanelRow() override;

    void resized() override;
    using ScalableComp::setScale;
    void setScale (float newScale) override;

    /** Shows the mark at `startTime`: the start text and the end text (start + markLength). */
    void setMarkerTime (double startTime);

    /** Reads the typed end time and moves the mark (see the class notes of MarkerPanel.cpp). */
    void parseMarkerTime();

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    LookAndFeelCustomSymbol symbolLookAndFeel;
    LookAndFeelLargeLabel largeLabelLookAndFeel;
    juce::Label indexLabel, startLabel;
    juce::TextEditor timeEditor;
    juce::TextButton deleteButton;

    double markTime = 0.0;
    double maxTime = 1200.0;  // the latest end time an edit may give
    double markLength = 2.0;

private:
    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    juce::ListenerList<Listener> listeners;
};

/** The list of track marks inside the marker panel's viewport: the set of mark times and one row
    per mark. Edits and deletions in the rows change `marks` and tell the listeners; the rows
    themselves change only at the owner's next rebuildRows. [message thread] */
class MarkerPanelListContent : public ScalableComp,
                               public MarkerPanelRow::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** `marks` was changed by an edit or a deletion. */
        virtual void markersChanged() = 0;
        /** The user pressed the number of the `markNumber`-th mark (1-based, ascending). */
        virtual void jumpToMarker (int markNumber) = 0;
    };

    ~MarkerPanelListContent() override;

    void resized() override;
    using ScalableComp::setScale;
    void setScale (float newScale) override;

    /** Makes every row again from `marks` and lays them out. New rows take `markLength`, and as
        the latest end time `projectLength` when it is known (above 0), else 20 minutes. */
    void rebuildRows();

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    /** Calls jumpToMarker on the listeners, newest first. */
    void notifyJump (int markNumber);
    /** Calls markersChanged on the listeners, newest first: after a row's edit or deletion, or
        after the owner added a mark to `marks`. */
    void notifyMarkersChanged();

    std::set<double> marks;
    int rowHeight = 30;
    double markLength = 2.0;
    double projectLength = 0.0;
    juce::OwnedArray<MarkerPanelRow> rows;

    // MarkerPanelRow::Listener
    void markerTimeChanged (double oldTime, double newTime) override;
    void markerDeleted (MarkerPanelRow& row) override;

private:
    juce::ListenerList<Listener> listeners;
};

/** The track-marker popup: a header row and the list of marks in a scrolling viewport, drawn as
    a raised dark panel. While it is visible it listens to presses in every window of the
    process, and while it is showing it hides itself on presses outside it and reports presses
    on its rows' numbers as jumps. [message thread] */
class MarkerPanel : public ScalableComp,
                    private juce::Button::Listener
{
public:
    MarkerPanel();
    ~MarkerPanel() override;

    void mouseDown (const juce::MouseEvent&) override;
    /** Listens to the desktop's presses only while visible: a global listener makes the desktop
        ask the window system for the pointer ten times a second. */
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    using ScalableComp::setScale;
    /** Stores the scale, hands it to the list, resizes the panel and rebuilds the rows. */
    void setScale (float newScale) override;

    /** Sizes the panel for its marks, keeping its position: the list grows up to 255 units and
        scrolls beyond. */
    void updateSize();

    MarkerPanelListContent listContent;
    juce::Viewport viewport;
    juce::Label indexHeader, startHeader, endHeader;

private:
    void buttonClicked (juce::Button*) override {}
};
