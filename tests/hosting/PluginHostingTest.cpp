// The built VST3 and LV2 bundles loaded in-process through JUCE's own plug-in hosting, as a
// host loads them: identity and buses, audio through the host's buffers in both precisions,
// and the session state through the host's interface. Each test runs once per format.

#include "BuiltPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maximumBlockSize = 512;

// Host block sizes as hosts vary them: full, single frames, odd sizes.
constexpr int blockSizes[] = { 512, 1, 37, 256, 511, 2, 512 };

/** A stereo test signal with a different tone per channel, so that swapped or copied channels
    show: sample n of channel c. */
double testSignal (int channel, int n)
{
    const double frequency = channel == 0 ? 440.0 : 1250.0;
    return 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * n / sampleRate);
}

/** Runs the test signal through the plug-in in blocks of varying size, from silence in flight,
    and returns the largest difference between the output and the input delayed by the plug-in's
    latency. The latency is read off the output (the first sound is the signal's second
    sample, its first being 0), since a host may learn of a latency change only later. */
template <typename Sample>
double processTestSignal (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<Sample> buffer (2, maximumBlockSize);
    juce::MidiBuffer midi;
    std::vector<double> output[2];
    const int framesPerRound = std::accumulate (std::begin (blockSizes), std::end (blockSizes), 0);
    const int longestLatency = std::max (plugin.getLatencySamples(), 16384);
    const int rounds = 4 + (longestLatency + framesPerRound - 1) / framesPerRound;

    for (int round = 0, position = 0; round < rounds; ++round)
        for (const int frames : blockSizes)
        {
            buffer.setSize (2, frames, false, false, true);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < frames; ++i)
                    buffer.setSample (channel, i, (Sample) testSignal (channel, position + i));

            plugin.processBlock (buffer, midi);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < frames; ++i)
                    output[channel].push_back ((double) buffer.getSample (channel, i));
            position += frames;
        }

    const auto firstSound = std::find_if (output[0].begin(), output[0].end(), [] (double x) { return x != 0.0; });
    const int latency = (int) (firstSound - output[0].begin()) - 1;
    if (latency < 0 || latency > longestLatency)
        return 1.0;

    double largestDifference = 0.0;
    for (int channel = 0; channel < 2; ++channel)
        for (size_t n = 0; n < output[channel].size(); ++n)
        {
            const double expected = (int) n < latency ? 0.0 : (double) (Sample) testSignal (channel, (int) n - latency);
            largestDifference = std::max (largestDifference, std::abs (output[channel][n] - expected));
        }
    return largestDifference;
}

juce::MemoryBlock saveState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

/** The plug-in's own state block inside the state the host keeps for it: VST3 hosts keep the
    component's state in base64 inside an XML block, LV2 hosts the base64 text that JUCE's LV2
    client stores under its state property inside a Turtle text. */
juce::MemoryBlock pluginState (juce::AudioPluginInstance& plugin)
{
    const auto hostState = saveState (plugin);
    juce::MemoryBlock block;

    if (plugin.getPluginDescription().pluginFormatName == "VST3")
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        if (const auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr)
            block.fromBase64Encoding (component->getAllSubText());
        return block;
    }

    const auto text = hostState.toString();
    const auto afterKey = text.fromFirstOccurrenceOf ("StateString>", false, false).fromFirstOccurrenceOf ("\"", false, false);
    block.fromBase64Encoding (afterKey.upToFirstOccurrenceOf ("\"", false, false));
    return block;
}

/** A host's state of the plug-in with the plug-in's own block replaced by `block`: the reverse
    of pluginState. */
juce::MemoryBlock withPluginState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& hostState,
                                   const juce::MemoryBlock& block)
{
    juce::MemoryBlock result;

    if (plugin.getPluginDescription().pluginFormatName == "VST3")
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        if (auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr)
        {
            component->deleteAllTextElements();
            component->addTextElement (block.toBase64Encoding());
            juce::AudioProcessor::copyXmlToBinary (*xml, result);
        }
        return result;
    }

    const auto text = hostState.toString();
    const auto key = text.indexOf ("StateString>");
    const auto open = text.indexOfChar (key, '"');
    const auto close = text.indexOfChar (open + 1, '"');
    if (key < 0 || open < 0 || close < 0)
        return result;

    const auto replaced = text.substring (0, open + 1) + block.toBase64Encoding() + text.substring (close);
    result.append (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
    return result;
}

/** The value text the plug-in keeps in its state for a parameter id: what its processor holds. */
juce::String storedValue (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    const auto state = pluginState (plugin);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    const auto* values = xml != nullptr ? xml->getChildByName ("values") : nullptr;
    return values != nullptr ? values->getStringAttribute (id, "<missing>") : "<no values>";
}

