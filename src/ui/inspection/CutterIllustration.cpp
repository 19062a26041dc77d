/*
 * Draws a cutter head whose moving parts follow the groove at the play head, and keeps a picture
 * of the groove it has cut. The owner writes the excursion and width, from which one offset (P
 * sideways, Q downwards) is derived and applied to the arms, carriage and tip in the same paint.
 * The shapes are built once in units of their own and fitted into scaled rectangles. The trail
 * image is the only state that lasts between paints, so how often the component is painted decides
 * how densely the groove is stamped.
 */
#include "ui/inspection/CutterIllustration.h"

#include "ui/theme/TypefaceStore.h"

namespace
{
const juce::Colour metal { 0xffbbbbbb };
const juce::Colour lacquer { 0xff444444 };
const juce::Colour labelColour { 0xffb0b0b0 };
const juce::Colour carriageColour { 0xffc0c0c0 };
const juce::Colour trailColour { 0xff292929 };
const juce::Colour tipColour { 0xffeeeeee };

// Needs at least one point, since the first is read without a check.
juce::Path polygon (std::initializer_list<juce::Point<float>> points)
{
    juce::Path p;
    auto it = points.begin();
    p.startNewSubPath (*it);
    while (++it != points.end())
        p.lineTo (*it);
    p.closeSubPath();
    return p;
}

/** The side bar: a bar with rounded ends. */
const juce::Path& sideBar()
{
    static const juce::Path path = []
    {
        juce::Path p;
        p.addRoundedRectangle (0.28f, 0.13f, 12.8f, 45.87f, 5.1f, 9.4f);
        return p;
    }();
    return path;
}

/** The left drive arm, a diagonal bar from top left to bottom right; `mirrored` gives the right. */
const juce::Path& driveArm (bool mirrored)
{
    static const juce::Path left = polygon ({ { 7.0f, 0.0f }, { 0.0f, 7.0f }, { 36.52f, 43.52f }, { 38.63f, 42.83f },
                                              { 78.8f, 80.2f }, { 80.2f, 78.8f }, { 42.83f, 38.63f }, { 43.52f, 36.52f } });
    // The left arm mirrored by x -> 80.2 - x, so 7.0 becomes 73.2; a change to one outline has to
    // be made in both.
    static const juce::Path right = polygon ({ { 73.2f, 0.0f }, { 80.2f, 7.0f }, { 43.68f, 43.52f }, { 41.57f, 42.83f },
                                               { 1.4f, 80.2f }, { 0.0f, 78.8f }, { 37.37f, 38.63f }, { 36.68f, 36.52f } });
    return mirrored ? right : left;
}

/** The lacquer in cross-section with two cut grooves. */
const juce::Path& lacquerStrip()
{
    static const juce::Path path = []
    {
        juce::Path p;
        // The three pieces leave two slanted gaps, each 4 units wide: x 51 to 55 and 59 to 63 at
        // the top, 9 units further left at the bottom.
        for (const auto& piece : { polygon ({ { 0.0f, 0.44f }, { 51.0f, 0.44f }, { 42.0f, 33.0f }, { 0.0f, 33.0f } }),
                                   polygon ({ { 55.0f, 0.44f }, { 59.0f, 0.44f }, { 50.0f, 33.0f }, { 46.0f, 33.0f } }),
                                   polygon ({ { 63.0f, 0.44f }, { 377.0f, 0.44f }, { 377.0f, 33.0f }, { 54.0f, 33.0f } }) })
            p.addPath (piece);
        return p;
    }();
    return path;
}

/** A drive coil, about 34 x 104 units: a pole reaching from the top to y 93 with a rounded foot,
    wound by four small overlapping loops of wire that step down to the bottom right; `mirrored`
    gives the coil of the other side. */
const juce::Path& coil (bool mirrored)
{
    static const juce::Path left = []
    {
        juce::Path p;
        p.startNewSubPath (11.0f, 0.0f);
        p.lineTo (23.0f, 0.0f);
        p.lineTo (23.0f, 84.0f);
        p.cubicTo (23.0f, 89.0f, 20.5f, 93.0f, 17.0f, 93.0f);
        p.cubicTo (13.5f, 93.0f, 11.0f, 89.0f, 11.0f, 84.0f);
        p.closeSubPath();

        // Each loop is a circle of four cubic arcs; the stroke makes it a wire.
        constexpr float loopRadius = 5.6f, wire = 1.6f, kappa = 0.5522848f * loopRadius;
        juce::Path loops;
        for (int i = 0; i < 4; ++i)
        {
            // The centres lie about 9.6 units apart, less than the loop diameter of 11.2, so
            // neighbours overlap. The last is at (27.61, 97.59); with the radius and half the wire
            // it reaches about (34, 104), the size of the coil.
            const float cx = 6.4f + 7.07f * (float) i, cy = 78.0f + 6.53f * (float) i, rr = loopRadius;
            loops.startNewSubPath (cx, cy - rr);
            loops.cubicTo (cx + kappa, cy - rr, cx + rr, cy - kappa, cx + rr, cy);
            loops.cubicTo (cx + rr, cy + kappa, cx + kappa, cy + rr, cx, cy + rr);
            loops.cubicTo (cx - kappa, cy + rr, cx - rr, cy + kappa, cx - rr, cy);
            loops.cubicTo (cx - rr, cy - kappa, cx - kappa, cy - rr, cx, cy - rr);
            loops.closeSubPath();
        }
        juce::Path wound;
        juce::PathStrokeType (wire).createStrokedPath (wound, loops);
        p.addPath (wound);
        // With even-odd filling, places covered twice, such as wire across the pole, would be left
        // empty.
        p.setUsingNonZeroWinding (true);
        return p;
    }();
    static const juce::Path right = [] {
        auto p = left;
        // The flip leaves negative x values, which do no harm: fillToFit places the path by its
        // bounds.
        p.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f));
        return p;
    }();
    return mirrored ? right : left;
}

