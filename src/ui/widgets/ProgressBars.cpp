/*
 * Draws a project timeline of marks with a play line, a tooltip for the section pressed on, and a
 * strip of per-column states. A press or drag converts the pointer's x to a time, stores the index
 * of the section found there and shows the tooltip, which reads those indices back from the bar
 * when it paints. The section lists must be rebuilt after the marks or lengths change, or hits and
 * tooltips follow the old layout while the bar already paints the new marks.
 */
#include "ui/widgets/ProgressBars.h"

#include "processor/TimeText.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"
#include "ui/theme/ThemePalette.h"
#include "ui/theme/TypefaceStore.h"
#include "ui/widgets/WidgetSupport.h"

namespace
{
constexpr int hostPlayHeadSyncIndex = 0;
const juce::Colour activeMark { 0x4cfecb8f };

const juce::Rectangle<float>* sectionAt (const juce::Array<juce::Rectangle<float>>& sections, int index) noexcept
{
    return juce::isPositiveAndBelow (index, sections.size()) ? &sections.getReference (index) : nullptr;
}

// Sections are one unit high, so y 0.5 leaves only the time to decide. A rectangle excludes its
// right edge, so a time on a shared boundary belongs to the later section.
int indexOfSectionAt (const juce::Array<juce::Rectangle<float>>& sections, float t)
{
    for (int i = 0; i < sections.size(); ++i)
        if (sections.getReference (i).contains (t, 0.5f))
            return i;
    return -1;
}
} // namespace

void PlayheadProgressBar::rebuildSections()
{
    markerSections.clearQuick();
    contentSections.clearQuick();

    // `end` is where the last placed mark stops; the set supplies the marks in ascending order.
    // With marks at 10 and 40, a mark length of 5 and a project of 60, the content sections are 0
    // to 10, 15 to 40 and 45 to 60, the marker sections 10 to 15 and 40 to 45.
    double end = 0.0;
    for (const auto mark : marks)
    {
        // Adjoining or overlapping marks add no content section, so content and marker indices
        // need not run in step.
        if (mark - end > 0.0)
            contentSections.add ({ (float) end, 0.0f, (float) (mark - end), 1.0f });
        markerSections.add ({ (float) mark, 0.0f, (float) markLengthSec, 1.0f });
        end = mark + markLengthSec;
    }
    if (lengthSec > end)
        contentSections.add ({ (float) end, 0.0f, (float) (lengthSec - end), 1.0f });
}

const juce::Rectangle<float>* PlayheadProgressBar::getMarkerSection (int index) const noexcept
{
    return sectionAt (markerSections, index);
}

const juce::Rectangle<float>* PlayheadProgressBar::getContentSection (int index) const noexcept
{
    return sectionAt (contentSections, index);
}

void PlayheadProgressBar::findSectionsAt (int x)
{
    hoveredMarkerSection = -1;
    hoveredContentSection = -1;
    if (lengthSec <= 1.0 || getWidth() <= 0)
        return;

    // A press at x 150 on a bar 600 wide, in a project of 60 seconds, gives 15.
    const auto t = (float) (lengthSec * (double) ((float) x / (float) getWidth()));
    hoveredMarkerSection = indexOfSectionAt (markerSections, t);
    hoveredContentSection = indexOfSectionAt (contentSections, t);
}

void PlayheadProgressBar::showTooltipAt (int x)
{
    findSectionsAt (x);
    if (tooltip != nullptr)
    {
        tooltip->setVisible (true);
        // The explicit repaint is needed during a drag: the overlay is already visible then, so
        // setVisible changes nothing, yet the section may differ.
        tooltip->repaint();
    }
}

void PlayheadProgressBar::mouseDown (const juce::MouseEvent& event)
{
    showTooltipAt (event.x);
}

void PlayheadProgressBar::mouseDrag (const juce::MouseEvent& event)
{
    showTooltipAt (event.x);
}

void PlayheadProgressBar::mouseExit (const juce::MouseEvent&)
{
    if (tooltip != nullptr)
        tooltip->setVisible (false);
}

void PlayheadProgressBar::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (! isHostPlayHeadSynced() || ! canControlTransport())
        return;

    // The indices are looked up afresh from the click, and a marker wins over content. Section
    // starts are project times: one at 15 in a project that begins at 3600 on the host jumps to
    // 3615.
    findSectionsAt (event.x);
    const auto* section = getMarkerSection (hoveredMarkerSection);
    if (section == nullptr)
        section = getContentSection (hoveredContentSection);
    if (section != nullptr)
        setTransportPosition (projectBeginSec + (double) section->getX());
}

bool PlayheadProgressBar::isHostPlayHeadSynced() const
{
    return processor != nullptr
           && processor->getParamController().getManager().getParameter (hostPlayHeadSyncIndex).getBoolValue();
}

bool PlayheadProgressBar::canControlTransport() const
{
    return processor != nullptr && processor->getTransportPlayHead().canControlTransport();
}

void PlayheadProgressBar::setTransportPosition (double hostSeconds)
{
    if (processor != nullptr)
        processor->getTransportPlayHead().setTransportPosition (hostSeconds);
}

