// The parameter handler: the one place where a parameter value reaches the signal path. Values
// are converted to the engine's units here (linear gains, metres, metres per second, cycles per
// sample, filter coefficients). Parameters that one setting reads together are applied as a
// group, and the group clears their change bits so that one dispatch applies it once.

#include "processor/ZemOrvaneTwAudioProcessor.h"

#include "core/HeldLockWork.h"
#include "dsp/EmphasisFilter.h"
#include "dsp/FilterDesign.h"
#include "engine/InputStageDesigns.h"
#include "framework/parameters/BaseDistanceParameter.h"
#include "processor/DiscSides.h"
#include "processor/ParameterTable.h"

#include <algorithm>
#include <cmath>

using namespace ParamIndex;

namespace
{
/** The last index the handler applies; MasterBypass (83) reaches the host bypass instead. */
constexpr int lastHandledIndex = ReportPreviewLatency;

/** The playback de-emphasis curve of the pickup decoder. */
constexpr std::uint32_t pickupDecoderCurve = 7;

/** The parameters whose change resizes the lathe's rings (a new disc speed or preview). */
constexpr int latheResizingParameters[] { DiscDiameterType, DiscSpeedRPM, PreviewLookaheadR, ImperialDistances };

bool resizesTheLathe (int index) noexcept
{
    return std::find (std::begin (latheResizingParameters), std::end (latheResizingParameters), index) != std::end (latheResizingParameters);
}

/** The automated play position spans 30 minutes over the parameter's range. */
constexpr double automatedPositionSeconds = 1800.0;

/** The decibels of a level parameter as the processing rounds them. */
double decibelsOf (const Parameter& parameter) { return parameter.roundValue (parameter.getValue()); }
} // namespace

Parameter& ZemOrvaneTwAudioProcessor::parameterAt (int index) noexcept
{
    return getParamController().getManager().getParameter (index);
}

Parameter& ZemOrvaneTwAudioProcessor::takeParameter (int index) noexcept
{
    auto& parameter = parameterAt (index);
    parameter.testAndClearChangeBits (Parameter::processorChange);
    return parameter;
}

Parameter& ZemOrvaneTwAudioProcessor::take (int index, const HandlerTarget& target) noexcept
{
    return target.live ? takeParameter (index) : parameterAt (index);
}

bool ZemOrvaneTwAudioProcessor::defectsOn (const HandlerTarget& target) noexcept
{
    return target.live ? defectsActive : parameterAt (PickupDefectActive).getBoolValue();
}

//==============================================================================
void ZemOrvaneTwAudioProcessor::parameterChanged (int index)
{
    if (index < 0 || index > lastHandledIndex)
        return;

    if (mustLeaveForMessageThread (index))
    {
        leaveForMessageThread (index);
        return;
    }

    applyParameter (index, liveTarget());
}

void ZemOrvaneTwAudioProcessor::applyEveryParameter (const HandlerTarget& target)
{
    for (const int index : getMetaParameters())
        applyParameter (index, target);
    for (int index = 0; index <= lastHandledIndex; ++index)
        applyParameter (index, target);
}

