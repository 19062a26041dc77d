#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** A component with many children spread over the window, painted one group of nearby
    repainted rectangles at a time.

    A frame in which meters move all over the window repaints a few dozen small rectangles in
    one paint. JUCE paints a component's children through the whole list: every child whose
    bounds meet the list's bounding box (nearly all of them) cuts the list down to its bounds
    and tests what is left, and every text, path and picture that is drawn is cut by the list
    again. Painted a group at a time, a child that lies outside the group's bounds is passed
    over on a test of its bounds, and what is drawn is cut by a few rectangles. The groups share
    no rectangle, so each pixel is drawn once, by the same drawing. Only JUCE's rounding at the
    edges of the clip a child draws through (a shape reaching past its right side loses 1/256
    of its cover in the last column; a transparency layer lies at the clip's bounds) now falls
    at a group's part of the child rather than the whole region's: a few levels at most.

    The children are passed over as JUCE's own component painting passes over them, with the
    same calls in the same order, but from a table of their bounds and flags read once per
    paint: JUCE reads every child's state again for each group, for each child it paints (the
    opaque siblings above it) and for the owner's own drawing, and on a frame dozens of
    milliseconds after the last one nearly every such read misses the cache. A child added,
    removed or deleted while the owner paints is taken up as JUCE takes it up, at the next child;
    a sibling that a child's paint moves, shows, hides or makes opaque is drawn as the table
    found it for the rest of this paint (JUCE would take the change at once; the repaint that
    the change asks for draws it in the next frame). An owner drawn at reduced opacity or through
    an effect is painted by JUCE, group by group. [message thread] */
namespace layers
{
class AreaByAreaPainting : public juce::CachedComponentImage
{
public:
    explicit AreaByAreaPainting (juce::Component& painted) noexcept : owner (painted) {}

    void paint (juce::Graphics&) override;
    bool invalidateAll() override { return true; }
    bool invalidate (const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override {}

private:
    /** Parts the clip's rectangles into groups of rectangles that lie near each other, the first
        groups of `groups`; returns how many. */
    size_t gatherNearbyAreas (const juce::RectangleList<int>& clip);

    /** Reads the owner's children into `children` and `opaqueChildren`. */
    void readChildren();
    /** Reads them again if the owner's list of children is no longer the one in the table. */
    void rereadChildrenIfChanged();
    /** The owner and its children through the clip of `g`, as juce::Component paints them. */
    void paintOwnerAndChildren (juce::Graphics& g);
    /** Cuts the areas of the owner's opaque children (and theirs, through transparent ones)
        out of the clip of `g`, as JUCE does before a component's own drawing; returns whether
        any was cut. */
    bool excludeObscuredAreas (juce::Graphics& g, juce::Rectangle<int> clipBounds) const;

    /** Rectangles this close (in device pixels) are painted together. */
    static constexpr int nearbyPixels = 64;

    struct Group
    {
        juce::RectangleList<int> areas;
        juce::Rectangle<int> bounds;
    };

    /** What JUCE reads of a child when it paints its parent. */
    struct Child
    {
        juce::Component* component;
        juce::Rectangle<int> bounds;
        bool visible, transformed, unclipped, fullyOpaque;
    };

    juce::Component& owner;
    /** The groups of the paint under way, kept from paint to paint to save allocations. */
    std::vector<Group> groups;
    /** The owner's children in painting order, and the indexes of the visible, untransformed
        opaque ones among them, read at the start of the paint under way. */
    std::vector<Child> children;
    std::vector<size_t> opaqueChildren;
};

/** Has `component` painted area by area (it must not be buffered to an image). */
void paintAreaByArea (juce::Component& component);
} // namespace layers
