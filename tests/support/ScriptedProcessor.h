#pragma once

#include "processor/ZemOrvaneTwAudioProcessor.h"

#include <functional>
#include <map>
#include <vector>

namespace testsupport
{
/** The product processor with its data-interface hooks scripted: queries answer from a table
    (void for an id it does not hold) and commands are only logged. Everything else is the
    product's. [message thread] */
class ScriptedProcessor : public ZemOrvaneTwAudioProcessor
{
public:
    using ZemOrvaneTwAudioProcessor::ZemOrvaneTwAudioProcessor;

    struct Command
    {
        int id;
        juce::var argument;
    };

    /** Answers by query id. */
    std::map<int, juce::var> queryTable;
    /** Every command in the order it arrived. */
    std::vector<Command> commandLog;

    juce::var queryData (int id) override
    {
        const auto found = queryTable.find (id);
        return found != queryTable.end() ? found->second : juce::var();
    }

    void performCommand (int id, const juce::var& argument) override { commandLog.push_back ({ id, argument }); }

    /** Query 3's entry of the table, after `beforeSnapshot` (if set) has returned. [the editor's
        preparing thread] */
    GrooveBuffer::Buffer::Ptr takeGrooveSnapshot() override
    {
        if (beforeSnapshot)
            beforeSnapshot();
        const auto found = queryTable.find (3);
        return found != queryTable.end() ? dynamic_cast<GrooveBuffer::Buffer*> (found->second.getObject()) : nullptr;
    }
    std::function<void()> beforeSnapshot;

    /** The arguments of every logged command `id`, in order. */
    std::vector<juce::var> argumentsOf (int id) const
    {
        std::vector<juce::var> arguments;
        for (const auto& command : commandLog)
            if (command.id == id)
                arguments.push_back (command.argument);
        return arguments;
    }
};
} // namespace testsupport
