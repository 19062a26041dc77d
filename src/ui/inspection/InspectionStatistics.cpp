// The inspection page's statistics: the four categories with their panels, hotspots, heat-map
// ramps and histograms, and the waveform strip of the inspected data.

#include "framework/presets/ParamController.h"
#include "lathe/ExtremeTracker.h"
#include "processor/ParameterTable.h"
#include "processor/TimeText.h"
#include "ui/inspection/HeatMapColours.h"
#include "ui/inspection/InspectionPage.h"
#include "ui/theme/ThemePalette.h"

#include <cmath>

namespace
{
/** Colours of the four ramps (cold, normal, hot) and their captions, in category order. */
struct CategoryLook
{
    juce::uint32 cold, normal, hot;
    const char* caption;
};

// Indexed by category, so the rows must keep the order of StatisticCategory. Land is reversed: its
// small values are the critical ones, so its signal colour sits at the cold end and the other
// three have theirs at the hot end.
constexpr CategoryLook categoryLooks[numStatisticCategories] = {
    { 0xff101010, 0xff101010, 0xffb98ffe, "Greater than" },  // excursion
    { 0xff101010, 0xff101010, 0xff8bb9e7, "Greater than" },  // width
    { 0xff101010, 0xff101010, 0xfffecb8f, "Greater than" },  // velocity
    { 0xfffe8fb5, 0xff101010, 0xff101010, "Smaller than" },  // land
};

constexpr int landCategory = (int) StatisticCategory::land;
constexpr int velocityCategory = (int) StatisticCategory::velocity;
/** The groove level below which the strip stops enlarging (1.5 um of excursion). */
constexpr float quietestWaveformPeak = 0.01f;

/** The times of a tracker's entries up to its first empty one, most extreme first. */
std::vector<double> hotspotTimes (const ExtremeTracker& tracker, double pointsPerSecond)
{
    std::vector<double> times;
    for (const auto& entry : tracker.entries)
    {
        if (! entry.isFilled())
            break;
        // Positions count data points: 4800 at 48000 points per second is 0.1 s. The rate must not
        // be 0.
        times.push_back ((double) entry.position / pointsPerSecond);
    }
    return times;
}

/** Sets a float and reports whether it changed (a NaN on either side counts as a change). */
bool assignIfChanged (float& stored, float value)
{
    if (stored == value)
        return false;
    stored = value;
    return true;
}
} // namespace

//==============================================================================
std::optional<int> InspectionPage::selectedCategory() const
{
    for (int i = 0; i < numStatisticCategories; ++i)
        if (categoryButtons[(size_t) i].getToggleState())
            return i;
    return std::nullopt;
}

std::optional<float> InspectionPage::thresholdOf (int category) const
{
    // Without a controller there is no threshold, and callers then leave the marker and ramps as
    // they are.
    if (paramController == nullptr || category < 0 || category >= numStatisticCategories)
        return std::nullopt;

    // getValue() is clamped to the parameter's range: μm for the distances, cm/s for velocity.
    const auto value = paramController->getManager().getParameter (ParamIndex::ExcursionThreshold + category).getValue();
    // The result is in metres or metres per second, the units of the ramps: 50 um becomes 0.00005
    // and 20 cm/s becomes 0.2.
    return (float) (category == velocityCategory ? value * 0.01 : value * 1.0e-6);
}

float InspectionPage::markerPosition (float value) const
{
    const auto* data = histogram.data;
    // The negated comparison also turns away NaN limits, and equal limits that would divide by
    // zero. The marker then rests at the left end.
    if (data == nullptr || ! (data->high > data->low))
        return 0.0f;
    // The histogram's limits are in the normalised units of its data, so the value is divided by
    // the scale first. With a scale of 0.00015 and limits 0 and 0.8, 60 um becomes 0.4 and lands
    // at 0.5. Values outside the limits stick to the ends.
    const auto position = (value / usableValueScale (histogram.valueScale) - data->low) / (data->high - data->low);
    return juce::jlimit (0.0f, 1.0f, position);
}

