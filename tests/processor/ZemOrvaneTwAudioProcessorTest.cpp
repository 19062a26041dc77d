/*
 * Drives a whole ZemOrvaneTwAudioProcessor through a ProcessorHarness: what it holds after
 * construction, what preparation sizes, how quality changes are requested and applied, and how it
 * answers its host. The signal tests make the processor transparent, render seeded noise and
 * compare the output with the input shifted by the latency; the others read members of the
 * processor and its engine directly. Settings and precision come before prepare(), and latencies
 * and delay lengths are read after it. A quality change made by automation passes from the
 * parameter through audio blocks to applyRequestedQualityMode(), and the threaded tests hold the
 * callback lock or the processor mutex to fix the order in which threads meet.
 */
#include "processor/CommandIds.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "support/LockHeldElsewhere.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <set>
#include <thread>

using testsupport::ProcessorHarness;

namespace
{
// White noise from -1 to 1, so that a shift by a single frame shows in a comparison. The fixed
// seed gives the same samples for the same size on every run. Channels are filled one after the
// other, so a change of length also changes what the second channel holds.
template <typename Sample>
juce::AudioBuffer<Sample> makeProgramme (int numFrames, int numChannels = 2)
{
    juce::AudioBuffer<Sample> buffer (numChannels, numFrames);
    juce::Random random (17);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numFrames; ++i)
            buffer.setSample (channel, i, (Sample) (random.nextDouble() * 2.0 - 1.0));
    return buffer;
}

/** `input` run through the processor in blocks of `blockSize` frames. */
template <typename Sample>
juce::AudioBuffer<Sample> render (ProcessorHarness& host, const juce::AudioBuffer<Sample>& input, int blockSize,
                                  bool hostBypassed = false)
{
    // The processor works in place, so a copy is rendered and `input` stays intact for the
    // comparison.
    auto output = input;
    host.processInBlocks (output, blockSize, hostBypassed);
    return output;
}

/** The output is the input `latency` frames later, bit for bit, with silence before it. */
template <typename Sample>
void expectDelayedCopy (const juce::AudioBuffer<Sample>& output, const juce::AudioBuffer<Sample>& input, int latency)
{
    // Looks at the first two channels, whatever the buffer holds beyond them. With a latency of
    // 100, frame 99 must be 0 and frame 100 must equal input frame 0. A mismatch ends this helper
    // at once, which keeps noise from filling the log, but the calling test goes on after it.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (channel, i), i < latency ? (Sample) 0 : input.getSample (channel, i - latency))
                << "channel " << channel << " frame " << i;
}

/** The engine's own Bypass On and a trim of 0 dB, prepared after these settings so that every
    switch rests at its end: the processor only delays its input by the latency. */
void prepareTransparent (ProcessorHarness& host, double rate, int blockSize)
{
    host.setValue (ParamIndex::Bypass, 1);
    host.setValue (ParamIndex::InputTrim, 0.0);
    host.prepare (rate, blockSize);
}

// Empty fixture that carries the sample type: the typed test below runs once with float and once
// with double as its TypeParam.
template <typename Sample>
class PassThroughProcessorTest : public testing::Test
{
};

using SampleTypes = testing::Types<float, double>;
TYPED_TEST_SUITE (PassThroughProcessorTest, SampleTypes);

TYPED_TEST (PassThroughProcessorTest, TheInputLeavesDelayedByTheReportedLatency)
{
    ProcessorHarness host;
    ASSERT_TRUE (host->supportsDoublePrecisionProcessing());
    // The precision has to be chosen before the preparation, because a JUCE processor is prepared
    // for the one processBlock overload that the host is going to call.
    host->setProcessingPrecision (std::is_same_v<TypeParam, double> ? juce::AudioProcessor::doublePrecision
                                                                    : juce::AudioProcessor::singlePrecision);
    prepareTransparent (host, 48000.0, 512);
    const int latency = host->getLatencySamples();
    ASSERT_GT (latency, 0);

    // The latency is known only once prepared, so the length is built on it: the first `latency`
    // output frames are the silence and the remaining 2000 carry the start of the input.
    const auto input = makeProgramme<TypeParam> (latency + 2000);
    expectDelayedCopy (render (host, input, 512), input, latency);
}

