/*
 * Draws a platter, a disc and a spindle in a slanted view, as three components of which the
 * platter and spindle are buffered images. On the disc, resized() derives the footprint and the
 * lift from the component's size, and getScaledBounds() turns a diameter into an ellipse on that
 * footprint for the marker, bands, label and star. Painting takes the disc's surface from a kept
 * picture chosen by surfaceKey(), then draws the star and the marker pin live on top.
 * setPosition() computes the marker's point from the footprint, so the layout has to be current
 * before it runs.
 */
#include "ui/widgets/Turntable.h"

#include "ui/rendering/ContentKey.h"
#include "ui/widgets/WidgetVisibility.h"

#include "BinaryData.h"

namespace
{
const juce::Colour glowColour = ThemePalette::accentOrange;
const juce::Colour otherBandsColour { 0xaa202020 };
// Alpha factors and upward shifts (pixels) of the four passes of the glowing band.
constexpr float glowAlphas[] = { 0.4f, 0.2f, 0.2f, 0.1f };

// The image cache hands back the decoded picture while it still holds it, so these functions can
// be called on each paint without decoding the PNG each time.
juce::Image discBaseTexture() { return juce::ImageCache::getFromMemory (BinaryData::discBaseTexture_png, BinaryData::discBaseTexture_pngSize); }
juce::Image grooveTexture() { return juce::ImageCache::getFromMemory (BinaryData::grooveTexture_png, BinaryData::grooveTexture_pngSize); }
juce::Image smoothTexture() { return juce::ImageCache::getFromMemory (BinaryData::smoothTexture_png, BinaryData::smoothTexture_pngSize); }
juce::Image platterTexture() { return juce::ImageCache::getFromMemory (BinaryData::platterTexture_png, BinaryData::platterTexture_pngSize); }

/** A rectangle whose width and height are not below 0. */
juce::Rectangle<float> box (float x, float y, float w, float h)
{
    // Callers subtract fixed pixel insets from proportional sizes, which goes negative on a very
    // small component: a disc 4 pixels wide less 5 gives a width of 0 here, not -1.
    return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
}

juce::Path ellipse (juce::Rectangle<float> bounds)
{
    juce::Path p;
    p.addEllipse (bounds);
    return p;
}

// The image takes on the target's proportions, which gives a texture the same perspective as the
// ellipse it fills. It is drawn with the opacity set on the graphics beforehand.
void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> into)
{
    g.drawImage (image, into, juce::RectanglePlacement::stretchToFit);
}
} // namespace

//==============================================================================
TurntableCachedLayer::TurntableCachedLayer()
{
    // With buffering, paint() runs only after the image has been invalidated; when the disc
    // between the two layers repaints, their stored images are composited again.
    setBufferedToImage (true);
}

void TurntableCachedLayer::setScale (float newScale)
{
    ScalableComp::setScale (newScale);
    // A new scale need not change the component's size, so the buffered image is invalidated
    // explicitly.
    repaint();
}

//==============================================================================

