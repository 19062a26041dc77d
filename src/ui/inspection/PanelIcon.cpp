/*
 * Draws one of four line icons, picked by `iconKind`, from coordinates in design units multiplied
 * by the scale. For each colour, `paint` collects segments and arrows in a `Strokes` object and
 * fills them as one path. Later fills cover earlier ones, so the order of the drawing steps
 * decides which lines stay visible. Dashed guide lines bypass `Strokes` and go straight to the
 * graphics context.
 */
#include "ui/inspection/PanelIcon.h"

namespace
{
const juce::Colour dark { 0xff444444 };
const juce::Colour middle { 0xff606060 };
const juce::Colour light { 0xffeaeaea };

/** Lines and arrows of one colour, collected into one path at the icon's scale. */
class Strokes
{
public:
    explicit Strokes (float scale) : s (scale), thickness (1.2f * scale) {}

    /** A point given in design units. */
    juce::Point<float> at (float x, float y) const { return { x * s, y * s }; }

    /** Segments from point to point along `points` (in pixels). */
    Strokes& polyline (std::initializer_list<juce::Point<float>> points)
    {
        // Stops at the last point but one, so n points give n - 1 segments and a single point adds
        // nothing.
        for (auto p = points.begin(); p + 1 < points.end(); ++p)
            segment (*p, *(p + 1));
        return *this;
    }

    Strokes& segment (juce::Point<float> a, juce::Point<float> b)
    {
        // Adds the line's outline as a closed shape, which is why the path is filled later and not
        // stroked.
        path.addLineSegment ({ a, b }, thickness);
        return *this;
    }

    Strokes& arrow (juce::Point<float> from, juce::Point<float> to)
    {
        // The head is 5.5 units wide; its length of 7 units is rounded to whole pixels.
        path.addArrow ({ from, to }, thickness, 5.5f * s, (float) rounded (7.0f));
        return *this;
    }

    void fill (juce::Graphics& g, juce::Colour colour) const
    {
        // The path is kept after filling, so another colour needs a new `Strokes`, or the earlier
        // lines would be painted over in it.
        g.setColour (colour);
        g.fillPath (path);
    }

    /** R(k): k design units in whole pixels, rounded. */
    int rounded (float k) const { return ScalableComp::scaledLength (k, s); }

private:
    float s, thickness;
    juce::Path path;
};

void dashedLine (juce::Graphics& g, float scale, juce::Point<float> from, juce::Point<float> to, float on, float off)
{
    // The dash lengths are in pixels and do not follow the scale; only the line's thickness does.
    const float pattern[] = { on, off };
    g.setColour (middle);
    g.drawDashedLine ({ from, to }, pattern, 2, 1.2f * scale);
}
} // namespace

void PanelIcon::paint (juce::Graphics& g)
{
    if (iconKind < 0 || iconKind > 3)
        return;

    const auto s = scale;
    const auto strokes = [s] { return Strokes (s); };
    const auto R = [this] (float k) { return (float) scaled (k); };
    // Horizontal centre for kinds 1 and 2, half a pixel past 36 units: 36.5 at scale 1.
    const auto c = 36.0f * s + 0.5f;

    switch (iconKind)
    {
        case 0:  // three V-shaped groove profiles shifted sideways, and the swing both ways
        {
            // The shift `a` moves the whole V: 12 puts its bottom at x = 43, 4 at x = 35. The
            // light profile comes last, so the darker ones show only where they stick out from
            // under it.
            const std::pair<float, juce::Colour> profiles[] = { { 12.0f, dark }, { 8.0f, middle }, { 4.0f, light } };
            for (const auto& [a, colour] : profiles)
            {
                auto p = strokes();
                p.polyline ({ p.at (0, 16.5f), p.at (16 + a, 16.5f), p.at (31 + a, 31.5f), p.at (46 + a, 16.5f), p.at (74, 16.5f) })
                    .fill (g, colour);
            }
            auto arrows = strokes();
            arrows.arrow (arrows.at (19, 26), { 5.0f * s, R (26) }).arrow (arrows.at (49, 26), { 70.0f * s, R (26) }).fill (g, light);
            break;
        }
        case 1:  // three nested V profiles, and the widening outwards
        {
            // `b` moves each upper edge outwards and the bottom down by the same amount, which
            // keeps the walls at 45 degrees. With 8 the V runs from 13 to 59 with its bottom at
            // 39.5; with 0, from 21 to 51 with its bottom at 31.5.
            const std::pair<float, juce::Colour> profiles[] = { { 8.0f, dark }, { 4.0f, middle }, { 0.0f, light } };
            for (const auto& [b, colour] : profiles)
            {
                auto p = strokes();
                p.polyline ({ p.at (0, 16.5f), p.at (21 - b, 16.5f), p.at (36, 31.5f + b), p.at (51 + b, 16.5f), p.at (74, 16.5f) })
                    .fill (g, colour);
            }
            strokes()
                .arrow ({ c - 12.5f * s, 28.5f * s }, { c - 22.5f * s, 38.5f * s })
                .arrow ({ c + 12.5f * s, 28.5f * s }, { c + 22.5f * s, R (38.5f) })
                .fill (g, light);
            break;
        }
        case 2:  // a zig-zag of growing swing, crossed by its slope
        {
            // This line extends the zig-zag's widest stroke, from (c + 13, 26) to (c - 7, 29.2),
            // to both sides. It is drawn first so that the solid stroke covers the dashes between
            // those points.
            dashedLine (g, s, { c + 32.0f * s, 22.8f * s }, { c - 27.0f * s, 32.4f * s }, 4.0f, 2.0f);
            strokes()
                .polyline ({ { c, 10.0f * s }, { c, 15.0f * s }, { c - 3.0f * s, 16.4f * s }, { c + 5.0f * s, 19.6f * s },
                             { c - 7.0f * s, 22.8f * s }, { c + 13.0f * s, 26.0f * s }, { c - 7.0f * s, 29.2f * s },
                             { c + 5.0f * s, 32.4f * s }, { c - 3.0f * s, 35.6f * s }, { c + 2.0f * s, 38.8f * s },
                             { c, 42.0f * s }, { c, 47.0f * s } })
                .fill (g, light);
            break;
        }
        case 3:  // two V grooves with the land between them
        {
            constexpr float top = 28.5f, bottom = 38.5f;  // the disc's surface and the grooves' bottoms
            auto grooves = strokes();
            // Each V is 20 units wide and 10 deep, from 5 to 25 and from 48 to 68, which leaves 23
            // units of land.
            grooves.segment (grooves.at (0, top), grooves.at (5, top))
                .segment (grooves.at (5, top), grooves.at (15, bottom))
                .segment (grooves.at (15, bottom), grooves.at (25, top))
                .segment (grooves.at (25, top), { R (48), top * s })
                .segment (grooves.at (48, top), grooves.at (58, bottom))
                .segment (grooves.at (58, bottom), grooves.at (68, top))
                .segment (grooves.at (68, top), grooves.at (74, top))
                .fill (g, light);
            // The two dashed lines rise from the land's ends and mark the span that the arrows
            // below point out to.
            dashedLine (g, s, { 24.5f * s, 11.0f * s }, { 24.5f * s, top * s }, 2.0f, 2.0f);
            dashedLine (g, s, { 48.5f * s, 11.0f * s }, { 48.5f * s, top * s }, 2.0f, 2.0f);
            auto arrows = strokes();
            arrows.arrow (arrows.at (38, 16.5f), { R (26), 16.5f * s }).arrow (arrows.at (38, 16.5f), { R (48), 16.5f * s }).fill (g, light);
            break;
        }
        default: break;
    }
}
