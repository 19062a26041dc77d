/*
 * Checks how a configuration write treats the file it replaces: its permissions, a symbolic link
 * in its place, write protection, and the lock that keeps updates apart. Some tests go through
 * ConfigStore::setConfigValue, others call replaceFileContent and FileUpdateLock directly, and the
 * outcome is read back from the file system. The fixture creates the data folder up front, because
 * tests place files there before the store has written anything.
 */
#include "framework/config/ConfigStore.h"
#include "framework/config/FileUpdate.h"
#include "support/ScopedDataFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace
{
const juce::String configName ("ZEM Orvane.conf");

int modeOf (const juce::File& file) { return filePermissions (file, -1); }

// Uses lstat because stat would follow the link and describe its target. A path that does not
// exist counts as no link.
bool isLink (const juce::File& file)
{
    struct stat info;
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
}

struct FileUpdateFixture : ::testing::Test
{
    FileUpdateFixture() { data.folder().createDirectory(); }

    juce::File config() const { return data.file (configName); }

    testsupport::ScopedDataFolder data;
    ConfigStore store { configName };
};
} // namespace

TEST_F (FileUpdateFixture, APrivateConfigurationFileStaysPrivate)
{
    ASSERT_TRUE (config().replaceWithText ("<Quorvane/>"));
    ASSERT_EQ (::chmod (config().getFullPathName().toRawUTF8(), 0600), 0);

    EXPECT_TRUE (store.setConfigValue ("ui_scale", "scale", "1.5"));
    EXPECT_EQ (modeOf (config()), 0600);
    EXPECT_TRUE (config().loadFileAsString().contains ("scale=\"1.5\""));

    // An unreadable private file is kept as a copy just as private.
    ASSERT_TRUE (config().replaceWithText ("<Quorvane><broken"));
    ASSERT_EQ (::chmod (config().getFullPathName().toRawUTF8(), 0600), 0);
    // Forgets the document from the first write, so that the store has to face the broken text.
    ConfigStore::releaseDocument();
    EXPECT_TRUE (store.setConfigValue ("ui_scale", "scale", "2.0"));
    EXPECT_EQ (modeOf (data.file (configName + ".unreadable")), 0600);
    EXPECT_EQ (modeOf (config()), 0600);
}

TEST_F (FileUpdateFixture, ALinkedConfigurationFileIsWrittenThroughItsLink)
{
    const auto elsewhere = data.applicationData().getChildFile ("dotfiles/zem.conf");
    ASSERT_TRUE (elsewhere.getParentDirectory().createDirectory());
    ASSERT_TRUE (elsewhere.replaceWithText ("<Quorvane><kept a=\"1\"/></Quorvane>"));
    // The system resolves this relative target from the folder that holds the link. A writer that
    // resolved it from the working directory would miss the file.
    ASSERT_EQ (::symlink ("../dotfiles/zem.conf", config().getFullPathName().toRawUTF8()), 0);

    EXPECT_TRUE (store.setConfigValue ("ui_scale", "scale", "1.5"));
    // Renaming a new file over the link's own path would turn it into a regular file and leave the
    // target with its old content.
    EXPECT_TRUE (isLink (config())) << "the link stays a link";
    EXPECT_TRUE (elsewhere.loadFileAsString().contains ("scale=\"1.5\""));
    EXPECT_TRUE (elsewhere.loadFileAsString().contains ("<kept a=\"1\"/>"));

    // A link whose target does not exist yet creates the target.
    ASSERT_TRUE (elsewhere.deleteFile());
    ConfigStore::releaseDocument();
    EXPECT_TRUE (store.setConfigValue ("ui_scale", "scale", "2.0"));
    EXPECT_TRUE (isLink (config()));
    EXPECT_TRUE (elsewhere.loadFileAsString().contains ("scale=\"2.0\""));
}

TEST_F (FileUpdateFixture, AWriteProtectedFileOrAFolderIsNotReplaced)
{
    ASSERT_TRUE (config().replaceWithText ("<Quorvane><ui_scale scale=\"1.0\"/></Quorvane>"));
    ASSERT_EQ (::chmod (config().getFullPathName().toRawUTF8(), 0444), 0);

    EXPECT_FALSE (store.setConfigValue ("ui_scale", "scale", "1.5"));
    EXPECT_EQ (config().loadFileAsString(), "<Quorvane><ui_scale scale=\"1.0\"/></Quorvane>");
    EXPECT_EQ (modeOf (config()), 0444);

    const auto folder = data.file ("a folder");
    ASSERT_TRUE (folder.createDirectory());
    // Calls the replacement directly, since the store only ever names its configuration file.
    EXPECT_FALSE (replaceFileContent (folder, "x", 1));
    EXPECT_TRUE (folder.isDirectory());

    // Nothing is left behind by the refused writes.
    EXPECT_EQ (data.folder().getNumberOfChildFiles (juce::File::findFiles, "*.tmp"), 0);
}

TEST_F (FileUpdateFixture, NewFilesTakeTheirModeLessTheUmask)
{
    const auto file = data.file ("new.conf");
    ASSERT_TRUE (replaceFileContent (file, "abc", 3, 0600));
    EXPECT_EQ (modeOf (file), 0600);
    EXPECT_EQ (file.loadFileAsString(), "abc");

    // The umask can be read only by setting it, so it is set to 0 and put back at once. It applies
    // to the whole process.
    const auto mask = ::umask (0);
    ::umask (mask);
    const auto other = data.file ("other.conf");
    ASSERT_TRUE (replaceFileContent (other, "", 0));
    // Without a mode argument the file starts from 0666; a umask of 022, for example, leaves 0644.
    EXPECT_EQ (modeOf (other), 0666 & ~(int) mask);
    EXPECT_EQ (other.getSize(), 0);
}

TEST_F (FileUpdateFixture, TheUpdateLockIsReentrantButExcludesOtherThreads)
{
    std::atomic<int> attempt { 0 };
    // Starts as true so that the first check, which expects false, fails if the other thread never
    // stored its result.
    std::atomic<bool> lockedElsewhere { true };

    const auto tryFromAnotherThread = [&]
    {
        // Needs a thread of its own, as the holding thread would simply get the lock again. The
        // temporary lock ends with the statement, so a successful try leaves nothing held.
        std::thread other ([&] { lockedElsewhere = FileUpdateLock (config(), 50).isLocked(); });
        other.join();
        ++attempt;
    };

    {
        const FileUpdateLock outer (config());
        ASSERT_TRUE (outer.isLocked());
        {
            const FileUpdateLock inner (config());
            EXPECT_TRUE (inner.isLocked()) << "the holding thread takes it again";
        }
        // The inner lock has ended and the outer one has not: a lock that let go at the first
        // release would admit the other thread here.
        tryFromAnotherThread();
        EXPECT_FALSE (lockedElsewhere) << "still held after the inner lock ended";
    }

    tryFromAnotherThread();
    EXPECT_TRUE (lockedElsewhere) << "free once the outer lock ended";
    EXPECT_EQ (attempt, 2);
    // An empty File names no path, so there is nothing to lock.
    EXPECT_FALSE (FileUpdateLock (juce::File()).isLocked());
}
