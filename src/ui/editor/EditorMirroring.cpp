// The frame's parameter mirroring: every parameter that changed since the last frame is carried
// into its control and the displays derived from it, row by row in a fixed order.
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include "framework/parameters/BaseDistanceParameter.h"
#include "framework/parameters/DistanceParameter.h"
#include "framework/parameters/ParameterText.h"
#include "framework/presets/ParamController.h"
#include "processor/ParameterTable.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"

namespace
{
/** Relative sizes of the 7, 10 and 12 inch discs on the turntable, and their outer diameters. */
constexpr float discSizeRatios[] = { 0.5833333f, 0.8333333f, 1.0f };
// Indexed by the same clamped type as discSizeRatios, so both arrays must keep three entries in
// the same order. Each ratio is the diameter here over the largest one: 175 / 300 = 0.5833333 and
// 250 / 300 = 0.8333333.
constexpr double discDiametersMm[] = { 175.0, 250.0, 300.0 };
/** The frame's gates in milliseconds: value texts, meter holds. */
constexpr juce::uint32 valueTextIntervalMs = 100;
constexpr juce::uint32 holdResetIntervalMs = 5000;

/** Grooves per millimetre of a groove `widthUm` wide beside a land of `landUm`; 0 when there is
    no positive width. */
double pitchOfGroove (double widthUm, double landUm) noexcept
{
    // One turn of the groove takes its own width plus the land beside it, so 60 um of groove and
    // 40 um of land span 100 um and give 1000 / 100 = 10 grooves per millimetre.
    const double spanUm = widthUm + landUm;
    // A zero, negative or NaN span fails the comparison and an infinite one fails isfinite.
    // Callers therefore get 0 and can test for it instead of meeting an infinite pitch.
    return spanUm > 0.0 && std::isfinite (spanUm) ? 1000.0 / spanUm : 0.0;
}
} // namespace

// Binds the slider again to the parameter and index it already holds. The callers do this after
// the parameter's range or unit has changed, which setting a normalised value alone does not tell
// the slider.
void ZemOrvaneTwAudioProcessorEditor::reattachSlider (BetterSlider& slider)
{
    slider.attachToParameter (slider.parameter, slider.parameterIndex);
    slider.updateText();
    slider.repaint();
}