void ZemOrvaneTwAudioProcessor::applyParameter (int index, const HandlerTarget& target)
{
    const bool live = target.live;
    auto& targetEngine = target.engine;
    const auto& parameter = parameterAt (index);
    const auto isOn = [&] (int i) { return take (i, target).getBoolValue(); };
    auto& lathe = targetEngine.lathe;

    // A limiter's switch fades through its ramp; the side keeps the (limit, switch) pair.
    const auto switchLimiter = [&] (CrossfadeRamp& ramp, double limit, bool active, void (GrooveModel::*storeOnSide) (double, bool))
    {
        ramp.closing = ! active;
        if (auto* side = lathe.selectedModel())
            (side->*storeOnSide) (limit, active);
    };
    auto& chain = lathe.playback.chain;
    const double hostRate = target.hostRate;
    const double oversampledRate = hostRate * (double) std::max (targetEngine.oversamplingFactor, 1u);

    switch (index)
    {
        case HostPlayHeadSync:
            applyHostPlayHeadSync (target);
            return;

        case HostPlayheadDiscPos:
            applyFreeRadius (target);
            return;

        case DiscDiameterType:
            if (live)
                parameterAt (HostPlayheadDiscPos).setChangeBits (Parameter::processorChange);
            lathe.grooveBuffer.restart();
            applyDiscBlock (target);
            return;

        case DiscSpeedRPM:
        case PreviewLookaheadR:
            applyDiscBlock (target);
            return;

        case dBFS_for_0_dB:
        case cm_sec_for_0_dB:
        case PreviewOffset:
        case LatheGain:
        case LatheWidth:
        case PreviewOffsetLat:
        case PreviewOffsetVert:
            applyLevelBlock (target);
            return;

        case InitialGrooveWidthUM:
        case MinimalGrooveWidthUM:
        case LandUM:
        case MarkPitchMM:
        case MarkLengthSec:
        case FixedPitchR_mm:
        case FixedPitchMode:
        case DynamicLandControl:
            applyGrooveBlock (target);
            return;

        case DiscDiameterMinMM:
        case DiscDiameterMaxMM:
            if (live)
                parameterAt (HostPlayheadDiscPos).setChangeBits (Parameter::processorChange);
            applyGrooveBlock (target);
            return;

        case ProcessorActive:
        {
            const bool active = parameter.getBoolValue();
            targetEngine.preprocessorRampHost.closing = ! active;
            targetEngine.preprocessorRampOversampled.closing = ! active;
            if (auto* side = lathe.selectedModel())
                side->setProcessorActive (active);
            invalidateSideRecording (target);
            return;
        }

        case EllipticalHPActive:
        case EllipticalHPFreq:
        case EllipticalHPSlope:
        {
            targetEngine.ellipticalRamp.closing = ! isOn (EllipticalHPActive);
            const double f = take (EllipticalHPFreq, target).getProcessingValue() / hostRate;
            const auto slope = (std::uint32_t) std::max (0, take (EllipticalHPSlope, target).getIntValue());
            // A design that would change nothing (the same values dispatched again) is passed over.
            const ResponseFirFilter::DesignKey key { (std::int64_t) slope, f };
            for (auto* filter : { &targetEngine.ellipticalFilterA, &targetEngine.ellipticalFilterB })
            {
                if (filter->designedFor == key)
                    continue;
                designFilterByType (*filter, slope, f);
                filter->designFromResponse();
                filter->designedFor = key;
            }
            invalidateSideRecording (target);
            return;
        }

        case WidthActive:
        case WidthLimit:
        {
            const bool active = isOn (WidthActive);
            const double allowance = widthAllowance (take (WidthLimit, target).getProcessingValue(),
                                                     parameterAt (InitialGrooveWidthUM).getProcessingValue(),
                                                     parameterAt (MinimalGrooveWidthUM).getProcessingValue(),
                                                     parameterAt (FixedPitchMode).getBoolValue());
            targetEngine.widthLimiter.limit = allowance;
            switchLimiter (targetEngine.widthLimiterRamp, allowance, active, &GrooveModel::setWidthHeadroom);
            return;
        }

        case WidthAttack:
        case WidthRelease:
            targetEngine.widthLimiter.setTimes (take (WidthAttack, target).getProcessingValue(),
                                                take (WidthRelease, target).getProcessingValue(), oversampledRate);
            return;

        case ExcursionHPActive:
        case HPFreq:
        case HPSlope:
        {
            targetEngine.excursionHighPassRamp.closing = ! isOn (ExcursionHPActive);
            const double f = take (HPFreq, target).getProcessingValue() / hostRate;
            designExcursionHighPass (targetEngine.excursionHighPass, f, take (HPSlope, target).getIntValue());
            targetEngine.excursionHighPassDetector.bandFilter.setCoefficients (designExcursionBand (f));
            invalidateSideRecording (target);
            return;
        }

        case ExcursionActive:
        case ExcursionLimit:
        {
            const bool active = isOn (ExcursionActive);
            const double limit = take (ExcursionLimit, target).getProcessingValue() * 1.0e-6;
            targetEngine.excursionDetector.limit = limit;
            targetEngine.excursionLimiter.limit = limit;
            switchLimiter (targetEngine.excursionLimiterRamp, limit, active, &GrooveModel::setExcursionLimit);
            return;
        }

        case ExcursionAttack:
        case ExcursionRelease:
        {
            const double attack = take (ExcursionAttack, target).getProcessingValue();
            const double release = take (ExcursionRelease, target).getProcessingValue();
            targetEngine.excursionDetector.setTimes (attack, release, oversampledRate);
            targetEngine.excursionLimiter.setTimes (attack, release, oversampledRate);
            return;
        }

        case VelocityLPActive:
        case VelocityLPFreq:
        case VelocityLPSlope:
        {
            auto& lowPass = targetEngine.velocityLowPass;
            targetEngine.velocityLowPassRamp.closing = ! isOn (VelocityLPActive);
            lowPass.frequency = take (VelocityLPFreq, target).getProcessingValue() / hostRate;
            lowPass.slope = take (VelocityLPSlope, target).getIntValue();
            if (lowPass.kernelFrequency != lowPass.frequency || lowPass.kernelSlope != lowPass.slope)
                designVelocityLowPass (lowPass, lowPass.frequency, lowPass.slope);
            invalidateSideRecording (target);
            return;
        }

        case EllipticalHPType:
        case HPType:
        case VelocityLPType:
        {
            // "Static" or "Dynamic": whether a detector blends the stage in.
            bool& dynamic = index == EllipticalHPType ? targetEngine.ellipticalDynamic
                          : index == HPType           ? targetEngine.excursionHighPassDynamic
                                                      : targetEngine.velocityLowPass.dynamic;
            dynamic = parameter.getIntValue() == 1;
            invalidateSideRecording (target);
            return;
        }

        case VelocityActive:
        case VelocityLimit:
        {
            const bool active = isOn (VelocityActive);
            const double limit = take (VelocityLimit, target).getProcessingValue() * 0.01;
            targetEngine.velocityLimiter.limit = limit;
            switchLimiter (targetEngine.velocityLimiterRamp, limit, active, &GrooveModel::setVelocityLimit);
            return;
        }

        case VelocityAttack:
        case VelocityRelease:
            targetEngine.velocityLimiter.setTimes (take (VelocityAttack, target).getProcessingValue(),
                                                   take (VelocityRelease, target).getProcessingValue(), oversampledRate);
            return;

        case InputTrim:
            if (live)
                trimGain = parameter.getProcessingValue();
            invalidateSideRecording (target);
            return;

        case LatheActive:
            targetEngine.latheRamp.closing = ! parameter.getBoolValue();
            updateLatency (target);
            return;

        case LatheLevelMeterType:
            lathe.analyser.meterMode = parameter.getIntValue();
            return;

        case PPMMeterCalibration:
        case VUMeterCalibration:
            lathe.analyser.ppmGain = take (PPMMeterCalibration, target).getProcessingValue();
            lathe.analyser.vuGain = take (VUMeterCalibration, target).getProcessingValue();
            return;

        case PickupType:
            applyPickupType (target);
            return;

        case PickupDelta:
            lathe.playback.pickupDelta = parameter.getBoolValue();
            return;

        case PickupWearActive:
        case PickupWearAmount:
        {
            // Without the defects switch wear runs with amount 0, and the two values wait.
            const bool defects = defectsOn (target);
            const auto read = [&] (int i) -> Parameter& { return defects ? take (i, target) : parameterAt (i); };
            const bool active = read (PickupWearActive).getBoolValue();
            chain.applyWear (defects, active, read (PickupWearAmount).getProcessingValue());
            return;
        }

        case PickupDustActive:
        case PickupDustLevel:
        case PickupCrackleAmount:
        case PickupClicksAmount:
        {
            const bool active = isOn (PickupDustActive);
            const double levelDb = decibelsOf (take (PickupDustLevel, target));
            const double crackle = take (PickupCrackleAmount, target).getProcessingValue();
            chain.applyDust (defectsOn (target), active, levelDb, crackle, take (PickupClicksAmount, target).getProcessingValue());
            return;
        }

        case PickupNoiseActive:
        case PickupNoiseLevel:
        {
            const bool active = isOn (PickupNoiseActive);
            chain.applyNoise (defectsOn (target), active, decibelsOf (take (PickupNoiseLevel, target)));
            return;
        }

        case PickupRIAADecode:
            lathe.outputMode = defectsOn (target) ? parameter.getIntValue() : 0;
            return;

        case PickupTrackingAngleAuto:
        case PickupTrackingAngleValue:
            applyTrackingAngle (target);
            return;

        case PickupDefectActive:
            // An engine being built reads the switch where its dependents need it.
            if (! live || parameter.getBoolValue() == defectsActive)
                return;
            defectsActive = parameter.getBoolValue();
            for (const int dependent : { PickupDustActive, PickupNoiseActive, PickupWearActive, PickupTrackingAngleAuto, PickupRIAADecode })
                parameterAt (dependent).setChangeBits (Parameter::processorChange);
            return;

        case ProcessorOnly:
            if (live)
            {
                processorOnly = parameter.getBoolValue();
                if (processorOnly)
                    if (auto* side = lathe.selectedModel())
                        side->refreshSuspended.store (true);
            }
            targetEngine.processorOnly = parameter.getBoolValue();
            // The lathe, and with it the preview time, leaves the output or returns to it.
            updateLatency (target);
            return;

        case LimiterDelta:
            targetEngine.limiterDelta = parameter.getBoolValue();
            return;

        case MonitorELGain:
            targetEngine.elGainRamp.closing = ! parameter.getBoolValue();
            return;

        case ImperialDistances:
            if (live)
                applyImperialDistances();
            applyDiscBlock (target);
            return;

        case SafetyBandwidth:
            targetEngine.safetyRamp.closing = ! parameter.getBoolValue();
            return;

        case CircuitBreaker:
            lathe.cutterHead.setBreakerMode (parameter.getIntValue());
            return;

        case Quality:
            // An engine being built is built for its mode. A new mode is never prepared under
            // the callback lock that the audio thread waits for, unless the host renders offline
            // and waits for every block anyway: it is left to a thread that builds the new engine
            // first (the message thread's poll, or the editor's change right after its dispatch).
            if (! live)
                return;
            if (! isNonRealtime())
            {
                requestQualityMode (parameter.getIntValue());
                return;
            }
            dropRequestedQualityMode();
            setQualityMode (parameter.getIntValue());
            return;

        case Bypass:
            targetEngine.engineBypassRamp.closing = parameter.getBoolValue();
            return;

        case AutomatedPlayhead:
            if (live)
                automatedTransport = parameter.getBoolValue();
            return;

        case AutomatedPlayheadPosition:
            if (live)
                applyAutomatedPosition();
            return;

        case ReportPreviewLatency:
            // Turning it Off reports the latency without the preview term.
            if (live)
            {
                reportPreviewLatency = parameter.getBoolValue();
                tellHostTheLatency();
            }
            return;

        default:
            // LatheMeterPitchType, LacquerUnevenness and the four meter thresholds are the
            // editor's alone.
            return;
    }
}

