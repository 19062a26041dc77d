#include "ui/widgets/MeterBase.h"

MeterBase::MeterBase()
{
    setInterceptsMouseClicks (false, false);
}

void MeterBase::setValue (int channel, float value)
{
    if (channel < 0 || getValue (channel) == value)
        return;

    // Channels never set read 0: they are filled in first, so that this one lands at its own
    // index (Array::set would append it as the next channel instead).
    while (values.size() < channel)
        values.add (0.0f);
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