void TurntableBackground::paint (juce::Graphics& g)
{
    if (! isShownInItsParents (*this))
        return;

    const auto w = (float) getWidth(), h = (float) getHeight();

    g.setColour (juce::Colour (0xff111112));
    g.fillEllipse (0.0f, 0.16f * h, w, 0.84f * h);
    g.setColour (juce::Colour (0xff3a3a3f));
    g.fillEllipse (0.0f, 0.16f * h - 1.0f, w, 0.84f * h);
    g.setColour (juce::Colour (0xff303032));
    // Joins the widest points of two ellipses: the top's centre is at 0.03 h + 0.42 h = 0.45 h,
    // the lower one's at 0.16 h + 0.42 h = 0.58 h, hence a height of 0.13 h.
    g.fillRect (0.0f, 0.45f * h + 1.0f, w, 0.13f * h);  // the platter's side

    juce::ColourGradient side (juce::Colour (0xff303032), 0.0f, 0.0f, juce::Colour (0xff303032), w, 0.0f, false);
    side.addColour (0.35, juce::Colour (0xff505054));
    g.setGradientFill (side);
    g.fillEllipse (0.0f, 0.16f * h - 2.0f, w, 0.84f * h);

    const juce::Rectangle<float> top (0.0f, 0.03f * h, w, 0.84f * h);
    g.setColour (juce::Colour (0xff3a3a3f));
    g.fillEllipse (top);

    // Clips only ever narrow, and this one is not restored: the texture and the grooves below all
    // stay within the platter's top.
    g.reduceClipRegion (ellipse (top));
    g.setOpacity (0.4f);
    drawStretched (g, platterTexture(), top);

    g.setOpacity (1.0f);
    g.setColour (juce::Colours::black);
    g.setFont (juce::Font());

    // Seven grooves turned into the platter's top, each 0.015 W thick at its sides.
    juce::Path grooves;
    const juce::Point<float> centre (w * 0.5f, 0.45f * h - 1.8f);
    for (int k = 1; k <= 7; ++k)
    {
        // Ring k spans k/8 of the top's width and, less a pixel, k/8 of its height, as 0.105 is
        // 0.84 / 8. With w = 400, ring 1 is 50 wide and its hole takes 1 - 12/50 = 0.76 of that,
        // leaving 6 pixels on either side; ring 7 is 350 wide and also keeps 6.
        const auto ringWidth = (float) k * w / 8.0f;
        const auto ringHeight = juce::jmax (0.0f, (float) k * 0.105f * h - 1.0f);
        const auto inner = ringWidth > 0.0f ? 1.0f - 0.03f * w / ringWidth : 0.0f;
        grooves.addPieSegment (juce::Rectangle<float> (ringWidth, ringHeight).withCentre (centre), 0.0f,
                               juce::MathConstants<float>::twoPi, inner);
    }
    // Clipping to the grooves lets the lighter copy, drawn 1.5 pixels lower, leave a dark line
    // along their upper edges without spilling out of them. The last texture shows only in the
    // grooves for the same reason.
    g.reduceClipRegion (grooves);
    g.setColour (juce::Colour (0xcc202022));
    g.fillPath (grooves);
    g.setColour (juce::Colour (0xff3a3a3f));
    g.fillPath (grooves, juce::AffineTransform::translation (0.0f, 1.5f));

    g.setOpacity (0.3f);
    drawStretched (g, platterTexture(), box (2.5f, 0.03f * h - 0.8f, w - 5.0f, 0.84f * h - 5.6f));
}

//==============================================================================

namespace
{
/** The spindle's parts on a turntable of w x h. */
struct Spindle
{
    // For 400 x 300, pw is 8.8, ph 3.52, the centre (200, 129.5) and capY 113.66. The shaft is
    // 15.84 high, so it ends exactly at the centre of the foot ellipse, and the cap is centred on
    // its upper end.
    Spindle (float w, float h)
        : pw (0.022f * w), ph (0.4f * pw), centre (0.5f * w, 0.45f * h - 5.5f), topLeft (centre.x - pw / 2.0f, centre.y - ph / 2.0f),
          capY (centre.y - 1.8f * pw)
    {
    }

    juce::Rectangle<float> shadow() const { return { topLeft.x - 0.1f * pw, topLeft.y + 1.0f - 0.1f * pw, 1.2f * pw, ph + 0.2f * pw }; }
    juce::Rectangle<float> foot() const { return { topLeft.x, topLeft.y, pw, ph }; }
    juce::Rectangle<float> shaft() const { return { topLeft.x, capY, pw, 1.8f * pw }; }
    juce::Rectangle<float> cap() const { return { topLeft.x, capY - ph / 2.0f, pw, ph }; }

    // Members are initialised in the order of declaration, and each uses those before it: ph needs
    // pw, topLeft needs both and the centre, capY needs the centre. Keep this order.
    const float pw, ph;
    const juce::Point<float> centre, topLeft;
    const float capY;
};
} // namespace

// Uses the same Spindle as paint(), so the bounds follow a change of its shape. On a 400 x 300
// turntable the parts span x 194.72 to 205.28 and y 111.9 to 133.14, which rounds outwards and
// grows by one to x 193 to 207 and y 110 to 135.
juce::Rectangle<int> TurntablePin::boundsOn (juce::Rectangle<int> size)
{
    const Spindle spindle ((float) size.getWidth(), (float) size.getHeight());
    return spindle.shadow().getUnion (spindle.foot()).getUnion (spindle.shaft()).getUnion (spindle.cap())
        .getSmallestIntegerContainer().expanded (1).getIntersection (size.withZeroOrigin());
}

