#pragma once

#include "processor/TimeText.h"
#include "support/ProcessorHarness.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <string>

namespace testsupport
{
/** The processor's host state block. */
inline juce::MemoryBlock saveState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void restoreState (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

/** The XML text of a state block up to its terminating zero. */
inline std::string stateText (const juce::MemoryBlock& block)
{
    const auto* text = static_cast<const char*> (block.getData()) + 8;
    return { text, ::strnlen (text, block.getSize() - 8) };
}

/** A state block around an XML text, as a host stores it. */
inline juce::MemoryBlock stateBlock (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356); // "VC2!"
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** Where two state texts part, with a little of each from there on: short enough to read
    where a state holds megabytes of slots; empty when they are equal. */
inline std::string firstDifference (const std::string& a, const std::string& b)
{
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    if (at == a.size() && at == b.size())
        return {};
    const auto from = at < 80 ? 0 : at - 80;
    return "at byte " + std::to_string (at) + ":\n  " + a.substr (from, 200) + "\n  " + b.substr (from, 200);
}
/** Three short sides (a long one only makes every step slower), each with its own times, a
    mark, a land and a width limit (on their display steps, so that their texts hold them
    exactly); side 1 holds the recorded slots `slotsOfSide1`. */
inline void cutThreeShortSides (ProcessorHarness& host, const juce::MemoryBlock& slotsOfSide1)
{
    for (int i = 0; i < 3; ++i)
    {
        if (i > 0)
            host->sendCommand (5, 0);
        host->sendCommand (3, i);
        host->sendCommand (0, juce::Array<juce::var> { 10.0 * i, 10.0 * i + 10.0 });
        host->getParamController().setNamedValue ("markers", formatTimeText (10.0 * i + 2.0), false);
        host.setValue (ParamIndex::LandUM, 30.0 + 10.0 * i);
        host.setValue (ParamIndex::WidthLimit, 66.0 + i);
        host->sendCommand (6, {});
    }
    host->configureSideModel (slotsOfSide1, 1);
}
} // namespace testsupport
