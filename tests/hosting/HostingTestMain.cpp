#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The host test links no product code, so it has a main of its own: one JUCE initialisation (the
// message thread on which plug-ins are created) for the whole run. The hosted plug-in keeps its
// configuration under HOME, which the test registration points at a folder of the build.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
