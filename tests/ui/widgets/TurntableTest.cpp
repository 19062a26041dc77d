/*
 * Checks where the turntable widget draws its disc, label, marker and star, when it repaints, and
 * whether its kept surface picture matches a fresh drawing. Most tests set fields or call setters
 * on the disc, record a paint as a list of fills in paint order, pick some out by kind or colour,
 * and compare their bounds with getScaledBounds. Others compare rendered pixels or the areas a
 * repaint probe collects. The last test writes a contact sheet for viewing by eye.
 */
#include "support/GuiSnapshot.h"
#include "support/RecordingGraphics.h"
#include "support/RepaintProbe.h"
#include "ui/widgets/Turntable.h"

#include <cmath>

using Kind = testsupport::RecordedFill::Kind;
using testsupport::RecordedFill;

namespace
{
constexpr float tolerance = 1.0e-3f;

// Compares the four values separately, so a failure names the one that is off. Failures are
// reported at a line in here, so callers that loop set a SCOPED_TRACE first.
void expectRect (juce::Rectangle<float> actual, juce::Rectangle<float> expected, float within = tolerance)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), within);
    EXPECT_NEAR (actual.getY(), expected.getY(), within);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), within);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), within);
}

/** A turntable of the editor's design size at scale 1, on screen as far as its layers can tell. */
struct TurntableAt449x101 : ::testing::Test
{
    TurntableAt449x101()
    {
        turntable.setSize (449, 101);
        turntable.setVisible (true);
    }

    /** What a paint of the disc draws. The first paint after a change of what the surface shows
        draws it; later ones copy the surface's kept picture, as an image. */
    std::vector<RecordedFill> paintDisc() { return testsupport::recordPaint (disc).fills; }

    static std::vector<RecordedFill> ofKind (const std::vector<RecordedFill>& fills, Kind kind)
    {
        std::vector<RecordedFill> result;
        for (const auto& f : fills)
            if (f.kind == kind)
                result.push_back (f);
        return result;
    }

    static std::vector<RecordedFill> inColour (const std::vector<RecordedFill>& fills, juce::Colour colour)
    {
        std::vector<RecordedFill> result;
        for (const auto& f : fills)
            if (f.isColour (colour))
                result.push_back (f);
        return result;
    }

    /** Where the smooth texture of the uncut part lands: the third image the disc draws. */
    static juce::Rectangle<float> uncutArea (const std::vector<RecordedFill>& fills)
    {
        // With fewer than three images the empty rectangle makes the caller's comparison fail
        // instead of indexing past the end. Changing the number or order of images drawn before
        // the smooth texture shifts this index.
        const auto images = ofKind (fills, Kind::image);
        return images.size() >= 3 ? images[2].bounds : juce::Rectangle<float>();
    }

    Turntable turntable;
    // Refers into turntable, so it has to stay declared after it: members are initialised in
    // declaration order.
    TurntableDisc& disc = turntable.disc;
};

/** Brightness of a pixel, 0..765. */
int brightness (const juce::Image& image, int x, int y)
{
    const auto c = image.getPixelAt (x, y);
    return c.getRed() + c.getGreen() + c.getBlue();
}
} // namespace

// Pins the layout as shares of the 449 × 101 size: the lift is 0.13 × 101 = 13.13, the area starts
// at 0.16 × 101 = 16.16 and is 0.84 × 101 = 84.84 high.
TEST_F (TurntableAt449x101, GeometryOfTheDiscArea)
{
    EXPECT_NEAR (disc.lift, 13.13f, tolerance);
    expectRect (disc.area, { 0.0f, 16.16f, 449.0f, 84.84f });

    // 154.2 is half the reference diameter, so the ellipse is half as large as the area in both
    // directions, 449 / 2 = 224.5 by 84.84 / 2 = 42.42, about the same centre.
    const auto half = disc.getScaledBounds (154.2f, 0.0f);
    EXPECT_NEAR (half.getWidth(), 224.5f, tolerance);
    EXPECT_NEAR (half.getHeight(), 42.42f, tolerance);
    EXPECT_NEAR (half.getCentreX(), disc.area.getCentreX(), tolerance);
    EXPECT_NEAR (half.getCentreY(), disc.area.getCentreY(), tolerance);

    // The second argument is added to y, so a negative value raises the ellipse: here by 4.5 +
    // 13.13 = 17.63, with the size unchanged.
    const auto lifted = disc.getScaledBounds (154.2f, -4.5f - disc.lift);
    EXPECT_NEAR (half.getY() - lifted.getY(), 17.63f, tolerance);
    EXPECT_NEAR (lifted.getWidth(), half.getWidth(), tolerance);

    disc.referenceDiameter = 0.0f;  // nothing divides by it
    const auto degenerate = disc.getScaledBounds (100.0f, 0.0f);
    EXPECT_TRUE (std::isfinite (degenerate.getX()) && std::isfinite (degenerate.getWidth()));
}

