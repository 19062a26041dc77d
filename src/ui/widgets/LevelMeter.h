#pragma once

#include "ui/widgets/MeterBase.h"

#include <array>

/** The level meter: four vertical bars (outer-left, inner-left, inner-right, outer-right), each
    with a dimmed body up to its level, a mark at the level and a mark at a held value.

    Channels: 0 and 1 the levels of the outer bars (left, right), 2 and 3 their held values;
    4 and 5 the levels of the inner bars, 6 and 7 their held values. The owner sets them each
    frame and calls `redraw`, which repaints only the strips that moved. A right click is
    reported to the listeners. [message thread]
*/
class LevelMeterComponent : public MeterBase
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void levelMeterRightClicked (LevelMeterComponent* meter, const juce::MouseEvent& event) = 0;
    };

    LevelMeterComponent();
    ~LevelMeterComponent() override = default;

    juce::Colour innerColour { 0x00000000 };
    juce::Colour outerColour { 0x00000000 };
    juce::Colour backgroundColour { 0x00000000 };

    /** Bar widths in design pixels. With `swapBarWidths` non-zero the outer bars take the inner
        width and the inner bars the outer width. */
    int innerBarWidth = 4;
    int outerBarWidth = 12;
    int swapBarWidths = 0;

    /** Listeners are not owned; each is added once. */
    juce::Array<Listener*> listeners;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    /** Lays out the content area and repaints everything, without `redraw`. */
    void resized() override;
    void redraw() override;

    /** Where one bar stands: its left edge, its drawn width and its channels. */
    struct Bar
    {
        float x;
        int width;
        int levelChannel;
        int heldChannel;
        bool outer;
    };

    /** The four bars from left to right at the current scale. */
    std::array<Bar, 4> getBars() const noexcept;

private:
    /** The top of a bar's body for a level: clamped to the range, then to the content area. */
    float bodyTop (float level) const noexcept;
    /** The part of a mark at `level` (2 s high, from the level down) inside the content area. */
    juce::Rectangle<float> markStrip (const Bar&, float level) const noexcept;
    void fillMark (juce::Graphics&, const Bar&, float level) const;

    std::array<juce::Rectangle<float>, 4> levelStrips {};
    std::array<juce::Rectangle<float>, 4> heldStrips {};
};

/** The dB ruler beside the level meter: minor ticks per dB (per 2 dB for the deepest ranges),
    and a label with a major tick every `labelStep` dB. [message thread] */
class LevelMeterScale : public ScalableView
{
public:
    LevelMeterScale();

    juce::Colour tickColour { 0xffffffff };
    /** dB between labels; below 1 no labels are drawn. */
    int labelStep = 3;

    void paint (juce::Graphics&) override;
};
