#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <optional>

namespace testsupport
{
/** Runs a piece of a test in processes of its own: the test executable started again with
    "--helper=NAME" and arguments runs the function registered under NAME instead of the tests,
    and its result becomes the exit status. For behaviour that only shows between processes,
    such as file locks. */
class HelperProcess
{
public:
    using Function = int (*) (const juce::StringArray& arguments);

    /** Registers a helper; meant for a static object in the test file that uses it. */
    HelperProcess (const char* name, Function function) { helpers()[name] = function; }

    /** Starts this executable as the helper `name`. Null when it could not be started. */
    static std::unique_ptr<juce::ChildProcess> start (const char* name, const juce::StringArray& arguments)
    {
        juce::StringArray command { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                    juce::String ("--helper=") + name };
        command.addArray (arguments);

        auto process = std::make_unique<juce::ChildProcess>();
        return process->start (command, 0) ? std::move (process) : nullptr;
    }

    /** The helper's exit status when the command line asks for one (called first in main). */
    static std::optional<int> runIfAsked (int argc, char** argv)
    {
        if (argc < 2 || ! juce::String (argv[1]).startsWith ("--helper="))
            return {};

        const auto found = helpers().find (juce::String (argv[1]).fromFirstOccurrenceOf ("=", false, false));

        if (found == helpers().end())
            return 127;

        juce::StringArray arguments;
        for (int i = 2; i < argc; ++i)
            arguments.add (juce::String::fromUTF8 (argv[i]));

        return found->second (arguments);
    }

private:
    static std::map<juce::String, Function>& helpers()
    {
        static std::map<juce::String, Function> registered;
        return registered;
    }
};
} // namespace testsupport
