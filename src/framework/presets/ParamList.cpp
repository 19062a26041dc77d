#include "framework/presets/ParamList.h"

ParamList::ParamList (int numParameters)
    : parameters ((size_t) juce::jmax (0, numParameters))
    , count (juce::jmax (0, numParameters))
{
}

ParamList::~ParamList()
{
    for (auto it = parameters.rbegin(); it != parameters.rend(); ++it)
        it->reset();
}

void ParamList::add (int index, std::unique_ptr<Parameter> parameter)
{
    if (index >= 0 && index < count)
        parameters[(size_t) index] = std::move (parameter);
}

Parameter& ParamList::getParameter (int index) const noexcept
{
    if (index < 0 || index >= count || parameters[(size_t) index] == nullptr)
        return invalidParameter;

    return *parameters[(size_t) index];
}
