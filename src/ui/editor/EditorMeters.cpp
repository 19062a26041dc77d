// The meters of the editor: the gain-reduction sets, the lathe meter panel with its bar and box
// meters, the output meter and its scale, the units and scales of the lathe meters, and the
// frame's steps that feed them and the level rings of the knobs from the processor's queries.
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include "framework/parameters/ParameterText.h"
#include "framework/presets/ParamController.h"
#include "processor/ParameterTable.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "ui/editor/LatheMeterScales.h"
#include "ui/editor/QueryResults.h"
#include "ui/theme/ThemePalette.h"

#include <cmath>
#include <limits>

namespace
{
/** The range of the gain-reduction meters in dB. */
constexpr float gainReductionFloor = -6.0f;
/** The output meter's range and that of its scale, in dB. */
constexpr float outputMeterFloor = -30.1f, outputScaleFloor = -30.0f, outputCeiling = 18.0f;
/** The stereo meter's bar in design units. */
constexpr int stereoBarHeight = 8;
/** Pitch value shown as "..." (no pitch measured). */
constexpr float noPitch = 1000.0f;

void applyMarks (GenericMeter& meter, const LatheMeterScales::Marks& marks, float minimum, float maximum)
{
    meter.setScaleTicks (marks.minor, marks.major, marks.labelPositions, marks.labels, minimum, maximum);
}

/** 20 / ln 10: dB(g) = ln(g) x this. */
constexpr double decibelsPerNeper = 8.685889638065035;
/** The lowest level the meters show: 0.001 linear, -60 dB. */
constexpr double levelFloor = 0.001;
constexpr double levelFloorDb = -60.0;
/** Levels above this (dB) overshoot the output. */
constexpr double overLevelDb = -1.0;
/** The over lamp's pictures: overshooting now, overshot since the lamp's last reset. */
constexpr int lampOverNow = LEDComponent::pink, lampOverBefore = LEDComponent::orange;
constexpr double micronsPerMetre = 1.0e6;
constexpr double micronsPerMil = 25.4;
constexpr double centimetresPerMetre = 100.0;
/** A displayed maximum after its text was shown: below every value. */
constexpr float noDisplayedMaximum = std::numeric_limits<float>::lowest();

double decibels (double gain) noexcept
{
    return std::log (gain) * decibelsPerNeper;
}

/** A level in dB, at the floor for every gain at or below it (zero and negative ones too). */
double levelDb (double gain) noexcept
{
    return gain > levelFloor ? decibels (gain) : levelFloorDb;
}

/** A limiter's gain change in dB, without a floor. A gain of 0 or less (nothing passes) reads as
    that of the smallest positive double, about -6154 dB: the meter's largest reduction, never an
    infinity. */
double gainChangeDb (double gain) noexcept
{
    return decibels (std::max (gain, std::numeric_limits<double>::min()));
}

float unitInterval (double value) noexcept
{
    return (float) juce::jlimit (0.0, 1.0, value);
}

/** Shows the ring of a knob from 0 to `end`; the knob redraws it only when it changed. */
void showRing (RotaryVUSlider& knob, double end)
{
    knob.setLevelRange (0.0f, unitInterval (end));
}

/** A knob's ring position of a value in its parameter's range. */
double ringPosition (const Parameter& parameter, double value)
{
    return parameter.valueToNormalised (juce::jlimit (parameter.getMinimum(), parameter.getMaximum(), value));
}

/** The width limiter's ring: the limited groove width's place within the shown part of the
    limit's range (0 at its low end, 1 at its high end, either way round for an inverted
    parameter); 0 for an empty shown range. */
double widthRingEnd (const Parameter& limit, double widthUm)
{
    const double position = ringPosition (limit, widthUm);
    double low = limit.valueToNormalised (limit.getActiveLow());
    double high = limit.valueToNormalised (limit.getActiveHigh());
    if ((limit.getFlags() & Parameter::Inverted) != 0)
        std::swap (low, high);
    if (! (high > low))
        return 0.0;
    return (juce::jlimit (low, high, position) - low) / (high - low);
}

/** A box's value and its displayed maximum; on the value-text gate the maximum becomes the text
    and starts again. */
void showBoxValue (GenericMeter& box, double value, bool textDue)
{
    const auto shown = (float) value;
    box.setValue (shown);
    box.textPeaks[0] = std::max (box.textPeaks[0], shown);
    if (textDue)
    {
        box.setValueText (box.textPeaks[0]);
        box.textPeaks[0] = noDisplayedMaximum;
    }
}

/** The pitch meter's text value of a pitch in metres: micrometres or mils in the Distance mode;
    in the Lines mode grooves per millimetre, or per inch divided by 100, and the no-pitch value
    for a pitch of 0. */
double pitchTextValue (double pitchMetres, bool lines, bool imperial, double noPitchValue)
{
    if (! lines)
        return pitchMetres * micronsPerMetre / (imperial ? micronsPerMil : 1.0);
    if (pitchMetres == 0.0)
        return noPitchValue;
    return imperial ? 1.0 / (pitchMetres * 100.0 / 2.54) / 100.0 : 1.0 / (pitchMetres * 1000.0);
}
} // namespace

