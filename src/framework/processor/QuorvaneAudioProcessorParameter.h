#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class Parameter;
class QuorvaneAudioProcessor;

/** The host's view of one of the plug-in's own parameters.

    The wrapper stores no value: every question is answered from the `Parameter` at its index in
    the processor's parameter manager (the shared dummy parameter for an index outside the list).
    One wrapper exists per host position, owned by JUCE's parameter list of the processor, so
    JUCE's index of a wrapper is its host position.

    A value the host writes (automation, a generic host control, the host's bypass switch)
    arrives through setValue, often on the audio thread; it goes to the processor, which sets
    the parameter without undo and without telling the host back.

    The wrapper carries the parameter's id as its JUCE parameter id: JUCE's LV2 client names
    each parameter in the plug-in's manifest by that id (without one every parameter would be
    named by its number, which is no valid name there), and its VST 3 client derives a stable
    parameter number from it.
*/
class QuorvaneAudioProcessorParameter : public juce::AudioProcessorParameterWithID
{
public:
    /** Presents parameter `presentedIndex` of `owner`, which outlives the wrapper. */
    QuorvaneAudioProcessorParameter (QuorvaneAudioProcessor& owner, int presentedIndex);

    /** The parameter index this wrapper presents (not its host position). [any thread] */
    int getPresentedIndex() const noexcept { return index; }

    /** The normalised position 0..1, a value the host handed over included.
        [any thread] Never allocates. */
    float getValue() const override;
    /** A host-written normalised value; a value equal to getValue() is ignored.
        [any thread, also the audio thread] Never allocates. */
    void setValue (float newValue) override;
    /** The default's normalised position. [any thread] */
    float getDefaultValue() const override;
    /** The parameter's name, whatever the length limit. [any thread] Allocates. */
    juce::String getName (int maximumStringLength) const override;
    /** The parameter's unit. [any thread] Allocates. */
    juce::String getLabel() const override;
    /** The parameter's number of steps when it has steps, else JUCE's default. [any thread] */
    int getNumSteps() const override;
    /** True when the parameter has steps. [any thread] */
    bool isDiscrete() const override;
    /** True for exactly two steps, a two-choice list included. [any thread] */
    bool isBoolean() const override;
    /** The text of a normalised position, without unit, whatever the length limit.
        [message thread] Allocates. */
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    /** The position of a text as the parameter reads it; -1 when it cannot read it.
        [message thread] Allocates. */
    float getValueForText (const juce::String& text) const override;
    bool isOrientationInverted() const override;
    bool isAutomatable() const override;
    /** True for a parameter that changes others (dispatched first). [any thread] */
    bool isMetaParameter() const override;
    Category getCategory() const override { return genericParameter; }
    /** The current value's text without unit. [message thread] Allocates. */
    juce::String getCurrentValueAsText() const override;
    /** The texts of every whole value from the minimum to the maximum of a parameter with
        steps; empty for a continuous one. [message thread] Allocates. */
    juce::StringArray getAllValueStrings() const override;

private:
    const Parameter& parameter() const noexcept;
    bool hasFlag (uint32_t flag) const noexcept;

    QuorvaneAudioProcessor& processor;
    const int index;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvaneAudioProcessorParameter)
};
