/*
 * Looks up help texts by id in two XML and three JSON sources. The constructor parses the four
 * built-in texts, readUserFile fills the fifth source, and find goes through them all on each
 * call. A source that is empty or could not be parsed simply yields no entry, so the others go on
 * working.
 */
#include "ui/framework/HelpSources.h"

#include "framework/config/DataFolder.h"
#include "framework/json/UntrustedJson.h"
#include "framework/resources/EmbeddedResources.h"
#include "framework/xml/UntrustedXml.h"


namespace
{
juce::String embeddedText (const char* name)
{
    int size = 0;
    const auto* data = findEmbeddedResource (name, size);
    return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
}

juce::var parsedJson (const juce::String& text)
{
    // Stays void when the text is empty or malformed; findInJson then finds no "help" object in it
    // and returns false.
    juce::var parsed;
    if (text.isNotEmpty())
        juce::JSON::parse (text, parsed);
    return parsed;
}

std::unique_ptr<juce::XmlElement> parsedXml (const juce::String& text)
{
    return text.isNotEmpty() ? UntrustedXml::parse (text) : nullptr;
}

/** The entry of `id` in an XML help text: the first child whose tag equals it exactly (JUCE's
    own lookup by name ignores letter case). */
bool findInXml (const juce::XmlElement* root, const juce::String& id, HelpSources::Entry& entry)
{
    if (root == nullptr)
        return false;

    for (const auto* child : root->getChildIterator())
    {
        if (child->getTagName() != id)
            continue;

        entry.title = child->hasAttribute ("title") ? child->getStringAttribute ("title") : juce::String ("Warning: Missing headline");
        // Only the first child is read: in "Turn <b>left</b>" the description is the text before
        // the nested element.
        const auto* text = child->getFirstChildElement();
        entry.description = text != nullptr ? text->getText() : juce::String();
        return true;
    }

    return false;
}

bool findInJson (const juce::var& source, const juce::String& id, HelpSources::Entry& entry)
{
    const auto* help = source.getProperty ("help", {}).getDynamicObject();
    if (help == nullptr)
        return false;

    // An Identifier must not be empty, which find ensures by returning early for an empty id.
    const auto* item = help->getProperty (juce::Identifier (id)).getDynamicObject();
    if (item == nullptr)
        return false;

    // An item that lacks a member still counts as found and shows the placeholder in its place.
    const auto member = [item] (const char* name, const char* missing)
    { return item->hasProperty (name) ? item->getProperty (name).toString() : juce::String (missing); };

    entry.title = member ("title", "Error: title");
    entry.description = member ("description", "Error: description");
    return true;
}
} // namespace

HelpSources::HelpSources (const juce::String& productXmlText, const juce::String& frameworkXmlText,
                          const juce::String& productJsonText, const juce::String& frameworkJsonText)
    : productXml (parsedXml (productXmlText)),
      frameworkXml (parsedXml (frameworkXmlText)),
      productJson (parsedJson (productJsonText)),
      frameworkJson (parsedJson (frameworkJsonText))
{
}

HelpSources HelpSources::fromEmbeddedResources()
{
    // The four arguments are all strings, so a swapped pair would compile and be parsed as the
    // wrong format or source; keep the constructor's order.
    return { embeddedText ("productHelp_xml"), embeddedText ("frameworkHelp_xml"), embeddedText ("help_json"),
             embeddedText ("defaultHelp_json") };
}

juce::File HelpSources::userFile()
{
    // The file name starts with the plug-in's name, which gives each product its own user help
    // file.
    return juce::File (dataFolderPath (juce::String (JucePlugin_Name) + "_help.json"));
}

juce::Result HelpSources::readUserFile (const juce::File& file)
{
    return UntrustedJson::parseFile (file, userJson);
}

HelpSources::Entry HelpSources::find (const juce::String& id) const
{
    Entry entry;
    if (id.isEmpty())
        return entry;

    // The search does not stop at a hit: a later source replaces title and description together,
    // never just one of them. An id found in an XML text and in the user file shows the user
    // file's entry, as that source comes last.
    for (const auto* xml : { productXml.get(), frameworkXml.get() })
        findInXml (xml, id, entry);

    for (const auto* json : { &productJson, &frameworkJson, &userJson })
        findInJson (*json, id, entry);

    return entry;
}
