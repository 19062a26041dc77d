#include "framework/config/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** Closes a descriptor when it goes out of scope. */
struct ScopedDescriptor
{
    const int descriptor;
    ~ScopedDescriptor()
    {
        if (descriptor >= 0)
            ::close (descriptor);
    }
};
} // namespace

bool readRegularFile (const juce::File& file, size_t maximumBytes, juce::MemoryBlock& content)
{
    content.reset();

    if (file.getFullPathName().isEmpty())
        return false;

    // Opening a FIFO for reading waits for a writer unless it is asked not to; a terminal must
    // not become the caller's controlling one.
    const ScopedDescriptor opened { ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) };
    struct stat info;

    if (opened.descriptor < 0 || ::fstat (opened.descriptor, &info) != 0 || ! S_ISREG (info.st_mode)
        || (juce::uint64) info.st_size > (juce::uint64) maximumBytes)
        return false;

    // Read to the end, which may come before or after the size seen above if the file changes
    // meanwhile; never beyond the limit.
    juce::MemoryOutputStream bytes ((size_t) info.st_size + 1);
    char buffer[65536];

    for (;;)
    {
        const auto count = ::read (opened.descriptor, buffer, sizeof (buffer));

        if (count < 0 && errno == EINTR)
            continue;

        if (count < 0 || bytes.getDataSize() + (size_t) count > maximumBytes)
            return false;

        if (count == 0)
            break;

        bytes.write (buffer, (size_t) count);
    }

    content = bytes.getMemoryBlock();
    return true;
}
