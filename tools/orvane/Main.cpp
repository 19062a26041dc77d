#include "RenderCommand.h"
#include "TestSignalCommand.h"

#include <juce_events/juce_events.h>

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::ConsoleApplication app;
    app.addHelpCommand ("--help|-h", "orvane: renders audio files through ZEM Orvane without a host.\n\nUsage:", true);
    app.addVersionCommand ("--version|-v", juce::String ("orvane ") + JucePlugin_VersionString);
    app.addCommand (orvane::makeRenderCommand());
    app.addCommand (orvane::makeTestSignalCommand());

    return app.findAndRunCommand (juce::ArgumentList (argc, argv), true);
}
