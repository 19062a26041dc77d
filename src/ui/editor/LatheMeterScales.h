#pragma once

#include <juce_core/juce_core.h>

/** The scales of the lathe's bar meters: where their minor and major ticks sit and which texts
    label them, in the meters' own units (micrometres for width and pitch, centimetres per
    second for velocity) whether the distances are shown metric or imperial. [any thread] */
namespace LatheMeterScales
{
/** The ticks and labels of one scale. A label normally sits on a major tick. */
struct Marks
{
    juce::Array<float> minor, major, labelPositions;
    juce::StringArray labels;

    /** A major tick, labelled when `text` is not empty. */
    void addMajor (float position, const juce::String& text = {});
    void addLabel (float position, const juce::String& text);
};

/** Groove width, 0 to 250 μm: labels every 50 μm, or every mil (at mil × 25.4). */
Marks width (bool imperial);
/** Pitch as lines, 25 to 350 μm: lines per millimetre at 1000 / L, or hundreds of lines per
    inch at 254 / H; the labels "20" and "6" sit off their ticks, at 1000 / 22 and 254 / 6.7. */
Marks pitchLines (bool imperial);
/** Pitch as a distance, 25 to 350 μm: labels every 100 μm, or every 2 mil. */
Marks pitchDistance (bool imperial);
/** Cutting velocity, 0 to 60 cm/s: labels every 10. */
Marks velocity();
/** A plain decimal number with up to six significant digits and no trailing zeros. */
juce::String plainNumber (double value);
} // namespace LatheMeterScales
