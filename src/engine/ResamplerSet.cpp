/*
 * Hands one windowed-sinc kernel to an up-sampler and two decimators, and repeats this for the
 * table of configurations, combining the successes into one result.
 */
#include "engine/ResamplerSet.h"

#include "dsp/WindowedSincFir.h"

bool ResamplerSet::design (std::uint32_t prototypeLength, std::uint32_t factor, std::int32_t windowType)
{
    const auto kernel = designWindowedSincFir (prototypeLength, windowType, 2.0 * factor);

    return ! kernel.empty()
           && upsampler.setup ((double) factor, kernel.data(), prototypeLength, factor)
           && decimatorMain.setup (kernel.data(), prototypeLength, factor)
           && decimatorSecond.setup (kernel.data(), prototypeLength, factor);
}

void ResamplerSet::reset() noexcept
{
    upsampler.reset();
    decimatorMain.reset();
    decimatorSecond.reset();
}

bool designResamplerSets (ResamplerSets& sets)
{
    bool designed = true;
    // design() stands before && designed, so a failed set does not keep the later ones from being
    // designed.
    for (std::size_t k = 0; k < sets.size(); ++k)
        designed = sets[k].design (resamplerSetDesigns[k].prototypeLength, resamplerSetDesigns[k].factor, resamplerWindow) && designed;
    return designed;
}