// Builds the table that mirrorParameters walks from top to bottom, so the order of rows matters.
// The rows that can set pitchMarkersDirty stand above placePitchMarkers, which reads it.
// openTimingGates stands above the level meter and unit rows, because it assigns the two due flags
// which those rows then force to true. The rows with index -1 have zero bits, and their actions
// ignore the parameter they are handed.
std::vector<ZemOrvaneTwAudioProcessorEditor::MirrorRow> ZemOrvaneTwAudioProcessorEditor::makeMirrorRows()
{
    using namespace ParamIndex;
    using K = MirrorRow::Kind;
    using E = ZemOrvaneTwAudioProcessorEditor;
    // The two bits let one parameter have two rows: WidthLimit and FixedPitchR_mm each have one
    // for the value and one for the range. Two rows sharing a parameter and a bit would not work,
    // since the first clears the bit before the second tests it.
    const auto range = Parameter::activeRangeChange;
    const auto change = Parameter::editorChange;
    return {
        { HostPlayheadDiscPos, K::slider, &fixedPositionSlider, change, &E::showFixedPosition },
        { Quality, K::derived, &qualityButton, change, &E::showQuality },
        { ProcessorActive, K::toggle, &preprocessorActiveButton },
        { InputTrim, K::slider, &inputTrimSlider },
        { ExcursionHPActive, K::toggle, &excursionHPFActiveButton },
        { HPFreq, K::slider, &excursionHPFreqSlider },
        { HPSlope, K::combo, &excursionSlopeCombo },
        { HPType, K::toggle, &excursionDynamicButton },
        { EllipticalHPActive, K::toggle, &ellipticalHPFActiveButton },
        { EllipticalHPFreq, K::slider, &ellipticalHPFreqSlider },
        { EllipticalHPSlope, K::combo, &ellipticalSlopeCombo },
        { EllipticalHPType, K::toggle, &ellipticalDynamicButton },
        { VelocityLPActive, K::toggle, &velocityLPFActiveButton },
        { VelocityLPFreq, K::slider, &velocityLPFreqSlider },
        { VelocityLPSlope, K::combo, &velocitySlopeCombo },
        { VelocityLPType, K::toggle, &velocityDynamicButton },
        { ExcursionActive, K::toggle, &excursionActiveButton },
        { ExcursionLimit, K::slider, &excursionLimitSlider },
        { ExcursionAttack, K::slider, &excursionAttackSlider },
        { ExcursionRelease, K::slider, &excursionReleaseSlider },
        { WidthActive, K::toggle, &widthActiveButton },
        { WidthLimit, K::slider, &widthLimitSlider },
        { WidthLimit, K::derived, &widthLimitSlider, range, &E::rebindSlider },
        { WidthAttack, K::slider, &widthAttackSlider },
        { WidthRelease, K::slider, &widthReleaseSlider },
        { VelocityActive, K::toggle, &velocityActiveButton },
        { VelocityLimit, K::slider, &velocityLimitSlider },
        { VelocityAttack, K::slider, &velocityAttackSlider },
        { VelocityRelease, K::slider, &velocityReleaseSlider },
        { Bypass, K::toggle, &bypassButton },
        { LatheActive, K::toggle, &latheActiveButton },
        { PickupDustActive, K::toggle, &dustButton },
        { PickupWearActive, K::toggle, &wearButton },
        { PickupClicksAmount, K::slider, &clicksSlider },
        { PickupCrackleAmount, K::slider, &crackleSlider },
        { PickupNoiseActive, K::toggle, &noiseButton },
        { PickupNoiseLevel, K::slider, &noiseSlider },
        { PickupRIAADecode, K::comboByIndex, &riaaDecoderCombo },
        { MonitorELGain, K::toggle, &autoGainButton },
        { LimiterDelta, K::toggle, &limiterDelta },
        { PickupType, K::derived, &pickupType, change, &E::showMonitorChoice },
        { PickupDelta, K::toggle, &pickupDeltaButton },
        { DiscDiameterType, K::comboByIndex, &discDiameterCombo, change, &E::showDiscSize },
        { DiscSpeedRPM, K::comboByIndex, &discRPMCombo, change, &E::showDiscSpeed },
        { LatheGain, K::slider, &latheGainSlider },
        { LatheWidth, K::slider, &latheStereoSlider },
        { LatheMeterPitchType, K::derived, &latheMeterPitch, change, &E::showPitchUnits },
        { PickupDustLevel, K::slider, &dustSlider },
        { PickupWearAmount, K::slider, &wearSlider },
        { ExcursionThreshold, K::slider, &excursionThresholdSlider, change, &E::showHeatMapThreshold },
        { WidthThreshold, K::slider, &widthThresholdSlider, change, &E::showHeatMapThreshold },
        { VelocityThreshold, K::slider, &velocityThresholdSlider, change, &E::showHeatMapThreshold },
        { LandThreshold, K::slider, &landThresholdSlider, change, &E::showHeatMapThreshold },
        { InitialGrooveWidthUM, K::slider, &initialGrooveWidthSlider, change, &E::showBasePitchAndRange },
        { LandUM, K::slider, &landSlider, change, &E::showBasePitch },
        { MinimalGrooveWidthUM, K::slider, &minimalGrooveWidthSlider },
        { MarkPitchMM, K::slider, &markPitchSlider },
        { MarkLengthSec, K::slider, &markLengthSlider, change, &E::takeMarkLength },
        { PreviewLookaheadR, K::slider, &previewLookaheadRSlider },
        { dBFS_for_0_dB, K::slider, &calibrationdBFSfor0dBSlider },
        { cm_sec_for_0_dB, K::slider, &calibrationCmSecfor0dBSlider },
        { PreviewOffset, K::slider, &previewOffsetSlider },
        { PreviewOffsetLat, K::slider, &previewOffsetLatSlider },
        { PreviewOffsetVert, K::slider, &previewOffsetVertSlider },
        { DynamicLandControl, K::slider, &dynamicLandControlSlider },
        { FixedPitchMode, K::toggle, &fixedPitchModeButton, change, &E::markPitchMarkersDirty },
        { FixedPitchR_mm, K::slider, &fixedPitchSlider, change, &E::markPitchMarkersDirtyWithFixedPitch },
        { -1, K::derived, nullptr, 0, &E::placePitchMarkers },
        { FixedPitchR_mm, K::derived, &fixedPitchSlider, range, &E::rebindSlider },
        { PickupDefectActive, K::toggle, &defectsActiveButton },
        { PickupTrackingAngleAuto, K::derived, &trackingAngleButton, change, &E::showTrackingAngleMode },
        { PickupTrackingAngleValue, K::slider, &trackingAngleSlider },
        { DiscDiameterMinMM, K::slider, &discDiameterMinSlider },
        { DiscDiameterMaxMM, K::slider, &discDiameterMaxSlider },
        { -1, K::derived, nullptr, 0, &E::openTimingGates },
        { LatheLevelMeterType, K::derived, &latheMeterBoxPPM, change, &E::showLevelMeterCaptions },
        { ImperialDistances, K::derived, &metricImperialButton, change, &E::switchUnits },
    };
}