/** The host's parameter object of the given name, or null. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}

/** Runs one block of silence, which carries the host's parameter changes to the plug-in. */
void processSilence (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
}

/** Runs blocks of silence, 20 ms apart, until `done` holds or `seconds` of wall time passed; the
    caller checks what it waited for. The plug-in tells what a host must learn from its message
    thread, which a quality change under a sanitizer keeps busy for seconds: the wait is bounded
    by time, not by blocks. */
template <typename Done>
void runUntil (juce::AudioPluginInstance& plugin, Done&& done, double seconds = 30.0)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 1000.0 * seconds;
    for (;;)
    {
        processSilence (plugin);
        if (done() || juce::Time::getMillisecondCounterHiRes() > deadline)
            return;
        juce::Thread::sleep (20);
    }
}

/** What a host listening to the instance heard: the positions of the changed parameters. The
    plug-in may tell them from its own message thread. */
struct ParameterListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int position, float) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        changed.insert (position);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    /** The positions heard since the last call. */
    std::set<int> take()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return std::exchange (changed, {});
    }

private:
    std::mutex mutex;
    std::set<int> changed;
};

/** What a host reads of every parameter of an instance, by position. */
std::vector<float> hostValuesOf (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (auto* parameter : plugin.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

/** The positions at which two hosted instances show different parameter values, the host's
    program list left out. */
std::vector<int> differingValues (juce::AudioPluginInstance& a, juce::AudioPluginInstance& b)
{
    std::vector<int> positions;
    const auto& ours = a.getParameters();
    const auto& theirs = b.getParameters();
    for (int i = 0; i < std::min (ours.size(), theirs.size()); ++i)
        if (ours[i]->getName (100) != "Program" && ours[i]->getValue() != theirs[i]->getValue())
            positions.push_back (i);
    return positions;
}

struct PluginHosting : testing::TestWithParam<const char*>
{
    void SetUp() override
    {
        ASSERT_NE (plugin.getInstance(), nullptr) << plugin.getError();
        instance().enableAllBuses();
    }

    juce::AudioPluginInstance& instance() { return *plugin.getInstance(); }
    static bool isVst3() { return std::string (GetParam()) == "VST3"; }

    /** The plug-in's own Bypass On and a trim of 0 dB, carried to it by a block: from the next
        preparation on it only delays its input. */
    void makeTransparent()
    {
        for (const auto* name : { "Bypass", "Input Trim" })
        {
            // LV2's host switch is called "Bypass" as well: the plug-in's own is the other one.
            juce::AudioProcessorParameter* parameter = nullptr;
            for (auto* candidate : instance().getParameters())
                if (candidate->getName (100) == name && candidate != instance().getBypassParameter())
                    parameter = candidate;
            ASSERT_NE (parameter, nullptr) << name;
            parameter->setValueNotifyingHost (1.0f); // On; 0 dB, the top of the trim's range
        }
        processSilence (instance());
    }

    void prepare (juce::AudioProcessor::ProcessingPrecision precision)
    {
        instance().releaseResources();
        instance().setProcessingPrecision (precision);
        instance().prepareToPlay (sampleRate, maximumBlockSize);
    }

    /** Expects the host to show the values the plug-in holds, as a second instance shows them
        after taking the first one's state (a restore rereads every value). Without an editor
        the plug-in tells its host from its own message thread, a moment after the change; an
        LV2 host takes the values over only while the plug-in runs, so it gets a block of
        silence before each look. */
    void expectHostToShowThePluginsValues (const char* after)
    {
        BuiltPlugin reference (GetParam(), sampleRate, maximumBlockSize);
        ASSERT_NE (reference.getInstance(), nullptr) << reference.getError();
        const auto state = saveState (instance());
        reference.getInstance()->setStateInformation (state.getData(), (int) state.getSize());
        if (! isVst3())
        {
            reference.getInstance()->prepareToPlay (sampleRate, maximumBlockSize);
            processSilence (*reference.getInstance());
        }
        ASSERT_EQ (instance().getParameters().size(), reference.getInstance()->getParameters().size());

        std::vector<int> differing;
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 30000.0;
        for (;;)
        {
            if (! isVst3())
                processSilence (instance());
            differing = differingValues (instance(), *reference.getInstance());
            if (differing.empty() || juce::Time::getMillisecondCounterHiRes() > deadline)
                break;
            juce::Thread::sleep (20);
        }
        EXPECT_EQ (differing, std::vector<int>()) << after;
    }

    /** The host's own controls are left out: VST3's program list (it loads a program) and LV2's
        switch on the "enabled" port (the host's, not a value the plug-in keeps). */
    bool isPluginParameter (const juce::AudioProcessorParameter* parameter)
    {
        return parameter->getName (100) != "Program" && (isVst3() || parameter != instance().getBypassParameter());
    }

    /** What the host reads of every parameter, by position. */
    std::vector<float> hostValues() { return hostValuesOf (instance()); }

    /** What the host reads once the plug-in's news settled: an LV2 host hears it as the plug-in
        runs, blocks 20 ms apart until a whole second sees the same. The plug-in tells a clamped
        value from its message thread, which a sanitizer slows to a few hundred milliseconds, so
        the wait is counted in time, not in looks. */
    std::vector<float> settledHostValues()
    {
        auto settled = hostValues();
        if (isVst3())
            return settled;

        const auto now = [] { return juce::Time::getMillisecondCounterHiRes(); };
        const auto start = now();
        for (auto lastChange = start; now() - lastChange < 1000.0 && now() - start < 30000.0;)
        {
            processSilence (instance());
            juce::Thread::sleep (20);
            if (const auto looked = hostValues(); looked != settled)
            {
                settled = looked;
                lastChange = now();
            }
        }
        return settled;
    }

    /** Restores `saved` in a new instance, prepares it and expects its host to read `before` of
        every parameter of the plug-in's own (an LV2 host learns the values as the plug-in runs). */
    void expectANewInstanceToReadBack (const juce::MemoryBlock& saved, const std::vector<float>& before)
    {
        BuiltPlugin reopened (GetParam(), sampleRate, maximumBlockSize);
        ASSERT_NE (reopened.getInstance(), nullptr) << reopened.getError();
        auto& copy = *reopened.getInstance();
        copy.setStateInformation (saved.getData(), (int) saved.getSize());
        copy.prepareToPlay (sampleRate, maximumBlockSize);
        const auto& parameters = instance().getParameters();
        ASSERT_EQ (copy.getParameters().size(), parameters.size());

        std::vector<juce::String> differing;
        runUntil (copy, [&]
                  {
                      differing.clear();
                      for (int i = 0; i < parameters.size(); ++i)
                          if (isPluginParameter (parameters[i]) && copy.getParameters()[i]->getValue() != before[(size_t) i])
                              differing.push_back (parameters[i]->getName (100) + ": " + juce::String (before[(size_t) i], 9)
                                                   + " -> " + juce::String (copy.getParameters()[i]->getValue(), 9));
                      return differing.empty();
                  });
        EXPECT_EQ (differing, std::vector<juce::String>());
        copy.releaseResources();
    }

    BuiltPlugin plugin { GetParam(), sampleRate, maximumBlockSize };
};
} // namespace

TEST_P (PluginHosting, IsFoundWithItsNameMakerAndStereoBuses)
{
    const auto& description = plugin.getDescription();
    EXPECT_EQ (description.name, "ZEM Orvane");
    EXPECT_EQ (description.manufacturerName, "Quorvane");
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
    EXPECT_FALSE (description.isInstrument);

    EXPECT_EQ (instance().getName(), "ZEM Orvane");
    EXPECT_EQ (instance().getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance().getTotalNumOutputChannels(), 2);
}

TEST_P (PluginHosting, PassesAudioThroughUnchangedInEveryBlockSize)
{
    makeTransparent();
    prepare (juce::AudioProcessor::singlePrecision);
    EXPECT_EQ (processTestSignal<float> (instance()), 0.0);

    if (instance().supportsDoublePrecisionProcessing())
    {
        prepare (juce::AudioProcessor::doublePrecision);
        EXPECT_EQ (processTestSignal<double> (instance()), 0.0);
    }
    instance().releaseResources();
}

TEST_P (PluginHosting, RestoresItsStateThroughTheHostInterface)
{
    makeTransparent();
    prepare (juce::AudioProcessor::singlePrecision);
    const auto saved = saveState (instance());
    ASSERT_GT (saved.getSize(), 0u);

    instance().setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (saveState (instance()), saved);
    EXPECT_EQ (processTestSignal<float> (instance()), 0.0) << "audio after a restore";

    // A second instance, as in a reopened session, takes the state and gives it back unchanged.
    BuiltPlugin reopened (GetParam(), sampleRate, maximumBlockSize);
    ASSERT_NE (reopened.getInstance(), nullptr) << reopened.getError();
    reopened.getInstance()->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (saveState (*reopened.getInstance()), saved);
    instance().releaseResources();
}

TEST_P (PluginHosting, KeepsTheDiscSessionThroughTheHostInterface)
{
    prepare (juce::AudioProcessor::singlePrecision);
    const auto hostState = saveState (instance());
    const auto ownState = pluginState (instance());
    auto xml = juce::AudioProcessor::getXmlFromBinary (ownState.getData(), (int) ownState.getSize());
    ASSERT_NE (xml, nullptr);
    auto* param = xml->getChildByName ("param");
    ASSERT_NE (param, nullptr);

    // Two sides of 10 s, the second with four recorded slots and two level slots.
    const std::vector<float> slots { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f,
                                     0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f };
    const std::vector<float> levels { 0.5f, 0.5f, 0.25f, 0.25f, 0.75f, 0.5f, 0.125f, 0.25f };
    param->setAttribute ("side_count", 2);
    param->setAttribute ("side_selected", 1);
    param->setAttribute ("seed", 1234);
    param->setAttribute ("projectName", "Cut 7");
    param->deleteAllChildElementsWithTagName ("disc_sides");
    auto* list = param->createNewChildElement ("disc_sides");
    for (int side = 0; side < 2; ++side)
    {
        auto* entry = list->createNewChildElement ("side_entry");
        entry->setAttribute ("LandUM", 20 + side * 10);
        entry->setAttribute ("project_begin_time_sec", side == 0 ? "0:00:00.000" : "0:00:10.000");
        entry->setAttribute ("project_end_time_sec", side == 0 ? "0:00:10.000" : "0:00:20.000");
        entry->setAttribute ("markers", side == 0 ? "" : "0:00:12.000");
        if (side == 1)
        {
            entry->setAttribute ("audio_slots_v1", juce::MemoryBlock (slots.data(), slots.size() * sizeof (float)).toBase64Encoding());
            entry->setAttribute ("levels_slots_v1", juce::MemoryBlock (levels.data(), levels.size() * sizeof (float)).toBase64Encoding());
        }
        entry->setAttribute ("ActiveDiscSide", side);
    }

    juce::MemoryBlock session;
    juce::AudioProcessor::copyXmlToBinary (*xml, session);
    const auto given = withPluginState (instance(), hostState, session);
    ASSERT_GT (given.getSize(), 0u);
    instance().setStateInformation (given.getData(), (int) given.getSize());

    const auto kept = pluginState (instance());
    const auto keptXml = juce::AudioProcessor::getXmlFromBinary (kept.getData(), (int) kept.getSize());
    ASSERT_NE (keptXml, nullptr);
    const auto* keptParam = keptXml->getChildByName ("param");
    ASSERT_NE (keptParam, nullptr);
    EXPECT_EQ (keptParam->getIntAttribute ("side_count"), 2);
    EXPECT_EQ (keptParam->getIntAttribute ("side_selected"), 1);
    EXPECT_EQ (keptParam->getIntAttribute ("seed"), 1234);
    EXPECT_EQ (keptParam->getStringAttribute ("projectName"), "Cut 7");

    // The second side's slots come back for its 1950 slots, the ones it was given first.
    const auto* second = keptParam->getChildByName ("disc_sides")->getChildElement (1);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getIntAttribute ("ActiveDiscSide"), 1);
    EXPECT_EQ (second->getStringAttribute ("markers"), "0:00:12.000");
    EXPECT_EQ (second->getDoubleAttribute ("LandUM"), 30.0);
    juce::MemoryBlock keptSlots, keptLevels;
    ASSERT_TRUE (keptSlots.fromBase64Encoding (second->getStringAttribute ("audio_slots_v1")));
    ASSERT_TRUE (keptLevels.fromBase64Encoding (second->getStringAttribute ("levels_slots_v1")));
    ASSERT_EQ (keptSlots.getSize(), 1950u * 24u);
    EXPECT_EQ (std::memcmp (keptSlots.getData(), slots.data(), slots.size() * sizeof (float)), 0);
    ASSERT_EQ (keptLevels.getSize(), 3u * 16u);
    EXPECT_EQ (std::memcmp (keptLevels.getData(), levels.data(), levels.size() * sizeof (float)), 0);

    // A reopened session gives the same back.
    const auto saved = saveState (instance());
    BuiltPlugin reopened (GetParam(), sampleRate, maximumBlockSize);
    ASSERT_NE (reopened.getInstance(), nullptr) << reopened.getError();
    reopened.getInstance()->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (pluginState (*reopened.getInstance()), kept);
    instance().releaseResources();
}

