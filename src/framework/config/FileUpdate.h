#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>
#include <vector>

/** Safe updates of the files of the maker's folder, which plug-in instances in several
    processes read and write at once: an exclusive lock around each read-modify-write, and a
    replacement of the whole content that never leaves half a file. */

/** Holds the exclusive update lock of a file: an flock on "<file name>.lock" beside it, so
    that processes (and threads) that update the file take turns. The lock is reentrant within
    one thread; another thread or process waits for it, up to a time limit.
    [any thread] Opens the lock file; may wait. */
class FileUpdateLock
{
public:
    /** Waits up to `timeoutMs` for the lock of `file`; a File without a path is never locked. */
    explicit FileUpdateLock (const juce::File& file, int timeoutMs = 10000);
    ~FileUpdateLock();

    /** False when the lock file could not be opened or the wait timed out: the update must not
        go ahead. */
    bool isLocked() const noexcept { return locked; }

private:
    juce::String lockPath;
    bool locked = false;

    JUCE_DECLARE_NON_COPYABLE (FileUpdateLock)
};

/** Replaces the content of `file` whole: writes a temporary file beside the target, flushes it
    to disk, gives it the target's permissions and owner, and renames it over the target, so
    that a failed write or a crash leaves the previous content. A symbolic link is followed and
    its target replaced (the link stays a link). A file that exists but is write-protected (no
    write permission bit, or not writable by this user), or that is no regular file, is left
    alone. A new file gets `newFileMode` less the user's umask. Returns false when nothing was
    replaced. [any thread] Writes the file. */
bool replaceFileContent (const juce::File& file, const void* data, size_t size, int newFileMode = 0666);

/** Creates `file` with the content, never replacing anything at its path: a name already
    taken (by a file, a folder or a link, dangling or not) fails with errno EEXIST. The new
    file gets `newFileMode` less the user's umask, and is synced to disk; a write that fails
    removes it again. Returns false when no file was created. [any thread] Writes the file. */
bool createNewFile (const juce::File& file, const void* data, size_t size, int newFileMode);

/** The permission bits of a file (07777 at most); `fallback` when it cannot be examined.
    [any thread] */
int filePermissions (const juce::File& file, int fallback);

/** Holds a shared lock (flock) on a file that a run reads, for the object's lifetime: the
    sweep of stale temporaries (removeStaleTemporaries) in this or any other process then
    leaves it alone, whatever its name and age. Readers do not exclude each other. A file that
    cannot be opened or locked is simply not held. [any thread] Opens the file; may wait up to
    a tenth of a second for a writer's or a sweep's momentary exclusive lock. */
class FileReadLock
{
public:
    explicit FileReadLock (const juce::File& file);
    ~FileReadLock();

    /** True while the lock is held. */
    bool isLocked() const noexcept { return descriptor >= 0; }

private:
    int descriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (FileReadLock)
};

//==============================================================================
// Temporaries that a killed writer left behind. Every writer of a temporary (the one above, and
// the headless host's outputs) holds an exclusive flock on it from its creation until it has
// taken the target's place or been removed; the lock ends with the process, however it ends.

/** Seconds a temporary must have been left unchanged before it counts as stale: a writer
    creates its temporary and locks it a moment later, and a cleaner must not come in between. */
inline constexpr int staleTemporarySeconds = 60;

/** Takes the writer's lock on a temporary just created; false where the file system has no
    locks (the temporary is then never removed as stale). [any thread] */
bool lockTemporary (int descriptor);

/** Whether `name` is that of a temporary of replaceFileContent: "." + the target's name + "." +
    twelve hexadecimal digits + ".tmp". [any thread] */
bool isReplacementTemporaryName (const juce::String& name);

/** Removes from `folder` (not below it) the temporaries of writers that ended without finishing:
    regular files (a link is never followed) whose names `isTemporary` accepts, unchanged for
    `minimumAgeSeconds` or more, that no running process holds locked (a writer's exclusive
    lock, a reader's FileReadLock). Another program's files, a running
    writer's temporary, a file the lock cannot be tested on and the files of `kept` (under any
    name: a file is known by its device and inode, links followed) are left alone. Returns how
    many were removed. [any thread] Reads the folder. */
int removeStaleTemporaries (const juce::File& folder, const std::function<bool (const juce::String&)>& isTemporary,
                            int minimumAgeSeconds = staleTemporarySeconds, const std::vector<juce::File>& kept = {});

/** Removes the stale temporaries of replaceFileContent from the maker's folder: a plug-in that
    starts clears what an instance killed while writing a configuration file left. [any thread]
    Reads the folder. */
void removeStaleConfigurationTemporaries();
