// The inspection page's play position: where it comes from (the editor, the play head, the 3D
// view, the navigation and hotspot buttons), what follows from it, the host's play head moved
// to it, the animated travel of the camera, the waveform window and the page's timer.

#include "framework/parameters/DistanceUnits.h"
#include "processor/TimeText.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "ui/inspection/InspectionPage.h"

#include <algorithm>
#include <cmath>

namespace
{
/** Seconds within which the play head counts as standing on a hotspot. */
constexpr double hotspotTolerance = 0.001;
/** Longest timer interval a travel step takes, in milliseconds. */
constexpr double longestTravelStepMs = 1000.0;
/** The page's timer interval, in milliseconds. */
constexpr int timerIntervalMs = 50;
} // namespace

double InspectionPage::inspectedLength() const
{
    return thumbnail.thumbnail->getTotalLength();
}

// The overlay takes a changed length before the position, so the new position is set against the
// data now inspected. The origin arrives as an int and is cast unchecked, so it must hold a
// PositionOrigin value.
void InspectionPage::setPlayHeadSec (int origin, double seconds)
{
    const double length = inspectedLength();
    if (length != playHeadOverlay.length)
    {
        playHeadOverlay.length = length;
        playHeadOverlay.refreshPlayHead();
    }
    playHeadOverlay.setPositionSec (seconds, true, (PositionOrigin) origin);
}

void InspectionPage::playHeadOverlayMoved (double seconds, PositionOrigin origin)
{
    // The page follows a position from any origin; the conditions below decide only whether the
    // host's play head moves too.
    updatePlayPosition (false, seconds);

    // A position from the host or from new data is never written back.
    if (origin == PositionOrigin::external)
        return;
    if (! hostPlayHeadSynced() || ! canControlTransport() || ! writeToggle().getToggleState())
        return;

    // The preroll counts in revolutions, so it is turned into seconds before it is taken off. With
    // 5 s into data that starts at 10 s, a preroll of 2 and 45 rpm: 15 - 2 * 1.333 = 12.333 s.
    const double hostSeconds = seconds + inspectedStartSec - currentPreroll() * 60.0 / discSpeedRpm();
    processor->getTransportPlayHead().setTransportPosition (hostSeconds);
}

void InspectionPage::stopTravel()
{
    // The camera stays where the last step left it. The timer is not stopped here; its next tick
    // does that if the page is hidden.
    travelActive = false;
}

