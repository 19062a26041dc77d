#pragma once

#include <juce_core/juce_core.h>

/** The number formats of parameter texts.

    Texts stored in preset and configuration files must read back the same in every host, so
    numbers are always written and read with a "." as the decimal point, whatever locale the
    host process has set. Typed texts may use "," as well; the readers that accept it say so.
*/
namespace ParameterText
{
/** floor(value + 0.5) as a signed 32-bit integer, saturated at the type's ends; NaN gives 0.
    [any thread] Never allocates. */
int roundHalfUp (double value) noexcept;

/** The value with `decimals` digits after the point, rounded to nearest like C's "%.*f"
    (a negative precision counts as 6, as there). [any thread] Allocates. */
juce::String formatFixed (double value, int decimals);

/** formatFixed, without the sign of a negative value that rounds to zero: -0.04 with one
    decimal gives "0.0", not "-0.0". [any thread] Allocates. */
juce::String formatFixedUnsignedZero (double value, int decimals);

/** The value in general notation with at most `significantDigits` significant digits, trailing
    zeros and a trailing point dropped, like C's "%g" (32.0 gives "32", 1234.5678 "1234.57").
    [any thread] Allocates. */
juce::String formatGeneral (double value, int significantDigits = 6);

/** The integer roundHalfUp(value) in decimal ("%d"). [any thread] Allocates. */
juce::String formatInteger (double value);

/** Reads the longest number at the start of the text after leading white space, like C's
    "%lf"; anything after it is ignored. Returns false when the text does not start with a
    number; `result` is then untouched. [any thread] Never allocates. */
bool scanNumber (const juce::String& text, double& result) noexcept;

/** scanNumber of the text with every "," read as ".". [any thread] Allocates. */
bool scanNumberWithComma (const juce::String& text, double& result);

/** Reads the integer at the start of the text after leading white space, saturated to the
    32-bit range; false when there is none. [any thread] Never allocates. */
bool scanInteger (const juce::String& text, int& result) noexcept;

/** Splits a text at any of the separator characters. Empty tokens are kept, a stretch between
    double quotes is not split (the quotes stay), and an empty text gives no token.
    [any thread] Allocates. */
juce::StringArray split (const juce::String& text, const char* separators);
} // namespace ParameterText
