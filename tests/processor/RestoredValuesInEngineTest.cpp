// A session restored while audio runs is heard whole: from the block in which it is installed
// the engine holds every restored value (its targets: limits, gains, switches, designs chosen,
// quality mode, disc speed and seed), in the single-side form as in the side-list form, with or without a
// lathe of another disc speed.

#include "processor/CommandIds.h"
#include "processor/ParameterTable.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

using testsupport::ProcessorHarness;

namespace
{
constexpr int blockFrames = 256;
constexpr int restoredSeed = 1234;

/** A value a session brings and where the engine keeps it. `index` is -1 for what follows from
    the session as a whole: the seed, which it carries beside the parameters, and the latency
    lines that the preview and the fixed pitch size. */
struct RestoredValue
{
    const char* name;
    int index;
    double value;
    double (*read) (ZemOrvaneTwAudioProcessor&);
};

using namespace ParamIndex;

// Spread over the parameter list, so that a hand-over of one value per sub-block would take many
// blocks to reach them all.
const RestoredValue restoredValues[] {
    { "disc speed", DiscSpeedRPM, 1, [] (ZemOrvaneTwAudioProcessor& p) { return p.engine.lathe.rpm; } },
    { "preview", PreviewLookaheadR, 4, [] (ZemOrvaneTwAudioProcessor& p) { return p.engine.lathe.previewFraction; } },
    { "velocity at 0 dB", cm_sec_for_0_dB, 9, [] (ZemOrvaneTwAudioProcessor& p) { return p.engine.lathe.displacementPerUnit; } },
    { "preview offset", PreviewOffset, 6, [] (ZemOrvaneTwAudioProcessor& p) { return p.previewOutputGain; } },
    { "preprocessors", ProcessorActive, 1, [] (ZemOrvaneTwAudioProcessor& p) { return (double) p.engine.preprocessorRampHost.closing; } },
    { "width limit", WidthLimit, 80, [] (ZemOrvaneTwAudioProcessor& p) { return p.engine.widthLimiter.limit; } },
    { "excursion limit", ExcursionLimit, 20, [] (ZemOrvaneTwAudioProcessor& p) { return p.engine.excursionLimiter.limit; } },
    { "velocity low-pass", VelocityLPFreq, 25000, [] (ZemOrvaneTwAudioProcessor& p) { return p.engine.velocityLowPass.frequency; } },
    { "velocity limit", VelocityLimit, 60, [] (ZemOrvaneTwAudioProcessor& p) { return p.engine.velocityLimiter.limit; } },
    { "input trim", InputTrim, -12, [] (ZemOrvaneTwAudioProcessor& p) { return p.trimGain; } },
    { "lathe gain", LatheGain, 3, [] (ZemOrvaneTwAudioProcessor& p) { return p.engine.latheGain; } },
    { "outer radius", DiscDiameterMaxMM, 250, [] (ZemOrvaneTwAudioProcessor& p) { return p.engine.lathe.selectedModel()->outerRadius.get(); } },
    { "pickup", PickupType, 3, [] (ZemOrvaneTwAudioProcessor& p) { return (double) p.engine.lathe.playback.chain.pickupModel; } },
    { "limiter delta", LimiterDelta, 1, [] (ZemOrvaneTwAudioProcessor& p) { return (double) p.engine.limiterDelta; } },
    { "EL gain", MonitorELGain, 0, [] (ZemOrvaneTwAudioProcessor& p) { return (double) p.engine.elGainRamp.closing; } },
    { "safety filter", SafetyBandwidth, 1, [] (ZemOrvaneTwAudioProcessor& p) { return (double) p.engine.safetyRamp.closing; } },
    { "circuit breaker", CircuitBreaker, 0, [] (ZemOrvaneTwAudioProcessor& p) { return (double) p.engine.lathe.cutterHead.breakerActs; } },
    { "fixed pitch", FixedPitchMode, 1, [] (ZemOrvaneTwAudioProcessor& p) { return p.engine.lathe.fixedPitch; } },
    { "quality", Quality, 2, [] (ZemOrvaneTwAudioProcessor& p) { return (double) p.engine.qualityMode; } },
    { "pickup design seed", -1, 0, [] (ZemOrvaneTwAudioProcessor& p) { return (double) p.engine.lathe.playback.chain.designSeed; } },
    { "preview alignment", -1, 0, [] (ZemOrvaneTwAudioProcessor& p) { return (double) p.engine.previewAlignDelay.getLength(); } },
};
constexpr auto valueCount = std::size (restoredValues);
using Snapshot = std::array<double, valueCount>;

/** What the engine holds of every restored value. [callback lock held] */
Snapshot readEngine (ZemOrvaneTwAudioProcessor& processor)
{
    Snapshot snapshot {};
    for (std::size_t k = 0; k < valueCount; ++k)
        snapshot[k] = restoredValues[k].read (processor);
    return snapshot;
}

bool isSpeed (const RestoredValue& value) { return value.index == DiscSpeedRPM || value.index == PreviewLookaheadR; }

/** "Pickup: Hifi" at 48 kHz, playing, free running (so that the play position selects no side
    by itself). */
void prepareWithPickup (ProcessorHarness& host)
{
    host.setValue (PickupType, 2);
    host.setValue (HostPlayHeadSync, 0);
    host.prepare (48000.0, blockFrames);
    host.playHead.playing = true;
}

struct SessionShape
{
    const char* name;
    bool otherSpeed;
    bool sideList;
};

/** A session of every restored value (the disc speed and preview only when `shape` says so),
    saved by an instance of the restored seed. */
juce::MemoryBlock saveSession (const SessionShape& shape)
{
    auto options = ProcessorHarness::testOptions();
    options.seed = restoredSeed;
    ProcessorHarness saver (options);
    prepareWithPickup (saver);
    // An instance starts with a list of one side; without its last side it keeps the single-side
    // form.
    saver->sendCommand (shape.sideList ? CommandId::addSide : CommandId::removeSide, 0);
    EXPECT_EQ (saver->singleSideMode, ! shape.sideList);
    for (const auto& value : restoredValues)
        if (value.index >= 0 && (shape.otherSpeed || ! isSpeed (value)))
            saver.setValue (value.index, value.value);
    saver->applyChangesLeftForMessageThread();
    if (shape.sideList)
        saver->sendCommand (CommandId::storeSide, {});
    saver.processSilence (8 * blockFrames, blockFrames);

    juce::MemoryBlock session;
    saver->getStateInformation (session);
    return session;
}
} // namespace