//==============================================================================
void InspectionPage::updatePlayPosition (bool fromTimer, double seconds)
{
    const double length = inspectedLength();
    // A timer call carries one step of a running glide, so it must neither start nor cancel a
    // travel; the other two branches do that for new positions.
    if (fromTimer)
    {
        if (travelActive)
            microscope.followPosition (seconds, length);
    }
    else if (! readToggle().getToggleState() && ! writeToggle().getToggleState() && isShiftHeld())
    {
        // The camera glides from where it stands; the timer moves it.
        travelActive = true;
        travelPosition = microscope.followedPosition;
        travelTarget = seconds;
        tickWhileNeeded();
    }
    else
    {
        // A direct jump ends any glide, or the next tick would pull the camera back onto the path
        // to the old target.
        travelActive = false;
        microscope.followPosition (seconds, length);
    }

    // The external origin keeps playHeadOverlayMoved from writing this position back to the host
    // should it be reported there.
    playHeadOverlay.setPositionSec (seconds, false, PositionOrigin::external);

    const double projectSeconds = inspectedStartSec + seconds;
    positionTimeLabel.setText (formatMinSecMs (projectSeconds), juce::dontSendNotification);
    // The count runs from the start of the project, not of the inspected data: 8 s at 45 rpm is 8
    // / 1.333 = 6.0 revolutions.
    revolutionValueLabel.setText (juce::String (projectSeconds / (60.0 / microscope.rpm), 1), juce::dontSendNotification);

    // Rounds to the nearest data point: 0.126 s at 100 points per second gives 12.6 + 0.5, cut to
    // 13. Negative and non-finite results become 0 on the next line.
    const double index = std::trunc (seconds * microscope.dataRate + 0.5);
    const auto k = std::isfinite (index) && index > 0.0 ? index : 0.0;
    // The index is limited while still a double, so a huge position cannot overflow the cast. The
    // count must not be 0; both users check that first.
    const auto at = [k] (std::size_t count) { return (std::size_t) std::min (k, (double) count - 1.0); };

    double width = 0.0, excursion = 0.0, radius = 0.0, velocity = 0.0;
    std::optional<double> land;
    if (microscopeMode)
    {
        const auto* points = microscope.groovePoints;
        const auto count = points != nullptr ? (std::size_t) std::min<std::uint64_t> (microscope.groovePointCount, points->size()) : 0;
        if (count > 0)
        {
            // Never inside the softened ends (nor beside them for the velocity's previous point).
            const auto margin = softenedGroovePoints > 0 ? softenedGroovePoints + 1 : 0;
            // With 4 softened points the margin is 5, so 100 points allow indices 5 to 94. Ten
            // points or fewer leave no room between the margins and use the plain index.
            const auto i = count > 2 * margin ? std::clamp (at (count), margin, count - 1 - margin) : at (count);
            const auto& p = (*points)[i];
            width = p.outerEdge - p.innerEdge;
            excursion = (p.innerEdge + p.outerEdge) / 2.0 - p.centre;
            radius = p.centre;
            if (i > 0)
            {
                const auto& q = (*points)[i - 1];
                // The faster of the two edges counts. Its step between neighbouring points times
                // the points per second gives metres per second: 1 um at 48000 points per second
                // is 0.048 m/s.
                velocity = std::max (std::abs (p.innerEdge - q.innerEdge), std::abs (p.outerEdge - q.outerEdge)) * microscope.dataRate;
            }
            // The land needs the groove one revolution earlier.
            const auto perRevolution = (std::size_t) (microscope.dataRate * 60.0 / microscope.rpm);
            // At 45 rpm and 3000 points per second a revolution is 4000 points, so land stays
            // empty for the first 4000 and the panel shows a dash.
            if (i >= perRevolution)
                land = (*points)[i - perRevolution].innerEdge - p.outerEdge;
        }

        if (cutterIllustration.grooveWidth != width || cutterIllustration.excursion != excursion)
        {
            cutterIllustration.grooveWidth = width;
            cutterIllustration.excursion = excursion;
            cutterIllustration.repaint (cutterIllustration.movingPartsArea());
        }
    }
    else if (const auto* records = microscope.coarseRecords; records != nullptr && ! records->empty())
    {
        // The same index serves the coarse records, so in this mode dataRate has to be records per
        // second.
        const auto& c = (*records)[at (records->size())];
        radius = c.radius;
        excursion = std::max (std::abs (c.innerExcursion), std::abs (c.outerExcursion));
        width = c.grooveWidth;
        velocity = c.velocity;
        // A stored land of -1 marks a record that has none.
        if (c.land != -1.0)
            land = c.land;
    }

    // The order must match StatisticCategory, because the loops below use the index as the
    // category. Excursion is signed for the illustration above but shown here by its size.
    const std::array<double, numStatisticCategories> values { std::abs (excursion), width, velocity, land.value_or (0.0) };
    for (int i = 0; i < numStatisticCategories; ++i)
    {
        auto& panel = statsPanels[i];
        if (i == (int) StatisticCategory::land && ! land)
        {
            panel.currentValueText = "-";
            panel.currentValueValid = false;
            continue;
        }
        panel.currentValue = (float) values[(size_t) i];
        panel.currentValueValid = true;
        panel.currentValueText = panel.formatValue (panel.currentValue);
    }

    for (size_t i = 0; i < (size_t) numStatisticCategories; ++i)
    {
        if (! categoryButtons[i].getToggleState())
            continue;
        histogramMarker.moveTo ((double) markerPosition ((float) values[i]));
    }

    // A radius still at 0, when there was no data to read, makes showReadouts print "..." instead
    // of a diameter.
    currentDiameter = 2.0 * radius;
}

