#include "support/RepaintProbe.h"
#include "ui/widgets/RotaryRuler.h"

#include <gtest/gtest.h>

namespace
{
juce::Rectangle<int> wedgeAt (RotaryRuler& ruler, float marker)
{
    const auto kept = ruler.marker;
    ruler.marker = marker;
    const auto area = ruler.markerShape().getBounds().getSmallestIntegerContainer().expanded (1);
    ruler.marker = kept;
    return area.getIntersection (ruler.getLocalBounds()); // as a repaint is cut to the component

}
} // namespace

// A moved marker repaints the place where the wedge was last drawn, which may not be the last
// place it was set to, and its new place.
TEST (RotaryRuler, AMovedMarkerRepaintsWhereItWasDrawnAndWhereItGoes)
{
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setBounds (0, 0, 92, 92);
    RotaryRuler ruler;
    knob.addAndMakeVisible (ruler);
    ruler.setBounds (knob.getLocalBounds());
    ruler.setMarker (0.2f);
    juce::Image image (juce::Image::ARGB, 92, 92, true);
    juce::Graphics g (image);
    ruler.paint (g);

    using Areas = std::vector<juce::Rectangle<int>>;
    const auto drawn = wedgeAt (ruler, 0.2f);
    ASSERT_FALSE (drawn.isEmpty());
    auto& probe = testsupport::RepaintProbe::attach (ruler);
    ruler.setMarker (0.5f);
    EXPECT_EQ (probe.areas, (Areas { drawn, wedgeAt (ruler, 0.5f) }));

    probe.clear();
    ruler.setMarker (0.8f);
    EXPECT_EQ (probe.areas, (Areas { drawn, wedgeAt (ruler, 0.8f) })) << "0.5 was never drawn";

    probe.clear();
    ruler.setMarker (0.8f);
    EXPECT_TRUE (probe.areas.empty());
    ruler.setMarker (-1.0f);
    EXPECT_EQ (probe.areas, (Areas { drawn }));
    knob.removeChildComponent (&ruler);
}
