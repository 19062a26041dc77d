#include "framework/host/VendorParameterRequests.h"

#include "framework/host/HostText.h"

#include <cstdio>

namespace
{
constexpr juce::pointer_sized_int handled = 0xbeef;
constexpr juce::int32 hasStepsRequest = 8;
constexpr juce::int32 textToValueRequest = 27;

// The text buffer REAPER passes with a text-to-value request, terminator included.
constexpr size_t textBufferSize = 256;

int toParameterIndex (juce::pointer_sized_int value)
{
    // An index beyond int reaches the dummy parameter like any other index outside the list.
    return (value < 0 || value > std::numeric_limits<int>::max()) ? -1 : (int) value;
}
} // namespace

juce::pointer_sized_int answerVstManufacturerSpecific (const ParamList& parameters, juce::int32 index,
                                                       juce::pointer_sized_int value, void* ptr, float)
{
    const auto& parameter = parameters.getParameter (toParameterIndex (value));

    if (index == hasStepsRequest)
        return parameter.getNumSteps() > 0 ? handled : 0;

    if (index != textToValueRequest)
        return 0;

    auto* text = static_cast<char*> (ptr);
    float normalised = 0.0f;

    if (parameter.textToNormalised (decodeHostText (text, textBufferSize), normalised))
    {
        if (text != nullptr)
            std::snprintf (text, textBufferSize, "%f", (double) normalised);
    }
    else if (text != nullptr)
    {
        text[0] = 0;
    }
    return handled;
}
