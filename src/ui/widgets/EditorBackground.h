#pragma once

#include "ui/rendering/KeptPictures.h"
#include "ui/theme/LookAndFeelCustom.h"

/** The main editor's background: the artwork for the current UI scale, two faint panels and
    the product's emblem and lettering.

    Artwork: the main or the inspection-page picture at 1096 x 664, 1370 x 830 or 1644 x 996
    (scales 1.25 and 1.5 exactly; every other scale takes the first, drawn at its own size and
    centred). With the processor alone shown, the main picture moves up and a narrow strip
    closes it at the right. [message thread]
*/
class Background : public ScalableComp
{
public:
    Background();
    ~Background() override = default;

    bool inspectionShown = false;
    bool processorOnly = false;

    void paint (juce::Graphics&) override;

    /** The inspection page's picture at `scale`, decoded on the first call and shared while
        anyone holds it. */
    static juce::Image inspectionPicture (float scale);

    /** The two panels (S(134) x S(455)) for the current flags and scale. */
    std::array<juce::Rectangle<int>, 2> getPanels() const;
    /** Boxes of the emblem, the product name and the subtitle. */
    static juce::Rectangle<float> emblemBox (float scale) { return { 16 * scale, 18 * scale, 43 * scale, 35 * scale }; }
    static juce::Rectangle<float> nameBox (float scale) { return { 68 * scale, 18 * scale, 151 * scale, 21 * scale }; }
    static juce::Rectangle<float> subtitleBox (float scale) { return { 68 * scale, 43 * scale, 152 * scale, 10 * scale }; }
};

/** The background as the editor shows it: its picture kept, drawn anew only for another page,
    mode, scale or size. The meters moving over it are not in that picture, so none of them
    draws the background again. Opaque: the picture lies on the backdrop the editor fills
    itself with, and is copied to the screen rather than blended. [message thread] */
class KeptBackground : public Background
{
public:
    /** The editor's own fill under the picture. */
    static inline const juce::Colour backdrop = juce::Colours::black;

    KeptBackground();

    void paint (juce::Graphics&) override;

    /** How often the picture was drawn anew. */
    int getRedrawCount() const noexcept { return layer.getRedrawCount(); }

private:
    rendering::OwnLayer layer;
};

/** The container of the main meter area. Its member panel draws a panel frame over the whole
    area; it is laid out, scaled and buffered, but added to no component, so only the meters
    that the owner adds are drawn. [message thread] */
class MainMeterBackground : public ScalableComp
{
public:
    /** The panel frame of the custom look-and-feel, full alpha unless disabled. */
    class Background : public ScalableComp
    {
    public:
        Background() = default;
        ~Background() override = default;

        LookAndFeelCustom panelLookAndFeel;

        void paint (juce::Graphics&) override;
        /** Writes the look-and-feel's scale, then applies the ScalableComp rule. */
        void setScale (float newScale) override;
        using ScalableComp::setScale;
    };

    MainMeterBackground();
    ~MainMeterBackground() override = default;

    Background panel;

    void resized() override;
    /** Scales the panel first, then the container (each lays out only on a change). */
    void setScale (float newScale) override;
    using ScalableComp::setScale;
};