void PlayheadProgressBar::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::panelBackground);
    if (lengthSec <= 1.0)
        return;

    const auto w = (double) getWidth();
    const auto h = (float) getHeight();

    for (const auto mark : marks)
    {
        const bool playing = mark <= positionSec && positionSec < mark + markLengthSec;
        g.setColour (playing ? activeMark : ThemePalette::darkGrey);
        // At 600 pixels for 60 seconds, a mark at 10 lasting 5 covers x 100 to 150; the 2 pixel
        // minimum keeps a very short mark visible.
        g.fillRect ((float) (w * mark / lengthSec), 0.0f, juce::jmax (2.0f, (float) (w * markLengthSec / lengthSec)), h);
    }

    // Without a position (-1) there is no play line; drawn, its left half could reach pixel 0.
    if (positionSec < 0.0)
        return;
    const auto playX = (float) (w * (positionSec / lengthSec));
    g.setColour (ThemePalette::accentOrange);
    g.fillRect (playX - 0.75f, 0.0f, 1.5f * scale, h);
}

//==============================================================================
PlayheadProgressBarTooltipOverlay::PlayheadProgressBarTooltipOverlay()
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

float PlayheadProgressBarTooltipOverlay::boxX (float centreX) const noexcept
{
    const int boxWidth = widgets::scaled (168.0f, scale);
    // At scale 1 a centre at 125 gives 10 + 125 - 84 = 51. A centre at 50 gives -24 and is held at
    // 0; towards the right, the box stops at the overlay's edge.
    const float x = (float) widgets::scaled (10.0f, scale) + centreX - (float) boxWidth / 2.0f;
    return x < 0.0f ? 0.0f : juce::jmin ((float) (getWidth() - boxWidth), x);
}

std::optional<PlayheadProgressBarTooltipOverlay::Tip> PlayheadProgressBarTooltipOverlay::describeHoveredSection() const
{
    if (bar == nullptr || bar->lengthSec <= 0.0)
        return std::nullopt;

    juce::String kind;
    int number = 0;
    double duration = 0.0;
    const juce::Rectangle<float>* section = nullptr;

    if (const auto* marker = bar->getMarkerSection (bar->hoveredMarkerSection))
    {
        section = marker;
        kind = "Marker Section\n";
        number = bar->hoveredMarkerSection + 1;
        duration = bar->markLengthSec;
    }
    else if (const auto* content = bar->getContentSection (bar->hoveredContentSection))
    {
        section = content;
        kind = "Content Section\n";
        number = bar->hoveredContentSection + 1;
        duration = (double) content->getWidth();
    }
    if (section == nullptr)
        return std::nullopt;

    const double start = section->getX(), length = section->getWidth();
    // The section is copied, so the tip does not depend on the bar's lists. Both columns have four
    // lines in the same order, which keeps each value beside its label.
    return Tip { *section, kind + "Start: \n" + "End: \n" + "Duration: \n",
                 juce::String (number) + "\n" + formatTimeText (start) + "\n" + formatTimeText (start + length) + "\n"
                     + formatTimeText (duration) + "\n" };
}

void PlayheadProgressBarTooltipOverlay::paint (juce::Graphics& g)
{
    const auto tip = describeHoveredSection();
    if (! tip)
        return;

    const float s = scale;
    const auto S = [s] (float x) { return (float) widgets::scaled (x, s); };
    const double start = tip->section.getX(), length = tip->section.getWidth();
    const auto& labels = tip->labels;
    const auto& texts = tip->values;

    const auto pixelsPerSecond = (float) bar->getWidth() / (float) bar->lengthSec;
    const float sectionX = (float) start * pixelsPerSecond;
    const float centreX = sectionX + (float) length * pixelsPerSecond / 2.0f;
    const float boxWidth = S (168.0f);
    const float x = boxX (centreX);

    g.setColour (ThemePalette::white);
    g.fillRoundedRectangle (x, 0.0f, boxWidth, 72.0f * s, 3.0f * s);

    juce::Path pointer;
    // The base overlaps the box by S(3) to leave no gap and is kept S(5) inside its sides; the tip
    // stays over the section's centre even when the box was held at an edge.
    pointer.addTriangle (juce::jmax (x + S (5), centreX + S (6)), 72.0f * s - S (3),
                         juce::jmin (x + boxWidth - S (5), centreX + S (14)), 72.0f * s - S (3),
                         centreX + S (10), S (78));
    g.fillPath (pointer);

    g.setFont (TypefaceStore::getBoldFont (S (16)));
    const int textX = (int) (x + S (8)), baseline = (int) S (16), lineWidth = (int) (boxWidth - S (16));
    g.setColour (ThemePalette::grey);
    g.drawMultiLineText (labels, textX, baseline, lineWidth, juce::Justification::left);
    g.setColour (juce::Colours::black);
    g.drawMultiLineText (texts, textX, baseline, lineWidth, juce::Justification::right);
}

//==============================================================================
DiscModelProgressBar::DiscModelProgressBar()
{
    setInterceptsMouseClicks (false, false);
}

void DiscModelProgressBar::paint (juce::Graphics& g)
{
    g.setColour (ThemePalette::darkGrey);
    g.fillRect (getLocalBounds());
    if (columnStates == nullptr || getHeight() <= 0)
        return;

    const bool enabled = isEnabled();
    for (int i = 0; i < columnStates->size(); ++i)
    {
        // Index i is also the pixel column, whatever the UI scale; columns in state 0 or beyond
        // the array keep the dark fill.
        const int state = columnStates->getUnchecked (i);
        if (state == 0)
            continue;
        auto colour = state == 2 ? ThemePalette::accentBlue : ThemePalette::accentPink;
        if (! enabled)
            colour = colour.withAlpha ((juce::uint8) 0x4c);
        g.setColour (colour);
        g.fillRect (i, 0, 1, getHeight());
    }
}
