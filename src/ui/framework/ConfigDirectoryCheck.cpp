/*
 * Finds out whether the data folder is writable by creating a file in it, and tries to repair the
 * permission before telling the user anything. One check makes up to two such attempts, with the
 * hint about a foreign owner between them and the general warning after the second.
 */
#include "ui/framework/ConfigDirectoryCheck.h"

#include "framework/config/DataFolder.h"
#include "framework/processor/QuorvaneAudioProcessor.h"

#include <fcntl.h>
#include <unistd.h>

namespace
{
/** Creates the folder when missing, then the probe file in it (reusing an old one, never
    through a link), and deletes the probe again; true when the folder is writable. */
bool probeFolder (PlatformServices& platform, const juce::File& folder)
{
    if (! createPrivateFolder (folder) || ! platform.canWriteIn (folder))
        return false;

    const auto probe = folder.getChildFile (".tmp").getFullPathName();
    // O_CLOEXEC keeps the descriptor out of programs started by another thread before it is
    // closed.
    const int fd = open (probe.toRawUTF8(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close (fd);
    unlink (probe.toRawUTF8());
    return true;
}

/** Adds the owner's write permission where the folder cannot be written, then probes it. */
bool makeWritable (PlatformServices& platform, const juce::File& folder)
{
    if (! platform.canWriteIn (folder))
        addOwnerWrite (folder);
    // The probe alone decides the result, whether or not the permission could be added.
    return probeFolder (platform, folder);
}

void warn (PlatformServices& platform, const juce::String& message)
{
    platform.showBox ({ juce::MessageBoxIconType::WarningIcon, QuorvaneAudioProcessor::productName, message, { "OK" }, nullptr }, {});
}
} // namespace

juce::String shellQuoted (const juce::String& text)
{
    // An empty text also passes containsOnly, so it is tested first; it comes out as '' and still
    // counts as a word.
    if (text.isNotEmpty() && text.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-/+=:@%,"))
        return text;
    // A single quote cannot stand inside single quotes, so each one closes the string, adds an
    // escaped quote and opens it again: o'neil becomes 'o'\''neil'.
    return "'" + text.replace ("'", "'\\''") + "'";
}

void checkConfigDirectory (PlatformServices& platform)
{
    const juce::File folder (dataFolderPath());
    if (makeWritable (platform, folder))
        return;

    const auto owner = platform.ownerOf (folder);
    const auto ownerName = owner.has_value() ? platform.accountName (*owner) : juce::String();
    const auto userName = platform.accountName (platform.currentUserId());
    // An account without a known name gives an empty string, and then no hint is shown.
    if (ownerName.isNotEmpty() && userName.isNotEmpty() && ownerName != userName)
        warn (platform, "Warning: The config directory is currently owned by '" + ownerName + "'. To function properly, the owner should be '"
                            + userName + "'. Please give the folder back to your account, for example in a terminal with:\n\nsudo chown -R "
                            + shellQuoted (userName) + " " + shellQuoted (folder.getFullPathName()));

    // This runs without waiting for an answer to the hint, so one call can bring up both boxes.
    if (makeWritable (platform, folder))
        return;

    warn (platform, "Can't get write access to config directory: " + folder.getFullPathName()
                        + "\nPlease verify the access rights for your computer user.");
    platform.revealFolder (folder);
}
