#pragma once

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
