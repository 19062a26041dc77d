#pragma once

#include <array>
#include <cstdint>

/** The mono companion of StereoBlock: up to 32 samples of one signal (a band component, a gain
    curve) with their count, room for 33. */
struct MonoBlock
{
    static constexpr int capacity = 33;
    static constexpr int maxSamples = 32;

    alignas (16) std::array<double, capacity> samples {};
    int32_t count = 0;

    double& operator[] (int i) noexcept { return samples[(std::size_t) i]; }
    double operator[] (int i) const noexcept { return samples[(std::size_t) i]; }
    double* data() noexcept { return samples.data(); }
    const double* data() const noexcept { return samples.data(); }
};
