#include "ui/widgets/AreaByAreaPainting.h"

#include "ui/widgets/SoftwareRendererState.h"

#include <algorithm>

namespace layers
{
void AreaByAreaPainting::paint (juce::Graphics& g)
{
    auto* state = renderer::stateOf (g);
    auto* clip = state != nullptr ? renderer::rectangleClipOf (*state) : nullptr;
    const size_t groupCount = clip != nullptr ? gatherNearbyAreas (clip->clip) : 0;
    if (groupCount < 2)
    {
        owner.paintEntireComponent (g, false);
        return;
    }

    for (size_t i = 0; i < groupCount; ++i)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        // The group holds some of the clip's own rectangles in device pixels, so it is the
        // clip's part there, whatever the transform; set as the clip, it is exact at any scale.
        renderer::stateOf (g)->clip = new renderer::RectangleClip (groups[i].areas);
        owner.paintEntireComponent (g, false);
    }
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
