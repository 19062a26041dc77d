// The side's times and track marks from the play head: the start or end of the side set to the
// host position (the marks keeping their absolute times), and a new mark ending at the play
// head.
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include "framework/presets/ParamController.h"
#include "processor/CommandIds.h"
#include "processor/DiscSides.h"
#include "processor/ParameterTable.h"
#include "processor/TimeText.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"

#include <cmath>

namespace
{
/** A side whose end lies before its begin counts as this long (seconds). */
constexpr double assumedSideSeconds = 1200.0;
/** The shortest side the play head may set (seconds). */
constexpr double shortestSideSeconds = 1.0;
/** The query that answers the transport position. */
constexpr int transportQuery = 1;
} // namespace

std::pair<double, double> ZemOrvaneTwAudioProcessorEditor::sideTimesAtPlayHead (bool setStart, double begin, double end,
                                                                                double playHead) noexcept
{
    const double oldEnd = end < begin ? begin + assumedSideSeconds : end;
    const double duration = oldEnd - begin;

    double newBegin = begin, newEnd = oldEnd;
    if (setStart)
    {
        newBegin = playHead;
        if (oldEnd <= playHead)
            newEnd = playHead + duration;
    }
    else
    {
        newEnd = playHead;
        if (begin >= playHead)
            newBegin = std::max (0.0, playHead - duration);
    }
    return { newBegin, newBegin + juce::jlimit (shortestSideSeconds, longestEditedSideSeconds, newEnd - newBegin) };
}

std::set<double> ZemOrvaneTwAudioProcessorEditor::marksAfterShift (const std::set<double>& marks, double shift, double duration)
{
    std::set<double> shifted;
    for (const double mark : marks)
        if (const double moved = mark - shift; moved >= 0.0 && moved <= duration)
            shifted.insert (moved);
    return shifted;
}

void ZemOrvaneTwAudioProcessorEditor::setSideTimeFromPlayHead (bool setStart)
{
    infoBubble.setVisible (false);
    if (! productProcessor.queryNow (transportQuery))
        return;

    QueryTriple transport;
    unpackQueryTriple (transport, productProcessor.getQueryResult (transportQuery));
    // The answer is outside input: a position that is no number sets nothing.
    if (! std::isfinite (transport.position))
        return;

    const double oldBegin = seenSideBegin;
    const auto [newBegin, newEnd] = sideTimesAtPlayHead (setStart, oldBegin, seenSideEnd, transport.position);
    productProcessor.sendCommand (CommandId::setSideTimes, juce::Array<juce::var> { newBegin, newEnd });

    const auto marks = readMarkerList (*paramController);
    const auto shifted = marksAfterShift (marks, newBegin - oldBegin, newEnd - newBegin);
    if (shifted != marks)
    {
        formatMarkerTimes (shifted, *paramController);
        productProcessor.sendCommand (CommandId::reloadMarkers, {});
    }
    productProcessor.refreshHostDisplay();
}

void ZemOrvaneTwAudioProcessorEditor::addMarkAtPlayHead()
{
    // The mark's zone ends at the play head shown (relative to the side begin, sign kept).
    const double playHead = readTimeText (discPositionLabel.getText());
    const double markLength = paramController->getManager().getParameter (ParamIndex::MarkLengthSec).getProcessingValue();
    double markTime = std::max (0.0, playHead - markLength);

    const double sideSeconds = parseEndTimeText (productProcessor, nullptr) - parseTimeText (productProcessor, nullptr);
    if (markTime > sideSeconds)
        return;

    // A mark already there moves the new one on by the list's mark length; each probe shows the
    // rows' times again with that length.
    auto& list = markerPanel.listContent;
    if (! (list.markLength > 0.0))
        return;
    for (;;)
    {
        for (auto* row : list.rows)
        {
            row->markLength = list.markLength;
            row->setMarkerTime (row->markTime);
        }
        if (list.marks.count (markTime) == 0)
            break;
        markTime += list.markLength;
    }
    // Moved on past the side's end, the mark is not added either.
    if (markTime > sideSeconds)
        return;

    list.marks.insert (markTime);
    list.notifyMarkersChanged();
}
