#pragma once

#include <atomic>

/** A meter reading that the audio thread stores and other threads read while audio runs: a
    relaxed atomic double that copies and moves with the stage that owns it, so that a stage
    built off the audio path can be exchanged for the one in use, readings and all. Writer: the
    audio thread (or whoever holds the stage with the audio thread kept out); readers: any. */
class ShownValue
{
public:
    ShownValue (double initial = 0.0) noexcept
        : value (initial)
    {
    }

    ShownValue (const ShownValue& other) noexcept
        : value (other.load())
    {
    }

    ShownValue& operator= (const ShownValue& other) noexcept
    {
        store (other.load());
        return *this;
    }

    /** [any thread] Never allocates. */
    double load() const noexcept { return value.load (std::memory_order_relaxed); }
    /** [the stage's writer] Never allocates. */
    void store (double newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }

private:
    std::atomic<double> value;
};
