#pragma once

#include "ui/framework/AbstractOverlay.h"
#include "ui/framework/DynamicHelpTip.h"
#include "ui/framework/HelpSources.h"

#include <optional>
#include <vector>

/** The inline help mode: a transparent layer over the whole editor that shows a help tip
    beside a registered rectangle when the mouse rests over it.

    The layer knows nothing of the controls: the editor registers rectangles with help ids and
    placement groups (`DynamicHelpTip::Group`), and the texts come from the help sources
    (`HelpSources`). Every click goes to the editor beneath; the layer polls the mouse ten times
    a second instead.

    Timing, in ticks of 100 ms: once no tip has been visible for more than two ticks, a region
    entered shows its tip on the seventh tick after the entry; a region entered within two ticks
    after the last tip went away shows it at once; moving from one region to another while a
    tip is visible switches the tip at once. A click or wheel turn hides the tip until the mouse
    enters another region; a held mouse button keeps tips away; losing the window focus hides
    the tip. A region titled "*BLIND*" shows an invisible tip, which keeps the tips of regions
    registered after it and lying under it away. [message thread] */
class DynamicHelpOverlay : public AbstractOverlay, public juce::Timer
{
public:
    /** Loads the help sources. A user help file that cannot be used is reported in a
        "Help.json Error" box and left out; the help works with the other sources. */
    explicit DynamicHelpOverlay (HelpDesktop& desktop = HelpDesktop::system());
    ~DynamicHelpOverlay() override;

    /** Appends a region, in the layer's coordinates (which are the editor's). Regions are
        searched in registration order, so where two overlap the earlier one wins. The same id
        may serve several regions. */
    void addHelpRegion (juce::Rectangle<int> area, const juce::String& id, int group);
    /** Forgets every region before the editor registers them anew. The region under the mouse
        and the one whose tip shows stay so when a region equal to them is registered again;
        otherwise the next poll looks at the mouse anew. */
    void clearHelpRegions();

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override {}
    /** Limits the tip's width to the layer's width ÷ 2.4 (360 at most) and forgets the region
        under the mouse; a visible tip stays as it is. */
    void resized() override;
    /** As the base, then the tip and its text take the scale, changed or not. */
    void setScale (float newScale) override;
    /** One poll of the mouse. */
    void timerCallback() override;

    DynamicHelpTip& getTip() noexcept { return tip; }
    /** The region under the mouse, −1 for none. */
    int getCurrentRegion() const noexcept { return currentRegion; }
    /** The region whose tip was last shown, −1 for none. */
    int getShownRegion() const noexcept { return shownRegion; }

    static constexpr const char* userFileErrorTitle = "Help.json Error";
    /** The title that makes a region's tip invisible. */
    static constexpr const char* blindTitle = "*BLIND*";

    struct HelpRegion
    {
        juce::Rectangle<int> area;
        juce::String id;
        int group;

        bool operator== (const HelpRegion& other) const { return area == other.area && id == other.id && group == other.group; }
    };

    /** The registered regions, in registration order. */
    const std::vector<HelpRegion>& getHelpRegions() const noexcept { return regions; }

private:
    void showHelpFor();
    /** Gives the tip's window the bubble's bounds plus the margin, on the screen. */
    void placeTip();
    void hideTip();
    int regionAt (juce::Point<int> position) const;

    HelpDesktop& desktop;
    DynamicHelpTip tip;
    juce::Point<int> lastMousePosition;
    HelpSources sources;
    std::vector<HelpRegion> regions;
    int lastClickCount = 0, lastWheelCount = 0;
    int currentRegion = -1;
    int shownRegion = -1;
    /** The regions under the mouse and of the tip before the last clearHelpRegions, until they
        are registered again or the next poll. */
    std::optional<HelpRegion> heldCurrentRegion, heldShownRegion;
    int delayTicks = 0;
    int idleTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicHelpOverlay)
};
