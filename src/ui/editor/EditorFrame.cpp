// The main editor's frame: the order of its work, the project times, the disc sides, the track
// marks, the inspection page's play head and the queries it asks for next.
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include "framework/presets/ParamController.h"
#include "processor/DiscSides.h"
#include "processor/ParameterTable.h"
#include "processor/TimeText.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "ui/editor/QueryResults.h"

using queryresult::finiteOrZero;
using queryresult::integerOrZero;

// Runs one editor frame in a fixed order: project times first, then panel and mode changes, disc
// sides, mirrored parameters and the query poll, and after that the page that shows. Steps hand
// each other state through members: the side's begin and end turn a host position into one
// relative to the side, and the marks and the disc diameter found in one step are used by later
// ones. While the inspection page covers the main one the frame ends early and asks for the
// transport itself; otherwise the requests for the next results close the frame.
void ZemOrvaneTwAudioProcessorEditor::frameCallback()
{
    if (destroying)
        return;

    const juce::ScopedNoDenormals noDenormals;
    auto& manager = paramController->getManager();

    readProjectTimes();

    // The panels for the host sync (or a pending refresh), and the layout that goes with them.
    auto& hostSync = manager.getParameter (ParamIndex::HostPlayHeadSync);
    // The change bits are tested first so that they are cleared even when a refresh is pending.
    // The other way round the short circuit would leave them set, and the next frame would do the
    // same work again.
    if (hostSync.testAndClearChangeBits (Parameter::editorChange) || pendingPanelRefresh)
    {
        pendingPanelRefresh = false;
        updatePanelVisibility();
        meterClicked (&latheMeterVelocity);
        if (! hostSync.getBoolValue())
            infoBubble.setVisible (false);
        resized();
    }

    // The processor-only mode: its controls, the backdrop, the side controls and the window's size.
    bool sidesForced = false;
    if (processorOnlyModeDue())
    {
        applyProcessorOnlyMode();
        // The switch shows or hides the side buttons although neither the selected side nor the
        // side count has changed, so updateDiscSides would otherwise return early.
        sidesForced = true;
    }

    updateDiscSides (sidesForced);

    // Parameter mirroring; the timing gates stand in its order.
    mirrorParameters();

    productProcessor.pollQueries();

    // While the inspection page covers the lathe page only its play head follows the host.
    if (! mainPage.isVisible())
    {
        followHostOnInspectionPage();
        repaintAfterWindowResize();
        return;
    }

    showLimiterRings();
    showPreviewBuffer();
    // Comes before showDiscPosition, which takes the mark bands and the cue from marksCache.
    updateTrackMarks();
    showDiscPosition();
    showStereoMeters();
    showMicroscopeButton();
    showFilterRings();
    showMeterDisplays();
    showBreaker();
    // Needs the positionDiameter that showDiscPosition set in this frame; at 0 the angle shown
    // last stays.
    showTrackingAngle();
    updateHostRegions();

    // showDiscPosition has just set coarseModelButton: off without host sync, and with it on only
    // for a side longer than 1 s and shorter than 2100 s. The progress bar follows that button and
    // its parents.
    bool inspectable = true;
    for (juce::Component* c = &coarseModelButton; c != nullptr; c = c->getParentComponent())
        inspectable = inspectable && c->isEnabled();
    modelProgressBar.setEnabled (inspectable);
    rearmQueries();

    QuorvaneEditor::frameCallback();
}

