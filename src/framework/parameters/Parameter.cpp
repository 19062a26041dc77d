/*
 * Keeps a value and its normalised position side by side and converts between them and display
 * texts. Writers store both forms and then set change bits, which consumers test and clear one by
 * one. Readers clamp the stored value and position to the active range, so the stored pair
 * survives a narrowed range. The conversions are virtual: a subclass that changes the mapping or
 * the rounding also changes the setters, texts and processing value built on them. Such a subclass
 * has to refresh the position once its mapping is ready.
 */
#include "framework/parameters/Parameter.h"

#include "framework/parameters/ParameterText.h"
#include "framework/parameters/ScaleSteps.h"
#include "framework/parameters/StepSpec.h"

#include <algorithm>
#include <cmath>

Parameter invalidParameter { "invalid", {}, {}, 0, {}, 0, 0.0, 1.0, 0.0 };

Parameter::Parameter (const juce::String& idText, const juce::String& nameArg, const juce::String& unitArg, int decimalsArg,
                      const juce::String& labelsText, uint32_t flagsArg, double minimumArg, double maximumArg, double defaultArg)
    : flagWord (flagsArg)
{
    // The range comes first because the position computed at the end reads both the range and the
    // active range set here.
    Parameter::setRange (minimumArg, maximumArg);
    midValue = (minimumArg + maximumArg) * 0.5;

    const int bar = idText.indexOfChar ('|');
    identifier = bar >= 0 ? idText.substring (0, bar) : idText;
    altId = bar >= 0 ? idText.substring (bar + 1) : juce::String();

    displayName = nameArg.isEmpty() ? idText : nameArg;
    unitText = unitArg;

    // The three defaults start equal and part later: setDefault moves only currentDefault,
    // setActiveRange only rangeDefault, setRangeAndDefault both, and initialDefault stays as it
    // is.
    initialDefault = defaultArg;
    currentDefault = defaultArg;
    rangeDefault = defaultArg;
    storedValue = std::min (maximumArg, std::max (minimumArg, defaultArg));
    numDecimals = decimalsArg;

    // With no token or more than three, the minimum, middle and maximum labels stay empty, so
    // valueToText in this class gives numbers; the tokens remain available through getLabels.
    labelTokens = ParameterText::split (labelsText, "|");

    if (labelTokens.size() == 1)
    {
        minLabel = labelTokens[0];
    }
    else if (labelTokens.size() == 2)
    {
        minLabel = labelTokens[0];
        maxLabel = labelTokens[1];
    }
    else if (labelTokens.size() == 3)
    {
        minLabel = labelTokens[0];
        midLabel = labelTokens[1];
        maxLabel = labelTokens[2];
    }

    // Virtual calls resolve to this class here; subclasses that map differently redo this.
    normalisedValue = Parameter::valueToNormalised (Parameter::getValue());
}

Parameter::~Parameter() = default;

void Parameter::clearRangeLabels()
{
    minLabel = {};
    maxLabel = {};
    midLabel = {};
}

// The virtual call picks the mapping of the class whose constructor is running, or of the full
// object later. No change bit is set, so callers that must wake consumers do so themselves.
void Parameter::updateNormalisedFromValue()
{
    normalisedValue = valueToNormalised (getValue());
}

//==============================================================================
juce::String Parameter::getTypeName() const { return typeName; }
juce::String Parameter::getId() const { return identifier; }
bool Parameter::hasAltId() const { return altId.isNotEmpty(); }
juce::String Parameter::getAltId() const { return altId; }
juce::String Parameter::getName() const { return displayName; }
juce::String Parameter::getUnit() const { return unitText; }
uint32_t Parameter::getFlags() const { return flagWord; }

bool Parameter::isMappingInverted() const { return (flagWord & Inverted) != 0; }

//==============================================================================
float Parameter::getNormalisedValue() const
{
    float lower = valueToNormalised (activeLow);
    float upper = valueToNormalised (activeHigh);

    // An inverted mapping turns the bounds round: range 0..10 with active range 2..5 gives
    // positions 0.8 and 0.5, and the clamp below needs the smaller one first.
    if (isMappingInverted())
        std::swap (lower, upper);

    return std::min (upper, std::max (lower, normalisedValue.get()));
}

