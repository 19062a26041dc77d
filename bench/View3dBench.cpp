// Mesh builds of the 3D view.
#include "ui/view3d/DiscModel.h"
#include "ui/view3d/GrooveMesh.h"
#include "ui/view3d/ViewScale.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
/** 18 s of a groove cut at 176.4 kHz (the most the groove ring holds): a 1 kHz tone of 20 um
    swing on a spiral at 33 1/3 rpm. */
const std::vector<GroovePoint>& eighteenSecondsOfGroove()
{
    static const auto points = [] {
        constexpr double rate = 176400.0;
        const auto count = (std::size_t) (18.0 * rate);
        std::vector<GroovePoint> p (count);
        for (std::size_t j = 0; j < count; ++j)
        {
            const double t = (double) j / rate;
            const double centre = 0.14 - t * 0.0002;
            const double swing = 20e-6 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * t);
            p[j] = { centre - 30e-6 + swing, centre + 30e-6 + swing, t * (100.0 / 180.0), centre };
        }
        return p;
    }();
    return points;
}

// The groove mesh rebuilt at the automatic step of a zoom: sections, bytes built, time per build.
void grooveMeshRebuild (benchmark::State& state)
{
    const auto& points = eighteenSecondsOfGroove();
    const float zoom = (float) state.range (0);
    const int step = ViewScale::automaticStepFor (false, zoom, 16384.0f);
    std::vector<StandardVertex> vertices;
    std::vector<std::uint32_t> indices;
    for (auto _ : state)
    {
        std::vector<StandardVertex>().swap (vertices);
        std::vector<std::uint32_t>().swap (indices);
        groovemesh::build (points.data(), points.size(), step, vertices, indices);
        benchmark::DoNotOptimize (indices.data());
    }
    state.counters["step"] = step;
    state.counters["vertices"] = (double) vertices.size();
    state.counters["MB published"] = (double) (vertices.size() * sizeof (StandardVertex) + indices.size() * 4) / 1.0e6;
}
BENCHMARK (grooveMeshRebuild)->Arg (32)->Arg (700)->Arg (16384)->Unit (benchmark::kMillisecond);
} // namespace

namespace
{
// The coarse disc mesh of a whole side: 1, 5 and 20 minutes of records at 33 1/3 rpm.
void coarseMeshBuild (benchmark::State& state)
{
    const auto count = (std::size_t) state.range (0);
    const double recordsPerTurn = 60.0 / 33.333333333333336 * coarseRecordsPerSecond;
    std::vector<CoarseRecord> records (count);
    for (std::size_t j = 0; j < count; ++j)
    {
        const double swing = 20e-6 * std::sin ((double) j * 0.05);
        records[j] = { 0.145 - 0.00009 * (double) j / recordsPerTurn, swing, swing, 60e-6, 0.1, 30e-6 };
    }
    std::vector<CoarseVertex> vertices;
    std::vector<std::uint32_t> indices;
    for (auto _ : state)
    {
        std::vector<CoarseVertex>().swap (vertices);
        std::vector<std::uint32_t>().swap (indices);
        discmodel::buildCoarseMesh (records, recordsPerTurn, 2, vertices, indices);
        benchmark::DoNotOptimize (indices.data());
    }
    state.counters["indices"] = (double) indices.size();
    state.counters["MB published"] = (double) (vertices.size() * sizeof (CoarseVertex) + indices.size() * 4) / 1.0e6;
}
BENCHMARK (coarseMeshBuild)->Arg (11700)->Arg (58500)->Arg (234000)->Unit (benchmark::kMillisecond);
} // namespace
