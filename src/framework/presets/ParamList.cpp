#include "framework/presets/ParamList.h"
#include "framework/config/ConfigXml.h"
#include "framework/config/DataFolder.h"
#include "framework/config/FileUpdate.h"

#include <algorithm>
#include <cmath>

ParamList::ParamList (int numParameters)
    : parameters ((size_t) juce::jmax (0, numParameters))
    , count (juce::jmax (0, numParameters))
{
}

ParamList::~ParamList()
{
    for (auto it = parameters.rbegin(); it != parameters.rend(); ++it)
        it->reset();
}

void ParamList::add (int index, std::unique_ptr<Parameter> parameter)
{
    if (index >= 0 && index < count)
        parameters[(size_t) index] = std::move (parameter);
}

Parameter& ParamList::getParameter (int index) const noexcept
{
    if (index < 0 || index >= count || parameters[(size_t) index] == nullptr)
        return invalidParameter;

    return *parameters[(size_t) index];
}

//==============================================================================
namespace
{
/** Sets a parameter to the value a file text names, clamped to its range; a text it cannot read
    (or one that names no finite value) changes nothing. The value is set as read rather than
    through its normalised position: that is a 32-bit float, which on a wide range moves a whole
    number (the installation number 99,999,997 would come back as 99,999,994). */
void setValueFromFileText (Parameter& parameter, const juce::String& text)
{
    double value = 0.0;

    if (parameter.textToValue (text, value) && std::isfinite (value))
        parameter.setValue (std::min (parameter.getMaximum(), std::max (parameter.getMinimum(), value)), true);
}
} // namespace

void ParamList::writeValuesXml (juce::XmlElement& element) const
{
    for (int i = 0; i < count; ++i)
    {
        const auto& parameter = getParameter (i);
        const auto id = parameter.getId();

        if (&parameter == &invalidParameter || (parameter.getFlags() & Parameter::NotInPresets) != 0
            || ! juce::XmlElement::isValidXmlName (id))
            continue;

        auto* child = element.getChildByName (id);

        if (child == nullptr)
            child = element.createNewChildElement (id);
        else
            child->deleteAllTextElements();

        child->addTextElement (parameter.getValueText());
    }
}

bool ParamList::writeToFile (const juce::String& fileName)
{
    if (! createDataFolder())
        return false;

    // The file is shared by the maker's plug-ins in every process: one update at a time, each
    // from what the file holds now.
    const juce::File file (dataFolderPath (fileName));
    const FileUpdateLock fileLock (file);

    if (! fileLock.isLocked())
        return false;

    const auto root = ConfigXml::parseMakerFileForRewrite (file);

    if (root == nullptr)
        return false;

    // What another process changed since this list last read or wrote the file is taken from
    // it; only what changed here replaces it.
    for (int i = 0; i < count; ++i)
    {
        auto& parameter = getParameter (i);
        const bool changedHere = fileTexts.empty() || fileTexts[(size_t) i] != parameter.getValueText();

        if (&parameter != &invalidParameter && ! changedHere)
            if (const auto* element = root->getChildByName (parameter.getId()))
                setValueFromFileText (parameter, element->getAllSubText());
    }

    writeValuesXml (*root);

    if (! ConfigXml::writeFile (*root, file))
        return false;

    recordFileTexts();
    return true;
}

void ParamList::recordFileTexts()
{
    fileTexts.resize ((size_t) count);
    for (int i = 0; i < count; ++i)
        fileTexts[(size_t) i] = getParameter (i).getValueText();
}

void ParamList::readFromFile (const juce::String& fileName)
{
    const juce::File file (dataFolderPath (fileName));

    if (! file.existsAsFile())
    {
        writeToFile (fileName);
        return;
    }

    const auto root = ConfigXml::parseMakerFile (file);

    if (root == nullptr)
        return;

    for (int i = 0; i < count; ++i)
    {
        auto& parameter = getParameter (i);

        if (&parameter == &invalidParameter) // an empty slot
            continue;

        if (auto* child = root->getChildByName (parameter.getId()))
            setValueFromFileText (parameter, child->getAllSubText());
    }

    recordFileTexts();
}
