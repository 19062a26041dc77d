#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

/** Named text values of a state (project times, track marks), ordered by JUCE's text order. */
using NamedValues = std::map<juce::String, juce::String>;

/** One stored plug-in state: a preset slot, the factory copy of one, an A/B state, or a
    temporary of the state-copy and undo operations.

    It holds one value and one default per parameter index with a bit saying whether the value
    belongs to the state (a partial preset lacks some), the named values and the preset name.

    Assignment copies the state but keeps the target's `count` and `partial`: a slot stays a
    partial or a full preset whatever is stored into it. The vectors keep `count` entries.
*/
struct StateRecord
{
    /** `count` zero values and defaults, no present bit, all flags false. [message thread] */
    explicit StateRecord (int count = 0);

    StateRecord (const StateRecord&) = default;
    StateRecord (StateRecord&&) = default;

    /** Copies values, present bits, defaults, name, modified, inUse and named values; keeps the
        target's count and partial. [message thread] Allocates. */
    StateRecord& operator= (const StateRecord& other);

    /** values[index], or 0 for an index outside the record. [any thread] */
    double valueAt (int index) const noexcept;
    /** defaults[index], or 0 for an index outside the record. [any thread] */
    double defaultAt (int index) const noexcept;
    /** The present bit of the index (false outside the record). [any thread] */
    bool isPresent (int index) const noexcept;

    /** Stores a value that belongs to the state: sets `modified` when it differs from the one
        held (a NaN on either side always differs) and sets the present bit. Indices outside the
        record are ignored. [message thread] */
    void storeValue (int index, double value) noexcept;

    NamedValues namedValues;
    juce::String name;
    std::vector<double> values;
    std::vector<bool> present;
    std::vector<double> defaults;
    int count = 0;
    bool modified = false; ///< values or name changed since the table was created or loaded
    bool inUse = false; ///< the slot is occupied (read from or written to a preset element)
    bool partial = false; ///< applying it touches only the parameters whose present bit is set
};