TEST_P (PluginHosting, ListsEveryParameterWithTheBypass)
{
    // The host adds one of its own: VST3's program list, LV2's switch on the "enabled" port.
    const auto& parameters = instance().getParameters();
    ASSERT_EQ (parameters.size(), 85);
    juce::StringArray names;
    for (auto* parameter : parameters)
        names.add (parameter->getName (100));
    for (const auto* name : { "Host Playhead Sync", "Imperial Distances", "MasterBypass", "Program" })
        EXPECT_EQ (names.contains (name), isVst3() || std::string (name) != "Program") << name;
    // The product's own "Bypass" control, and LV2's host switch of the same name.
    EXPECT_EQ (names.indexOf ("Bypass", false, names.indexOf ("Bypass") + 1) >= 0, ! isVst3());

    auto* bypass = instance().getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (100), isVst3() ? "MasterBypass" : "Bypass");

    auto* slope = findParameter (instance(), "EE Slope");
    ASSERT_NE (slope, nullptr);
    EXPECT_EQ (slope->getText (1.0f, 100), "24 dB/Oct");
    ASSERT_NE (findParameter (instance(), "Imperial Distances"), nullptr);
}

TEST_P (PluginHosting, AutomationFromTheHostReachesTheProcessor)
{
    makeTransparent();
    prepare (juce::AudioProcessor::singlePrecision);
    auto* pickup = findParameter (instance(), "Pickup Type"); // five choices 0..4
    ASSERT_NE (pickup, nullptr);
    EXPECT_EQ (storedValue (instance(), "PickupType"), "0");

    pickup->setValueNotifyingHost (0.75f);
    processSilence (instance());
    EXPECT_EQ (storedValue (instance(), "PickupType"), "3");

    // The host's bypass switch reaches the MasterBypass parameter, and the audio stays as it is.
    // A pickup plays the groove one preview time late, a delay the host is not told of by
    // default: back to "Lathe: Input", prepared so that the switches rest at their ends.
    pickup->setValueNotifyingHost (0.0f);
    processSilence (instance());
    prepare (juce::AudioProcessor::singlePrecision);
    auto* bypass = instance().getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    bypass->setValueNotifyingHost (1.0f);
    EXPECT_EQ (processTestSignal<float> (instance()), 0.0);
    EXPECT_EQ (storedValue (instance(), "MasterBypass"), "1");
    instance().releaseResources();
}