void Parameter::setNormalisedValue (float normalised, bool force, uint32_t mask)
{
    const double newValue = normalisedToValue (normalised);

    if (! force)
    {
        // Both forms are compared because after a change of range the same position can stand for
        // another value.
        if (normalisedValue.get() == normalised && storedValue.get() == newValue)
            return;

        // A stepped control moved within one step: keep the exact value, wake nobody.
        if (getNumSteps() != 0 && getIntValue() == ParameterText::roundHalfUp (newValue))
            mask = 0;
    }

    normalisedValue = normalised;
    storedValue = newValue;
    // The bits come last: a consumer that finds its bit with acquire order then also sees the
    // position and value stored above. A mask of 0 stores silently.
    setChangeBits (mask);
}

float Parameter::getTickInterval (bool inActiveRange) const
{
    return ScaleSteps::tickInterval (rangeMinimum, rangeMaximum, activeLow, activeHigh, numDecimals, inActiveRange);
}

float Parameter::getWheelStep (bool overActiveRange) const
{
    // The qualified call passes by overrides such as the one in ImperialDisplay, so the wheel step
    // does not change with the display unit.
    return Parameter::getTickInterval (overActiveRange);
}

double Parameter::roundValue (double v) const
{
    return roundValueTo (v, numDecimals);
}

double Parameter::roundValueTo (double v, int decimalsArg) const
{
    if ((flagWord & NoRounding) != 0)
        return v;

    const double scale = std::pow (10.0, decimalsArg);
    // Halves go up, for negative values too: with 0 decimals 2.5 gives 3 and -2.5 gives -2. With 1
    // decimal, 1.26 becomes floor(13.1) / 10 = 1.3.
    return std::floor (v * scale + 0.5) / scale;
}

// Returning 0 switches off the same-step test in setNormalisedValue; a subclass that returns
// another count gets it.
int Parameter::getNumSteps() const { return 0; }

//==============================================================================
void Parameter::setRangeAndDefault (int decimalsArg, bool keepValue, double newMinimum, double newMaximum, double newDefault)
{
    // Comparing rangeDefault rather than currentDefault means that repeating a configuration
    // leaves a default set through setDefault alone.
    if (rangeMinimum.get() == newMinimum && rangeMaximum.get() == newMaximum && rangeDefault.get() == newDefault && numDecimals.get() == decimalsArg)
        return;

    if (keepValue)
    {
        // The virtual setRange also refreshes a subclass's mapping data, such as logarithms, so it
        // has to run before the position is recomputed. On a linear scale, value 5 moves from
        // position 0.5 in 0..10 to 0.25 in 0..20.
        setRange (newMinimum, newMaximum);
        numDecimals = decimalsArg;
        updateNormalisedFromValue();
        setChangeBits (valueChange);
    }
    else
    {
        // The position is read before setRange, which resets the active range that clamps it. On a
        // linear scale, position 0.5 in 0..10 then gives value 10 in 0..20.
        const float position = getNormalisedValue();
        setRange (newMinimum, newMaximum);
        numDecimals = decimalsArg;
        // Forced, so that the change bits are set even if the new range yields the same value or
        // the same step.
        setNormalisedValue (position, true, valueChange);
    }

    currentDefault = newDefault;
    rangeDefault = newDefault;
    setChangeBits (rangeChange);
}

void Parameter::setActiveRange (int decimalsArg, double low, double high, double newDefault)
{
    // Value and position are taken as readers saw them, before the bounds move, to tell below
    // whether the clamp changed anything.
    const double previousValue = getValue();
    const float previousPosition = getNormalisedValue();

    // The range end is the first argument, so a NaN bound compares false and leaves the range end
    // in place.
    activeLow = std::max (rangeMinimum.get(), low);
    activeHigh = std::min (rangeMaximum.get(), high);
    rangeDefault = newDefault;
    numDecimals = decimalsArg;
    setChangeBits (activeRangeChange);

    // A stored 8 in 0..10 reads as 5 once the active range is 0..5, so consumers are told although
    // the stored value has not moved.
    if (getValue() != previousValue || getNormalisedValue() != previousPosition)
        setChangeBits (valueChange);
}