// Tests each row's change bits, carries the new value into the control according to the row's
// kind, then calls the row's action. Controls are set without notification, so their listeners do
// not take a mirrored value for an edit by the user.
void ZemOrvaneTwAudioProcessorEditor::mirrorParameters()
{
    // A host value waiting for the controller's mutex is set now, so that it shows in this
    // frame whether blocks run or not.
    productProcessor.applyHostParameterValues();
    // Both flags describe one pass over the rows. They are cleared before the loop so that a
    // change from an earlier frame does not count again.
    markLengthChanged = false;
    pitchMarkersDirty = false;

    auto& manager = paramController->getManager();
    for (const auto& row : mirrorRows)
    {
        // Testing also clears the bits, so a change is handled once. Bits of other kinds on the
        // same parameter stay set for their own rows.
        auto& p = manager.getParameter (row.parameter);
        // Rows without a parameter run every frame.
        if (row.bits != 0 && ! p.testAndClearChangeBits (row.bits))
            continue;

        switch (row.kind)
        {
            case MirrorRow::Kind::slider:
                // The casts in this switch are unchecked: a row's kind must match the real class
                // of its control. Sliders are given the normalised value, so no range or unit
                // conversion is needed here.
                static_cast<juce::Slider*> (row.control)->setValue (p.getNormalisedValue(), juce::dontSendNotification);
                break;
            case MirrorRow::Kind::toggle:
                static_cast<juce::Button*> (row.control)->setToggleState (p.getBoolValue(), juce::dontSendNotification);
                break;
            case MirrorRow::Kind::combo:
                // JUCE reserves item id 0 for no selection, so ids start at 1 and the parameter
                // value 0 selects id 1.
                static_cast<juce::ComboBox*> (row.control)->setSelectedId (p.getIntValue() + 1, juce::dontSendNotification);
                break;
            case MirrorRow::Kind::comboByIndex:
            {
                // An index without an item selects nothing (id 0).
                auto* box = static_cast<juce::ComboBox*> (row.control);
                // Here the value is a position in the list and the id is looked up from it, so the
                // items' ids need not be the value plus one.
                box->setSelectedId (box->getItemId (p.getIntValue()), juce::dontSendNotification);
                break;
            }
            case MirrorRow::Kind::derived:
                break;
        }
        // For derived rows this call does all the work. The row is passed along so that one action
        // can serve several parameters, as rebindSlider and showHeatMapThreshold do.
        if (row.action != nullptr)
            (this->*row.action) (row, p);
    }
}

//==============================================================================
void ZemOrvaneTwAudioProcessorEditor::showFixedPosition (const MirrorRow&, Parameter& p)
{
    // Shows the normalised position as a percentage with one decimal: 0.425 becomes "42.5 %".
    fixedPositionLabel.setText (ParameterText::formatFixed (p.getNormalisedValue() * 100.0, 1) + " %", juce::dontSendNotification);
}

void ZemOrvaneTwAudioProcessorEditor::showQuality (const MirrorRow&, Parameter& p)
{
    const auto text = p.getValueText();
    // The change bit may be set although the text is the same, so the button is touched and
    // repainted only when its text differs.
    if (qualityButton.getButtonText() != text)
    {
        qualityButton.setButtonText (text);
        qualityButton.repaint();
    }
}

