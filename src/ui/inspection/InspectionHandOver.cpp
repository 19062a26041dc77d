/*
 * Turns a side's groove records into coarse records, and those into a normalised four-channel
 * waveform. makeCoarseRecords() works out excursion, width, velocity and land for each groove
 * record; makeStatisticsWaveform() takes that vector, puts one statistic in each channel and
 * divides it by its peak. The divisors go back to the caller, since multiplying a sample by its
 * channel's divisor gives the real value again.
 */
#include "ui/inspection/InspectionHandOver.h"

#include <cmath>

std::vector<CoarseRecord> makeCoarseRecords (const CoarsePlacementModel& model, double rpm)
{
    const auto count = (std::size_t) juce::jlimit<std::int64_t> (0, (std::int64_t) model.records.size(), model.recordCount);
    // At 45 rpm a turn has floor(60 / 45 * 195 + 0.5) = 260 records. A speed that is zero,
    // negative or not finite gives 0, which sets each land to -1 below.
    const auto perTurn = rpm > 0.0 && std::isfinite (rpm) ? (std::size_t) std::floor (60.0 / rpm * coarseRecordsPerSecond + 0.5)
                                                          : (std::size_t) 0;

    // The edges of a record at the surface: the groove's half width around its displaced sides.
    const auto halfWidth = [] (const GrooveRecord& g) { return g.negHalfWidth + g.verticalMin; };
    // halfWidth() is negative for a groove that has width, so adding it moves inwards and
    // subtracting it moves outwards.
    const auto innerEdge = [&] (const GrooveRecord& g) { return g.radius + g.lateralMin + halfWidth (g); };
    const auto outerEdge = [&] (const GrooveRecord& g) { return g.radius + g.lateralMax - halfWidth (g); };

    std::vector<CoarseRecord> records (count);
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto& g = model.records[i];
        auto& r = records[i];
        r.radius = g.radius;
        r.innerExcursion = g.lateralMin;
        r.outerExcursion = g.lateralMax;
        r.grooveWidth = -2.0 * halfWidth (g);
        r.velocity = g.velocity;
        if (perTurn == 0)
            r.land = -1.0;
        else if (i >= perTurn)
            r.land = innerEdge (model.records[i - perTurn]) - outerEdge (g);
        else if (i + perTurn < count)
            r.land = innerEdge (g) - outerEdge (model.records[i + perTurn]);
        else
            r.land = -1.0;
    }
    return records;
}

juce::AudioBuffer<float> makeStatisticsWaveform (const std::vector<CoarseRecord>& records,
                                                 std::array<float, numStatisticCategories>& normalisers)
{
    const int n = (int) records.size();
    juce::AudioBuffer<float> buffer (numStatisticCategories, n);
    for (int i = 0; i < n; ++i)
    {
        const auto& r = records[(std::size_t) i];
        buffer.setSample (0, i, (float) std::max (std::abs (r.innerExcursion), std::abs (r.outerExcursion)));
        buffer.setSample (1, i, (float) r.grooveWidth);
        buffer.setSample (2, i, (float) r.velocity);
        buffer.setSample (3, i, (float) r.land);
    }
    for (int c = 0; c < numStatisticCategories; ++c)
    {
        const auto peak = n > 0 ? buffer.getMagnitude (c, 0, n) : 0.0f;
        normalisers[(std::size_t) c] = peak > 0.0f ? peak : 1.0f;
        buffer.applyGain (c, 0, n, 1.0f / normalisers[(std::size_t) c]);
    }
    return buffer;
}
