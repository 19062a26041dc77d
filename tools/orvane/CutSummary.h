#pragma once

#include <juce_core/juce_core.h>

class ZemOrvaneTwAudioProcessor;

namespace orvane
{
/** What a render cut into the disc side: the meters the editor polls, followed block by block,
    and the side's placement after the render. */
class CutSummary
{
public:
    /** Reads the meters after one host block, as the editor's poll would. [callback lock held] */
    void takeBlock (ZemOrvaneTwAudioProcessor& processor);

    /** Places the side once more and prints the summary: quality mode and oversampling factor;
        the placement's excursion, land, width and velocity extremes (the disc report's figures
        and units), space used and time left; the cutter head's peak velocity, temperature and
        breaker trips, or "not simulated" where the lathe did not run. [audio stopped] */
    void print (ZemOrvaneTwAudioProcessor& processor, double sideSeconds) const;

private:
    double peakVelocity = 0.0;
    double peakTemperature = 0.0;
    int breakerTrips = 0;
    bool breakerWasTripped = false;
};
} // namespace orvane