// Serves the range rows. The row's control must be a BetterSlider, because the cast is not
// checked.
void ZemOrvaneTwAudioProcessorEditor::rebindSlider (const MirrorRow& row, Parameter&)
{
    reattachSlider (*static_cast<BetterSlider*> (row.control));
}

// Spreads one parameter over three buttons and a combo: 0 lights A, 1 lights B, and 2 to 4 light
// the pickup button and select the ids 3 to 5. Any other value leaves the three buttons off.
void ZemOrvaneTwAudioProcessorEditor::showMonitorChoice (const MirrorRow&, Parameter& p)
{
    const int value = p.getIntValue();
    monitorAButton.setToggleState (value == 0, juce::dontSendNotification);
    monitorBButton.setToggleState (value == 1, juce::dontSendNotification);
    const bool pickup = value >= 2 && value <= 4;
    pickupActiveButton.setToggleState (pickup, juce::dontSendNotification);
    // Outside the pickup values the combo is left alone, so it still shows the pickup that was
    // chosen last.
    if (pickup)
        pickupType.setSelectedId (value + 1, juce::dontSendNotification);
}

void ZemOrvaneTwAudioProcessorEditor::showDiscSize (const MirrorRow&, Parameter& p)
{
    // The clamp keeps the index inside both three-entry tables, whatever the parameter holds.
    const int type = juce::jlimit (0, 2, p.getIntValue());
    // Comparing floats exactly works here, because the disc's ratio is assigned from this same
    // table.
    if (turntable.disc.discSizeRatio != discSizeRatios[type])
    {
        turntable.disc.discSizeRatio = discSizeRatios[type];
        turntable.disc.repaint();
    }

    auto& view = inspectionPage.microscope;
    view.discSizeIndex = type;
    // Half the diameter, converted from millimetres to metres: 300 mm gives 0.15.
    const auto radius = (float) (discDiametersMm[type] * 0.5 * 0.001);
    view.changeInputs ([radius] (ViewFrameInputs& inputs)
                       {
                           // The radius and the dirty flag are set within one changeInputs call,
                           // so that the new radius goes together with the request to rebuild the
                           // static meshes. The radius is captured by value.
                           inputs.discRadius = radius;
                           inputs.staticMeshesDirty = true;
                       });
}

void ZemOrvaneTwAudioProcessorEditor::showDiscSpeed (const MirrorRow&, Parameter& p)
{
    inspectionPage.microscope.rpm = ZemOrvaneTwAudioProcessor::rpmFor (p.getIntValue());
}

void ZemOrvaneTwAudioProcessorEditor::showPitchUnits (const MirrorRow&, Parameter&)
{
    // The same call is made from switchUnits, so this meter's unit texts are renewed both when its
    // type changes and when the unit system does.
    updateUnitTexts (latheMeterPitch);
}

void ZemOrvaneTwAudioProcessorEditor::showHeatMapThreshold (const MirrorRow& row, Parameter&)
{
    using namespace ParamIndex;
    // Land is the fallback: a row for a further threshold parameter would be taken for land until
    // it gets its own case here.
    const auto category = row.parameter == ExcursionThreshold ? StatisticCategory::excursion
                          : row.parameter == WidthThreshold   ? StatisticCategory::width
                          : row.parameter == VelocityThreshold ? StatisticCategory::velocity
                                                               : StatisticCategory::land;
    // Passes the category alone, not the new threshold value.
    inspectionPage.setHeatMapThreshold (category);
}

// The base pitch has no row of its own, since it follows from the groove width and the land. A
// change of either ends up here, and both are read afresh from the manager.
void ZemOrvaneTwAudioProcessorEditor::showBasePitch (const MirrorRow&, Parameter&)
{
    auto& manager = paramController->getManager();
    const double pitch = pitchOfGroove (manager.getParameter (ParamIndex::InitialGrooveWidthUM).getValue(),
                                        manager.getParameter (ParamIndex::LandUM).getValue());
    // With 50 um of width and 30 um of land the pitch is 1000 / 80 = 12.5. The slider then takes
    // its normalised position from the parameter, so the parameter has to be set first.
    basePitchParameter->setValue (pitch, true);
    basePitchSlider.setValue (basePitchParameter->getNormalisedValue(), juce::dontSendNotification);
}

