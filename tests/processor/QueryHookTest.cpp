// The editor's queries: shapes, units and the edge cases of the transport, the placement model,
// the peak velocities and the disc geometry.

#include "processor/ParameterTable.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

using testsupport::ProcessorHarness;
using testsupport::TestClock;

namespace
{
/** One query as the editor's poll runs it: under the callback lock. */
juce::var query (ProcessorHarness& host, int id)
{
    const juce::ScopedLock lock (host->getCallbackLock());
    return host->queryData (id);
}

void expectPair (const juce::var& result, double first, double second, const char* what)
{
    ASSERT_TRUE (result.isArray()) << what;
    ASSERT_EQ (result.size(), 2) << what;
    EXPECT_DOUBLE_EQ ((double) result[0], first) << what;
    EXPECT_DOUBLE_EQ ((double) result[1], second) << what;
}
} // namespace

TEST (ProcessorQueries, IdsOutsideTheRangeGiveVoidAndPlainReadingsHaveTheirShapes)
{
    ProcessorHarness host;
    host.prepare (48000.0, 256);
    auto& processor = host.processor();

    EXPECT_TRUE (query (host, 35).isVoid());
    EXPECT_TRUE (query (host, -1).isVoid());

    processor.blockBypassed = true;
    EXPECT_TRUE (query (host, 0).isBool());
    EXPECT_TRUE ((bool) query (host, 0));

    auto& head = processor.engine.lathe.cutterHead;
    head.heldVelocity = { 0.05, 0.02 };
    expectPair (query (host, 12), 0.05 * 1.4142135623730951, 0.02 * 1.4142135623730951, "held velocity");

    processor.engine.lathe.cutDistortion = 0.04;
    processor.engine.lathe.playbackDistortion = 0.09;
    for (const auto& [pickup, expected] : { std::pair { 0, 0.1 }, std::pair { 2, 0.25 }, std::pair { 4, 0.25 } })
    {
        processor.engine.lathe.pickupType = pickup;
        EXPECT_DOUBLE_EQ ((double) query (host, 17), expected) << pickup;
    }

    head.breakerTripped = true;
    EXPECT_TRUE (query (host, 20).isBool());
    EXPECT_TRUE ((bool) query (host, 20));
}

TEST (ProcessorQueries, PeakVelocitiesAreClearedByTheirReading)
{
    ProcessorHarness host;
    host.prepare (48000.0, 256);
    host->engine.lathe.cutterHead.peakVelocity = { 0.07, 0.03 };

    expectPair (query (host, 13), 0.07, 0.03, "first reading");
    expectPair (query (host, 13), 0.0, 0.0, "second reading");
}

TEST (ProcessorQueries, TransportWithoutPositionCountsOwnSamplesAndAStalledHostIsNotPlaying)
{
    ProcessorHarness host;
    host.prepare (48000.0, 256);
    auto& processor = host.processor();

    // No position from the host: the own counter.
    host.playHead.available = false;
    host.processSilence (48000, 250);
    ASSERT_FALSE (processor.positionValid);
    auto result = query (host, 1);
    ASSERT_EQ (result.size(), 3);
    EXPECT_DOUBLE_EQ ((double) result[0], 1.0); // 48000 samples at 48 kHz
    EXPECT_EQ ((int) result[2], 0);

    // A host that played and stopped calling the audio thread 1.5 s ago.
    host.playHead.available = true;
    host.playHead.playing = true;
    host.playHead.samples = 96000;
    host.processSilence (256, 256);
    ASSERT_TRUE (processor.hostPlaying);
    result = query (host, 1);
    EXPECT_TRUE ((bool) result[1]);
    EXPECT_EQ ((int) result[2], 1);

    TestClock::now() += 1500;
    result = query (host, 1);
    EXPECT_TRUE (processor.hostPlaying); // still set: the host says it plays
    EXPECT_FALSE ((bool) result[1]);
    EXPECT_EQ ((int) result[2], 0);

    // Stopped for more than 200 ms without a position: the last reading stays.
    host.playHead.available = false;
    result = query (host, 1);
    EXPECT_TRUE (processor.positionValid);
    EXPECT_DOUBLE_EQ ((double) result[0], 96000.0 / 48000.0);
}

