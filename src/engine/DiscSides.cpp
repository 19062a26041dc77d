/*
 * Carries a change of disc speed, preview or side span to the parts of the lathe that depend on
 * it, and keeps the side models and their level tracks equal in number. Positions arrive in host
 * samples, go to the models in oversampled ones and leave getSideSpans() in seconds. setNumSides()
 * leaves no side null, which getSideSpans() relies on.
 */
#include "engine/LatheEngine.h"

#include <algorithm>
#include <cmath>
#include <memory>

void LatheEngine::setDiscSpeed (double rpm, double previewFraction, std::int64_t beginSample, std::int64_t endSample,
                                double sampleRate)
{
    // The model's span counts oversampled samples: with a factor of 4, host sample 1000 becomes
    // 4000. The level track below takes the same span in host samples.
    const auto factor = (std::int64_t) oversamplingFactor;
    const double oversampledRate = sampleRate * (double) factor;

    if (GrooveModel* model = lathe.selectedModel())
        model->configure (beginSample * factor, endSample * factor, rpm, previewFraction, oversampledRate);

    // The side's levels follow its span as its slots do.
    if (lathe.selectedSide >= 0 && (std::size_t) lathe.selectedSide < levelRecorders.size())
        levelRecorders[(std::size_t) lathe.selectedSide].setSpan (beginSample, endSample, sampleRate);

    // The preview rings and the revolution histories depend on both; nothing else needs the
    // lathe rebuilt.
    if (rpm != lathe.rpm || previewFraction != lathe.previewFraction)
    {
        // Stored for the next call's comparison, so a call that only moves the span leaves the
        // simulation's state alone.
        lathe.rpm = rpm;
        lathe.previewFraction = previewFraction;
        lathe.configureSimulation (oversampledRate, lathe.seed);
        lathe.resetSimulation();
    }

    auto& chain = lathe.playback.chain;
    // Only the tracers get this lower bound; everything else receives rpm as given.
    const double tracedRpm = std::max (rpm, minimumTracedRpm);
    for (auto& tracer : chain.tracers)
        tracer.setRpm (tracedRpm);

    lathe.playback.unevenness.setRpm (rpm);

    for (auto& generator : chain.crackleGenerators)
        generator.rpm = rpm;
    for (auto& generator : chain.clickGenerators)
        generator.rpm = rpm;
    chain.rpm = rpm;
    chain.redesign();

    lathe.geometryTracker.setRpm (rpm);

    auto& grooveBuffer = lathe.grooveBuffer;
    // Compared with the buffer's own speed, so a change of preview alone does not restart it.
    if (rpm != grooveBuffer.rpm)
    {
        grooveBuffer.rpm = rpm;
        grooveBuffer.setLength (grooveBuffer.rate);
        grooveBuffer.restart();
    }

    excursionHighPassDetector.setDiscSpeed (rpm);
}

void LatheEngine::getSideSpans (std::vector<std::pair<double, double>>& out) const
{
    const double oversampledRate = (double) oversamplingFactor * hostSampleRate;
    out.clear();
    out.reserve (lathe.sides.size());
    for (const auto& side : lathe.sides)
        out.emplace_back ((double) side->beginSample / oversampledRate, (double) side->endSample / oversampledRate);
}

void LatheEngine::setNumSides (int n, std::vector<std::unique_ptr<GrooveModel>>* modelPool)
{
    const auto count = (std::size_t) std::clamp (n, 0, maximumSides);

    auto& sides = lathe.sides;
    // Sides go from the end, so the remaining ones keep their index. With a pool their models
    // change owner and can be used again; without one, pop_back() destroys them.
    while (sides.size() > count)
    {
        if (modelPool != nullptr)
            modelPool->push_back (std::move (sides.back()));
        sides.pop_back();
    }
    // Growing appends null pointers, which the loop below fills.
    sides.resize (count);

    for (auto& side : sides)
    {
        if (side != nullptr)
            continue;

        if (modelPool != nullptr && ! modelPool->empty())
        {
            side = std::move (modelPool->back());
            modelPool->pop_back();
        }
        // Covers a missing or empty pool as well as a null entry taken from it.
        if (side == nullptr)
            side = std::make_unique<GrooveModel>();

        // The model's span carried over to the lathe's rate; a model without a rate has none.
        const auto atLatheRate = [&] (std::int64_t sample) -> std::int64_t
        {
            if (! (side->sampleRate > 0.0))
                return 0;
            // Goes through seconds: sample 96000 of a model at 192000 Hz is 0.5 s, hence sample
            // 192000 at a lathe rate of 384000 Hz.
            return (std::int64_t) std::floor ((double) sample / side->sampleRate * lathe.sampleRate);
        };
        side->configure (atLatheRate (side->beginSample), atLatheRate (side->endSample), side->rpm, side->configuredPreview,
                         lathe.sampleRate);
    }

    // Tracks that stay keep their slot length; only the added ones get it from the host rate.
    const std::size_t tracksKept = std::min (levelRecorders.size(), count);
    levelRecorders.resize (count);
    for (std::size_t i = tracksKept; i < count; ++i)
        levelRecorders[i].slotLength = SideLevelTrack::slotLengthFor (hostSampleRate);
}