//==============================================================================
void ZemOrvaneTwAudioProcessor::applyDiscBlock (const HandlerTarget& target)
{
    take (DiscSpeedRPM, target);
    take (PreviewLookaheadR, target);
    const auto speed = target.speed;

    // A lathe of another disc speed or preview is built beforehand; until then the whole block
    // waits, so that the engine never cuts with half of it.
    if (target.live && ! takeLatheFor (speed))
    {
        leaveForMessageThread (DiscSpeedRPM);
        return;
    }

    const double rate = target.hostRate;
    const auto [begin, end] = target.sideSpan.has_value() ? *target.sideSpan : selectedSideSpan();
    target.engine.setDiscSpeed (speed.rpm, speed.previewFraction, (std::int64_t) (begin * rate), (std::int64_t) (end * rate), rate);

    // The "Mod" output lags by one preview time at the table speed.
    if (target.live)
    {
        const auto modDelaySeconds = speed.previewFraction * 60.0 / speed.rpm;
        if (auto* offered = offeredEngine; offered != nullptr && offered->speed == speed
                                           && previewDelay.getLength() != offered->previewDelay.getLength())
        {
            offered->previewDelay.takeHistoryOf (previewDelay, {});
            std::swap (previewDelay, offered->previewDelay);
        }
        else
            previewDelay.resize (0, modDelaySeconds, rate, {});
    }

    applyLevelBlock (target);
}

