#include "support/TemporaryFolder.h"
#include "ui/framework/PlatformServices.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
/** Puts a stand-in "xdg-open" that writes its arguments, one a line, into a file first on the
    PATH for the test's span. */
struct RecordingOpener
{
    testsupport::TemporaryFolder folder;
    juce::File record = folder.file ("arguments.txt");
    juce::String previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});

    RecordingOpener()
    {
        const auto script = folder.file ("xdg-open");
        script.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record.getFullPathName() + ".part'\nmv '"
                                + record.getFullPathName() + ".part' '" + record.getFullPathName() + "'\n",
                                false, false, "\n");
        script.setExecutePermission (true);
        setenv ("PATH", (folder.get().getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    }

    ~RecordingOpener() { setenv ("PATH", previousPath.toRawUTF8(), 1); }

    juce::String arguments()
    {
        for (int i = 0; i < 500 && ! record.existsAsFile(); ++i)
            juce::Thread::sleep (10);
        return record.loadFileAsString();
    }
};
} // namespace

TEST (PlatformServices, AddressesReachTheOpenerAsOneArgumentWithoutAShell)
{
    RecordingOpener opener;
    auto& services = PlatformServices::system();

    const juce::String address = "https://example.invalid/a b?p=ZEM Orvane&x=$(touch " + opener.folder.file ("pwned").getFullPathName() + ");`id`";
    ASSERT_TRUE (services.openAddress (address));
    EXPECT_EQ (opener.arguments(), address + "\n");
    EXPECT_FALSE (opener.folder.file ("pwned").exists());

    // An address the opener would read as an option, and an empty one, are refused.
    EXPECT_FALSE (services.openAddress ("--version"));
    EXPECT_FALSE (services.openAddress ({}));
}