// Returns the names of the input or output buses in their order, and on the way expects each bus
// to be stereo and enabled by default. These are non-fatal checks, so the full list still reaches
// the caller's comparison.
juce::StringArray busNames (juce::AudioProcessor& processor, bool input)
{
    juce::StringArray names;
    for (int i = 0; i < processor.getBusCount (input); ++i)
    {
        const auto* bus = processor.getBus (input, i);
        names.add (bus->getName());
        EXPECT_EQ (bus->getCurrentLayout(), juce::AudioChannelSet::stereo()) << bus->getName();
        EXPECT_TRUE (bus->isEnabledByDefault()) << bus->getName();
    }
    return names;
}

/** Sets the quality mode as host automation does: flagged, then dispatched by the audio thread,
    which leaves the change to the message thread. */
void automateQuality (ProcessorHarness& host, int mode)
{
    // Setting the value only flags it; the blocks that follow let the audio thread pick it up. 200
    // blocks of 64 frames are 12800 frames, about 0.29 s at 44100 Hz. The processor must already
    // be prepared, as the callers do with blocks of 64.
    host.parameter (ParamIndex::Quality).setValue (mode);
    host.processSilence (64 * 200, 64);
}
} // namespace

TEST (ProcessorConstruction, IsAStereoEffectNamedAfterTheProduct)
{
    ProcessorHarness host;
    EXPECT_EQ (host->getName(), "ZEM Orvane");
    EXPECT_EQ (host->getTotalNumInputChannels(), 2);
    EXPECT_EQ (host->getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (host->acceptsMidi());
}

TEST (ProcessorConstruction, ReaperGetsThreeStereoOutputsEveryOtherHostOne)
{
    for (const bool reaper : { true, false })
    {
        auto options = ProcessorHarness::testOptions();
        options.hostIsReaper = reaper;
        ProcessorHarness host (options);

        EXPECT_EQ (busNames (host.processor(), true), juce::StringArray ({ "Input" }));
        EXPECT_EQ (busNames (host.processor(), false),
                   reaper ? juce::StringArray ({ "Monitor", "Mod", "Preview" }) : juce::StringArray ({ "Output" }));
        // The channel total follows from the buses: three stereo outputs make 6 channels, one
        // makes 2.
        EXPECT_EQ (host->getTotalNumOutputChannels(), reaper ? 6 : 2);
    }
}

TEST (ProcessorConstruction, ReaperOutputsBeyondTheInputCarrySilence)
{
    auto options = ProcessorHarness::testOptions();
    options.hostIsReaper = true;
    ProcessorHarness host (options);
    prepareTransparent (host, 44100.0, 64);

    // All six channels go in filled with noise, not just the two of the input bus. Silence in
    // channels 2 to 5 afterwards therefore shows that the processor cleared them, rather than that
    // they were empty from the start.
    const auto input = makeProgramme<float> (host->getLatencySamples() + 256, 6);
    const auto output = render (host, input, 64);

    expectDelayedCopy (output, input, host->getLatencySamples());
    for (int channel = 2; channel < 6; ++channel)
        EXPECT_EQ (output.getMagnitude (channel, 0, output.getNumSamples()), 0.0f) << "channel " << channel;
}

TEST (ProcessorConstruction, OneDiscSideHoldsTheInitialDefaultsOfThePerSideParameters)
{
    ProcessorHarness host;
    auto& processor = host.processor();

    // Fatal, because the lines below index the first side.
    ASSERT_EQ (processor.discSides.size(), 1u);
    const auto& side = processor.discSides[0];
    // The project times it starts with (0 to 1 s), which its model spans too.
    EXPECT_EQ (side.begin, 0.0);
    EXPECT_EQ (side.end, 1.0);
    EXPECT_TRUE (side.trackMarks.empty());
    EXPECT_EQ (processor.engine.lathe.sides[0]->live.slotCount, GrooveModel::slotsPerSecond);
    EXPECT_EQ (side.values[ParamIndex::DiscSpeedRPM], 0.0f); // "33 1/3", the first choice

    for (int index = 0; index < ParamIndex::count; ++index)
    {
        const bool perSide = std::find (perSideParameterIndices.begin(), perSideParameterIndices.end(), index)
                          != perSideParameterIndices.end();
        const auto& parameter = host.parameter (index);
        // A side stores values normalised, so the initial default is converted before it is
        // compared. Entries of parameters that do not belong to a side must stay at 0.
        const float expected = perSide ? parameter.valueToNormalised (parameter.getInitialDefault()) : 0.0f;
        EXPECT_EQ (side.values[(size_t) index], expected) << parameter.getId();
    }

    EXPECT_EQ (processor.sideValueBatch.size(), 42u);
    EXPECT_FALSE (processor.singleSideMode);
    EXPECT_EQ ((int) processor.getSessionElement().getIntAttribute ("side_count"), 1);
    EXPECT_EQ (processor.getInspectionMode(), 0);
}

TEST (ProcessorConstruction, PerSideParametersAreTheFortyTwoSettingsOfTheCut)
{
    auto sorted = std::vector<int> (perSideParameterIndices.begin(), perSideParameterIndices.end());
    std::sort (sorted.begin(), sorted.end());
    // In a sorted list equal entries are neighbours, so finding no adjacent pair means that no
    // parameter is listed twice.
    EXPECT_TRUE (std::adjacent_find (sorted.begin(), sorted.end()) == sorted.end());

    // Spelt out as index ranges: 2 to 15 gives 14, 17 to 40 gives 24, and the four single ones
    // make 42. A parameter inserted among these indices shifts them and fails here.
    std::vector<int> expected;
    for (int i = 2; i <= 15; ++i)
        expected.push_back (i);
    for (int i = 17; i <= 40; ++i)
        expected.push_back (i);
    for (const int i : { 43, 44, 49, 50 })
        expected.push_back (i);
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (sorted, expected);

    // The comparison above is of sorted copies and says nothing about order. These positions are
    // checked in the list as it stands, so a reordering that moves one of them is noticed.
    EXPECT_EQ (perSideParameterIndices[14], ParamIndex::LatheGain);
    EXPECT_EQ (perSideParameterIndices[18], ParamIndex::ExcursionHPActive);
    EXPECT_EQ (perSideParameterIndices[26], ParamIndex::EllipticalHPActive);
}

TEST (ProcessorConstruction, TheInitialDefaultStaysWhenAPresetMovesTheDefault)
{
    ProcessorHarness host;
    auto& parameter = host.parameter (ParamIndex::LandUM);
    const double initial = parameter.getInitialDefault();
    parameter.setDefault (initial + 10.0);
    EXPECT_EQ (parameter.getDefault(), initial + 10.0);
    EXPECT_EQ (parameter.getInitialDefault(), initial);
}

TEST (ProcessorConstruction, TheSeedIsDrawnPerInstanceWithinItsRange)
{
    testsupport::ScopedDataFolder data;
    auto options = ProcessorHarness::testOptions();
    // Without a seed in the options the processor draws one itself. The data folder above is
    // declared first, so it outlives every processor made in the loop.
    options.seed.reset();

    std::set<int> seeds;
    for (int i = 0; i < 4; ++i)
    {
        ZemOrvaneTwAudioProcessor processor (options);
        EXPECT_GE (processor.seed, 0);
        EXPECT_LE (processor.seed, 9999998);
        // The lathe takes it with the first preparation.
        processor.setRateAndBufferSizeDetails (44100.0, 64);
        processor.prepareToPlay (44100.0, 64);
        EXPECT_EQ (processor.engine.lathe.seed, processor.seed);
        seeds.insert (processor.seed);
    }
    // Four draws from about ten million values: if they are evenly spread, the six pairs collide
    // by chance about 6 times in ten million runs.
    EXPECT_EQ (seeds.size(), 4u);
}

TEST (ProcessorConstruction, PickupTypeIsFlaggedAndTheRefreshThreadRunsBeforeTheFirstPreparation)
{
    ProcessorHarness host;
    EXPECT_TRUE (host.parameter (ParamIndex::PickupType).testChangeBits (Parameter::processorChange));
    EXPECT_TRUE (host->refreshThread.isThreadRunning());
    EXPECT_EQ (host->refreshThread.getThreadName(), "model");
    EXPECT_EQ (host->refreshThread.engine, &host->engine);

    // Nothing is sized for a rate or mode before the first preparation: the engine keeps its
    // construction values, the framework's start rate and "Precise".
    EXPECT_EQ (host->engine.hostSampleRate, 44100.0);
    EXPECT_EQ (host->engine.oversamplingFactor, 4u);
    EXPECT_EQ (host->engine.lathe.sampleRate, 0.0);
    EXPECT_EQ (host->engine.lathe.grooveBuffer.getCapacity(), 0u);
    EXPECT_EQ (host->engine.lathe.pitchComputer.previewRing.getLength(), 0u);
    EXPECT_EQ (host->engine.outputAlignDelay.getLength(), 0u);

    // A new seed before it waits for it.
    host->sendCommand (CommandId::newSeed, {});
    // A rate of 0 shows that the command did not prepare the lathe early; the seed reaches it with
    // the preparation below, at 48000 Hz times the oversampling factor 4, which is 192000 Hz.
    EXPECT_EQ (host->engine.lathe.sampleRate, 0.0);
    host.prepare (48000.0, 64);
    EXPECT_EQ (host->engine.lathe.seed, host->seed);
    EXPECT_EQ (host->engine.lathe.sampleRate, 192000.0);
}

//==============================================================================
TEST (ProcessorPreparation, ThePreviewDelayIsOnePreviewTimeAtTheHostRate)
{
    struct Case
    {
        double rate;
        int speedChoice;
        int previewChoice;
        std::uint32_t frames;
    };

    // 60 / 33 1/3 × 1/2 = 0.9 s; 60 / 45 × 0.6 ("6/10", not 0.625) = 0.8 s.
    for (const auto& c : { Case { 44100.0, 0, 8, 39690 }, Case { 48000.0, 1, 10, 38400 } })
    {
        // Both choices are set before the preparation, which sizes the delay from them.
        ProcessorHarness host;
        host.parameter (ParamIndex::DiscSpeedRPM).setValue (c.speedChoice);
        host.parameter (ParamIndex::PreviewLookaheadR).setValue (c.previewChoice);
        host.prepare (c.rate, 512);
        // 0.9 s at 44100 Hz is 39690 frames and 0.8 s at 48000 Hz is 38400. Taking the second
        // choice as 0.625 would give 40000, so the case tells the two readings apart.
        EXPECT_EQ (host->previewDelay.getLength(), c.frames) << c.rate;
    }
}

TEST (ProcessorPreparation, TheBypassFadeLastsOneHundredFiftyMilliseconds)
{
    // 0.15 s is 7200 frames at 48000 Hz and 6615 at 44100 Hz: the length follows the rate, so the
    // time stays the same.
    for (const auto& [rate, frames] : { std::pair { 48000.0, 7200u }, std::pair { 44100.0, 6615u } })
    {
        ProcessorHarness host;
        host.prepare (rate, 256);
        EXPECT_EQ (host->bypassRamp.length, frames);
        EXPECT_EQ (host->bypassRamp.position, frames); // open: no block has run bypassed
    }
}

TEST (ProcessorPreparation, TheHostHearsTheChainLatencyOnceAndTheBypassDelayMatchesIt)
{
    ProcessorHarness host;
    host.prepare (48000.0, 512);

    auto& engine = host->engine;
    const int latency = host->getLatencySamples();
    EXPECT_GT (latency, 0);
    EXPECT_EQ (latency, (int) engine.baseLatency());
    EXPECT_EQ (host->computeReportedLatency(), latency);
    // The bypass path is longer than the reported latency by the preview alignment delay. Both
    // parts must be counted, or bypassed and processed sound would not line up.
    EXPECT_EQ (host->bypassDelay.getLength(), engine.baseLatency() + engine.previewAlignDelay.getLength());
    EXPECT_EQ (host.listener.latencyChanges.load(), 1);

    // Preparing again with the same settings yields the same latency, and the host must not be
    // told a second time: the count stays at 1.
    host.prepare (48000.0, 512);
    EXPECT_EQ (host->getLatencySamples(), latency);
    EXPECT_EQ (host.listener.latencyChanges.load(), 1);
}

TEST (ProcessorPreparation, OfflineRenderingWithTheHighestQualityOptionPreparesInsaneAndLeavesQuality)
{
    for (const bool offline : { false, true })
    {
        ProcessorHarness host;
        host->getParamController().setConfigValue ("rendering", "always_highest_quality", "yes");
        host.prepare (44100.0, 512, offline);

        // The option acts when rendering offline and leaves realtime use at Precise. It changes
        // the engine's mode, not the Quality parameter, so the user's choice is still there
        // afterwards.
        EXPECT_EQ (host->engine.qualityMode, offline ? LatheEngine::insane : LatheEngine::precise);
        EXPECT_EQ (host->engine.oversamplingFactor, offline ? 8u : 4u);
        EXPECT_EQ (host.parameter (ParamIndex::Quality).getIntValue(), 1);
    }
}

TEST (ProcessorPreparation, PendingParametersReachTheHandlerAndTheEngineStartsFromRest)
{
    ProcessorHarness host;
    host.prepare (96000.0, 128);

    // Preparation dispatches the changes that were pending since construction; a bit still set
    // here would mean a parameter whose handler has not run.
    for (int index = 0; index < ParamIndex::count; ++index)
        EXPECT_FALSE (host.parameter (index).testChangeBits (Parameter::processorChange)) << index;
    EXPECT_EQ (host->engine.hostSampleRate, 96000.0);
    EXPECT_EQ (host->engine.inputRamp.position, 0u);
    EXPECT_FALSE (host->engine.inputRamp.closing);
    // -1 is no side index, so whichever side the automatic selection takes first counts as a
    // change.
    EXPECT_EQ (host->lastAutoSide, -1);
}

//==============================================================================
TEST (ProcessorQualityMode, AnEditorChangeAppliesAtOnceAndMarksTheRateDependentParameters)
{
    ProcessorHarness host;
    host.prepare (44100.0, 256);
    const int before = host->getLatencySamples();

    host.setValue (ParamIndex::Quality, LatheEngine::eco);

    EXPECT_EQ (host->engine.qualityMode, LatheEngine::eco);
    EXPECT_EQ (host->engine.oversamplingFactor, 2u);
    // Eco halves the oversampling from 4 to 2 and so changes the chain's latency. The bypass delay
    // has to be resized in the same step, or bypassing would shift the sound in time.
    EXPECT_EQ (host->getRequestedLatency(), (int) host->engine.baseLatency());
    EXPECT_NE (host->getRequestedLatency(), before);
    EXPECT_EQ (host->bypassDelay.getLength(), host->engine.baseLatency() + host->engine.previewAlignDelay.getLength());

    for (int index = 0; index < ParamIndex::count; ++index)
    {
        // Parameters with this flag must be applied again after the oversampled rate changes, so
        // the change marks them as if the editor had set them.
        if ((host.parameter (index).getFlags() & Parameter::ReapplyOnPrepare) != 0)
        {
            EXPECT_TRUE (host.parameter (index).testChangeBits (Parameter::editorChange)) << index;
        }
    }
}

TEST (ProcessorQualityMode, AChangeReachingTheAudioThreadWaitsForTheMessageThread)
{
    ProcessorHarness host;
    host.prepare (44100.0, 64);

    auto& quality = host.parameter (ParamIndex::Quality);
    automateQuality (host, LatheEngine::insane);
    // The audio thread has taken the change off the parameter, yet the engine still runs in
    // Precise: what remains is a request, which the next call applies from this thread.
    EXPECT_FALSE (quality.testChangeBits (Parameter::processorChange));
    EXPECT_EQ (host->engine.qualityMode, LatheEngine::precise);

    host->applyRequestedQualityMode();
    EXPECT_EQ (host->engine.qualityMode, LatheEngine::insane);
    EXPECT_EQ (host->engine.oversamplingFactor, 8u);

    // Rendering offline, the audio thread applies it itself.
    host->setNonRealtime (true);
    quality.setValue (LatheEngine::eco);
    host.processSilence (64 * 200, 64);
    EXPECT_EQ (host->engine.qualityMode, LatheEngine::eco);
}

TEST (ProcessorQualityMode, AnApplierHoldingAnOlderRequestDoesNotUndoANewerOne)
{
    ProcessorHarness host;
    host.prepare (44100.0, 64);
    automateQuality (host, LatheEngine::insane);

    // One applier takes the Insane request and builds its storage while the callback lock is
    // held elsewhere; meanwhile Eco is requested and applied by another thread.
    std::thread olderApplier;
    {
        // juce::CriticalSection is re-entrant, so this thread can go on processing and applying
        // under its own lock while the other applier is stopped at it.
        const juce::ScopedLock callbackLock (host->getCallbackLock());
        olderApplier = std::thread ([&] { host->applyRequestedQualityMode(); });
        // Time for the other thread to take the Insane request and arrive at the lock. The checks
        // at the end expect Eco however far it got.
        std::this_thread::sleep_for (std::chrono::milliseconds (100));

        automateQuality (host, LatheEngine::eco);
        host->applyRequestedQualityMode();
        EXPECT_EQ (host->engine.qualityMode, LatheEngine::eco);
    }
    // Joined after the lock's scope has ended: the older applier needs the callback lock to
    // finish, so joining inside would deadlock.
    olderApplier.join();

    EXPECT_EQ (host->engine.qualityMode, LatheEngine::eco);
    EXPECT_EQ (host->engine.oversamplingFactor, 2u);
}

TEST (ProcessorQualityMode, ARequestForTheModeInUseBuildsNothingAndOvertakesAnOlderOne)
{
    ProcessorHarness host;
    host.prepare (44100.0, 64);

    // Insane is requested, then Precise, the mode in use, before anything applied.
    automateQuality (host, LatheEngine::insane);
    // Precise is already in use, so this request must also cancel the Insane one before it;
    // otherwise an applier would still switch to a mode that is no longer wanted.
    automateQuality (host, LatheEngine::precise);

    // Nothing is left to apply: an applier returns at once, even while a block holds the
    // callback lock that applying would take.
    std::future<void> applied;
    {
        const testsupport::LockHeldElsewhere block (host->getCallbackLock());
        applied = std::async (std::launch::async, [&] { host->applyRequestedQualityMode(); });
        EXPECT_EQ (applied.wait_for (std::chrono::seconds (10)), std::future_status::ready);
    }
    applied.wait();
    EXPECT_EQ (host->engine.qualityMode, LatheEngine::precise);
    EXPECT_EQ (host->engine.oversamplingFactor, 4u);
}

// A change that finds the processor mutex held (a refresh round placing a side) waits for it
// with the callback lock free: the audio thread is never kept out for the round's time. It
// applies once the mutex is free.
TEST (ProcessorChangeLock, AChangeWaitingForTheProcessorMutexLeavesTheCallbackLockFree)
{
    // `make` performs the change on another thread, and `applied` tells from the engine's state
    // whether it took effect.
    struct Change
    {
        const char* name;
        std::function<void (ProcessorHarness&)> make;
        std::function<bool (ProcessorHarness&)> applied;
    };
    const Change changes[] {
        { "a command", [] (ProcessorHarness& host) { host->sendCommand (CommandId::setGrooveRecording, false); },
          [] (ProcessorHarness& host) { return ! host->engine.lathe.grooveRecording; } },
        { "a quality change", [] (ProcessorHarness& host) { host->applyRequestedQualityMode(); },
          [] (ProcessorHarness& host) { return host->engine.qualityMode == LatheEngine::eco; } },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.name);
        ProcessorHarness host;
        host.prepare (44100.0, 64);
        // Both changes need something to do: recording is switched on so that the command can
        // switch it off, and a request for Eco is left pending. This is done before the mutex is
        // taken, as it would otherwise wait too.
        host->sendCommand (CommandId::setGrooveRecording, true);
        automateQuality (host, LatheEngine::eco);

        std::future<void> made;
        {
            const testsupport::LockHeldElsewhere refreshRound (host->getProcessorMutex());
            made = std::async (std::launch::async, [&] { change.make (host); });
            // Gives the change time to start and run into the held mutex.
            std::this_thread::sleep_for (std::chrono::milliseconds (20));

            // Every try of the audio thread finds the callback lock free while the change waits.
            // The change's thread holds it for an instant when it first finds the mutex taken,
            // longer when a loaded machine pre-empts it there: a run of free tries must follow,
            // waited for with a bound of seconds.
            constexpr int freeTriesWanted = 100;
            int freeTries = 0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
            while (freeTries < freeTriesWanted && std::chrono::steady_clock::now() < deadline)
            {
                {
                    // The inner scope frees the lock before the sleep; held through it, the lock
                    // would keep the change's own thread out. One failed try sets the run back, so
                    // 60 free tries followed by a taken one start again from 0.
                    const juce::ScopedTryLock tried (host->getCallbackLock());
                    freeTries = tried.isLocked() ? freeTries + 1 : 0;
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
            EXPECT_EQ (freeTries, freeTriesWanted);
            // The change must still be waiting, or the free tries would prove nothing about a
            // change that is held up.
            EXPECT_EQ (made.wait_for (std::chrono::seconds (0)), std::future_status::timeout);
        }
        EXPECT_EQ (made.wait_for (std::chrono::seconds (10)), std::future_status::ready);
        // Unbounded, so that the engine is read after the change's thread has finished even when
        // the bounded wait above has failed.
        made.wait();
        EXPECT_TRUE (change.applied (host));
    }
}

TEST (ProcessorHostBypass, IsTheMasterBypassParameterAndKeepsTheTiming)
{
    ProcessorHarness host;
    auto* bypass = host->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (64), "MasterBypass");
    prepareTransparent (host, 48000.0, 64);
    const int latency = host->getLatencySamples();

    const auto input = makeProgramme<float> (latency + 256);
    for (const float hostBypass : { 1.0f, 0.0f })
    {
        bypass->setValueNotifyingHost (hostBypass);
        // Preparing again lets the bypass switch rest at its new end. Otherwise its 150 ms fade
        // could run through the frames being compared.
        host.prepare (48000.0, 64);
        expectDelayedCopy (render (host, input, 64), input, latency);
        EXPECT_EQ (host->wasLastBlockBypassed(), hostBypass > 0.5f);
    }

    // The parameter was left at 0 by the loop, so here the bypass comes from the host's bypassed
    // processing call alone.
    host.prepare (48000.0, 64);
    expectDelayedCopy (render (host, input, 64, true), input, latency);
    EXPECT_TRUE (host->wasLastBlockBypassed());
}

TEST (ProcessorHostOverrides, MonoAndStereoLayoutsAreTakenWithoutLookingAtTheFurtherOutputs)
{
    ProcessorHarness host;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    // Builds a layout from the main input and output, followed by further output buses if there
    // are some.
    const auto layout = [] (juce::AudioChannelSet in, juce::AudioChannelSet out, std::vector<juce::AudioChannelSet> further = {})
    {
        juce::AudioProcessor::BusesLayout result;
        result.inputBuses.add (in);
        result.outputBuses.add (out);
        for (const auto& set : further)
            result.outputBuses.add (set);
        return result;
    };

    // Input and main output must match and be mono or stereo. Mixed pairs, an absent input and 5.1
    // are refused, while a 5.1 set on a further output does not matter.
    EXPECT_TRUE (host->isBusesLayoutSupported (layout (mono, mono)));
    EXPECT_TRUE (host->isBusesLayoutSupported (layout (stereo, stereo)));
    EXPECT_TRUE (host->isBusesLayoutSupported (layout (stereo, stereo, { mono, juce::AudioChannelSet::create5point1() })));
    EXPECT_FALSE (host->isBusesLayoutSupported (layout (mono, stereo)));
    EXPECT_FALSE (host->isBusesLayoutSupported (layout (stereo, mono)));
    EXPECT_FALSE (host->isBusesLayoutSupported (layout ({}, stereo)));
    EXPECT_FALSE (host->isBusesLayoutSupported (layout (juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1())));
    EXPECT_EQ (host->getTailLengthSeconds(), 0.0);
}

TEST (ProcessorHostOverrides, ANewEditorIsHandedThePlacementModelAgain)
{
    ProcessorHarness host;
    int shown = 0;
    // The member holds an untyped address, so that of a local int will do to make it non-null;
    // creating an editor has to set it back to null.
    host->lastPlacementModel = &shown;

    // Declared after the harness and so destroyed before it: a JUCE editor must be deleted before
    // its processor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (host->createEditor());
    EXPECT_NE (editor, nullptr);
    EXPECT_EQ (host->lastPlacementModel, nullptr);
}