void ZemOrvaneTwAudioProcessorEditor::updateUnitTexts (GenericMeter& meter)
{
    auto& manager = paramController->getManager();
    const bool imperial = manager.getParameter (ParamIndex::ImperialDistances).getBoolValue();
    const auto micro = juce::String::fromUTF8 ("\xce\xbc" "m");

    if (&meter == &latheMeterWidth)
    {
        meter.setLabelTexts ("Groove Width", imperial ? "mil" : micro);
        meter.setStereo (false);
        applyMarks (meter, LatheMeterScales::width (imperial), 0.0f, 250.0f);
    }
    else if (&meter == &latheMeterPitch)
    {
        const bool lines = manager.getParameter (ParamIndex::LatheMeterPitchType).getIntValue() == 0;
        meter.setLabelTexts ("Pitch", lines ? (imperial ? "LPIx100" : "R/mm") : (imperial ? "mil" : micro));
        meter.setStereo (false);
        meter.specialTextEnabled = true;
        meter.specialValue = noPitch;
        meter.specialText = noLevelText;
        applyMarks (meter, lines ? LatheMeterScales::pitchLines (imperial) : LatheMeterScales::pitchDistance (imperial), 25.0f, 350.0f);
    }
    else if (&meter == &latheMeterVelocity)
    {
        meter.setLabelTexts ("Velocity", "cm/s");
        meter.setStereo (true);
        applyMarks (meter, LatheMeterScales::velocity(), 0.0f, 60.0f);
    }
    else if (&meter == &latheMeterBoxTemp)
    {
        meter.setLabelTexts ("Temp", juce::String::fromUTF8 ("\xc2\xb0" "C"));
        applyMarks (meter, {}, 0.0f, 200.0f);
        meter.setLimit (200.0f);
        meter.setPairLimit (200.0f);
        meter.colourZones = &meterColourZones[0];
    }
    else if (&meter == &latheMeterBoxCurrentL || &meter == &latheMeterBoxCurrentR)
    {
        meter.setLabelTexts (&meter == &latheMeterBoxCurrentL ? "Current L" : "Current R", "A");
        meter.setPairLimit (1.5f);
    }
    else if (&meter == &latheMeterBoxTHD || &meter == &latheMeterBoxSNR)
    {
        meter.setLabelTexts (&meter == &latheMeterBoxTHD ? "THD" : "SNR", "dB");
        meter.setPairLimit (0.0f);
    }

    meter.repaint();
}

