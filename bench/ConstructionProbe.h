#pragma once

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

/** Run by the benchmark executable when started with constructionProbeFlag: constructs
    `instances` processors one after another in this fresh process, as a host opening a session
    does, prints the CPU milliseconds of each construction on one line and returns the exit
    status. */
int printConstructionCpu (int instances);

/** The command-line flag that runs printConstructionCpu() instead of the benchmarks. */
inline constexpr const char* constructionProbeFlag = "--construction-probe";

/** Run by the benchmark executable when started with instanceMemoryProbeFlag, the host rate
    and the quality mode: measures one instance in this fresh process (see instanceMemory),
    prints its figures on one line and returns the exit status. */
int printInstanceMemory (double rate, int mode);

/** The command-line flag that runs printInstanceMemory() instead of the benchmarks. */
inline constexpr const char* instanceMemoryProbeFlag = "--instance-memory-probe";

/** Run by the benchmark executable when started with sessionProbeFlag and a state file: in this
    fresh process, prepares an instance as a user runs it and restores the state read from the
    file (a host's first restore when it opens a project), then saves it into a new block; prints
    on one line the calling thread's CPU ms, the wall ms and the process's CPU ms of the restore,
    then the same three of the save, and returns the exit status. */
int printFirstRestoreAndSave (const char* stateFile);

/** The command-line flag that runs printFirstRestoreAndSave() instead of the benchmarks. */
inline constexpr const char* sessionProbeFlag = "--session-probe";

/** Starts this executable again with `arguments` (a probe's flag and its values) and gives the
    `count` figures the probe prints on its line; nothing, the benchmark skipped with an error,
    when the probe does not start or prints another number of figures. */
inline juce::StringArray runProbe (benchmark::State& state, const juce::StringArray& arguments, int count)
{
    juce::StringArray command { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName() };
    command.addArray (arguments);
    juce::ChildProcess child;
    if (! child.start (command, juce::ChildProcess::wantStdOut))
    {
        state.SkipWithError ("the probe did not start");
        return {};
    }
    const auto figures = juce::StringArray::fromTokens (child.readAllProcessOutput().trim(), " ", "");
    if (figures.size() != count)
    {
        state.SkipWithError ("the probe printed no figures");
        return {};
    }
    return figures;
}