void ZemOrvaneTwAudioProcessor::applyLevelBlock (const HandlerTarget& target)
{
    auto& targetEngine = target.engine;
    const double gain = take (LatheGain, target).getProcessingValue();
    const double width = std::max (take (LatheWidth, target).getProcessingValue() / 100.0, LatheEngine::minimumWidth);
    const double reference = take (dBFS_for_0_dB, target).getProcessingValue();
    const double referenceVelocity = take (cm_sec_for_0_dB, target).getProcessingValue() * 0.01;
    const double preview = take (PreviewOffset, target).getProcessingValue();
    const double lateralTrim = take (PreviewOffsetLat, target).getProcessingValue();
    const double verticalTrim = take (PreviewOffsetVert, target).getProcessingValue();

    targetEngine.latheGain = gain;
    targetEngine.latheWidth = width;
    targetEngine.latheGainInverse = 1.0 / gain;

    auto& lathe = targetEngine.lathe;
    lathe.trimLat = preview * lateralTrim;
    lathe.trimVert = preview * verticalTrim;
    lathe.inverseReference = 1.0 / reference;

    // The peak displacement of a 1 kHz tone at the reference level: velocity / (2π · 1000 Hz).
    const double scale = referenceVelocity / 6283.185307179586 * (1.0 / reference);
    lathe.displacementPerUnit = scale;
    targetEngine.excursionHighPassDetector.displacementScale = scale;
    targetEngine.velocityLowPass.displacementScale = scale;
    targetEngine.velocityLimiter.displacementScale = scale;
    targetEngine.excursionDetector.displacementScale = scale;
    targetEngine.excursionLimiter.displacementScale = scale;
    targetEngine.widthLimiter.displacementScale = scale;

    targetEngine.excursionHighPassDetector.latheGain = gain;
    targetEngine.excursionHighPassDetector.widthGain = width * gain;
    targetEngine.velocityLowPass.latheGain = gain;
    targetEngine.velocityLowPass.widthGain = width * gain;

    if (target.live)
    {
        previewOutputGain = preview;
        parameterAt (HostPlayheadDiscPos).setChangeBits (Parameter::processorChange);
    }
    applyGrooveBlock (target);
}

