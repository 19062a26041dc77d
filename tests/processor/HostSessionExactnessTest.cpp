// A host session comes back as it was saved: every parameter the host sees reads back, after
// save -> new instance -> restore, exactly the normalised value it read before, on every disc
// side; a choice set between its steps takes its nearest step at once; and a session block
// written before the sides kept their exact values restores as it always did.

#include "core/MessagePump.h"
#include "framework/processor/QuorvaneAudioProcessorParameter.h"
#include "framework/processor/SessionState.h"
#include "processor/CommandIds.h"
#include "support/LockHeldElsewhere.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using testsupport::ProcessorHarness;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

/** Positions between the steps of every kind of parameter. */
constexpr float offGridPositions[] { 0.3f, 0.123457f, 0.61803f };

juce::var span (double begin, double end)
{
    return juce::Array<juce::var> { begin, end };
}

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

/** Every parameter set by the host to an off-grid position (`shift` picks another one per
    parameter) while the processor runs. */
void setEveryParameter (ProcessorHarness& host, int shift)
{
    const auto& parameters = host->getParameters();
    for (int i = 0; i < parameters.size(); ++i)
    {
        parameters[i]->setValue (offGridPositions[(size_t) (i + shift) % std::size (offGridPositions)]);
        if (i % 8 == 0)
            run (host, 1);
    }
    run (host);
}

juce::MemoryBlock saveState (ZemOrvaneTwAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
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

bool isPerSide (const juce::String& id, ProcessorHarness& host)
{
    for (const int index : perSideParameterIndices)
        if (host.parameter (index).getId() == id)
            return true;
    return false;
}

/** The parameters whose values differ, with both values. Left out: the fixed pitch, whose
    active range follows the selected side's initial groove width and is narrowed again in
    another order when a restore re-applies the sides (not a matter of the stored values). */
std::vector<std::string> differences (const HostValues& expected, const HostValues& actual)
{
    std::vector<std::string> found;
    for (const auto& [id, value] : expected)
    {
        if (id == "FixedPitchR_mm")
            continue;
        const auto it = actual.find (id);
        if (it == actual.end() || it->second != value)
            found.push_back ((id + " " + juce::String (value, 9) + " -> "
                              + (it == actual.end() ? juce::String ("missing") : juce::String (it->second, 9)))
                                 .toStdString());
    }
    return found;
}

/** Two sides far from the play position (so that no automatic selection moves them), each
    with every parameter set off the grid, side 1 selected. Returns what the host read on each
    side. */
std::vector<HostValues> cutTwoSidesOffTheGrid (ProcessorHarness& host)
{
    std::vector<HostValues> read;
    host->sendCommand (CommandId::setSideTimes, span (100.0, 101.0));
    setEveryParameter (host, 0);
    read.push_back (hostValues (host.processor()));

    host->sendCommand (CommandId::addSide, 200.0);
    selectSide (host, 1);
    host->sendCommand (CommandId::setSideTimes, span (200.0, 201.0));
    setEveryParameter (host, 1);
    read.push_back (hostValues (host.processor()));
    return read;
}
} // namespace

TEST (HostSessionExactness, EveryParameterSetOffTheGridReadsBackExactlyAfterARestoreInANewInstance)
{
    struct Case
    {
        const char* name;
        bool twoSides;
    };
    for (const auto& c : { Case { "single side", false }, Case { "two sides", true } })
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness source;
        source.prepare (sampleRate, blockSize);

        std::vector<HostValues> read;
        if (c.twoSides)
        {
            read = cutTwoSidesOffTheGrid (source);
        }
        else
        {
            source->sendCommand (CommandId::removeSide, 0); // the single-side form
            setEveryParameter (source, 2);
            read.push_back (hostValues (source.processor()));
        }
        ASSERT_EQ (source->singleSideMode, ! c.twoSides);
        const auto saved = saveState (source.processor());

        ProcessorHarness copy;
        copy.prepare (sampleRate, blockSize);
        restoreState (copy, saved);
        EXPECT_EQ (differences (read.back(), hostValues (copy.processor())), std::vector<std::string>()) << "selected side";

        if (! c.twoSides)
            continue;

        // The other side takes its own values once selected, the shared ones stay; and back.
        selectSide (copy, 0);
        auto expected = read.back();
        for (auto& [id, value] : expected)
            if (isPerSide (id, copy))
                value = read[0].at (id);
        EXPECT_EQ (differences (expected, hostValues (copy.processor())), std::vector<std::string>()) << "side 0 selected";

        selectSide (copy, 1);
        EXPECT_EQ (differences (read[1], hostValues (copy.processor())), std::vector<std::string>()) << "side 1 again";
    }
}

