/*
 * Builds paths inside the maker's folder, creates folders private to their owner, and walks a
 * folder tree by lstat so that links are seen as links. Paths are built from the base directory at
 * each call, so a replacement set by a test applies to paths built after it and not to strings
 * already handed out. The replacement is the only shared state and has its own lock.
 */
#include "framework/config/DataFolder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct Override
{
    juce::CriticalSection lock;
    juce::File directory;
};

Override& applicationDataOverride()
{
    static Override instance;
    return instance;
}
} // namespace

juce::File applicationDataDirectory()
{
    auto& replaced = applicationDataOverride();
    {
        const juce::ScopedLock lock (replaced.lock);

        // An empty File means that no replacement is set.
        if (replaced.directory != juce::File())
            return replaced.directory;
    }

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

void setApplicationDataDirectory (const juce::File& directory)
{
    auto& replaced = applicationDataOverride();
    const juce::ScopedLock lock (replaced.lock);
    replaced.directory = directory;
}

juce::String dataFolderPath (const juce::String& fileName)
{
    const auto folder = applicationDataDirectory().getFullPathName() + "/Quorvane";
    return fileName.isEmpty() ? folder : folder + "/" + fileName;
}

bool createDataFolder()
{
    return createPrivateFolder (juce::File (dataFolderPath()));
}

bool createPrivateFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    struct stat info {};
    // An entry that exists is left as it is, mode included, and only a real folder counts as
    // success.
    if (lstat (path.toRawUTF8(), &info) == 0)
        return S_ISDIR (info.st_mode);

    // mkdir makes one level only, so the parents must exist first. A failure here shows up in the
    // last lstat.
    const auto parent = folder.getParentDirectory();
    if (parent != folder && ! parent.isDirectory())
        parent.createDirectory();

    // Another process may have made it meanwhile; what counts is a folder afterwards.
    mkdir (path.toRawUTF8(), 0700);
    return lstat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);
}

namespace
{
bool visitBelow (const juce::File& folder, const juce::String& prefix, const std::function<bool (const FolderEntry&)>& visit)
{
    // Closes the listing on each return path. It stays open during the recursion, so each level of
    // depth holds one descriptor.
    const std::unique_ptr<DIR, int (*) (DIR*)> listing (opendir (folder.getFullPathName().toRawUTF8()), closedir);
    if (listing == nullptr)
        return false;

    bool complete = true;
    while (const auto* item = readdir (listing.get()))
    {
        const juce::String name = juce::String::fromUTF8 (item->d_name);
        if (name == "." || name == "..")
            continue;

        FolderEntry entry;
        entry.file = folder.getChildFile (name);
        entry.relativePath = prefix + name;
        struct stat info {};
        // An entry may vanish between the listing and this call. It is skipped, and the result
        // turns false while the walk goes on.
        if (lstat (entry.file.getFullPathName().toRawUTF8(), &info) != 0)
        {
            complete = false;
            continue;
        }
        entry.isFolder = S_ISDIR (info.st_mode);
        entry.isRegularFile = S_ISREG (info.st_mode);
        entry.isLink = S_ISLNK (info.st_mode);
        entry.owner = info.st_uid;
        entry.mode = info.st_mode;

        if (! visit (entry))
            return false;
        // A link to a folder has isFolder false, so the walk cannot leave the tree or circle
        // through links.
        if (entry.isFolder && ! visitBelow (entry.file, entry.relativePath + "/", visit))
            complete = false;
    }
    return complete;
}
} // namespace

bool forEachEntryBelow (const juce::File& folder, const std::function<bool (const FolderEntry&)>& visit)
{
    return visitBelow (folder, {}, visit);
}

void addOwnerWrite (const juce::File& folder)
{
    const auto user = getuid();
    const auto path = folder.getFullPathName();
    struct stat info {};
    if (lstat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != user)
        return;

    // The mask drops the file type bits and keeps the rest: 0555 becomes 0755. The walk below
    // leaves out the folder itself, hence this separate call.
    chmod (path.toRawUTF8(), (info.st_mode & 07777) | S_IWUSR);
    forEachEntryBelow (folder, [user] (const FolderEntry& entry) {
        // A link's own mode means nothing, and changing it would change what it names.
        if (! entry.isLink && entry.owner == user)
            chmod (entry.file.getFullPathName().toRawUTF8(), (entry.mode & 07777) | S_IWUSR);
        return true;
    });
}
