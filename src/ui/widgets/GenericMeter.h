#pragma once

#include "ui/rendering/KeptPictures.h"
#include "ui/theme/LookAndFeelVariants.h"
#include "ui/widgets/ReadoutLabel.h"

#include <array>
#include <optional>

/** Colour bands over a meter's value: low below `lowEnd`, blending to mid up to `lowBlendEnd`,
    mid up to and including `midEnd`, blending to high up to and including `highBlendEnd`, high
    above. The owner keeps the record; meters only point to it. */
struct MeterColourZones
{
    float lowEnd = 0.0f;
    float lowBlendEnd = 0.0f;
    float midEnd = 0.0f;
    float highBlendEnd = 0.0f;
    juce::Colour lowColour;
    juce::Colour midColour;
    juce::Colour highColour;

    /** The colour of a value; a NaN is high. */
    juce::Colour colourFor (float value) const;
};

/** The base of the lathe's reading meters: one or two channel values with a running
    minimum/maximum each, a title, a unit and a value label, the value-text formatting, optional
    colour zones, and listeners told of clicks.

    The owner feeds the values every frame and the value texts at its slower text refresh; a
    left click is meant to reset the ranges, a right click to open a menu. [message thread]
*/
class GenericMeter : public ScalableComp,
                     public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A left button was released over the meter. */
        virtual void meterClicked (GenericMeter* meter) = 0;
        /** A right button was pressed on the meter. */
        virtual void meterRightClicked (const juce::MouseEvent& event, GenericMeter* meter) = 0;
    };

    GenericMeter();
    ~GenericMeter() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override = 0;

    /** Stores the scale, lays out and scales the labels' look-and-feels, every time. */
    void setScale (float newScale) override;
    using ScalableComp::setScale;

    virtual void setValue (float value) = 0;
    virtual void setValues (float first, float second) = 0;
    virtual void setValueText (float value) = 0;
    virtual void setValuesText (float first, float second) = 0;
    virtual void setStereo (bool shouldBeStereo);
    virtual void setLimit (float newLimit) { limit = newLimit; }
    virtual void setPairLimit (float newLimit) { pairLimit = newLimit; }
    /** Collapses each channel's range onto its value. */
    virtual void resetMinMax (bool repaintNow);
    /** Widens a channel's (0 or 1) running minimum and maximum to take in `value`, which must be
        finite; the value stays. Repaints when the range grew. */
    virtual void widenRange (int channel, float value);
    virtual void setLabelTexts (const juce::String& title, const juce::String& unit);
    /** Tick values, label positions and texts of a scale; the base has none. */
    virtual void setScaleTicks (const juce::Array<float>& minorTicks, const juce::Array<float>& majorTicks,
                                const juce::Array<float>& labelPositions, const juce::StringArray& labelTexts);
    virtual void setScaleTicks (const juce::Array<float>& minorTicks, const juce::Array<float>& majorTicks,
                                const juce::Array<float>& labelPositions, const juce::StringArray& labelTexts,
                                float start, float end);

    /** Adds a listener once; listeners are not owned. */
    void addListener (Listener* listener) { listeners.add (listener); }

    /** A value as text with `decimals` decimals; the special text for the special value, and
        no minus sign on a value that rounds to zero. */
    juce::String formatValue (float value, int decimals) const;

    float getValue (int channel) const noexcept { return values[(size_t) channel]; }
    juce::Range<float> getRange (int channel) const noexcept { return ranges[(size_t) channel]; }
    bool isStereo() const noexcept { return stereo; }
    const juce::Label& getTitleLabel() const noexcept { return titleLabel; }
    const juce::Label& getUnitLabel() const noexcept { return unitLabel; }
    const juce::Label& getValueLabel() const noexcept { return valueLabel; }

    /** Running maxima that the owner keeps for its text refresh; the meter never reads them. */
    std::array<float, 2> textPeaks { std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest() };
    bool specialTextEnabled = false;
    float specialValue = -100.0f;
    juce::String specialText;
    /** Colour source of the first channel; not owned, null for none. */
    const MeterColourZones* colourZones = nullptr;

protected:
    /** Stores `value` for a channel when it differs (exactly; a NaN always differs), widening
        the channel's range first by the value it replaces; true when stored. */
    bool replaceValue (size_t channel, float value);
    /** Collapses the ranges onto the values once after construction or new ticks. */
    void startRanges();
    static void widen (juce::Range<float>& range, float value);

    /** Writes the scale into the labels' look-and-feels. */
    void scaleLookAndFeels (float newScale);

    /** Asks to repaint the part of `area` inside the meter. */
    void repaintArea (juce::Rectangle<int> area);
    /** Every repaint a meter asks for goes through here. */
    virtual void requestRepaint (juce::Rectangle<int> area);

    bool rangesStarted = false;
    std::array<juce::Range<float>, 2> ranges {};
    std::array<float, 2> values {};
    float limit = 100.0f;
    float pairLimit = 100.0f;
    bool stereo = false;

    LookAndFeelList listLookAndFeel;
    LookAndFeelLargeLabel largeLabelLookAndFeel;
    LookAndFeelSmallLabel smallLabelLookAndFeel;
    juce::Label titleLabel, unitLabel;
    widgets::ReadoutLabel valueLabel;

private:
    juce::ListenerList<Listener> listeners;
};

/** A horizontal bar meter: ticks and labels above, a marker per channel at its value and a
    faint band over each channel's minimum-to-maximum range. [message thread] */
class LinearMeter : public GenericMeter
{
public:
    LinearMeter();
    ~LinearMeter() override = default;

    bool showBand = true;
    /** Bar height in design units; two channels split it. */
    int barHeight = 26;
    juce::Colour barColour { 0x00000000 };

