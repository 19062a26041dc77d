// The frame's disc position: where the play head is on the side, by hand or following the host
// over the side's placement model; the turntable, the position, duration, space and time texts,
// the cue before each track mark, the velocity ruler's marker and the automatic tracking angle.
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include "framework/parameters/DistanceUnits.h"
#include "framework/parameters/ParameterText.h"
#include "framework/presets/ParamController.h"
#include "processor/ParameterTable.h"
#include "processor/TimeText.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "ui/editor/QueryResults.h"
#include "ui/theme/ThemePalette.h"

#include <cmath>
#include <limits>

namespace
{
const juce::Colour normalText = ThemePalette::white;
const juce::Colour warningText = ThemePalette::accentPink;
const juce::Colour noHostText = ThemePalette::grey;
const juce::Colour markHighlighted = ThemePalette::accentOrange;
const juce::Colour markDimmed { 0xff808080 };

/** Placement records per second of a side. */
constexpr double recordsPerSecond = 195.0;
/** A side must last longer than this and less than the longest (seconds). */
constexpr double shortestSideSec = 1.0, longestSideSec = 2100.0;
constexpr double millimetresPerMetre = 1000.0, centimetresPerMetre = 100.0;
/** Fills closer than this count as the same on the turntable. */
constexpr double fillTolerance = 0.005;
/** The cue shows from this long before a mark (seconds) to this long after its start. */
constexpr double cueLeadSec = 7.0, cueTrailSec = 1.0;
/** The velocity ruler's marker moves by more than this or not at all. */
constexpr float rulerTolerance = 0.0001f;
/** The automatic tracking angle stays within this many degrees either way. */
constexpr double trackingAngleLimit = 6.0;
const juce::String unknownText { "..." };

void setTextColour (juce::Label& label, juce::Colour colour)
{
    label.setColour (juce::Label::textColourId, colour);
}

/** A length in centimetres in the chosen unit system first and the other one in brackets. */
juce::String bothUnits (double centimetres, bool imperialFirst)
{
    const auto kind = DistanceUnits::centimetreInch;
    return formatDistanceValue (kind, 1, imperialFirst, true, centimetres) + " ("
         + formatDistanceValue (kind, 1, ! imperialFirst, true, centimetres) + ")";
}

/** Seconds as whole "mm:ss" with ".000", "-" first when negative; "..." for 0. */
juce::String timeLeftText (double seconds)
{
    if (seconds == 0.0)
        return unknownText;
    // Clamped while still a double: a huge value has no int conversion.
    const double whole = std::min (std::floor (std::abs (seconds) + 0.5), (double) std::numeric_limits<int>::max());
    const auto total = (juce::int64) whole;
    return (seconds < 0.0 ? "-" : "") + juce::String::formatted ("%02d:%02d", (int) (total / 60), (int) (total % 60)) + ".000";
}

/** The part of a side its placement model fills: (outer - content end) / (outer - inner); 0 for
    a model whose outer radius is not above its inner one. */
double fillOf (const CoarsePlacementModel& model) noexcept
{
    const double span = model.outerRadius - model.innerRadius;
    if (! (span > 0.0))
        return 0.0;
    return queryresult::finiteOrZero ((model.outerRadius - model.endRadius) / span);
}

/** The records that belong to the side and exist. */
int usableRecords (const CoarsePlacementModel& model) noexcept
{
    return (int) std::min ((std::size_t) std::max (0, model.recordCount), model.records.size());
}

/** The record of `seconds` into the side, clamped while still a double. */
double recordIndexOf (double seconds) noexcept
{
    return std::floor (juce::jlimit (-1.0, (double) std::numeric_limits<int>::max() - 1.0, seconds * recordsPerSecond));
}
} // namespace

void ZemOrvaneTwAudioProcessorEditor::showDiscPosition()
{
    positionDiameter = 0.0;
    if (paramController->getManager().getParameter (ParamIndex::HostPlayHeadSync).getBoolValue())
        showSyncedPosition();
    else
        showManualPosition();
    showVelocityRulerMarker();
}

