// The preferences page's local data operations on a temporary maker's folder: export, import
// with its checks of the package, delete and show, with boxes and choosers answered by the fake
// platform, and no display.
#include "core/MessagePump.h"
#include "dsp/RealFft.h"
#include "framework/config/DataFolder.h"
#include "support/EditorFixture.h"
#include "support/FakePlatformServices.h"
#include "ui/framework/LocalDataPackage.h"
#include "ui/framework/SettingsOverlay.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using Files = std::map<juce::String, juce::String>;

/** Every regular file below `folder` by its relative path, with its content. */
Files filesBelow (const juce::File& folder)
{
    // Keyed by relative path, the map compares equal for two trees whatever order the walk visits
    // them in. Folders are not recorded, so a leftover empty folder does not show in a comparison.
    Files files;
    forEachEntryBelow (folder, [&files] (const FolderEntry& entry) {
        if (entry.isRegularFile)
            files[entry.relativePath] = entry.file.loadFileAsString();
        return true;
    });
    return files;
}

/** Replaces what `folder` holds with `files`. */
void fill (const juce::File& folder, const Files& files)
{
    // Clearing first keeps files of an earlier set from mixing with the new one; an empty `files`
    // therefore leaves no folder behind.
    folder.deleteRecursively();
    for (const auto& [path, text] : files)
    {
        const auto file = folder.getChildFile (path);
        // Makes the parents of nested paths such as "sub/preset.xml". A failed ASSERT here returns
        // from this helper only: the calling test is marked as failed but runs on.
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
    }
}

/** A date the zip format can hold (its dates start in 1980). */
juce::Time entryTime() { return juce::Time (2026, 0, 1, 12, 0); }

/** A zip archive of entries given by name and content, stored as named. */
juce::File makeArchive (const juce::File& file, const std::vector<std::pair<juce::String, juce::String>>& entries)
{
    // The builder owns the streams it is given and reads them only in writeToStream(), so each
    // stream keeps its own copy of the text (the `true`). Level 0 stores the bytes without
    // compression. Names go in unchecked, which lets the tests build entries such as "../x".
    juce::ZipFile::Builder builder;
    for (const auto& [name, text] : entries)
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 0, name, entryTime());
    // A juce::FileOutputStream opens an existing file at its end, so an older archive has to go
    // first or the new one would be appended to it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (builder.writeToStream (out, nullptr));
    return file;
}

/** Sets the size that the central directory declares for the entry named `name`. */
void declareSize (const juce::File& archive, const juce::String& name, juce::uint32 size)
{
    // Edits the finished archive in memory, because the builder always declares the true size.
    // Only the central directory's copy changes; the entry's data and its local header stay as
    // they were, so the declared and the real length disagree afterwards.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (archive.loadFileAsData (bytes));
    auto* data = static_cast<juce::uint8*> (bytes.getData());
    bool found = false;
    // The fixed part of a central directory header is 46 bytes long, so this bound keeps the reads
    // of the signature and the name length inside the block. Written as a sum, it cannot wrap
    // below zero for a very short file.
    for (size_t pos = 0; pos + 46 < bytes.getSize(); ++pos)
    {
        // The signature that starts each central directory header. The scan tries every byte
        // offset, since headers vary in length with their names.
        if (juce::ByteOrder::littleEndianInt (data + pos) != 0x02014b50)
            continue;
        const auto nameLength = juce::ByteOrder::littleEndianShort (data + pos + 28);
        // The name follows the fixed part directly and has no terminator, so its length comes from
        // the header field at offset 28.
        if (juce::String::fromUTF8 ((const char*) data + pos + 46, nameLength) != name)
            continue;
        // The uncompressed size sits at offset 24, lowest byte first: 300 MiB is 0x12C00000 and is
        // written as 00, 00, C0, 12.
        for (int k = 0; k < 4; ++k)
            data[pos + 24 + (size_t) k] = (juce::uint8) (size >> (8 * k));
        found = true;
    }
    // Without this a misspelt name would leave the archive valid, and the test using it would
    // check the wrong thing.
    ASSERT_TRUE (found);
    ASSERT_TRUE (archive.replaceWithData (bytes.getData(), bytes.getSize()));
}

