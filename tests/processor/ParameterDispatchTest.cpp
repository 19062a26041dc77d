/*
 * Checks how single parameter changes arrive in the engine: which fields they set, in which units,
 * and on which thread. A table of cases drives one parameterised test, and the separate tests
 * after it cover changes that touch several fields, active ranges, the groove ring, latency or the
 * bypass delay. Often the harness's setValue is followed at once by a look at engine fields; where
 * a change is only marked, silent blocks run first so that the dispatch can follow. Each test
 * prepares its own processor, so settings from one cannot reach the next.
 */
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using testsupport::ProcessorHarness;
using namespace ParamIndex;

namespace
{
constexpr double rate = 48000.0;

// Amplitude ratio, not power: -20 dB gives 0.1 and 0 dB gives 1.
double gainOf (double db) { return std::pow (10.0, db / 20.0); }

/** One parameter value and the engine field that must carry it, in the engine's units. */
struct DispatchCase
{
    int index;
    double value;
    // Taking the processor as an argument lets the table be built before any processor exists;
    // returning double lets flags, counts and gains share one comparison.
    std::function<double (ZemOrvaneTwAudioProcessor&)> field;
    double expected;
};

/** What a handful of settings look like in the engine, for comparing before and after a call. */
std::vector<double> engineFingerprint (ZemOrvaneTwAudioProcessor& p)
{
    // The values are compared exactly as whole vectors, so a shifted gain, a reopened ramp or an
    // emptied groove ring, seen through its write index, is enough to make two fingerprints
    // differ.
    auto& e = p.engine;
    auto& side = *e.lathe.selectedModel();
    return { e.latheGain, e.latheWidth, e.lathe.freeRadius, e.lathe.rpm, e.lathe.previewFraction, e.widthLimiter.limit,
             e.excursionLimiter.limit, e.velocityLimiter.limit, p.trimGain, (double) e.lathe.pickupType,
             (double) e.preprocessorRampHost.closing, side.land, side.outerRadius, (double) p.getRequestedLatency(),
             (double) e.lathe.grooveBuffer.getWriteIndex() };
}


/** Each parameter's value and where the engine must hold it: one test per case, each on a
    freshly prepared processor. */
std::vector<DispatchCase> dispatchCases()
{
    // Expected values are written in engine units: 60 µm is 60e-6 m, 30 cm/s is 0.3 m/s, 12000 Hz
    // at a rate of 48000 is 0.25. Ramp fields report closing, so switching a stage on expects 0
    // and switching it off expects 1; Bypass is the reverse. Some parameters have several rows
    // because they feed several fields, and these can differ: LatheWidth at 0 stops at 0.0001 in
    // the engine while the side keeps 0.0. The 6283.185 in the cm_sec rows is 2π × 1000, turning
    // 0.1 m/s into a displacement at 1 kHz.
    return {
        { HostPlayHeadSync, 0, [] (auto& p) { return (double) p.engine.lathe.playheadMode; }, 1 },
        { DiscSpeedRPM, 1, [] (auto& p) { return p.engine.lathe.rpm; }, 45.0 },
        { PreviewLookaheadR, 10, [] (auto& p) { return p.engine.lathe.previewFraction; }, 0.6 },
        { PreviewLookaheadR, 10, [] (auto& p) { return p.engine.lathe.selectedModel()->preview.get(); }, 0.6 },
        { InitialGrooveWidthUM, 60, [] (auto& p) { return p.engine.lathe.selectedModel()->initialWidth.get(); }, 60e-6 },
        { LandUM, 40, [] (auto& p) { return p.engine.lathe.selectedModel()->land.get(); }, 40e-6 },
        { MarkPitchMM, 2.5, [] (auto& p) { return p.engine.lathe.selectedModel()->markPitch.get(); }, 0.0025 },
        { dBFS_for_0_dB, -12, [] (auto& p) { return p.engine.lathe.inverseReference; }, 1.0 / gainOf (-12) },
        { cm_sec_for_0_dB, 10, [] (auto& p) { return p.engine.lathe.displacementPerUnit; }, 0.1 / 6283.185307179586 / gainOf (-6) },
        { cm_sec_for_0_dB, 10, [] (auto& p) { return p.engine.widthLimiter.displacementScale; }, 0.1 / 6283.185307179586 / gainOf (-6) },
        { PreviewOffset, 3, [] (auto& p) { return p.previewOutputGain; }, gainOf (3) },
        { FixedPitchMode, 1, [] (auto& p) { return p.engine.lathe.fixedPitch; }, 0.001 / 7.0 },
        { DynamicLandControl, -50, [] (auto& p) { return p.engine.lathe.selectedModel()->dynamicLand.get(); }, -0.5 },
        { ProcessorActive, 0, [] (auto& p) { return (double) p.engine.preprocessorRampOversampled.closing; }, 1 },
        { EllipticalHPActive, 1, [] (auto& p) { return (double) p.engine.ellipticalRamp.closing; }, 0 },
        { EllipticalHPSlope, 4, [] (auto& p) { return (double) p.engine.ellipticalFilterA.cascade.numStages; }, 2 },
        { EllipticalHPType, 0, [] (auto& p) { return (double) p.engine.ellipticalDynamic; }, 0 },
        { WidthActive, 1, [] (auto& p) { return (double) p.engine.widthLimiterRamp.closing; }, 0 },
        { ExcursionHPActive, 1, [] (auto& p) { return (double) p.engine.excursionHighPassRamp.closing; }, 0 },
        { HPSlope, 4, [] (auto& p) { return (double) p.engine.excursionHighPass.cascade.numSections; }, 6 },
        { HPType, 1, [] (auto& p) { return (double) p.engine.excursionHighPassDynamic; }, 1 },
        { ExcursionActive, 1, [] (auto& p) { return (double) p.engine.lathe.selectedModel()->excursionLimitOn; }, 1 },
        { ExcursionLimit, 80, [] (auto& p) { return p.engine.excursionLimiter.limit; }, 80e-6 },
        { ExcursionLimit, 80, [] (auto& p) { return p.engine.excursionDetector.limit; }, 80e-6 },
        { VelocityLPActive, 1, [] (auto& p) { return (double) p.engine.velocityLowPassRamp.closing; }, 0 },
        { VelocityLPFreq, 12000, [] (auto& p) { return p.engine.velocityLowPass.frequency; }, 0.25 },
        { VelocityLPSlope, 5, [] (auto& p) { return (double) p.engine.velocityLowPass.analogRecords.size(); }, 6 },
        { VelocityLPType, 1, [] (auto& p) { return (double) p.engine.velocityLowPass.dynamic; }, 1 },
        { VelocityActive, 1, [] (auto& p) { return (double) p.engine.velocityLimiterRamp.closing; }, 0 },
        { VelocityLimit, 30, [] (auto& p) { return p.engine.velocityLimiter.limit; }, 0.3 },
        { VelocityLimit, 30, [] (auto& p) { return p.engine.lathe.selectedModel()->velocityLimit.get(); }, 0.3 },
        { InputTrim, -6, [] (auto& p) { return p.trimGain; }, gainOf (-6) },
        { LatheActive, 0, [] (auto& p) { return (double) p.engine.latheRamp.closing; }, 1 },
        { LatheGain, 6, [] (auto& p) { return p.engine.latheGainInverse; }, 1.0 / gainOf (6) },
        { LatheGain, 6, [] (auto& p) { return p.engine.velocityLowPass.latheGain; }, gainOf (6) },
        { LatheWidth, 50, [] (auto& p) { return p.engine.latheWidth; }, 0.5 },
        { LatheWidth, 50, [] (auto& p) { return p.engine.excursionHighPassDetector.widthGain; }, 0.5 },
        { LatheWidth, 0, [] (auto& p) { return p.engine.latheWidth; }, 0.0001 },
        { LatheWidth, 0, [] (auto& p) { return p.engine.lathe.selectedModel()->latheWidth.get(); }, 0.0 },
        { LatheLevelMeterType, 0, [] (auto& p) { return (double) p.engine.lathe.analyser.meterMode; }, 0 },
        { PreviewOffsetLat, -6, [] (auto& p) { return p.engine.lathe.trimLat; }, gainOf (-6) },
        { PreviewOffsetVert, 6, [] (auto& p) { return p.engine.lathe.selectedModel()->verticalTrim.get(); }, gainOf (6) },
        { DiscDiameterMaxMM, 300, [] (auto& p) { return p.engine.lathe.selectedModel()->outerRadius.get(); }, 0.15 },
        { DiscDiameterMinMM, 100, [] (auto& p) { return p.engine.lathe.freeRadius; }, 0.1463 },
        { PPMMeterCalibration, 2, [] (auto& p) { return p.engine.lathe.analyser.ppmGain; }, gainOf (2) },
        { VUMeterCalibration, -4, [] (auto& p) { return p.engine.lathe.analyser.vuGain; }, gainOf (-4) },
        { PickupType, 3, [] (auto& p) { return (double) p.engine.lathe.playback.chain.pickupModel; }, 3 },
        { PickupType, 2, [] (auto& p) { return (double) p.engine.lathe.latheOutputSelected; }, 0 },
        { PickupDelta, 1, [] (auto& p) { return (double) p.engine.lathe.playback.pickupDelta; }, 1 },
        { PickupWearAmount, 40, [] (auto& p) { return p.engine.lathe.playback.chain.wearGenerators[0].wearAmount; }, -0.4 },
        { PickupDustLevel, -20, [] (auto& p) { return p.engine.lathe.playback.chain.dustLevel; }, 0.1 },
        { PickupCrackleAmount, 30, [] (auto& p) { return p.engine.lathe.playback.chain.crackleGenerators[1].amount; }, 0.3 },
        { PickupClicksAmount, 70, [] (auto& p) { return p.engine.lathe.playback.chain.clickGenerators[0].amount; }, 0.7 },
        { PickupNoiseActive, 0, [] (auto& p) { return (double) p.engine.lathe.playback.chain.noiseEnabled; }, 0 },
        { PickupNoiseLevel, 20, [] (auto& p) { return p.engine.lathe.playback.chain.noiseLevel; }, 10.0 },
        { PickupRIAADecode, 2, [] (auto& p) { return (double) p.engine.lathe.outputMode; }, 2 },
        { ProcessorOnly, 1, [] (auto& p) { return (double) p.engine.processorOnly; }, 1 },
        { LimiterDelta, 1, [] (auto& p) { return (double) p.engine.limiterDelta; }, 1 },
        { MonitorELGain, 0, [] (auto& p) { return (double) p.engine.elGainRamp.closing; }, 1 },
        { SafetyBandwidth, 1, [] (auto& p) { return (double) p.engine.safetyRamp.closing; }, 0 },
        { CircuitBreaker, 2, [] (auto& p) { return (double) p.engine.lathe.cutterHead.breakerActs; }, 1 },
        { Quality, 0, [] (auto& p) { return (double) p.engine.oversamplingFactor; }, 2 },
        { Bypass, 1, [] (auto& p) { return (double) p.engine.engineBypassRamp.closing; }, 1 },
        { AutomatedPlayhead, 1, [] (auto& p) { return (double) p.automatedTransport; }, 1 },
        { AutomatedPlayheadPosition, 0.5, [] (auto& p) { return (double) p.automatedPosition; }, std::floor (0.5 * 1800.0 * rate + 0.5) },
        { ReportPreviewLatency, 1, [] (auto& p) { return (double) p.reportPreviewLatency; }, 1 },
    };
}

// GoogleTest finds this overload through the argument's namespace, so it has to sit beside
// DispatchCase; without it a failing case would be shown as raw bytes.
void PrintTo (const DispatchCase& c, std::ostream* os) { *os << "parameter " << c.index << " = " << c.value; }

class ParameterDispatchCase : public testing::TestWithParam<DispatchCase>
{
};
} // namespace

