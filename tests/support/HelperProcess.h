#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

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

    /** Starts `count` helpers `name`, helper i with the arguments `argumentsOf (i)`, and lets
        them go at once: each announces itself with waitAtStartLine (`folder`, its number), and
        once all have, the start signal is given. Empty when a helper could not be started or
        did not announce itself within a minute. */
    template <typename Arguments>
    static std::vector<std::unique_ptr<juce::ChildProcess>> startTogether (const char* name, int count, const juce::File& folder,
                                                                           Arguments&& argumentsOf)
    {
        std::vector<std::unique_ptr<juce::ChildProcess>> children;
        for (int i = 0; i < count; ++i)
        {
            children.push_back (start (name, argumentsOf (i)));
            if (children.back() == nullptr)
                return {};
        }

        const auto readyCount = [&] { return folder.getNumberOfChildFiles (juce::File::findFiles, "ready-*"); };
        for (int waitedMs = 0; readyCount() < count && waitedMs < 60000; waitedMs += 5)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        if (readyCount() < count || ! folder.getChildFile ("go").create())
            return {};
        return children;
    }

    /** In a helper started by startTogether: announces helper `number` as ready in `folder`,
        then waits for the start signal. */
    static void waitAtStartLine (const juce::File& folder, int number)
    {
        folder.getChildFile ("ready-" + juce::String (number)).create();
        for (const auto go = folder.getChildFile ("go"); ! go.exists();)
            std::this_thread::sleep_for (std::chrono::microseconds (200));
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