// Holds a real settings page over a temporary data folder, with the fake platform supplying the
// answers. The order of the members matters: the editor takes the processor and the platform, and
// the page takes the configuration and the editor, so each is built after what it refers to and
// destroyed before it.
struct LocalData : ::testing::Test
{
    // Editor members without a running timer thread and with the fake platform in place, so that
    // boxes, choosers and folder requests are recorded instead of reaching the desktop.
    struct PageProbe : testsupport::EditorMembers
    {
        explicit PageProbe (QuorvaneAudioProcessor& p, PlatformServices& platform) : EditorMembers (p)
        {
            timerThread.stop();
            platformServices = &platform;
        }
    };

    testsupport::EditorFixture f;
    testsupport::FakePlatformServices platform;
    testsupport::TemporaryFolder elsewhere;
    PageProbe editor { f.processor, platform };
    // Held by pointer so that a test can destroy the page while an import is still running.
    std::unique_ptr<SettingsOverlay> page =
        std::make_unique<SettingsOverlay> ("SETTINGS", juce::AudioProcessor::wrapperType_Standalone, &f.config(), &editor);
    // Covers the kinds of path an export or backup could lose: a name with a space, a hidden file
    // and a file in a sub-folder. "global.conf" is the one an export and a package cannot do
    // without.
    const Files original { { "global.conf", "<Quorvane a=\"1\"/>" },
                           { "ZEM Orvane.conf", "<Quorvane/>" },
                           { ".hidden", "dot" },
                           { "sub/preset.xml", "<preset/>" } };

    LocalData()
    {
        // The processor's FFT plans are measured a few seconds after it prepares, and kept in the
        // maker's folder: measured now, so that no file appears in the folder during a test.
        RealFft::finishMeasuring();
        f.data.folder().getChildFile (ZemOrvaneTwAudioProcessor::measuredFftPlansFileName).deleteFile();
        // Runs after all members are built, so whatever their construction put into the folder is
        // replaced and each test starts from exactly `original`.
        fill (f.data.folder(), original);
    }

    // Clears the recorded boxes first, so that a test sees only those of its latest click; file
    // requests are not cleared and add up. triggerClick() only posts a message, so the button's
    // handler runs in the dispatch that follows.
    void click (juce::Button& button)
    {
        platform.boxes.clear();
        button.triggerClick();
        messagepump::dispatchPending();
    }

    /** Exports the data folder into `target` through the page. */
    void exportTo (const juce::File& target)
    {
        // The answer has to be queued before the click, because the chooser asks for it while the
        // click is dispatched.
        platform.chosenFiles.push_back (target);
        click (page->exportButton);
    }

    /** Imports `package` through the page; the titles of the boxes it showed. */
    juce::StringArray import (const juce::File& package)
    {
        platform.chosenFiles.push_back (package);
        click (page->importButton);
        // An import goes on after the click has been dispatched, so the message loop is pumped
        // until the page reports its end. A refused package ends the same way, which lets one
        // helper serve successes and failures.
        EXPECT_TRUE (messagepump::pumpUntil ([this] { return ! page->isImporting(); }, 60000));
        // Checked for every import made through this helper: complete, refused or failed, it must
        // clean up its temporary folder.
        EXPECT_FALSE (localdata::temporaryFolder().exists());
        return platform.boxTitles();
    }
};
} // namespace

TEST_F (LocalData, ExportWithoutSettingsOpensNoChooser)
{
    // The other three files stay, so the missing "global.conf" alone makes the folder invalid for
    // export.
    f.data.file ("global.conf").deleteFile();
    click (page->exportButton);

    EXPECT_TRUE (platform.fileRequests.empty());
    ASSERT_EQ (platform.boxes.size(), 1u);
    EXPECT_EQ (platform.boxes[0].title, "Can't find local data");
    EXPECT_EQ (platform.boxes[0].message, "Error: Invalid local data structure.");
    EXPECT_EQ (platform.boxes[0].buttons, juce::StringArray ("Ok"));
    EXPECT_EQ (platform.boxes[0].associated, page.get());
}