void fillToFit (juce::Graphics& g, const juce::Path& shape, juce::Rectangle<float> target, juce::Colour colour)
{
    g.setColour (colour);
    g.fillPath (shape, shape.getTransformToScaleToFit (target, true));
}
} // namespace

// The tip is 42 units wide and 21 high, so it sinks by half the width of the groove it cuts. At
// scale 1, 20 μm of excursion gives P = 2.8 pixels and 50 μm of width gives Q = 3.5.
juce::Point<float> CutterIllustration::stylusOffset() const noexcept
{
    const double k = (double) (100000.0f * scale) * 1.4;
    return { (float) (k * excursion), (float) (k * grooveWidth * 0.5) };
}

juce::Rectangle<int> CutterIllustration::movingPartsArea() const noexcept
{
    const auto s = scale;
    // Spans x 90 to 300 and y 36 to 224 at scale 1; the arms rest between x 108 and 280, which
    // leaves them 18 to 20 units to move.
    return { (int) (90.0f * s), (int) (36.0f * s), (int) (210.0f * s), (int) (188.0f * s) };
}

juce::Rectangle<float> CutterIllustration::trailArea() const noexcept
{
    // Centred on x 194, where the tip rests. The size is rounded as in resized(), so the image is
    // drawn without being stretched.
    return { 194.0f * scale - (float) r (50.0f), (float) r (187.0f), (float) r (100.0f), (float) r (60.0f) };
}

void CutterIllustration::resized()
{
    const int width = r (100.0f), height = r (60.0f);
    // An image needs a positive width and height; without one, paint leaves out the trail.
    trail = (width > 0 && height > 0) ? juce::Image (juce::Image::ARGB, width, height, true) : juce::Image();
}

void CutterIllustration::mouseDown (const juce::MouseEvent& e)
{
    if (e.y > getHeight() / 2)
        clearTrail();
}

void CutterIllustration::clearTrail()
{
    if (trail.isValid())
        trail.clear (trail.getBounds());

    const juce::Rectangle<int> area { (int) (194.0f * scale - (float) r (50.0f)), r (186.0f), r (100.0f), r (60.0f) };
    repaint (area.getIntersection (getLocalBounds()));
}

