/*
 * Serialises updates of a file between threads and processes, and replaces or creates files so
 * that a failed write leaves no partial result under the target's name. A FileUpdateLock is an
 * flock on a separate ".lock" file, with a process-wide table that lets the owning thread nest it.
 * replaceFileContent does not take that lock, so a caller that reads, changes and writes must hold
 * it throughout. Temporaries are locked while being written, which is how the sweep for stale ones
 * recognises those in use.
 */
#include "framework/config/FileUpdate.h"

#include "framework/config/DataFolder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
/** The update locks this process holds, so that a thread that holds one can take it again:
    two descriptors of one lock file exclude each other even within a process. */
struct HeldLocks
{
    // One entry stands for one lock file held by one thread. It owns the descriptor, which is
    // closed when depth falls to 0.
    struct Entry
    {
        juce::String path;
        std::thread::id owner;
        int depth = 0;
        int descriptor = -1;
    };

    std::mutex mutex;
    std::vector<Entry> entries;

    // Call with the mutex held; the pointer is good only until entries changes. Another thread of
    // this process finds nothing here and competes for the flock as another process would.
    Entry* find (const juce::String& path)
    {
        for (auto& entry : entries)
            if (entry.path == path && entry.owner == std::this_thread::get_id())
                return &entry;

        return nullptr;
    }
};

HeldLocks& heldLocks()
{
    static HeldLocks instance;
    return instance;
}

/** The path a write to `path` lands on: the final target of a chain of symbolic links (which
    need not exist yet), else the path itself. */
std::string followLinks (std::string path)
{
    // The limit ends a circle of links; the path reached by then is returned.
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat info;

        if (::lstat (path.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
            return path;

        // The spare bytes leave room for a link that changes after lstat. A result that fills the
        // buffer may be cut short, so it is not used.
        std::vector<char> target ((size_t) info.st_size + 256);
        const auto length = ::readlink (path.c_str(), target.data(), target.size());

        if (length < 0 || (size_t) length >= target.size())
            return path;

        std::string next (target.data(), (size_t) length);

        if (next.empty() || next[0] != '/')
        {
            // A relative target counts from the link's own folder: "/a/b" naming "c/d" gives
            // "/a/c/d".
            const auto slash = path.find_last_of ('/');
            next = (slash == std::string::npos ? std::string() : path.substr (0, slash + 1)) + next;
        }

        path = std::move (next);
    }

    return path;
}

// write may take fewer bytes than offered, so the loop goes on with the rest: 4 of 10 written
// leaves 6 from data + 4. On failure errno is left for the caller.
bool writeAll (int descriptor, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (descriptor, data, size);

        if (written < 0)
        {
            if (errno == EINTR)
                continue;

            return false;
        }

        data += written;
        size -= (size_t) written;
    }

    return true;
}

} // namespace