//==============================================================================
void InspectionPage::setHotspotData (const ExtremeTracker& landMinimum, const ExtremeTracker& excursionMaximum,
                                     const ExtremeTracker& widthMinimum, const ExtremeTracker& widthMaximum,
                                     const ExtremeTracker& velocityMaximum, double pointsPerSecond)
{
    // The diameters at the start and the end of the data.
    startDiameter = endDiameter = 0.0;
    // Reads what the microscope holds now, so it must have been given the new data before this
    // method is called.
    if (microscopeMode)
    {
        if (microscope.groovePoints != nullptr)
        {
            const auto count = (std::size_t) std::min<std::uint64_t> (microscope.groovePointCount, microscope.groovePoints->size());
            if (count > 0)
            {
                startDiameter = 2.0 * (*microscope.groovePoints)[0].centre;
                endDiameter = 2.0 * (*microscope.groovePoints)[count - 1].centre;
            }
        }
    }
    else if (microscope.coarseRecords != nullptr && ! microscope.coarseRecords->empty())
    {
        startDiameter = 2.0 * microscope.coarseRecords->front().radius;
        endDiameter = 2.0 * microscope.coarseRecords->back().radius;
    }

    auto& excursion = statsPanels[(int) StatisticCategory::excursion];
    auto& width = statsPanels[(int) StatisticCategory::width];
    auto& velocity = statsPanels[velocityCategory];
    auto& land = statsPanels[landCategory];

    const auto setMaxTimes = [pointsPerSecond] (StatsPanel& panel, const ExtremeTracker& tracker)
    {
        panel.maxHotspotTimes = hotspotTimes (tracker, pointsPerSecond);
        // An empty list leaves the button's visibility as it was.
        if (! panel.maxHotspotTimes.empty())
            panel.maxHotspotButton.setVisible (true);
        panel.repaint();
    };
    setMaxTimes (excursion, excursionMaximum);
    width.minHotspotTimes = hotspotTimes (widthMinimum, pointsPerSecond);
    setMaxTimes (width, widthMaximum);
    setMaxTimes (velocity, velocityMaximum);
    land.minHotspotTimes.clear();
    // Land offers a single hotspot, the tracker's first and so most extreme entry, where the other
    // categories offer each filled one.
    if (landMinimum.entries[0].isFilled())
        land.minHotspotTimes.push_back ((double) landMinimum.entries[0].position / pointsPerSecond);

    // For the coarse data the minimum and maximum come from the histogram in
    // selectStatisticCategory, so only the hotspot times are taken from the trackers there.
    if (! microscopeMode)
        return;

    const auto setValue = [] (StatsPanel& panel, const ExtremeTracker& tracker, bool maximum)
    {
        const auto& first = tracker.entries[0];
        auto& valid = maximum ? panel.maxValueValid : panel.minValueValid;
        if (! first.isFilled())
        {
            // The old number stays in the panel, so the flag is what tells that it no longer
            // counts.
            valid = false;
            panel.showFieldText (maximum, "...");
            return;
        }
        (maximum ? panel.maxValue : panel.minValue) = (float) first.value;
        valid = true;
        // The setters take no argument and work from the panel's own state, so the value and its
        // flag have to be stored first.
        maximum ? panel.setMaxField() : panel.setMinField();
    };
    setValue (excursion, excursionMaximum, true);
    setValue (width, widthMinimum, false);
    setValue (width, widthMaximum, true);
    setValue (velocity, velocityMaximum, true);
    setValue (land, landMinimum, false);
}