TEST_F (LocalData, ExportStoresEveryFileUncompressedUnderItsRelativePathAndNoLinks)
{
    // A run of one character would deflate to a small fraction of its size, which makes the
    // package's length tell stored entries from compressed ones.
    const juce::String zeros (juce::String::repeatedString ("0", 65536));
    ASSERT_TRUE (f.data.file ("sub/zeros.bin").replaceWithText (zeros));
    ASSERT_TRUE (elsewhere.file ("secret").replaceWithText ("outside"));
    ASSERT_TRUE (elsewhere.file ("dir").createDirectory());
    ASSERT_TRUE (elsewhere.file ("dir/inner").replaceWithText ("outside too"));
    // createSymbolicLink() is called on the target and takes the link to create. Both links lie in
    // the data folder and lead outside it, one to a file and one to a folder, so following either
    // would bring foreign content into the package.
    ASSERT_TRUE (elsewhere.file ("secret").createSymbolicLink (f.data.file ("link"), true));
    ASSERT_TRUE (elsewhere.file ("dir").createSymbolicLink (f.data.file ("linkdir"), true));
    const auto target = elsewhere.file ("export.zip");
    // 20000 times 12 characters make 240000 bytes, far above the upper size limit checked below,
    // so any remainder of the old file would show.
    ASSERT_TRUE (target.replaceWithText (juce::String::repeatedString ("old package ", 20000)));

    exportTo (target);

    ASSERT_EQ (platform.fileRequests.size(), 1u);
    EXPECT_TRUE (platform.fileRequests[0].saving);
    EXPECT_EQ (platform.fileRequests[0].title, "File to be exported");
    EXPECT_EQ (platform.fileRequests[0].pattern, "*.zip");
    EXPECT_EQ (platform.boxTitles(), juce::StringArray ("Local data export complete"));
    EXPECT_EQ (platform.boxes[0].message, "The local data package has been exported.");

    juce::ZipFile zip (target);
    Files packed;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        EXPECT_FALSE (zip.getEntry (i)->isSymbolicLink);
        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
        packed[zip.getEntry (i)->filename] = in->readEntireStreamAsString();
    }
    // The comparison is exact: a link, the content behind one or an entry for a folder would each
    // be an extra key and fail it.
    auto expected = original;
    expected["sub/zeros.bin"] = zeros;
    EXPECT_EQ (packed, expected);
    // Stored, not deflated: the zeros alone take their full size.
    EXPECT_GT (target.getSize(), 65536);
    EXPECT_LT (target.getSize(), 65536 + 2048) << "the old package was replaced, not appended to";
    EXPECT_FALSE (localdata::temporaryFolder().exists());
}

TEST_F (LocalData, ExportToAnUnwritablePlaceOnlySaysItFailed)
{
    // No file can be created below a path that is itself a regular file, so writing fails whatever
    // the user's permissions are.
    ASSERT_TRUE (elsewhere.file ("plain").replaceWithText ("a file, not a folder"));
    const auto target = elsewhere.file ("plain/export.zip");
    exportTo (target);

    EXPECT_EQ (platform.boxTitles(), juce::StringArray ("Local data export failed"));
    EXPECT_FALSE (target.exists());
    EXPECT_EQ (elsewhere.get().findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1) << "no temporary left";
}

TEST_F (LocalData, CancelledChoosersDoNothing)
{
    // No file has been queued for the choosers, which the fake platform treats as cancelling.
    // Requests add up over both clicks, so index 1 below is the import's.
    click (page->exportButton);
    click (page->importButton);
    EXPECT_EQ (platform.fileRequests.size(), 2u);
    EXPECT_FALSE (platform.fileRequests[1].saving);
    EXPECT_EQ (platform.fileRequests[1].title, "Select local data package to be imported");
    EXPECT_TRUE (platform.boxes.empty());
    EXPECT_EQ (filesBelow (f.data.folder()), original);
}