//==============================================================================
FileUpdateLock::FileUpdateLock (const juce::File& file, int timeoutMs)
    : lockPath (file.getFullPathName() + ".lock")
{
    // Without a path the lock file would be a bare ".lock". ConfigStore passes an empty File when
    // the folder could not be created.
    if (file.getFullPathName().isEmpty())
        return;

    auto& held = heldLocks();
    {
        const std::lock_guard<std::mutex> guard (held.mutex);

        // A nested lock only raises the depth; opening the lock file again would make the thread
        // wait for itself until the timeout. The mutex is released before the wait below, so other
        // threads can still use the table.
        if (auto* entry = held.find (lockPath))
        {
            ++entry->depth;
            locked = true;
            return;
        }
    }

    // The lock lives in a file of its own because replaceFileContent puts a new file under the
    // target's name, and a lock on the old one would no longer exclude anybody. O_CLOEXEC keeps a
    // program started meanwhile from inheriting the descriptor and with it the lock.
    const int descriptor = ::open (lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);

    if (descriptor < 0)
        return;

    // Polled rather than blocking, so that a process that hangs while holding the lock cannot
    // hang this one too.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (::flock (descriptor, LOCK_EX | LOCK_NB) != 0)
    {
        if (errno == EINTR)
            continue;

        // The deadline is checked after a failed try, so a timeout of 0 still makes one attempt.
        // Errors other than a lock held elsewhere end the wait at once.
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline)
        {
            ::close (descriptor);
            return;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    const std::lock_guard<std::mutex> guard (held.mutex);
    // No entry for this thread and path can have appeared since the lookup, as a thread adds
    // entries only under its own id.
    held.entries.push_back ({ lockPath, std::this_thread::get_id(), 1, descriptor });
    locked = true;
}

FileUpdateLock::~FileUpdateLock()
{
    if (! locked)
        return;

    auto& held = heldLocks();
    const std::lock_guard<std::mutex> guard (held.mutex);
    // The lookup goes by thread id, so a lock must be destroyed on the thread that took it.
    auto* entry = held.find (lockPath);

    // Going from 2 to 1 keeps the flock for the outer lock; going from 1 to 0 releases it.
    if (entry == nullptr || --entry->depth > 0)
        return;

    ::close (entry->descriptor); // releases the flock
    held.entries.erase (held.entries.begin() + (entry - held.entries.data()));
}

//==============================================================================
bool replaceFileContent (const juce::File& file, const void* data, size_t size, int newFileMode)
{
    if (file.getFullPathName().isEmpty())
        return false;

    // Links are resolved first because rename would replace the link itself instead of the file it
    // names.
    const auto target = followLinks (file.getFullPathName().toStdString());
    const auto slash = target.find_last_of ('/');
    // "/a/b.conf" splits into "/a" and "b.conf"; for a file directly in the root the folder stays
    // "/".
    const auto folder = slash == std::string::npos ? std::string (".") : target.substr (0, slash == 0 ? 1 : slash);
    const auto name = slash == std::string::npos ? target : target.substr (slash + 1);

    struct stat existing;
    const bool exists = ::stat (target.c_str(), &existing) == 0;

    if (exists)
    {
        // Root may write any file: the permission bits say what the user wants.
        if (! S_ISREG (existing.st_mode) || (existing.st_mode & 0222) == 0 || ::access (target.c_str(), W_OK) != 0)
            return false;
    }
    else if (errno != ENOENT)
    {
        // With any other error it is unknown whether a file is there, so nothing is replaced.
        return false;
    }

    std::string temporary;
    int descriptor = -1;

    for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt)
    {
        // The temporary sits in the target's folder because rename works only within one file
        // system. isReplacementTemporaryName recognises this form, so the two must change
        // together. When a file is being replaced, its temporary starts as 0600, so its content is
        // not open to others before the final permissions are set.
        temporary = folder + "/." + name + "." + juce::Uuid().toString().substring (0, 12).toStdString() + ".tmp";
        // A new file's mode is reduced by the umask; the target's own permissions are set below.
        descriptor = ::open (temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : (mode_t) (newFileMode & 0777));

        if (descriptor < 0 && errno != EEXIST)
            return false;
    }

    if (descriptor < 0)
        return false;

    lockTemporary (descriptor);

    bool written = writeAll (descriptor, static_cast<const char*> (data), size);

    if (written && exists)
    {
        // Another owner can only be kept by a privileged process (else the file becomes this
        // user's); the permissions always are.
        if ((existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())
            && ::fchown (descriptor, existing.st_uid, existing.st_gid) != 0)
        {
        }

        // This follows fchown because a change of owner can clear the set-user-ID and set-group-ID
        // bits.
        written = ::fchmod (descriptor, existing.st_mode & 07777) == 0;
    }

    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    written = written && ::fsync (descriptor) == 0;
    // close comes first in the expression so that it also runs after a failed write.
    written = ::close (descriptor) == 0 && written;

    // rename swaps the file in one step: a reader opens either the old content or the new. On
    // failure the target is untouched and the temporary is removed.
    if (! written || ::rename (temporary.c_str(), target.c_str()) != 0)
    {
        ::unlink (temporary.c_str());
        return false;
    }

    return true;
}

// On failure errno tells the reason; keepUnreadableCopy relies on EEXIST to move on to its next
// name.
bool createNewFile (const juce::File& file, const void* data, size_t size, int newFileMode)
{
    if (file.getFullPathName().isEmpty())
    {
        errno = ENOENT;
        return false;
    }

    const auto path = file.getFullPathName().toStdString();
    // O_EXCL with O_CREAT also refuses a link at the path, even one that points nowhere.
    const int descriptor = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, (mode_t) (newFileMode & 0777));

    if (descriptor < 0)
        return false;

    bool written = writeAll (descriptor, static_cast<const char*> (data), size) && ::fsync (descriptor) == 0;
    // Saved here because close and unlink may change errno; the first error is the one reported.
    int error = written ? 0 : errno;

    if (::close (descriptor) != 0 && written)
    {
        written = false;
        error = errno;
    }

    if (! written)
    {
        ::unlink (path.c_str());
        errno = error;
    }

    return written;
}