void ZemOrvaneTwAudioProcessor::applyGrooveBlock (const HandlerTarget& target)
{
    if (target.live)
        limitGrooveRanges();

    const bool fixedPitchOn = take (FixedPitchMode, target).getBoolValue();
    const double linesPerMm = take (FixedPitchR_mm, target).getProcessingValue();
    const double fixedPitch = fixedPitchOn && linesPerMm > 0.0 ? 0.001 / linesPerMm : 0.0;

    auto& lathe = target.engine.lathe;
    const auto value = [&] (int index) { return take (index, target).getProcessingValue(); };
    if (auto* side = lathe.selectedModel())
    {
        const double preview = parameterAt (PreviewOffset).getProcessingValue();
        side->configureWithMarkers (value (DiscDiameterMaxMM) * 0.001 * 0.5, value (DiscDiameterMinMM) * 0.001 * 0.5,
                                    target.speed.rpm, value (InitialGrooveWidthUM) * 1.0e-6, value (MinimalGrooveWidthUM) * 1.0e-6,
                                    value (LandUM) * 1.0e-6, value (MarkPitchMM) * 0.001, value (MarkLengthSec), fixedPitch,
                                    value (DynamicLandControl) / 100.0, target.speed.previewFraction,
                                    parameterAt (LatheGain).getProcessingValue(), value (LatheWidth) / 100.0,
                                    lathe.displacementPerUnit, preview * parameterAt (PreviewOffsetLat).getProcessingValue(),
                                    preview * parameterAt (PreviewOffsetVert).getProcessingValue());
    }
    else
    {
        for (const int index : { DiscDiameterMaxMM, DiscDiameterMinMM, InitialGrooveWidthUM, MinimalGrooveWidthUM, LandUM,
                                 MarkPitchMM, MarkLengthSec, DynamicLandControl, LatheWidth })
            take (index, target);
    }

    // Between dynamic and fixed pitch the groove starts afresh: free running on an empty ring,
    // synchronised from the side's placement at the current position.
    const bool wasVariable = lathe.fixedPitch == 0.0;
    lathe.fixedPitch = fixedPitch;
    if ((fixedPitch == 0.0) != wasVariable)
    {
        if (lathe.isSynchronised())
        {
            lathe.updateExtremes (lathe.syncedPosition);
        }
        else
        {
            lathe.grooveBuffer.restart();
            lathe.geometryTracker.requestReset();
            lathe.clearExtremes();
        }
    }

    updateLatency (target);
}

void ZemOrvaneTwAudioProcessor::limitGrooveRanges()
{
    // The fixed pitch may never be narrower than the initial groove, nor the width limit.
    if (parameterAt (InitialGrooveWidthUM).testChangeBits (Parameter::editorChange))
        followInitialGrooveWidth();

    if (parameterAt (FixedPitchMode).testChangeBits (Parameter::editorChange)
        || parameterAt (MinimalGrooveWidthUM).testChangeBits (Parameter::editorChange))
        parameterAt (WidthLimit).setChangeBits (Parameter::processorChange);
}

void ZemOrvaneTwAudioProcessor::followInitialGrooveWidth()
{
    // The bounds follow the width as set, not as its display rounds it: the rounding differs
    // between metric and imperial display, and a value clamped to a bound must read back the
    // same in both, whichever is dispatched first when a session is restored.
    const double initialUm = parameterAt (InitialGrooveWidthUM).getValue();
    auto& widthLimit = parameterAt (WidthLimit);
    widthLimit.setChangeBits (Parameter::processorChange);
    widthLimit.setActiveRange (0, initialUm + 1.0, widthLimit.getMaximum(), widthLimit.getInitialDefault());

    auto& pitch = parameterAt (FixedPitchR_mm);
    pitch.setActiveRange (1, pitch.getMinimum(), 0.001 / (initialUm * 1.0e-6), pitch.getInitialDefault());
}

