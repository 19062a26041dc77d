#include "CutSummary.h"

#include "framework/parameters/DistanceUnits.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"

#include <cstdio>

namespace orvane
{
namespace
{
/** Query ids the summary polls. */
constexpr int peakVelocityQuery = 13;
constexpr int headTemperatureQuery = 19;
constexpr int breakerQuery = 20;

const char* const qualityNames[] = { "Eco", "Precise", "Insane" };

/** The most extreme distance a tracker holds, or nothing. */
juce::String micrometres (const ExtremeTracker& tracker)
{
    const auto& best = tracker.entries[0];
    return best.isFilled() ? juce::String (best.value * 1.0e6, 1) + " um" : juce::String ("-");
}

/** A velocity in metres per second as the disc report writes it. */
juce::String centimetresPerSecond (double metresPerSecond)
{
    return formatDistanceValue (DistanceUnits::speedCentimetres, 1, false, true, metresPerSecond * 100.0);
}

/** The fastest velocity a tracker holds, or nothing. */
juce::String centimetresPerSecond (const ExtremeTracker& tracker)
{
    const auto& best = tracker.entries[0];
    return best.isFilled() ? centimetresPerSecond (best.value) : juce::String ("-");
}
} // namespace

void CutSummary::takeBlock (ZemOrvaneTwAudioProcessor& processor)
{
    const auto velocity = processor.queryData (peakVelocityQuery);
    if (velocity.isArray() && velocity.size() == 2)
        peakVelocity = juce::jmax (peakVelocity, (double) velocity[0], (double) velocity[1]);

    peakTemperature = juce::jmax (peakTemperature, (double) processor.queryData (headTemperatureQuery));

    const bool tripped = (bool) processor.queryData (breakerQuery);
    if (tripped && ! breakerWasTripped)
        ++breakerTrips;
    breakerWasTripped = tripped;
}

void CutSummary::print (ZemOrvaneTwAudioProcessor& processor, double sideSeconds) const
{
    auto& engine = processor.engine;
    auto* side = engine.lathe.selectedModel();

    CoarsePlacementModel::Ptr model;
    if (side != nullptr)
    {
        // Offline renders suspend the placement; the summary wants the last one. Under the
        // locks the processor's model thread refreshes the sides with, so that a round that
        // has taken the side's last changes has finished its model before this one is read.
        const juce::ScopedLock callbackLock (processor.getCallbackLock());
        const juce::ScopedLock processorLock (processor.getProcessorMutex());
        side->refreshSuspended.store (false);
        side->refresh();
        model = side->publishPlacement (nullptr);
    }

    const int mode = juce::jlimit (0, 2, (int) engine.qualityMode);
    std::printf ("cut: quality %s, oversampling x%u\n", qualityNames[mode], engine.oversamplingFactor);

    if (model == nullptr)
    {
        std::printf ("  no placement of the side (nothing was cut)\n");
    }
    else
    {
        std::printf ("  peak excursion %s, minimum land %s, minimum groove width %s, maximum velocity %s\n",
                     micrometres (model->maxExcursion).toRawUTF8(), micrometres (model->minLand).toRawUTF8(),
                     micrometres (model->minWidth).toRawUTF8(), centimetresPerSecond (model->maxVelocity).toRawUTF8());

        // Space used and time left as the editor shows them.
        const double span = model->outerRadius - model->innerRadius;
        const double fill = span != 0.0 ? (model->outerRadius - model->endRadius) / span : 0.0;
        if (fill > 1.0)
            std::printf ("  side used %.1f %%: the programme does not fit the side, it is %.1f s too long\n", fill * 100.0,
                         sideSeconds - sideSeconds / fill);
        else if (fill > 0.0)
            std::printf ("  side used %.1f %%, time left %.1f s\n", fill * 100.0, sideSeconds / fill - sideSeconds);
        else
            std::printf ("  side used %.1f %%\n", fill * 100.0);
    }

    // The cutter head's figures exist only where the lathe ran: never a resting value as if measured.
    if (engine.latheSimulated)
        std::printf ("  cutter head: peak velocity %s, peak temperature %.1f C, breaker trips %d\n",
                     centimetresPerSecond (peakVelocity).toRawUTF8(), peakTemperature, breakerTrips);
    else
        std::printf ("  cutter head: peak velocity not simulated, peak temperature not simulated, breaker trips not simulated (%s)\n",
                     engine.latheSkippedOffline ? "offline, \"Lathe: Input\" passes the lathe by" : "the lathe is off");
}
} // namespace orvane
