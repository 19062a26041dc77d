#include "dsp/DelayLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<double> run (DelayLine& line, const std::vector<double>& input)
{
    std::vector<double> output;
    for (double x : input)
        output.push_back (line.process (x));
    return output;
}
} // namespace

TEST (DelayLine, EmptyLinePassesSamplesThroughAndFiveSamplesDelayByFive)
{
    DelayLine line;
    EXPECT_EQ (run (line, { 1.0, -2.0, 3.0 }), (std::vector<double> { 1.0, -2.0, 3.0 }));

    line.resize (5, 0.0, 0.0, 0.0);
    ASSERT_EQ (line.getLength(), 5u);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (line.getSamples()) % 16, 0u);
    EXPECT_EQ (run (line, { 1, 2, 3, 4, 5, 6, 7, 8 }), (std::vector<double> { 0, 0, 0, 0, 0, 1, 2, 3 }));

    // Back to length 0: the buffer goes and samples pass through again.
    line.resize (0, 0.0, 0.0, 0.0);
    EXPECT_EQ (line.getSamples(), nullptr);
    EXPECT_EQ (run (line, { 9.0 }), (std::vector<double> { 9.0 }));
}

TEST (DelayLine, ResizingKeepsTheNewestSamples)
{
    // Four samples in flight (1 .. 4, after 10 .. 13 have left), then the line grows to 6.
    DelayLine line;
    line.resize (4, 0.0, 0.0, 0.0);
    run (line, { 10, 11, 12, 13, 0 });
    run (line, { 1, 2, 3, 4 }); // the ring holds 4, 1, 2, 3 with the write index at 1
    line.resize (6, 0.0, 0.0, -1.0);
    EXPECT_EQ (line.getWriteIndex(), 0u);
    EXPECT_EQ (run (line, { 5, 6, 7, 8, 9, 10, 11, 12 }), (std::vector<double> { -1, -1, 1, 2, 3, 4, 5, 6 }));

    // Shrinking from 6 to 4 drops the two oldest samples (7 and 8); the newest four follow.
    line.resize (4, 0.0, 0.0, -1.0);
    EXPECT_EQ (run (line, { 13, 14, 15, 16, 17 }), (std::vector<double> { 9, 10, 11, 12, 13 }));
}

TEST (DelayLine, ALineBuiltBeforehandTakesTheHistoryAResizeWouldKeep)
{
    // The course above, with each new length built beforehand (holding other samples) and taking
    // the line's history before it replaces it: the same samples come out.
    DelayLine line;
    line.resize (4, 0.0, 0.0, 0.0);
    run (line, { 10, 11, 12, 13, 0 });
    run (line, { 1, 2, 3, 4 });

    DelayLine longer;
    longer.resize (6, 0.0, 0.0, 0.0);
    run (longer, { 99, 98, 97 });
    longer.takeHistoryOf (line, -1.0);
    EXPECT_EQ (longer.getWriteIndex(), 0u);
    EXPECT_EQ (run (longer, { 5, 6, 7, 8, 9, 10, 11, 12 }), (std::vector<double> { -1, -1, 1, 2, 3, 4, 5, 6 }));

    DelayLine shorter;
    shorter.resize (4, 0.0, 0.0, 7.0);
    shorter.takeHistoryOf (longer, -1.0);
    EXPECT_EQ (run (shorter, { 13, 14, 15, 16, 17 }), (std::vector<double> { 9, 10, 11, 12, 13 }));

    // From a line of no length only the fill is taken.
    DelayLine none, fresh;
    fresh.resize (3, 0.0, 0.0, 0.0);
    fresh.takeHistoryOf (none, 2.0);
    EXPECT_EQ (run (fresh, { 1, 2, 3, 4 }), (std::vector<double> { 2, 2, 2, 1 }));
}