void ZemOrvaneTwAudioProcessorEditor::showBasePitchAndRange (const MirrorRow& row, Parameter& p)
{
    showBasePitch (row, p);

    // The base pitch's range follows the land's range at the current groove width.
    const auto& land = paramController->getManager().getParameter (ParamIndex::LandUM);
    const double width = p.getProcessingValue();
    // The widest land gives the lowest pitch, hence the swap of maximum and minimum. At a width of
    // 60 um, land from 10 to 140 um would give a range from 1000 / 200 = 5 to 1000 / 70 = 14.3.
    const double lowest = pitchOfGroove (width, land.getMaximum());
    const double highest = pitchOfGroove (width, land.getMinimum());
    // An empty or reversed range, or a span that pitchOfGroove turned into 0, is not applied, and
    // the base pitch keeps the range it had.
    if (lowest > 0.0 && highest > lowest)
    {
        basePitchParameter->setActiveRange (1, lowest, highest, pitchOfGroove (width, land.getDefault()));
        reattachSlider (basePitchSlider);
    }
    // The fixed pitch markers are computed from the initial width, so they are due even when the
    // range above was left as it was.
    pitchMarkersDirty = true;
}

// Hands the new length to the marker list, its rows and the progress bar, which each keep a copy
// of their own.
void ZemOrvaneTwAudioProcessorEditor::takeMarkLength (const MirrorRow&, Parameter& p)
{
    const double length = p.getProcessingValue();
    auto& list = markerPanel.listContent;
    list.markLength = length;
    for (auto* row : list.rows)
    {
        row->markLength = length;
        // The time itself does not change. It is set again after the new length is stored, so the
        // row is brought up to date with both, and the list is rebuilt once after the loop.
        row->setMarkerTime (row->markTime);
    }
    list.rebuildRows();
    if (playheadProgressBar.markLengthSec != length)
    {
        playheadProgressBar.markLengthSec = length;
        playheadProgressBar.repaint();
    }
    // Stays set until the next mirrorParameters call clears it.
    markLengthChanged = true;
}

void ZemOrvaneTwAudioProcessorEditor::markPitchMarkersDirty (const MirrorRow&, Parameter&)
{
    pitchMarkersDirty = true;
}

void ZemOrvaneTwAudioProcessorEditor::markPitchMarkersDirtyWithFixedPitch (const MirrorRow&, Parameter&)
{
    // The fixed pitch enters the markers only in fixed pitch mode, so outside it a change leaves
    // them alone. The "or" keeps a request that an earlier row has already made.
    pitchMarkersDirty = pitchMarkersDirty || paramController->getManager().getParameter (ParamIndex::FixedPitchMode).getBoolValue();
}

// Moves the ruler markers of the excursion and width limit sliders. It runs every frame, but
// computes once for however many of the rows above asked for it.
void ZemOrvaneTwAudioProcessorEditor::placePitchMarkers (const MirrorRow&, Parameter&)
{
    if (! pitchMarkersDirty)
        return;

    auto& manager = paramController->getManager();
    auto& excursion = manager.getParameter (ParamIndex::ExcursionLimit);
    auto& width = manager.getParameter (ParamIndex::WidthLimit);
    float excursionMarker = 0.0f, widthMarker = 0.0f;

    if (manager.getParameter (ParamIndex::FixedPitchMode).getBoolValue())
    {
        // At a fixed pitch the land left beside the initial width bounds the excursion.
        const double widthUm = manager.getParameter (ParamIndex::InitialGrooveWidthUM).getProcessingValue();
        const double pitch = manager.getParameter (ParamIndex::FixedPitchR_mm).getProcessingValue();
        // The width marker stands at twice the initial width, for example at 120 um for 60 um.
        widthMarker = width.valueToNormalised (2.0 * widthUm);
        // At 8 grooves per millimetre the spacing is 1000 / 8 = 125 um. A width of 60 um leaves 65
        // um, and half of that, 32.5 um, is the excursion marked. Without a positive pitch the
        // marker becomes -1, below the normalised range, and the division is avoided.
        excursionMarker = pitch > 0.0 ? excursion.valueToNormalised ((1000.0 / pitch - widthUm) * 0.5) : -1.0f;
    }
    else
    {
        // Without a fixed pitch, both markers go to the default of their parameter's range.
        excursionMarker = excursion.valueToNormalised (excursion.getRangeDefault());
        widthMarker = width.valueToNormalised (width.getRangeDefault());
    }

    for (const auto& [slider, marker] : { std::pair<BetterSlider*, float> { &excursionLimitSlider, excursionMarker },
                                          std::pair<BetterSlider*, float> { &widthLimitSlider, widthMarker } })
    {
        // Ruler and slider are repainted only when the marker has moved.
        if (slider->rotaryRuler.marker != marker)
        {
            slider->rotaryRuler.marker = marker;
            slider->rotaryRuler.repaint();
            slider->repaint();
        }
    }
}