// Latches a change of the mode together with its time and answers true once it may be applied. The
// call consumes the change bits and, on true, the pending state, so the caller must apply the mode
// whenever it gets true.
bool ZemOrvaneTwAudioProcessorEditor::processorOnlyModeDue()
{
    auto& processorOnly = paramController->getManager().getParameter (ParamIndex::ProcessorOnly);
    const auto now = millisecondClock();
    if (processorOnly.testAndClearChangeBits (Parameter::editorChange))
    {
        processorOnlyPending = true;
        // Each further change restarts the wait, so a mode under steady automation is applied only
        // once it rests.
        processorOnlyChangeMs = now;
    }
    if (! processorOnlyPending)
        return false;

    // Each resize of an embedded editor makes the host handle its window's configure events; a
    // host automating the mode would otherwise have the window flip at the frame rate, right up
    // to the moment it closes the editor.
    const bool resizesWindow = getPeer() != nullptr && processorOnly.getBoolValue() != shownProcessorOnly;
    // The wait applies only if a window exists, the mode differs from the one shown and the choice
    // was not made in this editor. A host that flips the mode and back again thus passes at once,
    // as no resize is left to do.
    if (resizesWindow && ! processorOnlyChosenHere && (juce::uint32) (now - processorOnlyChangeMs) < processorOnlySettleMs)
        return false;

    processorOnlyPending = false;
    // Holds for one switch only; the next change from the host has to settle again.
    processorOnlyChosenHere = false;
    return true;
}

void ZemOrvaneTwAudioProcessorEditor::applyProcessorOnlyMode()
{
    shownProcessorOnly = paramController->getManager().getParameter (ParamIndex::ProcessorOnly).getBoolValue();
    processorsOnly.setSelectedId (shownProcessorOnly ? 2 : 1, juce::dontSendNotification);
    pageBackground.processorOnly = shownProcessorOnly;
    pageBackground.repaint();
    updatePanelVisibility();
    // The scale stays the same; setting it again brings the window to the size of the new mode.
    setUIScale (uiScale);
}

// Opens at most once per interval and then counts from the actual call, not from the due time:
// with 100 ms, last at 1000 and called at 1130, it opens next at 1230 or later. The unsigned
// difference survives the clock's wrap: 0x10 less 0xfffffff0 gives 32 ms.
bool ZemOrvaneTwAudioProcessorEditor::timingGateOpens (juce::uint32 nowMs, juce::uint32& lastMs, juce::uint32 intervalMs) noexcept
{
    if ((juce::uint32) (nowMs - lastMs) < intervalMs)
        return false;
    lastMs = nowMs;
    return true;
}

// A result that is no array leaves the triple as it was; elements absent from a short one read as
// 0 or false. The position may still be non-finite, so callers pass it through finiteOrZero.
void ZemOrvaneTwAudioProcessorEditor::unpackQueryTriple (QueryTriple& triple, const juce::var& result)
{
    // juce::Array's own operator[] is bounds-checked; var's is not, and a short array is outside input.
    const auto* values = result.getArray();
    if (values == nullptr)
        return;
    triple.position = (double) (*values)[0];
    triple.playing = (bool) (*values)[1];
    triple.fromHost = integerOrZero ((*values)[2]);
}

void ZemOrvaneTwAudioProcessorEditor::readProjectTimes()
{
    juce::String beginText, endText;
    {
        // Held only while the two texts are copied; parsing and the labels work on the copies.
        const juce::ScopedLock lock (paramController->getLock());
        const auto& manager = paramController->getManager();
        beginText = manager.getProperty (NamedValueKey::projectBeginTime);
        endText = manager.getProperty (NamedValueKey::projectEndTime);
    }

    // A missing or unreadable time counts 0 s; a leading "-" keeps its sign.
    seenSideBegin = readTimeText (beginText);
    seenSideEnd = readTimeText (endText);
    sideStartValueLabel.setText (beginText, juce::dontSendNotification);
    sideEndValueLabel.setText (endText, juce::dontSendNotification);

    const double duration = seenSideEnd - seenSideBegin;
    auto& list = markerPanel.listContent;
    // Runs every frame, so the rows are rebuilt only when the length differs. Unchanged texts give
    // exactly the same number, which makes the plain comparison enough.
    if (duration != list.projectLength)
    {
        list.projectLength = duration;
        for (auto* row : list.rows)
            row->maxTime = duration;
        list.rebuildRows();
    }
    if (duration != playheadProgressBar.lengthSec)
    {
        playheadProgressBar.lengthSec = duration;
        playheadProgressBar.repaint();
    }
}