void ZemOrvaneTwAudioProcessorEditor::showManualPosition()
{
    auto& manager = paramController->getManager();
    auto& disc = turntable.disc;
    coarseModelButton.setEnabled (false);

    if (productProcessor.isQueryResultChanged (21))
    {
        positionDiameter = 2.0 * queryresult::number (productProcessor.getQueryResult (21));
        disc.setPosition ((float) (positionDiameter * millimetresPerMetre), false);
        discPositionDiameterLabel.setText (bothUnits (positionDiameter * centimetresPerMetre, false), juce::dontSendNotification);
    }

    // While the breaker has switched the lathe off the disc stands still.
    const bool stopped = breakerTripped && manager.getParameter (ParamIndex::CircuitBreaker).getIntValue() == 2;
    if (productProcessor.isQueryResultChanged (22) && ! stopped)
    {
        const auto rotation = (float) -queryresult::number (productProcessor.getQueryResult (22));
        if (rotation != disc.rotation)
        {
            disc.rotation = rotation;
            disc.repaint (disc.starArea.toNearestInt());
        }
    }

    if (productProcessor.isQueryResultChanged (24))
        discCapacityValueLabel.setText (timeLeftText (queryresult::number (productProcessor.getQueryResult (24))),
                                        juce::dontSendNotification);

    disc.setMarkBands ({}, {});
    colourMarkerRows (-1.0);
    if (playheadProgressBar.positionSec != -1.0)
    {
        playheadProgressBar.positionSec = -1.0;
        playheadProgressBar.repaint();
    }
    addMarkerButton.setEnabled (false);
}

void ZemOrvaneTwAudioProcessorEditor::showHeldModel (const CoarsePlacementModel& model)
{
    auto& disc = turntable.disc;
    const double fill = fillOf (model);

    const double previousFill = disc.usedFraction;
    if ((fill <= 1.0 || previousFill <= 1.0) && (previousFill == 0.0 || std::abs (previousFill - fill) > fillTolerance))
    {
        float progress = disc.innerDiameter;
        if (fill > 0.0)
            progress = juce::jlimit (disc.innerDiameter, juce::jmax (disc.innerDiameter, disc.outerDiameter),
                                     (float) (disc.outerDiameter - (disc.outerDiameter - disc.innerDiameter) * fill));
        if ((float) fill != disc.usedFraction || progress != disc.progressDiameter)
        {
            disc.usedFraction = (float) fill;
            disc.progressDiameter = progress;
            disc.repaint (disc.getScaledBounds (disc.outerDiameter, 0.0f).expanded (1.0f).toNearestInt());
        }
    }

    const auto inner = (float) (2.0 * millimetresPerMetre * model.innerRadius);
    const auto outer = (float) (2.0 * millimetresPerMetre * model.outerRadius);
    if (inner != disc.innerDiameter || outer != disc.outerDiameter)
    {
        disc.innerDiameter = inner;
        disc.outerDiameter = outer;
        disc.repaint();
    }

    discConsumptionValueLabel.setText (ParameterText::formatFixed (fill * 100.0, 1) + " %", juce::dontSendNotification);
    setTextColour (discConsumptionValueLabel, fill < 0.0 || fill > 1.0 ? warningText : normalText);

    // Each mark's band: the groove's diameters where the mark's zone begins and ends.
    const double markLength = paramController->getManager().getParameter (ParamIndex::MarkLengthSec).getProcessingValue();
    const int records = usableRecords (model);
    juce::Array<float> starts, ends;
    for (const double mark : marksCache)
    {
        const double first = recordIndexOf (mark), last = recordIndexOf (mark + markLength);
        if (first >= 0.0 && last >= 0.0 && first < records && last < records)
        {
            starts.add ((float) (2.0 * millimetresPerMetre * model.records[(size_t) first].radius));
            ends.add ((float) (2.0 * millimetresPerMetre * model.records[(size_t) last].radius));
        }
    }
    disc.setMarkBands (starts, ends);

    bool mapChanged = false;
    for (int column = 0; column < CoarsePlacementModel::placementBins; ++column)
    {
        const int state = model.progressMap[(size_t) column];
        if (column >= discMapCopy.size())
            discMapCopy.add (0);
        if (discMapCopy.getUnchecked (column) != state)
        {
            discMapCopy.set (column, state);
            mapChanged = true;
        }
    }
    if (mapChanged)
    {
        modelProgressBar.columnStates = &discMapCopy;
        modelProgressBar.repaint();
    }
}

