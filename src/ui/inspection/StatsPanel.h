#pragma once

#include "ui/inspection/PanelIcon.h"
#include "ui/theme/LookAndFeelVariants.h"

#include <vector>

/** One statistic category of the inspected groove: its minimum and maximum as large value texts,
    each with a hotspot button that sends the times where that extreme occurs, and the
    category's icon between them. The inspection page writes the values, flags and hotspot
    times directly and then calls setMinField / setMaxField. [message thread] */
class StatsPanel : public ScalableComp,
                   private juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A hotspot button was clicked: the minimum times for the left one, the maximum times
            for the right one. */
        virtual void hotspotButtonClicked (StatsPanel* panel, const std::vector<double>& hotspotTimes) = 0;
        /** The mouse was pressed on the panel itself. */
        virtual void statsPanelClicked (StatsPanel* panel) = 0;
    };

    /** `unitKind`: the distance unit kind of the values (2 for excursion, width and land, 4 for
        velocity). */
    explicit StatsPanel (int unitKind);
    ~StatsPanel() override;

    void resized() override;
    using ScalableComp::setScale;
    /** Hands the scale to the look-and-feels and the icon, then lays the panel out. */
    void setScale (float newScale) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** Writes the value text of the minimum (maximum) from the stored value while it is valid,
        and shows its hotspot button when the text holds a value and there are hotspot times. */
    void setMinField();
    void setMaxField();

    /** Shows `text` in the minimum (or maximum) field as it stands, its hotspot button by the
        rule of setMinField, and lays the panel out. The valid flag is the caller's. */
    void showFieldText (bool maximum, const juce::String& text);

    /** The text of a value in SI units as the panel shows it: scaled to its unit kind, with its
        decimals, unit system and unit label. */
    juce::String formatValue (float value) const;

    void addListener (Listener* l) { listeners.addIfNotAlreadyThere (l); }
    void removeListener (Listener* l) { listeners.removeFirstMatchingValue (l); }

    LookAndFeelList captionLookAndFeel;
    LookAndFeelLargeLabel valueLookAndFeel;
    LookAndFeelNakedButtonSymbol hotspotLookAndFeel;

    juce::String currentValueText;
    juce::Label minValueLabel, maxValueLabel;
    juce::Label minCaption, maxCaption;
    juce::TextButton minHotspotButton, maxHotspotButton;
    PanelIcon icon;

    bool currentValueValid = false, minValueValid = false, maxValueValid = false;
    float valueScale = 1.0f;
    static constexpr float noValue = -99999.0f;
    float currentValue = noValue, minValue = noValue, maxValue = noValue;
    std::vector<double> minHotspotTimes, maxHotspotTimes;
    const int unitKind;
    int decimals = 1;
    bool imperial = false;

private:
    void buttonClicked (juce::Button*) override;
    void setField (bool valid, float value, bool maximum);

    juce::Array<Listener*> listeners;
};
