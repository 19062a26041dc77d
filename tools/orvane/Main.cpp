#include "AnalyseCommand.h"
#include "RenderCommand.h"
#include "SnapshotCommand.h"
#include "TestSignalCommand.h"
#include "framework/config/ConfigXml.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdio>
#include <vector>

namespace
{
using Command = juce::ConsoleApplication::Command;

std::vector<Command> makeCommands()
{
    return { orvane::makeRenderCommand(), orvane::makeAnalyseCommand(), orvane::makeTestSignalCommand(),
             orvane::makeSnapshotCommand() };
}

/** The arguments exactly as the shell passed them. JUCE's own ArgumentList constructor reads
    them as Latin-1 and trims, unquotes and drops empty ones, which garbles UTF-8 file names and
    changes names with spaces or quotes. */
juce::ArgumentList argumentsAsGiven (int argc, char* argv[])
{
    juce::ArgumentList list (juce::String::fromUTF8 (argv[0]), juce::StringArray());

    for (int i = 1; i < argc; ++i)
        list.arguments.add ({ juce::String::fromUTF8 (argv[i]) });

    return list;
}

bool isHelpOption (const juce::String& text) { return text == "--help" || text == "-h"; }

/** Whether a help option comes among the command's options (before a "--"). */
bool asksForHelp (const juce::ArgumentList& arguments)
{
    for (int i = 1; i < arguments.size() && arguments[i].text != "--"; ++i)
        if (isHelpOption (arguments[i].text))
            return true;

    return false;
}

void printCommandHelp (std::FILE* stream, const Command& command)
{
    std::fprintf (stream, "orvane %s\n  %s.\n%s", command.argumentDescription.toRawUTF8(),
                  command.shortDescription.toRawUTF8(), command.longDescription.toRawUTF8());
}

void printHelp (std::FILE* stream, const std::vector<Command>& commands)
{
    std::fprintf (stream, "orvane: renders audio files through ZEM Orvane without a host.\n\n");

    for (auto& command : commands)
    {
        printCommandHelp (stream, command);
        std::fputc ('\n', stream);
    }

    std::fprintf (stream, "orvane --help | COMMAND --help\norvane --version\n"
                          "\"--\" ends the options: later arguments are file names even when they begin with '-'.\n");
}
/** Names each damaged configuration file the run replaced, where its original is kept. */
void tellKeptCopies()
{
    for (const auto& copy : ConfigXml::takeKeptCopies())
        std::fprintf (stderr, "orvane: warning: a configuration file could not be read and was replaced; its original is kept as %s\n",
                      copy.toRawUTF8());
}
} // namespace

int main (int argc, char* argv[])
{
    // A file-size limit then fails the write with a message instead of killing the process.
    std::signal (SIGXFSZ, SIG_IGN);
    juce::ScopedJuceInitialiser_GUI juce;
    const auto arguments = argumentsAsGiven (argc, argv);
    const auto commands = makeCommands();

    if (arguments.size() == 0)
    {
        printHelp (stderr, commands);
        return 2;
    }

    const auto first = arguments[0].text;

    if (isHelpOption (first))
    {
        printHelp (stdout, commands);
        return 0;
    }

    if (first == "--version" || first == "-v")
    {
        std::printf ("orvane %s\n", JucePlugin_VersionString);
        return 0;
    }

    for (auto& command : commands)
    {
        if (command.commandOption != first)
            continue;

        if (asksForHelp (arguments))
        {
            printCommandHelp (stdout, command);
            return 0;
        }

        const int status = juce::ConsoleApplication::invokeCatchingFailures ([&]
                                                                             {
                                                                                 command.command (arguments);
                                                                                 return 0;
                                                                             });
        tellKeptCopies();
        return status;
    }

    std::fprintf (stderr, "orvane: unknown %s \"%s\" (orvane --help lists the commands)\n",
                  first.startsWithChar ('-') ? "option" : "command", first.toRawUTF8());
    return 2;
}
