#include "ui/framework/DynamicHelpOverlay.h"

#include "ui/theme/ScalableComp.h"
#include "ui/theme/TypefaceStore.h"

#include <limits>


namespace
{
constexpr int tickMs = 100;
/** Ticks a region waits before its tip appears, after no tip has shown for a while. */
constexpr int entryDelayTicks = 5;
/** Ticks after a tip went away within which a newly entered region shows its tip at once. */
constexpr int quickReturnTicks = 2;
} // namespace

DynamicHelpOverlay::DynamicHelpOverlay (HelpDesktop& desktopToUse)
    : desktop (desktopToUse),
      tip (desktopToUse),
      sources (HelpSources::fromEmbeddedResources())
{
    setInterceptsMouseClicks (false, false);

    const auto userFile = sources.readUserFile (HelpSources::userFile());
    if (userFile.failed())
        desktop.showMessageBoxAsync (userFileErrorTitle, userFile.getErrorMessage(), this);

    tip.owner = this;
    desktop.addToDesktop (tip, juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks
                                   | juce::ComponentPeer::windowIgnoresKeyPresses);
    tip.setAlwaysOnTop (true);

    startTimer (tickMs);
}

DynamicHelpOverlay::~DynamicHelpOverlay()
{
    stopTimer();
}

void DynamicHelpOverlay::addHelpRegion (juce::Rectangle<int> area, const juce::String& id, int group)
{
    regions.push_back ({ area, id, group });

    // The region under the mouse, or the one whose tip shows, registered again unchanged.
    const int index = (int) regions.size() - 1;
    for (auto [held, slot] : { std::pair { &heldCurrentRegion, &currentRegion }, std::pair { &heldShownRegion, &shownRegion } })
    {
        if (held->has_value() && **held == regions.back())
        {
            *slot = index;
            held->reset();
        }
    }
}

void DynamicHelpOverlay::clearHelpRegions()
{
    // The editor registers its regions anew every frame: the hover and its tip carry over to a
    // region registered again as it was, so a tip's delay can run out between two frames.
    const auto regionOrNone = [this] (int index) -> std::optional<HelpRegion>
    {
        if (index < 0 || index >= (int) regions.size())
            return std::nullopt;
        return regions[(size_t) index];
    };
    heldCurrentRegion = regionOrNone (currentRegion);
    heldShownRegion = regionOrNone (shownRegion);
    regions.clear();
    currentRegion = shownRegion = -1;
}

void DynamicHelpOverlay::resized()
{
    tip.maxWidth = juce::jmin (360, (int) (getWidth() / 2.4));
    repaint();
    currentRegion = shownRegion = -1;
}

void DynamicHelpOverlay::setScale (float newScale)
{
    AbstractOverlay::setScale (newScale);
    overlayLookAndFeel.scale = newScale;
    tip.scale = newScale;
    tip.textEditor.applyFontToAllText (TypefaceStore::getRegularFont ((float) roundedAtScale (14.0f, newScale)));
    tip.repaint();
}

int DynamicHelpOverlay::regionAt (juce::Point<int> position) const
{
    for (size_t i = 0; i < regions.size(); ++i)
        if (regions[i].area.contains (position))
            return (int) i;
    return -1;
}

void DynamicHelpOverlay::placeTip()
{
    const auto bubble = tip.computeBounds();
    const int e = truncatedAtScale (14.5f, scale);
    const juce::Rectangle<int> window (bubble.getX() - e, bubble.getY() - e, juce::jmax (0, bubble.getWidth() + 2 * e),
                                       juce::jmax (0, bubble.getHeight() + 2 * e));
    tip.setBounds (localAreaToGlobal (window));
}

void DynamicHelpOverlay::hideTip()
{
    tip.setVisible (false);
}

void DynamicHelpOverlay::timerCallback()
{
    // A region under the mouse that was not registered again: the mouse is looked at anew.
    if (heldCurrentRegion.has_value() || heldShownRegion.has_value())
    {
        heldCurrentRegion.reset();
        heldShownRegion.reset();
        lastMousePosition = { std::numeric_limits<int>::min(), std::numeric_limits<int>::min() };
    }

    if (! desktop.isWindowFocused (*this))
    {
        hideTip();
        currentRegion = shownRegion = -1;
        delayTicks = 0;
        return;
    }

    const int clicks = desktop.getMouseClickCounter();
    const int wheels = desktop.getMouseWheelCounter();
    const bool clicked = clicks > lastClickCount || wheels > lastWheelCount;
    lastClickCount = clicks;
    lastWheelCount = wheels;

    const auto mouse = getLocalPoint (nullptr, desktop.getMousePosition().roundToInt());

    placeTip();

    // The tip stays away until the mouse enters another region.
    if (clicked)
        hideTip();

    if (mouse != lastMousePosition)
    {
        lastMousePosition = mouse;
        const int region = regionAt (mouse);

        if (region != currentRegion)
        {
            if (region >= 0 && ! desktop.isMouseButtonDown())
            {
                currentRegion = region;
                if (shownRegion != -1)
                {
                    shownRegion = region;
                    showHelpFor();
                }
                else
                {
                    delayTicks = 0;
                }
            }
            else
            {
                hideTip();
                currentRegion = shownRegion = -1;
                tip.offset = {};
            }
        }
    }

    if (currentRegion != -1 && shownRegion != currentRegion && ! tip.isVisible())
    {
        if (delayTicks <= entryDelayTicks && idleTicks > quickReturnTicks)
        {
            ++delayTicks;
            return;
        }

        delayTicks = idleTicks = 0;
        shownRegion = currentRegion;
        showHelpFor();
    }
    else if (! tip.isVisible())
    {
        ++idleTicks;
    }
}

void DynamicHelpOverlay::showHelpFor()
{
    if (currentRegion < 0 || currentRegion >= (int) regions.size())
        return;

    const auto& region = regions[(size_t) currentRegion];
    const auto entry = sources.find (region.id);

    // An unknown id leaves the tip as it is, a visible one still showing its previous region.
    if (entry.title.isEmpty())
        return;

    tip.group = region.group;
    tip.area = region.area;
    tip.titleText = entry.title;
    tip.textEditor.setText (entry.description, true);

    // The text is laid out at the bubble's text width; the editor then takes the text's height
    // (none without a description), so that it never scrolls.
    const int textWidth = truncatedAtScale ((float) (tip.maxWidth - 18) + 0.5f, scale);
    tip.textEditor.setBounds (0, 0, textWidth, truncatedAtScale (200.5f, scale));
    const int textHeight = entry.description.isEmpty() ? 0 : tip.textEditor.getTextHeight() + 2;
    tip.textEditor.setBounds (0, 0, textWidth, textHeight);
    tip.textEditor.setScrollbarsShown (false);

    placeTip();

    tip.setAlpha (entry.title == blindTitle ? 0.0f : 1.0f);
    tip.setVisible (true);
    tip.textEditor.setVisible (true);
    tip.repaint();
}
