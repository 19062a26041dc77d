#pragma once

#include "ui/rendering/KeptPictures.h"
#include "ui/theme/ScalableComp.h"
#include "ui/theme/ThemePalette.h"

/** A layer that changes only with its size: drawn once per size and kept as an image. */
class TurntableCachedLayer : public ScalableComp
{
public:
    TurntableCachedLayer();

    using ScalableComp::setScale;
    /** Stores a changed scale and lays out again; repaints in any case. */
    void setScale (float newScale) override;
};

/** The lathe's platter seen from slightly above: the layer under the disc. [message thread] */
class TurntableBackground : public TurntableCachedLayer
{
public:
    void paint (juce::Graphics&) override;
};

/** The spindle in the middle of the platter: the layer over the disc. It covers the spindle
    alone (see boundsOn), so that what moves on the disc around it is not blended with it.
    [message thread] */
class TurntablePin : public TurntableCachedLayer
{
public:
    void paint (juce::Graphics&) override;

    /** Where the spindle stands on a turntable of `size`, with a pixel to spare; the pin draws
        the spindle for its parent's size wherever it is placed. */
    static juce::Rectangle<int> boundsOn (juce::Rectangle<int> size);
};

/** The disc on the platter in perspective: its edge and surface, the programme area with the cut
    part grooved, the bands of the track marks (the band under the play position glowing), the
    label with a star that turns with the platter, and a marker pin standing on the circle of
    the play position.

    Everything but the turning star and the marker pin is kept as a picture while what it shows
    stays (see surfaceKey), so that a turning platter or a moving marker does not draw the disc
    again.

    All diameters are in millimetres; `referenceDiameter` exactly fills `area`, the platter's
    footprint. The owner writes the public fields once per frame and repaints what changed
    (see the fields); the position goes through setPosition and the bands through
    setMarkBands, which repaint by themselves. [message thread]
*/
class TurntableDisc : public ScalableComp
{
public:
    TurntableDisc();

    void paint (juce::Graphics&) override;
    /** lift = 0.13 H, area = (0, 0.16 H, W, 0.84 H). */
    void resized() override;

    using ScalableComp::setScale;
    /** Stores a changed scale and lays out again; re-places the marker and repaints in any case. */
    void setScale (float newScale) override;

    /** Moves the marker onto the circle of `diameter` (clamped to the programme area; the
        unclamped value is kept for the band highlight). An equal value without `force` changes
        nothing. Repaints the whole disc when the band under the position changes, otherwise
        only the old and the new marker boxes. */
    void setPosition (float diameter, bool force);

    /** Bounds of the ellipse that the circle of `diameter` occupies on the disc, moved by
        `yOffset` (negative is up). */
    juce::Rectangle<float> getScaledBounds (float diameter, float yOffset) const;

    /** Replaces the track-mark bands (outer and inner diameter by index) and repaints the disc,
        unless both equal the current ones. */
    void setMarkBands (const juce::Array<float>& outer, const juce::Array<float>& inner);

    /** `position` clamped to [innerDiameter, outerDiameter]: where the marker stands. */
    float clampToProgrammeArea (float diameter) const noexcept;

    /** The diameter down to which the programme area is cut, from `usedFraction`. */
    float getProgressDiameter() const noexcept;

    /** Index of the first band that holds `diameter` and is drawn above `progressDiameter`,
        or -1. */
    int findBand (float diameter) const noexcept;

    /** How often the kept picture of the disc's surface was drawn anew. */
    int getSurfaceRedrawCount() const noexcept { return surfacePictures.getRedrawCount(); }

    //==============================================================================
    // Written by the owner; each write is followed by a repaint of what it changes.
    bool positionValid = false;                                 // repaint all
    juce::Array<float> bandOuterDiameters, bandInnerDiameters;  // through setMarkBands
    juce::Colour markerColour = ThemePalette::accentOrange;
    juce::Colour markerColourOutside = ThemePalette::accentPink;
    juce::Colour labelRingColour { 0xff444444 };
    juce::Colour labelCentreColour { 0xffaaaaaa };
    juce::Colour labelRingColourOverfull = ThemePalette::accentPink;
    juce::Colour labelCentreColourOverfull { 0xffaaaaaa };
    juce::Colour starColour { 0xff323232 };
    float referenceDiameter = 308.4f;
    float innerDiameter = 120.65f;  // repaint all
    float outerDiameter = 293.0f;   // repaint all
    float progressDiameter = 0.0f;  // with usedFraction: repaint the progress box
    float labelDiameterSmall = 90.0f;
    float labelDiameterLarge = 100.0f;
    float rotation = 0.0f;          // degrees; repaint starArea
    float discSizeRatio = 1.0f;     // 7/12, 10/12 or 1; repaint all
    float usedFraction = 0.0f;      // above 1: over-full

    // Derived by resized, setPosition and paint.
    int currentBand = -1;
    juce::Point<float> markerPoint;
    juce::Rectangle<float> area;
    juce::Rectangle<float> starArea;
    float lift = 20.0f;
    float position = 293.0f;

private:
    /** The label's diameter for the disc's size. */
    float shownLabelDiameter() const noexcept;
    /** Inner diameter of band i, 0 where the inner array is shorter. */
    float bandInner (int index) const noexcept;
    juce::Rectangle<int> markerBox (juce::Point<float> tip) const;
    juce::Path markerPin() const;
    /** The disc under the star and the marker: edge, textures, bands and label. */
    void paintSurface (juce::Graphics&) const;
    /** Stands for everything paintSurface shows but the display's pixel density. */
    juce::int64 surfaceKey() const;

    /** The surface under the last keys seen: a band that starts or stops glowing as the marker
        moves back and forth finds its picture again. */
    rendering::KeptPictures surfacePictures { 2 };
};

/** The turntable drawing: platter, disc and spindle as three layers over the whole box. Takes
    no mouse input. The owner feeds `disc` each frame and hands the UI scale down through
    setScale. [message thread] */
class Turntable : public ScalableComp
{
public:
    Turntable();

    void resized() override;

    using ScalableComp::setScale;
    /** Stores a changed scale and lays out, then hands the scale to the platter, the disc and
        the spindle in that order (each repaints; the disc re-places its marker). */
    void setScale (float newScale) override;

    TurntableBackground background;
    TurntableDisc disc;
    TurntablePin pin;
};
