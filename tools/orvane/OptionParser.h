#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace orvane
{
/** A table of "--name [value]" options for one command of the headless host.

    Each command declares its options once, with the help text and the function that stores
    the value; new options are new rows. Positional arguments are collected in order.
    A malformed command line fails with a one-line message and exit status 2.
*/
class OptionParser
{
public:
    using Handler = std::function<void (const juce::String& value)>;

    /** Adds an option that takes one value ("--block 512" or "--block=512"). */
    void addValueOption (juce::String name, juce::String valueName, juce::String help, Handler handler);

    /** Adds an option without a value ("--quiet"). */
    void addFlag (juce::String name, juce::String help, std::function<void()> handler);

    /** Parses the arguments after the command word; returns the positional arguments.
        Every argument that begins with '-' (other than "-" itself) is an option until "--",
        after which all arguments are positional. Fails through juce::ConsoleApplication::fail
        with status 2 on an unknown option or a missing value. */
    juce::StringArray parse (const juce::ArgumentList& arguments, int firstIndex) const;

    /** One help line per option. */
    juce::String describe() const;

private:
    struct Option
    {
        juce::String name, valueName, help;
        Handler handler;
        bool takesValue = false;
    };

    const Option* find (const juce::String& name) const;

    std::vector<Option> options;
};

/** Reads a whole number from an option value, failing with status 2 unless it lies in
    [minimum, maximum]. */
int parseIntegerOption (const juce::String& optionName, const juce::String& value, int minimum, int maximum);

/** Fails the running command with a one-line message and exit status 2. */
[[noreturn]] void failWithUsageError (const juce::String& message);
} // namespace orvane
