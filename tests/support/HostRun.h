#pragma once

#include "support/TemporaryFolder.h"

#include <juce_core/juce_core.h>

namespace testsupport
{
struct HostRun
{
    int exitCode = -1;
    juce::String errorOutput;
    /** Filled instead of errorOutput when the run reads the standard output. */
    juce::String standardOutput;
};

/** The home folder the host runs with: its processor reads and writes the maker's
    configuration files there, and a temporary one keeps the user's files out of reach. */
inline const juce::File& hostHome()
{
    static const TemporaryFolder home;
    return home.get();
}

/** Runs the built headless host with `arguments` as a user would and collects its standard
    error (or its standard output) and exit status. */
inline HostRun runHost (const juce::StringArray& arguments, bool readStandardOutput = false)
{
    juce::StringArray command { "env", "HOME=" + hostHome().getFullPathName(), ORVANE_HOST_EXECUTABLE };
    command.addArray (arguments);

    juce::ChildProcess child;
    if (! child.start (command, readStandardOutput ? juce::ChildProcess::wantStdOut : juce::ChildProcess::wantStdErr))
        return {};

    HostRun run;
    (readStandardOutput ? run.standardOutput : run.errorOutput) = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    run.exitCode = (int) child.getExitCode();
    return run;
}
} // namespace testsupport
