#pragma once

#include <cstddef>
#include <vector>

/** Large pages for large buffers that are about to be filled for the first time.

    Memory fresh from the system is mapped a 4 kB page at a time as it is first written: filling
    the 10-30 MB buffers of a long session's slots and placements took a page fault per page,
    several milliseconds per megabyte (most of a host's first restore and save in a new process).
    Where the system backs memory with large pages only on request (Linux's transparent huge
    pages in their default "madvise" mode), these ask for them: a fault per 2 MB. The buffers
    are written whole, so no memory is held that would not be anyway.
*/
namespace LargePages
{
/** Asks for large pages behind the whole large pages inside [data, data + bytes); nothing for a
    smaller buffer or where the system offers none. Pages written already stay as they are.
    [any thread] Never allocates; one system call at most. */
void advise (void* data, std::size_t bytes) noexcept;

/** Gives `v` room for `n` elements, its elements kept: room that has to be allocated is new
    memory asked for large pages before any of it is written. [any thread] Allocates when the
    capacity grows. */
template <typename T>
void reserve (std::vector<T>& v, std::size_t n)
{
    if (v.capacity() >= n)
        return;

    std::vector<T> grown;
    grown.reserve (n);
    advise (grown.data(), n * sizeof (T));
    grown.insert (grown.end(), v.begin(), v.end());
    v.swap (grown);
}
} // namespace LargePages