TEST_F (LocalData, ARoundTripRestoresTheDataAndKeepsThePreviousInTheBackup)
{
    const auto package = elsewhere.file ("export.zip");
    exportTo (package);
    // Differs from the package in each way that matters: one file altered, the others gone and one
    // added. The data must match `original` exactly afterwards, so "new.txt" may survive only in
    // the backup.
    const Files changed { { "global.conf", "<Quorvane a=\"2\"/>" }, { "new.txt", "new" } };
    fill (f.data.folder(), changed);

    EXPECT_EQ (import (package), juce::StringArray ("Local data import complete"));
    EXPECT_EQ (platform.boxes[0].message, "The local data package has been imported. Note that the previous local data can be "
                                          "recovered by clicking the \"revert\" button.");
    EXPECT_EQ (filesBelow (f.data.folder()), original);
    EXPECT_EQ (filesBelow (localdata::backupFolder()), changed);
}

// A package of the most entries allowed unpacks on a worker: the page shows how far it came, the
// message thread runs meanwhile, and the data is swapped in when it is complete.
TEST_F (LocalData, ALargePackageUnpacksBesideTheMessageThreadWithItsProgressShown)
{
    std::vector<std::pair<juce::String, juce::String>> entries { { "global.conf", "<Quorvane/>" } };
    Files expected { { "global.conf", "<Quorvane/>" } };
    // Starts at 1 because "global.conf" already counts as an entry, which makes the total exactly
    // the limit. The files spread over 16 folders: 17 becomes "presets/1/17.xml".
    for (int i = 1; i < localdata::maxPackageEntries; ++i)
    {
        const auto name = "presets/" + juce::String (i % 16) + "/" + juce::String (i) + ".xml";
        entries.emplace_back (name, "<preset n=\"" + juce::String (i) + "\"/>");
        expected[name] = entries.back().second;
    }
    const auto package = makeArchive (elsewhere.file ("large.zip"), entries);

    // Does the steps of import() by hand, since that helper pumps to the end and would hide the
    // state in between.
    platform.chosenFiles.push_back (package);
    click (page->importButton);
    ASSERT_TRUE (page->isImporting());
    EXPECT_TRUE (page->importProgressBar.isVisible());
    EXPECT_FALSE (page->importButton.isVisible());
    EXPECT_EQ (filesBelow (f.data.folder()), original) << "nothing is replaced before the package is unpacked";

    // The message thread runs its loop while the worker unpacks; the bar follows it to the end.
    int loops = 0;
    double lastShown = 0.0;
    bool progressFell = false;
    ASSERT_TRUE (messagepump::pumpUntil (
        [&]
        {
            ++loops;
            // The predicate runs again on each pass of the pump, so it samples the bar and
            // remembers any step backwards.
            progressFell = progressFell || page->importProgress < lastShown;
            lastShown = page->importProgress;
            return ! page->isImporting();
        },
        120000));
    EXPECT_GT (loops, 1);
    EXPECT_FALSE (progressFell);
    EXPECT_EQ (page->importProgress, 1.0);
    EXPECT_FALSE (page->importProgressBar.isVisible());
    EXPECT_TRUE (page->importButton.isVisible());

    EXPECT_EQ (platform.boxTitles(), juce::StringArray ("Local data import complete"));
    EXPECT_EQ (filesBelow (f.data.folder()), expected);
    EXPECT_EQ (filesBelow (localdata::backupFolder()), original);
    EXPECT_FALSE (localdata::temporaryFolder().exists());
}

