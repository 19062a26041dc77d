/*
 * Checks that AlignedArray starts zeroed at the alignment in its second template argument, and
 * that moving or releasing an array leaves it empty.
 */
#include "dsp/AlignedMemory.h"

#include <gtest/gtest.h>

TEST (AlignedMemory, ArraysAreZeroFilledAndAlignedForEverySize)
{
    // Odd counts give byte sizes off the alignment: 17 doubles take 136 bytes, no multiple of 64.
    for (std::size_t count : { 1u, 3u, 8u, 17u, 1000u, 4097u })
    {
        AlignedArray<double, 64> fft (count);
        AlignedArray<double, 16> taps (count);
        ASSERT_EQ (fft.size(), count);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (fft.data()) % 64, 0u);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (taps.data()) % 16, 0u);
        for (std::size_t i = 0; i < count; ++i)
        {
            ASSERT_EQ (fft[i], 0.0);
            ASSERT_EQ (taps[i], 0.0);
        }
        fft[count - 1] = 1.0; // the whole range is writable (checked under AddressSanitizer)
        taps[count - 1] = 1.0;
    }
}

TEST (AlignedMemory, MovingTransfersOwnershipAndReleaseEmpties)
{
    AlignedArray<double, 16> a (10);
    auto* elements = a.data();
    AlignedArray<double, 16> b (std::move (a));
    // An equal pointer shows that the block changed hands without a copy.
    EXPECT_EQ (b.data(), elements);
    EXPECT_EQ (a.data(), nullptr);
    EXPECT_EQ (a.size(), 0u);
    b.release();
    EXPECT_EQ (b.size(), 0u);
    EXPECT_TRUE (b.allocate (0));
}
