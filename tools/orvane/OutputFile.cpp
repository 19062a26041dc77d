#include "OutputFile.h"

#include "OptionParser.h"
#include "framework/config/FileUpdate.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>

namespace orvane
{
namespace
{
constexpr size_t bufferSize = 1 << 16;

// The temporaries being written, for the signal handlers to remove: a render writes its
// audio file and its report at the same time. The paths are copied into static storage because
// a handler may not allocate; a slot is taken and given up with the signals held back.
constexpr int maximumTemporaries = 4;
char temporaryPathsForSignals[maximumTemporaries][PATH_MAX + 1];
volatile sig_atomic_t temporaryArmed[maximumTemporaries] {};

constexpr std::array<int, 9> cleanedUpSignals { SIGINT, SIGTERM, SIGHUP, SIGQUIT,
                                                SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL };
struct sigaction previousActions[NSIG];

void removeTemporaryAndResignal (int signalNumber)
{
    for (int slot = 0; slot < maximumTemporaries; ++slot)
        if (temporaryArmed[slot] != 0)
            ::unlink (temporaryPathsForSignals[slot]);

    // Hand the signal on as if this handler had not been there: the default action ends the
    // process with this signal (as a shell expects of Ctrl-C), a sanitizer's handler reports.
    ::sigaction (signalNumber, &previousActions[signalNumber], nullptr);
    ::raise (signalNumber);
}

void installSignalCleanupOnce()
{
    static const bool installed = []
    {
        for (const int signalNumber : cleanedUpSignals)
        {
            struct sigaction action {};
            action.sa_handler = removeTemporaryAndResignal;
            sigemptyset (&action.sa_mask);

            // A signal the caller ignores (nohup) stays ignored.
            if (::sigaction (signalNumber, nullptr, &previousActions[signalNumber]) == 0
                && previousActions[signalNumber].sa_handler != SIG_IGN)
                ::sigaction (signalNumber, &action, nullptr);
        }
        return true;
    }();
    juce::ignoreUnused (installed);
}

/** Blocks the cleaned-up signals for its lifetime, so that the temporary's rename and its
    disarming happen together. */
struct SignalsHeldBack
{
    SignalsHeldBack()
    {
        sigset_t held;
        sigemptyset (&held);
        for (const int signalNumber : cleanedUpSignals)
            sigaddset (&held, signalNumber);
        ::sigprocmask (SIG_BLOCK, &held, &previous);
    }

    ~SignalsHeldBack() { ::sigprocmask (SIG_SETMASK, &previous, nullptr); }

    sigset_t previous;
};

juce::String describeError (int errorNumber) { return juce::String::fromUTF8 (std::strerror (errorNumber)); }

/** What names a temporary of an output: "." + (the start of) the target's name + ".orvane-" +
    hexadecimal digits + ".tmp". */
constexpr const char* temporaryMark = ".orvane-";
constexpr const char* temporarySuffix = ".tmp";

bool isOutputTemporaryName (const juce::String& name)
{
    if (! name.startsWithChar ('.') || ! name.endsWith (temporarySuffix))
        return false;

    const auto stem = name.dropLastCharacters ((int) std::strlen (temporarySuffix));
    const int mark = stem.lastIndexOf (temporaryMark);
    const auto id = stem.substring (mark + (int) std::strlen (temporaryMark));
    return mark >= 2 && id.isNotEmpty() && id.length() <= 8 && id.containsOnly ("0123456789abcdef");
}

/** A path for a temporary beside `target`: "." + (the start of) its name + ".orvane-" + eight
    or fewer hexadecimal digits + ".tmp". */
juce::String temporaryPathFor (const juce::File& target)
{
    return target.getParentDirectory().getFullPathName() + "/." + target.getFileName().substring (0, 60) + temporaryMark
           + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()) + temporarySuffix;
}

/** The file a link names, so that writing through a link replaces the file rather than the
    link; any other path unchanged. */
juce::File followLink (const juce::File& file)
{
    struct stat status {};

    if (::lstat (file.getFullPathName().toRawUTF8(), &status) != 0 || ! S_ISLNK (status.st_mode))
        return file;

    char resolved[PATH_MAX + 1];

    if (::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return file;

    return juce::File (juce::String::fromUTF8 (resolved));
}
} // namespace

//==============================================================================
class OutputFile::Stream : public juce::OutputStream
{
public:
    explicit Stream (OutputFile& f) : file (f) {}

