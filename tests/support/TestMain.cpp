#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// One JUCE initialisation for the whole test run (message manager, no display needed).
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