TEST_P (ParameterDispatchCase, ReachesItsEngineFieldInEngineUnits)
{
    const auto& c = GetParam();
    ProcessorHarness host;
    host.prepare (rate, 512);

    host.setValue (c.index, c.value);
    // The relative part scales with the value, and the absolute 1.0e-15 keeps a tolerance where
    // the expected value is 0. For 45 rpm this allows about 4.5e-11, for 60e-6 m about 1.06e-15.
    EXPECT_NEAR (c.field (host.processor()), c.expected, std::abs (c.expected) * 1.0e-12 + 1.0e-15);
    // The mark must already be cleared although no block has run in between: setValue has to have
    // carried the change through by itself.
    EXPECT_FALSE (host.parameter (c.index).testChangeBits (Parameter::processorChange));
}

// The position in the table keeps names unique where a parameter has several rows: the two
// PreviewLookaheadR rows become case2 and case3 with the same parameter number. The names use only
// letters, digits and underscores, the characters GoogleTest accepts here.
INSTANTIATE_TEST_SUITE_P (EachParameter, ParameterDispatchCase, testing::ValuesIn (dispatchCases()),
                          [] (const testing::TestParamInfo<DispatchCase>& caseInfo)
                          { return "case" + std::to_string (caseInfo.index) + "_parameter" + std::to_string (caseInfo.param.index); });

