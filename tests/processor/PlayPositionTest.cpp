#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

using testsupport::ProcessorHarness;
using testsupport::TestClock;

namespace
{
constexpr double rate = 48000.0;

/** A processor prepared at 48 kHz with sides A (10-20 s) and B (21-30 s), A shown. */
struct TwoSides
{
    TwoSides()
    {
        harness.setValue (ParamIndex::HostPlayHeadSync, 1.0);
        harness.prepare (rate, 512);
        auto& processor = harness.processor();
        processor.singleSideMode = false;
        processor.discSides.resize (2, processor.discSides[0]);
        processor.discSides[0].begin = 10.0;
        processor.discSides[0].end = 20.0;
        processor.discSides[1].begin = 21.0;
        processor.discSides[1].end = 30.0;
        processor.discSides[1].values[ParamIndex::LatheGain] = 0.9f;
        processor.selectedSideIndex = 0;
        processor.applySideValues(); // the named texts show side A's span
    }

    /** The side shown after a block that starts at `seconds` on a rolling host. */
    int sideAt (double seconds)
    {
        harness.playHead.samples = (juce::int64) (seconds * rate);
        harness.playHead.playing = true;
        harness->startBlockPosition (false);
        harness->finishBlockPosition (512);
        return harness->selectedSideIndex;
    }

    ProcessorHarness harness;
};
} // namespace

TEST (PlayPosition, TheFirstSideWhoseSpanBegunTwoSecondsEarlyHoldsThePositionIsSelected)
{
    TwoSides sides;
    EXPECT_EQ (sides.sideAt (7.9), 0); // before every span: the shown side stays
    EXPECT_EQ (sides.harness->lastAutoSide, -1);
    EXPECT_EQ (sides.sideAt (19.5), 0); // both spans hold it, A comes first
    EXPECT_EQ (sides.sideAt (20.5), 1); // only B's, half a second before it begins
    EXPECT_EQ (sides.harness.parameter (ParamIndex::LatheGain).getNormalisedValue(), 0.9f);
    EXPECT_EQ (sides.harness->engine.lathe.selectedSide, 1);

    // "side_selected" follows on the message thread.
    EXPECT_EQ (sides.harness->getSessionElement().getIntAttribute ("side_selected", -1), 0);
    sides.harness->storeSideSelection();
    EXPECT_EQ (sides.harness->getSessionElement().getIntAttribute ("side_selected", -1), 1);
}

TEST (PlayPosition, AManualSelectionStaysUntilThePositionEntersAnotherSidesSpan)
{
    TwoSides sides;
    EXPECT_EQ (sides.sideAt (12.0), 0);

    auto& processor = sides.harness.processor();
    processor.saveSideValues();
    processor.selectedSideIndex = 1;
    processor.applySideValues();

    EXPECT_EQ (sides.sideAt (15.0), 1);
    EXPECT_EQ (sides.sideAt (25.0), 1);
    EXPECT_EQ (sides.sideAt (15.0), 0);

    // A preparation forgets the last choice: the side of the position is chosen again.
    processor.selectedSideIndex = 1;
    sides.harness.prepare (rate, 512);
    EXPECT_EQ (sides.sideAt (15.0), 0);
}

TEST (PlayPosition, WithoutAHostPositionTheOwnCounterRunsFromZero)
{
    ProcessorHarness harness;
    harness.playHead.available = false;
    harness.prepare (rate, 256);

    for (const std::int64_t expected : { 0, 256, 512 })
    {
        const auto position = harness->startBlockPosition (false);
        EXPECT_EQ (position.samples, expected);
        EXPECT_TRUE (position.rolling);
        EXPECT_FALSE (harness->positionValid);
        harness->finishBlockPosition (256);
    }
    EXPECT_FALSE (harness->startBlockPosition (true).rolling);

    // ProcessorOnly: position 0 and the counter stands still.
    harness->processorOnly = true;
    harness->finishBlockPosition (256);
    EXPECT_EQ (harness->startBlockPosition (false).samples, 0);
    harness->processorOnly = false;
    EXPECT_EQ (harness->startBlockPosition (false).samples, 768);
}

TEST (PlayPosition, TheStandaloneRollsWithItsStreamWhereAStoppedHostTransportIsSilent)
{
    // JUCE's Standalone player gives a time and never "playing"; a host with a transport that
    // stands still gives the same. Only the Standalone's stream counts as a running transport.
    struct Case
    {
        juce::AudioProcessor::WrapperType madeAs;
        bool rolls;
    };
    for (const auto [madeAs, rolls] : { Case { juce::AudioProcessor::wrapperType_Standalone, true },
                                        Case { juce::AudioProcessor::wrapperType_VST3, false },
                                        Case { juce::AudioProcessor::wrapperType_LV2, false } })
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (madeAs));
        juce::AudioProcessor::setTypeOfNextNewPlugin (madeAs);
        ProcessorHarness harness;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        ASSERT_EQ (harness->wrapperType, madeAs);

        harness.playHead.playing = false;
        harness.prepare (rate, 256);
        for (const std::int64_t samples : { 0, 256, 512 })
        {
            harness.playHead.samples = samples;
            const auto position = harness->startBlockPosition (false);
            EXPECT_EQ (position.samples, samples);
            EXPECT_EQ (position.rolling, rolls);
            EXPECT_EQ (harness->hostPlaying, rolls);
            EXPECT_TRUE (harness->positionValid);
            harness->finishBlockPosition (256);
        }
        EXPECT_FALSE (harness->startBlockPosition (true).rolling) << "bypassed";

        harness.playHead.playing = true;
        EXPECT_TRUE (harness->startBlockPosition (false).rolling);
    }
}

TEST (PlayPosition, TheAutomatedTransportPlaysOnlyWhileItsPositionMoves)
{
    ProcessorHarness harness;
    harness.prepare (rate, 480);
    auto& processor = harness.processor();
    processor.automatedTransport = true;

    const auto moveTo = [&] (std::int64_t samples)
    {
        processor.automatedPosition = samples;
        processor.automatedChangeMs = TestClock::read();
    };

    moveTo (48000);
    auto position = processor.startBlockPosition (false);
    EXPECT_TRUE (position.rolling);
    EXPECT_EQ (position.samples, 48000);
    EXPECT_DOUBLE_EQ (processor.positionSeconds, 1.0);
    processor.finishBlockPosition (480);

    // Jitter within 0.1 s of the continuation is replaced by it; a larger jump relocates.
    moveTo (48000 + 480 + 4799);
    EXPECT_EQ (processor.startBlockPosition (false).samples, 48480);
    processor.finishBlockPosition (480);
    moveTo (53279 + 480 + 4800);
    EXPECT_EQ (processor.startBlockPosition (false).samples, 58559);
    processor.finishBlockPosition (480);

    // Standing still: not playing, at the automated position.
    position = processor.startBlockPosition (false);
    EXPECT_FALSE (position.rolling);
    EXPECT_FALSE (processor.hostPlaying);
    EXPECT_EQ (position.samples, 58559);
    processor.finishBlockPosition (480);

    // A move older than 100 ms does not play either.
    moveTo (60000);
    TestClock::now() += 100;
    EXPECT_FALSE (processor.startBlockPosition (false).rolling);
    TestClock::now() -= 100;
}
