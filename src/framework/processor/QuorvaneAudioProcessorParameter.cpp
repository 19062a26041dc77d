/*
 * Answers the host's questions about one plug-in parameter by looking the parameter up again on
 * each call, so names, ranges and texts come from the parameter manager and not from a copy. The
 * current value and host writes take another path: both go through the processor by the same
 * index.
 */
#include "framework/processor/QuorvaneAudioProcessorParameter.h"

#include "framework/processor/QuorvaneAudioProcessor.h"

// The base class is built before `processor` and `index` are set, so its arguments must come from
// `owner` and `presentedIndex`; calling parameter() there would read unset members.
QuorvaneAudioProcessorParameter::QuorvaneAudioProcessorParameter (QuorvaneAudioProcessor& owner, int presentedIndex)
    : juce::AudioProcessorParameterWithID (owner.getParamController().getManager().getParameter (presentedIndex).getId(),
                                           owner.getParamController().getManager().getParameter (presentedIndex).getName())
    , processor (owner)
    , index (presentedIndex)
{
}

const Parameter& QuorvaneAudioProcessorParameter::parameter() const noexcept
{
    return processor.getParamController().getManager().getParameter (index);
}

bool QuorvaneAudioProcessorParameter::hasFlag (uint32_t flag) const noexcept
{
    return (parameter().getFlags() & flag) != 0;
}

float QuorvaneAudioProcessorParameter::getValue() const
{
    return processor.getHostParameterValue (index);
}

// The comparison is exact, with no tolerance, and hostWroteParameter() sits outside it, so it runs
// even when the written value changes nothing.
void QuorvaneAudioProcessorParameter::setValue (float newValue)
{
    // Hosts write back what they read (JUCE's LV2 wrapper sets the bypass before every block):
    // only a value that differs is handed over.
    if (newValue != getValue())
        processor.setParameterFromHost (index, newValue);

    // A host's call into its controller: the news left for it goes now.
    processor.getHostNews().hostWroteParameter();
}

float QuorvaneAudioProcessorParameter::getDefaultValue() const
{
    const auto& p = parameter();
    // The default is held in the parameter's own units, while the host expects a normalised
    // position.
    return p.valueToNormalised (p.getDefault());
}

juce::String QuorvaneAudioProcessorParameter::getName (int) const { return parameter().getName(); }

juce::String QuorvaneAudioProcessorParameter::getLabel() const { return parameter().getUnit(); }

int QuorvaneAudioProcessorParameter::getNumSteps() const
{
    // Zero steps marks a continuous parameter, so that zero must not reach the host as a count.
    return isDiscrete() ? parameter().getNumSteps() : juce::AudioProcessor::getDefaultNumParameterSteps();
}

bool QuorvaneAudioProcessorParameter::isDiscrete() const { return parameter().getNumSteps() != 0; }

bool QuorvaneAudioProcessorParameter::isBoolean() const { return parameter().getNumSteps() == 2; }

juce::String QuorvaneAudioProcessorParameter::getText (float normalisedValue, int) const
{
    return parameter().normalisedToText (normalisedValue);
}

float QuorvaneAudioProcessorParameter::getValueForText (const juce::String& text) const
{
    float position = 0.0f;
    // -1 lies outside 0..1, so a caller can tell unreadable text from a valid position of 0.
    return parameter().textToNormalised (text, position) ? position : -1.0f;
}

bool QuorvaneAudioProcessorParameter::isOrientationInverted() const { return hasFlag (Parameter::Inverted); }

bool QuorvaneAudioProcessorParameter::isAutomatable() const { return ! hasFlag (Parameter::NotAutomatable); }

bool QuorvaneAudioProcessorParameter::isMetaParameter() const { return hasFlag (Parameter::DispatchFirst); }

juce::String QuorvaneAudioProcessorParameter::getCurrentValueAsText() const { return parameter().getValueText(); }

juce::StringArray QuorvaneAudioProcessorParameter::getAllValueStrings() const
{
    const auto& p = parameter();
    juce::StringArray texts;

    // Both ends are included: a range of -2 to 1 gives four texts, with the minimum's at position
    // 0.
    if (p.getNumSteps() != 0)
        for (int value = p.getIntMinimum(); value <= p.getIntMaximum(); ++value)
            texts.add (p.valueToText (value));

    return texts;
}