TEST (ParameterDispatch, TheDiscDiameterChoiceAloneRunsTheDiscLevelAndGrooveBlocksAndEmptiesTheRing)
{
    ProcessorHarness host;
    host.prepare (rate, 512);
    auto& engine = host->engine;
    // Ten points give the ring a write index above 0, so the later check for 0 shows that it was
    // emptied and not merely unused.
    for (std::int64_t position = 0; position < 10; ++position)
        engine.lathe.grooveBuffer.writePoint (position, true, {}, 0.0f, 0.0f);
    ASSERT_GT (engine.lathe.grooveBuffer.getWriteIndex(), 0u);

    // Stale settings in every block's fields: the choice brings all of them back.
    engine.latheGain = 3.0;
    engine.lathe.freeRadius = 0.01;
    engine.lathe.selectedModel()->land = 1.0;
    host->previewDelay.resize (5, 0.0, 0.0, {});

    host.setValue (DiscDiameterType, 1);

    EXPECT_EQ (engine.latheGain, 1.0);
    EXPECT_NEAR (engine.lathe.freeRadius, 0.1463, 1.0e-12);
    EXPECT_NEAR (engine.lathe.selectedModel()->land, host.parameter (LandUM).getProcessingValue() * 1.0e-6, 1.0e-18);
    // 0.9 s is half of the 1.8 s that one turn takes at 33 1/3 rpm, or 43,200 samples, against the
    // 5 set above.
    EXPECT_EQ (host->previewDelay.getLength(), (std::uint32_t) std::ceil (0.9 * rate));
    EXPECT_EQ (engine.lathe.grooveBuffer.getWriteIndex(), 0u);
}

