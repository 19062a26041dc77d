/*
 * Turns parameter values into one-line XML and back, with each attribute name matched to a
 * parameter index. Writing walks the parameters and keeps those the caller's predicate accepts;
 * filtering and applying instead walk the attributes of a pasted text once UntrustedXml has parsed
 * it. The root's name is not checked in either case, so the attribute names alone decide what is
 * taken.
 */
#include "framework/processor/StateText.h"

#include "framework/parameters/Parameter.h"
#include "framework/presets/ParamController.h"
#include "framework/presets/ParamList.h"
#include "framework/presets/PresetElement.h"
#include "framework/processor/SessionState.h"
#include "framework/xml/UntrustedXml.h"

#include <utility>
#include <vector>

namespace
{
/** The first index whose parameter id is `id`, letter case counting; -1 for none. */
int indexOfId (const ParamList& parameters, const juce::String& id)
{
    // When two parameters share an id, the lower index wins and the other cannot be reached by
    // text.
    for (int index = 0; index < parameters.getCount(); ++index)
        if (parameters.getParameter (index).getId() == id)
            return index;
    return -1;
}
} // namespace

namespace StateText
{
juce::String toText (const juce::XmlElement& element)
{
    juce::MemoryOutputStream stream;
    element.writeTo (stream, juce::XmlElement::TextFormat().withoutHeader().singleLine());
    return stream.toUTF8();
}

juce::String writeSet (const ParamList& parameters, const IndexSet& inSet)
{
    juce::XmlElement element (SessionState::rootName);
    element.setAttribute (PresetElement::partialAttribute, 1);
    for (int index = 0; index < parameters.getCount(); ++index)
    {
        if (! inSet (index))
            continue;
        const auto& parameter = parameters.getParameter (index);
        element.setAttribute (parameter.getId(), parameter.getValueText());
    }
    return toText (element);
}

juce::String filterToSet (const juce::String& pastedText, const ParamList& parameters, const IndexSet& inSet)
{
    const auto pasted = UntrustedXml::parse (pastedText);
    if (pasted == nullptr)
        return {};

    // The pasted root name is kept. With only B in the set, A="1" B="2" becomes B="2"
    // _Partial_="1".
    juce::XmlElement filtered (pasted->getTagName());
    for (int i = 0; i < pasted->getNumAttributes(); ++i)
    {
        const auto& name = pasted->getAttributeName (i);
        const int index = indexOfId (parameters, name);
        if (index >= 0 && inSet (index))
            filtered.setAttribute (name, pasted->getAttributeValue (i));
    }
    filtered.setAttribute (PresetElement::partialAttribute, 1);
    return toText (filtered);
}

int apply (const juce::String& pastedText, ParamController& controller)
{
    const auto pasted = UntrustedXml::parse (pastedText);
    if (pasted == nullptr)
        return 0;

    std::vector<std::pair<int, float>> values;
    {
        // The lock covers the lookups and conversions only; it is released before
        // setParameterValues is called.
        const juce::ScopedLock lock (controller.getLock());
        const auto& parameters = controller.getManager();
        for (int i = 0; i < pasted->getNumAttributes(); ++i)
        {
            const int index = indexOfId (parameters, pasted->getAttributeName (i));
            if (index < 0)
                continue;
            const auto& parameter = parameters.getParameter (index);
            float normalised = 0.0f;
            // The flag is tested first, so an excluded parameter's text is never converted; a
            // failed conversion adds no pair.
            if ((parameter.getFlags() & Parameter::NotInPresets) == 0 && parameter.textToNormalised (pasted->getAttributeValue (i), normalised))
                values.emplace_back (index, normalised);
        }
    }
    // With no usable value the controller is not called at all.
    if (! values.empty())
        controller.setParameterValues (values, true);
    return (int) values.size();
}
} // namespace StateText