TEST (ProcessorQueries, ThePlacementModelIsHandedOverOnlyWhenTheEditorHasNotHadIt)
{
    ProcessorHarness host;
    auto& processor = host.processor();

    // A side that has never been placed (the first side is placed at construction).
    host.setNumSides (2);
    processor.engine.lathe.selectedSide = 1;
    auto* side = processor.engine.lathe.selectedModel();
    ASSERT_NE (side, nullptr);

    // Before the first refresh: void, and the editor is taken to hold nothing.
    ASSERT_FALSE (side->hasFinishedPlacement());
    static const int stale = 0;
    processor.lastPlacementModel = &stale;
    EXPECT_TRUE (query (host, 2).isVoid());
    EXPECT_EQ (processor.lastPlacementModel, nullptr);

    host.prepare (48000.0, 256);
    {
        // Ten seconds of side to place, placed here rather than by the refresh thread.
        const juce::ScopedLock callbackLock (processor.getCallbackLock());
        const juce::ScopedLock processorLock (processor.getProcessorMutex());
        processor.engine.setDiscSpeed (100.0 / 3.0, 0.5, 0, 480000, 48000.0);
        side->live.dirty = true;
        side->refresh();
    }
    ASSERT_TRUE (side->hasFinishedPlacement());

    const auto first = query (host, 2);
    ASSERT_TRUE (first.isObject());
    EXPECT_EQ (processor.lastPlacementModel, first.getObject());
    EXPECT_TRUE (query (host, 2).isVoid());

    // A new editor gets the same model once more.
    std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor()).reset();
    EXPECT_EQ (query (host, 2).getObject(), first.getObject());

    const auto snapshot = query (host, 3);
    ASSERT_TRUE (snapshot.isObject());
    const auto* buffer = dynamic_cast<GrooveBuffer::Buffer*> (snapshot.getObject());
    ASSERT_NE (buffer, nullptr);
    EXPECT_EQ (buffer->seed, processor.seed);
    EXPECT_FALSE (buffer->statisticsDone);
}

TEST (ProcessorQueries, DiscGeometryReadsTheSelectedSide)
{
    ProcessorHarness host;
    host.prepare (48000.0, 256);
    auto& processor = host.processor();
    auto& lathe = processor.engine.lathe;
    auto* side = lathe.selectedModel();
    ASSERT_NE (side, nullptr);
    side->outerRadius = 0.146;
    side->innerRadius = 0.06;

    for (const auto& [position, radius] : { std::pair { 0.0, 0.146 }, std::pair { 100.0, 0.06 } })
    {
        host.parameter (ParamIndex::HostPlayheadDiscPos).setValue (position);
        EXPECT_NEAR ((double) query (host, 21), radius, 1.0e-15) << position;
    }

    side->samplesPerRevolution = 1000.0;
    lathe.freePosition = 1500;
    EXPECT_DOUBLE_EQ ((double) query (host, 22), 180.0);
    side->samplesPerRevolution = 0.0; // a side never configured
    EXPECT_DOUBLE_EQ ((double) query (host, 22), 0.0);

    // Following the host, the free-running readings stand at 0.
    lathe.playheadMode = 0;
    lathe.sideUsage = 0.5;
    lathe.spanSeconds = 900.0;
    lathe.pitchComputer.radius = -0.1;
    EXPECT_EQ ((double) query (host, 23), 0.0);
    EXPECT_EQ ((double) query (host, 24), 0.0);
    const auto position = query (host, 25);
    EXPECT_TRUE (position.isInt64());
    EXPECT_EQ ((juce::int64) position, 0);

    // Free running: t = position × (outer − free radius) / |radius|, by the factor.
    lathe.playheadMode = 1;
    lathe.freeRadius = 0.046;
    lathe.freePosition = 8000;
    EXPECT_EQ ((double) query (host, 23), 0.5);
    EXPECT_EQ ((double) query (host, 24), 900.0);
    const auto t = (juce::int64) (8000.0 * ((0.146 - 0.046) / 0.1));
    EXPECT_EQ ((juce::int64) query (host, 25), t / (juce::int64) processor.engine.oversamplingFactor);
    EXPECT_NEAR ((double) t, 8000.0, 1.0);
}

TEST (ProcessorQueries, SidesInSingleSideModeAreAnEmptyListAndTheLatheSwitchedOffHasAFullPreview)
{
    ProcessorHarness host;
    host.prepare (48000.0, 256);
    auto& processor = host.processor();

    processor.singleSideMode = true;
    const auto spans = query (host, 6);
    ASSERT_TRUE (spans.isArray());
    EXPECT_EQ (spans.size(), 0);

    processor.singleSideMode = false;
    EXPECT_EQ (query (host, 6).size(), 2 * (int) processor.engine.lathe.sides.size());

    auto& pitchComputer = processor.engine.lathe.pitchComputer;
    pitchComputer.previewLength = 400;
    pitchComputer.previewFill = 100;
    processor.engine.latheRamp.closing = false;
    EXPECT_DOUBLE_EQ ((double) query (host, 4), 0.25);
    processor.engine.latheRamp.closing = true; // LatheActive Off
    EXPECT_DOUBLE_EQ ((double) query (host, 4), 1.0);
}
