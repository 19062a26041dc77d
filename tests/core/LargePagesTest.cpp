#include "core/LargePages.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

// Room asked for large pages keeps what the vector held, whether it grows past a large page or
// stays below one; room it has already is left as it is.
TEST (LargePages, ReserveKeepsTheElements)
{
    for (const size_t room : { (size_t) 10, (size_t) 3 << 20 })
    {
        std::vector<int> values (5);
        std::iota (values.begin(), values.end(), 1);
        LargePages::reserve (values, room);
        EXPECT_GE (values.capacity(), room);
        EXPECT_EQ (values, (std::vector<int> { 1, 2, 3, 4, 5 }));

        const auto* data = values.data();
        LargePages::reserve (values, 5);
        EXPECT_EQ (values.data(), data);
    }
}