void ZemOrvaneTwAudioProcessorEditor::updateDiscSides (bool forced)
{
    const int selected = productProcessor.getSelectedSideAttribute();
    const int reportedCount = std::max (0, productProcessor.getSideCountAttribute());
    // Compares the reported count, not the shown one: 0 and 1 both show a single side, but differ
    // in the captions and in whether a side can be deleted.
    if (selected == seenSelectedSide && reportedCount == reportedSideCount && ! forced)
        return;
    reportedSideCount = reportedCount;

    // A processor always cuts at least one side: in its single-side form it reports none, and
    // that side shows as A (its times as the disc's).
    const int count = std::max (1, reportedCount);
    auto& sideBox = inspectionPage.sideCombo;
    if (count != seenSideCount || sideBox.getNumItems() != count)
    {
        sideBox.clear (juce::dontSendNotification);
        for (int i = 0; i < count; ++i)
            sideBox.addItem ("Side " + discSideName (i), i + 1);
    }
    // Item ids start at 1 because a JUCE combo box keeps 0 for no selection: side 0 has id 1.
    // Clearing the box drops its selection, so this follows the refill.
    sideBox.setSelectedId (selected + 1, juce::dontSendNotification);
    seenSelectedSide = selected;
    seenSideCount = count;

    const bool processorOnly = shownProcessorOnly;
    juce::Button* sideButtons[] = { &discSideButton, &discSideButtonB };
    for (int i = 0; i < 2; ++i)
    {
        auto& button = *sideButtons[i];
        button.setVisible (count > i && ! processorOnly);
        button.setToggleState (selected == i, juce::dontSendNotification);
        const auto letter = discSideName (i);
        if (button.getButtonText() != letter)
        {
            button.setButtonText (letter);
            button.repaint();
        }
    }

    addDiscSideButton.setEnabled (reportedCount < 2);
    deleteDiscSideButton.setEnabled (reportedCount > 0);
    sideStartLabel.setText (reportedCount < 1 ? "Disc Start" : "Side Start", juce::dontSendNotification);
    sideEndLabel.setText (reportedCount < 1 ? "Disc End" : "Side End", juce::dontSendNotification);
    layoutSideButtons();

    // The disc statistics follow the side, chosen in the page's box or by the processor.
    if (inspectionPage.isVisible() && ! inspectionPage.microscopeMode)
        showSelectedSideModel();
}

void ZemOrvaneTwAudioProcessorEditor::updateTrackMarks()
{
    juce::String markerText;
    {
        const juce::ScopedLock lock (paramController->getLock());
        markerText = paramController->getManager().getProperty (NamedValueKey::markers);
    }
    const auto marks = readMarkerText (markerText);
    auto& manager = paramController->getManager();
    auto& list = markerPanel.listContent;

    const auto caption = "Track Marks (" + juce::String ((int) marks.size()) + ")";
    if (editMarkerButton.getButtonText() != caption)
    {
        editMarkerButton.setButtonText (caption);
        editMarkerButton.repaint();
    }
    editMarkerButton.setEnabled (! list.marks.empty() && manager.getParameter (ParamIndex::HostPlayHeadSync).getBoolValue());

    // The caption and the button above are kept up to date each frame; the rebuild below also
    // scrolls the list to its top, so it must not run without a change.
    if (marks == marksCache && ! markLengthChanged)
        return;
    marksCache = marks;

    const double markLength = manager.getParameter (ParamIndex::MarkLengthSec).getProcessingValue();
    list.markLength = markLength;
    for (auto* row : list.rows)
    {
        row->markLength = markLength;
        row->setMarkerTime (row->markTime);
    }
    if (playheadProgressBar.markLengthSec != markLength)
    {
        playheadProgressBar.markLengthSec = markLength;
        playheadProgressBar.repaint();
    }

    list.marks = marks;
    list.rebuildRows();
    markerPanel.viewport.setViewPosition (0, 0);
    markerPanel.updateSize();

    playheadProgressBar.marks = marks;
    playheadProgressBar.rebuildSections();
    playheadProgressBar.repaint();
}