int filePermissions (const juce::File& file, int fallback)
{
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : fallback;
}

//==============================================================================
FileReadLock::FileReadLock (const juce::File& file)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO.
    descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (descriptor < 0)
        return;

    // Only a writer or a sweep testing the file holds it exclusively, and only for a moment.
    for (int attempt = 0; ::flock (descriptor, LOCK_SH | LOCK_NB) != 0; ++attempt)
    {
        // Gives up after 100 pauses of 1 ms. The descriptor is then set to -1 so that the
        // destructor does not close it twice.
        if ((errno != EWOULDBLOCK && errno != EINTR) || attempt == 100)
        {
            ::close (descriptor);
            descriptor = -1;
            return;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

FileReadLock::~FileReadLock()
{
    if (descriptor >= 0)
        ::close (descriptor); // releases the lock
}

//==============================================================================
bool lockTemporary (int descriptor)
{
    // The lock ends when the descriptor is closed, also by the end of the process, so a temporary
    // left by a crash does not stay locked.
    return ::flock (descriptor, LOCK_EX | LOCK_NB) == 0;
}

bool isReplacementTemporaryName (const juce::String& name)
{
    constexpr int idLength = 12;
    const auto suffix = juce::String (".tmp");
    if (! name.startsWithChar ('.') || ! name.endsWith (suffix))
        return false;

    const auto stem = name.dropLastCharacters (suffix.length());
    const auto id = stem.getLastCharacters (idLength);
    // For ".a.0123456789ab.tmp" the stem has 15 characters, so idStart is 3 and stem[2] is the
    // dot. A shorter stem fails the range test before it is indexed.
    const int idStart = stem.length() - idLength;
    // At least one character of the target's name between the dot and the id's dot.
    return idStart >= 3 && stem[idStart - 1] == '.' && id.containsOnly ("0123456789abcdef");
}

int removeStaleTemporaries (const juce::File& folder, const std::function<bool (const juce::String&)>& isTemporary,
                            int minimumAgeSeconds, const std::vector<juce::File>& kept)
{
    // Kept files are matched by device and inode, so they are recognised under another path or
    // through a link.
    std::vector<std::pair<dev_t, ino_t>> keptFiles;
    for (const auto& file : kept)
        if (struct stat status {}; ::stat (file.getFullPathName().toRawUTF8(), &status) == 0)
            keptFiles.emplace_back (status.st_dev, status.st_ino);
    const auto isKept = [&keptFiles] (const struct stat& status)
    { return std::find (keptFiles.begin(), keptFiles.end(), std::pair { status.st_dev, status.st_ino }) != keptFiles.end(); };

    const auto folderPath = folder.getFullPathName().toStdString();
    DIR* listing = ::opendir (folderPath.c_str());
    if (listing == nullptr)
        return 0;

    // Names are collected first so that the folder is not changed while it is being listed.
    std::vector<std::string> candidates;
    while (const auto* entry = ::readdir (listing))
        if (isTemporary (juce::String::fromUTF8 (entry->d_name)))
            candidates.emplace_back (entry->d_name);
    ::closedir (listing);

    int removed = 0;
    const auto now = std::time (nullptr);

    for (const auto& name : candidates)
    {
        const auto path = folderPath + "/" + name;
        // A link is refused, and a FIFO cannot block the sweep.
        const int descriptor = ::open (path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            continue;

        struct stat opened {}, named {};
        // The tests run in order, so a file is locked only once it is known to be regular, not
        // kept and old enough. With a minimum of 60 seconds, a file changed 50 seconds ago stays.
        const bool stale = ::fstat (descriptor, &opened) == 0 && S_ISREG (opened.st_mode) && ! isKept (opened)
                           && now - opened.st_mtime >= minimumAgeSeconds
                           // Held by no writer: a running one keeps it locked.
                           && ::flock (descriptor, LOCK_EX | LOCK_NB) == 0
                           // Still the file of that name, not one that took its place meanwhile.
                           && ::lstat (path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;

        // The file is removed while its lock is still held; the close comes after.
        if (stale && ::unlink (path.c_str()) == 0)
            ++removed;
        ::close (descriptor);
    }

    return removed;
}

void removeStaleConfigurationTemporaries()
{
    // A missing folder cannot be listed, so nothing happens then, and the folder is not created.
    removeStaleTemporaries (juce::File (dataFolderPath()), isReplacementTemporaryName);
}