void InspectionPage::clearStatistics()
{
    // The coarse data's figures are left standing.
    if (! microscopeMode)
        return;

    for (auto& panel : statsPanels)
    {
        panel.currentValueText = "-";
        panel.currentValueValid = false;
        panel.minValueValid = false;
        panel.showFieldText (false, "-");
        panel.maxValueValid = false;
        panel.showFieldText (true, "-");
        // Done for every panel, not just the selected one, so that switching the category cannot
        // bring back a number of the old data.
        panel.currentValue = panel.minValue = panel.maxValue = StatsPanel::noValue;
    }
    // The readouts at the play head show the blank at once, not the old data's values until
    // the page's next tick.
    for (size_t i = 0; i < (size_t) numStatisticCategories; ++i)
        categoryValueLabels[i].setText (statsPanels[i].currentValueText, juce::dontSendNotification);
}

//==============================================================================
void InspectionPage::applyStatisticCategory()
{
    const auto selected = selectedCategory();
    if (! microscopeMode && selected)
    {
        const auto k = (size_t) *selected;
        const auto& ramp = heatMapRamps[k];
        // The signal colour of the category: cold for land, where small values are critical, hot
        // for the rest.
        const auto alarm = *selected == landCategory ? ramp.cold : ramp.hot;
        if (colourCircle.colour != alarm)
        {
            colourCircle.colour = alarm;
            colourCircle.repaint();
        }
        // The strip's samples are normalised while the ramp's stops are in metres or metres per
        // second, so the category's normaliser goes along to relate the two.
        thumbnail.setColourRamp (ramp, (float) thumbnail.getHeight(), categoryNormalisers[k]);
        thresholdCaptionLabel.setText (categoryLooks[k].caption, juce::dontSendNotification);
    }
    else if (microscopeMode)
    {
        // The groove's own signal in the page's waveform blue, not a heat map.
        const auto colour = ThemePalette::accentBlue;
        // Both ends have the same colour, so the gradient paints a plain fill.
        thumbnail.fill = juce::ColourGradient (colour, 0.0f, 0.0f, colour, 0.0f, (float) thumbnail.getHeight(), false);
        thumbnail.repaint();
    }

    // Just the chosen category's threshold slider shows, and none in microscope mode, which has no
    // heat map. A slot may hold no slider.
    for (size_t i = 0; i < thresholdSliders.size(); ++i)
        if (auto* slider = thresholdSliders[i])
            slider->setVisible (categoryButtons[i].getToggleState() && ! microscopeMode);

    if (! microscopeMode)
        updateInfoArea();
}

void InspectionPage::updateInfoArea()
{
    if (const auto selected = selectedCategory())
    {
        const auto k = (size_t) *selected;
        const auto& ramp = heatMapRamps[k];
        const auto lightenedNormal = ramp.normal.brighter (0.5f);
        const bool land = *selected == landCategory;
        // The critical side of the threshold gets the signal colour: below it for land, above it
        // for the others. The normal side is lightened from the ramp's own colour.
        const auto low = land ? ramp.cold : lightenedNormal;
        const auto high = land ? lightenedNormal : ramp.hot;
        if (histogramMarker.lowColour != low || histogramMarker.highColour != high)
        {
            histogramMarker.lowColour = low;
            histogramMarker.highColour = high;
            histogramMarker.repaint();
        }

        // The marker's place depends on the histogram's data and scale, so those must belong to
        // the selected category before this runs; selectStatisticCategory sets them first.
        if (const auto threshold = thresholdOf (*selected))
            if (assignIfChanged (histogramMarker.thresholdPosition, markerPosition (*threshold)))
                histogramMarker.repaint();
    }

    for (size_t i = 0; i < (size_t) numStatisticCategories; ++i)
    {
        if (! categoryButtons[i].getToggleState())
            continue;
        const auto position = markerPosition (statsPanels[i].currentValue);
        // The target is touched only when the position differs from the last one recorded, so
        // repeated calls with the same value have no effect.
        if (assignIfChanged (histogramMarker.lastValue, position))
            histogramMarker.position.target = (double) position;
    }
}

