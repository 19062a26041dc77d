#pragma once

#include <juce_core/juce_core.h>

namespace orvane
{
/** "orvane testsignal OUT [--seconds N] [--rate R]": writes a stereo programme of the project's
    own making (a tone chord, a logarithmic sweep, noise bursts over a low pulse) as a 24-bit
    WAV file, for demonstrations and tests. */
juce::ConsoleApplication::Command makeTestSignalCommand();
} // namespace orvane
