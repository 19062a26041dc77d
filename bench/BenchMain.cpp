/*
 * Runs the benchmarks, or a single probe when the first argument is one of the probe flags, and
 * exits with its status. In a benchmark run the reporter stores CPU times as results arrive, then
 * pairs them by name once all are in.
 */
#include "ConstructionProbe.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
// Prints the console table and, at the end, the ratio of every benchmark to its floor: a
// benchmark "nameFloor/args" is the floor of "name/args" (both run in the same process, so
// that machine load affects both alike).
class FloorRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        // Aggregates, failed runs and runs without iterations stay out; a repeated name keeps its
        // last time.
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && ! run.error_occurred)
                cpuTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();

        ConsoleReporter::ReportRuns (runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        bool header = false;

        for (const auto& [name, time] : cpuTimes)
        {
            const auto slash = name.find ('/');
            // "monoConvolverPerSample/2304" splits into "monoConvolverPerSample" and "/2304", so
            // its floor is "monoConvolverPerSampleFloor/2304". A floor looks for "FloorFloor",
            // finds none and gets no row.
            const std::string base = name.substr (0, slash), rest = slash == std::string::npos ? "" : name.substr (slash);
            const auto floor = cpuTimes.find (base + "Floor" + rest);

            if (floor == cpuTimes.end() || floor->second <= 0.0)
                continue;

            if (! header)
                std::printf ("\n%-50s %10s\n", "benchmark / its floor", "ratio");
            header = true;
            // The times are in each run's own unit, so a benchmark and its floor must share one;
            // 30 over 20 prints 1.50.
            std::printf ("%-50s %10.2f\n", name.c_str(), time / floor->second);
        }
    }

private:
    std::map<std::string, double> cpuTimes;
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Probes are matched before the benchmark library parses the arguments, which would reject
    // their flags as unrecognized.
    if (argc > 1 && std::strcmp (argv[1], constructionProbeFlag) == 0)
        return printConstructionCpu (argc > 2 ? std::atoi (argv[2]) : 4);
    if (argc > 3 && std::strcmp (argv[1], instanceMemoryProbeFlag) == 0)
        return printInstanceMemory (std::atof (argv[2]), std::atoi (argv[3]));
    if (argc > 2 && std::strcmp (argv[1], sessionProbeFlag) == 0)
        return printFirstRestoreAndSave (argv[2]);

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    FloorRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