TEST (ParameterDispatch, DiscSpeedAndPreviewSetTheModDelayAtTheTableSpeed)
{
    ProcessorHarness host;
    host.prepare (rate, 512);

    host.setValue (DiscSpeedRPM, 2); // 16 2/3
    // The delay is a fraction of one turn, so this change has to be combined with the speed set
    // just before; about 103,680 samples result.
    host.setValue (PreviewLookaheadR, 10); // 6/10

    // 0.6 × 60 / 16.666666666666668 = 2.16 s.
    EXPECT_EQ (host->previewDelay.getLength(), (std::uint32_t) std::ceil (2.16 * rate));
    EXPECT_EQ (host->engine.lathe.rpm, 50.0 / 3.0);
    EXPECT_EQ (host->engine.lathe.previewFraction, 0.6);
}

TEST (ParameterDispatch, TheFreeRadiusRunsFromTheOuterToTheInnerRadius)
{
    ProcessorHarness host;
    host.prepare (rate, 512);

    // The disc of 292.6 mm and 106.4 mm.
    const struct { double percent, radius; } cases[] { { 0, 0.1463 }, { 50, 0.09975 }, { 100, 0.0532 } };
    // Halving the diameters gives radii of 0.1463 m and 0.0532 m; 50 % is their midpoint, (0.1463
    // + 0.0532) / 2 = 0.09975.
    for (const auto& c : cases)
    {
        host.setValue (HostPlayheadDiscPos, c.percent);
        EXPECT_NEAR (host->engine.lathe.freeRadius, c.radius, 1.0e-12) << c.percent;
        EXPECT_EQ (host->engine.lathe.grooveBuffer.getReferenceRadius(), host->engine.lathe.freeRadius);
    }
}