void ZemOrvaneTwAudioProcessor::hostValueSet (int index)
{
    // Set before the block that carries the host's news: a width limit or fixed pitch the
    // groove width moves goes to the host with that block, final values only.
    if (index == InitialGrooveWidthUM)
        followInitialGrooveWidth();
}

//==============================================================================
void ZemOrvaneTwAudioProcessor::applyHostPlayHeadSync (const HandlerTarget& target)
{
    auto& lathe = target.engine.lathe;

    if (parameterAt (HostPlayHeadSync).getBoolValue())
    {
        if (! lathe.isSynchronised())
        {
            lathe.playheadMode = 0;
            lathe.updateExtremes (lathe.syncedPosition);
        }
        if (target.live)
            parameterAt (LandUM).setChangeBits (Parameter::processorChange);
        return;
    }

    if (lathe.isSynchronised())
    {
        lathe.playheadMode = 1;
        lathe.clearExtremes();
    }
}

void ZemOrvaneTwAudioProcessor::applyFreeRadius (const HandlerTarget& target)
{
    const double outer = parameterAt (DiscDiameterMaxMM).getProcessingValue() * 0.001 * 0.5;
    const double inner = parameterAt (DiscDiameterMinMM).getProcessingValue() * 0.001 * 0.5;
    const double share = parameterAt (HostPlayheadDiscPos).getProcessingValue() / -100.0;

    // The outer radius at 0 %, the inner one at 100 %.
    const double radius = outer + (outer - inner) * share;
    target.engine.lathe.freeRadius = radius;
    target.engine.lathe.grooveBuffer.setReferenceRadius (radius);
}

void ZemOrvaneTwAudioProcessor::applyPickupType (const HandlerTarget& target)
{
    auto& targetEngine = target.engine;
    auto& lathe = targetEngine.lathe;
    const int type = parameterAt (PickupType).getIntValue();
    const double oversampledRate = target.hostRate * (double) std::max (targetEngine.oversamplingFactor, 1u);
    lathe.pickupType = type;

    const bool pickup = type >= 2 && type <= 4;
    double tolerance = 0.0;
    if (pickup)
    {
        lathe.playback.chain.selectModel (type, target.seed, oversampledRate);
        tolerance = pickupDecoderTolerances[type - 2];
    }
    lathe.latheOutputSelected = ! pickup;

    auto& deEmphasis = lathe.playback.outputEqualiser.normalSections;
    EmphasisFilter::designVariant (deEmphasis[0], pickupDecoderCurve, target.seed + 13, oversampledRate, tolerance);
    EmphasisFilter::designVariant (deEmphasis[1], pickupDecoderCurve, target.seed + 14, oversampledRate, tolerance);

    updateLatency (target);
}

void ZemOrvaneTwAudioProcessor::applyTrackingAngle (const HandlerTarget& target)
{
    const bool automatic = take (PickupTrackingAngleAuto, target).getBoolValue() || ! defectsOn (target);
    const double degrees = take (PickupTrackingAngleValue, target).getProcessingValue();

    for (auto& tracer : target.engine.lathe.playback.chain.tracers)
        tracer.setAngle (automatic, degrees);
}

void ZemOrvaneTwAudioProcessor::applyImperialDistances()
{
    const bool imperial = parameterAt (ImperialDistances).getBoolValue();
    const auto& manager = getParamController().getManager();

    for (int i = 0; i < manager.getCount(); ++i)
    {
        auto& parameter = manager.getParameter (i);
        if (auto* distance = dynamic_cast<BaseDistanceParameter*> (&parameter); distance != nullptr && distance->isImperial() != imperial)
        {
            distance->setImperial (imperial);
            parameter.setChangeBits (Parameter::processorChange);
        }
    }
}

void ZemOrvaneTwAudioProcessor::applyAutomatedPosition()
{
    const double position = (double) parameterAt (AutomatedPlayheadPosition).getNormalisedValue() * automatedPositionSeconds
                          * getPreparedSampleRate();
    const auto samples = (std::int64_t) std::floor (position + 0.5);

    if (samples != automatedPosition)
    {
        automatedPosition = samples;
        automatedChangeMs = millisecondClock();
    }
}

