#pragma once

#include "ui/rendering/KeptPictures.h"
#include "ui/widgets/BetterSlider.h"

/** A parameter-bound knob with a thin coloured ring that shows a signal level: the ring's arc
    runs from one normalised level to another over the knob's 280 degree sweep. The ring changes
    every frame, so the knob is not buffered to an image. [message thread] */
class RotaryVUSlider : public BetterSlider
{
public:
    RotaryVUSlider();

    /** Shows the arc between `a` and `b` (in either order); an unchanged pair does nothing. */
    void setLevelRange (float a, float b);
    /** Repaints the whole knob when the colour changes. */
    void setRingColour (juce::Colour);
    /** Sets the thickness factor (the ring's inner edge at 1 - 0.12 × factor of its diameter)
        and repaints; the ring takes it at its next update. */
    void setRingThickness (float);

    /** Rebuilds the ring after a level change and repaints what changed. */
    virtual void updateLevelRing() {}

    juce::Colour getRingColour() const noexcept { return ringColour; }
    float getRingThickness() const noexcept { return ringThickness; }
    float getLevelFrom() const noexcept { return levelFrom; }
    float getLevelTo() const noexcept { return levelTo; }
    const juce::Path& getLevelPath() const noexcept { return levelPath; }

protected:
    float ringThickness = 1.0f;
    juce::Colour ringColour { 0xffff0000 };
    float levelFrom = 1.0f, levelTo = 1.0f;
    float lastFrom = 0.0f, lastTo = 0.0f;
    juce::Path levelPath;
};

/** The level-ring knob of the editor: the look-and-feel's knob face with the ring over it; a
    level change repaints only the wedges that the arc's ends swept. The face is kept as a
    picture while what it shows (value, name, colours, look and size) stays, so that a moving
    ring does not draw it again. */
class RotaryVUSlider2 : public RotaryVUSlider
{
public:
    void paint (juce::Graphics&) override;
    /** How often the face was drawn anew. */
    int getFaceRedrawCount() const noexcept { return face.getRedrawCount(); }
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;
    void updateLevelRing() override;

protected:
    /** Repaints a swept part of the ring (a seam for tests: JUCE's repaint is not observable). */
    virtual void repaintRingArea (juce::Rectangle<int> area) { repaint (area); }

private:
    juce::Rectangle<float> ringSquare() const;
    /** Stands for everything the face shows but its size. */
    juce::int64 faceKey();

    rendering::OwnLayer face;
    float innerProportion() const noexcept { return 1.0f - 0.12f * ringThickness; }
};
