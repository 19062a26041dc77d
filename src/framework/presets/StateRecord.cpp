/*
 * Keeps a state's values, present bits and defaults in parallel vectors addressed by parameter
 * index. Reads outside the record fall back to zero or false and writes there are dropped, so
 * callers need no range check of their own. Assignment carries a state between records of
 * different sizes without resizing the target.
 */
#include "framework/presets/StateRecord.h"

StateRecord::StateRecord (int numParameters)
    : values ((size_t) juce::jmax (0, numParameters), 0.0)
    , present ((size_t) juce::jmax (0, numParameters), false)
    , defaults ((size_t) juce::jmax (0, numParameters), 0.0)
    , count (juce::jmax (0, numParameters))
{
}

StateRecord& StateRecord::operator= (const StateRecord& other)
{
    if (this == &other)
        return *this;

    values = other.values;
    present = other.present;
    defaults = other.defaults;
    name = other.name;
    modified = other.modified;
    inUse = other.inUse;
    namedValues = other.namedValues;

    // The target keeps its own size, so that indices below its count stay valid.
    values.resize ((size_t) count, 0.0);
    // A target of 5 given a record of 3 gains two entries that are 0.0 and not present; given 8,
    // it drops the last three.
    present.resize ((size_t) count, false);
    defaults.resize ((size_t) count, 0.0);
    return *this;
}

double StateRecord::valueAt (int index) const noexcept
{
    return index >= 0 && index < count && (size_t) index < values.size() ? values[(size_t) index] : 0.0;
}

double StateRecord::defaultAt (int index) const noexcept
{
    return index >= 0 && index < count && (size_t) index < defaults.size() ? defaults[(size_t) index] : 0.0;
}

bool StateRecord::isPresent (int index) const noexcept
{
    return index >= 0 && index < count && (size_t) index < present.size() && present[(size_t) index];
}

void StateRecord::storeValue (int index, double value) noexcept
{
    if (index < 0 || index >= count || (size_t) index >= values.size() || (size_t) index >= present.size())
        return;

    auto& held = values[(size_t) index];

    if (held != value) // true for a NaN on either side, so a NaN is always rewritten
    {
        held = value;
        modified = true;
    }

    // Set even when the value is unchanged: storing 0.0 into a new record makes it present while
    // `modified` stays false.
    present[(size_t) index] = true;
}
