#pragma once

#include <juce_core/juce_core.h>

namespace testsupport
{
/** Debian's Chromium, or none when it is not installed (scripts/setup installs it). */
inline juce::File findChromium()
{
    for (const char* path : { "/usr/bin/chromium", "/usr/bin/chromium-browser" })
        if (juce::File (path).existsAsFile())
            return juce::File (path);
    return {};
}

/** Runs the browser headless on a page; returns its standard output. Its complaints about the
    missing D-Bus go to the standard error and are no failure. One start takes seconds. */
inline juce::String runHeadless (const juce::File& chromium, const juce::File& profile, const juce::StringArray& options,
                                 const juce::File& page)
{
    juce::StringArray arguments { chromium.getFullPathName(), "--headless", "--no-sandbox", "--disable-gpu",
                                  "--user-data-dir=" + profile.getFullPathName() };
    arguments.addArray (options);
    arguments.add (juce::URL (page).toString (false));

    juce::ChildProcess process;
    if (! process.start (arguments, juce::ChildProcess::wantStdOut))
        return {};
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return output;
}
} // namespace testsupport