void InspectionPage::setHeatMapThreshold (StatisticCategory category)
{
    const auto k = (int) category;
    const auto threshold = thresholdOf (k);
    if (! threshold)
        return;

    // The colour changes over a narrow band about the threshold rather than at a single value: 50
    // um blends from 48.75 to 51.25 um, and 0.2 m/s from 0.19 to 0.21.
    const float halfBand = k == velocityCategory ? 0.01f : 1.25e-6f;
    const float lo = *threshold - halfBand, hi = *threshold + halfBand;

    auto& ramp = heatMapRamps[(size_t) k];
    if (k == landCategory)
    {
        // For land the signal colour lies below the band, so the change comes at the first two
        // stops. The upper stops are parked at 1, a whole metre, far above any land.
        ramp.t0 = lo;
        ramp.t1 = hi;
        ramp.t2 = (1.0f + hi) / 2.0f;
        ramp.t3 = 1.0f;
        ramp.t4 = 1.0f;
    }
    else
    {
        // For the rest the signal colour lies above the band, so the change comes at the last two
        // stops. For 0.2 m/s the stops are 0, 0, 0.095, 0.19 and 0.21.
        ramp.t0 = 0.0f;
        ramp.t1 = 0.0f;
        ramp.t2 = lo / 2.0f;
        ramp.t3 = lo;
        ramp.t4 = hi;
    }
    const auto& look = categoryLooks[k];
    ramp.cold = juce::Colour (look.cold);
    ramp.normal = juce::Colour (look.normal);
    ramp.hot = juce::Colour (look.hot);

    // Must wait until the stops and colours are complete, because it passes the selected
    // category's ramp on to the strip.
    applyStatisticCategory();
    histogram.repaint();

    // The frame reads its own copy; handing it over asks for a frame.
    microscope.changeInputs ([&ramp, k] (ViewFrameInputs& in) { *in.rampOfCategory (k) = ramp; });
}

void InspectionPage::setImperialDistances (bool imperialDistances)
{
    imperial = imperialDistances;
    applyStatisticCategory();
    // Velocity is left out because it is not a distance and keeps its unit.
    for (auto category : { StatisticCategory::excursion, StatisticCategory::width, StatisticCategory::land })
    {
        auto& panel = statsPanels[(int) category];
        panel.imperial = imperialDistances;
        // Without a valid value the text is a placeholder such as a dash, which must not be
        // replaced by a formatted number.
        if (panel.currentValueValid)
            panel.currentValueText = panel.formatValue (panel.currentValue);
        panel.setMinField();
        panel.setMaxField();
    }
    updateInfoArea();
    repaint();
}

//==============================================================================
void InspectionPage::buildHistogram (HistogramData& histogram, const juce::AudioBuffer<float>& data, int channel)
{
    constexpr int numBins = HistogramData::numBins;
    histogram.bins.clearQuick();
    // The bins are filled with zeros before anything can return, so drawing code finds the full
    // number of them even when there is no data.
    histogram.bins.insertMultiple (0, 0.0f, numBins);
    histogram.low = histogram.high = 0.0f;

    const int n = data.getNumSamples();
    // A default buffer has no channels and stops here, which is how a missing series ends up as an
    // empty histogram.
    if (data.hasBeenCleared() || channel < 0 || channel >= data.getNumChannels() || n == 0)
        return;

    const auto* samples = data.getReadPointer (channel);
    const auto [smallest, largest] = std::minmax_element (samples, samples + n);
    const float low = *smallest, high = *largest;
    histogram.low = low;
    histogram.high = high;
    // Constant data has no spread to divide by. Its limits stay equal, and markerPosition then
    // answers 0.
    if (! (high > low))
        return;

    std::array<int, numBins> counts {};
    float mean = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float v = samples[i];
        // The smallest sample falls into bin 0 and the largest into the last; a value halfway
        // lands in the middle one. The limit catches rounding beyond either end.
        const auto bin = juce::jlimit (0, numBins - 1, (int) ((v - low) / (high - low) * (float) (numBins - 1)));
        ++counts[(size_t) bin];
        mean += v / (float) n;
    }
    histogram.mean = mean;

    const int largestCount = *std::max_element (counts.begin(), counts.end());
    if (largestCount <= 0)
        return;
    float sum = 0.0f;
    for (int b = 0; b < numBins; ++b)
    {
        // Heights are relative to the fullest bin, which becomes 1: with 120 samples there, a bin
        // of 30 gets 0.25. The sum therefore adds up these heights, not samples.
        const float bin = (float) counts[(size_t) b] / (float) largestCount;
        histogram.bins.set (b, bin);
        sum += bin;
    }
    histogram.binSum = sum;
}

