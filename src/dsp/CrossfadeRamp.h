#pragma once

#include <cstdint>

/** The fade of a switchable stage.

    The gain of a frame is position / length. After each frame the position moves one step
    towards length while the stage is switched on (closing false) and towards 0 while it is
    switched off (closing true), stopping at either end. A ramp open at length leaves the signal
    untouched; a ramp closed at 0 replaces it, so the stage need not be computed at all.
*/
struct CrossfadeRamp
{
    uint32_t length = 1600;
    uint32_t position = 0;
    bool closing = true;

    /** The gain of the current frame, then one step on. */
    double nextGain() noexcept
    {
        const double gain = length > 0 ? (double) position / (double) length : (closing ? 0.0 : 1.0);
        step();
        return gain;
    }

    void step() noexcept
    {
        if (closing)
        {
            if (position > 0)
                --position;
        }
        else if (position < length)
        {
            ++position;
        }
    }

    /** Puts the ramp at the end its switch asks for: 0 while closing, length while open. */
    void settle() noexcept { position = closing ? 0 : length; }

    /** A new length (in frames); the ramp is settled at the end its switch asks for. */
    void setLength (uint32_t newLength) noexcept
    {
        length = newLength;
        settle();
    }

    bool isIdle() const noexcept { return position == (closing ? 0u : length); }
    bool isIdleOpen() const noexcept { return ! closing && position == length; }
    bool isIdleClosed() const noexcept { return closing && position == 0; }
};
