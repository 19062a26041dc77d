#include "ui/widgets/AreaByAreaPainting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace
{
/** A child that draws what the editor's children draw, with alpha edges everywhere: a
    gradient, an arc, a text, and a half-transparent fill that blends with what lies below. */
struct Drawing : juce::Component
{
    juce::Colour colour;
    int paints = 0;

    explicit Drawing (juce::Colour c) : colour (c) {}

    void paint (juce::Graphics& g) override
    {
        ++paints;
        const auto area = getLocalBounds().toFloat();
        g.setGradientFill (juce::ColourGradient (colour, 0.0f, 0.0f, colour.withAlpha (0.3f), area.getWidth(), area.getHeight(), false));
        g.fillRoundedRectangle (area.reduced (1.5f), 5.0f);
        juce::Path ring;
        ring.addPieSegment (area.reduced (3.0f), 0.3f, 4.1f, 0.7f);
        g.setColour (juce::Colour (0x9040f0a0));
        g.fillPath (ring);
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.setFont (13.0f);
        g.drawText ("-12.3 dB", getLocalBounds(), juce::Justification::centred);
    }
};

/** A child that also draws a frame just outside its bounds, which shows where it paints
    unclipped. */
struct Overhanging : Drawing
{
    using Drawing::Drawing;

    void paint (juce::Graphics& g) override
    {
        Drawing::paint (g);
        g.setColour (juce::Colours::white);
        g.drawRect (getLocalBounds().expanded (2), 2);
    }
};

/** A page of overlapping children spread over its area: an opaque one at the bottom and one
    over others (which hides their part under it), half-transparent ones, one at reduced
    opacity (drawn through a layer) and an opaque one at reduced opacity, one nested in another
    and an opaque one nested in a transparent one, one moved by a transform, ones that paint
    unclipped (past their bounds, one of them moved) and one hidden. The page draws a frame and
    a band of its own under them and a line over them. */
struct Page : juce::Component
{
    Drawing base { juce::Colour (0xff303848) }, a { juce::Colour (0xc0e06020) }, b { juce::Colour (0x8020a0e0) },
        faded { juce::Colour (0xff80ff40) }, wide { juce::Colour (0x60ffffff) }, nested { juce::Colour (0xd0c040c0) },
        cover { juce::Colour (0xff204020) }, moved { juce::Colour (0xa0f0f040) }, hidden { juce::Colour (0xffff0000) },
        fadedCover { juce::Colour (0xff4060ff) }, holder { juce::Colour (0x40ffffff) }, inner { juce::Colour (0xff806040) };
    Overhanging unclipped { juce::Colour (0x90ff4080) }, movedUnclipped { juce::Colour (0x9040ff80) };

    Page()
    {
        setSize (600, 300);
        base.setOpaque (true);
        base.setBounds (400, 150, 150, 100);
        a.setBounds (0, 0, 250, 160);
        b.setBounds (150, 100, 300, 150);
        faded.setBounds (300, 0, 200, 200);
        faded.setAlpha (0.6f);
        wide.setBounds (0, 250, 600, 40); // reaches areas far apart
        nested.setBounds (20, 10, 60, 40);
        cover.setOpaque (true);
        cover.setBounds (120, 120, 90, 50);
        moved.setBounds (0, 0, 80, 60);
        moved.setTransform (juce::AffineTransform::scale (1.5f).translated (330.0f, 190.0f));
        unclipped.setBounds (480, 20, 100, 80);
        unclipped.setPaintingIsUnclipped (true);
        hidden.setBounds (0, 0, 600, 300);
        fadedCover.setOpaque (true);
        fadedCover.setAlpha (0.5f);
        fadedCover.setBounds (230, 125, 40, 30);
        holder.setBounds (520, 120, 60, 40);
        inner.setOpaque (true);
        inner.setBounds (5, 5, 30, 20);
        movedUnclipped.setBounds (0, 0, 50, 30);
        movedUnclipped.setTransform (juce::AffineTransform::translation (40.0f, 200.0f));
        movedUnclipped.setPaintingIsUnclipped (true);
        for (Drawing* child : { &base, &a, &b, &faded, &wide, &cover, &moved, static_cast<Drawing*> (&unclipped), &fadedCover, &holder,
                                static_cast<Drawing*> (&movedUnclipped) })
            addAndMakeVisible (child);
        addChildComponent (hidden);
        b.addAndMakeVisible (nested);
        holder.addAndMakeVisible (inner);
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colour (0x80a0a0a0));
        g.drawRect (getLocalBounds().reduced (2), 3);
        g.fillRect (0, 130, 600, 20); // also under the opaque children
    }

    void paintOverChildren (juce::Graphics& g) override
    {
        g.setColour (juce::Colour (0xc0ffff00));
        g.drawLine (0.0f, 0.0f, 600.0f, 300.0f, 2.0f);
    }

    int widePaints() const { return wide.paints; }
};

/** A window holding the page, which it paints as a child. */
struct Window : juce::Component
{
    Page page;

    explicit Window (bool byArea)
    {
        setSize (600, 300);
        addAndMakeVisible (page);
        if (byArea)
            layers::paintAreaByArea (page);
    }
};

/** The window painted through `clip` (in device pixels) at `scale` into a cleared window image,
    as a window paints the areas of a frame. */
juce::Image paintThrough (Window& window, const juce::RectangleList<int>& clip, float scale)
{
    juce::Image image (juce::Image::ARGB, (int) std::ceil (600.0f * scale), (int) std::ceil (300.0f * scale), true);
    juce::LowLevelGraphicsSoftwareRenderer renderer (image, {}, clip);
    juce::Graphics g (renderer);
    g.addTransform (juce::AffineTransform::scale (scale));
    window.paintEntireComponent (g, true);
    return image;
}

