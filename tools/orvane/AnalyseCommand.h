#pragma once

#include <juce_core/juce_core.h>

namespace orvane
{
/** "orvane analyse FILE": cuts an audio file into a disc side the way the plug-in's analysis does
    (as if the file had been cut, without playing it back) and prints the side's disc statistics:
    its span, recorded slots and level slots, the space it takes on the disc and its hotspots. */
juce::ConsoleApplication::Command makeAnalyseCommand();
} // namespace orvane
