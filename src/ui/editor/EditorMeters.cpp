// The meters of the editor: the gain-reduction sets, the lathe meter panel with its bar and box
// meters, the output meter and its scale, and the units and scales of the lathe meters.
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include "framework/parameters/ParameterTable.h"
#include "framework/presets/ParamController.h"
#include "ui/editor/LatheMeterScales.h"
#include "ui/theme/ThemePalette.h"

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