TEST_F (TurntableAt449x101, DiscSizeSetsTheLabelAndShrinksAboutTheCentre)
{
    const struct { float ratio, labelDiameter; } cases[] = { { 7.0f / 12.0f, 90.0f }, { 10.0f / 12.0f, 100.0f }, { 1.0f, 100.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ratio);
        disc.discSizeRatio = c.ratio;
        const auto fills = paintDisc();

        const auto rings = inColour (fills, disc.labelRingColour);
        ASSERT_EQ (rings.size(), 1u);
        expectRect (rings[0].bounds, disc.getScaledBounds (c.labelDiameter, -4.0f - disc.lift), 0.01f);

        // The disc's edge: `area` scaled by the ratio about its centre, lifted.
        const auto edge = fills.front().bounds;
        const auto centre = disc.area.getCentre();
        // At 7/12 the edge is 449 × 7/12 = 261.9 wide and 84.84 × 7/12 = 49.5 high. It is the
        // first fill because the rest of the disc is painted over it.
        EXPECT_NEAR (edge.getWidth(), 449.0f * c.ratio, 0.01f);
        EXPECT_NEAR (edge.getHeight(), 84.84f * c.ratio, 0.01f);
        EXPECT_NEAR (edge.getCentreX(), centre.x, 0.01f);
        EXPECT_NEAR (edge.getCentreY(), centre.y - 2.0f - disc.lift, 0.01f);
    }
}

TEST_F (TurntableAt449x101, UsedFractionSetsTheCutPartOfTheProgrammeArea)
{
    const auto surfaceLift = -3.7f - disc.lift;
    const auto middle = disc.outerDiameter - 0.5f * (disc.outerDiameter - disc.innerDiameter);
    // 0 and 1.7 expect the same diameter, so the bounds alone cannot tell them apart; the label's
    // colour does. 1.7 also shows that the cut stops at the inner diameter instead of running on
    // into the label.
    const struct { float used, progressDiameter; bool overfull; } cases[] = {
        { 0.0f, disc.innerDiameter, false },
        { 0.5f, middle, false },
        { 1.7f, disc.innerDiameter, true },
    };
    disc.positionValid = true;  // the marker in orange, apart from the pink of an over-full label
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.used);
        disc.usedFraction = c.used;
        const auto fills = paintDisc();
        expectRect (uncutArea (fills), disc.getScaledBounds (c.progressDiameter, surfaceLift), 0.01f);
        EXPECT_EQ (inColour (fills, juce::Colour (0xfffe8fb5)).size(), c.overfull ? 1u : 0u);
        EXPECT_EQ (inColour (fills, juce::Colour (0xff444444)).size(), c.overfull ? 0u : 1u);
    }

    // Half used: grooves (lighter) in the outer half of the radius range, smooth black inside.
    disc.usedFraction = 0.5f;
    const auto image = testsupport::snapshot (disc);
    const auto centre = disc.area.getCentre().translated (0.0f, surfaceLift);
    // Turns a diameter into the x of its right-hand point. With a reference of 308.4, a diameter
    // of 158.4 gives 224.5 + 0.5 × 158.4 / 308.4 × 449 = 339.8, so pixel 340.
    const auto xAt = [&] (float diameter) { return juce::roundToInt (centre.x + 0.5f * diameter / disc.referenceDiameter * 449.0f); };
    const auto y = juce::roundToInt (centre.y);
    // Both samples lie in the middle of their zone, away from its borders. The inner zone is taken
    // to end at 110 because the label reaches out to 100.
    EXPECT_GT (brightness (image, xAt (0.5f * (middle + disc.outerDiameter)), y), brightness (image, xAt (0.5f * (middle + 110.0f)), y) + 30);
}