TEST (ParameterDispatch, TheWidthAllowanceReachesTheLimiterAndTheSide)
{
    // The fixed-pitch 12.5 µm is half of the 25 µm by which a limit of 100 exceeds the initial
    // width of 75. In the last case nothing is left between limit and width, and 1 µm is still
    // expected rather than zero.
    const struct { double limit; bool fixedPitch; double allowance; } cases[] {
        { 100, false, 11.25e-6 }, { 100, true, 12.5e-6 }, { 75, true, 1e-6 } };

    for (const auto& c : cases)
    {
        ProcessorHarness host;
        host.prepare (rate, 512);
        // The widths are set before the limit because an edit of the initial width moves the low
        // end of the limit's active range, as the next test shows.
        host.setValue (InitialGrooveWidthUM, 75);
        host.setValue (MinimalGrooveWidthUM, 55);
        host.setValue (FixedPitchMode, c.fixedPitch ? 1 : 0);
        host.setValue (WidthActive, 1);
        host.setValue (WidthLimit, c.limit);

        EXPECT_NEAR (host->engine.widthLimiter.limit, c.allowance, 1.0e-15) << c.limit << " " << c.fixedPitch;
        EXPECT_EQ (host->engine.lathe.selectedModel()->widthHeadroom, host->engine.widthLimiter.limit);
        EXPECT_TRUE (host->engine.lathe.selectedModel()->widthLimitOn);
    }
}

TEST (ParameterDispatch, AGrooveWidthEditNarrowsTheWidthLimitAndTheFixedPitch)
{
    ProcessorHarness host;
    host.prepare (rate, 512);

    host.setValue (InitialGrooveWidthUM, 80);

    // From the width as set (its normalised position's value, within a float of 80 µm), not as
    // the display rounds it.
    const double width = host.parameter (InitialGrooveWidthUM).getValue();
    ASSERT_NEAR (width, 80.0, 1.0e-5);
    const auto& limit = host.parameter (WidthLimit);
    // With a width of 80 the lowest active limit is 81; the upper end stays at the parameter's own
    // maximum.
    EXPECT_EQ (limit.getActiveLow(), width + 1.0);
    EXPECT_EQ (limit.getActiveHigh(), limit.getMaximum());
    // 1 mm of fixed pitch holds at most 1 / 80 µm lines.
    EXPECT_EQ (host.parameter (FixedPitchR_mm).getActiveHigh(), 0.001 / (width * 1.0e-6));
}