void TurntablePin::paint (juce::Graphics& g)
{
    if (! isShownInItsParents (*this))
        return;

    // Drawn in the coordinates of the turntable it stands on.
    const auto* turntable = getParentComponent();
    if (turntable == nullptr)
        return;
    // Moves the turntable's origin to where it lies relative to this small component: a pin placed
    // at (193, 110) draws shifted by (-193, -110).
    g.addTransform (juce::AffineTransform::translation ((float) -getX(), (float) -getY()));
    const Spindle spindle ((float) turntable->getWidth(), (float) turntable->getHeight());
    const auto [pw, ph] = std::pair (spindle.pw, spindle.ph);
    const auto c = spindle.centre;
    const auto capY = spindle.capY;

    g.setColour (juce::Colour (0x55000000));
    g.fillEllipse (spindle.shadow());

    juce::ColourGradient body (juce::Colour (0xff818181), spindle.topLeft.x, 0.0f, juce::Colour (0xff444444), c.x + pw / 2.0f, 0.0f, false);
    body.addColour (0.14, juce::Colour (0xfff2f2f2));
    body.addColour (0.4, juce::Colour (0xffa4a4a4));
    g.setGradientFill (body);
    g.fillEllipse (spindle.foot());
    g.fillRect (spindle.shaft());

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff2f2f2), c.x - 0.2f * pw, capY + ph / 2.0f,
                                             juce::Colour (0xff303030), c.x + pw / 2.0f, capY + 0.25f * ph, true));
    g.fillEllipse (spindle.cap());
}

//==============================================================================
TurntableDisc::TurntableDisc() = default;

// The footprint matches the lower ellipse of the platter, and raising it by lift brings it to the
// platter's top: for a height of 300, y = 48 less 39 is 9, which is 0.03 h in the background.
void TurntableDisc::resized()
{
    const auto h = (float) getHeight();
    lift = 0.13f * h;
    area = { 0.0f, 0.16f * h, (float) getWidth(), 0.84f * h };
}

void TurntableDisc::setScale (float newScale)
{
    ScalableComp::setScale (newScale);
    // Forced, because the diameter is unchanged while the layout or scale it was placed with may
    // not be. It follows the base call so that it sees the new scale and area.
    setPosition (position, true);
    repaint();
}

// Scales the footprint about its own centre, then shifts it, so yOffset stays in unscaled pixels.
// With a reference of 308.4 and a 400 x 252 footprint, a diameter of 154.2 gives 200 x 126. A
// reference of 0 or less collapses the ellipse to the centre.
juce::Rectangle<float> TurntableDisc::getScaledBounds (float diameter, float yOffset) const
{
    const auto k = referenceDiameter > 0.0f ? diameter / referenceDiameter : 0.0f;
    const auto centre = area.getCentre();
    return area.transformedBy (juce::AffineTransform::scale (k, k, centre.x, centre.y).translated (0.0f, yOffset));
}

float TurntableDisc::clampToProgrammeArea (float diameter) const noexcept
{
    // Written so that a NaN lands on the inner end.
    if (! (diameter >= innerDiameter))
        return innerDiameter;
    return juce::jmin (diameter, outerDiameter);
}

float TurntableDisc::getProgressDiameter() const noexcept
{
    // Linear in diameter from the outer edge inwards: half used gives 293 - 0.5 * 172.35 =
    // 206.825. A fraction of 1.2 would give 86.18 and is held at the inner diameter, 120.65.
    if (usedFraction > 0.0f)
        return clampToProgrammeArea (outerDiameter - usedFraction * (outerDiameter - innerDiameter));
    return innerDiameter;
}

float TurntableDisc::shownLabelDiameter() const noexcept
{
    // Of the disc ratios 7/12, 10/12 and 1, only 7/12 (about 0.583) falls below the threshold and
    // gets the small label.
    return discSizeRatio >= 0.6f ? labelDiameterLarge : labelDiameterSmall;
}