TEST_F (TurntableAt449x101, BandsInTheCutPartWithTheCurrentOneGlowing)
{
    disc.usedFraction = 0.5f;  // cut down to 206.825 mm
    // Set by hand because setMarkBands and setPosition run before any paint here, and whether a
    // band counts depends on how far the disc is cut.
    disc.progressDiameter = disc.getProgressDiameter();
    // Entries at the same index are the outer and inner end of one band. The third, 230 to 200,
    // reaches below 206.825 and so drops out as a whole, even for position 215, which is above the
    // cut.
    disc.setMarkBands ({ 290.0f, 260.0f, 230.0f }, { 270.0f, 240.0f, 200.0f });
    const auto surfaceLift = -3.7f - disc.lift;
    const auto glow = juce::Colour (0xfffecb8f);

    const struct { float position; int band; int glowPasses; float glowOuter; } cases[] = {
        { 250.0f, 1, 4, 260.0f },  // inside the second band
        { 280.0f, 0, 4, 290.0f },  // inside the first
        { 215.0f, -1, 0, 0.0f },   // inside the third, which lies below the cut and is not drawn
        { 265.0f, -1, 0, 0.0f },   // between two bands
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        disc.setPosition (c.position, false);
        EXPECT_EQ (disc.currentBand, c.band);

        const auto fills = paintDisc();
        std::vector<RecordedFill> glowing;
        for (const auto& f : fills)
            if (f.fill.isColour() && f.fill.colour.withAlpha ((juce::uint8) 0xff) == glow && f.kind == Kind::path)
                glowing.push_back (f);
        // Has to be fatal: the loop below indexes alphas, which holds four entries.
        ASSERT_EQ ((int) glowing.size(), c.glowPasses);

        const juce::uint8 alphas[] = { 0x66, 0x33, 0x33, 0x1a };
        for (size_t pass = 0; pass < glowing.size(); ++pass)
        {
            EXPECT_EQ (glowing[pass].fill.colour.getAlpha(), alphas[pass]);
            // Each pass is drawn one pixel higher than the one before, so the fourth lies 3 pixels
            // above the surface.
            expectRect (glowing[pass].bounds, disc.getScaledBounds (c.glowOuter, surfaceLift - (float) pass), 0.1f);
        }

        const auto others = inColour (fills, juce::Colour (0xaa202020));
        ASSERT_EQ (others.size(), 1u);
        // The other bands' path reaches out to the outermost drawn band that is not glowing.
        const auto outermostOther = c.band == 0 ? 260.0f : 290.0f;
        expectRect (others[0].bounds, disc.getScaledBounds (outermostOther, surfaceLift), 0.1f);
    }
}

TEST_F (TurntableAt449x101, BandArraysOfDifferentLengths)
{
    disc.progressDiameter = 150.0f;
    disc.setMarkBands ({ 290.0f, 260.0f, 230.0f }, { 270.0f });  // the last two have no inner end
    // 250 and 220 would fall within the second and third band if a missing inner end were read as
    // zero.
    for (const auto position : { 250.0f, 220.0f, 0.0f })
    {
        disc.setPosition (position, true);
        EXPECT_EQ (disc.currentBand, -1);
    }
    disc.setPosition (280.0f, false);
    EXPECT_EQ (disc.currentBand, 0);
    const auto fills = paintDisc();
    EXPECT_TRUE (inColour (fills, juce::Colour (0xaa202020)).empty()) << "bands without an inner end are not drawn";
    EXPECT_EQ (inColour (fills, juce::Colour (0x66fecb8f)).size(), 1u);

    disc.setMarkBands ({ 290.0f }, { 270.0f, 240.0f, 200.0f });  // extra inner ends are ignored
    disc.setPosition (250.0f, true);
    EXPECT_EQ (disc.currentBand, -1);

    disc.setSize (0, 0);
    disc.setPosition (250.0f, true);
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    disc.paint (g);  // a zero-sized disc draws empty ellipses
    EXPECT_TRUE (std::isfinite (disc.markerPoint.x) && std::isfinite (disc.markerPoint.y));
}