TEST (RestoredValuesInEngine, FromTheBlockWhereTheSessionIsInstalledTheEngineHoldsEveryRestoredValue)
{
    const SessionShape shapes[] {
        { "single side, another disc speed and preview", true, false },
        { "single side, the same disc speed", false, false },
        { "side list, another disc speed and preview", true, true },
    };

    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (shape.name);
        const auto session = saveSession (shape);

        ProcessorHarness host;
        prepareWithPickup (host);
        ASSERT_NE (host->seed, restoredSeed);

        // Blocks run all through the restore, and on for a while after it. Before each block,
        // under the callback lock: the seed, which changes where the session is installed, and
        // what the engine holds.
        constexpr int blocksAfterRestore = 80;
        std::vector<std::int32_t> seeds;
        std::vector<Snapshot> snapshots;
        seeds.reserve (1 << 16);
        snapshots.reserve (1 << 16);
        std::atomic<int> blocks { 0 };
        std::atomic<bool> restored { false };
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, blockFrames);
            juce::MidiBuffer midi;
            for (int b = 0, after = 0; after < blocksAfterRestore; ++b)
            {
                if (restored)
                    ++after;

                for (int i = 0; i < blockFrames; ++i)
                    for (int c = 0; c < 2; ++c)
                        buffer.setSample (c, i, (float) (0.3 * std::sin (0.02 * (b * blockFrames + i) + c)));
                {
                    const juce::ScopedLock lock (host->getCallbackLock());
                    seeds.push_back (host->seed);
                    snapshots.push_back (readEngine (host.processor()));
                    host.playHead.samples = (juce::int64) b * blockFrames;
                    host->processBlock (buffer, midi);
                }
                ++blocks;
            }
        });

        while (blocks < 8)
            std::this_thread::yield();
        host->setStateInformation (session.getData(), (int) session.getSize());
        restored = true;
        audio.join();

        // Where every value has settled: anything left to the message thread taken in, and
        // enough blocks for any hand-over spread over sub-blocks to have gone round.
        host->applyWorkAfterEditorChange();
        host.processSilence (64 * blockFrames, blockFrames);
        Snapshot settled {};
        {
            const juce::ScopedLock lock (host->getCallbackLock());
            settled = readEngine (host.processor());
        }

        // The session changes each value it carries, so that holding it means something.
        for (std::size_t k = 0; k < valueCount; ++k)
            if (shape.otherSpeed || ! isSpeed (restoredValues[k]))
            {
                EXPECT_NE (snapshots.front()[k], settled[k]) << restoredValues[k].name;
            }

        // Every block from the one that installed the session on; the first that misses a value
        // is told whole.
        int installedBlocks = 0;
        bool whole = true;
        for (std::size_t b = 0; b < seeds.size() && whole; ++b)
        {
            if (seeds[b] != restoredSeed)
                continue;
            ++installedBlocks;
            for (std::size_t k = 0; k < valueCount; ++k)
            {
                EXPECT_EQ (snapshots[b][k], settled[k])
                    << restoredValues[k].name << " in block " << installedBlocks << " of the restored session";
                whole = whole && snapshots[b][k] == settled[k];
            }
        }
        if (whole)
        {
            EXPECT_GE (installedBlocks, blocksAfterRestore);
        }
    }
}