TEST_P (PluginHosting, ARestoredStateGivesTheSavedValuesBack)
{
    prepare (juce::AudioProcessor::singlePrecision);
    auto* pickup = findParameter (instance(), "Pickup Type");
    auto* slope = findParameter (instance(), "EE Slope");
    ASSERT_TRUE (pickup != nullptr && slope != nullptr);

    pickup->setValueNotifyingHost (0.5f);
    slope->setValueNotifyingHost (1.0f);
    processSilence (instance());
    const auto saved = saveState (instance());
    EXPECT_EQ (storedValue (instance(), "PickupType"), "2");

    pickup->setValueNotifyingHost (1.0f);
    slope->setValueNotifyingHost (0.0f);
    processSilence (instance());
    ASSERT_EQ (storedValue (instance(), "EllipticalHPSlope"), "0");

    instance().setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (storedValue (instance(), "PickupType"), "2");
    EXPECT_EQ (storedValue (instance(), "EllipticalHPSlope"), "4");

    // LV2 hosts update their parameter objects from the plug-in only as it runs.
    processSilence (instance());
    EXPECT_EQ (pickup->getValue(), 0.5f);
    EXPECT_EQ (slope->getValue(), 1.0f);
    EXPECT_EQ (saveState (instance()), saved);
    instance().releaseResources();
}

