#include "ui/widgets/AreaByAreaPainting.h"

#include "ui/rendering/PaintingSwitches.h"
#include "ui/widgets/SoftwareRendererState.h"

#include <algorithm>

namespace layers
{
namespace
{
/** A child drawn in its parent's graphics, as juce::Component draws it there: through its
    cached image if it has one. */
void paintWithinParent (juce::Component& child, juce::Graphics& g)
{
    g.setOrigin (child.getPosition());
    if (auto* cached = child.getCachedComponentImage())
        cached->paint (g);
    else
        child.paintEntireComponent (g, false);
}

/** JUCE's cut of the areas of opaque descendants out of a component's own drawing, for the
    descendants of `component`: `clip` in its coordinates, `offset` from them to the graphics'. */
bool excludeObscuredAreasOf (const juce::Component& component, juce::Graphics& g, juce::Rectangle<int> clip, juce::Point<int> offset)
{
    bool excluded = false;
    for (int i = component.getNumChildComponents(); --i >= 0;)
    {
        const auto& child = *component.getChildComponent (i);
        if (! child.isVisible() || child.isTransformed())
            continue;
        const auto covered = clip.getIntersection (child.getBounds());
        if (covered.isEmpty())
            continue;
        if (child.isOpaque() && child.getAlpha() == 1.0f)
        {
            g.excludeClipRegion (covered + offset);
            excluded = true;
        }
        else if (excludeObscuredAreasOf (child, g, covered - child.getPosition(), child.getPosition() + offset))
        {
            excluded = true;
        }
    }
    return excluded;
}
} // namespace

void AreaByAreaPainting::paint (juce::Graphics& g)
{
    auto* state = renderer::stateOf (g);
    auto* clip = state != nullptr ? renderer::rectangleClipOf (*state) : nullptr;
    const auto& switches = paintingSwitches();
    const size_t groupCount = clip != nullptr && switches.grouping ? gatherNearbyAreas (clip->clip) : 0;

    // An owner drawn through a layer of its own (reduced opacity, an effect) is left to JUCE.
    const bool paintedByJuce = owner.getComponentEffect() != nullptr || owner.getAlpha() < 1.0f || ! switches.childTable;
    if (! paintedByJuce)
        readChildren();
    const auto paintOnce = [&]
    {
        if (paintedByJuce)
            owner.paintEntireComponent (g, false);
        else
            paintOwnerAndChildren (g);
    };

    if (groupCount < 2)
    {
        paintOnce();
        return;
    }
    for (size_t i = 0; i < groupCount; ++i)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        // The group holds some of the clip's own rectangles in device pixels, so it is the
        // clip's part there, whatever the transform; set as the clip, it is exact at any scale.
        renderer::stateOf (g)->clip = new renderer::RectangleClip (groups[i].areas);
        paintOnce();
    }
}

void AreaByAreaPainting::readChildren()
{
    children.clear();
    opaqueChildren.clear();
    for (auto* child : owner.getChildren())
    {
        const bool visible = child->isVisible(), transformed = child->isTransformed(), opaque = child->isOpaque();
        children.push_back ({ child, child->getBounds(), visible, transformed, child->isPaintingUnclipped(),
                              opaque && child->getAlpha() == 1.0f });
        if (visible && ! transformed && opaque)
            opaqueChildren.push_back (children.size() - 1);
    }
}

void AreaByAreaPainting::rereadChildrenIfChanged()
{
    const auto& list = owner.getChildren();
    bool same = (size_t) list.size() == children.size();
    for (size_t i = 0; same && i < children.size(); ++i)
        same = list.getUnchecked ((int) i) == children[i].component;
    if (! same)
        readChildren();
}

void AreaByAreaPainting::paintOwnerAndChildren (juce::Graphics& g)
{
    // The steps of juce::Component::paintComponentAndChildren, in its order. Any drawing may
    // add, remove or delete a child: the table is checked against the owner's list after each.
    rereadChildrenIfChanged();
    const auto clipBounds = g.getClipBounds();
    {
        const juce::Graphics::ScopedSaveState saved (g);
        if (! (excludeObscuredAreas (g, clipBounds) && g.isClipEmpty()))
        {
            owner.paint (g);
            rereadChildrenIfChanged();
        }
    }

    for (size_t i = 0; i < children.size(); ++i)
    {
        const auto child = children[i];
        if (! child.visible)
            continue;
        if (child.transformed)
        {
            const juce::Graphics::ScopedSaveState saved (g);
            g.addTransform (child.component->getTransform());
            if ((child.unclipped && ! g.isClipEmpty()) || g.reduceClipRegion (child.bounds))
            {
                paintWithinParent (*child.component, g);
                rereadChildrenIfChanged();
            }
        }
        else if (clipBounds.intersects (child.bounds))
        {
            const juce::Graphics::ScopedSaveState saved (g);
            bool paint = child.unclipped;
            if (! paint && g.reduceClipRegion (child.bounds))
            {
                // The opaque children above it cover their part of it.
                const auto above = std::upper_bound (opaqueChildren.begin(), opaqueChildren.end(), i);
                for (auto opaque = above; opaque != opaqueChildren.end(); ++opaque)
                    g.excludeClipRegion (children[*opaque].bounds);
                paint = above == opaqueChildren.end() || ! g.isClipEmpty();
            }
            if (paint)
            {
                paintWithinParent (*child.component, g);
                rereadChildrenIfChanged();
            }
        }
    }

    const juce::Graphics::ScopedSaveState saved (g);
    owner.paintOverChildren (g);
}

bool AreaByAreaPainting::excludeObscuredAreas (juce::Graphics& g, juce::Rectangle<int> clipBounds) const
{
    bool excluded = false;
    for (auto child = children.rbegin(); child != children.rend(); ++child)
    {
        if (! child->visible || child->transformed)
            continue;
        const auto covered = clipBounds.getIntersection (child->bounds);
        if (covered.isEmpty())
            continue;
        if (child->fullyOpaque)
        {
            g.excludeClipRegion (covered);
            excluded = true;
        }
        else if (excludeObscuredAreasOf (*child->component, g, covered - child->bounds.getPosition(), child->bounds.getPosition()))
        {
            excluded = true;
        }
    }
    return excluded;
}

size_t AreaByAreaPainting::gatherNearbyAreas (const juce::RectangleList<int>& clip)
{
    size_t used = 0;
    for (const auto& area : clip)
    {
        const auto reach = area.expanded (nearbyPixels);
        const auto near = std::find_if (groups.begin(), groups.begin() + (std::ptrdiff_t) used,
                                        [&] (const Group& group) { return group.bounds.intersects (reach); });
        if (near != groups.begin() + (std::ptrdiff_t) used)
        {
            near->areas.addWithoutMerging (area);
            near->bounds = near->bounds.getUnion (area);
            continue;
        }
        if (used == groups.size())
            groups.emplace_back();
        auto& group = groups[used++];
        group.areas.clear();
        group.areas.addWithoutMerging (area);
        group.bounds = area;
    }
    return used;
}

void paintAreaByArea (juce::Component& component)
{
    auto* cached = component.getCachedComponentImage();
    if (dynamic_cast<AreaByAreaPainting*> (cached) != nullptr)
        return;
    jassert (cached == nullptr); // one cached image per component: this would take the place of a buffer
    component.setCachedComponentImage (new AreaByAreaPainting (component));
}
} // namespace layers
