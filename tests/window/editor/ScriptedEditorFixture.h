#pragma once

#include "framework/presets/ParamController.h"
#include "support/ProcessorHarness.h"
#include "support/ScriptedProcessor.h"
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace testsupport
{
/** A scripted product processor in a maker's folder of its own, for editors to open on. */
struct EditorTest : ::testing::Test
{
    ScopedDataFolder dataFolder;
    ScriptedProcessor processor { ProcessorHarness::testOptions() };

    /** The arguments of every groove-recording switch (command 13) so far. */
    std::vector<bool> recordingSwitches() const
    {
        std::vector<bool> switches;
        for (const auto& argument : processor.argumentsOf (13))
            switches.push_back ((bool) argument);
        return switches;
    }

    Parameter& parameter (int index) { return processor.getParamController().getManager().getParameter (index); }
};
} // namespace testsupport