TEST (ParameterDispatch, DefectsOffSilenceDustAndNoiseLeaveWearAtZeroAndTheAngleAutomatic)
{
    ProcessorHarness host;
    host.prepare (rate, 512);
    // The defect settings get values that differ from those expected once the master switch goes
    // off; otherwise the checks after it could pass without anything having happened.
    host.setValue (PickupDustActive, 1);
    host.setValue (PickupNoiseActive, 1);
    host.setValue (PickupRIAADecode, 1);
    host.setValue (PickupTrackingAngleAuto, 0);
    host.setValue (PickupTrackingAngleValue, 3);
    host.setValue (PickupWearAmount, 50);

    auto& chain = host->engine.lathe.playback.chain;
    ASSERT_FALSE (chain.tracers[0].isAutomaticAngle());
    ASSERT_NEAR (chain.tracers[1].getAngleDegrees(), 3.0, 1.0e-12);

    host.setValue (PickupDefectActive, 0);
    host.processSilence (2048, 512); // the marked switches follow within a dispatch or two

    EXPECT_FALSE (chain.dustEnabled);
    EXPECT_FALSE (chain.noiseEnabled);
    // Wear stays enabled and is silenced through its amount, unlike dust and noise, which lose
    // their enable flag.
    EXPECT_TRUE (chain.wearEnabled);
    EXPECT_EQ (chain.wearGenerators[0].wearAmount, 0.0);
    EXPECT_EQ (chain.wearGenerators[1].wearAmount, 0.0);
    EXPECT_TRUE (chain.tracers[0].isAutomaticAngle());
    EXPECT_TRUE (chain.tracers[1].isAutomaticAngle());
    EXPECT_EQ (host->engine.lathe.outputMode, 0);

    // No individual setting is touched again: the parameters kept their values while the engine
    // was overridden, and the checks below expect those to return.
    host.setValue (PickupDefectActive, 1);
    host.processSilence (2048, 512);

    EXPECT_TRUE (chain.dustEnabled);
    EXPECT_TRUE (chain.noiseEnabled);
    // 50 % arrives as +0.5 in generator 1; generator 0 carries the opposite sign, as the -0.4 for
    // 40 in the table shows.
    EXPECT_EQ (chain.wearGenerators[1].wearAmount, 0.5);
    EXPECT_FALSE (chain.tracers[0].isAutomaticAngle());
    EXPECT_EQ (host->engine.lathe.outputMode, 1);
}

TEST (ParameterDispatch, APickupChangeWhileRunningIsLeftToTheAudioThreadAndBeforeTheFirstBlockIsDesignedAtOnce)
{
    ProcessorHarness host;
    host.prepare (rate, 512);
    auto& chain = host->engine.lathe.playback.chain;

    // No block has run since prepare, so the design happens within the call and nothing is left
    // pending.
    host.setValue (PickupType, 2);
    EXPECT_EQ (chain.designModel, 2);
    EXPECT_FALSE (chain.updatePending);

    host.playHead.playing = true; // the lathe plays the groove while the host rolls
    host.processSilence (8192, 512);
    host.setValue (PickupType, 4);
    // The selection moves at once but the design stays at the old model until the audio thread
    // takes it up, so pickupModel 4 and designModel 2 coexist here.
    EXPECT_TRUE (chain.updatePending);
    EXPECT_EQ (chain.pickupModel, 4);
    EXPECT_EQ (chain.designModel, 2);

    // A new rate redesigns at once.
    host.prepare (96000.0, 512);
    EXPECT_EQ (chain.designModel, 4);
    // The chain runs at the oversampled rate, so its fs is the host rate times the factor: 192000
    // if the factor is 2.
    EXPECT_EQ (chain.fs, 96000.0 * host->engine.oversamplingFactor);
}

TEST (ParameterDispatch, AnEditAfterAPresetKeepsTheRecordedSlotsAndAPlainEditDropsThem)
{
    ProcessorHarness host;
    host.prepare (rate, 512);
    auto& side = *host->engine.lathe.selectedModel();
    auto& controller = host->getParamController();

    // Imitates a recording: fills the slots that exist without changing their number, under the
    // side's mutex, and raises the flag that the test watches.
    const auto recordSomething = [&]
    {
        const juce::ScopedLock lock (side.sideMutex);
        side.live.currentSlots.assign (side.live.currentSlots.size(), true);
        side.live.hasCurrent = true;
    };

    recordSomething();
    // Change kinds are bits that add up: the preset contributes 0x02 and the edit 0x10. The preset
    // bit still being there is what keeps the recorded slots.
    controller.addChangeKinds (ParamController::presetSelected);
    host.setValue (InputTrim, -3); // the kinds are 0x12 now
    EXPECT_TRUE (side.live.hasCurrent.load());

    recordSomething();
    // Without clearing, the preset bit would stay set and the next edit would again count as part
    // of a preset.
    controller.clearChangeKinds();
    host.setValue (InputTrim, -4); // 0x10: a plain edit
    EXPECT_FALSE (side.live.hasCurrent.load());
    EXPECT_TRUE (side.live.dirty.load());
    EXPECT_EQ (std::count (side.live.currentSlots.begin(), side.live.currentSlots.end(), true), 0);
}