    void flush() override { file.flushBuffer(); }
    bool setPosition (juce::int64 newPosition) override { return file.seekTo (newPosition); }
    juce::int64 getPosition() override { return file.position; }
    bool write (const void* data, size_t numBytes) override { return file.writeAll (data, numBytes); }

private:
    OutputFile& file;
};

//==============================================================================
OutputFile::OutputFile (const juce::File& requestedTarget, const std::vector<juce::File>& filesOfTheRun)
    : target (followLink (requestedTarget)), buffer (bufferSize)
{
    const auto path = target.getFullPathName();
    struct stat status {};
    int mode = 0666; // narrowed by the umask when the target is new

    if (::stat (path.toRawUTF8(), &status) == 0)
    {
        if (S_ISDIR (status.st_mode))
            failWithUsageError ("cannot write " + path + ": it is a folder");

        if (! S_ISREG (status.st_mode))
            failWithUsageError ("cannot write " + path + ": not a regular file");

        // access() alone lets root through; a file without write permission bits is kept.
        if ((status.st_mode & 0222) == 0 || ::access (path.toRawUTF8(), W_OK) != 0)
            failWithUsageError ("cannot write " + path + ": it is write-protected");

        mode = (int) (status.st_mode & 0777);
    }

    installSignalCleanupOnce();
    // A run killed outright (SIGKILL, a power cut) could not remove its temporaries. A file
    // of this run may be named like one: it is never taken for one.
    auto kept = filesOfTheRun;
    kept.push_back (target);
    removeStaleTemporaries (target.getParentDirectory(), isOutputTemporaryName, staleTemporarySeconds, kept);
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt)
    {
        temporaryPath = temporaryPathFor (target);
        descriptor = ::open (temporaryPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, (mode_t) mode);

        if (descriptor < 0 && errno != EEXIST)
            break;
    }

    if (descriptor < 0)
        failWithUsageError ("cannot write " + path + ": " + describeError (errno));

    // Held while the run lasts, so that another run never takes this temporary for a stale one.
    if (lockTemporary (descriptor))
        lockDescriptor = ::fcntl (descriptor, F_DUPFD_CLOEXEC, 0);

    // Mode bits the umask took away from an existing file's permissions come back.
    if (mode != 0666)
        ::fchmod (descriptor, (mode_t) mode);

    if (temporaryPath.getNumBytesAsUTF8() <= PATH_MAX)
    {
        SignalsHeldBack held;
        for (int slot = 0; slot < maximumTemporaries && signalSlot < 0; ++slot)
        {
            if (temporaryArmed[slot] == 0)
            {
                std::strcpy (temporaryPathsForSignals[slot], temporaryPath.toRawUTF8());
                temporaryArmed[slot] = 1;
                signalSlot = slot;
            }
        }
    }
}

void OutputFile::disarmSignalCleanup()
{
    if (signalSlot >= 0)
        temporaryArmed[signalSlot] = 0;
    signalSlot = -1;
}

OutputFile::~OutputFile()
{
    if (! committed)
        discardTemporary();
}

std::unique_ptr<juce::OutputStream> OutputFile::createStream() { return std::make_unique<Stream> (*this); }

bool OutputFile::writeToDisk (const char* bytes, size_t numBytes)
{
    while (numBytes > 0)
    {
        const auto written = ::write (descriptor, bytes, numBytes);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
        {
            firstError = written < 0 ? errno : EIO;
            return false;
        }

        bytes += written;
        numBytes -= (size_t) written;
    }

    return true;
}

bool OutputFile::writeAll (const void* data, size_t numBytes)
{
    if (firstError != 0)
        return false;

    if (bufferedBytes + numBytes > bufferSize && ! flushBuffer())
        return false;

    if (numBytes >= bufferSize)
    {
        if (! writeToDisk (static_cast<const char*> (data), numBytes))
            return false;
    }
    else
    {
        std::memcpy (buffer + bufferedBytes, data, numBytes);
        bufferedBytes += numBytes;
    }

    position += (juce::int64) numBytes;
    return true;
}

bool OutputFile::flushBuffer()
{
    if (firstError != 0)
        return false;

    const auto pending = bufferedBytes;
    bufferedBytes = 0;
    return writeToDisk (buffer, pending);
}

bool OutputFile::seekTo (juce::int64 newPosition)
{
    if (! flushBuffer())
        return false;

    if (::lseek (descriptor, (off_t) newPosition, SEEK_SET) < 0)
    {
        firstError = errno;
        return false;
    }

    position = newPosition;
    return true;
}

void OutputFile::abandon()
{
    fail (firstError != 0 ? describeError (firstError) : juce::String ("write failed"));
}

void OutputFile::fail (const juce::String& reason)
{
    discardTemporary();
    failWithUsageError ("cannot write " + target.getFullPathName() + ": " + reason);
}

void OutputFile::discardTemporary()
{
    if (descriptor >= 0)
        ::close (descriptor);

    descriptor = -1;

    if (temporaryPath.isNotEmpty())
    {
        SignalsHeldBack held;
        ::unlink (temporaryPath.toRawUTF8());
        disarmSignalCleanup();
        temporaryPath.clear();
    }

    releaseLock();
}

void OutputFile::releaseLock()
{
    if (lockDescriptor >= 0)
        ::close (lockDescriptor);

    lockDescriptor = -1;
}