// Moves the inspection page's play head when a new transport result has arrived, then requests the
// next one, since rearmQueries is not reached while this page shows.
void ZemOrvaneTwAudioProcessorEditor::followHostOnInspectionPage()
{
    auto& manager = paramController->getManager();
    if (! manager.getParameter (ParamIndex::HostPlayHeadSync).getBoolValue() || ! productProcessor.isQueryResultChanged (1))
        return;

    QueryTriple transport;
    unpackQueryTriple (transport, productProcessor.getQueryResult (1));
    const double position = finiteOrZero (transport.position);
    const double relative = position - seenSideBegin;

    if (relative != lastRelativePosition)
    {
        lastRelativePosition = relative;
        const double secondsPerRevolution = 60.0 / ZemOrvaneTwAudioProcessor::rpmFor (manager.getParameter (ParamIndex::DiscSpeedRPM).getIntValue());
        auto& page = inspectionPage;

        // The disc view counts from the side's start, with the preroll in revolutions: at 33 1/3
        // rpm one takes 1.8 s, so 5 s into the side with a preroll of 2 puts the play head at 8.6
        // s.
        if (! page.microscopeMode && page.discReadButton.getToggleState())
            page.setPlayHeadSec (0, relative + page.preroll[0] * secondsPerRevolution);
        else if (page.microscopeMode && page.grooveReadButton.getToggleState())
        {
            const double rate = productProcessor.getSampleRate();
            const double start = page.inspectedStartSec;
            // The groove view covers a stretch of project time: 96000 points at 48000 Hz from 10 s
            // end at 12 s. A position of 11 s lands 1 s after the preroll; outside the stretch the
            // play head stays put.
            const double end = start + (rate > 0.0 ? (double) page.microscope.groovePointCount / rate : 0.0);
            if (position >= start && position <= end)
                page.setPlayHeadSec (0, page.preroll[1] * secondsPerRevolution + (position - start));
        }
    }

    // Stands outside the comparison above, so a host at rest is still asked and its next move is
    // seen.
    productProcessor.requestQuery (1);
    productProcessor.sendQueryRequests();
}

// Requests the next results only for what is in use, judged by the parameters' present values.
void ZemOrvaneTwAudioProcessorEditor::rearmQueries()
{
    auto& manager = paramController->getManager();
    const auto on = [&manager] (int index) { return manager.getParameter (index).getBoolValue(); };
    const auto isValue = [&manager] (int index, int value) { return manager.getParameter (index).getIntValue() == value; };
    const bool hostSync = on (ParamIndex::HostPlayHeadSync);
    const bool simulator = ! on (ParamIndex::ProcessorOnly);

    const auto rearm = [this] (bool condition, std::initializer_list<int> ids)
    {
        if (condition)
            for (const int id : ids)
                productProcessor.requestQuery (id);
    };
    rearm (true, { 0 });
    // Manual and synced positions read different results, 21, 22 and 24 against 1 and 2, so just
    // one set is requested; these ids must match those read in showManualPosition and
    // showSyncedPosition.
    rearm (! hostSync, { 21, 22, 24 });
    rearm (hostSync, { 1, 2 });
    rearm (true, { 8, 7 });
    rearm (simulator, { 9, 10, 15, 16, 12, 13, 14, 17, 18, 19 });
    rearm (true, { 11 });
    rearm (on (ParamIndex::ExcursionHPActive) && isValue (ParamIndex::HPType, 1), { 26 });
    rearm (on (ParamIndex::EllipticalHPActive) && isValue (ParamIndex::EllipticalHPType, 1), { 27 });
    rearm (on (ParamIndex::VelocityLPType), { 28 });
    rearm (on (ParamIndex::ExcursionActive), { 31, 32 });
    rearm (on (ParamIndex::WidthActive), { 33, 34 });
    rearm (on (ParamIndex::VelocityActive), { 29, 30 });
    rearm (simulator, { 20, 5 });
    rearm (simulator && on (ParamIndex::LatheActive), { 4 });
    rearm (hostProjectFunctions() != nullptr, { 6 });
}
