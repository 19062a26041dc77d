#pragma once

#include <juce_core/juce_core.h>

namespace testsupport
{
/** A fresh folder under the system's temporary directory, deleted with everything in it.
    Its name is a UUID, so test processes that ctest runs in parallel never share one. */
class TemporaryFolder
{
public:
    TemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("orvane-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    const juce::File& get() const { return folder; }

private:
    juce::File folder;
    JUCE_DECLARE_NON_COPYABLE (TemporaryFolder)
};
} // namespace testsupport