    void paint (juce::Graphics&) override;
    void resized() override;
    void setValue (float value) override;
    void setValues (float first, float second) override;
    void setValueText (float value) override;
    void setValuesText (float first, float second) override;
    void setStereo (bool shouldBeStereo) override;
    /** As the base, repainting only the columns the band grew over. */
    void widenRange (int channel, float value) override;
    /** Derives the scale ends from the tick lists, then sets them as the overload below. */
    void setScaleTicks (const juce::Array<float>& minorTicks, const juce::Array<float>& majorTicks,
                        const juce::Array<float>& labelPositions, const juce::StringArray& labelTexts) override;
    void setScaleTicks (const juce::Array<float>& minorTicks, const juce::Array<float>& majorTicks,
                        const juce::Array<float>& labelPositions, const juce::StringArray& labelTexts,
                        float start, float end) override;
    void buttonClicked (juce::Button*) override {}

    float getScaleStart() const noexcept { return scaleStart; }
    float getScaleEnd() const noexcept { return scaleEnd; }
    float getMarkerWidth() const noexcept { return markerWidth; }
    int getMargin() const noexcept { return margin; }
    juce::Rectangle<int> getScaleArea() const noexcept { return scaleArea; }
    juce::Rectangle<int> getBar (int channel) const noexcept { return channel == 0 ? bar1 : bar2; }
    const juce::Path& getMinorTickPath() const noexcept { return minorTickPath; }
    const juce::Path& getMajorTickPath() const noexcept { return majorTickPath; }

private:
    void rebuildTickPaths();
    /** Pixels per unit of the scale span; 0 for equal ends. */
    float pixelsPerUnit() const noexcept;
    /** The x of a scale value. */
    float scaleX (float value) const noexcept;
    /** What a channel shows on its bar: its band, its marker and their colour. */
    struct Shown
    {
        juce::Rectangle<float> band, marker;
        juce::Colour colour;
    };
    /** A channel's min/max band, half a marker wider on each side, kept inside its bar (empty
        without a band). */
    juce::Rectangle<float> bandArea (size_t channel, juce::Rectangle<int> bar) const;
    /** A channel's marker at its value, held at the scale's ends (empty without a value). */
    juce::Rectangle<float> markerArea (size_t channel, juce::Rectangle<int> bar) const;
    Shown shownOn (size_t channel, juce::Rectangle<int> bar) const;
    /** Repaints what changed on a channel's bar since it showed `before`: the columns of the
        marker's old and new places and of the band's moved ends, or the whole bar for another
        colour, new ranges or anything not finite. */
    void repaintChanges (size_t channel, juce::Rectangle<int> bar, const Shown& before, bool rangesWereStarted);

    juce::Path minorTickPath, majorTickPath;
    float scaleStart = 0.0f, scaleEnd = 0.0f;
    juce::Array<float> minorTicks, majorTicks, labelPositions;
    juce::StringArray labelTexts;
    float markerWidth = 2.0f;
    int margin = 8;
    juce::Rectangle<int> scaleArea, bar1, bar2;
};

/** A rounded box with the value in large text, its title above and its unit beside it.
    [message thread] */
class BoxMeter : public GenericMeter
{
public:
    BoxMeter();
    ~BoxMeter() override = default;

    /** Decimals of the value texts. */
    int decimals = 1;
    /** Value-text colour without zones; with zones it holds the last zone colour. */
    juce::Colour textColour { 0x00000000 };
    /** Sets `textColour` and shows the value label in it at once. */
    void setValueColour (juce::Colour colour);

    void paint (juce::Graphics&) override;
    void resized() override;
    /** Scales the look-and-feels; lays out only when the scale changed. */
    void setScale (float newScale) override;
    using GenericMeter::setScale;
    void setValue (float value) override;
    void setValues (float first, float second) override;
    void setValueText (float value) override;
    /** Both values, pink when either reaches `pairLimit`. */
    void setValuesText (float first, float second) override;
    void buttonClicked (juce::Button*) override {}

protected:
    /** Lays out the title (S(16) high under a top gap, or nothing without a text); true when
        the title has a text. */
    bool placeTitle();
    /** The value label at the bottom of the box. */
    juce::Rectangle<int> bottomValueArea() const;
    /** The box's rounded field, drawn straight into `g`. */
    void paintBox (juce::Graphics& g) const;
    /** Stands for everything the field shows but its pixel density: the scale and the bounds. */
    juce::int64 boxKey() const;

private:
    /** Shows the value label in `colour`, setting the label only when the colour changes. */
    void showValueIn (juce::Colour colour);
    std::optional<juce::Colour> shownValueColour;
    /** The field, kept: the value on it changes every frame. */
    rendering::OwnLayer box;
};

/** The cutter head's temperature: a box meter with a thermometer whose column rises to the
    limit and turns pink from it on. [message thread] */
class TempBoxMeter : public BoxMeter
{
public:
    TempBoxMeter() = default;

    void paint (juce::Graphics&) override;
    void resized() override;
    void setValue (float value) override;
    void setValues (float first, float second) override;

    /** The area the value setters repaint: bulb and column. */
    juce::Rectangle<int> getThermometerArea() const noexcept;
    /** The column's height above the bulb: 28 s at the limit, 0 at or below 0. */
    float getColumnHeight() const noexcept;
    /** Pink from the limit on, else the text colour. */
    juce::Colour getColumnColour() const noexcept;
    /** How often the box with the thermometer's outline was drawn anew. */
    int getFaceRedrawCount() const noexcept { return face.getRedrawCount(); }

private:
    /** The box and the thermometer's outline, kept while the size and the scale stay: a moving
        column does not draw them again. */
    rendering::OwnLayer face;
};
