// A side's values going round between the live parameters and its entry, and a side's model and
// level track configured from the entry or, in single-side mode, from the live named texts.

#include "processor/ParameterTable.h"
#include "processor/TimeText.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <vector>

namespace
{
/** Records which parameters reach the handler and applies none. */
struct HandlerRecorder : ZemOrvaneTwAudioProcessor
{
    using ZemOrvaneTwAudioProcessor::ZemOrvaneTwAudioProcessor;

    void parameterChanged (int index) override { handled.insert (index); }

    std::set<int> handled;
};

std::vector<float> livePerSideValues (testsupport::BasicProcessorHarness<HandlerRecorder>& harness)
{
    std::vector<float> values;
    for (const int index : perSideParameterIndices)
        values.push_back (harness.parameter (index).getNormalisedValue());
    return values;
}

/** A processor prepared at 48 kHz whose side list holds one side. */
struct OneListedSide
{
    OneListedSide()
    {
        harness.prepare (48000.0, 256);
        harness->singleSideMode = false;
        harness->discSides.resize (1);
    }

    testsupport::ProcessorHarness harness;
};

juce::MemoryBlock floats (const std::vector<float>& values)
{
    return { values.data(), values.size() * sizeof (float) };
}
} // namespace

TEST (DiscSideModel, StoringAndReloadingASideKeepsEveryValueAndHandsAllOfThemToTheHandler)
{
    testsupport::BasicProcessorHarness<HandlerRecorder> harness;
    auto& processor = harness.processor();
    processor.singleSideMode = false;
    processor.selectedSideIndex = 0;
    harness.setValue (ParamIndex::LandUM, 41.0);
    harness.setValue (ParamIndex::LatheGain, -2.5);
    harness.setValue (ParamIndex::DiscSpeedRPM, 1.0);
    const auto before = livePerSideValues (harness);

    processor.saveSideValues();
    processor.handled.clear();
    processor.applySideValues();

    // Unchanged values too: the engine takes the side's values whatever it held before.
    EXPECT_EQ (livePerSideValues (harness), before);
    for (const int index : perSideParameterIndices)
        EXPECT_EQ (processor.handled.count (index), 1u) << index;
    EXPECT_EQ (perSideParameterIndices.size(), 42u);
}

TEST (DiscSideModel, TheLevelTrackHasOneSlotPerThreeSecondsOfTheBoundedSpan)
{
    OneListedSide side;
    auto& processor = side.harness.processor();

    const struct
    {
        double begin, end;
        size_t slots;
    } cases[] = {
        { 0.0, 600.0, 200 },
        { 10.0, 610.0, 200 },
        { 0.0, 2.0, 0 },
        { 0.0, 2.999, 0 },
        { 0.0, 3.0, 1 },
        { 5.0, 1.0, 0 },      // an end before the begin spans nothing
        { 0.0, 1.0e9, 2400 }, // the longest side: two hours
        { 1.0e7 - 30.0, 1.0e7 + 600.0, 10 }, // no end after the latest begin
    };

    for (const auto& c : cases)
    {
        processor.discSides[0].begin = c.begin;
        processor.discSides[0].end = c.end;
        processor.configureSideModel ({}, 0);
        const auto& track = processor.engine.levelRecorders[0];
        EXPECT_EQ (track.slots.size(), c.slots) << c.begin << " .. " << c.end;
        EXPECT_EQ (track.startSample, (std::int64_t) (c.begin * 48000.0)) << c.begin;
    }

    // In single-side mode the live named texts give the span.
    processor.singleSideMode = true;
    processor.getParamController().setNamedValues ({ { NamedValueKey::projectBeginTime, formatTimeText (60.0) },
                                                     { NamedValueKey::projectEndTime, formatTimeText (660.0) } },
                                                   false);
    processor.configureSideModel ({}, 0);
    EXPECT_EQ (processor.engine.levelRecorders[0].slots.size(), 200u);
    EXPECT_EQ (processor.engine.levelRecorders[0].startSample, 60 * 48000);
}

TEST (DiscSideModel, ASlotOfSixMinusOnesStaysUnwrittenAndAnyOtherSlotIsWrittenAndCurrent)
{
    OneListedSide side;
    auto& processor = side.harness.processor();
    processor.discSides[0].end = 60.0;

    processor.configureSideModel (floats ({ 0.5f, 0.5f, 0.25f, 0.25f, 3.0f, 2.0f,      // a slot
                                            -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f,  // unwritten
                                            -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, 0.0f }), // written
                                  0);

    const auto& live = processor.engine.lathe.sides[0]->live;
    EXPECT_EQ (live.writtenCount, 2);
    const bool written[] { true, false, true, false };
    for (size_t slot = 0; slot < std::size (written); ++slot)
    {
        EXPECT_EQ ((bool) live.writtenSlots[slot], written[slot]) << slot;
        EXPECT_EQ ((bool) live.currentSlots[slot], written[slot]) << slot;
    }
    EXPECT_TRUE (live.hasCurrent.load());
    EXPECT_DOUBLE_EQ (live.sums[5], 2.0);
}
