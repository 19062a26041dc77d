#pragma once

#include "core/RelaxedAtomic.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

/** The plug-in's own parameter object: identity, range, value, texts, flags and change word.

    A value exists in three forms: the plain value in the parameter's unit (what the signal
    processing and stored states use), the normalised position 0..1 (what the host and the
    controls use) and the display text with or without the unit. Subclasses change the mapping
    between the forms and the texts; everything else lives here.

    The stored value is kept exactly as it was set. Every read clamps it to the active range,
    so that narrowing the active range and widening it again brings an earlier value back.

    Threads: writes are serialised by the owner (the controller's mutex, or the callback lock on
    the audio thread). Values and ranges may be read from any thread at any time; reads and
    `setValue` take no lock and never allocate. Consumers learn of a change through the change
    word: every value change sets the bits 0xffff, one per consumer, and each consumer tests and
    clears only its own bit, atomically, so that no change set by one thread is lost while
    another thread clears a different bit.
*/
class Parameter
{
public:
    /** Bits of the flag word. */
    enum Flags : uint32_t
    {
        NoRounding = 0x1, ///< roundValue and roundValueTo return the value unchanged
        NotAutomatable = 0x4, ///< the host is told that it cannot automate the parameter
        ReapplyOnPrepare = 0x8, ///< dispatched again when the sample rate or quality mode changes
        NoUndo = 0x10, ///< changes are not recorded in the undo history
        Inverted = 0x20, ///< the normalised position runs from the maximum to the minimum
        KeepOnPresetLoad = 0x100, ///< selecting a preset slot leaves the parameter unchanged
        DispatchFirst = 0x200, ///< a meta parameter, dispatched before all others
        NotInPresets = 0x400, ///< left out of preset files and parameter-list files
        HostBypass = 0x1000 ///< the host's bypass parameter
    };

    /** Bits of the change word. */
    enum ChangeBits : uint32_t
    {
        processorChange = 0x1, ///< consumer bit of the processor's dispatch to the parameter handler
        editorChange = 0x2, ///< consumer bit of the editor's refresh
        hostChange = 0x4, ///< consumer bit of the host notification
        valueChange = 0xffff, ///< all consumer bits: set by every value change
        rangeChange = 0x10000, ///< range, precision or default reconfigured (setRangeAndDefault)
        activeRangeChange = 0x20000, ///< the active range changed (setActiveRange)
        defaultChange = 0x40000 ///< the default changed (setDefault)
    };

    /** Builds a parameter. An id text "a|b" gives the id "a" and the alternative id "b"; an
        empty name makes the name the whole id text. The labels text is split at "|" (quoted
        stretches are not split): one token is the minimum's label, two the minimum's and the
        maximum's, three the minimum's, the middle's and the maximum's; more form a choice list.
        The default is kept as given; the stored value is the default clamped to the range.
        [message thread] Allocates. */
    Parameter (const juce::String& idText, const juce::String& name, const juce::String& unit, int decimals,
               const juce::String& labels, uint32_t flags, double minimum, double maximum, double defaultValue);

    virtual ~Parameter();

    //==============================================================================
    /** Name of the concrete type ("Parameter", "BooleanParameter", ...). [any thread] */
    virtual juce::String getTypeName() const;
    /** The key in presets, host state and configuration files. [any thread] */
    virtual juce::String getId() const;
    /** True when the id text carried a non-empty alternative id after a "|". [any thread] */
    virtual bool hasAltId() const;
    /** The alternative id; empty when there is none. [any thread] */
    virtual juce::String getAltId() const;
    /** The display name. [any thread] */
    virtual juce::String getName() const;
    /** The unit shown after a value ("ms", "dB"); may be empty. [any thread] */
    virtual juce::String getUnit() const;
    /** The flag word (Flags). [any thread] Never allocates. */
    virtual uint32_t getFlags() const;

    //==============================================================================
    /** The normalised position 0..1 of the stored value, clamped to the positions of the active
        range. [any thread] Never allocates. */
    virtual float getNormalisedValue() const;

    /** Sets the value from a normalised position (outside 0..1 maps to the range ends). Unless
        forced, an unchanged position and value do nothing, and a stepped parameter that stays on
        the same step stores the value without telling a consumer. Otherwise sets the change bits
        of `mask`. [any thread] Never allocates. */
    virtual void setNormalisedValue (float normalised, bool force = false, uint32_t mask = valueChange);

    /** Normalised distance between ticks of a scale over the whole range, or over the active
        range when `inActiveRange` (still as a fraction of the whole range); 0 for an empty or
        reversed range. [any thread] Never allocates. */
    virtual float getTickInterval (bool inActiveRange) const;

    /** The normalised size of one fine mouse-wheel step: a round step (1, 2 or 5 times a power
        of ten in the parameter's unit) about a 90th of the range, or of the active range when
        `overActiveRange` (still as a fraction of the whole range). Every class, the distance
        classes included, steps by this metric rule. [any thread] */
    float getWheelStep (bool overActiveRange) const;

