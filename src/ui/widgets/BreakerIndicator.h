#pragma once

#include "ui/theme/ScalableComp.h"

/** The warning panel shown while the cutter head's virtual circuit breaker has tripped: a bolt,
    "Circuit Breaker Tripped" and a "Reset" button, which the owner listens to. [message thread] */
class BreakerIndicator : public ScalableComp
{
public:
    BreakerIndicator();
    ~BreakerIndicator() override = default;

    juce::TextButton resetButton { "Reset" };

    void paint (juce::Graphics&) override;
    void resized() override;
};