// The stored position is not adapted here and no bit is set; a caller has to recompute or reapply
// the position afterwards, as setRangeAndDefault does.
void Parameter::setRange (double newMinimum, double newMaximum)
{
    rangeMinimum = newMinimum;
    rangeMaximum = newMaximum;
    activeLow = newMinimum;
    activeHigh = newMaximum;
}

void Parameter::setValue (double newValue, bool force, uint32_t mask)
{
    // The position is clamped while the value is not: 12 in a linear 0..10 is stored as 12 with
    // position 1 and reads as 10. A NaN never equals itself, so it passes the unchanged test below
    // each time.
    const float position = valueToNormalised (newValue);

    if (! force && storedValue.get() == newValue && normalisedValue.get() == position)
        return;

    storedValue = newValue;
    normalisedValue = position;
    setChangeBits (mask);
}

//==============================================================================
double Parameter::getProcessingValue() const { return roundValue (getValue()); }
int Parameter::getIntValue() const { return ParameterText::roundHalfUp (getValue()); }
bool Parameter::getBoolValue() const { return getValue() >= 0.5; }

double Parameter::getValue() const
{
    // Raised first, then lowered: std::max keeps the bound when the value is NaN.
    return std::min (activeHigh.get(), std::max (activeLow.get(), storedValue.get()));
}

// These tests use the full range: with an active range of 2..5 inside 0..10, the clamped value
// reaches neither end.
bool Parameter::isAtMinimum() const { return getValue() <= rangeMinimum; }
bool Parameter::isAtMaximum() const { return getValue() >= rangeMaximum; }
bool Parameter::isMinimum (double v) const { return v <= rangeMinimum; }
bool Parameter::isMaximum (double v) const { return v >= rangeMaximum; }

double Parameter::getMinimum() const { return rangeMinimum; }
double Parameter::getMaximum() const { return rangeMaximum; }
double Parameter::getDefault() const { return currentDefault; }

void Parameter::setDefaultNormalised (float normalised)
{
    setDefault (normalisedToValue (normalised));
}

void Parameter::setDefault (double newDefault)
{
    if (newDefault != currentDefault.get())
    {
        currentDefault = newDefault;
        setChangeBits (defaultChange);
    }
}

int Parameter::getIntMinimum() const { return ParameterText::roundHalfUp (rangeMinimum); }
int Parameter::getIntMaximum() const { return ParameterText::roundHalfUp (rangeMaximum); }
int Parameter::getIntDefault() const { return ParameterText::roundHalfUp (currentDefault); }

//==============================================================================
juce::String Parameter::getValueText() const { return valueToText (getValue()); }
juce::String Parameter::getValueTextWithUnit() const { return valueToTextWithUnit (getValue()); }

bool Parameter::setValueFromText (const juce::String& text)
{
    float position = 0.0f;

    if (! textToNormalised (text, position))
        return false;

    // The number travels through a float position, so the stored value is the one that position
    // maps to and can differ from the typed number in its last digits.
    setNormalisedValue (position, true, valueChange);
    return true;
}

double Parameter::normalisedToValue (float normalised) const
{
    double t = normalised;

    if ((flagWord & Inverted) != 0)
        t = 1.0 - t;

    // The ends are returned directly, free of rounding from the interpolation, so comparisons with
    // the range ends, as for labels, hold exactly. Inverted, position 0.25 in 0..10 becomes t =
    // 0.75 and gives 7.5.
    if (t <= 0.0)
        return rangeMinimum;

    if (t >= 1.0)
        return rangeMaximum;

    return rangeMinimum + t * (rangeMaximum - rangeMinimum);
}

float Parameter::valueToNormalised (double v) const
{
    const double low = rangeMinimum, high = rangeMaximum;
    double t = (std::min (high, std::max (low, v)) - low) / (high - low);

    if ((flagWord & Inverted) != 0)
        t = 1.0 - t;

    return (float) t;
}

juce::String Parameter::normalisedToText (float normalised) const
{
    return valueToText (normalisedToValue (normalised));
}

juce::String Parameter::normalisedToTextWithUnit (float normalised) const
{
    return valueToTextWithUnit (normalisedToValue (normalised));
}