TEST_P (PluginHosting, AProgramChosenByTheHostReachesTheHostsParameters)
{
    prepare (juce::AudioProcessor::singlePrecision);
    ParameterListener listener;
    instance().addListener (&listener);
    ASSERT_EQ (instance().getNumPrograms(), 28);

    // A host lists the programs in an order of its own (an LV2 host as its world gives the
    // presets), so they are chosen by name.
    const auto selectProgramNamed = [&] (const juce::String& name)
    {
        for (int index = 0; index < instance().getNumPrograms(); ++index)
            if (instance().getProgramName (index) == name)
                return instance().setCurrentProgram (index);
        FAIL() << "no program " << name;
    };

    selectProgramNamed ("03 Nice 7\" 45rpm <4:30 min");
    expectHostToShowThePluginsValues ("a program chosen by the host");
    EXPECT_GT (listener.take().size(), 10u) << "factory program 3 changes many values";
    const auto program3 = saveState (instance());

    if (auto* program = findParameter (instance(), "Program")) // a VST3 host's program list
    {
        program->setValueNotifyingHost (5.0f / 27.0f);
        expectHostToShowThePluginsValues ("a program chosen through the host's program parameter");
        EXPECT_GT (listener.take().size(), 10u);
    }
    else
    {
        selectProgramNamed ("05 Pop 12\" LP 33rpm <20min");
        expectHostToShowThePluginsValues ("a second program");
        listener.take();
    }

    instance().setStateInformation (program3.getData(), (int) program3.getSize());
    expectHostToShowThePluginsValues ("a restored state");
    EXPECT_GT (listener.take().size(), 10u);

    // The listener goes with the test: the instance goes first, which then tells it nothing more.
    instance().releaseResources();
    plugin.unload();
}