    /** The value rounded to the display decimals (unchanged with NoRounding). [any thread] */
    virtual double roundValue (double value) const;
    /** The value rounded to `decimals` digits (unchanged with NoRounding). [any thread] */
    virtual double roundValueTo (double value, int decimals) const;
    /** Number of discrete steps: 0 for a continuous parameter. [any thread] */
    virtual int getNumSteps() const;

    //==============================================================================
    /** Reconfigures range, precision and default. Does nothing when all equal the current ones
        (the default compared with the last range default). With keepValue the value stays and its
        position moves; otherwise the position stays and the value moves. Sets the change bits
        0xffff and rangeChange. [message thread] Never allocates. */
    virtual void setRangeAndDefault (int decimals, bool keepValue, double minimum, double maximum, double defaultValue);

    /** Narrows the active range to low..high within the range (the bounds are not re-ordered)
        and sets precision and range default. Sets activeRangeChange, and the bits 0xffff when
        the clamped value or position moved; the stored value itself is kept. [any thread] */
    virtual void setActiveRange (int decimals, double low, double high, double defaultValue);

    /** Sets minimum and maximum and resets the active range to them; nothing else.
        [message thread] Never allocates. */
    virtual void setRange (double minimum, double maximum);

    /** Stores the value as given (unclamped) with its position and sets the change bits of
        `mask`; unless forced, an unchanged value and position do nothing. [any thread] Never
        allocates. */
    virtual void setValue (double value, bool force = false, uint32_t mask = valueChange);

    //==============================================================================
    /** The value the signal processing uses: here the value rounded to the display decimals.
        [any thread] Never allocates. */
    virtual double getProcessingValue() const;
    /** floor(getValue() + 0.5). [any thread] Never allocates. */
    virtual int getIntValue() const;
    /** getValue() >= 0.5. [any thread] Never allocates. */
    virtual bool getBoolValue() const;
    /** The stored value clamped to the active range (a NaN reads as the active range's low end).
        [any thread] Never allocates. */
    virtual double getValue() const;

    /** getValue() at or below the minimum. [any thread] */
    virtual bool isAtMinimum() const;
    /** getValue() at or above the maximum. [any thread] */
    virtual bool isAtMaximum() const;
    /** `value` at or below the minimum. [any thread] */
    virtual bool isMinimum (double value) const;
    /** `value` at or above the maximum. [any thread] */
    virtual bool isMaximum (double value) const;

    /** Lower end of the range. [any thread] */
    virtual double getMinimum() const;
    /** Upper end of the range. [any thread] */
    virtual double getMaximum() const;
    /** The value a reset returns to (may lie outside the range); it follows the selected
        preset. [any thread] */
    virtual double getDefault() const;
    /** The default given at construction, whatever preset or range came later. [any thread] */
    double getInitialDefault() const noexcept { return initialDefault; }
    /** setDefault(normalisedToValue(normalised)). [any thread] */
    virtual void setDefaultNormalised (float normalised);
    /** Replaces the default and sets defaultChange when it differs; the value is not touched.
        [any thread] Never allocates. */
    virtual void setDefault (double value);
    /** floor(minimum + 0.5). [any thread] */
    virtual int getIntMinimum() const;
    /** floor(maximum + 0.5). [any thread] */
    virtual int getIntMaximum() const;
    /** floor(default + 0.5). [any thread] */
    virtual int getIntDefault() const;

    //==============================================================================
    /** valueToText(getValue()). [message thread] Allocates. */
    virtual juce::String getValueText() const;
    /** valueToTextWithUnit(getValue()). [message thread] Allocates. */
    virtual juce::String getValueTextWithUnit() const;
    /** Parses a text as shown by valueToText and sets the value with all change bits; returns
        false and changes nothing when the text cannot be read. [message thread] Allocates. */
    virtual bool setValueFromText (const juce::String& text);

    /** Maps a position to a value; outside 0..1 gives exactly the minimum or maximum. [any thread] */
    virtual double normalisedToValue (float normalised) const;
    /** Maps a value, clamped to the range, to its position. [any thread] */
    virtual float valueToNormalised (double value) const;
    /** valueToText(normalisedToValue(normalised)). [message thread] Allocates. */
    virtual juce::String normalisedToText (float normalised) const;
    /** valueToTextWithUnit(normalisedToValue(normalised)). [message thread] Allocates. */
    virtual juce::String normalisedToTextWithUnit (float normalised) const;

