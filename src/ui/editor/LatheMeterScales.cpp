#include "ui/editor/LatheMeterScales.h"

namespace LatheMeterScales
{
juce::String plainNumber (double value)
{
    return juce::String::formatted ("%g", value);
}

namespace
{
/** Every tenth of a mil up to `lastTenth`, at mil × 25.4 μm: a labelled major tick every
    `labelEvery` tenths, a minor tick every `tickEvery` tenths between them. */
Marks milMarks (int lastTenth, int labelEvery, int tickEvery)
{
    Marks marks;
    for (int i = 0; i <= lastTenth; ++i)
    {
        const double mil = i / 10.0;
        const auto position = (float) (mil * 25.4);
        if (i % labelEvery == 0)
            marks.addMajor (position, plainNumber (mil));
        else if (i % tickEvery == 0)
            marks.minor.add (position);
    }
    return marks;
}
/** Every whole number from `first` to `last`: its text every `labelEvery`, a major tick every
    `majorEvery`, otherwise a minor tick every `minorEvery`. */
Marks wholeNumberMarks (int first, int last, int labelEvery, int majorEvery, int minorEvery)
{
    Marks marks;
    for (int v = first; v <= last; ++v)
    {
        if (v % labelEvery == 0)
            marks.addLabel ((float) v, juce::String (v));
        if (v % majorEvery == 0)
            marks.major.add ((float) v);
        else if (v % minorEvery == 0)
            marks.minor.add ((float) v);
    }
    return marks;
}
} // namespace

void Marks::addMajor (float position, const juce::String& text)
{
    major.add (position);
    if (text.isNotEmpty())
        addLabel (position, text);
}

void Marks::addLabel (float position, const juce::String& text)
{
    labelPositions.add (position);
    labels.add (text);
}

Marks width (bool imperial)
{
    return imperial ? milMarks (100, 10, 2) : wholeNumberMarks (0, 250, 50, 50, 10);
}

Marks pitchLines (bool imperial)
{
    Marks marks;
    if (! imperial)
    {
        // Lines per millimetre L at 1000 / L micrometres.
        for (int lines = 40; lines >= 3; --lines)
        {
            const float position = 1000.0f / (float) lines;
            switch (lines)
            {
                case 3: case 4: case 5: case 6: case 8: case 10: case 14:
                    marks.addMajor (position, juce::String (lines));
                    break;
                case 20:
                    // The label moves off its tick to stay readable at the narrow end.
                    marks.addMajor (position);
                    marks.addLabel (45.454544f, "20"); // 1000 / 22
                    break;
                case 7: case 9: case 12: case 16: case 18:
                    marks.addMajor (position);
                    break;
                case 11: case 13: case 15: case 17: case 19:
                    marks.minor.add (position);
                    break;
                default:
                    break;
            }
            if (lines <= 10)
                marks.minor.add (1000.0f / ((float) lines + 0.5f));
        }
        return marks;
    }
    // Hundreds of lines per inch H = k / 4 at 254 / H micrometres.
    for (int k = 24; k >= 3; --k)
    {
        const double hundreds = k / 4.0;
        const auto position = (float) (254.0 / hundreds);
        switch (k)
        {
            case 3: case 4: case 6: case 8: case 12: case 16: case 20:
                marks.addMajor (position, plainNumber (hundreds));
                break;
            case 24:
                marks.addMajor (position);
                marks.addLabel (37.91045f, "6"); // 254 / 6.7
                break;
            case 5: case 7: case 9: case 10: case 11: case 14: case 18:
                marks.minor.add (position);
                break;
            default:
                break;
        }
    }
    return marks;
}

Marks pitchDistance (bool imperial)
{
    return imperial ? milMarks (140, 20, 4) : wholeNumberMarks (25, 350, 100, 50, 10);
}

Marks velocity()
{
    return wholeNumberMarks (0, 60, 10, 5, 1);
}

} // namespace LatheMeterScales