float TurntableDisc::bandInner (int index) const noexcept
{
    // The two arrays may differ in length. An outer diameter without a partner gets 0, which fails
    // the test against a progress diameter of 0 or more, so such a band is neither found nor
    // drawn.
    return index < bandInnerDiameters.size() ? bandInnerDiameters.getUnchecked (index) : 0.0f;
}

// Compares with the progressDiameter field that the owner writes, not with the value
// getProgressDiameter() derives. Both edges count as inside, so where two bands touch, the lower
// index wins.
int TurntableDisc::findBand (float diameter) const noexcept
{
    for (int i = 0; i < bandOuterDiameters.size(); ++i)
    {
        const auto inner = bandInner (i);
        if (inner > progressDiameter && inner <= diameter && diameter <= bandOuterDiameters.getUnchecked (i))
            return i;
    }
    return -1;
}

juce::Rectangle<int> TurntableDisc::markerBox (juce::Point<float> tip) const
{
    // Covers the pin and its reflection, which reach 3 scaled pixels sideways and 15 up and down
    // from the tip; the box allows 5 and 18. Enlarge it if markerPin() grows, or moving the marker
    // leaves traces behind.
    return juce::Rectangle<float> (10.0f * scale, 36.0f * scale).withCentre (tip).toNearestIntEdges().getIntersection (getLocalBounds());
}

void TurntableDisc::setPosition (float diameter, bool force)
{
    if (diameter == position && ! force)
        return;

    const auto markerLift = -4.5f - lift;
    // Taken before position is overwritten, since the place the marker leaves has to be repainted
    // too.
    const auto oldBox = getScaledBounds (clampToProgrammeArea (position), markerLift);
    position = diameter;
    const auto newBox = getScaledBounds (clampToProgrammeArea (diameter), markerLift);
    // The marker's tip stands at the rightmost point of the circle's ellipse, level with its
    // centre.
    markerPoint = { newBox.getRight(), newBox.getCentreY() };

    const auto band = findBand (diameter);
    if (band != currentBand)
    {
        // A band glows all the way round the disc, so the marker boxes would not cover the change;
        // the full repaint includes them.
        currentBand = band;
        repaint();
        return;
    }
    repaint (markerBox ({ oldBox.getRight(), oldBox.getCentreY() }));
    repaint (markerBox (markerPoint));
}

void TurntableDisc::setMarkBands (const juce::Array<float>& outer, const juce::Array<float>& inner)
{
    if (outer == bandOuterDiameters && inner == bandInnerDiameters)
        return;
    bandOuterDiameters = outer;
    bandInnerDiameters = inner;
    // The old index has no meaning in the new arrays. The glow does not wait for the next lookup,
    // because paintSurface() compares position with the bands itself.
    currentBand = -1;
    repaint();
}

juce::Path TurntableDisc::markerPin() const
{
    const auto [mx, my] = std::pair (markerPoint.x, markerPoint.y);
    const auto s = scale;
    juce::Path pin;
    pin.addEllipse (mx - 3.0f * s, my - 15.0f * s, 6.0f * s, 5.0f * s);
    // The triangle starts 12 scaled pixels above the tip, inside the head that spans 15 to 10, so
    // the two shapes join without a gap.
    pin.addTriangle (mx - 3.0f * s, my - 12.0f * s, mx + 3.0f * s, my - 12.0f * s, mx, my);
    return pin;
}