TEST_F (TurntableAt449x101, PositionRepaintsOnlyTheMarkerUnlessTheBandChanges)
{
    disc.setMarkBands ({ 290.0f, 260.0f }, { 270.0f, 240.0f });
    disc.setPosition (250.0f, true);
    auto& probe = testsupport::RepaintProbe::attach (disc);

    disc.setPosition (250.0f, false);
    EXPECT_TRUE (probe.areas.empty()) << "an unchanged position repaints nothing";

    const auto markerBox = [&] (float diameter)
    {
        // The marker stands at the right end of the ellipse for the clamped diameter, 4.5 above
        // the lift. For 250 that is about (406.5, 40.95), so the 10 × 36 box rounds to 401 to 411
        // across and 23 to 59 down.
        const auto b = disc.getScaledBounds (disc.clampToProgrammeArea (diameter), -4.5f - disc.lift);
        return juce::Rectangle<float> (10.0f, 36.0f).withCentre ({ b.getRight(), b.getCentreY() });
    };

    disc.setPosition (250.0f, true);
    ASSERT_EQ (probe.areas.size(), 2u) << "forced: the marker is placed again";
    EXPECT_EQ (probe.wholeRepaints, 0);

    probe.clear();
    disc.setPosition (245.0f, false);
    ASSERT_EQ (probe.areas.size(), 2u);
    // The old place is repainted first, then the new one. 245 is still within 260 to 240, so the
    // same band keeps its glow and these two boxes are enough.
    EXPECT_EQ (probe.areas[0], markerBox (250.0f).toNearestIntEdges());
    EXPECT_EQ (probe.areas[1], markerBox (245.0f).toNearestIntEdges());
    const auto tip = disc.getScaledBounds (245.0f, -4.5f - disc.lift);
    EXPECT_NEAR (disc.markerPoint.x, tip.getRight(), tolerance);
    EXPECT_NEAR (disc.markerPoint.y, tip.getCentreY(), tolerance);

    probe.clear();
    disc.setPosition (265.0f, false);  // into the gap between the bands
    EXPECT_EQ (disc.currentBand, -1);
    // Leaving the band switches off its glow, which is part of the surface, so one repaint of the
    // whole disc takes the place of the two boxes.
    EXPECT_EQ (probe.areas, std::vector<juce::Rectangle<int>> { disc.getLocalBounds() });

    probe.clear();
    disc.setPosition (400.0f, false);  // beyond the programme area: the marker stands at its outer end
    // Only the drawn marker is clamped; position keeps the 400 it was given. The lift moves y
    // alone, so an offset of 0 will do for comparing x.
    EXPECT_NEAR (disc.markerPoint.x, disc.getScaledBounds (disc.outerDiameter, 0.0f).getRight(), tolerance);
    EXPECT_EQ (disc.position, 400.0f);

    probe.clear();
    disc.setMarkBands ({ 290.0f, 260.0f }, { 270.0f, 240.0f });
    EXPECT_TRUE (probe.areas.empty()) << "the same bands change nothing";
    disc.setPosition (250.0f, false);
    disc.setMarkBands ({ 290.0f }, { 270.0f });
    EXPECT_EQ (disc.currentBand, -1);
    EXPECT_EQ (probe.areas.back(), disc.getLocalBounds());
}

TEST_F (TurntableAt449x101, ScaleReplacesTheMarker)
{
    disc.setPosition (250.0f, false);
    // 1.5 × 449 = 673.5 and 1.5 × 101 = 151.5, both rounded up. No setPosition follows, so
    // resizing and scaling must place the marker again by themselves.
    turntable.setSize (674, 152);
    turntable.setScale (1.5f);
    const auto tip = disc.getScaledBounds (250.0f, -4.5f - disc.lift);
    EXPECT_NEAR (disc.markerPoint.x, tip.getRight(), tolerance);
    EXPECT_NEAR (disc.markerPoint.y, tip.getCentreY(), tolerance);
    EXPECT_EQ (turntable.background.getScale(), 1.5f);
    EXPECT_EQ (turntable.pin.getScale(), 1.5f);

    // The pin is 6 × 15 design units: 9 wide at 1.5.
    const auto fills = paintDisc();
    const auto pins = inColour (fills, disc.markerColourOutside);
    ASSERT_EQ (pins.size(), 1u);
    EXPECT_NEAR (pins[0].bounds.getWidth(), 9.0f, 0.01f);
    EXPECT_NEAR (pins[0].bounds.getBottom(), disc.markerPoint.y, 0.01f);
}