void ZemOrvaneTwAudioProcessorEditor::setUpMeters()
{
    for (auto* bar : { &grBarExcursion, &grBarWidth, &grBarVelocity })
    {
        bar->setRange (gainReductionFloor, 0.0f);
        bar->setOpaque (true);
        bar->barColour = ThemePalette::accentBlue;
    }
    for (auto* scale : { &grScaleExcursion, &grScaleWidth, &grScaleVelocity })
    {
        scale->setRange (gainReductionFloor, 0.0f);
        scale->tickColour = ThemePalette::white;
    }
    // The velocity limiter reports two channels: its meter draws both.
    grBarVelocity.setStereo (true);

    // The stereo meter is a bare bar: no band and none of its labels.
    latheStereoMeter.colourZones = &meterColourZones[4];
    latheStereoMeter.showBand = false;
    for (auto* label : latheStereoMeter.getChildren())
        label->setVisible (false);
    latheStereoMeter.barHeight = stereoBarHeight;
    latheStereoMeter.resized();

    for (auto* bar : { &latheMeterPitch, &latheMeterWidth, &latheMeterVelocity })
        bar->barColour = ThemePalette::accentBlue;

    const struct
    {
        BoxMeter& box;
        const MeterColourZones* zones;
        int decimals;
        juce::Colour valueColour;
        const char* title;
        const char* unit;
        bool placeholder;
    } boxes[] = {
        { latheMeterBoxTemp, &meterColourZones[0], 0, ThemePalette::highlightBlue, nullptr, nullptr, false },
        { latheMeterBoxCurrentL, &meterColourZones[1], 2, {}, nullptr, nullptr, false },
        { latheMeterBoxCurrentR, &meterColourZones[1], 2, {}, nullptr, nullptr, false },
        { latheMeterBoxTHD, &meterColourZones[3], 0, ThemePalette::highlightBlue, nullptr, nullptr, true },
        { latheMeterBoxSNR, &meterColourZones[2], 0, ThemePalette::highlightBlue, nullptr, nullptr, true },
        { latheMeterBoxPPM, nullptr, 0, ThemePalette::white, "PPM Cut", "dB", true },
        { latheMeterBoxVU, nullptr, 0, ThemePalette::accentOrange, "VU Cut", "dB", true },
    };
    for (const auto& b : boxes)
    {
        b.box.colourZones = b.zones;
        if (b.decimals > 0)
            b.box.decimals = b.decimals;
        if (! b.valueColour.isTransparent())
            b.box.setValueColour (b.valueColour);
        if (b.title != nullptr)
            b.box.setLabelTexts (b.title, b.unit);
        if (b.placeholder)
        {
            b.box.specialTextEnabled = true;
            b.box.specialValue = noLevel;
            b.box.specialText = noLevelText;
        }
    }

    latheOutputMeter.setRange (outputMeterFloor, outputCeiling);
    latheOutputMeter.innerColour = ThemePalette::white;
    latheOutputMeter.outerColour = ThemePalette::accentOrange;
    latheOutputMeter.backgroundColour = ThemePalette::fieldBackground;
    // The inner bars (the peaks) are the wide ones, the outer bars (the averages) the narrow ones.
    latheOutputMeter.swapBarWidths = 1;
    latheOutputScale.setRange (outputScaleFloor, outputCeiling);
    latheOutputScale.labelStep = 3;
}

void ZemOrvaneTwAudioProcessorEditor::resetLevelHolds()
{
    for (GenericMeter* meter : std::initializer_list<GenericMeter*> { &latheMeterPitch, &latheMeterWidth, &latheMeterVelocity,
                                                                      &latheMeterBoxTemp, &latheMeterBoxCurrentL,
                                                                      &latheMeterBoxCurrentR, &latheMeterBoxTHD })
        meter->resetMinMax (true);
}

//==============================================================================
// The frame's meter steps. Each reads a query only when the last poll renewed it.

void ZemOrvaneTwAudioProcessorEditor::showLimiterRings()
{
    if (inspectionPage.isVisible())
        return;

    auto& manager = paramController->getManager();
    const auto renewed = [this] (int id) { return productProcessor.isQueryResultChanged (id); };
    const auto value = [this] (int id) { return queryresult::number (productProcessor.getQueryResult (id)); };

    if (manager.getParameter (ParamIndex::ExcursionActive).getBoolValue())
    {
        if (renewed (31))
            showRing (excursionLimitSlider, ringPosition (manager.getParameter (ParamIndex::ExcursionLimit), value (31) * micronsPerMetre));
        if (renewed (32))
            grBarExcursion.setValue (0, (float) gainChangeDb (value (32)));
    }

    if (manager.getParameter (ParamIndex::WidthActive).getBoolValue())
    {
        // The limiter reports the width it takes away from the initial groove width.
        if (renewed (33))
        {
            const double widthUm = value (33) * micronsPerMetre + manager.getParameter (ParamIndex::InitialGrooveWidthUM).getValue();
            showRing (widthLimitSlider, widthRingEnd (manager.getParameter (ParamIndex::WidthLimit), widthUm));
        }
        if (renewed (34))
            grBarWidth.setValue (0, (float) gainChangeDb (value (34)));
    }

    if (manager.getParameter (ParamIndex::VelocityActive).getBoolValue())
    {
        if (renewed (29))
            showRing (velocityLimitSlider,
                      manager.getParameter (ParamIndex::VelocityLimit).valueToNormalised (value (29) * centimetresPerMetre));
        if (renewed (30))
        {
            const auto gains = productProcessor.getQueryResult (30);
            grBarVelocity.setValue (0, (float) gainChangeDb (queryresult::element (gains, 0)));
            grBarVelocity.setValue (1, (float) decibels (std::max (queryresult::element (gains, 1), 0.000001)));
        }
    }
}

