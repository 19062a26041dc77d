// Section dimming: the controls of every section that is off, bypassed or not monitored are
// shown faded, and the defects panel's title says whether the defects are heard.
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include "framework/presets/ParamController.h"
#include "processor/ParameterTable.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"

namespace
{
constexpr float fullAlpha = 1.0f, dimmedAlpha = 0.3f;
/** The query that answers whether the processor runs bypassed. */
constexpr int bypassQuery = 0;

/** Sets the alpha of each component: full when `condition` holds and it is enabled (with all its
    parents), else dimmed. JUCE stores and repaints only a changed alpha. */
void fade (std::initializer_list<juce::Component*> components, bool condition)
{
    for (auto* c : components)
        c->setAlpha (condition && c->isEnabled() ? fullAlpha : dimmedAlpha);
}
} // namespace

void ZemOrvaneTwAudioProcessorEditor::updateSectionDimming()
{
    auto& manager = paramController->getManager();
    const auto on = [] (const juce::Button& b) { return b.getToggleState(); };

    // A query result never received is void, which reads false.
    const bool bypassed = (bool) productProcessor.getQueryResult (bypassQuery) || on (bypassButton);
    const bool preprocessors = on (preprocessorActiveButton) && ! bypassed;
    const bool latheOn = on (latheActiveButton) && ! bypassed;
    const bool pickupMonitor = ! on (monitorAButton) && ! on (monitorBButton) && latheOn;
    const int pickup = manager.getParameter (ParamIndex::PickupType).getIntValue();
    const bool pickupModel = pickup >= 2 && pickup <= 4;
    const bool latched = breakerTripped;
    const bool fixedPitch = manager.getParameter (ParamIndex::FixedPitchMode).getBoolValue();

    fade ({ &excursionHPFActiveButton, &ellipticalHPFActiveButton, &velocityLPFActiveButton, &excursionActiveButton,
            &widthActiveButton, &velocityActiveButton, &preprocessorsLabel },
          preprocessors);
    fade ({ &ellipticalHPFreqSlider, &ellipticalSlopeCombo, &ellipticalDynamicButton }, preprocessors && on (ellipticalHPFActiveButton));
    fade ({ &widthLimitSlider, &widthAttackSlider, &widthReleaseSlider, &widthAttackLabel, &widthReleaseLabel, &grMeterWidth,
            &grBarWidth, &grScaleWidth },
          preprocessors && on (widthActiveButton));
    fade ({ &excursionHPFreqSlider, &excursionSlopeCombo, &excursionDynamicButton }, preprocessors && on (excursionHPFActiveButton));
    fade ({ &excursionLimitSlider, &excursionAttackSlider, &excursionReleaseSlider, &excursionAttackLabel, &excursionReleaseLabel,
            &grMeterExcursion, &grBarExcursion, &grScaleExcursion },
          preprocessors && on (excursionActiveButton));
    fade ({ &velocityLPFreqSlider, &velocitySlopeCombo, &velocityDynamicButton }, preprocessors && on (velocityLPFActiveButton));
    fade ({ &velocityLimitSlider, &velocityAttackSlider, &velocityReleaseSlider, &velocityAttackLabel, &velocityReleaseLabel,
            &grMeterVelocity, &grBarVelocity, &grScaleVelocity },
          preprocessors && on (velocityActiveButton));
    fade ({ &latheOutputMeter, &latheOutputScale, &latheMeterPitch, &latheMeterWidth, &latheMeterVelocity, &latheMeterBoxPPM,
            &latheMeterBoxVU, &monitorLabel, &monitorAButton, &monitorBButton, &pickupActiveButton },
          latheOn);
    fade ({ &pickupType, &monitorPickupLabel }, on (pickupActiveButton) && latheOn);
    fade ({ &inputLabel, &inputTrimSlider, &outputOverLED, &gainLabel }, latheOn);
    fade ({ &limitersLabel, &limiterDelta },
          preprocessors && (on (excursionActiveButton) || on (widthActiveButton) || on (velocityActiveButton)));
    fade ({ &autoGainButton, &latheMeterBoxTemp }, latheOn);
    // While latched the coil currents show what tripped the breaker, with the lathe off.
    fade ({ &latheMeterBoxCurrentL, &latheMeterBoxCurrentR }, latheOn != latched);
    fade ({ &latheMeterBoxTHD }, latheOn && pickupModel);
    // With the lathe's input or feedback monitored the readout shows no measurement, as the
    // distortion readout beside it, and fades with it.
    fade ({ &latheMeterBoxSNR }, latheOn && pickupModel);

    defectsPanel.titleLabel.setText (pickupMonitor && on (defectsActiveButton) ? defectsActiveText : defectsBypassedText,
                                     juce::dontSendNotification);
    fade ({ &defectsActiveButton, &pickupDeltaButton }, pickupMonitor);
    fade ({ &defectsEditButton }, pickupMonitor && on (defectsActiveButton));
    fade ({ &fixedPitchSlider }, on (fixedPitchModeButton) && ! bypassed);
    fade ({ &trackingAngleSlider }, on (trackingAngleButton));
    fade ({ &wearSlider }, on (wearButton));
    fade ({ &dustSlider, &crackleLabel, &crackleSlider, &clicksLabel, &clicksSlider }, on (dustButton));
    fade ({ &noiseSlider }, on (noiseButton));
    fade ({ &preprocessorActiveButton, &discCutLabel, &latheGainSlider, &latheStereoSlider, &latheStereoMeter, &previewBufferLabel },
          ! bypassed);
    fade ({ &latheActiveButton }, ! bypassed && ! latched);
    fade ({ &basePitchSlider, &minimalGrooveWidthSlider, &landSlider, &previewLookaheadRSlider }, ! fixedPitch);
    fade ({ &microscopeButton, &coarseModelButton, &editMarkerButton }, true);
}
