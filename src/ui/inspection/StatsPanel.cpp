/*
 * Fills and lays out one statistic's minimum and maximum, and turns presses into listener calls. A
 * stored value passes its valid flag, becomes text in formatValue and ends in showFieldText, which
 * also decides whether the hotspot button beside it shows. That decision is taken at the moment of
 * the call, so the hotspot times must be written before the field is set.
 */
#include "ui/inspection/StatsPanel.h"

#include "framework/parameters/DistanceUnits.h"
#include "ui/theme/ThemePalette.h"
#include "ui/view3d/InspectionRecords.h"
#include "ui/widgets/WidgetSupport.h"

namespace
{
constexpr juce::juce_wchar hotspotGlyph = 0xf041;
} // namespace

StatsPanel::StatsPanel (int kind) : unitKind (kind)
{
    minValueLabel.setJustificationType (juce::Justification::left);
    maxValueLabel.setJustificationType (juce::Justification::right);
    for (auto* label : { &minValueLabel, &maxValueLabel })
        label->setLookAndFeel (&valueLookAndFeel);

    minCaption.setText ("Min", juce::dontSendNotification);
    minCaption.setJustificationType (juce::Justification::left);
    maxCaption.setText ("Max", juce::dontSendNotification);
    maxCaption.setJustificationType (juce::Justification::right);
    for (auto* caption : { &minCaption, &maxCaption })
    {
        caption->setLookAndFeel (&captionLookAndFeel);
        caption->setColour (juce::Label::textColourId, ThemePalette::grey);
    }

    for (auto* button : { &minHotspotButton, &maxHotspotButton })
    {
        button->setButtonText (juce::String::charToString (hotspotGlyph));
        button->setLookAndFeel (&hotspotLookAndFeel);
        button->setColour (juce::TextButton::textColourOnId, ThemePalette::accentOrange);
        button->setColour (juce::TextButton::textColourOffId, ThemePalette::grey);
        button->addListener (this);
        // Added hidden; showFieldText makes a button visible once its field holds a value and has
        // times.
        addChildComponent (button);
    }

    // The element type is spelled out because the list mixes Label and PanelIcon pointers, from
    // which no common type could be deduced.
    for (auto* child : std::initializer_list<juce::Component*> { &minValueLabel, &maxValueLabel, &minCaption, &maxCaption, &icon })
    {
        child->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (child);
    }
    // The panel takes no presses itself but lets its children do so. As the labels and the icon
    // were switched off above, the hotspot buttons react and presses elsewhere go on to whatever
    // lies behind the panel.
    setInterceptsMouseClicks (false, true);
}

StatsPanel::~StatsPanel()
{
    // The look-and-feels are members too, so the components let go of them before the members are
    // destroyed, whatever order they are declared in.
    for (auto* child : std::initializer_list<juce::Component*> { &minValueLabel, &maxValueLabel, &minCaption, &maxCaption,
                                                                 &minHotspotButton, &maxHotspotButton })
        child->setLookAndFeel (nullptr);
}

void StatsPanel::resized()
{
    const auto r = [this] (float k) { return scaled (k); };
    const auto w = getWidth();
    minCaption.setBounds (0, 0, r (70), r (28));
    // Centred, then shifted right by r (4): where r (k) gives k and the width is 240, the icon
    // starts at 4 + 166 / 2 = 87.
    icon.setBounds (r (4) + (w - r (74)) / 2, 0, r (74), r (62));
    maxCaption.setBounds (w - r (70), 0, r (70), r (28));
    minValueLabel.setBounds (0, r (22), r (70), r (22));
    // Both buttons take their place from the inner edge of their value label, so the label's
    // bounds must be set first.
    minHotspotButton.setBounds (minValueLabel.getRight(), r (3) + r (22), r (14), r (18));
    maxValueLabel.setBounds (w - r (70), r (22), r (70), r (22));
    maxHotspotButton.setBounds (maxValueLabel.getX() - r (14), r (3) + r (22), r (14), r (18));
}

void StatsPanel::setScale (float newScale)
{
    captionLookAndFeel.scale = newScale;
    valueLookAndFeel.scale = newScale;
    hotspotLookAndFeel.scale = newScale;
    icon.setScale (newScale);
    ScalableComp::setScale (newScale);
}

juce::String StatsPanel::formatValue (float value) const
{
    return formatDistanceValue (unitKind, decimals, imperial, true, (double) value * displayScaleOfUnitKind (unitKind));
}

void StatsPanel::showFieldText (bool maximum, const juce::String& text)
{
    auto& label = maximum ? maxValueLabel : minValueLabel;
    auto& hotspot = maximum ? maxHotspotButton : minHotspotButton;
    const auto& times = maximum ? maxHotspotTimes : minHotspotTimes;
    label.setText (text, juce::dontSendNotification);
    // An empty text, "-" and "..." count as no value and hide the button even while hotspot times
    // are still stored.
    const bool holdsValue = text.isNotEmpty() && text != "-" && text != "...";
    hotspot.setVisible (holdsValue && ! times.empty());
    resized();
}

void StatsPanel::setField (bool valid, float value, bool maximum)
{
    // An invalid value leaves the old text and button standing; to clear the field the caller uses
    // showFieldText.
    if (valid)
        showFieldText (maximum, formatValue (value));
}

void StatsPanel::setMinField()
{
    setField (minValueValid, minValue, false);
}

void StatsPanel::setMaxField()
{
    setField (maxValueValid, maxValue, true);
}

void StatsPanel::buttonClicked (juce::Button* button)
{
    if (button != &minHotspotButton && button != &maxHotspotButton)
        return;
    // Listeners get a reference to the panel's own vector, which the owner rewrites, so one that
    // keeps the times must copy them.
    const auto& times = button == &minHotspotButton ? minHotspotTimes : maxHotspotTimes;
    widgets::callListenersNewestFirst (*this, listeners, [this, &times] (Listener& l) { l.hotspotButtonClicked (this, times); });
}

void StatsPanel::mouseDown (const juce::MouseEvent&)
{
    widgets::callListenersNewestFirst (*this, listeners, [this] (Listener& l) { l.statsPanelClicked (this); });
}
