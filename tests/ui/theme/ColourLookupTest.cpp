#include "ui/theme/ColourLookup.h"

#include <gtest/gtest.h>

// The lookup finds what juce::Component::findColour finds, for ids of every length of their
// hexadecimal name and with the top bit set: the component's own colour, its look-and-feel's
// (its own or a parent's look), and not a colour that only a parent component set.
TEST (ColourLookup, FindsWhatTheComponentFinds)
{
    struct Look : juce::LookAndFeel_V4
    {
        explicit Look (juce::uint32 argb)
        {
            for (const int id : { 0, 0x7fffffff, (int) 0x80000000u, -1 })
                setColour (id, juce::Colour (argb));
        }
    } look (0xff123456), parentLook (0xff654321);

    const int ids[] = { juce::Label::textColourId, juce::Slider::trackColourId, juce::Slider::rotarySliderFillColourId,
                        juce::TextButton::buttonColourId, 0, 0x7fffffff, (int) 0x80000000u, -1 };
    for (const int id : ids)
    {
        SCOPED_TRACE (juce::String::toHexString (id).toStdString());
        const ColourLookup lookup (id);
        juce::Component parent, child;
        parent.addAndMakeVisible (child);
        parent.setLookAndFeel (&parentLook);
        const auto expectSame = [&] (const char* step)
        {
            EXPECT_EQ (lookup.of (child), child.findColour (id)) << step;
        };

        expectSame ("the parent's look");
        parent.setColour (id, juce::Colours::red);
        expectSame ("a colour of the parent only");
        EXPECT_EQ (lookup.of (child), parentLook.findColour (id)) << "not the parent's own colour";
        child.setLookAndFeel (&look);
        expectSame ("its own look");
        child.setColour (id, juce::Colours::green.withAlpha (0.5f));
        EXPECT_EQ (lookup.of (child), juce::Colours::green.withAlpha (0.5f));
        expectSame ("its own colour");
        child.removeColour (id);
        expectSame ("its own colour removed");
        child.setLookAndFeel (nullptr);
        parent.setLookAndFeel (nullptr);
    }
}