void InspectionPage::updateWaveform (const juce::AudioBuffer<float>& data, double sampleRate, double startTimeSec)
{
    // Builds and shows in one go. The two steps are separate methods, so a finished Waveform can
    // also be passed to showWaveform directly.
    showWaveform (makeWaveform (data, sampleRate), sampleRate, startTimeSec, &data);
}

InspectionPage::Waveform InspectionPage::makeWaveform (const juce::AudioBuffer<float>& data, double sampleRate)
{
    Waveform waveform;
    waveform.thumbnail = thumbnail.makeThumbnail (data, sampleRate);
    // The peak covers all channels. Empty data gives 0, which showWaveform raises to its lower
    // limit.
    waveform.peak = data.getNumSamples() > 0 ? data.getMagnitude (0, data.getNumSamples()) : 0.0f;
    return waveform;
}

void InspectionPage::showWaveform (Waveform waveform, double sampleRate, double startTimeSec, const juce::AudioBuffer<float>* series)
{
    // Stored first, because the labels and rulers below count from it. A start that is not finite
    // counts as 0.
    inspectedStartSec = std::isfinite (startTimeSec) ? startTimeSec : 0.0;

    // This moves the thumbnail out of the waveform; its peak stays readable and is used further
    // down.
    thumbnail.setThumbnail (std::move (waveform.thumbnail));
    const bool loadable = sampleRate > 0.0 && std::isfinite (sampleRate);
    // Without a usable sample rate the length counts as 0, whatever the thumbnail reports.
    const double length = loadable ? thumbnail.thumbnail->getTotalLength() : 0.0;
    if (length != playHeadOverlay.length)
    {
        playHeadOverlay.length = length;
        playHeadOverlay.refreshPlayHead();
    }

    const double revolutionSeconds = 60.0 / microscope.rpm;
    const double end = length + inspectedStartSec;
    positionEndLabel.setText ("/  " + formatMinSecMs (end), juce::dontSendNotification);
    revolutionTotalLabel.setText ("/  " + juce::String (end / revolutionSeconds, 1), juce::dontSendNotification);

    // One thumbnail pixel may show at most 1/20 of a sample; a range that would be empty,
    // reversed or infinite (no data, no width) falls back to 1..2.
    auto zoomMaximum = length * sampleRate / (double) thumbnail.getWidth() * 20.0;
    if (! std::isfinite (zoomMaximum) || ! (zoomMaximum > 1.0))
        zoomMaximum = 2.0;
    waveformZoomSlider.setRange (1.0, zoomMaximum, 0.0);
    // The slider limits the kept zoom to its new range, so the visible span is worked out from the
    // slider's value and not from waveformZoom.
    waveformZoomSlider.setValue (waveformZoom, juce::dontSendNotification);

    // The limits go first, because the scroll bar confines its current range to them.
    waveformScrollBar.setRangeLimits (0.0, length, juce::dontSendNotification);
    waveformScrollBar.setCurrentRange (0.0, length, juce::dontSendNotification);

    if (length != thumbnail.knownLength)
    {
        thumbnail.knownLength = length;
        thumbnail.repaint();
    }

    thumbnailRulers.timeOffset = inspectedStartSec;
    if (thumbnailRulers.revolutionLength != revolutionSeconds)
    {
        thumbnailRulers.revolutionLength = revolutionSeconds;
        thumbnailRulers.repaint();
    }

    // Centred on the play head.
    waveformScrollBar.setCurrentRangeStart (playHeadOverlay.getPositionSec() - 0.5 * length / waveformZoomSlider.getValue(),
                                            juce::sendNotificationAsync);
    // Called directly so that the strip, rulers and overlay take the new zoom and start now, not
    // when the asynchronous notification arrives.
    scrollBarMoved (&waveformScrollBar, 0.0);

    if (microscopeMode)
    {
        // The span's loudest point fills its band, however quiet the groove: level 1 is an
        // excursion of 150 um, far beyond most programmes.
        thumbnail.channel = -1;
        const float peak = waveform.peak;
        // A peak of 0.25 is enlarged 4 times. Silence or a peak that is not finite uses 0.01, so
        // the enlargement never exceeds 100.
        thumbnail.verticalZoom = 1.0f / juce::jmax (quietestWaveformPeak, std::isfinite (peak) ? peak : 0.0f);
    }
    else
    {
        thumbnail.verticalZoom = 1.0f;
        // In this mode the channels are the categories, so the category's index picks the channel
        // to draw. Excursion stands in when no button is on.
        thumbnail.channel = selectedCategory().value_or ((int) StatisticCategory::excursion);
        for (int i = 0; i < numStatisticCategories; ++i)
        {
            // All four are built now, so changing the category later needs no access to the
            // series.
            buildHistogram (histogramData[(size_t) i], series != nullptr ? *series : juce::AudioBuffer<float>(), i);
            statsPanels[i].valueScale = categoryNormalisers[(size_t) i];
        }
    }

    // Follows the histograms, because for the coarse data it ends in updateInfoArea, which places
    // the marker from the histogram's limits.
    applyStatisticCategory();

    thumbnailRulers.oneSided = thumbnail.oneSided = ! microscopeMode;
    thumbnailRulers.repaint();
    thumbnail.repaint();
}