//==============================================================================
void ZemOrvaneTwAudioProcessor::invalidateSideRecording (const HandlerTarget& target)
{
    if (! target.live)
        return;

    // Only a user's or host's edit since the last full dispatch: a preset, an A/B switch or a
    // restored state keeps what was recorded.
    const auto kinds = getParamController().getChangeKinds();
    if (kinds != ParamController::controlChanged && (kinds & 1u) == 0)
        return;

    if (auto* side = engine.lathe.selectedModel(); side != nullptr && side->live.hasCurrent.load())
        side->clearCurrentLevels();
}

void ZemOrvaneTwAudioProcessor::updateLatency (const HandlerTarget& target)
{
    // An engine being built sizes its own lines; the processor's follow when it is taken in.
    if (! target.live)
    {
        target.engine.computeLatency();
        return;
    }

    // Lines of new lengths are built beforehand and only exchanged here, with the host-bypass
    // delay that follows them; until then the engine runs on with the lengths it has.
    if (engine.latencyLengthsWouldChange (engine.isPreviewHeard()))
    {
        if (offeredEngine != nullptr && engine.takeLatencyLinesFrom (*offeredEngine->engine))
        {
            if (bypassDelay.getLength() != offeredEngine->bypassDelay.getLength()
                && offeredEngine->bypassDelay.getLength() == engine.baseLatency() + engine.previewAlignDelay.getLength())
            {
                // The dry path runs on as a resize would keep it.
                realignBypassDelay (offeredEngine->bypassDelay);
            }
        }
        else if (sizesInPlace())
        {
            engine.computeLatency();
        }
        else
        {
            latencyLeftForMessageThread = true;
            return;
        }
    }

    alignBypassDelay();
    reportLatency();
}

void ZemOrvaneTwAudioProcessor::reportLatency()
{
    // Only the preview term moves after preparation, and it is reported only on request.
    if (reportPreviewLatency)
        tellHostTheLatency();
}

void ZemOrvaneTwAudioProcessor::tellHostTheLatency()
{
    // Before the first preparation there is nothing to tell: preparation reports the latency.
    if (isPrepared())
        requestLatency (computeReportedLatency());
}

//==============================================================================
bool ZemOrvaneTwAudioProcessor::sizesInPlace() const noexcept
{
    return isNonRealtime() || ! isPrepared();
}

bool ZemOrvaneTwAudioProcessor::latheDiffersFrom (const DiscSpeed& speed) const noexcept
{
    return ! (latheSpeed() == speed);
}

bool ZemOrvaneTwAudioProcessor::valuesResizeLatencyLines() noexcept
{
    const bool fixed = parameterAt (FixedPitchMode).getBoolValue() && parameterAt (FixedPitchR_mm).getProcessingValue() > 0.0;
    return engine.latencyLengthsWouldChange (! parameterAt (ProcessorOnly).getBoolValue() && parameterAt (PickupType).getIntValue() != 0
                                             && ! fixed);
}

bool ZemOrvaneTwAudioProcessor::takeLatheFor (const DiscSpeed& speed) noexcept
{
    if (! latheDiffersFrom (speed) || sizesInPlace())
        return true;

    auto* offered = offeredEngine != nullptr ? offeredEngine->engine.get() : nullptr;
    if (offered == nullptr || offeredEngine->latheTaken || ! (offeredEngine->speed == speed)
        || offered->lathe.sampleRate != engine.lathe.sampleRate)
        return false;

    engine.lathe.exchangePrepared (offered->lathe);
    offeredEngine->latheTaken = true;
    flagValuesMovedSince (offeredEngine->builtValues);
    return true;
}

void ZemOrvaneTwAudioProcessor::flagValuesMovedSince (const std::vector<float>& builtValues) noexcept
{
    const auto& manager = getParamController().getManager();
    for (int i = 0; i < manager.getCount() && i < (int) builtValues.size(); ++i)
        if (auto& parameter = manager.getParameter (i); parameter.getNormalisedValue() != builtValues[(std::size_t) i])
            parameter.setChangeBits (Parameter::processorChange);
}

