#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace testsupport
{
/** Records the areas a component asks to repaint, without a window: installed as the
    component's cached image, it hears every repaint call (the component must be visible).
    Painting through the probe draws the component as usual (not its children). Remove it with
    `component.setCachedComponentImage (nullptr)` or let the component delete it. A probe that
    passes the repaints on lets them reach the window as well; otherwise they end at the probe. */
class RepaintProbe : public juce::CachedComponentImage
{
public:
    /** Installs a probe on `component` and returns it; the component owns it. */
    static RepaintProbe& attach (juce::Component& component, bool passRepaintsOn = false)
    {
        auto* probe = new RepaintProbe (component, passRepaintsOn);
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
        return passOn;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return passOn;
    }
    void releaseResources() override {}

private:
    RepaintProbe (juce::Component& c, bool passRepaintsOn) : owner (c), passOn (passRepaintsOn) {}
    juce::Component& owner;
    const bool passOn;
};
} // namespace testsupport
