/*
 * Designs a half-band kernel, splits it into a centre tap and packed side taps, and keeps the
 * input history that both are applied to. After setup(), each input frame goes in through push();
 * centre() and filtered() then read the two output phases from that history without changing it.
 */
#include "dsp/FirResampler2x.h"

#include "dsp/AlignedMemory.h"
#include "dsp/WindowedSincFir.h"

#include <algorithm>

FirResampler2x::FirResampler2x() = default;

void FirResampler2x::setup (std::uint32_t length, double gain)
{
    kernel = designWindowedSincFir (length, blackmanHarris7Window, 4.0);

    history = FirStage (nullptr, 0, length / 2 + 1);

    if (length == 0)
    {
        centreTap = 0.0;
        sideTaps.loadKernel (FirStage());
        return;
    }

    const std::uint32_t centre = length / 2;
    centreTap = kernel[centre] * gain;

    // The side taps are the taps at an odd distance from the centre: the odd indices when the
    // centre index is even (length mod 4 is 0 or 1), else the even ones.
    const std::uint32_t first = (centre % 2 == 0) ? 1 : 0;
    // Length 7 has centre 3 and side taps 0, 2, 4, 6, one more than the centre index; length 9 has
    // centre 4 and side taps 1, 3, 5, 7.
    std::uint32_t count = (length % 4 == 3) ? centre + 1 : centre;

    AlignedArray<double, 16> side;
    if (! side.allocate ((count + 7) / 8 * 8))
        return;

    for (std::uint32_t i = first; i < length; i += 2)
        side[i / 2] = kernel[i] * gain;

    count = FirStage::trimmedTapCount (side.data(), count);
    sideTaps.loadKernel (FirStage (side.data(), count, 0));
}

void FirResampler2x::push (StereoFrame frame) noexcept
{
    lastFrame = frame;
    const std::uint32_t length = history.getHistoryLength();
    if (length == 0)
        return;

    StereoFrame* frames = history.getHistory();
    std::uint32_t position = history.getPosition();
    // With n = 3 and position 0, frames 0 to 2 are copied to 3 to 5 and the new frame goes to
    // index 2, so the window 2 to 4 holds it and the two newest before it.
    if (position == 0 || position > length)
    {
        std::copy (frames, frames + length, frames + length);
        position = length;
    }
    --position;
    frames[position] = frame;
    history.setPosition (position);
}

StereoFrame FirResampler2x::centre() const noexcept
{
    const std::uint32_t length = history.getHistoryLength();
    if (length == 0)
        return lastFrame;

    // Here length is the history length n, not the kernel's: a 7-tap kernel gives n = 4 and a
    // delay of 2 frames.
    const StereoFrame& frame = history.getHistory()[history.getPosition() + length / 2];
    return { frame[0] * centreTap, frame[1] * centreTap };
}

StereoFrame FirResampler2x::filtered() const noexcept
{
    if (history.getHistoryLength() == 0)
        return lastFrame;
    return sideTaps.apply (history.getHistory() + history.getPosition());
}