bool ZemOrvaneTwAudioProcessor::mustLeaveForMessageThread (int index) noexcept
{
    if (sizesInPlace())
        return false;

    const auto& lathe = engine.lathe;
    const bool rebuildsTheLathe = resizesTheLathe (index);

    // Off the audio thread an engine offered for the change holds what the handler may need;
    // the handler takes what fits and leaves the rest itself.
    if (! dispatchingBetweenSubBlocks && offeredEngine != nullptr)
        return false;

    // A new disc speed or preview rebuilds the lathe's rings: it waits for a thread that builds
    // them first, which applies the latest value once. The audio thread leaves every change of
    // these, since the disc block reads texts; a program's dispatch leaves them too, also a
    // new disc size at the same speed, so that the lathe changes only under a lock entered right
    // after a block (ChangeLock).
    if (rebuildsTheLathe)
        return dispatchingBetweenSubBlocks || isDispatchingProgram() || latheDiffersFrom (currentSpeed());

    const auto grooveBlockResizes = [&]
    {
        const bool fixed = parameterAt (FixedPitchMode).getBoolValue() && parameterAt (FixedPitchR_mm).getProcessingValue() > 0.0;
        return engine.latencyLengthsWouldChange (! engine.processorOnly && lathe.pickupType != 0 && ! fixed);
    };

    switch (index)
    {
        case InitialGrooveWidthUM:
        case MinimalGrooveWidthUM:
        case LandUM:
        case MarkPitchMM:
        case MarkLengthSec:
        case FixedPitchR_mm:
        case FixedPitchMode:
        case DynamicLandControl:
        case dBFS_for_0_dB:
        case cm_sec_for_0_dB:
        case PreviewOffset:
        case LatheGain:
        case LatheWidth:
        case PreviewOffsetLat:
        case PreviewOffsetVert:
        case DiscDiameterMinMM:
        case DiscDiameterMaxMM:
            return grooveBlockResizes();

        case PickupType:
        {
            const int type = parameterAt (PickupType).getIntValue();
            const bool newRate = type >= 2 && type <= 4
                              && lathe.playback.chain.fs != getPreparedSampleRate() * (double) std::max (engine.oversamplingFactor, 1u);
            return (dispatchingBetweenSubBlocks && newRate)
                || engine.latencyLengthsWouldChange (! engine.processorOnly && type != 0 && lathe.fixedPitch == 0.0);
        }

        case LatheActive:
            return engine.latencyLengthsWouldChange (engine.isPreviewHeard());

        case ProcessorOnly:
            return engine.latencyLengthsWouldChange (! parameterAt (ProcessorOnly).getBoolValue() && lathe.pickupType != 0
                                                     && lathe.fixedPitch == 0.0);

        default:
            return false;
    }
}

void ZemOrvaneTwAudioProcessor::leaveForMessageThread (int index) noexcept
{
    changesForMessageThread[(std::size_t) index / 64].fetch_or (std::uint64_t { 1 } << (index % 64));
}


void ZemOrvaneTwAudioProcessor::remarkChangesLeftForMessageThread() noexcept
{
    latencyLeftForMessageThread = false;
    for (std::size_t word = 0; word < changesForMessageThread.size(); ++word)
    {
        const auto bits = changesForMessageThread[word].exchange (0);
        for (int bit = 0; bit < 64; ++bit)
            if ((bits >> bit) & 1u)
                parameterAt ((int) word * 64 + bit).setChangeBits (Parameter::processorChange);
    }
}

bool ZemOrvaneTwAudioProcessor::hasChangesLeftForMessageThread() const noexcept
{
    return changesForMessageThread[0].load() != 0 || changesForMessageThread[1].load() != 0 || latencyLeftForMessageThread.load();
}

void ZemOrvaneTwAudioProcessor::applyChangesLeftForMessageThread()
{
    if (! hasChangesLeftForMessageThread())
        return;

    // What was left (a disc speed, a preview, a latency line of another length) is built first,
    // while the audio runs on: an engine for the mode in use and the values as they stand.
    auto offered = buildEngineForChange();

    {
        const ChangeLock changeLock (*this);
        const juce::ScopedValueSetter<PreparedEngine*> offer (offeredEngine, offered.engine != nullptr ? &offered : nullptr);

        if (latencyLeftForMessageThread.exchange (false))
            updateLatency (liveTarget());

        for (std::size_t word = 0; word < changesForMessageThread.size(); ++word)
        {
            const auto bits = changesForMessageThread[word].exchange (0);
            for (int bit = 0; bit < 64; ++bit)
                if ((bits >> bit) & 1u)
                    parameterChanged ((int) word * 64 + bit);
        }
    }

    // What the speed, preview or latency before used goes back to the system outside the lock,
    // and a seed drawn while the engine was built reaches its lathe.
    offered = {};
    catchUpWithSeed();
}