//==============================================================================
void InspectionPage::centreWaveformOn (double seconds)
{
    // The visible span is the length divided by the zoom. For 100 s at zoom 4 it is 25 s, so
    // centring on 40 s starts the window at 27.5 s.
    waveformScrollBar.setCurrentRangeStart (seconds - 0.5 * inspectedLength() / waveformZoomSlider.getValue(),
                                            juce::sendNotificationAsync);
    // The bar's own notification is asynchronous, so the views are updated directly. The 0.0 is
    // ignored: the handler reads the start from the bar.
    scrollBarMoved (&waveformScrollBar, 0.0);
}

void InspectionPage::scrollBarMoved (juce::ScrollBar* bar, double)
{
    if (bar != &waveformScrollBar)
        return;

    const double start = waveformScrollBar.getCurrentRangeStart();
    thumbnail.zoom = waveformZoom;
    thumbnail.viewStart = start;
    thumbnail.repaint();

    // The visible span, kept inside the whole time line.
    const double span = inspectedLength() / waveformZoomSlider.getValue();
    const auto total = waveformScrollBar.getRangeLimit();
    juce::Range<double> visible (start, start + span);
    // A span as long as the time line must be caught first, since jlimit needs its lower bound not
    // to exceed the upper. For 0 to 100 s and a 25 s span, a start of 90 is moved back to 75.
    if (span >= total.getLength())
        visible = total;
    else
        visible = visible.movedToStartAt (juce::jlimit (total.getStart(), total.getEnd() - span, start));
    // Silent, because a notification would call this handler again.
    waveformScrollBar.setCurrentRange (visible, juce::dontSendNotification);

    thumbnailRulers.zoom = waveformZoom;
    thumbnailRulers.viewStart = waveformScrollBar.getCurrentRangeStart();
    thumbnailRulers.repaint();

    playHeadOverlay.zoom = waveformZoomSlider.getValue();
    playHeadOverlay.viewStart = waveformScrollBar.getCurrentRangeStart();
    playHeadOverlay.refreshPlayHead();
    playHeadOverlay.repaint();
}

void InspectionPage::moveByButton (double seconds, PositionOrigin origin)
{
    playHeadOverlay.setPositionSec (seconds, true, origin);
    centreWaveformOn (playHeadOverlay.getPositionSec());
}

void InspectionPage::microscopeDragged (const juce::MouseEvent& e)
{
    // Seconds per pixel: the revolutions the view's height shows, times a revolution's length.
    const float angleSpan = microscope.visibleAngleEnd - microscope.visibleAngleStart;
    const int height = microscope.getHeight();
    // Without a height the division below would fail.
    if (height <= 0 || ! std::isfinite (angleSpan))
        return;

    // At 45 rpm a view showing half a revolution over 400 pixels gives 1.333 * 0.5 / 400, about
    // 0.00167 s per pixel, so dragging 12 pixels down moves on by 0.02 s.
    const auto secondsPerPixel = (float) ((60.0 / microscope.rpm) * ((double) angleSpan / juce::MathConstants<double>::twoPi) / (double) height);
    playHeadOverlay.setPositionSec (playHeadOverlay.getPositionSec() + (double) (e.y - dragY) * (double) secondsPerPixel, true,
                                    PositionOrigin::microscopeDrag);
    centreWaveformOn (playHeadOverlay.getPositionSec());
    // Each event counts from the one before, so the distance already applied must not be added
    // again.
    dragY = e.y;
}

void InspectionPage::hotspotButtonClicked (StatsPanel* panel, const std::vector<double>& times)
{
    if (times.empty())
        return;

    // The next hotspot after the one the play head stands on, wrapping; else the first.
    const double position = playHeadOverlay.getPositionSec();
    double target = times.front();
    for (size_t i = 0; i < times.size(); ++i)
    {
        if (std::abs (position - times[i]) < hotspotTolerance)
        {
            // The list runs in its own order, not by time. With 3, 1 and 7 s, a play head at 1 s
            // goes to 7 s and one at 7 s wraps to 3 s.
            target = i + 1 < times.size() ? times[i + 1] : times.front();
            break;
        }
    }

    setPlayHeadSec ((int) PositionOrigin::hotspot, target);
    centreWaveformOn (playHeadOverlay.getPositionSec());

    if (microscopeMode)
        return;
    // The panel is recognised by its address. Switching its button notifies synchronously, so
    // listeners have run before this returns.
    for (int i = 0; i < numStatisticCategories; ++i)
        if (panel == &statsPanels[i])
            categoryButtons[(size_t) i].setToggleState (true, juce::sendNotificationSync);
}

