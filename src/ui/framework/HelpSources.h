#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The texts of the inline help and where they come from.

    Two formats hold them. An XML help text has the root element "helpResources"; each child
    is one entry, its tag the help id, its attribute "title" the title and its first child's
    text the description. A JSON help text is one object whose member "help" maps each help id
    to an object with the string members "title" and "description".

    Five sources are consulted for an id, in this order, each one that holds the id replacing
    title and description found so far: the product's XML text, the framework's XML text (both
    compiled into the plug-in), the product's JSON text "help_json", the framework's JSON text
    "defaultHelp_json" (both compiled in, when present), and the user's file
    "ZEM Orvane_help.json" in the maker's folder, which can therefore re-title or re-word any
    control. [message thread] */
class HelpSources
{
public:
    struct Entry
    {
        juce::String title, description;
    };

    /** Sources from texts; an empty or unreadable text leaves its source empty. */
    HelpSources (const juce::String& productXml, const juce::String& frameworkXml, const juce::String& productJson,
                 const juce::String& frameworkJson);

    /** The four texts compiled into the plug-in; a missing resource leaves its source empty. */
    static HelpSources fromEmbeddedResources();

    /** The user's help file in the maker's folder. */
    static juce::File userFile();

    /** Reads the user's file into the last source. A missing file is no failure. A file that is
        not valid JSON, is larger than 1 MiB or nests deeper than 64 levels contributes nothing,
        and the Result says why. */
    juce::Result readUserFile (const juce::File& file);

    /** The title and description of `id`; an empty title when no source knows it (or an entry
        gives it an empty one). Markers stand for missing parts: "Warning: Missing headline" for
        an XML entry without title, "Error: title" and "Error: description" for a JSON entry
        without them. */
    Entry find (const juce::String& id) const;

private:
    std::unique_ptr<juce::XmlElement> productXml, frameworkXml;
    juce::var productJson, frameworkJson, userJson;
};
