#pragma once

#include "framework/processor/QuorvaneAudioProcessor.h"
#include "processor/ParameterTable.h"

#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport
{
/** A product over the framework processor base with the real parameter table that records
    what the framework hands to its hooks: parameter changes, queries and commands. Its block
    processing runs `onBlock` when set. */
class RecordingProcessor : public QuorvaneAudioProcessor
{
public:
    using Buses = BusesProperties;

    static BusesProperties stereo()
    {
        return BusesProperties()
            .withInput ("Input", juce::AudioChannelSet::stereo(), true)
            .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
    }

    explicit RecordingProcessor (const BusesProperties& buses = stereo())
        : QuorvaneAudioProcessor (createParamManager(), buses, {})
    {
        finishConstruction();
    }

    /** Runs `endOfConstruction` where a product's constructor does its last work, before the
        processor starts telling its host anything. */
    explicit RecordingProcessor (const std::function<void (RecordingProcessor&)>& endOfConstruction)
        : QuorvaneAudioProcessor (createParamManager(), stereo(), {})
    {
        endOfConstruction (*this);
        finishConstruction();
    }

    /** A processor over another parameter manager, with a host order (empty: none). */
    RecordingProcessor (std::unique_ptr<ParamManager> manager, const std::vector<int>& hostOrder)
        : QuorvaneAudioProcessor (std::move (manager), stereo(), hostOrder)
    {
        finishConstruction();
    }

    void parameterChanged (int index) override
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            changed.push_back (index);
        }
        if (onChanged)
            onChanged (index);
    }

    juce::var queryData (int id) override
    {
        const std::lock_guard<std::mutex> guard (mutex);
        queries.push_back ({ id, std::this_thread::get_id() });
        return id * 10;
    }

    void performCommand (int id, const juce::var& argument) override
    {
        const std::lock_guard<std::mutex> guard (mutex);
        commands.emplace_back (id, argument);
    }

    void processDoubleBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&, bool bypassed) override
    {
        if (onBlock)
            onBlock (buffer, bypassed);
    }

    /** The parameter indices handed to parameterChanged so far, emptied. */
    std::vector<int> takeChanged()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return std::exchange (changed, {});
    }

    /** Sets every parameter's processor change bit to the given state. */
    void setAllPending (bool pending)
    {
        auto& manager = getParamController().getManager();
        for (int i = 0; i < manager.getCount(); ++i)
        {
            if (pending)
                manager.getParameter (i).setChangeBits (Parameter::processorChange);
            else
                manager.getParameter (i).testAndClearChangeBits (Parameter::processorChange);
        }
    }

    struct QueryCall
    {
        int id;
        std::thread::id thread;
    };

    std::vector<QueryCall> queries;
    std::vector<std::pair<int, juce::var>> commands;
    std::function<void (juce::AudioBuffer<double>&, bool)> onBlock;
    std::function<void (int)> onChanged;

private:
    std::mutex mutex;
    std::vector<int> changed;
};
} // namespace testsupport
