#pragma once

#include "ui/widgets/MeterBase.h"

#include <array>

/** A gain-reduction meter: one bar (or, stereo, two half-width bars) hanging down from the
    0 dB line by the amount of reduction, with a mark at its lower end.

    `setValue` takes a gain change in dB and stores the reduction as a positive number; changes
    of 0.01 dB or less are ignored. While the reduction goes beyond the range the listeners are
    told on the first call and then on every (`notifyPeriod` + 1)-th call. [message thread]
*/
class GRMeter : public MeterBase,
                public juce::ChangeBroadcaster
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void grMeterOverRange (GRMeter* meter) = 0;
    };

    GRMeter();
    ~GRMeter() override = default;

    juce::Colour barColour { 0xffffffff };
    int notifyPeriod = 25;
    /** Listeners are not owned; each is added once. */
    juce::Array<Listener*> listeners;

    /** `gain` in dB, negative for reduction. */
    void setValue (int channel, float gain);
    void setStereo (bool shouldBeStereo);
    bool isStereo() const noexcept { return stereo; }

    void paint (juce::Graphics&) override;
    void redraw() override;

    juce::Rectangle<float> getBar (int channel) const noexcept { return bars[(size_t) channel]; }
    juce::Rectangle<float> getMark (int channel) const noexcept { return marks[(size_t) channel]; }

private:
    bool isOverRange() const noexcept;
    /** The gap between the stereo bars and their width. */
    int stereoGap() const noexcept;
    float halfWidth() const noexcept;

    std::array<juce::Rectangle<float>, 2> bars {};
    std::array<juce::Rectangle<float>, 2> marks {};
    std::array<juce::Rectangle<float>, 2> previousBars {};
    int notifyCounter = 25;
    bool stereo = false;
};

/** The dB ruler beside a gain-reduction meter: one row per dB from the top, labels every
    second or third row, and sub-ticks when the rows are tall. [message thread] */
class GRMeterScale : public ScalableView
{
public:
    GRMeterScale();

    juce::Colour tickColour { 0xffffffff };

    void paint (juce::Graphics&) override;
};