    /** The text of a value without unit: a range-end or middle label, else the number with the
        display decimals. [message thread] Allocates. */
    virtual juce::String valueToText (double value) const;
    /** The text of a value with a blank and the unit (a range-end label stands alone).
        [message thread] Allocates. */
    virtual juce::String valueToTextWithUnit (double value) const;
    /** Reads a text as shown by valueToText ("," counts as "."); labels match ignoring case.
        `result` is the value read, or the current value when the text cannot be read.
        [message thread] Allocates. */
    virtual bool textToValue (const juce::String& text, double& result) const;
    /** Reads a text as a user types it, with a unit word; here the same as textToValue.
        [message thread] Allocates. */
    virtual bool textWithUnitToValue (const juce::String& text, double& result) const;
    /** textToValue, then the position of the result (the current position on failure).
        [message thread] Allocates. */
    virtual bool textToNormalised (const juce::String& text, float& result) const;
    /** textWithUnitToValue, then the position of the result. [message thread] Allocates. */
    virtual bool textWithUnitToNormalised (const juce::String& text, float& result) const;

    //==============================================================================
    /** True when any bit of `mask` is set in the change word. [any thread] Never allocates. */
    virtual bool testChangeBits (uint32_t mask) const;
    /** Atomically: when any bit of `mask` is set, clears all of them and returns true; else
        returns false. [any thread] Never allocates. */
    virtual bool testAndClearChangeBits (uint32_t mask);
    /** Atomically sets the bits of `mask`. [any thread] Never allocates. */
    virtual void setChangeBits (uint32_t mask);

    //==============================================================================
    /** Replaces the detents of the controls by those of a step specification: a value list
        ("15,30,40"), bracketed by the minimum and the maximum, or ":low:high:step" (a step
        ending in "S" is a count of equal parts, one ending in "L" is added in the unit even on
        a logarithmic scale). A specification whose generation would not advance or would make
        more than StepSpec::maximumDetents detents is rejected and the detents stay.
        [message thread] Allocates. */
    virtual void setStepSpec (const juce::String& spec);
    /** The texts of the detents joined by ",". [message thread] Allocates. */
    virtual juce::String getStepSpecText() const;
    /** Sets detents at round steps over the whole range. [message thread] Allocates. */
    virtual void setDefaultStepSpec();
    /** True when steps of a specification are added in the unit, false when they are spaced
        on the normalised scale. [any thread] */
    virtual bool hasLinearSteps() const;
    /** The detent values of the controls, in the parameter's unit. [message thread] */
    virtual const juce::Array<double>& getDetents() const;

    //==============================================================================
    /** The display decimals. [any thread] */
    int getDecimals() const noexcept { return numDecimals; }
    /** Lower bound of the active range. [any thread] */
    double getActiveLow() const noexcept { return activeLow; }
    /** Upper bound of the active range. [any thread] */
    double getActiveHigh() const noexcept { return activeHigh; }
    /** The default given with the last range configuration. [any thread] */
    double getRangeDefault() const noexcept { return rangeDefault; }
    /** The tokens of the labels text: for a choice parameter its choices. [message thread] */
    const juce::StringArray& getLabels() const noexcept { return labelTokens; }

protected:
    /** Replaces the type name; subclass constructors call it. */
    void setTypeName (const juce::String& newName) { typeName = newName; }
    /** Empties the minimum's, maximum's and middle's labels (a choice list keeps its tokens). */
    void clearRangeLabels();

    /** The labels shown at the range ends; empty when none. */
    const juce::String& getMinLabel() const noexcept { return minLabel; }
    const juce::String& getMaxLabel() const noexcept { return maxLabel; }

    /** True when normalised positions fall as values rise. */
    virtual bool isMappingInverted() const;

    /** Recomputes the stored position from the value under the object's own mapping; constructors
        of subclasses that map differently call it once their mapping is set up. */
    void updateNormalisedFromValue();

    /** Reads a label (ignoring case): the minimum's, then the maximum's label. */
    bool rangeLabelToValue (const juce::String& text, double& result) const;
    /** Reads a label (ignoring case): the minimum's, the maximum's, then the middle's label. */
    bool labelToValue (const juce::String& text, double& result) const;

private:
    juce::String typeName { "Parameter" };
    juce::String identifier, altId, displayName, unitText;
    RelaxedAtomic<double> rangeMinimum, rangeMaximum;
    double midValue = 0.0;
    RelaxedAtomic<double> currentDefault, rangeDefault, activeLow, activeHigh;
    RelaxedAtomic<int> numDecimals;
    juce::StringArray labelTokens;
    juce::String minLabel, maxLabel, midLabel;
    const uint32_t flagWord;
    double initialDefault = 0.0;
    RelaxedAtomic<float> normalisedValue;
    std::atomic<uint32_t> changeBits { 0 };
    juce::Array<double> detents;
    RelaxedAtomic<double> storedValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Parameter)
};

/** The process-wide dummy returned for every parameter index outside a list: id "invalid",
    range 0..1, default 0. Reads give 0; writes change only this object. */
extern Parameter invalidParameter;
