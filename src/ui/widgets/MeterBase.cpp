#include "ui/widgets/MeterBase.h"

MeterBase::MeterBase()
{
    setInterceptsMouseClicks (false, false);
}

void MeterBase::setValue (int channel, float value)
{
    if (getValue (channel) == value)
        return;

    // Array::set appends for an index at or beyond the count.
    values.set (channel, value);
}

float MeterBase::getValue (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, values.size()) ? values.getUnchecked (channel) : 0.0f;
}

void MeterBase::resized()
{
    ScalableView::resized();
    redraw();
    repaint();
}

void MeterBase::redraw()
{
    requestRepaint (getLocalBounds());
}

void MeterBase::requestRepaint (juce::Rectangle<int> area)
{
    repaint (area);
}