TEST (ParameterDispatch, MasterBypassLacquerUnevennessAndIndicesOutsideTheHandlerChangeNothing)
{
    ProcessorHarness host;
    host.prepare (rate, 512);
    host.processSilence (2048, 512);

    const auto before = engineFingerprint (host.processor());
    for (const int index : { (int) MasterBypass, (int) LacquerUnevenness, (int) LatheMeterPitchType, (int) ExcursionThreshold, (int) LandThreshold, 84, -1 })
    {
        // The handler is called directly here, not through the harness's setValue, so the test
        // takes the callback lock itself.
        const juce::ScopedLock lock (host->getCallbackLock());
        host->parameterChanged (index);
    }
    EXPECT_EQ (engineFingerprint (host.processor()), before);
}

TEST (ParameterDispatch, LatencyChangesOfThePreviewReachTheHostAndTheBypassDelay)
{
    ProcessorHarness host;
    host.prepare (rate, 512);
    const int base = host->getLatencySamples();

    host.setValue (ReportPreviewLatency, 1);
    EXPECT_EQ (host->getRequestedLatency(), base); // "Lathe: Input" plays no preview

    host.setValue (PickupType, 2);
    // previewLatency counts oversampled frames; dividing by the factor gives host samples, the
    // unit of the reported latency.
    const auto preview = host->engine.previewLatency() / host->engine.oversamplingFactor;
    ASSERT_GT (preview, 0u);
    EXPECT_EQ (host->getRequestedLatency(), base + (int) preview);
    EXPECT_EQ (host->bypassDelay.getLength(), host->engine.baseLatency() + host->engine.previewAlignDelay.getLength());

    // A fixed pitch needs no preview; processor-only runs no lathe.
    host.setValue (FixedPitchMode, 1);
    EXPECT_EQ (host->getRequestedLatency(), base);
    EXPECT_EQ (host->engine.previewAlignDelay.getLength(), 0u);
    host.setValue (FixedPitchMode, 0);
    EXPECT_EQ (host->getRequestedLatency(), base + (int) preview);
    host.setValue (ProcessorOnly, 1);
    EXPECT_EQ (host->getRequestedLatency(), base);
    EXPECT_EQ (host->bypassDelay.getLength(), host->engine.baseLatency());

    host.setValue (ProcessorOnly, 0);
    host.setValue (ReportPreviewLatency, 0);
    EXPECT_EQ (host->getRequestedLatency(), base);
    // Reporting is off but the preview still delays the output, so the bypass line keeps the
    // alignment length: it follows the real delay and not the reported one.
    EXPECT_EQ (host->bypassDelay.getLength(), host->engine.baseLatency() + host->engine.previewAlignDelay.getLength());
}