void ZemOrvaneTwAudioProcessorEditor::showStereoMeters()
{
    if (productProcessor.isQueryResultChanged (8))
    {
        const auto correlation = (float) queryresult::number (productProcessor.getQueryResult (8));
        latheStereoMeter.setValue (correlation);
        latheStereoMeter.textPeaks[0] = std::max (latheStereoMeter.textPeaks[0], correlation);
    }

    // The side signal's level against the mid's, full ring at 1.5 times.
    if (productProcessor.isQueryResultChanged (7))
    {
        const auto levels = productProcessor.getQueryResult (7);
        const double ratio = queryresult::element (levels, 1) / std::max (queryresult::element (levels, 0), 0.000001);
        showRing (latheStereoSlider, std::min (ratio, 1.5) / 1.5);
    }
}

void ZemOrvaneTwAudioProcessorEditor::showFilterRings()
{
    auto& manager = paramController->getManager();
    const auto ring = [this] (RotaryVUSlider& knob, bool dynamic, int id, double (*position) (double))
    {
        // A static filter shows no ring; the knob ignores the unchanged empty ring afterwards.
        if (! dynamic)
            showRing (knob, 0.0);
        else if (productProcessor.isQueryResultChanged (id))
            showRing (knob, position (queryresult::number (productProcessor.getQueryResult (id))));
    };
    const auto fromOctaves = [] (double octaves) { return juce::jlimit (0.0, 3.0, octaves) / 3.0; };

    ring (velocityLPFreqSlider, manager.getParameter (ParamIndex::VelocityLPType).getBoolValue(), 28,
          [] (double proportion) { return 1.0 - proportion; });
    ring (ellipticalHPFreqSlider, manager.getParameter (ParamIndex::EllipticalHPType).getIntValue() == 1, 27, fromOctaves);
    ring (excursionHPFreqSlider, manager.getParameter (ParamIndex::HPType).getIntValue() == 1, 26, fromOctaves);
}

void ZemOrvaneTwAudioProcessorEditor::showMeterDisplays()
{
    auto& manager = paramController->getManager();
    const bool imperial = manager.getParameter (ParamIndex::ImperialDistances).getBoolValue();
    const int monitored = manager.getParameter (ParamIndex::PickupType).getIntValue();
    const bool pickupMonitored = monitored >= 2 && monitored <= 4;
    const auto renewed = [this] (int id) { return productProcessor.isQueryResultChanged (id); };
    const auto result = [this] (int id) { return productProcessor.getQueryResult (id); };

    // The groove width: the query holds minus half of it, in metres.
    if (renewed (15))
    {
        const double widthUm = queryresult::number (result (15)) * -2.0 * micronsPerMetre;
        latheMeterWidth.setValue ((float) widthUm);
        if (valueTextsDue)
            latheMeterWidth.setValueText ((float) (imperial ? widthUm / micronsPerMil : widthUm));
    }

    if (renewed (16))
    {
        const double pitchMetres = queryresult::number (result (16));
        latheMeterPitch.setValue ((float) (pitchMetres * micronsPerMetre));
        if (valueTextsDue)
        {
            const bool lines = manager.getParameter (ParamIndex::LatheMeterPitchType).getIntValue() == 0;
            latheMeterPitch.setValueText ((float) pitchTextValue (pitchMetres, lines, imperial, noPitch));
        }
    }

    if (renewed (10) && renewed (9))
        showOutputLevels();

    if (renewed (11))
        showOutputOver();

    // The velocity's peaks widen the meter's bands; its bars follow query 12.
    if (renewed (13))
    {
        const auto peaks = result (13);
        latheMeterVelocity.widenRange (0, (float) (queryresult::element (peaks, 0) * centimetresPerMetre));
        latheMeterVelocity.widenRange (1, (float) (queryresult::element (peaks, 1) * centimetresPerMetre));
    }

    if (renewed (12))
    {
        const auto velocities = result (12);
        const auto left = (float) (queryresult::element (velocities, 0) * centimetresPerMetre);
        const auto right = (float) (queryresult::element (velocities, 1) * centimetresPerMetre);
        auto& peaks = latheMeterVelocity.textPeaks;
        latheMeterVelocity.setValues (left, right);
        peaks[0] = std::max (peaks[0], left);
        peaks[1] = std::max (peaks[1], right);
        if (valueTextsDue)
        {
            latheMeterVelocity.setValuesText (peaks[0], peaks[1]);
            peaks = { noDisplayedMaximum, noDisplayedMaximum };
        }
    }

    if (renewed (14))
    {
        const auto currents = result (14);
        showBoxValue (latheMeterBoxCurrentL, std::abs (queryresult::element (currents, 0)), valueTextsDue);
        showBoxValue (latheMeterBoxCurrentR, std::abs (queryresult::element (currents, 1)), valueTextsDue);
    }

    if (renewed (17))
    {
        const double distortion = queryresult::number (result (17));
        const double distortionDb = distortion >= levelFloor ? decibels (distortion) : levelFloorDb;
        showBoxValue (latheMeterBoxTHD, distortionDb, valueTextsDue);
        // Monitoring the lathe itself, a distortion at the floor or a disabled box is faded.
        if (! pickupMonitored)
            latheMeterBoxTHD.setAlpha (distortionDb == levelFloorDb || ! latheMeterBoxTHD.isEnabled() ? 0.3f : 1.0f);
    }

    // The pickup's noise; without a pickup the box shows no level, refreshed every frame.
    if (renewed (18))
    {
        if (pickupMonitored)
            showBoxValue (latheMeterBoxSNR, levelDb (queryresult::number (result (18))), valueTextsDue);
        else
            showBoxValue (latheMeterBoxSNR, levelFloorDb, true);
    }

    if (renewed (19))
        showBoxValue (latheMeterBoxTemp, queryresult::number (result (19)), valueTextsDue);
}

