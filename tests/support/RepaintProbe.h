#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace testsupport
{
/** Records the areas a component asks to repaint, without a window: installed as the
    component's cached image, it hears every repaint call (the component must be visible).
    Painting through the probe draws the component as usual. Remove it with
    `component.setCachedComponentImage (nullptr)` or let the component delete it. */
class RepaintProbe : public juce::CachedComponentImage
{
public:
    /** Installs a probe on `component` and returns it; the component owns it. */
    static RepaintProbe& attach (juce::Component& component)
    {
        auto* probe = new RepaintProbe (component);
        component.setCachedComponentImage (probe);
        probe->clear();  // installing it repaints the component
        return *probe;
    }

    /** Repainted areas since the last clear; a repaint of the whole component is its bounds. */
    std::vector<juce::Rectangle<int>> areas;
    int wholeRepaints = 0;

    void clear() { areas.clear(); wholeRepaints = 0; }

    void paint (juce::Graphics& g) override { owner.paint (g); }
    bool invalidateAll() override
    {
        ++wholeRepaints;
        areas.push_back (owner.getLocalBounds());
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return false;
    }
    void releaseResources() override {}

private:
    explicit RepaintProbe (juce::Component& c) : owner (c) {}
    juce::Component& owner;
};
} // namespace testsupport