void CutterIllustration::paint (juce::Graphics& g)
{
    const auto s = scale;
    const auto [P, Q] = stylusOffset();

    fillToFit (g, sideBar(), { 19.0f * s, 159.0f * s, 13.0f * s, 46.0f * s }, metal);
    // Each arm slides along its own diagonal. With P = 2 and Q = 1 the left one moves 3 right and
    // 3 down, the right one 1 right and 1 up: excursion drives them in opposite vertical
    // directions, width pushes both down.
    fillToFit (g, driveArm (false), { 108.0f * s + P + Q, 82.0f * s + P + Q, 80.0f * s, 80.0f * s }, metal);
    fillToFit (g, driveArm (true), { 200.0f * s + P - Q, 82.0f * s - P + Q, 80.0f * s, 80.0f * s }, metal);
    fillToFit (g, lacquerStrip(), { 0.0f, 185.5f * s, 382.0f * s, 38.0f * s }, lacquer);
    fillToFit (g, coil (false), { 126.0f * s, 26.0f * s, 31.0f * s, 104.0f * s }, juce::Colours::white);
    fillToFit (g, coil (true), { 231.0f * s, 26.0f * s, 31.0f * s, 104.0f * s }, juce::Colours::white);

    g.setColour (lacquer);
    const auto r4 = (float) r (4.0f);
    g.fillRoundedRectangle ((float) r (49.0f), (float) r (23.0f), (float) r (80.0f), (float) r (28.0f), r4);
    g.fillRoundedRectangle ((float) r (260.0f), (float) r (23.0f), (float) r (80.0f), (float) r (28.0f), r4);

    // The left amplifier drives the right channel and is wired the other way round.
    g.setColour (labelColour);
    g.setFont (TypefaceStore::getBoldFont (15.5f * s));
    g.drawSingleLineText ("LACQUER", r (268.0f), r (205.0f));
    g.drawSingleLineText ("AMP. R", r (63.0f), r (41.0f));
    g.drawSingleLineText ("AMP. L", r (285.0f), r (41.0f));
    g.setFont (TypefaceStore::getBoldFont (18.0f * s));
    const auto centred = juce::Justification::horizontallyCentred;
    g.drawSingleLineText ("+", r (119.0f), r (35.0f), centred);
    g.drawSingleLineText ("-", r (119.0f), r (48.0f), centred);
    g.drawSingleLineText ("-", r (270.0f), r (35.0f), centred);
    g.drawSingleLineText ("+", r (270.0f), r (48.0f), centred);

    g.setColour (carriageColour);
    g.fillRoundedRectangle (173.0f * s + P, 138.0f * s, 42.0f * s, 28.0f * s, 16.0f * s);
    // Squares off the lower corners of the rounded carriage: both shapes end at y 166. The
    // carriage follows P but not Q.
    g.fillRect (173.0f * s + P, 153.0f * s, 42.0f * s, 13.0f * s);

    juce::Path tip;
    tip.addTriangle (173.0f * s, 165.0f * s, 215.0f * s, 165.0f * s, 194.0f * s, 186.0f * s);

    if (trail.isValid())
    {
        const auto area = trailArea();
        // Enlarges the tip by a tenth about the middle of its upper edge, then moves it into the
        // image's own coordinates. At rest its point reaches y 188.1, just inside the trail that
        // begins at 187; the part above is clipped away.
        const auto mark = juce::AffineTransform::scale (1.1f, 1.1f, 194.0f * s, 165.0f * s)
                              .translated (P - area.getX(), Q - area.getY());
        {
            // The inner scope ends this drawing context before the image is drawn below.
            juce::Graphics trailGraphics (trail);
            trailGraphics.setColour (trailColour);
            trailGraphics.fillPath (tip, mark);
        }
        g.drawImageTransformed (trail, juce::AffineTransform::translation (area.getX(), area.getY()));
    }

    g.setColour (tipColour);
    g.fillPath (tip, juce::AffineTransform::translation (P, Q));
}