//==============================================================================
void InspectionPage::selectStatisticCategory (int category)
{
    if (category < 0 || category >= numStatisticCategories)
        return;
    const auto k = (size_t) category;

    // The buttons act as a group with exactly one on. They switch silently, so that no listener is
    // called back from here.
    for (size_t i = 0; i < categoryButtons.size(); ++i)
        categoryButtons[i].setToggleState (i == k, juce::dontSendNotification);

    const auto& button = categoryButtons[k];
    categoryIndicator.setBounds (button.getX(), button.getBottom(), button.getWidth(), scaled (6));

    // The container shows one panel at a time. Removing the children does not delete them; the
    // page keeps owning the panels.
    statsPanelContainer.removeAllChildren();
    statsPanelContainer.addAndMakeVisible (statsPanels[category]);

    if (microscopeMode)
        return;

    microscope.changeInputs ([category] (ViewFrameInputs& in) { in.heatMapCategory = category; });
    microscope.repaintOverlay();
    thumbnail.channel = category;
    thumbnail.repaint();

    auto& panel = statsPanels[category];
    const auto& data = histogramData[k];
    histogram.valueScale = panel.valueScale;
    histogram.ramp = &heatMapRamps[k];
    // The histogram keeps a pointer into histogramData, so a later rebuild by showWaveform reaches
    // it without selecting again. Scale, ramp and data must change together, as markerPosition
    // combines them.
    histogram.data = &data;
    histogram.repaint();

    if (! data.isEmpty())
    {
        // The limits are normalised, and the scale turns them back into real units. Without data
        // the panel keeps its earlier fields.
        panel.minValue = data.low * panel.valueScale;
        panel.maxValue = data.high * panel.valueScale;
        panel.minValueValid = panel.maxValueValid = true;
        panel.setMinField();
        panel.setMaxField();
    }

    applyStatisticCategory();
    updateInfoArea();
}