// The current data of many files is backed up and replaced on the worker as well: the message
// thread runs meanwhile, and the bar goes on from the unpacking through the backup.
TEST_F (LocalData, ManyFilesOfCurrentDataAreBackedUpAndReplacedBesideTheMessageThread)
{
    Files current = original;
    // With the four original files this is more than a package may hold, so the test also shows
    // that the entry limit does not apply to the data being backed up.
    for (int i = 0; i < localdata::maxPackageEntries; ++i)
        current["presets/" + juce::String (i % 16) + "/" + juce::String (i) + ".xml"] = "<preset/>";
    fill (f.data.folder(), current);
    const auto package = makeArchive (elsewhere.file ("small.zip"), { { "global.conf", "<Quorvane b=\"1\"/>" } });

    platform.chosenFiles.push_back (package);
    click (page->importButton);
    int loops = 0;
    bool backupShown = false;
    ASSERT_TRUE (messagepump::pumpUntil (
        [&]
        {
            ++loops;
            // The package holds a single small file, so values in the upper half of the bar belong
            // to the backup. The large number of current files keeps that stage long enough for a
            // pass of the pump to see it.
            backupShown = backupShown || (page->isImporting() && page->importProgress > 0.5 && page->importProgress < 1.0);
            return ! page->isImporting();
        },
        120000));
    EXPECT_GT (loops, 1);
    EXPECT_TRUE (backupShown);

    EXPECT_EQ (platform.boxTitles(), juce::StringArray ("Local data import complete"));
    EXPECT_EQ (filesBelow (f.data.folder()), (Files { { "global.conf", "<Quorvane b=\"1\"/>" } }));
    EXPECT_EQ (filesBelow (localdata::backupFolder()), current);
    EXPECT_FALSE (localdata::temporaryFolder().exists());
    EXPECT_FALSE (localdata::dataFolder().getSiblingFile ("Quorvane.replaced").exists());
}

TEST_F (LocalData, ClosingThePageWhileAPackageUnpacksChangesNothing)
{
    std::vector<std::pair<juce::String, juce::String>> entries { { "global.conf", "<Quorvane/>" } };
    for (int i = 1; i < localdata::maxPackageEntries; ++i)
        entries.emplace_back ("p" + juce::String (i), "x");
    platform.chosenFiles.push_back (makeArchive (elsewhere.file ("large.zip"), entries));
    click (page->importButton);
    ASSERT_TRUE (page->isImporting());

    // Destroys the page in the middle of the import. The short pumping after it gives messages
    // still in the queue their chance to run without the page.
    page.reset();
    messagepump::pumpFor (50);
    EXPECT_EQ (filesBelow (f.data.folder()), original);
    EXPECT_FALSE (localdata::backupFolder().exists());
    EXPECT_FALSE (localdata::temporaryFolder().exists());
    EXPECT_TRUE (platform.boxTitles().isEmpty());
}

TEST_F (LocalData, TwoImportsLeaveTheUnionInTheBackupTheNewerWinning)
{
    const auto package = makeArchive (elsewhere.file ("p.zip"), { { "global.conf", "pkg" }, { "p", "p" } });
    fill (f.data.folder(), { { "global.conf", "one" }, { "a", "a1" } });
    EXPECT_EQ (import (package), juce::StringArray ("Local data import complete"));
    fill (f.data.folder(), { { "global.conf", "two" }, { "b", "b2" } });
    EXPECT_EQ (import (package), juce::StringArray ("Local data import complete"));

    // The first import backs up "one" and "a", the second "two" and "b". Files only in the older
    // backup stay, and "global.conf" is overwritten by the later one. The data folder is replaced,
    // not merged, so neither "a" nor "b" remains there.
    EXPECT_EQ (filesBelow (localdata::backupFolder()), (Files { { "global.conf", "two" }, { "a", "a1" }, { "b", "b2" } }));
    EXPECT_EQ (filesBelow (f.data.folder()), (Files { { "global.conf", "pkg" }, { "p", "p" } }));
}