/** The largest difference of one channel of one pixel between two images of one size. */
int largestDifference (const juce::Image& x, const juce::Image& y)
{
    int largest = 0;
    for (int row = 0; row < x.getHeight(); ++row)
        for (int column = 0; column < x.getWidth(); ++column)
        {
            const auto p = x.getPixelAt (column, row), q = y.getPixelAt (column, row);
            largest = std::max ({ largest, std::abs (p.getAlpha() - q.getAlpha()), std::abs (p.getRed() - q.getRed()),
                                  std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) });
        }
    return largest;
}
} // namespace

// JUCE clamps a shape's edges that lie right of the clip it draws through to the last column's
// far side, which takes 1/256 of its cover from that column, and lays a transparency layer at
// that clip's bounds: painted group by group, a child's clip is its part of a group rather than
// of the whole region, so those edge columns may differ by a few levels. A pixel drawn twice or
// missed differs by far more. A region of one group is painted as JUCE paints it: the same
// pixels.
TEST (AreaByAreaPainting, DrawsThePixelsOfOnePaintOfTheWholeRegion)
{
    // Areas as a frame repaints them: small ones close together, others far apart, across
    // children's edges and the layered child. The corner of areas along the top and down the
    // right encloses one far from all of them, so their groups' bounds overlap.
    juce::RectangleList<int> scattered;
    for (const auto& area : { juce::Rectangle<int> (10, 10, 12, 9), { 70, 12, 15, 6 }, { 130, 8, 9, 14 }, { 190, 10, 20, 10 },
                              { 192, 70, 7, 12 }, { 188, 130, 14, 11 }, { 100, 120, 10, 10 }, { 290, 40, 30, 70 },
                              { 430, 140, 40, 30 }, { 300, 270, 60, 10 }, { 550, 260, 30, 20 }, { 5, 200, 120, 60 } })
        scattered.add (area);

    juce::RectangleList<int> oneGroup;
    for (const auto& area : { juce::Rectangle<int> (20, 20, 350, 200), { 380, 180, 60, 50 }, { 450, 40, 100, 30 } })
        oneGroup.add (area);

    struct Case
    {
        const char* name;
        float scale;
        juce::RectangleList<int> clip;
        int largestLevelDifference;
    };
    const Case cases[] = {
        { "scattered areas", 1.0f, scattered, 4 },
        { "scattered areas on a display of one and a half pixels per point", 1.5f, scattered, 4 },
        { "scattered areas on a display of two pixels per point", 2.0f, scattered, 4 },
        { "a single area", 1.0f, juce::RectangleList<int> ({ 20, 20, 350, 200 }), 0 },
        { "nearby areas of one group", 1.0f, oneGroup, 0 },
        { "nearby areas of one group on a display of one and a half pixels per point", 1.5f, oneGroup, 0 },
        { "the whole page", 1.0f, juce::RectangleList<int> ({ 0, 0, 600, 300 }), 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Window plain (false), byArea (true);
        EXPECT_LE (largestDifference (paintThrough (plain, c.clip, c.scale), paintThrough (byArea, c.clip, c.scale)),
                   c.largestLevelDifference);
    }
}

TEST (AreaByAreaPainting, PaintsGroupsOfNearbyAreasApart)
{
    // Two areas far apart on the wide child, two close together on it: the far pair is painted
    // in two passes, the close pair in one.
    Window far (true), near (true);
    juce::RectangleList<int> farAreas, nearAreas;
    farAreas.add ({ 2, 260, 10, 10 });
    farAreas.add ({ 500, 260, 10, 10 });
    nearAreas.add ({ 2, 260, 10, 10 });
    nearAreas.add ({ 40, 260, 10, 10 });

    paintThrough (far, farAreas, 1.0f);
    paintThrough (near, nearAreas, 1.0f);

    EXPECT_EQ (far.page.widePaints(), 2);
    EXPECT_EQ (near.page.widePaints(), 1);
}

// A child whose paint deletes a sibling above it: the groups after it no longer reach the
// deleted child (a sanitizer build reports any use of it), as JUCE's own painting would not.
TEST (AreaByAreaPainting, TakesUpAChildDeletedWhileThePagePaints)
{
    struct Deleter : Drawing
    {
        using Drawing::Drawing;
        std::unique_ptr<Drawing> victim;
        void paint (juce::Graphics& g) override
        {
            Drawing::paint (g);
            victim.reset();
        }
    };
    Window window (true);
    Deleter deleter { juce::Colour (0x80ff8000) };
    deleter.setBounds (0, 0, 600, 30);
    window.page.addAndMakeVisible (deleter);
    deleter.victim = std::make_unique<Drawing> (juce::Colour (0xff00ff00));
    deleter.victim->setBounds (500, 0, 80, 30);
    window.page.addAndMakeVisible (*deleter.victim);
    const int childrenBefore = window.page.getNumChildComponents();

    juce::RectangleList<int> farApart;
    farApart.add ({ 2, 2, 10, 10 });
    farApart.add ({ 540, 2, 10, 10 });
    const auto image = paintThrough (window, farApart, 1.0f);

    EXPECT_EQ (deleter.victim, nullptr);
    EXPECT_EQ (window.page.getNumChildComponents(), childrenBefore - 1);
    EXPECT_EQ (deleter.paints, 2) << "the deleter is painted in both groups";
    EXPECT_NE (image.getPixelAt (545, 7).getGreen(), 255) << "the deleted child drew nothing in the second group";
}