void TurntableDisc::paintSurface (juce::Graphics& g) const
{
    const auto w = (float) getWidth();
    const auto centre = area.getCentre();
    // The disc's outline shrinks with discSizeRatio, whereas circles given as diameters scale by
    // referenceDiameter alone.
    const auto disc = area.transformedBy (juce::AffineTransform::scale (juce::jmax (0.0f, discSizeRatio), juce::jmax (0.0f, discSizeRatio),
                                                                        centre.x, centre.y));
    const auto [dx, dy, dw, dh] = std::tuple (disc.getX(), disc.getY(), disc.getWidth(), disc.getHeight());
    const auto surfaceLift = -3.7f - lift;

    g.saveState();

    // The disc's edge, its top and the surface inside the rim.
    const auto y1 = dy - 2.0f - lift + dh / 2.0f;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff606060), 0.95f * w, y1, juce::Colour (0xff222222), 1.5f * w, y1, true));
    g.fillEllipse (dx, dy - 2.0f - lift, dw, dh);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff606060), 0.35f * w, 0.84f * dh,
                                             juce::Colour (0xff222222), 0.9f * w, 0.8f * dh, true));
    g.fillEllipse (dx, dy - 3.0f - lift, dw, dh);
    g.setColour (juce::Colour (0xff232325));
    g.fillEllipse (box (dx + 1.0f, dy + 1.0f - 3.2f - lift, dw - 2.0f, dh - 2.0f));

    g.reduceClipRegion (ellipse (box (dx + 2.6f, dy + 2.8f - 3.6f - lift, dw - 5.2f, dh - 5.6f)));
    drawStretched (g, discBaseTexture(), box (dx + 2.5f, dy + 2.7f - 3.6f - lift, dw - 5.0f, dh - 5.4f));

    // The programme area: grooved from the outer diameter in to the progress diameter, smooth inside.
    g.reduceClipRegion (ellipse (getScaledBounds (outerDiameter, surfaceLift)));
    g.setOpacity (0.8f);
    drawStretched (g, grooveTexture(), box (dx + 2.5f, dy + 2.6f - 3.6f - lift, dw - 5.0f, dh - 5.2f));

    const auto d = getProgressDiameter();
    const auto uncut = getScaledBounds (d, surfaceLift);
    // Narrows the clip to the part inside the progress diameter, so the smooth texture leaves the
    // grooves outside it visible. Opacity goes back to 1 because the grooves were drawn at 0.8.
    g.reduceClipRegion (ellipse (uncut));
    g.setOpacity (1.0f);
    drawStretched (g, smoothTexture(), uncut);

    // Bands of the track marks that lie in the cut part.
    juce::Path currentBands, otherBands;
    for (int i = 0; i < bandOuterDiameters.size(); ++i)
    {
        const auto outer = bandOuterDiameters.getUnchecked (i), inner = bandInner (i);
        // Written as negated comparisons so that NaN diameters are skipped as well; the second one
        // also protects the division by outer.
        if (! (inner > d) || ! (outer > 0.0f))
            continue;
        const auto b = getScaledBounds (outer, surfaceLift);
        auto proportion = inner / outer;
        // Keeps the ring's two sides at no less than one pixel together. Diameters 200 and 199.5
        // on a 400-pixel footprint give a width of 259.4 and only 0.65 pixels, so the hole's
        // proportion becomes 1 - 1/259.4.
        if ((1.0f - proportion) * b.getWidth() < 1.0f && b.getWidth() > 0.0f)
            proportion = 1.0f - 1.0f / b.getWidth();
        auto& path = inner <= position && position <= outer ? currentBands : otherBands;
        path.addPieSegment (b, 0.0f, juce::MathConstants<float>::twoPi, proportion);
    }

    // The bands lie outside the progress circle, to which the clip is now reduced, so they are
    // only collected above and filled after the clip is restored.
    g.restoreState();

    g.setColour (otherBandsColour);
    g.fillPath (otherBands);
    if (! currentBands.getBounds().isEmpty())
        for (int pass = 0; pass < 4; ++pass)
        {
            g.setColour (glowColour.withMultipliedAlpha (glowAlphas[pass]));
            g.fillPath (currentBands, juce::AffineTransform::translation (0.0f, -(float) pass));
        }

    // The label.
    const bool overfull = usedFraction > 1.0f;
    const auto labelDiameter = shownLabelDiameter();
    const auto label = getScaledBounds (labelDiameter, -4.0f - lift);
    g.saveState();
    g.reduceClipRegion (ellipse (label));
    g.setColour (overfull ? labelRingColourOverfull : labelRingColour);
    g.fillEllipse (label);
    g.setColour (overfull ? labelCentreColourOverfull : labelCentreColour);
    // Eight millimetres less in diameter leaves a ring 4 mm wide around the label's centre.
    g.fillEllipse (getScaledBounds (labelDiameter - 8.0f, -4.0f - lift));
    g.setOpacity (0.1f);
    drawStretched (g, smoothTexture(), box (dx + 2.5f, dy + 2.8f - 3.6f - lift, dw - 5.0f, dh - 5.6f));
    g.restoreState();
}

