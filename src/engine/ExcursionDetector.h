#pragma once

#include "dsp/FilterSection.h"
#include "dsp/StereoBlock.h"
#include "engine/BandGainComputer.h"
#include "engine/MonoBlock.h"

#include <array>

/** The cutter displacement of a stereo block split into three bands, and the excursion gains
    of the two groove walls.

    splitIntoBands() turns programme signal into the displacement in metres of each channel
    (the velocity-to-displacement curve times `displacementScale`) and splits it into the low,
    mid and high band that the band limiters work on; the three bands add up to the
    displacement. While the pitch is fixed, computeWallGains() runs the excursion gain
    computation on the left and the right channel's bands on their own, with the excursion
    limit, and keeps the smaller of the two gains of each band: the louder wall decides.

    prepare() allocates and runs while audio is stopped; processing allocates nothing.
*/
class ExcursionDetector
{
public:
    /** Metres of displacement per unit of programme signal. */
    double displacementScale = 1.1140846016432676e-05;
    /** The excursion limit of each wall, m. */
    double limit = 1.0;
    /** The ceiling that holds whatever the limit, m. */
    static constexpr double absoluteCeiling = 0.00015;

    /** Designs and sizes everything for the oversampled `sampleRate`. [message thread, audio
        stopped] Allocates. */
    void prepare (double sampleRate);

    /** Filters at rest, gains 1, meters at rest. [audio stopped] No allocation. */
    void reset() noexcept;

    /** Attack and release of both walls' gain computation. [audio thread between blocks] */
    void setTimes (double attackMs, double releaseMs, double sampleRate) noexcept;

    /** The displacement of `block` (frames 0 .. count - 1) in low, mid and high band, stereo,
        each with the block's count. [audio thread] No allocation. */
    void splitIntoBands (const StereoBlock& block, std::array<StereoBlock, 3>& bands) noexcept;

    /** One `BandGains` per frame of `bands`: per value the smaller of the left and the right
        wall's. [audio thread] No allocation. */
    void computeWallGains (const std::array<StereoBlock, 3>& bands, BandGains* gains) noexcept;

    /** The followed level and mean gain of one wall (0 left, 1 right). [any thread] */
    double inputLevel (int wall) const noexcept { return walls[(std::size_t) wall].inputLevel(); }
    double gainReductionMeter (int wall) const noexcept { return walls[(std::size_t) wall].gainReductionMeter(); }

private:
    FilterSection inputEmphasis;
    std::array<FilterSection, 3> bandFilters;
    std::array<BandGainComputer, 2> walls;
};