TEST_F (TurntableAt449x101, StarTurnsAgainstTheRotationInPerspective)
{
    for (const auto rotation : { 0.0f, 90.0f })
    {
        SCOPED_TRACE (rotation);
        disc.rotation = rotation;
        const auto stars = inColour (paintDisc(), disc.starColour);
        ASSERT_EQ (stars.size(), 1u);

        std::vector<juce::Point<float>> points;
        // Collects the outline's corners. A closing element has no point of its own and would add
        // a ninth entry.
        for (juce::Path::Iterator it (stars[0].path); it.next();)
            if (it.elementType != juce::Path::Iterator::closePath)
                points.push_back ({ it.x1, it.y1 });
        ASSERT_EQ (points.size(), 8u);

        const auto c = disc.starArea.getCentre();
        const auto radius = 0.455f * disc.starArea.getWidth();
        const auto squash = disc.starArea.getHeight() / disc.starArea.getWidth();
        for (int tip = 0; tip < 4; ++tip)
        {
            // Clockwise from straight up on screen; the rotation turns the other way.
            const auto angle = 0.88496f + (float) tip * juce::MathConstants<float>::halfPi - juce::degreesToRadians (rotation);
            // Even indices hold the tips. The first stands at 0.88496 rad, 50.7 degrees, up and to
            // the right; a rotation of 90 takes it to -39.3, up and to the left.
            EXPECT_NEAR (points[(size_t) tip * 2].x, c.x + radius * std::sin (angle), 0.01f);
            EXPECT_NEAR (points[(size_t) tip * 2].y, c.y - radius * std::cos (angle) * squash, 0.01f);
        }
    }
}

TEST (Turntable, TheDiscSurfaceIsKeptWhileOnlyTheStarAndTheMarkerMove)
{
    struct Step
    {
        const char* change;
        std::function<void (Turntable&)> apply;
        bool surfaceAnew;
    };
    const auto used = [] (float fraction)
    {
        return [fraction] (Turntable& t)
        {
            t.disc.usedFraction = fraction;
            t.disc.progressDiameter = t.disc.getProgressDiameter();
        };
    };
    // The steps add up, so their order matters: the over-full ring colour changes after the side
    // has become over-full, and "marker back" returns to a surface last shown two steps earlier.
    const Step steps[] = {
        { "bands", [] (Turntable& t) { t.disc.setMarkBands ({ 290.0f, 260.0f }, { 270.0f, 240.0f }); }, true },
        { "turning", [] (Turntable& t) { t.disc.rotation = 120.0f; }, false },
        { "marker inside its band", [] (Turntable& t) { t.disc.setPosition (252.0f, false); }, false },
        { "marker into the other band", [] (Turntable& t) { t.disc.setPosition (280.0f, false); }, true },
        { "marker back", [] (Turntable& t) { t.disc.setPosition (252.0f, false); }, false },  // its picture is still kept
        { "cut further", used (0.4f), true },
        { "over-full", used (1.2f), true },
        { "other bands", [] (Turntable& t) { t.disc.setMarkBands ({ 290.0f }, { 250.0f }); }, true },
        { "disc size", [] (Turntable& t) { t.disc.discSizeRatio = 10.0f / 12.0f; }, true },
        { "programme area", [] (Turntable& t) { t.disc.innerDiameter = 110.0f; t.disc.outerDiameter = 240.0f; }, true },
        { "label colour", [] (Turntable& t) { t.disc.labelRingColourOverfull = juce::Colours::red; }, true },
        { "size", [] (Turntable& t) { t.setSize (674, 152); t.setScale (1.5f); }, true },
    };
    const auto setUp = [] (Turntable& t)
    {
        t.setVisible (true);
        t.setSize (449, 101);
        t.disc.positionValid = true;
        t.disc.setPosition (250.0f, true);
    };

    Turntable kept;
    setUp (kept);
    std::vector<const Step*> applied;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.change);
        step.apply (kept);
        applied.push_back (&step);
        testsupport::snapshot (kept.disc, 2.0f);  // a state seen for the first time is drawn straight
        // Counted after that first drawing, so the difference covers the next two snapshots. A
        // changed surface may add one redraw, not two: the second snapshot has to reuse the
        // picture.
        const int before = kept.disc.getSurfaceRedrawCount();
        const auto picture = testsupport::snapshot (kept.disc, 2.0f);
        const auto again = testsupport::snapshot (kept.disc, 2.0f);
        EXPECT_EQ (kept.disc.getSurfaceRedrawCount() - before, step.surfaceAnew ? 1 : 0);
        EXPECT_TRUE (testsupport::imagesEqual (picture, again));

        Turntable fresh;
        setUp (fresh);
        for (const auto* done : applied)
            done->apply (fresh);
        // A new turntable given the same steps sees this state for the first time and draws it
        // straight, so equality shows that the copied picture is neither stale nor shifted.
        EXPECT_TRUE (testsupport::imagesEqual (picture, testsupport::snapshot (fresh.disc, 2.0f)));
    }
}