TEST_P (PluginHosting, EveryParameterSetOffTheGridReadsBackExactlyInANewInstance)
{
    prepare (juce::AudioProcessor::singlePrecision);
    const auto& parameters = instance().getParameters();

    constexpr float offGridPositions[] { 0.3f, 0.123457f, 0.61803f };
    for (int i = 0; i < parameters.size(); ++i)
    {
        if (! isPluginParameter (parameters[i]))
            continue;
        parameters[i]->setValueNotifyingHost (offGridPositions[(size_t) i % std::size (offGridPositions)]);
        processSilence (instance());
    }

    // A choice set between its steps takes its nearest step, and the plug-in tells the host so.
    // An LV2 host hears it as the plug-in runs. JUCE's VST3 host runs no message loop for the
    // plug-in here and reads no block's output changes: it hears the steps at its save call,
    // inside which the plug-in takes the host's thread for the news.
    const auto offTheirSteps = [&]
    {
        std::vector<juce::String> names;
        for (auto* parameter : parameters)
        {
            const int steps = parameter->getNumSteps();
            const float scaled = parameter->getValue() * (float) (steps - 1);
            if (isPluginParameter (parameter) && parameter->isDiscrete() && scaled != std::round (scaled))
                names.push_back (parameter->getName (100));
        }
        return names;
    };
    if (! isVst3())
    {
        runUntil (instance(), [&] { return offTheirSteps().empty(); });
        EXPECT_EQ (offTheirSteps(), std::vector<juce::String>());
    }

    // Likewise a value beyond the active range reads as its end: the host reads settled values.
    settledHostValues();
    const auto saved = saveState (instance());
    EXPECT_EQ (offTheirSteps(), std::vector<juce::String>()) << "after the save";
    expectANewInstanceToReadBack (saved, hostValues());
    instance().releaseResources();
}

