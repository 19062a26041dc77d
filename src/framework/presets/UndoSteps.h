#pragma once

#include "framework/presets/UndoRecord.h"

class ParamManager;

/** What an undo record means for the parameter manager: the record that undoes applying it,
    applying it, and the tool-tip text that describes it.

    Undo and redo work by exchange: before a record is applied, its inverse (the same kind,
    holding the present state) is built and takes the record's place in the history.
    Every function expects the caller to hold the parameter controller's mutex.
*/
namespace UndoSteps
{
/** The record of the same kind that restores the manager's present state, timed `time`.
    [under the controller's mutex] Allocates. */
UndoRecord inverseOf (const UndoRecord& record, const ParamManager& manager, uint32_t time);

/** Applies a record to the parameters, slots, A/B states and named values. A kind outside
    1..9, a slot outside the table or a parameter index outside the list applies nothing.
    [under the controller's mutex] Allocates. */
void apply (const UndoRecord& record, ParamManager& manager);

/** The tool-tip text of a record ("Change "Gain" parameter value back to 3.0 dB"); empty for
    a kind outside 1..9. Lists of values end with " <...>" after the sixth parameter or the
    seventh named value; named texts longer than 31 characters are cut to 32 and "...".
    [under the controller's mutex] Allocates. */
juce::String describe (const UndoRecord& record, const ParamManager& manager);
} // namespace UndoSteps
