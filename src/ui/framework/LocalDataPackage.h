#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The file work behind the preferences page's local data operations: the maker's folder packed
    into a zip package and unpacked from one, copied and deleted as a whole. A package comes from
    outside and is checked before anything is unpacked. Links are never followed: they are left
    out of packages and copies and refused in packages. [message thread, the unpack also on a
    worker] Allocates and blocks on the file system. */
namespace localdata
{
/** The file whose presence marks a folder as local data. */
inline constexpr const char* markerFileName = "global.conf";
/** A package with more entries than this is refused. */
inline constexpr int maxPackageEntries = 4096;
/** A package whose entries declare more bytes than this in total is refused. */
inline constexpr juce::int64 maxPackageBytes = 256 * 1024 * 1024;

/** The maker's folder, and beside it the folder an import unpacks into and the one it keeps the
    previous data in. */
juce::File dataFolder();
juce::File temporaryFolder();
juce::File backupFolder();

/** Writes every regular file below `folder` (hidden ones included) into a zip package at
    `target`, uncompressed, each under its path relative to `folder`. The package is written
    beside `target` first and takes its place only when complete; false (and `target` as it
    was) on any failure. */
bool writePackage (const juce::File& folder, const juce::File& target);

enum class UnpackResult
{
    unpacked,
    /** The package was accepted but an entry could not be unpacked. */
    failed,
    /** Not a package this system can take: not a zip archive, no "global.conf" file at its
        top, or an entry that is a link, has an absolute name, a ".." part, a backslash or a
        drive prefix, too many entries or too many bytes. */
    invalid,
    /** The progress function asked to stop; the folder holds part of the package. */
    stopped
};

/** Told after each entry how many of how many entries are unpacked; returning false stops the
    unpack. Called on the unpacking thread. */
using UnpackProgress = std::function<bool (int unpacked, int total)>;

/** Empties `folder` (creating it readable by its owner only), checks `package` and unpacks it
    there. Each entry is held to the size it declares while it is written. [any thread] */
UnpackResult unpackPackage (const juce::File& package, const juce::File& folder, const UnpackProgress& progress = {});

/** Told after each file how many of how many files are copied; returning false stops the
    copy. Called on the copying thread. */
using CopyProgress = std::function<bool (int copied, int total)>;

/** Copies the folders and regular files below `source` into `destination` (created when
    missing), replacing files of the same name and keeping the others; links are left out.
    Nothing to copy when `source` is missing. False at the first failure or when `progress`
    stops it. [any thread] */
bool copyFolderInto (const juce::File& source, const juce::File& destination, const CopyProgress& progress = {});

enum class ReplaceResult
{
    replaced,
    /** The current data could not be copied into the backup folder; nothing was replaced. */
    backupFailed,
    /** The folders could not be swapped; the current data is in place. */
    failed,
    /** The progress function asked to stop during the backup; nothing was replaced. */
    stopped
};

/** Puts `unpacked` (a folder beside the maker's folder, as unpackPackage fills it) in the
    maker's folder's place. The current data is first copied into the backup folder (merged
    with an earlier backup, `backupProgress` told after each file); then, under the
    configuration store's mutex, the maker's folder is renamed aside and `unpacked` renamed to
    its name, so that the maker's folder is at every moment the old data or the new, and the
    old data, moved aside, is deleted. Any failure leaves the old data in place. [any thread; a
    worker for a large folder] Blocks on the file system. */
ReplaceResult replaceDataFolder (const juce::File& unpacked, const CopyProgress& backupProgress = {});

/** Deletes `folder` with everything in it, links removed but not followed; the paths of the
    files (or the folder) that stayed, empty when it is gone. */
juce::StringArray deleteFolder (const juce::File& folder);
} // namespace localdata
