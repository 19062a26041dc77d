/*
 * Turns a command's argument list into handler calls and a list of positional arguments, driven by
 * a table of option rows. Rows must be added before parsing, which looks up each option by name
 * and runs its handler at once, in command-line order. Handlers of earlier options have therefore
 * already run when a later argument fails. Failures leave as an exception carrying status 2.
 */
#include "OptionParser.h"

namespace orvane
{
void failWithUsageError (const juce::String& message)
{
    juce::ConsoleApplication::fail ("orvane: " + message, 2);
    jassertfalse; // fail() throws
    // Keeps the [[noreturn]] promise to the compiler should fail() ever come back.
    std::abort();
}

void OptionParser::addValueOption (juce::String name, juce::String valueName, juce::String help, Handler handler)
{
    options.push_back ({ std::move (name), std::move (valueName), std::move (help), std::move (handler), true });
}

void OptionParser::addFlag (juce::String name, juce::String help, std::function<void()> handler)
{
    // The wrapper drops the unused string, so parse() can call flags and value options through one
    // Handler type.
    options.push_back ({ std::move (name), {}, std::move (help), [h = std::move (handler)] (const juce::String&)
                         { h(); },
                         false });
}

// The pointer goes into the vector, so adding another option may invalidate it. With duplicate
// names the first row wins.
const OptionParser::Option* OptionParser::find (const juce::String& name) const
{
    for (auto& option : options)
        if (option.name == name)
            return &option;

    return nullptr;
}

juce::StringArray OptionParser::parse (const juce::ArgumentList& arguments, int firstIndex) const
{
    juce::StringArray positional;
    bool optionsEnded = false;

    for (int i = firstIndex; i < arguments.size(); ++i)
    {
        const auto text = arguments[i].text;

        if (optionsEnded || text == "-" || ! text.startsWithChar ('-'))
        {
            positional.add (text);
            continue;
        }

        if (text == "--")
        {
            optionsEnded = true;
            continue;
        }

        // Only "--" names split at '=': "--block=512" looks up "--block", while "-b=512" is looked
        // up whole.
        const auto name = text.startsWith ("--") ? text.upToFirstOccurrenceOf ("=", false, false) : text;
        const auto* option = find (name);

        if (option == nullptr)
            failWithUsageError ("unknown option " + name.quoted());

        if (! option->takesValue)
        {
            if (text.containsChar ('='))
                failWithUsageError ("option " + name + " takes no value");

            option->handler ({});
            continue;
        }

        // Cuts at the first '=' only, so "--x=a=b" passes "a=b" and "--x=" passes an empty string.
        // The separate form takes the next argument whatever it looks like, even "-6" or "--".
        if (text.containsChar ('='))
            option->handler (text.fromFirstOccurrenceOf ("=", false, false));
        else if (i + 1 < arguments.size())
            option->handler (arguments[++i].text);
        else
            failWithUsageError ("option " + name + " needs a value");
    }

    return positional;
}

juce::String OptionParser::describe() const
{
    const auto leftColumn = [] (const Option& option)
    { return "  " + option.name + (option.takesValue ? " " + option.valueName : juce::String()); };

    // The help texts line up two spaces after the longest option.
    int width = 0;
    for (auto& option : options)
        width = juce::jmax (width, leftColumn (option).length() + 2);

    juce::String text;
    for (auto& option : options)
        text << leftColumn (option).paddedRight (' ', width) << option.help << "\n";

    return text;
}

int parseIntegerOption (const juce::String& optionName, const juce::String& value, int minimum, int maximum)
{
    const auto trimmed = value.trim();

    // Nine digits at most, 999999999, always fit an int. A sign is refused here too.
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 9)
        failWithUsageError (optionName + " needs a whole number from " + juce::String (minimum) + " to "
                            + juce::String (maximum) + ", not \"" + value + "\"");

    const auto number = trimmed.getIntValue();

    if (number < minimum || number > maximum)
        failWithUsageError (optionName + " must lie between " + juce::String (minimum) + " and " + juce::String (maximum));

    return number;
}
} // namespace orvane
