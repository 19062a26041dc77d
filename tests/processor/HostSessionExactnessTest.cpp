// A host session comes back as it was saved: a session block written before the sides kept
// their exact values restores as it always did.

#include "processor/CommandIds.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using testsupport::ProcessorHarness;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

juce::String idOf (const juce::AudioProcessorParameter& parameter)
{
    const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter);
    return withId != nullptr ? withId->paramID : juce::String();
}

/** What the host reads of every parameter, by id. */
using HostValues = std::map<juce::String, float>;

HostValues hostValues (juce::AudioProcessor& processor)
{
    HostValues values;
    for (const auto* parameter : processor.getParameters())
        values[idOf (*parameter)] = parameter->getValue();
    return values;
}

/** A few blocks of silence, as a running host gives them, and what the message thread does
    after a change. */
void run (ProcessorHarness& host, int blocks = 4)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int i = 0; i < blocks; ++i)
    {
        buffer.clear();
        host.process (buffer);
    }
    host->applyRequestedQualityMode();
}

void restoreState (ProcessorHarness& host, const juce::MemoryBlock& block)
{
    host->setStateInformation (block.getData(), (int) block.getSize());
    run (host);
}

void selectSide (ProcessorHarness& host, int side)
{
    host->sendCommand (CommandId::selectSide, side);
    run (host);
}

juce::File fixtureFile (const char* name)
{
    return juce::File (ORVANE_SESSION_CORPUS).getSiblingFile ("fixtures").getChildFile (name);
}

/** One line per parameter: the label, the id, the float's bits in hex and its value. */
juce::String valuesText (const juce::String& label, const HostValues& values)
{
    juce::String text;
    for (const auto& [id, value] : values)
    {
        juce::uint32 bits = 0;
        std::memcpy (&bits, &value, sizeof (bits));
        text << label << " " << id << " " << juce::String::toHexString ((int) bits) << " " << juce::String (value, 9) << "\n";
    }
    return text;
}

/** What the host reads right after restoring `block` in a new instance ("restored"), then with
    side 0 and side 1 selected. */
juce::String restoredValuesText (const juce::MemoryBlock& block)
{
    ProcessorHarness copy;
    copy.prepare (sampleRate, blockSize);
    restoreState (copy, block);
    auto text = valuesText ("restored", hostValues (copy.processor()));
    for (int side = 0; side < 2; ++side)
    {
        selectSide (copy, side);
        text << valuesText (juce::String (side), hostValues (copy.processor()));
    }
    return text;
}
} // namespace

// The block: two sides with every parameter set by the host between its display steps, saved
// by the code before the exact values; the values: what that code's restore gave the host.
TEST (HostSessionExactness, ASessionSavedBeforeTheExactValuesRestoresAsItDid)
{
    juce::MemoryBlock block;
    ASSERT_TRUE (fixtureFile ("two-sides-text-values.state").loadFileAsData (block));
    EXPECT_EQ (restoredValuesText (block), fixtureFile ("two-sides-text-values.restored").loadFileAsString());
}