namespace
{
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

TEST (HostSessionExactness, AChoiceOrSwitchSetBetweenItsStepsTakesItsNearestStepAtOnce)
{
    struct HeardValues : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int position, float value) override
        {
            const std::lock_guard<std::mutex> lock (mutex);
            heard[position] = value;
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::optional<float> at (int position)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            const auto it = heard.find (position);
            return it != heard.end() ? std::optional<float> (it->second) : std::nullopt;
        }
        void forget (int position)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            heard.erase (position);
        }
        std::mutex mutex;
        std::map<int, float> heard;
    };

    // Under the VST 3 client the step also goes out from the audio thread, where JUCE hands it
    // to the host with the block's output parameter changes (a host that runs no message loop
    // for the plug-in hears it there).
    for (const auto type : { juce::AudioProcessor::wrapperType_Undefined, juce::AudioProcessor::wrapperType_VST3 })
    {
        SCOPED_TRACE (type == juce::AudioProcessor::wrapperType_VST3 ? "VST3" : "no client");
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        ProcessorHarness host;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        host.prepare (sampleRate, blockSize);
        HeardValues listener;
        host->addListener (&listener);

        int stepped = 0;
        const auto& parameters = host->getParameters();
        for (int position = 0; position < parameters.size(); ++position)
        {
            auto* wrapper = dynamic_cast<QuorvaneAudioProcessorParameter*> (parameters[position]);
            ASSERT_NE (wrapper, nullptr);
            const auto& parameter = host.parameter (wrapper->getPresentedIndex());
            if (! wrapper->isDiscrete())
                continue;
            ++stepped;

            for (const float written : offGridPositions)
            {
                SCOPED_TRACE (parameter.getId() + " at " + juce::String (written, 9));
                listener.forget (position);
                wrapper->setValue (written);
                const float step = parameter.valueToNormalised (parameter.getIntValue());

                // What the host reads, the text, the engine's value and the saved state agree at once.
                EXPECT_EQ (wrapper->getValue(), step);
                EXPECT_EQ (parameter.getValue(), (double) parameter.getIntValue());
                EXPECT_EQ (wrapper->getCurrentValueAsText(), wrapper->getText (step, 100));
                run (host, 1);
                if (type == juce::AudioProcessor::wrapperType_VST3 && written != step)
                {
                    EXPECT_EQ (listener.at (position), std::optional<float> (step)) << "heard in the block";
                }

                const auto state = saveState (host.processor());
                const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
                ASSERT_NE (xml, nullptr);
                EXPECT_EQ (xml->getChildByName (SessionState::valuesName)->getStringAttribute (parameter.getId()),
                           juce::String (parameter.getIntValue()));

                // The host still holds what it wrote until it hears the step, from the message thread.
                if (written != step)
                {
                    EXPECT_TRUE (messagepump::pumpUntil ([&] { return listener.at (position) == step; }, 2000));
                }
            }
        }
        EXPECT_GT (stepped, 20);
        host->removeListener (&listener);
    }
}

TEST (HostSessionExactness, AutomationWrittenWhileTheSidesSwitchAutomaticallyStaysWithItsSide)
{
    ProcessorHarness host;
    host.prepare (sampleRate, blockSize);
    host->sendCommand (CommandId::setSideTimes, span (0.0, 10.0));
    host->sendCommand (CommandId::addSide, 10.0);
    selectSide (host, 1);
    host->sendCommand (CommandId::setSideTimes, span (10.0, 20.0));

    const auto moveTo = [&] (double seconds)
    {
        host.playHead.samples = (juce::int64) (seconds * sampleRate);
    };
    host.playHead.playing = true;
    moveTo (1.0);
    run (host);
    ASSERT_EQ (host->selectedSideIndex, 0);

    auto* land = host->getParameters()[host->getHostPosition (ParamIndex::LandUM)];
    land->setValue (0.3f);
    run (host);

    // The host writes while the controller is busy (the editor applies a preset), and the next
    // block crosses into side 1: the value was written for side 0. The audio thread does not
    // wait for the controller: the switch comes with the first block that finds it free.
    {
        std::optional<testsupport::LockHeldElsewhere> busy (std::in_place, host->getParamController().getLock());
        land->setValue (0.61803f);
        moveTo (15.0);
        std::thread audio ([&] { run (host, 1); });
        audio.join();
        EXPECT_EQ (host->selectedSideIndex, 0);
        busy.reset();
    }
    run (host, 1);
    ASSERT_EQ (host->selectedSideIndex, 1);
    EXPECT_EQ (host->discSides[0].values[(size_t) ParamIndex::LandUM], 0.61803f);

    land->setValue (0.123457f);
    run (host);
    moveTo (1.0);
    run (host);
    ASSERT_EQ (host->selectedSideIndex, 0);
    EXPECT_EQ (land->getValue(), 0.61803f);
    EXPECT_EQ (host->discSides[1].values[(size_t) ParamIndex::LandUM], 0.123457f);

    // And so after a restore, side by side.
    ProcessorHarness copy;
    copy.prepare (sampleRate, blockSize);
    restoreState (copy, saveState (host.processor()));
    for (const auto& [side, expected] : { std::pair { 0, 0.61803f }, std::pair { 1, 0.123457f } })
    {
        selectSide (copy, side);
        EXPECT_EQ (copy->getParameters()[copy->getHostPosition (ParamIndex::LandUM)]->getValue(), expected) << "side " << side;
    }
}