TEST_F (LocalData, PackagesThatAreNotLocalDataOrReachOutsideAreRefusedUntouched)
{
    const auto link = elsewhere.file ("link");
    ASSERT_TRUE (juce::File ("/etc/passwd").createSymbolicLink (link, true));
    // makeArchive() only stores text, so this archive is built directly: addFile() on a link
    // records it as a symbolic link entry.
    juce::ZipFile::Builder withLink;
    withLink.addEntry (new juce::MemoryInputStream ("x", 1, true), 0, "global.conf", entryTime());
    withLink.addFile (link, 0, "passwd");
    const auto linkArchive = elsewhere.file ("link.zip");
    {
        // The inner scope closes the stream, and so flushes the archive, before an import reads
        // it.
        juce::FileOutputStream out (linkArchive);
        ASSERT_TRUE (withLink.writeToStream (out, nullptr));
    }

    std::vector<std::pair<juce::String, juce::String>> many { { "global.conf", "x" } };
    for (int i = 0; i < 5000; ++i)
        many.emplace_back ("n" + juce::String (i), "");

    // The archive really holds two bytes of content. Only the declared size is large, so the
    // refusal has to come from reading the directory, before anything is unpacked.
    const auto huge = makeArchive (elsewhere.file ("huge.zip"), { { "global.conf", "x" }, { "big", "y" } });
    declareSize (huge, "big", 300u * 1024u * 1024u);

    const auto textFile = elsewhere.file ("notes.zip");
    ASSERT_TRUE (textFile.replaceWithText ("just some text"));

    // Each archive with a bad path, a link or a bad size also has a proper "global.conf", so it
    // can be refused only for the fault its label names. "a/../../x" begins inside: "a/.." returns
    // to the root and the second ".." leaves it.
    const std::pair<const char*, juce::File> cases[] = {
        { "settings in a sub-folder", makeArchive (elsewhere.file ("sub.zip"), { { "data/global.conf", "x" } }) },
        { "settings as a folder", makeArchive (elsewhere.file ("dir.zip"), { { "global.conf/", "" }, { "global.conf/x", "x" } }) },
        { "a text file", textFile },
        { "no file at all", elsewhere.file ("missing.zip") },
        { "a folder", elsewhere.get() },
        { "parent", makeArchive (elsewhere.file ("up.zip"), { { "global.conf", "x" }, { "../x", "x" } }) },
        { "parent inside", makeArchive (elsewhere.file ("up2.zip"), { { "global.conf", "x" }, { "a/../../x", "x" } }) },
        { "absolute", makeArchive (elsewhere.file ("abs.zip"), { { "global.conf", "x" }, { "/tmp/x", "x" } }) },
        { "backslash", makeArchive (elsewhere.file ("back.zip"), { { "global.conf", "x" }, { "..\\x", "x" } }) },
        { "drive", makeArchive (elsewhere.file ("drive.zip"), { { "global.conf", "x" }, { "C:x", "x" } }) },
        { "symbolic link", linkArchive },
        { "5000 entries", makeArchive (elsewhere.file ("many.zip"), many) },
        { "300 MiB declared", huge },
    };
    // All cases share one page and one data folder, so each refusal must also leave the page ready
    // for the next import.
    for (const auto& [what, package] : cases)
    {
        SCOPED_TRACE (what);
        EXPECT_EQ (import (package), juce::StringArray ("Invalid local data package"));
        EXPECT_EQ (filesBelow (f.data.folder()), original);
        EXPECT_FALSE (localdata::backupFolder().exists());
    }
    EXPECT_FALSE (elsewhere.file ("x").exists());
    EXPECT_FALSE (f.data.applicationData().getChildFile ("x").exists());
}

TEST_F (LocalData, AStaleTemporaryFolderCannotCompleteAPackage)
{
    // The package lacks "global.conf" while the leftover folder has one. If unpacked files were
    // added to the leftovers, the mixture would pass the check for settings.
    fill (localdata::temporaryFolder(), { { "global.conf", "stale" } });
    EXPECT_EQ (import (makeArchive (elsewhere.file ("p.zip"), { { "presets.xml", "x" } })), juce::StringArray ("Invalid local data package"));
    EXPECT_EQ (filesBelow (f.data.folder()), original);
}

