#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace orvane
{
/** A file the headless host writes, which replaces its target only when every byte of it
    reached the disk.

    The target must be a regular file or not exist: a folder, a device node, a FIFO or a
    write-protected file is refused (status 2) and left as it is. A link is followed, so that
    the file it names is replaced. The data goes to a hidden temporary beside the target, with
    the target's permissions when it exists; every write, the flush and the close are checked,
    and only then does the temporary take the target's place. A failure, an exception or a
    SIGINT, SIGTERM, SIGHUP or SIGQUIT removes the temporary and leaves the target untouched.
    The temporary stays locked while the run lasts; the temporaries of runs killed outright are
    removed from the target's folder by the next one (removeStaleTemporaries), which never
    touches the target nor any other file the run was given, whatever its name.
*/
class OutputFile
{
public:
    /** Checks the target and creates the temporary; fails the command with status 2 when
        either cannot be done. `filesOfTheRun`: the files the run was given (its input, its other
        outputs), which the sweep of stale temporaries leaves alone as it leaves the target. */
    explicit OutputFile (const juce::File& target, const std::vector<juce::File>& filesOfTheRun = {});
    ~OutputFile();

    /** A stream into the temporary, for a writer to own. It writes through this object, which
        must outlive it. */
    std::unique_ptr<juce::OutputStream> createStream();

    /** Flushes, syncs and closes the temporary, then puts it in the target's place; fails the
        command with status 2 (target untouched, temporary removed) if any step failed. Every
        stream from createStream() must have been destroyed. */
    void commit();

    /** Puts two files in their targets' places together, so that either both are replaced or
        neither: each is flushed, synced and closed before either takes its place, and when the
        second cannot take its place the first target gets back what it held. Fails the command
        with status 2, both targets as they were and both temporaries removed, if any step
        failed. Every stream of either must have been destroyed. */
    static void commitTogether (OutputFile& first, OutputFile& second);

    /** Removes the temporary and fails the command with status 2, naming the first write
        error. */
    [[noreturn]] void abandon();

    const juce::File& getTarget() const { return target; }

private:
    class Stream;

    /** Flushes, syncs and closes the temporary; fails the command as commit() does. */
    void finish();
    /** Renames the temporary over the target; false (errno set) when that fails. [signals held
        back] */
    bool takeTargetsPlace();
    bool writeToDisk (const char* bytes, size_t numBytes);
    bool writeAll (const void* data, size_t numBytes);
    bool flushBuffer();
    bool seekTo (juce::int64 position);
    [[noreturn]] void fail (const juce::String& reason);
    void discardTemporary();
    /** Closes the descriptor that holds the temporary's lock. */
    void releaseLock();
    /** Gives up the temporary's slot in the signal handlers' list. [signals held back] */
    void disarmSignalCleanup();

    juce::File target;
    juce::String temporaryPath;
    int descriptor = -1;
    /** A second descriptor of the temporary that keeps its lock from its creation until it has
        taken the target's place or been removed: closing the written one after the sync must
        not leave it open to another run's sweep. -1 for none. */
    int lockDescriptor = -1;
    int firstError = 0;
    juce::HeapBlock<char> buffer;
    size_t bufferedBytes = 0;
    juce::int64 position = 0;
    bool committed = false;
    /** The temporary's slot in the signal handlers' list; -1 for none. */
    int signalSlot = -1;

    JUCE_DECLARE_NON_COPYABLE (OutputFile)
};

/** A WAV file written through an OutputFile. */
class WavOutputFile
{
public:
    WavOutputFile (const juce::File& target, double sampleRate, int numChannels, int bitsPerSample,
                   const std::vector<juce::File>& filesOfTheRun = {});

    /** Appends frames; fails the command with status 2 when the write fails. */
    void write (const juce::AudioBuffer<float>& buffer, int numFrames);

    /** Completes the header, then commits the file (see OutputFile::commit). */
    void commit();

    /** Completes the header and gives the file, for a caller that commits it together with
        another (OutputFile::commitTogether). */
    OutputFile& completeAudio();

private:
    bool writeIntegers (const juce::AudioBuffer<float>& buffer, int numFrames);

    OutputFile file;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    std::vector<int> integers; // left-justified integer samples, channel after channel
};
} // namespace orvane