void ZemOrvaneTwAudioProcessorEditor::showTrackingAngleMode (const MirrorRow&, Parameter& p)
{
    const bool automatic = p.getBoolValue();
    // The button is lit for the manual mode, hence the negation. The slider and the value label
    // take turns: exactly one of them is visible.
    trackingAngleButton.setToggleState (! automatic, juce::dontSendNotification);
    trackingAngleSlider.setVisible (! automatic);
    trackingAngleValueLabel.setVisible (automatic);
}

// Assigns both flags from the clock, overwriting whatever the last frame left in them. Rows that
// force a flag to true must therefore come later in the table.
void ZemOrvaneTwAudioProcessorEditor::openTimingGates (const MirrorRow&, Parameter&)
{
    valueTextsDue = timingGateOpens (millisecondClock(), valueTextTimeMs, valueTextIntervalMs);
    holdsDue = timingGateOpens (millisecondClock(), holdResetTimeMs, holdResetIntervalMs);
}

void ZemOrvaneTwAudioProcessorEditor::showLevelMeterCaptions (const MirrorRow&, Parameter& p)
{
    // Type 0 gives the TP and RMS captions, any other value the PPM and VU ones.
    const bool digital = p.getIntValue() == 0;
    latheMeterBoxPPM.setLabelTexts (digital ? "TP Cut" : "PPM Cut", "dB");
    latheMeterBoxVU.setLabelTexts (digital ? "RMS Cut" : "VU Cut", "dB");
    // Makes the holds due in this frame instead of up to five seconds later, when the gate would
    // next open.
    holdsDue = true;
}

// Changes the unit in the parameters first and in the sliders afterwards, so that each slider is
// reattached to a parameter that already uses the new unit.
void ZemOrvaneTwAudioProcessorEditor::switchUnits (const MirrorRow&, Parameter& p)
{
    const bool imperial = p.getBoolValue();
    const juce::String caption (imperial ? "Imperial" : "Metric");
    if (metricImperialButton.getButtonText() != caption)
    {
        metricImperialButton.setButtonText (caption);
        metricImperialButton.repaint();
    }

    auto& manager = paramController->getManager();
    // Walks all of the manager's parameters and picks the distances by type, so a new distance
    // parameter needs no entry here.
    for (int i = 0; i < manager.getCount(); ++i)
        if (auto* distance = dynamic_cast<BaseDistanceParameter*> (&manager.getParameter (i)))
            distance->setImperial (imperial);

    // The page's statistics are formatted from their stored values, never converted in place.
    if (imperial != inspectionPage.imperial)
        inspectionPage.setImperialDistances (imperial);

    inspectionPage.microscope.imperial = imperial;
    inspectionPage.microscope.repaintOverlay();

    // Set on its own ahead of the slider loop, so that a slider bound to the base pitch is
    // reattached with the new unit too.
    basePitchParameter->setImperial (imperial);
    for (auto* slider : registeredSliders)
        if (dynamic_cast<BaseDistanceParameter*> (slider->parameter) != nullptr)
            reattachSlider (*slider);

    for (GenericMeter* meter : std::initializer_list<GenericMeter*> { &latheMeterWidth, &latheMeterPitch, &latheMeterVelocity,
                                                                      &latheMeterBoxTemp })
        updateUnitTexts (*meter);

    // The meter texts of this frame take the new units; the gate's time stays.
    valueTextsDue = true;
}
