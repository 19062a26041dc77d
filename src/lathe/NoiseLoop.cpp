#include "lathe/NoiseLoop.h"

#include "lathe/SurfaceRandom.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
struct TableRecipe
{
    int32_t length;
    uint32_t seed;
};

// Lengths set the loop periods, seeds the texture; both are fixed so that every build plays
// the same noise.
constexpr std::array<std::array<TableRecipe, 2>, 3> recipes { {
    { { { 7195, 0x2f6b1a3du }, { 7199, 0x51c0e947u } } }, // Hifi
    { { { 7613, 0x0d93b6c5u }, { 7751, 0x6a2e7f19u } } }, // Club
    { { { 7191, 0x3b8f04a1u }, { 7117, 0x77d25c63u } } }, // Midfi
} };

constexpr double peakLevel = 4000.0; // of 32768

// Surface noise: white noise tilted toward the lows (three leaky integrators of falling
// corner add up to roughly 3 dB per octave), gently low-passed, mean removed and scaled to
// its peak.
std::vector<double> authorTable (const TableRecipe& recipe)
{
    SurfaceRandom random;
    random.state = recipe.seed;
    std::vector<double> table ((size_t) recipe.length);

    double slow = 0.0, middle = 0.0, fast = 0.0, smooth = 0.0;
    for (auto& value : table)
    {
        const double white = SurfaceRandom::bipolar (random.stepMasked());
        slow = 0.995 * slow + 0.1 * white;
        middle = 0.95 * middle + 0.2 * white;
        fast = 0.6 * fast + 0.4 * white;
        smooth = 0.5 * smooth + 0.5 * (slow + middle + fast + 0.3 * white);
        value = smooth;
    }

    double mean = 0.0;
    for (double v : table)
        mean += v;
    mean /= (double) table.size();

    double peak = 0.0;
    for (auto& v : table)
    {
        v -= mean;
        peak = std::max (peak, std::abs (v));
    }
    for (auto& v : table)
        v *= peakLevel / peak;
    return table;
}

struct GrooveNoiseTables
{
    std::array<std::array<std::vector<double>, 2>, 3> tables;

    GrooveNoiseTables()
    {
        for (size_t model = 0; model < recipes.size(); ++model)
            for (size_t loop = 0; loop < 2; ++loop)
                tables[model][loop] = authorTable (recipes[model][loop]);
    }
};
} // namespace

const std::vector<double>& grooveNoiseTable (int32_t model, int32_t loop)
{
    static const GrooveNoiseTables all;
    static const std::vector<double> none;

    if (model < 2 || model > 4 || loop < 0 || loop > 1)
        return none;
    return all.tables[(size_t) model - 2][(size_t) loop];
}

double playNoiseLoop (LoopedSample& loop) noexcept
{
    const int64_t n = loop.position++;
    if (n > 9999999)
        loop.position = 0;

    double value = 0.0;
    if (! (loop.rate > 0.0 && loop.sampleRate > 0.0))
        return loop.antiImagingFilter.processSample (value);

    const auto index = (int64_t) std::floor ((double) n * loop.rate / loop.sampleRate);

    if (index != loop.lastIndex && ! loop.samples.empty())
    {
        value = (loop.sampleRate / loop.rate) * loop.samples[(size_t) (index % (int64_t) loop.samples.size())];
        loop.lastIndex = index;
    }
    return loop.antiImagingFilter.processSample (value);
}
