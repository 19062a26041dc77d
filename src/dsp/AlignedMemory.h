#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

/** Zero-filled arrays aligned for vector code.

    One idiom serves every such buffer: a zero-filled block with room for the elements plus the
    slack the alignment needs; the array starts at the first aligned address at least 8 bytes
    into the block, and the block's own start is stored in the 8 bytes just before the array,
    from where the release reads it. FFT data is aligned to 64 bytes, delay lines, sliding trees
    and FIR taps and histories to 16.
*/
namespace AlignedMemory
{
/** Returns `bytes` zero-filled bytes aligned to `alignment` (a power of two of at least 8), or
    nullptr when the allocation fails. May allocate. */
inline void* allocate (std::size_t bytes, std::size_t alignment) noexcept
{
    const std::size_t slack = alignment + sizeof (void*) - 1;
    auto* block = static_cast<unsigned char*> (std::calloc (1, bytes + slack));

    if (block == nullptr)
        return nullptr;

    const auto start = reinterpret_cast<std::uintptr_t> (block) + sizeof (void*);
    auto* aligned = reinterpret_cast<unsigned char*> ((start + alignment - 1) & ~(std::uintptr_t) (alignment - 1));
    reinterpret_cast<void**> (aligned)[-1] = block;
    return aligned;
}

/** Releases memory from allocate(); nullptr is ignored. */
inline void release (void* aligned) noexcept
{
    if (aligned != nullptr)
        std::free (static_cast<void**> (aligned)[-1]);
}
} // namespace AlignedMemory

/** An owning, move-only array of `T` from AlignedMemory, with its element count.

    `allocate` may allocate; element access never does.
*/
template <typename T, std::size_t Alignment>
class AlignedArray
{
public:
    static_assert (Alignment >= 8 && (Alignment & (Alignment - 1)) == 0, "alignment must be a power of two of at least 8");

    AlignedArray() noexcept = default;
    explicit AlignedArray (std::size_t initialCount) { allocate (initialCount); }
    ~AlignedArray() { release(); }

    AlignedArray (AlignedArray&& other) noexcept
        : elements (std::exchange (other.elements, nullptr))
        , count (std::exchange (other.count, 0))
    {
    }

    AlignedArray& operator= (AlignedArray&& other) noexcept
    {
        if (this != &other)
        {
            release();
            elements = std::exchange (other.elements, nullptr);
            count = std::exchange (other.count, 0);
        }
        return *this;
    }

    AlignedArray (const AlignedArray&) = delete;
    AlignedArray& operator= (const AlignedArray&) = delete;

    /** Replaces the contents with `newCount` zeroed elements; returns false (and holds nothing)
        when memory runs out. May allocate. */
    bool allocate (std::size_t newCount)
    {
        release();
        elements = static_cast<T*> (AlignedMemory::allocate (newCount * sizeof (T), Alignment));
        count = elements != nullptr ? newCount : 0;
        return elements != nullptr || newCount == 0;
    }

    /** Frees the elements; the array is empty afterwards. */
    void release() noexcept
    {
        AlignedMemory::release (elements);
        elements = nullptr;
        count = 0;
    }

    T* data() noexcept { return elements; }
    const T* data() const noexcept { return elements; }
    std::size_t size() const noexcept { return count; }
    T& operator[] (std::size_t index) noexcept { return elements[index]; }
    const T& operator[] (std::size_t index) const noexcept { return elements[index]; }

private:
    T* elements = nullptr;
    std::size_t count = 0;
};
