#pragma once

#include <juce_core/juce_core.h>

namespace orvane
{
/** "orvane snapshot OUT.png": opens the plug-in's editor without a display, as a host would
    after preparing the processor, and writes a picture of it as a PNG file. It runs on a fresh
    maker's folder, so that the picture does not depend on the user's settings and the user's
    configuration is never written. */
juce::ConsoleApplication::Command makeSnapshotCommand();
} // namespace orvane
