/*
 * Moves a whole data folder in and out of zip packages and swaps an imported one in. An import
 * runs in two steps: unpackPackage fills a folder from a checked package, then replaceDataFolder
 * backs up the current data and exchanges the folders by renaming. Packing, copying and listing
 * leftovers share one folder walk, whose callback returns true to go on and false to end it with
 * failure. The configuration store's mutex is taken only around the exchange.
 */
#include "ui/framework/LocalDataPackage.h"

#include "framework/config/ConfigStore.h"
#include "framework/config/DataFolder.h"

#include <cstdio>

#include <sys/stat.h>

namespace localdata
{
juce::File dataFolder() { return juce::File (dataFolderPath()); }
juce::File temporaryFolder() { return applicationDataDirectory().getChildFile ("Quorvane.temp"); }
juce::File backupFolder() { return applicationDataDirectory().getChildFile ("Quorvane.old"); }

namespace
{
// Uses lstat, which describes a link itself and not its target, so a link to a regular file gives
// false, as does a missing path.
bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

/** A name that stays inside the folder it is unpacked into on any system: relative, "/" between
    non-empty parts (a folder's entry ends with one), no "." or ".." part, no backslash and no
    drive prefix. */
bool isSafeEntryName (const juce::String& name)
{
    if (name.isEmpty() || name.startsWithChar ('/') || name.containsChar ('\\'))
        return false;

    // "a/b/" splits into "a", "b" and an empty last part, which is dropped as the mark of a
    // folder. The empty middle part of "a//b" stays and is refused below.
    auto parts = juce::StringArray::fromTokens (name, "/", {});
    if (name.endsWithChar ('/'))
        parts.remove (parts.size() - 1);
    // Only the first part can carry a drive prefix: "C:x/y" is refused, "x/a:b" passes.
    if (parts[0].containsChar (':'))
        return false;
    for (const auto& part : parts)
        if (part.isEmpty() || part == "." || part == "..")
            return false;
    return true;
}

// Judges the package by its directory alone, before anything is written. The sizes are only what
// the entries declare, so unpackFile holds each entry to its figure later.
bool isAcceptable (const juce::ZipFile& zip)
{
    const int count = zip.getNumEntries();
    if (count == 0 || count > maxPackageEntries)
        return false;

    juce::int64 declared = 0;
    bool hasMarker = false;
    for (int i = 0; i < count; ++i)
    {
        const auto* entry = zip.getEntry (i);
        if (entry == nullptr || entry->isSymbolicLink || entry->uncompressedSize < 0 || ! isSafeEntryName (entry->filename))
            return false;
        declared += entry->uncompressedSize;
        if (declared > maxPackageBytes)
            return false;
        // The whole name must match, so a marker inside a subfolder, such as "x/global.conf", does
        // not count.
        hasMarker = hasMarker || entry->filename == markerFileName;
    }
    return hasMarker;
}

/** Writes entry `index` to `target`, failing when it yields more or fewer bytes than declared. */
bool unpackFile (juce::ZipFile& zip, int index, const juce::File& target)
{
    const auto declared = zip.getEntry (index)->uncompressedSize;
    const std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
    // The old file must go first because juce::FileOutputStream appends to an existing one: a
    // second entry of the same name would otherwise be added to the first. A folder already at the
    // target is a failure.
    if (in == nullptr || target.isDirectory() || ! target.deleteFile() || ! target.getParentDirectory().createDirectory())
        return false;

    juce::FileOutputStream out (target);
    if (! out.openedOk())
        return false;

    juce::HeapBlock<char> buffer (65536);
    juce::int64 written = 0;
    for (;;)
    {
        const int got = in->read (buffer.get(), 65536);
        if (got <= 0)
            break;
        // Tested before writing, so surplus bytes never reach the disk. With 100000 declared,
        // reads of 65536 and 34464 fit exactly, and one byte more fails.
        if (written + got > declared || ! out.write (buffer.get(), (size_t) got))
            return false;
        written += got;
    }
    // The stream buffers its output, so a write error may show in the status only after the flush.
    out.flush();
    return written == declared && out.getStatus().wasOk();
}
} // namespace

bool writePackage (const juce::File& folder, const juce::File& target)
{
    if (target.isDirectory())
        return false;

    juce::ZipFile::Builder builder;
    // The builder only notes the files here and reads them in writeToStream, so a file that
    // vanishes in between makes the writing fail.
    const bool listed = forEachEntryBelow (folder, [&builder] (const FolderEntry& entry) {
        if (entry.isRegularFile)
            builder.addFile (entry.file, 0, entry.relativePath);
        return true;
    });
    if (! listed)
        return false;

    // Deletes its file when it goes out of scope, which cleans up after the early returns. The
    // inner block closes the stream before the file is moved over the target.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile(), 16384);
        if (! out.openedOk() || ! builder.writeToStream (out, nullptr))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

UnpackResult unpackPackage (const juce::File& package, const juce::File& folder, const UnpackProgress& progress)
{
    // The delete's result is not read; the listing after it shows whether anything stayed, so old
    // files cannot mix with the package's. This comes before the package is examined, so even an
    // invalid one costs the folder its earlier contents.
    folder.deleteRecursively();
    if (! createPrivateFolder (folder) || ! folder.findChildFiles (juce::File::findFilesAndDirectories, false).isEmpty())
        return UnpackResult::failed;

    // Only a regular file is read (a pipe or a device would never end), and none far larger
    // than the data it may hold, whose directory would be read into memory.
    if (! isRegularFile (package) || package.getSize() > 2 * maxPackageBytes)
        return UnpackResult::invalid;

    juce::ZipFile zip (package);
    if (! isAcceptable (zip))
        return UnpackResult::invalid;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto& name = zip.getEntry (i)->filename;
        const auto target = folder.getChildFile (name);
        // Checks the resolved path as well as the name: JUCE takes a name starting with "~" as a
        // home path, which isSafeEntryName lets through. Entries before the refused one are
        // already on disk by then.
        if (! target.isAChildOf (folder))
            return UnpackResult::invalid;

        const bool ok = name.endsWithChar ('/') ? target.createDirectory().wasOk() : unpackFile (zip, i, target);
        if (! ok)
            return UnpackResult::failed;
        // Asked after the last entry too, so a refusal there gives "stopped" although everything
        // is unpacked.
        if (progress != nullptr && ! progress (i + 1, zip.getNumEntries()))
            return UnpackResult::stopped;
    }
    return isRegularFile (folder.getChildFile (markerFileName)) ? UnpackResult::unpacked : UnpackResult::invalid;
}

bool copyFolderInto (const juce::File& source, const juce::File& destination, const CopyProgress& progress)
{
    if (! source.isDirectory())
        return ! source.exists();
    if (! createPrivateFolder (destination))
        return false;

    // The extra walk for the total is made only when someone is told of the progress.
    int total = 0;
    if (progress != nullptr)
        forEachEntryBelow (source, [&total] (const FolderEntry& entry) {
            total += entry.isRegularFile ? 1 : 0;
            return true;
        });

    int copied = 0;
    return forEachEntryBelow (source, [&] (const FolderEntry& entry) {
        const auto target = destination.getChildFile (entry.relativePath);
        if (entry.isFolder)
            return createPrivateFolder (target);
        if (! entry.isRegularFile)
            return true;
        // A link already at the target is replaced, never written through.
        if (! entry.file.copyFileTo (target))
            return false;
        ++copied;
        // Files may appear between the two walks: with 3 counted, the fourth is reported as 4 of
        // 4, not 4 of 3.
        return progress == nullptr || progress (copied, juce::jmax (total, copied));
    });
}

ReplaceResult replaceDataFolder (const juce::File& unpacked, const CopyProgress& backupProgress)
{
    // copyFolderInto returns false for a stop and for an error alike; this flag tells them apart.
    bool stopped = false;
    const auto counted = [&] (int copied, int total)
    {
        stopped = backupProgress != nullptr && ! backupProgress (copied, total);
        return ! stopped;
    };
    if (! copyFolderInto (dataFolder(), backupFolder(), counted))
        return stopped ? ReplaceResult::stopped : ReplaceResult::backupFailed;

    // The old data steps aside and the new takes its name: two renames in one folder, so that
    // the maker's folder never holds part of either. What a crash left aside goes first.
    const auto data = dataFolder().getFullPathName();
    const auto aside = applicationDataDirectory().getChildFile ("Quorvane.replaced");
    if (! deleteFolder (aside).isEmpty())
        return ReplaceResult::failed;

    bool replaced = false;
    {
        // Held for the renames and the notice to the store only; the backup before and the
        // deletion after can take long and run without it.
        const juce::ScopedLock lock (ConfigStore::getStoreMutex());
        struct stat info {};
        // Without current data, as on a first import, there is nothing to move aside. lstat also
        // finds a link whose target is missing, which would still occupy the name.
        const bool hadData = ::lstat (data.toRawUTF8(), &info) == 0;
        if (! hadData || std::rename (data.toRawUTF8(), aside.getFullPathName().toRawUTF8()) == 0)
        {
            replaced = std::rename (unpacked.getFullPathName().toRawUTF8(), data.toRawUTF8()) == 0;
            if (! replaced && hadData)
                std::rename (aside.getFullPathName().toRawUTF8(), data.toRawUTF8());
        }
        if (replaced)
            ConfigStore::fileWrittenElsewhere();
    }

    deleteFolder (aside);
    return replaced ? ReplaceResult::replaced : ReplaceResult::failed;
}

juce::StringArray deleteFolder (const juce::File& folder)
{
    folder.deleteRecursively();

    // What counts is what is still there, not the delete's own result. Leftover files and links
    // are listed by path; if only folders remain, the folder itself is named, so an empty list
    // always means that it is gone.
    juce::StringArray stayed;
    struct stat info {};
    if (lstat (folder.getFullPathName().toRawUTF8(), &info) != 0)
        return stayed;

    forEachEntryBelow (folder, [&stayed] (const FolderEntry& entry) {
        if (! entry.isFolder)
            stayed.add (entry.file.getFullPathName());
        return true;
    });
    if (stayed.isEmpty())
        stayed.add (folder.getFullPathName());
    return stayed;
}
} // namespace localdata
