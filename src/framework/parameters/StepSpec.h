#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class Parameter;

/** The detent language of parameter controls.

    A step specification is a short text that says where a control has detents:
    - a value list, any text not starting with ":": "40,60,80" gives 40, 60, 80 and the range
      ends around them (the minimum before a first element that differs from it, the maximum
      after a last one that differs from it); elements are read as the parameter reads a text,
      so labels and unit shorthands work, and unreadable elements are skipped;
    - a range ":low:high:step": from low (default the active range's low end) to high (default
      its high end) by step (default 1). A step ending in "S" is a count of equal parts of the
      normalised scale (default 10); one ending in "L" is added in the parameter's unit; any
      other is added in the unit on a linear parameter and spaced equally on the normalised
      scale on a logarithmic one.

    Specifications may come from a user-edited configuration file, so generation always ends:
    a negative or non-finite step or count, a normalised step that does not advance, or more
    than maximumDetents detents reject the whole specification.
*/
namespace StepSpec
{
/** More detents than any useful control has (the largest built-in step spec makes 9,000). */
constexpr int maximumDetents = 100000;

/** Generates the detents of a specification for a parameter into `detents` (replacing its
    content). Returns false when the text is rejected; `detents` is then undefined.
    [message thread] Allocates. */
bool generate (const Parameter& parameter, const juce::String& spec, juce::Array<double>& detents);

/** A value-list specification of round steps over the parameter's whole range, made of the
    parameter's own texts. False when the range is empty or not finite. [message thread] */
bool makeDefault (const Parameter& parameter, juce::String& spec);

/** The texts of the values joined by ",". [message thread] Allocates. */
juce::String toText (const juce::Array<double>& values, const std::function<juce::String (double)>& valueToText);
} // namespace StepSpec