void ZemOrvaneTwAudioProcessorEditor::showSyncedPosition()
{
    auto& manager = paramController->getManager();
    auto& disc = turntable.disc;
    const double duration = seenSideEnd - seenSideBegin;
    const bool durationInRange = duration > shortestSideSec && duration < longestSideSec;

    if (productProcessor.isQueryResultChanged (2))
        if (auto* model = dynamic_cast<CoarsePlacementModel*> (productProcessor.getQueryResult (2).getObject()))
            coarseModel = model;
    if (coarseModel != nullptr)
        showHeldModel (*coarseModel);

    if (productProcessor.isQueryResultChanged (1))
    {
        QueryTriple transport;
        unpackQueryTriple (transport, productProcessor.getQueryResult (1));
        transport.position = queryresult::finiteOrZero (transport.position);
        positionValueLabel.setText (formatTimeText (transport.position), juce::dontSendNotification);
        setTextColour (positionValueLabel, transport.fromHost == 0 ? noHostText : normalText);

        const double relative = transport.position - seenSideBegin;
        lastRelativePosition = relative;
        setTextColour (sideEndValueLabel, duration > shortestSideSec && duration <= longestSideSec ? normalText : warningText);

        if (coarseModel != nullptr)
        {
            const auto& model = *coarseModel;
            const bool outside = relative < 0.0 || relative > duration;
            setTextColour (discPositionLabel, outside ? warningText : normalText);
            addMarkerButton.setEnabled (! outside);

            if (duration <= shortestSideSec || duration >= longestSideSec)
                discTimeSetupMode = true;
            updatePanelVisibility();
            discTimeConfirm.setAlpha (durationInRange && discTimeConfirm.isEnabled() ? 1.0f : 0.3f);
            discTimeSetup.setVisible (! discTimeSetupMode && ! shownProcessorOnly
                                      && ! positionLabel.isVisible());

            // The record under the play position; before the side the first, after it the last.
            const int records = usableRecords (model);
            double index = recordIndexOf (relative);
            bool outOfRange = false;
            if (index >= records)
            {
                index = records - 1;
                outOfRange = relative != duration;
            }
            const bool inRange = ! (index < 0.0 || outOfRange);
            if (inRange != disc.positionValid)
            {
                disc.positionValid = inRange;
                disc.repaint();
            }
            if (records > 0)
                positionDiameter = 2.0 * model.records[(size_t) std::max (0.0, index)].radius;
            disc.setPosition ((float) (positionDiameter * millimetresPerMetre), false);

            // The platter turns with the position, except while the breaker has switched the
            // lathe off and the position lies outside the side.
            const bool stopped = breakerTripped && manager.getParameter (ParamIndex::CircuitBreaker).getIntValue() >= 2;
            if (model.rpm > 0.0 && (! outside || ! stopped))
            {
                const double turns = relative * model.rpm / 60.0;
                const auto rotation = (float) ((turns - std::floor (turns)) * -360.0);
                if (rotation != disc.rotation)
                {
                    disc.rotation = rotation;
                    disc.repaint (disc.starArea.toNearestInt());
                }
            }

            const bool imperial = manager.getParameter (ParamIndex::ImperialDistances).getBoolValue();
            discPositionLabel.setText (formatTimeText (relative), juce::dontSendNotification);
            discPositionDiameterLabel.setText (bothUnits (positionDiameter * centimetresPerMetre, imperial), juce::dontSendNotification);
            discDurationLabel.setText (duration <= shortestSideSec ? juce::String ("-") : formatTimeText (duration), juce::dontSendNotification);
            discDurationDiameterLabel.setText (bothUnits (2.0 * model.endRadius * centimetresPerMetre, imperial), juce::dontSendNotification);

            // An empty side (or none) has no time left to tell.
            const double fill = fillOf (model);
            const double timeLeft = duration / fill - duration;
            if (fill > 0.0 && std::isfinite (timeLeft))
            {
                discCapacityValueLabel.setText (formatTimeText (timeLeft), juce::dontSendNotification);
                setTextColour (discCapacityValueLabel, timeLeft <= 0.0 ? warningText : normalText);
            }
            else
            {
                discCapacityValueLabel.setText (unknownText, juce::dontSendNotification);
                setTextColour (discCapacityValueLabel, normalText);
            }
            discCapacityExtraLabel.setText (bothUnits ((model.endRadius - model.innerRadius) * centimetresPerMetre, imperial),
                                            juce::dontSendNotification);

            colourMarkerRows (relative);
            if (playheadProgressBar.positionSec != relative)
            {
                playheadProgressBar.positionSec = relative;
                playheadProgressBar.repaint();
            }
            showMarkCue (relative, transport.playing);
        }
    }

    coarseModelButton.setEnabled (durationInRange);
}

void ZemOrvaneTwAudioProcessorEditor::colourMarkerRows (double relativeSec)
{
    for (auto* row : markerPanel.listContent.rows)
    {
        const bool inside = row->markTime <= relativeSec && relativeSec <= row->markTime + row->markLength;
        const auto colour = inside ? markHighlighted : markDimmed;
        if (row->startLabel.findColour (juce::Label::textColourId) != colour)
            setTextColour (row->startLabel, colour);
        if (row->timeEditor.findColour (juce::TextEditor::textColourId) != colour)
        {
            row->timeEditor.setColour (juce::TextEditor::textColourId, colour);
            row->timeEditor.applyColourToAllText (colour);
        }
    }
}

