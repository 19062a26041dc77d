#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class ParamController;
class ParamList;

/** State texts that travel through the clipboard: one XML element on one line without a
    declaration, named "ZEMOrvane", whose attributes are parameter ids holding value texts. A
    partial text carries the attribute "_Partial_" = "1". Pasted texts are outside input and are
    read with UntrustedXml only. [message thread] Allocates.
*/
namespace StateText
{
/** Which parameter indices belong to a set. */
using IndexSet = std::function<bool (int index)>;

/** `element` as one line of text without an XML declaration. */
juce::String toText (const juce::XmlElement& element);

/** The partial text of the set: "_Partial_" first, then each parameter of the set in index
    order with its value text (as the parameter shows it). */
juce::String writeSet (const ParamList& parameters, const IndexSet& inSet);

/** The pasted text's element with only the attributes that name (exactly) a parameter of the
    set, in their order and unchanged, then "_Partial_"; empty when the text is refused. */
juce::String filterToSet (const juce::String& pastedText, const ParamList& parameters, const IndexSet& inSet);

/** Sets every parameter that an attribute of the text names exactly, read with the parameter's
    own text reading, as one undo step; unreadable values, named text values and parameters left
    out of presets are skipped, the others keep their values. Returns the number of parameters
    set (0 for a refused text). The caller tells the host. */
int apply (const juce::String& pastedText, ParamController& controller);
} // namespace StateText