juce::String Parameter::valueToText (double v) const
{
    if (v <= rangeMinimum && minLabel.isNotEmpty())
        return minLabel;

    if (v >= rangeMaximum && maxLabel.isNotEmpty())
        return maxLabel;

    // The comparison is exact, so only the midpoint computed in the constructor shows this label,
    // not values near it.
    if (v == midValue && midLabel.isNotEmpty())
        return midLabel;

    // roundValue is also what getProcessingValue applies, so text and processing start from the
    // same rounded number.
    if (numDecimals != 0)
        return ParameterText::formatFixed (roundValue (v), numDecimals);

    return ParameterText::formatInteger (v);
}

juce::String Parameter::valueToTextWithUnit (double v) const
{
    if (unitText.isEmpty())
        return valueToText (v);

    if ((v <= rangeMinimum && minLabel.isNotEmpty()) || (v >= rangeMaximum && maxLabel.isNotEmpty()))
        return valueToText (v);

    return valueToText (v) + " " + unitText;
}

bool Parameter::rangeLabelToValue (const juce::String& text, double& result) const
{
    // The emptiness checks keep an empty text from matching an absent label. If nothing matches,
    // result is left untouched, which textToValue relies on.
    if (minLabel.isNotEmpty() && text.equalsIgnoreCase (minLabel))
        result = rangeMinimum;
    else if (maxLabel.isNotEmpty() && text.equalsIgnoreCase (maxLabel))
        result = rangeMaximum;
    else
        return false;

    return true;
}

bool Parameter::labelToValue (const juce::String& text, double& result) const
{
    if (rangeLabelToValue (text, result))
        return true;

    if (midLabel.isEmpty() || ! text.equalsIgnoreCase (midLabel))
        return false;

    result = midValue;
    return true;
}

bool Parameter::textToValue (const juce::String& text, double& result) const
{
    // The current value is put in first so that a caller that goes on after a failure, such as
    // textToNormalised, gets the current position. Numbers are tried before labels.
    result = getValue();
    return ParameterText::scanNumberWithComma (text, result) || labelToValue (text, result);
}

bool Parameter::textWithUnitToValue (const juce::String& text, double& result) const
{
    return textToValue (text, result);
}

bool Parameter::textToNormalised (const juce::String& text, float& result) const
{
    double v = 0.0;
    const bool ok = textToValue (text, v);
    result = valueToNormalised (v);
    return ok;
}

bool Parameter::textWithUnitToNormalised (const juce::String& text, float& result) const
{
    double v = 0.0;
    const bool ok = textWithUnitToValue (text, v);
    result = valueToNormalised (v);
    return ok;
}

//==============================================================================
bool Parameter::testChangeBits (uint32_t mask) const
{
    return (changeBits.load (std::memory_order_acquire) & mask) != 0;
}

// fetch_and returns the word as it was before clearing: with 0x7 set and mask 0x2 the result is
// true and 0x5 remains for the other consumers.
bool Parameter::testAndClearChangeBits (uint32_t mask)
{
    // Acquire: a consumer that finds its bit also sees the value written before the bit.
    return (changeBits.fetch_and (~mask, std::memory_order_acq_rel) & mask) != 0;
}

void Parameter::setChangeBits (uint32_t mask)
{
    // Or-ing keeps bits that other threads have set and consumers have not yet cleared.
    if (mask != 0)
        changeBits.fetch_or (mask, std::memory_order_acq_rel);
}

//==============================================================================
void Parameter::setStepSpec (const juce::String& spec)
{
    juce::Array<double> generated;

    // The new detents are built in a local list and swapped in only on success, so a rejected
    // specification leaves the present ones whole.
    if (StepSpec::generate (*this, spec, generated))
        detents.swapWith (generated);
}

juce::String Parameter::getStepSpecText() const
{
    return StepSpec::toText (detents, [this] (double v)
                                      { return valueToText (v); });
}

void Parameter::setDefaultStepSpec()
{
    juce::String spec;

    if (StepSpec::makeDefault (*this, spec))
        setStepSpec (spec);
}

bool Parameter::hasLinearSteps() const { return true; }

const juce::Array<double>& Parameter::getDetents() const { return detents; }