TEST (DelayLine, ReservedRoomTakesEveryLengthWithinItInPlaceAndKeepsTheNewestSamples)
{
    // The same course as above on a line with room for 20: no new array at any length, also at
    // length 0, and the same samples come out.
    DelayLine line;
    line.resize (4, 0.0, 0.0, 0.0);
    run (line, { 10, 11, 12, 13, 0 });
    line.reserve (20);
    EXPECT_EQ (line.getCapacity(), 24u);
    EXPECT_EQ (line.getLength(), 4u);
    const double* room = line.getSamples();
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (room) % 16, 0u);

    run (line, { 1, 2, 3, 4 });
    line.resize (6, 0.0, 0.0, -1.0);
    EXPECT_EQ (line.getWriteIndex(), 0u);
    EXPECT_EQ (run (line, { 5, 6, 7, 8, 9, 10, 11, 12 }), (std::vector<double> { -1, -1, 1, 2, 3, 4, 5, 6 }));
    line.resize (4, 0.0, 0.0, -1.0);
    EXPECT_EQ (run (line, { 13, 14, 15, 16, 17 }), (std::vector<double> { 9, 10, 11, 12, 13 }));

    line.resize (0, 0.0, 0.0, 0.0);
    EXPECT_EQ (run (line, { 9.0 }), (std::vector<double> { 9.0 }));
    line.resize (24, 0.0, 0.0, 2.0);
    EXPECT_EQ (line.getSamples(), room);
    EXPECT_EQ (line.process (0.0), 2.0);

    // Beyond the room the line grows as any line does.
    line.resize (25, 0.0, 0.0, 0.0);
    EXPECT_EQ (line.getLength(), 25u);
    EXPECT_GE (line.getCapacity(), 25u);
}

TEST (DelayLine, LengthInSecondsIsRoundedUpPlusExtraAndARepeatKeepsTheContents)
{
    DelayLine line;
    line.resize (3, 0.01, 44100.0, 0.0);
    EXPECT_EQ (line.getLength(), 444u);

    line.process (7.0);
    line.resize (3, 0.01, 44100.0, 5.0);
    EXPECT_EQ (line.getWriteIndex(), 1u);
    EXPECT_EQ (line.getSamples()[0], 7.0);

    line.resize (0, 0.0001, 44100.0, 0.0); // 4.41 samples round up
    EXPECT_EQ (line.getLength(), 5u);
    line.resize (2, -1.0, 44100.0, 0.0); // no negative durations
    EXPECT_EQ (line.getLength(), 2u);
}

TEST (DelayLine, ClearZeroesAndRestartsTheRing)
{
    DelayLine line;
    line.resize (3, 0.0, 0.0, 0.0);
    run (line, { 1, 2 });
    line.clear();
    EXPECT_EQ (line.getWriteIndex(), 0u);
    EXPECT_EQ (run (line, { 4, 5, 6, 7 }), (std::vector<double> { 0, 0, 0, 4 }));
}

TEST (StereoDelayLine, ChannelsAreDelayedTogetherAndFilledByChannel)
{
    StereoDelayLine line;
    resizeStereoDelay (line, 2, 0.0, 0.0, 0.0, 0.0);
    EXPECT_EQ (line.process ({ 1.0, -1.0 }), (StereoFrame { 0.0, 0.0 }));
    EXPECT_EQ (line.process ({ 2.0, -2.0 }), (StereoFrame { 0.0, 0.0 }));
    EXPECT_EQ (line.process ({ 3.0, -3.0 }), (StereoFrame { 1.0, -1.0 }));

    resizeStereoDelay (line, 4, 0.0, 0.0, 0.5, 0.25);
    EXPECT_EQ (line.process ({ 0.0, 0.0 }), (StereoFrame { 0.5, 0.25 }));
    EXPECT_EQ (line.process ({ 0.0, 0.0 }), (StereoFrame { 0.5, 0.25 }));
    EXPECT_EQ (line.process ({ 0.0, 0.0 }), (StereoFrame { 2.0, -2.0 }));
    EXPECT_EQ (line.process ({ 0.0, 0.0 }), (StereoFrame { 3.0, -3.0 }));
}
