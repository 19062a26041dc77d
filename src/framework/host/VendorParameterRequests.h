#pragma once

#include "framework/presets/ParamList.h"

#include <juce_core/juce_core.h>

/** Answers REAPER's vendor-specific parameter requests under VST 2; the processor's
    handleVstManufacturerSpecific passes them on with its parameter list.

    `value` is a parameter index (outside the list: the dummy parameter).
    - index 8 ("does the parameter have steps?"): 0xbeef when getNumSteps() is above 0, else 0.
    - index 27 (text to normalised value): reads the text at `ptr` (at most 256 bytes, UTF-8)
      and writes the parameter's normalised value for it back into `ptr` with "%f", or an empty
      text when the parameter cannot read it; writes nothing when `ptr` is null. Returns 0xbeef.
    - any other index: 0.
    `opt` is not used. [message thread] Allocates. */
juce::pointer_sized_int answerVstManufacturerSpecific (const ParamList& parameters, juce::int32 index,
                                                       juce::pointer_sized_int value, void* ptr, float opt);
