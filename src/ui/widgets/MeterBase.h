#pragma once

#include "ui/theme/ScalableComp.h"

/** The common base of the bar meters: one value per channel, in dB.

    Values are set channel by channel, in any order; a channel never set reads as 0. Setting a
    value repaints nothing: the owner calls `redraw`, which asks to repaint what changed.
    [message thread]
*/
class MeterBase : public ScalableView
{
public:
    MeterBase();
    ~MeterBase() override = default;

    /** Stores `value` for `channel` (0 or more) unless it equals the current value exactly. */
    void setValue (int channel, float value);

    /** The value of a channel, 0 for one never set. */
    float getValue (int channel) const noexcept;

    int getNumChannels() const noexcept { return values.size(); }

    void paint (juce::Graphics&) override {}

    /** Lays out the content area, redraws and repaints everything. */
    void resized() override;

    /** Asks to repaint what changed since the previous call; the base repaints everything. */
    virtual void redraw();

protected:
    /** Every area a meter asks to repaint goes through here. */
    virtual void requestRepaint (juce::Rectangle<int> area);

    juce::Array<float> values;
};