void OutputFile::finish()
{
    flushBuffer();

    if (firstError != 0)
        fail (describeError (firstError));

    if (::fsync (descriptor) != 0)
        fail (describeError (errno));

    const auto closed = ::close (descriptor);
    descriptor = -1;

    if (closed != 0)
        fail (describeError (errno));
}

bool OutputFile::takeTargetsPlace()
{
    if (::rename (temporaryPath.toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return false;

    disarmSignalCleanup();
    temporaryPath.clear();
    releaseLock();
    committed = true;
    return true;
}

void OutputFile::commit()
{
    finish();

    SignalsHeldBack held;
    if (! takeTargetsPlace())
    {
        const auto renameError = errno;
        fail (describeError (renameError));
    }
}

void OutputFile::commitTogether (OutputFile& first, OutputFile& second)
{
    // Nothing takes a target's place before both files are whole on the disk.
    first.finish();
    second.finish();

    SignalsHeldBack held;

    // The first target's old content stays reachable under a temporary's name (locked, so that
    // no other run sweeps it) until the second file has taken its place.
    const auto& firstTarget = first.target.getFullPathName();
    const bool firstExisted = ::access (firstTarget.toRawUTF8(), F_OK) == 0;
    juce::String backup;
    int backupDescriptor = -1;
    for (int attempt = 0; firstExisted && backup.isEmpty() && attempt < 100; ++attempt)
    {
        const auto path = temporaryPathFor (first.target);
        if (::link (firstTarget.toRawUTF8(), path.toRawUTF8()) == 0)
        {
            backup = path;
            backupDescriptor = ::open (backup.toRawUTF8(), O_RDONLY | O_CLOEXEC);
            if (backupDescriptor >= 0)
                lockTemporary (backupDescriptor);
        }
        else if (errno != EEXIST)
        {
            break; // a file system without hard links: the first target cannot be given back
        }
    }

    const auto dropBackup = [&]
    {
        if (backup.isNotEmpty())
            ::unlink (backup.toRawUTF8());
        if (backupDescriptor >= 0)
            ::close (backupDescriptor);
    };

    if (! first.takeTargetsPlace())
    {
        const auto renameError = errno;
        dropBackup();
        first.fail (describeError (renameError));
    }

    if (! second.takeTargetsPlace())
    {
        const auto renameError = errno;

        // The first target as it was: its old content back, or no file where there was none.
        if (backup.isNotEmpty())
            ::rename (backup.toRawUTF8(), firstTarget.toRawUTF8());
        else if (! firstExisted)
            ::unlink (firstTarget.toRawUTF8());
        backup.clear();
        dropBackup();
        second.fail (describeError (renameError));
    }

    dropBackup();
}

//==============================================================================
WavOutputFile::WavOutputFile (const juce::File& target, double sampleRate, int numChannels, int bitsPerSample,
                              const std::vector<juce::File>& filesOfTheRun)
    : file (target, filesOfTheRun)
{
    auto stream = file.createStream();
    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bitsPerSample, {}, 0));

    if (writer == nullptr)
        failWithUsageError ("cannot write " + target.getFullPathName() + ": the WAV writer refused the format");

    stream.release(); // owned by the writer now
}

void WavOutputFile::write (const juce::AudioBuffer<float>& buffer, int numFrames)
{
    const bool written = writer->isFloatingPoint() ? writer->writeFromAudioSampleBuffer (buffer, 0, numFrames)
                                                   : writeIntegers (buffer, numFrames);
    if (! written)
        file.abandon();
}

// Integer samples at the scale 2^(bits - 1) at which integer files are read, so that a sample
// read from a file is written back as the same integer (the writer's own conversion scales by
// one step less and writes every sample from half scale up one step low).
bool WavOutputFile::writeIntegers (const juce::AudioBuffer<float>& buffer, int numFrames)
{
    const int channels = (int) writer->getNumChannels();
    const int bits = writer->getBitsPerSample();
    const double scale = std::ldexp (1.0, bits - 1);
    integers.resize ((size_t) channels * (size_t) numFrames);
    std::vector<const int*> channelPointers;

    for (int channel = 0; channel < channels; ++channel)
    {
        int* to = integers.data() + (size_t) channel * (size_t) numFrames;
        const float* from = buffer.getReadPointer (channel);
        for (int i = 0; i < numFrames; ++i)
        {
            const double x = std::isfinite (from[i]) ? (double) from[i] : 0.0;
            const double level = std::nearbyint (juce::jlimit (-scale, scale - 1.0, x * scale));
            to[i] = (int) ((juce::uint32) (juce::int32) level << (32 - bits)); // left-justified
        }
        channelPointers.push_back (to);
    }
    channelPointers.push_back (nullptr);
    return writer->write (channelPointers.data(), numFrames);
}

void WavOutputFile::commit()
{
    completeAudio().commit();
}

OutputFile& WavOutputFile::completeAudio()
{
    writer.reset(); // completes the header through the stream
    return file;
}
} // namespace orvane