TEST (HostSessionExactness, AHostWriteThatFoundTheControllerBusyIsInTheNextSaveAndGivesWayToARestore)
{
    // The host writes while the controller is busy (the editor applies a preset) and then, with
    // no block between, saves or restores a session.
    ProcessorHarness host;
    host.prepare (sampleRate, blockSize);
    auto* land = host->getParameters()[host->getHostPosition (ParamIndex::LandUM)];
    const auto heldLand = [&] { return host->getParamController().getManager().getParameter (ParamIndex::LandUM).getNormalisedValue(); };
    const auto writeWhileBusy = [&] (float position)
    {
        const testsupport::LockHeldElsewhere busy (host->getParamController().getLock());
        land->setValue (position);
    };

    // The save carries the write.
    writeWhileBusy (0.3f);
    ASSERT_NE (heldLand(), 0.3f) << "the write waits for the controller";
    const auto saved = saveState (host.processor());
    ProcessorHarness copy;
    copy.prepare (sampleRate, blockSize);
    restoreState (copy, saved);
    EXPECT_EQ (copy->getParamController().getManager().getParameter (ParamIndex::LandUM).getNormalisedValue(), 0.3f);

    // A restore after the write replaces it, also once blocks run again.
    writeWhileBusy (0.61803f);
    restoreState (host, saved);
    run (host);
    EXPECT_EQ (heldLand(), 0.3f);
    EXPECT_EQ (land->getValue(), 0.3f);
}

// The block: two sides with every parameter set by the host between its display steps, saved
// by the code before the exact values; the values: what that code's restore gave the host.
TEST (HostSessionExactness, ASessionSavedBeforeTheExactValuesRestoresAsItDid)
{
    juce::MemoryBlock block;
    ASSERT_TRUE (fixtureFile ("two-sides-text-values.state").loadFileAsData (block));
    EXPECT_EQ (restoredValuesText (block), fixtureFile ("two-sides-text-values.restored").loadFileAsString());
}

TEST (HostSessionExactness, AValueClampedToTheGrooveWidthReadsTheSameInBothUnitsAndAfterARestore)
{
    // An initial groove width whose display rounding differs between the units (95.565 µm reads
    // 96 µm, or 3.76 mil = 95.504 µm), the width limit written below the range the width allows
    // and the fixed pitch above it.
    struct Notices : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int position, float) override { ++count[position]; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::map<int, int> count;
    };

    std::map<bool, HostValues> read;
    for (const bool imperial : { false, true })
    {
        SCOPED_TRACE (imperial ? "imperial" : "metric");
        ProcessorHarness source;
        source.prepare (sampleRate, blockSize);
        const auto hostParameter = [&] (int index) { return source->getParameters()[source->getHostPosition (index)]; };
        const auto write = [&] (int index, double value)
        {
            hostParameter (index)->setValue (source.parameter (index).valueToNormalised (value));
            run (source);
        };

        write (ParamIndex::ImperialDistances, imperial ? 1.0 : 0.0);
        write (ParamIndex::InitialGrooveWidthUM, 95.565);
        Notices notices;
        source->addListener (&notices);
        write (ParamIndex::WidthLimit, 60.0);
        write (ParamIndex::FixedPitchR_mm, 20.0);

        // The message thread's poll tells the clamp: waited for as long as a loaded machine
        // needs, then a few more of its periods for a second notice that must not come.
        const auto toldOf = [&] (int index) { return notices.count[source->getHostPosition (index)] > 0; };
        EXPECT_TRUE (messagepump::pumpUntil ([&] { return toldOf (ParamIndex::WidthLimit) && toldOf (ParamIndex::FixedPitchR_mm); },
                                             30000));
        messagepump::pumpFor (200);
        source->removeListener (&notices);

        const double width = source.parameter (ParamIndex::InitialGrooveWidthUM).getValue();
        ASSERT_NEAR (width, 95.565, 1.0e-4);
        EXPECT_EQ (source.parameter (ParamIndex::WidthLimit).getValue(), width + 1.0);
        EXPECT_EQ (source.parameter (ParamIndex::FixedPitchR_mm).getValue(), 0.001 / (width * 1.0e-6));
        for (const int index : { ParamIndex::WidthLimit, ParamIndex::FixedPitchR_mm })
            EXPECT_EQ (notices.count[source->getHostPosition (index)], 1) << "the clamp is told once: " << index;

        read[imperial] = hostValues (source.processor());
        const auto saved = saveState (source.processor());
        ProcessorHarness copy;
        copy.prepare (sampleRate, blockSize);
        restoreState (copy, saved);
        EXPECT_EQ (differences (read[imperial], hostValues (copy.processor())), std::vector<std::string>());
        EXPECT_EQ (copy.parameter (ParamIndex::FixedPitchR_mm).getValue(), 0.001 / (width * 1.0e-6));
    }

    read[true].erase ("ImperialDistances");
    read[false].erase ("ImperialDistances");
    EXPECT_EQ (differences (read[false], read[true]), std::vector<std::string>()) << "metric against imperial";
}
