#pragma once

#include "framework/presets/StateRecord.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <vector>

/** One step of the undo history: the state before a change, as far as the change touched it.

    A record uses only the fields of its kind; the others stay empty or zero. Undo and redo
    exchange a record for its inverse (the state that applying it replaces), so the same record
    form serves both directions.
*/
struct UndoRecord
{
    /** What a record restores. */
    enum Kind : int
    {
        none = 0, ///< an empty or removed record; applies nothing
        parameterValue = 1, ///< one parameter: `index`, `value`
        presetSelection = 2, ///< the slot selected before: `slot`
        presetValues = 3, ///< every value (`values`), the slot name (`text`), all named values
        abSelection = 4, ///< the A/B index before: `abIndex`
        copyAToB = 5, ///< `linked`; unless linked, state B's `values` and `namedValues`
        copyBToA = 6, ///< `linked`; unless linked, state A's `values` and `namedValues`
        presetRename = 7, ///< the old slot name: `text`
        multipleValues = 8, ///< several parameters: `parameterValues` (merged kind-1 steps)
        namedValueChange = 9 ///< the previous text per changed key (empty: the key had no value)
    };

    /** values[i], or 0 for an index the record does not hold. [any thread] */
    double valueAt (int i) const noexcept { return i >= 0 && (size_t) i < values.size() ? values[(size_t) i] : 0.0; }

    juce::String text;
    int index = 0;
    float value = 0.0f; ///< normalised value
    std::vector<double> values; ///< one value per parameter index, in the parameters' own units
    int slot = 0;
    uint8_t abIndex = 0; ///< 0 = A, 1 = B
    bool linked = false;
    std::map<int, float> parameterValues; ///< normalised value per parameter index
    NamedValues namedValues;
    int kind = none;
    uint32_t time = 0; ///< millisecond counter when the record was made or last merged into
};
