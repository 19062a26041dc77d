#include "dsp/FirResampler2x.h"

#include "dsp/AlignedMemory.h"
#include "dsp/WindowedSincFir.h"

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
    std::uint32_t count = (length % 4 == 3) ? centre + 1 : centre;

    AlignedArray<double, 16> side;
    if (! side.allocate ((count + 7) / 8 * 8))
        return;

    for (std::uint32_t i = first; i < length; i += 2)
        side[i / 2] = kernel[i] * gain;

    count = FirStage::trimmedTapCount (side.data(), count);
    sideTaps.loadKernel (FirStage (side.data(), count, 0));
}