// Whatever paintSurface() reads has to be reflected here, or a stale picture stays on screen. Area
// and lift follow from the bounds. Progress enters as the clamped diameter plus the over-full
// flag, so fractions of 1.2 and 1.5 share one picture.
juce::int64 TurntableDisc::surfaceKey() const
{
    rendering::ContentKey key;
    key.add (getLocalBounds())
        .add ((double) discSizeRatio)
        .add ((double) referenceDiameter)
        .add ((double) innerDiameter)
        .add ((double) outerDiameter)
        .add ((double) getProgressDiameter())
        .add ((juce::uint64) (usedFraction > 1.0f))
        .add ((double) shownLabelDiameter());
    for (const auto colour : { labelRingColour, labelCentreColour, labelRingColourOverfull, labelCentreColourOverfull })
        key.add ((juce::uint64) colour.getARGB());
    key.add ((juce::uint64) bandOuterDiameters.size());
    for (int i = 0; i < bandOuterDiameters.size(); ++i)
    {
        const auto outer = bandOuterDiameters.getUnchecked (i), inner = bandInner (i);
        // Position enters only as this flag, by the same test that picks the glowing bands, so a
        // marker moving within one band leaves the key unchanged.
        key.add ((double) outer).add ((double) inner).add ((juce::uint64) (inner <= position && position <= outer));
    }
    return key.get();
}

void TurntableDisc::paint (juce::Graphics& g)
{
    if (! isShownInItsParents (*this))
        return;

    surfacePictures.paint (g, *this, surfaceKey(), [this] (juce::Graphics& surface) { paintSurface (surface); });

    const auto labelDiameter = shownLabelDiameter();

    // The star turns against the platter's angle, squashed to the disc's perspective.
    starArea = getScaledBounds (0.8f * labelDiameter, -4.5f - lift);
    const auto starCentre = starArea.getCentre();
    const auto starWidth = starArea.getWidth();
    juce::Path star;
    star.addStar (starCentre, 4, 0.07f * starWidth, 0.455f * starWidth, 0.88496f);
    const auto squash = starWidth > 0.0f ? starArea.getHeight() / starWidth : 0.0f;
    // Turns the star while it is still round, then flattens it; the other order would swing a
    // flattened star out of the disc's plane. For a 400 x 300 component the squash is 252/400 =
    // 0.63.
    star.applyTransform (juce::AffineTransform::rotation (-rotation * juce::MathConstants<float>::pi / 180.0f, starCentre.x, starCentre.y)
                             .scaled (1.0f, squash, starCentre.x, starCentre.y));
    g.setColour (starColour);
    g.fillPath (star);

    // The marker pin and its reflection on the disc.
    const auto pinColour = positionValid ? markerColour : markerColourOutside;
    const auto pin = markerPin();
    g.setColour (pinColour);
    g.fillPath (pin);
    // The gradient stays in component coordinates while the pin below is turned half round its
    // tip, so the reflection fades downwards and is gone at 14 scaled pixels, just before the
    // head's end at 15.
    g.setGradientFill (juce::ColourGradient (pinColour.withAlpha ((juce::uint8) 0x33), markerPoint.x, markerPoint.y,
                                             pinColour.withAlpha ((juce::uint8) 0), markerPoint.x,
                                             markerPoint.y + (float) scaled (14.0f), false));
    g.fillPath (pin, juce::AffineTransform::rotation (juce::MathConstants<float>::pi, markerPoint.x, markerPoint.y));
}

//==============================================================================
Turntable::Turntable()
{
    // Children added later lie in front, so this order puts the disc on the platter and the
    // spindle over both.
    addAndMakeVisible (background);
    addAndMakeVisible (disc);
    addAndMakeVisible (pin);
    // The second false covers the children too, so clicks reach whatever lies behind the
    // turntable.
    setInterceptsMouseClicks (false, false);
}

void Turntable::resized()
{
    background.setBounds (getLocalBounds());
    disc.setBounds (getLocalBounds());
    pin.setBounds (TurntablePin::boundsOn (getLocalBounds()));
}

void Turntable::setScale (float newScale)
{
    // Lays out first, so the disc already has its new bounds when its own setScale() places the
    // marker again.
    ScalableComp::setScale (newScale);
    background.setScale (newScale);
    disc.setScale (newScale);
    pin.setScale (newScale);
}