TEST (ParameterDispatch, LatencyChangesThereAndBackBetweenTwoBlocksKeepTheHostBypassDryPathWhole)
{
    // Host-bypassed blocks of noise while the preview's latency goes away and comes back between
    // two blocks, each change from the editor in a lock hold of its own: the dry path is the input
    // delayed by the same length throughout, as it would be had the latency never moved. Once
    // with the audio between the changes: then the shorter line's silence is heard.
    for (const bool audioBetween : { false, true })
    {
        SCOPED_TRACE (audioBetween ? "a block between the changes" : "both changes between the same two blocks");
        ProcessorHarness host;
        host.setValue (PickupType, 2);
        host.prepare (rate, 256);
        const auto delay = (int) host->bypassDelay.getLength();
        ASSERT_GT (delay, (int) host->engine.baseLatency() + 256);

        juce::Random random (11);
        juce::AudioBuffer<float> input (2, 4 * delay), output (2, 4 * delay);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.setSample (c, i, random.nextFloat() - 0.5f);
        output.makeCopyOf (input);

        const auto render = [&] (int from, int to)
        {
            // Wraps a stretch of output without copying, so the processor writes its result
            // straight over the samples there; input keeps the original for comparison.
            juce::AudioBuffer<float> blocks (output.getArrayOfWritePointers(), 2, from, to - from);
            host.processInBlocks (blocks, 256, true);
        };
        // Twice the delay, rounded down to whole blocks: a delay of 1000 gives 2000 / 256 = 7
        // blocks, or 1792. That is past one full delay, so the line holds only real input and i -
        // delay below stays non-negative.
        const int changeAt = 2 * delay / 256 * 256;
        render (0, changeAt);
        // A ramp still moving would mix the engine's output into the dry signal, and the
        // sample-exact comparison would fail.
        ASSERT_TRUE (host->bypassRamp.isIdleClosed());

        const auto realignments = host->bypassRealignments;
        host.setValue (ProcessorOnly, 1);
        const auto shorter = (int) host->bypassDelay.getLength();
        ASSERT_EQ (shorter, (int) host->engine.baseLatency());
        if (audioBetween)
            render (changeAt, changeAt + 256);
        host.setValue (ProcessorOnly, 0);
        EXPECT_EQ ((int) host->bypassDelay.getLength(), delay);
        // One realignment for each change, the way out and the way back, even if no block ran
        // between them.
        EXPECT_EQ (host->bypassRealignments, realignments + 2);
        const int resumeAt = changeAt + (audioBetween ? 256 : 0);
        render (resumeAt, output.getNumSamples());

        int mismatches = 0, silent = 0;
        for (int c = 0; c < 2; ++c)
            for (int i = resumeAt; i < output.getNumSamples(); ++i)
            {
                mismatches += output.getSample (c, i) != input.getSample (c, i - delay) ? 1 : 0;
                silent += output.getSample (c, i) == 0.0f ? 1 : 0;
            }
        // The line that ran at the shorter length holds only its own samples: the rest of the
        // longer line starts silent.
        const int lost = audioBetween ? delay - shorter : 0;
        // For example, a delay of 1000 and a shorter line of 400 lose 600 samples in each of two
        // channels, 1200 in all. Expecting the same count for both ties the mismatches to silence
        // and not to misplaced samples.
        EXPECT_EQ (mismatches, 2 * lost);
        EXPECT_EQ (silent, 2 * lost);
    }
}

TEST (ParameterDispatch, ChangesThatAllocateWaitForTheMessageThreadWhileAudioRunsInRealTime)
{
    ProcessorHarness host;
    host.prepare (rate, 64);

    // Set as host automation does: flagged, picked up between sub-blocks.
    host.parameter (DiscSpeedRPM).setValue (1);
    host.parameter (LandUM).setValue (40);
    // These 6400 frames are over twice the 32 × 84 = 2688 in which the audio thread visits every
    // parameter once, so both marks have been seen when the checks run.
    host.processSilence (64 * 100, 64);

    EXPECT_NEAR (host->engine.lathe.selectedModel()->land, 40e-6, 1.0e-18); // applied on the audio thread
    EXPECT_EQ (host->engine.lathe.rpm, 100.0 / 3.0);             // left for the message thread
    host->applyChangesLeftForMessageThread();
    EXPECT_EQ (host->engine.lathe.rpm, 45.0);

    // Offline, the audio thread applies it itself; and a preparation applies what was left.
    host->setNonRealtime (true);
    host.parameter (DiscSpeedRPM).setValue (4);
    host.processSilence (64 * 100, 64);
    EXPECT_EQ (host->engine.lathe.rpm, 78.0);

    host->setNonRealtime (false);
    host.parameter (DiscSpeedRPM).setValue (3);
    // Back in real time the speed is marked but not applied, and prepare must pick it up without
    // the message thread's help.
    host.processSilence (64 * 100, 64);
    host.prepare (rate, 64);
    EXPECT_EQ (host->engine.lathe.rpm, 22.5);
}
