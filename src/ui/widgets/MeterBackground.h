#pragma once

#include "ui/theme/LookAndFeelCustom.h"

/** The base of the panels behind meters; it draws nothing itself. The listener interface and
    the menu look-and-feel are kept for the owner's registrations: no background takes mouse
    input or offers options, so neither is used. [message thread] */
class MeterBackground : public ScalableComp,
                        public juce::ChangeBroadcaster
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void meterBackgroundOptionChosen (MeterBackground*, int /*optionId*/) {}
        virtual void meterBackgroundMenuClosed (MeterBackground*) {}
    };

    MeterBackground() = default;
    ~MeterBackground() override = default;

    void addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void setMenuLookAndFeel (juce::LookAndFeel* menu) noexcept { menuLookAndFeel = menu; }

    void paint (juce::Graphics&) override {}
    void resized() override {}

protected:
    juce::Array<Listener*> listeners;
    juce::LookAndFeel* menuLookAndFeel = nullptr;
};

/** The bevelled dark panel behind a gain-reduction meter and its scale: the panel frame of the
    custom look-and-feel at the current scale, buffered to an image so that the meter's
    repaints reuse it. [message thread] */
class GRMeterBackground : public MeterBackground
{
public:
    GRMeterBackground();
    ~GRMeterBackground() override = default;

    /** Writes the scale into the look-and-feel every time, then applies the ScalableComp rule. */
    void setScale (float newScale) override;
    using MeterBackground::setScale;

    void paint (juce::Graphics&) override;

    LookAndFeelCustom panelLookAndFeel;
    /** The frame's enabled form; nothing switches it off. */
    bool frameEnabled = true;
};