void ZemOrvaneTwAudioProcessorEditor::showMarkCue (double relativeSec, bool playing)
{
    // Only where the lathe's input is heard does a cue before a mark help.
    const bool latheInput = paramController->getManager().getParameter (ParamIndex::PickupType).getIntValue() == 0;
    juce::String cue;
    float alpha = markerInfoLabel.getAlpha();
    if (playing && latheInput)
    {
        double nearest = 1000000.0;
        for (const double mark : marksCache)
            if (std::abs (relativeSec - mark) < std::abs (nearest))
                nearest = relativeSec - mark;

        if (nearest > -cueLeadSec && nearest < cueTrailSec)
        {
            const double seconds = std::floor (std::abs (nearest));
            cue = seconds != 0.0 ? "Marker in " + ParameterText::formatFixed (seconds, 0) + " sec" : juce::String ("Marker Section");
            alpha = seconds != 0.0 ? 0.5f : 1.0f;
        }
    }
    markerInfoLabel.setText (cue, juce::dontSendNotification);
    markerInfoLabel.setAlpha (alpha);
}

void ZemOrvaneTwAudioProcessorEditor::showVelocityRulerMarker()
{
    if (positionDiameter == 0.0)
        return;
    auto& manager = paramController->getManager();
    const double rpm = ZemOrvaneTwAudioProcessor::rpmFor (manager.getParameter (ParamIndex::DiscSpeedRPM).getIntValue());
    // The groove's speed under the stylus at this diameter, in cm/s.
    const double speed = juce::MathConstants<double>::pi * positionDiameter * rpm / 60.0 * centimetresPerMetre;
    const float marker = manager.getParameter (ParamIndex::VelocityLimit).valueToNormalised (speed);
    auto& ruler = velocityLimitSlider.rotaryRuler;
    if (std::abs (marker - ruler.marker) > rulerTolerance)
        ruler.setMarker (marker);
}

double ZemOrvaneTwAudioProcessorEditor::automaticTrackingAngle (int pickupType, double radiusMetres) noexcept
{
    // Each pickup's arm: its length L, the offset of its pivot and its fixed angles; the groove's
    // tangent meets the cartridge at 90 degrees less the arm's angle at the radius.
    const double r = std::max (radiusMetres, 0.048);
    const auto degrees = [] (double radians) { return radians * 180.0 / juce::MathConstants<double>::pi; };
    // The angle at the groove between the arm and the line to the spindle, by the law of cosines;
    // the cosine is kept within [-1, 1] where the arm cannot reach the radius.
    const auto armAngle = [&] (double armLength, double pivotDistanceSquared)
    { return degrees (std::acos (juce::jlimit (-1.0, 1.0, (armLength * armLength + r * r - pivotDistanceSquared) / (2.0 * r * armLength)))); };

    double angle = 0.0;
    switch (pickupType)
    {
        case 2:
            angle = 90.0 - armAngle (0.305, 0.0857) - 17.13296344131566;
            break;
        case 3:
        {
            const double length = 0.23, overhang = 0.015, pivot = length - overhang;
            angle = 90.0 - armAngle (length, pivot * pivot) - 22.0;
            break;
        }
        case 4:
        {
            const double length = 0.23;
            angle = 90.0 - armAngle (length, length * length - 0.00819698) - degrees (std::asin (0.09345 / length));
            break;
        }
        default:
            return 0.0;
    }
    return juce::jlimit (-trackingAngleLimit, trackingAngleLimit, angle);
}

void ZemOrvaneTwAudioProcessorEditor::showTrackingAngle()
{
    auto& manager = paramController->getManager();
    const int pickup = manager.getParameter (ParamIndex::PickupType).getIntValue();
    juce::String text ("-");
    if (pickup >= 2 && pickup <= 4 && manager.getParameter (ParamIndex::PickupTrackingAngleAuto).getBoolValue())
    {
        // Without a position the angle shown last stays.
        if (positionDiameter == 0.0)
            return;
        text = ParameterText::formatFixed (automaticTrackingAngle (pickup, positionDiameter / 2.0), 1)
             + juce::String::fromUTF8 ("\xc2\xb0") + " (auto)";
    }
    trackingAngleValueLabel.setText (text, juce::dontSendNotification);
}