TEST_F (LocalData, AnEntryLongerThanItDeclaresFailsToUnpack)
{
    const auto package = makeArchive (elsewhere.file ("p.zip"), { { "global.conf", "x" }, { "long", "0123456789" } });
    // Ten bytes are stored but four declared. The size is small enough for the package check, so
    // the mismatch comes out only during unpacking, with a different box from a refusal. The valid
    // "global.conf" beside it must not reach the data folder either.
    declareSize (package, "long", 4);
    EXPECT_EQ (import (package), juce::StringArray ("Opening file failed"));
    EXPECT_EQ (platform.boxes[0].message, "Failed to unzip the provided file.");
    EXPECT_EQ (filesBelow (f.data.folder()), original);
}

TEST_F (LocalData, AFailedBackupChangesNothing)
{
    // A regular file at the backup's path keeps the folder from being created, so the import fails
    // after unpacking but before the current data is touched.
    ASSERT_TRUE (localdata::backupFolder().replaceWithText ("a file where the backup goes"));
    EXPECT_EQ (import (makeArchive (elsewhere.file ("p.zip"), { { "global.conf", "x" } })), juce::StringArray ("Local data import failed"));
    EXPECT_EQ (platform.boxes[0].message, "The current local data could not be backed up; nothing was changed.");
    EXPECT_EQ (filesBelow (f.data.folder()), original);
}

TEST_F (LocalData, DeletingAsksTwiceAndKeepsTheBackupAndTemporaryFolders)
{
    fill (localdata::backupFolder(), { { "global.conf", "old" } });
    fill (localdata::temporaryFolder(), { { "global.conf", "temp" } });

    // Answers are used in the order of the boxes: yes to the first question, cancel to the second.
    // The later rounds cancel at the first, where the second must not appear, and then agree to
    // both.
    platform.answers = { true, false };
    click (page->deleteButton);
    EXPECT_EQ (platform.boxTitles(), juce::StringArray ("Deletion of local data", "Confirm deletion of local data"));
    EXPECT_EQ (platform.boxes[0].message, "You are about to delete all the settings and presets associated with the user \"Test User\"."
                                          "\n\nDo you really want to proceed?");
    EXPECT_EQ (platform.boxes[0].buttons, juce::StringArray ("Yes", "Cancel"));
    EXPECT_EQ (platform.boxes[1].buttons, juce::StringArray ("Yes, totally!", "Cancel"));
    EXPECT_EQ (platform.boxes[1].icon, juce::MessageBoxIconType::QuestionIcon);
    EXPECT_EQ (filesBelow (f.data.folder()), original);

    platform.answers = { false };
    click (page->deleteButton);
    EXPECT_EQ (platform.boxTitles(), juce::StringArray ("Deletion of local data"));
    EXPECT_EQ (filesBelow (f.data.folder()), original);

    platform.answers = { true, true };
    click (page->deleteButton);
    // An ASSERT, because the lines below index the third box.
    ASSERT_EQ (platform.boxTitles(), juce::StringArray ("Deletion of local data", "Confirm deletion of local data", "Local data deleted"));
    EXPECT_EQ (platform.boxes[2].message, "Local data has been deleted.");
    EXPECT_EQ (platform.boxes[2].buttons, juce::StringArray ("OK"));
    EXPECT_EQ (platform.boxes[2].associated, nullptr);
    EXPECT_FALSE (f.data.folder().exists());
    EXPECT_EQ (filesBelow (localdata::backupFolder()).size(), 1u);
    EXPECT_EQ (filesBelow (localdata::temporaryFolder()).size(), 1u);
}

TEST_F (LocalData, TheFolderIsShownOnlyWhenItExists)
{
    click (page->viewFolderButton);
    EXPECT_EQ (platform.revealedFolders, juce::Array<juce::File> { f.data.folder() });

    f.data.folder().deleteRecursively();
    // Requests add up over clicks, so the first one has to be removed before checking that the
    // second click adds none.
    platform.revealedFolders.clear();
    click (page->viewFolderButton);
    EXPECT_TRUE (platform.revealedFolders.isEmpty());
    EXPECT_TRUE (platform.boxes.empty());
}
