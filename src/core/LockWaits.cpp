#include "core/LockWaits.h"

#include <algorithm>

namespace
{
thread_local double longestWaitSeconds = 0.0;
}

double LockWaits::takeLongestSeconds() noexcept
{
    const double longest = longestWaitSeconds;
    longestWaitSeconds = 0.0;
    return longest;
}

void LockWaits::record (double seconds) noexcept
{
    longestWaitSeconds = std::max (longestWaitSeconds, seconds);
}
