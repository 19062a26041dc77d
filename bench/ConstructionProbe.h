#pragma once

/** Run by the benchmark executable when started with constructionProbeFlag: constructs
    `instances` processors one after another in this fresh process, as a host opening a session
    does, prints the CPU milliseconds of each construction on one line and returns the exit
    status. */
int printConstructionCpu (int instances);

/** The command-line flag that runs printConstructionCpu() instead of the benchmarks. */
inline constexpr const char* constructionProbeFlag = "--construction-probe";