//==============================================================================
void InspectionPage::timerCallback()
{
    // The 3D view waits until its area has been painted; visibilityChanged clears that flag
    // whenever the page is hidden.
    if (viewAreaPainted && ! microscope.isVisible() && isShowing())
        microscope.setVisible (true);

    const double now = clockMs();
    if (lastTickMs == 0.0)
        lastTickMs = now;
    const double elapsedMs = now - lastTickMs;

    followView();

    if (travelActive)
    {
        // The slider gives seconds of data per second of real time: at 2, a 50 ms tick moves 0.1
        // s. After a 3 s stall only 1 s counts, so the camera moves 2 s, not 6.
        const double step = travelSpeedSlider.getValue() * std::min (elapsedMs, longestTravelStepMs) * 0.001;
        if (travelTarget > travelPosition)
        {
            travelPosition += step;
            travelActive = travelPosition < travelTarget;
        }
        else
        {
            travelPosition -= step;
            travelActive = travelTarget < travelPosition;
        }
        updatePlayPosition (true, travelPosition);
    }

    // Comes after the travel step, so the labels show the values updatePlayPosition has just
    // stored.
    showReadouts();
    lastTickMs = now;
    tickWhileNeeded();
}

void InspectionPage::visibilityChanged()
{
    if (isVisible())
    {
        // Refreshes the controls at once instead of leaving old values until the first tick.
        followView();
        showReadouts();
    }
    else
    {
        microscope.setVisible (false);
        viewAreaPainted = false;
    }
    tickWhileNeeded();
}

void InspectionPage::tickWhileNeeded()
{
    // A glide keeps the timer alive on a hidden page until it arrives. Comparing with the running
    // state matters because startTimer on a running timer would restart its interval.
    const bool needed = isVisible() || travelActive;
    if (needed == isTimerRunning())
        return;
    if (needed)
    {
        // The first travel step after a pause counts from now, as it would from the last tick.
        lastTickMs = clockMs();
        startTimer (timerIntervalMs);
    }
    else
        stopTimer();
}

void InspectionPage::followView()
{
    const float zoom = microscope.getZoom();
    // While the user holds the slider it is left alone, or the view's zoom would pull it from
    // under the mouse.
    if ((float) magnificationSlider.getValue() != zoom && ! magnificationSlider.isMouseButtonDown())
        magnificationSlider.setValue (zoom, juce::dontSendNotification);

    travelSpeedSlider.setVisible (travelActive);
    travelSpeedIcon.setVisible (travelActive);

    // The factor 2000 turns a radius in metres into a diameter in millimetres: 0.15 m is 300 mm,
    // or 600 pixels at 2 pixels per mm.
    const bool discFits = (float) microscope.getWidth() >= 2000.0f * microscope.readInputs().discRadius * microscope.viewPixelsPerMm;
    lightAngleSlider.setAlpha (discFits ? 0.3f : 1.0f);
}

void InspectionPage::showReadouts()
{
    for (size_t i = 0; i < (size_t) numStatisticCategories; ++i)
        categoryValueLabels[i].setText (statsPanels[i].currentValueText, juce::dontSendNotification);

    const auto diameterText = [this] (double metres) {
        return metres > 0.0 ? formatDistanceValue (DistanceUnits::centimetreInch, 2, imperial, true, metres * 100.0)
                            : juce::String ("...");
    };
    currentDiameterLabel.setText (diameterText (currentDiameter), juce::dontSendNotification);
    endDiameterLabel.setText (diameterText (endDiameter), juce::dontSendNotification);
    startDiameterLabel.setText (diameterText (startDiameter), juce::dontSendNotification);
}