TEST_P (PluginHosting, WithImperialDistancesAWidthLimitBelowItsRangeReadsBackExactlyInANewInstance)
{
    prepare (juce::AudioProcessor::singlePrecision);
    const auto set = [this] (const char* name, float position)
    {
        auto* parameter = findParameter (instance(), name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (position);
        processSilence (instance());
    };

    // A groove width of 95.565 um reads 96 um, or 3.76 mil (95.504 um): the range it leaves the
    // width limit and the fixed pitch must not depend on the display.
    set ("Imperial Distances", 1.0f);
    set ("Initial Groove Width", (float) ((95.565 - 45.0) / 55.0));
    set ("Width Limit", 0.0f);
    set ("Fixed Pitch", 1.0f);

    settledHostValues();
    const auto saved = saveState (instance());
    expectANewInstanceToReadBack (saved, hostValues());
    instance().releaseResources();
}

namespace
{
/** One host write: a parameter by name and the normalised position written. */
struct Write
{
    const char* name;
    float position;
};

/** Where a groove width of 95.565 um sits: it reads 96 um, or 3.76 mil (95.504 um). */
constexpr float grooveWidth95 = (float) ((95.565 - 45.0) / 55.0);

/** Orders of writes in which the groove width moves the ranges of the width limit and the fixed
    pitch, each written beyond the range the width leaves it. */
struct WriteSequence
{
    const char* what;
    std::vector<Write> writes;
};

const WriteSequence grooveWidthSequences[] {
    { "the width first", { { "Initial Groove Width", grooveWidth95 }, { "Width Limit", 0.0f }, { "Fixed Pitch", 1.0f } } },
    // A host writing in its own order of the parameters (Ardour's): the width moves both again.
    { "the width last", { { "Width Limit", 0.3f }, { "Fixed Pitch", 0.757085f }, { "Initial Groove Width", grooveWidth95 } } },
    { "the width between", { { "Fixed Pitch", 1.0f }, { "Initial Groove Width", grooveWidth95 }, { "Width Limit", 0.318107f } } },
    // The width widened and narrowed again: the clamped values come back to what was written.
    { "the width there and back",
      { { "Width Limit", 0.3f }, { "Fixed Pitch", 0.4f }, { "Initial Groove Width", grooveWidth95 }, { "Initial Groove Width", 0.2f } } },
};
} // namespace

TEST_P (PluginHosting, AfterEveryOrderOfWritesAroundTheGrooveWidthTheHostReadsWhatThePluginHolds)
{
    // What the plug-in holds: its state as a restored instance shows it to a host.
    const auto readByAHostOf = [this] (const juce::MemoryBlock& saved)
    {
        BuiltPlugin restored (GetParam(), sampleRate, maximumBlockSize);
        auto& copy = *restored.getInstance();
        copy.setStateInformation (saved.getData(), (int) saved.getSize());
        copy.prepareToPlay (sampleRate, maximumBlockSize);
        processSilence (copy); // an LV2 host learns the values as the plug-in runs
        const auto values = hostValuesOf (copy);
        copy.releaseResources();
        return values;
    };

    // The plug-in's own parameters where the host reads other values than the plug-in holds.
    const auto differing = [] (juce::AudioPluginInstance& hosted, const std::vector<float>& read, const std::vector<float>& held)
    {
        std::vector<juce::String> names;
        const auto& parameters = hosted.getParameters();
        for (int i = 0; i < parameters.size() && (size_t) i < held.size(); ++i)
            if (parameters[i]->getName (100) != "Program" && parameters[i] != hosted.getBypassParameter()
                && read[(size_t) i] != held[(size_t) i])
                names.push_back (parameters[i]->getName (100) + ": " + juce::String (read[(size_t) i], 9) + " held "
                                 + juce::String (held[(size_t) i], 9));
        return names;
    };

    for (const float imperial : { 0.0f, 1.0f })
        for (const auto& sequence : grooveWidthSequences)
        {
            SCOPED_TRACE (juce::String (sequence.what) + (imperial > 0.0f ? ", imperial" : ", metric"));
            BuiltPlugin hosted (GetParam(), sampleRate, maximumBlockSize);
            ASSERT_NE (hosted.getInstance(), nullptr) << hosted.getError();
            auto& freshInstance = *hosted.getInstance();
            freshInstance.enableAllBuses();
            freshInstance.prepareToPlay (sampleRate, maximumBlockSize);

            const auto write = [&freshInstance] (const char* name, float position)
            {
                auto* parameter = findParameter (freshInstance, name);
                ASSERT_NE (parameter, nullptr) << name;
                parameter->setValueNotifyingHost (position);
            };
            write ("Imperial Distances", imperial);
            processSilence (freshInstance);
            for (const auto& [name, position] : sequence.writes)
                write (name, position);
            processSilence (freshInstance);

            // Right after the block that followed the last write. JUCE's VST 3 host keeps the
            // values a block's output carries for the plug-in's edit controller only, not for
            // what it reads itself: it hears them with its next call on its own thread.
            const auto afterTheBlock = hostValuesOf (freshInstance);
            const auto saved = saveState (freshInstance);
            const auto held = readByAHostOf (saved);
            if (! isVst3())
            {
                EXPECT_EQ (differing (freshInstance, afterTheBlock, held), std::vector<juce::String>()) << "after the last write's block";
                processSilence (freshInstance);
            }

            // After the save, and what a new instance reads back.
            const auto afterTheSave = hostValuesOf (freshInstance);
            EXPECT_EQ (differing (freshInstance, afterTheSave, held), std::vector<juce::String>()) << "after the save";
            EXPECT_EQ (differing (freshInstance, afterTheSave, readByAHostOf (saveState (freshInstance))), std::vector<juce::String>())
                << "a second save";
            freshInstance.releaseResources();
        }
}

TEST_P (PluginHosting, AProgramSelectedInsideABlockReachesTheHostAfterItsOwnParameterWrite)
{
    auto* program = findParameter (instance(), "Program");
    if (program == nullptr)
        GTEST_SKIP() << "an LV2 host selects programs as presets, outside the blocks";
    auto* trim = findParameter (instance(), "Input Trim");
    ASSERT_NE (trim, nullptr);
    prepare (juce::AudioProcessor::singlePrecision);

    // Written off the host's message thread, the program reaches the plug-in with the next block
    // only (JUCE's host passes it to the plug-in's controller later, from its message loop), and
    // the host's next call into the plug-in is a parameter write of its own.
    std::thread audio ([&]
                       {
                           program->setValue (3.0f / 27.0f);
                           processSilence (instance());
                       });
    audio.join();
    trim->setValueNotifyingHost (0.25f);
    expectHostToShowThePluginsValues ("a program selected inside a block, then a host write");
    instance().releaseResources();
}

namespace
{
/** What the plug-in tells its host of parameter values, by position and in order. A host's own
    write notifies the host's listeners as well: that one is left out. */
struct PluginNotices : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int position, float value) override
    {
        if (position == positionWritten.load() && std::this_thread::get_id() == writer)
            return;
        const std::lock_guard<std::mutex> lock (mutex);
        heard.emplace_back (position, value);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    /** The host writes a value, as its automation or a generic control does. */
    void write (juce::AudioProcessorParameter& parameter, float value)
    {
        writer = std::this_thread::get_id();
        positionWritten = parameter.getParameterIndex();
        parameter.setValueNotifyingHost (value);
        positionWritten = -1;
    }

    std::vector<std::pair<int, float>> take()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return std::exchange (heard, {});
    }

    bool heardOf (int position)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return std::any_of (heard.begin(), heard.end(), [position] (const auto& notice) { return notice.first == position; });
    }

