// The check that the maker's folder can be written, run as the preferences page opens: probe,
// repair of the owner's write permission, a folder of another account, the last resort. The
// account and who may write are the fake platform's, since root may write anywhere.
#include "support/FakePlatformServices.h"
#include "support/ScopedDataFolder.h"
#include "ui/framework/ConfigDirectoryCheck.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// lstat describes a link itself rather than its target. The mask drops the file type and keeps the
// permission, set-id and sticky bits. EXPECT is used because ASSERT cannot return from a function
// that yields a value.
mode_t modeOf (const juce::File& file)
{
    struct stat info {};
    EXPECT_EQ (lstat (file.getFullPathName().toRawUTF8(), &info), 0) << file.getFullPathName();
    return info.st_mode & 07777;
}

// chmod sets the mode exactly, as the umask does not apply to it.
void setMode (const juce::File& file, mode_t mode) { ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), mode), 0); }
} // namespace

TEST (ConfigDirectoryCheck, AWritableFolderShowsNothingAndLeavesNoProbe)
{
    testsupport::ScopedDataFolder data;
    testsupport::FakePlatformServices platform;

    // Missing: made readable by its owner only.
    checkConfigDirectory (platform);
    ASSERT_TRUE (data.folder().isDirectory());
    EXPECT_EQ (modeOf (data.folder()), 0700u);
    EXPECT_FALSE (data.file (".tmp").exists());

    // An old probe is reused and deleted.
    ASSERT_TRUE (data.file (".tmp").replaceWithText ("left over"));
    checkConfigDirectory (platform);
    EXPECT_FALSE (data.file (".tmp").exists());

    EXPECT_TRUE (platform.boxes.empty());
    EXPECT_TRUE (platform.revealedFolders.isEmpty());
}

TEST (ConfigDirectoryCheck, AReadOnlyFolderOfTheUserGetsOnlyTheOwnersWrite)
{
    testsupport::ScopedDataFolder data;
    testsupport::FakePlatformServices platform;
    // The link's target lies in a separate folder, so a repair that followed links would reach
    // outside the data folder.
    testsupport::TemporaryFolder outside;
    ASSERT_TRUE (data.folder().createDirectory());
    const auto settings = data.file ("global.conf"), sub = data.file ("sub"), target = outside.file ("target");
    ASSERT_TRUE (settings.replaceWithText ("<Quorvane/>"));
    ASSERT_TRUE (sub.createDirectory());
    ASSERT_TRUE (target.replaceWithText ("not ours to change"));
    ASSERT_TRUE (target.createSymbolicLink (data.file ("link"), true));
    // The modes are set once all entries exist, and the folder comes last: at 0555 it would refuse
    // new files to a normal account.
    setMode (target, 0444);
    setMode (settings, 0444);
    setMode (sub, 0555);
    setMode (data.folder(), 0555);

    checkConfigDirectory (platform);

    // Just the owner's write bit, 0200, is added: 0555 becomes 0755 and 0444 becomes 0644. Group
    // and others gain nothing.
    EXPECT_EQ (modeOf (data.folder()), 0755u);
    EXPECT_EQ (modeOf (settings), 0644u);
    EXPECT_EQ (modeOf (sub), 0755u);
    EXPECT_EQ (modeOf (target), 0444u) << "a link is never followed";
    EXPECT_FALSE (data.file (".tmp").exists());
    EXPECT_TRUE (platform.boxes.empty());
}

TEST (ConfigDirectoryCheck, AFolderOfAnotherAccountIsExplainedNotRepaired)
{
    testsupport::ScopedDataFolder data;
    testsupport::FakePlatformServices platform;
    ASSERT_TRUE (data.folder().createDirectory());
    const auto folderPath = data.folder().getFullPathName();
    // On disk the folder belongs to the account that runs the test; the fake platform answers that
    // its owner is 4242. The name entry is what lets the warning say who that is.
    platform.owners[folderPath] = 4242;
    platform.accountNames[4242] = "someone";

    checkConfigDirectory (platform);

    // First the explanation with the command to run, then the general message that access failed.
    ASSERT_EQ (platform.boxes.size(), 2u);
    const auto& warning = platform.boxes[0];
    EXPECT_EQ (warning.icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (warning.title, "ZEM Orvane");
    EXPECT_TRUE (warning.message.startsWith ("Warning: The config directory is currently owned by 'someone'. To function properly, "
                                             "the owner should be 'tester'. "))
        << warning.message;
    // The expected path is quoted by the same function, so the check also holds for a test folder
    // whose path has spaces.
    EXPECT_TRUE (warning.message.endsWith ("sudo chown -R tester " + shellQuoted (folderPath))) << warning.message;
    EXPECT_EQ (warning.buttons, juce::StringArray ("OK"));

    EXPECT_EQ (platform.boxes[1].message,
               "Can't get write access to config directory: " + folderPath + "\nPlease verify the access rights for your computer user.");
    EXPECT_EQ (platform.boxes[1].associated, nullptr);
    EXPECT_EQ (platform.revealedFolders, juce::Array<juce::File> { data.folder() });
    EXPECT_TRUE (platform.openedAddresses.isEmpty()) << "nothing is run";
}

TEST (ConfigDirectoryCheck, AnOwnerWithoutANameGoesStraightToTheSecondAttempt)
{
    testsupport::ScopedDataFolder data;
    testsupport::FakePlatformServices platform;
    ASSERT_TRUE (data.folder().createDirectory());
    // 4243 has no entry in accountNames, so the ownership warning is left out and just the second
    // box appears.
    platform.owners[data.folder().getFullPathName()] = 4243;

    checkConfigDirectory (platform);

    EXPECT_EQ (platform.boxTitles(), juce::StringArray ("ZEM Orvane"));
    EXPECT_TRUE (platform.boxes[0].message.startsWith ("Can't get write access"));
    EXPECT_EQ (platform.revealedFolders.size(), 1);
}

TEST (ConfigDirectoryCheck, ShellWordsAreQuotedForDisplay)
{
    // Letters, slashes and dots stay bare; a space, a quote, $ or parentheses put the word in
    // single quotes. A quote inside closes them, adds an escaped quote and opens them again, so
    // it's becomes 'it'\''s'; the C++ literal doubles the backslash.
    const std::pair<const char*, const char*> cases[] = {
        { "tester", "tester" },
        { "/home/a/.config/Quorvane", "/home/a/.config/Quorvane" },
        { "/home/a b/Quorvane", "'/home/a b/Quorvane'" },
        { "it's", "'it'\\''s'" },
        { "$(id)", "'$(id)'" },
        { "", "''" },
    };
    for (const auto& [text, quoted] : cases)
        EXPECT_EQ (shellQuoted (text), quoted) << text;
}
