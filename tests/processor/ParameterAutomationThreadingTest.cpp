/*
 * Runs one prepared processor under three threads at once, then checks that its engine settled on
 * the final parameter values. The automation thread writes positions, the audio thread processes
 * noise and counts finished blocks and non-finite samples, and a third thread polls for deferred
 * changes; they share the harness and a few atomics. The main thread joins automation first, lets
 * more blocks pass, stops the other two, and only then drains what is pending from its own thread.
 * The closing comparisons recompute the checked engine fields from their parameters, in the
 * engine's units.
 */
#include "engine/InputStageDesigns.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <thread>
#include <vector>

using testsupport::ProcessorHarness;
using namespace ParamIndex;

// Host automation of every parameter through its range, parameter after parameter in random
// order, while the audio thread runs blocks and a stand-in for the message thread applies what
// the audio thread leaves to it. Run it under ThreadSanitizer to see the hand-overs; a deadlock
// shows as the test's timeout.
TEST (ParameterDispatchThreading, EveryParameterAutomatedWhileBlocksRunEndsInTheEngineWithFiniteAudio)
{
    ProcessorHarness host;
    host.prepare (48000.0, 128);

    std::atomic<bool> stop { false }, automationDone { false };
    std::atomic<int> blocks { 0 }, nonFinite { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::Random random (3);
        while (! stop)
        {
            // Fresh noise between -0.2 and 0.2 goes in for each block, since processing overwrites
            // the buffer in place; the fixed seed repeats the same input sequence on each run.
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (channel, i, 0.2f * (random.nextFloat() * 2.0f - 1.0f));
            host.process (buffer);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (channel, i)))
                        ++nonFinite;
            ++blocks;
        }
    });

    std::thread messageThread ([&]
    {
        while (! stop)
        {
            host->applyRequestedQualityMode();
            host->applyChangesLeftForMessageThread();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    std::thread automation ([&]
    {
        std::vector<int> order (MasterBypass);
        std::iota (order.begin(), order.end(), 0);
        juce::Random random (11);
        // Fisher-Yates shuffle: nextInt (i + 1) yields 0 to i, so an element may stay where it is,
        // and the fixed seed gives the same order on each run.
        for (std::size_t i = order.size() - 1; i > 0; --i)
            std::swap (order[i], order[(std::size_t) random.nextInt ((int) i + 1)]);

        auto& wrappers = host->getParameters();
        for (const int index : order)
        {
            constexpr int steps = 8;
            for (int step = 0; step <= steps; ++step)
            {
                // Steps 0 to 7 give 0, 0.125 and so on up to 0.875, and step 8 a random place, so
                // the settled value is not simply an end of the range. Steps 2, 5 and 8 take the
                // editor's route and the others the host's, which makes the last write of each
                // parameter an editor one.
                const float position = step < steps ? (float) step / steps : random.nextFloat();
                if (step % 3 == 2)
                    host->setParameterFromEditor (index, position);
                else
                    wrappers[index]->setValueNotifyingHost (position);
                std::this_thread::yield();
            }
        }
        automationDone = true;
    });

    automation.join();
    const int seen = blocks;
    // Fifty further blocks after the last write let the audio thread act on late marks while the
    // message thread still runs.
    while (blocks < seen + 50)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    stop = true;
    audio.join();
    messageThread.join();

    // What is still in flight: the audio thread's probe visits every parameter within 32 × 84
    // frames, and the message thread's share follows; an applied change may mark its dependents
    // (a quality change every rate-dependent parameter), so it takes a few rounds.
    const auto anyPending = [&]
    {
        for (int index = 0; index < MasterBypass; ++index)
            if (host.parameter (index).testChangeBits (Parameter::processorChange))
                return true;
        return false;
    };
    // At least two rounds run even if nothing looks pending, and at most eight, so marks that
    // never clear end in a failed expectation rather than an endless loop.
    for (int round = 0; round < 8 && (round < 2 || anyPending()); ++round)
    {
        host.processSilence (2 * 32 * ParamIndex::count, 128);
        host->applyRequestedQualityMode();
        host->applyChangesLeftForMessageThread();
    }

    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_FALSE (anyPending());

    const auto value = [&] (int index) { return host.parameter (index).getProcessingValue(); };
    const auto choice = [&] (int index) { return host.parameter (index).getIntValue(); };
    const auto isOn = [&] (int index) { return host.parameter (index).getBoolValue(); };
    auto& engine = host->engine;
    const double rate = 48000.0;

    EXPECT_EQ (engine.qualityMode, choice (Quality));
    EXPECT_EQ (engine.lathe.rpm, ZemOrvaneTwAudioProcessor::rpmFor (choice (DiscSpeedRPM)));
    EXPECT_EQ (engine.lathe.previewFraction, ZemOrvaneTwAudioProcessor::previewFractionFor (choice (PreviewLookaheadR)));
    EXPECT_EQ (engine.lathe.pickupType, choice (PickupType));
    EXPECT_EQ (engine.lathe.playheadMode, isOn (HostPlayHeadSync) ? 0 : 1);
    EXPECT_EQ (host->trimGain, value (InputTrim));
    EXPECT_EQ (engine.latheGain, value (LatheGain));
    // Percent becomes a fraction with a floor: 50 gives 0.5, while 0 gives minimumWidth instead of
    // zero.
    EXPECT_EQ (engine.latheWidth, std::max (value (LatheWidth) / 100.0, LatheEngine::minimumWidth));
    EXPECT_EQ (engine.excursionLimiter.limit, value (ExcursionLimit) * 1.0e-6);
    EXPECT_EQ (engine.velocityLimiter.limit, value (VelocityLimit) * 0.01);
    EXPECT_EQ (engine.widthLimiter.limit, widthAllowance (value (WidthLimit), value (InitialGrooveWidthUM),
                                                          value (MinimalGrooveWidthUM), isOn (FixedPitchMode)));
    EXPECT_EQ (engine.velocityLowPass.frequency, value (VelocityLPFreq) / rate);
    EXPECT_EQ (engine.velocityLowPass.slope, choice (VelocityLPSlope));
    constexpr int sectionsBySlope[] { 1, 2, 2, 4, 6 };
    EXPECT_EQ (engine.excursionHighPass.cascade.numSections, sectionsBySlope[choice (HPSlope)]);
    EXPECT_EQ (engine.ellipticalRamp.closing, ! isOn (EllipticalHPActive));
    EXPECT_EQ (engine.engineBypassRamp.closing, isOn (Bypass));
    // A value of 7 lines per millimetre becomes 0.001 / 7 m per line; 0.0 stands for fixed pitch
    // being off.
    EXPECT_EQ (engine.lathe.fixedPitch, isOn (FixedPitchMode) ? 0.001 / value (FixedPitchR_mm) : 0.0);
    EXPECT_EQ (engine.lathe.selectedModel()->land, value (LandUM) * 1.0e-6);
    EXPECT_EQ (host->reportPreviewLatency, isOn (ReportPreviewLatency));
    EXPECT_EQ (host->getRequestedLatency(), host->computeReportedLatency());
    EXPECT_EQ (host->bypassDelay.getLength(), engine.baseLatency() + engine.previewAlignDelay.getLength());
    // Adding 0.5 before floor rounds to the nearest sample: a normalised 0.5 gives 0.5 × 1800 ×
    // 48000 = 43,200,000.
    EXPECT_EQ (host->automatedPosition,
               (std::int64_t) std::floor ((double) host.parameter (AutomatedPlayheadPosition).getNormalisedValue() * 1800.0 * rate + 0.5));
}