private:
    std::atomic<int> positionWritten { -1 };
    std::thread::id writer;
    std::mutex mutex;
    std::vector<std::pair<int, float>> heard;
};
} // namespace

TEST_P (PluginHosting, AHostNeverHearsItsOwnWriteBackAndHearsEachStepAValueWasMovedToOnce)
{
    prepare (juce::AudioProcessor::singlePrecision);
    PluginNotices notices;
    instance().addListener (&notices);

    // What the preparation brought (JUCE's LV2 host restores the state of an instance it makes
    // anew for the rate) reaches the host first.
    settledHostValues();
    notices.take();

    // The host's turns after a write: blocks (an LV2 host hears the plug-in with a block's
    // output) and, for VST3, a save (JUCE's VST3 host runs no message loop for the plug-in: its
    // calls that may carry values take the news) until a notice came (bounded in seconds, for a
    // loaded machine) or, when none is to come, for 200 ms; then a few more turns for a second one. What the host hears of the written
    // parameter counts (a choice may move the ranges of others, which the host then hears of).
    const auto hostTurns = [&] (int position, bool noticeExpected)
    {
        const auto turn = [&]
        {
            processSilence (instance());
            if (isVst3())
                saveState (instance());
            juce::Thread::sleep (20);
        };
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + (noticeExpected ? 30000.0 : 200.0);
        while (! (noticeExpected && notices.heardOf (position)) && juce::Time::getMillisecondCounterHiRes() < deadline)
            turn();
        for (int i = 0; i < 4; ++i)
            turn();
        auto heard = notices.take();
        heard.erase (std::remove_if (heard.begin(), heard.end(), [position] (const auto& notice) { return notice.first != position; }),
                     heard.end());
        return heard;
    };

    // JUCE's LV2 client sets the plug-in's bypass from the host's "enabled" port before every
    // block, telling the host each time: under LV2 that parameter is the port's.
    const auto isWrittenByTheHostOnly = [this] (const juce::AudioProcessorParameter* parameter)
    {
        return isPluginParameter (parameter) && (isVst3() || parameter->getName (100) != "MasterBypass");
    };

    int writes = 0;
    for (auto* parameter : instance().getParameters())
    {
        if (! isWrittenByTheHostOnly (parameter) || ! parameter->isDiscrete())
            continue;
        const int position = parameter->getParameterIndex();
        const int steps = parameter->getNumSteps();
        SCOPED_TRACE (parameter->getName (100));
        ASSERT_GE (steps, 2);

        for (int step = steps - 1; step >= 0; --step)
        {
            const float at = (float) step / (float) (steps - 1);
            notices.write (*parameter, at);
            EXPECT_EQ (hostTurns (position, false), (std::vector<std::pair<int, float>>())) << "written at step " << step;
            ++writes;

            // Past the middle towards this step: the host hears the step, once.
            if (step == 0)
                continue;
            notices.write (*parameter, ((float) step - 0.4f) / (float) (steps - 1));
            EXPECT_EQ (hostTurns (position, true), (std::vector<std::pair<int, float>> { { position, at } }))
                << "written between step " << step - 1 << " and " << step;
        }
    }
    EXPECT_GT (writes, 60);

    auto* trim = findParameter (instance(), "Input Trim");
    ASSERT_NE (trim, nullptr);
    for (const float value : { 0.3f, 0.123457f, 0.61803f })
    {
        notices.write (*trim, value);
        EXPECT_EQ (hostTurns (trim->getParameterIndex(), false), (std::vector<std::pair<int, float>>()))
            << "a continuous parameter at " << value;
    }

    instance().releaseResources();
    plugin.unload();
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginHosting, testing::Values ("VST3", "LV2"),
                          [] (const testing::TestParamInfo<const char*>& format)
                          { return std::string (format.param); });