TEST (Turntable, TheSpindleLayerCoversTheSpindleAloneAndDrawsAsOverTheWholeTurntable)
{
    for (const auto scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        const auto make = [scale] (Turntable& t)
        {
            t.setVisible (true);
            t.setSize (juce::roundToInt (449.0f * scale), juce::roundToInt (101.0f * scale));
            t.setScale (scale);
        };
        Turntable small, whole;
        make (small);
        make (whole);
        whole.pin.setBounds (whole.getLocalBounds());  // the spindle's layer over the whole turntable

        const auto pin = small.pin.getBounds();
        EXPECT_LT (pin.getWidth() * pin.getHeight(), small.getWidth() * small.getHeight() / 100);
        // A point on the middle axis, 6 pixels above 0.45 of the height: (224, 39) at scale 1. It
        // catches a layer that is small enough but in the wrong place.
        EXPECT_TRUE (pin.contains (juce::Point<int> (small.getWidth() / 2, juce::roundToInt (0.45f * (float) small.getHeight()) - 6)));
        // Holds only if the spindle is placed by the turntable's geometry, not by its layer's
        // bounds, and if the small bounds cut nothing off.
        EXPECT_TRUE (testsupport::imagesEqual (testsupport::snapshot (small, 2.0f), testsupport::snapshot (whole, 2.0f)));
    }
}

TEST_F (TurntableAt449x101, LayersDrawOnlyWhileShown)
{
    turntable.setVisible (false);
    EXPECT_TRUE (paintDisc().empty());
    EXPECT_TRUE (testsupport::recordPaint (turntable.background).fills.empty());
    turntable.setVisible (true);
    EXPECT_FALSE (testsupport::recordPaint (turntable.background).fills.empty());
    // Both start as true, so the check cannot pass on values that were left unwritten.
    bool clicks = true, childClicks = true;
    turntable.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);
}

TEST (Turntable, ContactSheet)
{
    testsupport::ContactSheet sheet ({ 1.0f, 1.25f, 1.5f });
    // Builds a row's drawing function, which makes a new turntable for each scale, so rows and
    // scales share no state. setUp is captured by copy because the returned function outlives this
    // call.
    const auto picture = [] (std::function<void (TurntableDisc&)> setUp)
    {
        return [setUp] (float scale)
        {
            Turntable turntable;
            turntable.setVisible (true);
            turntable.setSize (juce::roundToInt (449.0f * scale), juce::roundToInt (101.0f * scale));
            turntable.setScale (scale);
            setUp (turntable.disc);
            // The set-up functions write fields directly, so derived state is worked out here:
            // first the progress diameter, which decides the bands that count, then the marker and
            // its band. Without forcing, setPosition would ignore the unchanged position.
            turntable.disc.progressDiameter = turntable.disc.getProgressDiameter();
            turntable.disc.setPosition (turntable.disc.position, true);
            return testsupport::snapshot (turntable);
        };
    };

    sheet.addRow ("12-inch, half cut, 3 bands, marker in the 2nd", picture ([] (TurntableDisc& d)
    {
        d.usedFraction = 0.5f;
        d.positionValid = true;
        d.rotation = 30.0f;
        d.bandOuterDiameters = { 286.0f, 254.0f, 226.0f };
        d.bandInnerDiameters = { 280.0f, 248.0f, 220.0f };
        d.position = 250.0f;
    }));
    sheet.addRow ("7-inch, a quarter cut", picture ([] (TurntableDisc& d)
    {
        d.discSizeRatio = 7.0f / 12.0f;
        d.innerDiameter = 106.0f;
        d.outerDiameter = 170.0f;
        d.usedFraction = 0.25f;
        d.positionValid = true;
        d.position = 160.0f;
    }));
    sheet.addRow ("12-inch, over-full, marker outside", picture ([] (TurntableDisc& d)
    {
        d.usedFraction = 1.3f;
        d.rotation = 75.0f;
        d.position = 100.0f;
    }));
    // Checks only that the file was written; the pictures themselves are not compared with
    // anything.
    EXPECT_TRUE (sheet.write().existsAsFile());
}
