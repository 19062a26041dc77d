#pragma once

#include <juce_core/juce_core.h>

namespace orvane
{
/** "orvane render IN OUT [options]": runs an audio file through the processor the way a host
    would (prepare at the file's rate, fixed host blocks, latency compensated, tail flushed) and
    writes the result as a WAV file beside which nothing half-written is ever left. */
juce::ConsoleApplication::Command makeRenderCommand();
} // namespace orvane
