#pragma once

#include "ui/theme/ScalableComp.h"

#include <optional>
#include <set>

class PlayheadProgressBarTooltipOverlay;
class ZemOrvaneTwAudioProcessor;

/** A strip for the whole project with the track marks and the play position. Pressing or
    dragging on it shows the tooltip overlay for the section under the pointer; a double click
    moves the host's play position to the start of that section, when the host's play head is
    synchronised and the plug-in can drive the host's transport.

    Times count in seconds from the project begin. Sections are rectangles (start, 0, length, 1)
    whose x and width are times. The owner writes the public fields, calls `rebuildSections`
    when the marks or lengths change and repaints. [message thread]
*/
class PlayheadProgressBar : public ScalableComp
{
public:
    PlayheadProgressBar() = default;
    ~PlayheadProgressBar() override = default;

    int hoveredMarkerSection = -1;
    int hoveredContentSection = -1;
    /** Play position from the project begin; -1 when there is none (no play line). */
    double positionSec = 0.0;
    /** Project length (end minus begin). */
    double lengthSec = 0.0;
    double markLengthSec = 0.0;
    /** The project begin on the host's timeline, so that a jump lands where the bar shows. */
    double projectBeginSec = 0.0;
    std::set<double> marks;
    juce::Array<juce::Rectangle<float>> markerSections;
    juce::Array<juce::Rectangle<float>> contentSections;
    PlayheadProgressBarTooltipOverlay* tooltip = nullptr;
    ZemOrvaneTwAudioProcessor* processor = nullptr;

    /** Both section lists from `marks`, `markLengthSec` and `lengthSec`: a content section before
        each mark when there is a gap, the mark's section, and the content after the last mark. */
    void rebuildSections();

    /** The sections under x: both hovered indices, -1 for none (also for a project of at most
        one second). */
    void findSectionsAt (int x);

    /** A section by index, or null when the index does not fit the list. */
    const juce::Rectangle<float>* getMarkerSection (int index) const noexcept;
    const juce::Rectangle<float>* getContentSection (int index) const noexcept;

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

protected:
    /** The processor's parameter 0 (HostPlayHeadSync); off without a processor. */
    virtual bool isHostPlayHeadSynced() const;
    /** Whether the processor's play head can drive the host's transport. */
    virtual bool canControlTransport() const;
    /** Moves the host's play position (seconds on the host's timeline). */
    virtual void setTransportPosition (double hostSeconds);

private:
    void showTooltipAt (int x);
};

/** The tooltip box over the progress bar: the hovered section's kind, number, start, end and
    duration, with a pointer down to the section's centre. Its x is the bar's plus S(10).
    [message thread] */
class PlayheadProgressBarTooltipOverlay : public ScalableComp
{
public:
    PlayheadProgressBarTooltipOverlay();
    ~PlayheadProgressBarTooltipOverlay() override = default;

    PlayheadProgressBar* bar = nullptr;

    void paint (juce::Graphics&) override;
    void resized() override {}

    /** The box's left edge for a section centred at `centreX` on the bar: kept inside. */
    float boxX (float centreX) const noexcept;

    /** What the box shows: the hovered section (a marker before a content section) and the
        label and value columns. */
    struct Tip
    {
        juce::Rectangle<float> section;
        juce::String labels, values;
    };
    /** The tip of the bar's hovered section; none without a bar, a hovered section that fits
        its list or a project length. */
    std::optional<Tip> describeHoveredSection() const;
};

/** The fill state of the disc map: one one-pixel column per segment, blue when mapped, pink
    when outdated, dark when not mapped. The owner points it to its array of states and
    repaints it on a change. [message thread] */
class DiscModelProgressBar : public ScalableComp
{
public:
    DiscModelProgressBar();
    ~DiscModelProgressBar() override = default;

    /** 0 not mapped, 2 mapped, anything else outdated; not owned, null for none. */
    const juce::Array<int>* columnStates = nullptr;

    void paint (juce::Graphics&) override;
    void resized() override {}
};
