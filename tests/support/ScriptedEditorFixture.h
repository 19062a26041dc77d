#pragma once

#include "processor/ParameterTable.h"
#include "support/ProcessorHarness.h"
#include "support/ScriptedProcessor.h"
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace testsupport
{
/** The main editor on a scripted processor with the lathe's displays shown (processor-only
    off) and its millisecond clock in the test's hands; its first frame has asked for the
    queries that the next one reads. [message thread] */
struct ScriptedEditorFixture : ::testing::Test
{
    using Answers = std::map<int, juce::var>;

    ScopedDataFolder data;
    ScriptedProcessor processor { ProcessorHarness::testOptions() };
    std::unique_ptr<ZemOrvaneTwAudioProcessorEditor> editor;

    /** The editor's clock: the test moves it. */
    static inline juce::uint32 clockNow = 1000000;
    static juce::uint32 testClock() { return clockNow; }

    ScriptedEditorFixture()
    {
        clockNow = 1000000;
        set (ParamIndex::ProcessorOnly, 0.0);
        editor = std::make_unique<ZemOrvaneTwAudioProcessorEditor> (processor);
        editor->millisecondClock = &testClock;
        editor->frameCallback();
    }

    Parameter& parameter (int index) { return processor.getParamController().getManager().getParameter (index); }
    void set (int index, double value) { parameter (index).setValue (value); }

    /** One frame whose poll answers `answers` (every other query answers nothing), `advanceMs`
        after the last. */
    void frame (const Answers& answers, juce::uint32 advanceMs = 0)
    {
        clockNow += advanceMs;
        processor.queryTable = answers;
        editor->frameCallback();
    }

    /** A frame with the value-text and hold gates open. */
    void gatedFrame (const Answers& answers) { frame (answers, 5000); }

    static juce::var pair (const juce::var& a, const juce::var& b) { return juce::Array<juce::var> { a, b }; }
};
} // namespace testsupport
