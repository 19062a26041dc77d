#include "support/TemporaryFolder.h"
#include "ui/framework/PlatformServices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <csignal>
#include <pwd.h>
#include <unistd.h>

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

/** Threads of this process now. */
int threadCount()
{
    int count = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
        count += entry.isDirectory() ? 1 : 0;
    return count;
}
} // namespace

TEST (PlatformServices, AddressesReachTheOpenerAsOneArgumentAsTheyAre)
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

TEST (PlatformServices, AnOpenerThatKeepsRunningLeavesNoThreadOrChildOfOurs)
{
    // A host may unload the plug-in while the browser it started still runs: nothing of the
    // plug-in may be left waiting for it.
    RecordingOpener opener;
    const auto script = opener.folder.file ("xdg-open");
    // The process id goes in whole: the record is read as soon as it exists.
    const auto record = opener.record.getFullPathName();
    ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\necho $$ > '" + record + ".part'\nmv '" + record + ".part' '" + record + "'\nexec sleep 30\n",
                                         false, false, "\n"));
    ASSERT_TRUE (script.setExecutePermission (true));

    const int threadsBefore = threadCount();
    ASSERT_TRUE (PlatformServices::system().openAddress ("https://example.invalid/"));
    const int openerProcess = opener.arguments().trim().getIntValue();
    ASSERT_GT (openerProcess, 0);

    EXPECT_EQ (threadCount(), threadsBefore);
    EXPECT_NE (juce::File ("/proc/" + juce::String (openerProcess) + "/stat").loadFileAsString().fromFirstOccurrenceOf (") ", false, false).fromFirstOccurrenceOf (" ", false, false).getIntValue(), (int) getpid())
        << "the opener is not our child";
    kill (openerProcess, SIGTERM);

    // A program that is not there is said to have failed.
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    setenv ("PATH", opener.folder.file ("empty").getFullPathName().toRawUTF8(), 1);
    EXPECT_FALSE (PlatformServices::system().openAddress ("https://example.invalid/"));
    setenv ("PATH", path.toRawUTF8(), 1);
}

TEST (PlatformServices, AccountsAndFoldersAreTheSystemsOwn)
{
    auto& services = PlatformServices::system();
    const auto* account = getpwuid (getuid());
    ASSERT_NE (account, nullptr);
    EXPECT_EQ (services.currentUserId(), getuid());
    EXPECT_EQ (services.accountName (getuid()), juce::String::fromUTF8 (account->pw_name));
    EXPECT_EQ (services.accountName (3999999999u), juce::String());

    const auto comment = juce::String::fromUTF8 (account->pw_gecos).upToFirstOccurrenceOf (",", false, false).trim();
    EXPECT_EQ (services.fullUserName(), comment.isNotEmpty() ? comment : juce::String::fromUTF8 (account->pw_name));

    testsupport::TemporaryFolder folder;
    EXPECT_EQ (services.ownerOf (folder.get()), std::optional<uid_t> (getuid()));
    EXPECT_EQ (services.ownerOf (folder.file ("missing")), std::nullopt);
    EXPECT_TRUE (services.canWriteIn (folder.get()));
    EXPECT_FALSE (services.canWriteIn (folder.file ("missing")));
}