void ZemOrvaneTwAudioProcessorEditor::showOutputLevels()
{
    // Query 10 holds the average pair, query 9 the peak pair: holds A, B, then C, D.
    const auto averages = productProcessor.getQueryResult (10);
    const auto peaks = productProcessor.getQueryResult (9);
    const std::array<double, 4> levels { levelDb (queryresult::element (averages, 0)), levelDb (queryresult::element (averages, 1)),
                                         levelDb (queryresult::element (peaks, 0)), levelDb (queryresult::element (peaks, 1)) };
    for (size_t i = 0; i < levels.size(); ++i)
        levelHoldsDb[i] = holdsDue ? levels[i] : std::max (levelHoldsDb[i], levels[i]);

    // Channels: 0, 1 the averages, 2, 3 their holds; 4, 5 the peaks, 6, 7 theirs.
    for (int pair = 0; pair < 2; ++pair)
        for (int side = 0; side < 2; ++side)
        {
            const auto i = (size_t) (2 * pair + side);
            latheOutputMeter.setValue (4 * pair + side, (float) levels[i]);
            latheOutputMeter.setValue (4 * pair + 2 + side, (float) levelHoldsDb[i]);
        }
    latheOutputMeter.redraw();

    showBoxValue (latheMeterBoxPPM, std::max (levelHoldsDb[2], levelHoldsDb[3]), valueTextsDue);
    showBoxValue (latheMeterBoxVU, std::max (levelHoldsDb[0], levelHoldsDb[1]), valueTextsDue);
}

void ZemOrvaneTwAudioProcessorEditor::showOutputOver()
{
    const auto peaks = productProcessor.getQueryResult (11);
    const double peakDb = std::max (levelDb (queryresult::element (peaks, 0)), levelDb (queryresult::element (peaks, 1)));
    outputOverHoldDb = std::max (outputOverHoldDb, peakDb);
    outputOverLED.setLevel (peakDb > overLevelDb || outputOverHoldDb > overLevelDb ? 1.0f : 0.0f);
    showOutputOverHint (peakDb);
}

void ZemOrvaneTwAudioProcessorEditor::showOutputOverHint (double peakDb)
{
    const bool overshot = peakDb > overLevelDb || outputOverHoldDb > overLevelDb;
    outputOverLED.setColourIndex (peakDb <= overLevelDb && outputOverHoldDb > overLevelDb ? lampOverBefore : lampOverNow);

    // How far the highest peak went above the limit: the input must come down by that much.
    const juce::String advice = overshot ? "Reduce plugin input signal level by " + ParameterText::formatFixed (outputOverHoldDb - overLevelDb, 1)
                                               + " dB to prevent plugin output overshoots"
                                         : juce::String();
    if (outputOverLED.getTooltip() != advice)
        outputOverLED.setTooltip (advice);
}
