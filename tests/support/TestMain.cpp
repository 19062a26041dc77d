#include "framework/config/DataFolder.h"
#include "support/HelperProcess.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// One JUCE initialisation for the whole test run (message manager, no display needed).
int main (int argc, char** argv)
{
    if (const auto helperStatus = testsupport::HelperProcess::runIfAsked (argc, argv))
        return *helperStatus;

    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;

    // Nothing a test runs may read or write the real configuration files of the user.
    testsupport::TemporaryFolder applicationData;
    setApplicationDataDirectory (applicationData.get());

    const int result = RUN_ALL_TESTS();
    setApplicationDataDirectory ({});
    return result;
}
