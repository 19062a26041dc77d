#pragma once

#include "support/TemporaryFolder.h"

#include <juce_core/juce_core.h>

namespace testsupport
{
struct HostRun
{
    int exitCode = -1;
    juce::String errorOutput;
};

/** Runs the built headless host with `arguments` as a user would and collects its standard
    error and exit status. The host's processor reads and writes the maker's configuration files
    under the home folder; a temporary one keeps the user's files out of reach. */
inline HostRun runHost (const juce::StringArray& arguments)
{
    static const TemporaryFolder home;
    juce::StringArray command { "env", "HOME=" + home.get().getFullPathName(), ORVANE_HOST_EXECUTABLE };
    command.addArray (arguments);

    juce::ChildProcess child;
    if (! child.start (command, juce::ChildProcess::wantStdErr))
        return {};

    HostRun run;
    run.errorOutput = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    run.exitCode = (int) child.getExitCode();
    return run;
}
} // namespace testsupport
