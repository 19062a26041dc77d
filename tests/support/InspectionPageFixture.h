#pragma once

#include "core/MessagePump.h"
#include "framework/presets/ParamController.h"
#include "processor/ParameterTable.h"
#include "support/InspectionDriver.h"
#include "support/ProcessorHarness.h"
#include "ui/inspection/InspectionPage.h"

#include <memory>
#include <vector>

namespace testsupport
{
/** What the page asks of the main editor, in order. */
struct RecordingPageListener : InspectionPage::Listener
{
    void backToLatheRequested() override { calls.push_back ("back"); }
    void refreshRequested() override { calls.push_back ("refresh"); }
    void projectNameChanged() override { calls.push_back ("name"); }
    void contextMenuRequested (const juce::MouseEvent&) override { calls.push_back ("context"); }

    std::vector<juce::String> calls;
};

/** A processor that counts the editor's "store the side's values" commands. */
struct CommandCountingProcessor : ZemOrvaneTwAudioProcessor
{
    using ZemOrvaneTwAudioProcessor::ZemOrvaneTwAudioProcessor;

    void performCommand (int id, const juce::var& argument) override
    {
        if (id == 6)
            ++sideValueSaves;
        ZemOrvaneTwAudioProcessor::performCommand (id, argument);
    }

    int sideValueSaves = 0;
};

/** An inspection page as the main editor builds it, at its design size: with a processor (its
    own maker's folder), the threshold sliders lent, a recording listener, recorded report
    openings and messages, a clock and a Shift key the test sets. [message thread] */
struct InspectionPageFixture
{
    InspectionPageFixture()
    {
        for (size_t i = 0; i < sliders.size(); ++i)
        {
            page.addChildComponent (sliders[i]);
            page.thresholdSliders[i] = &sliders[i];
        }
        page.addListener (&listener);
        page.openInDefaultApplication = [this] (const juce::File& file) {
            opened.push_back (file);
            return true;
        };
        page.showMessage = [this] (const juce::String& title, const juce::String& message) {
            messages.push_back (title + ": " + message);
        };
        page.clockMs = [this] { return nowMs; };
        page.isShiftHeld = [this] { return shiftHeld; };
        page.setBounds (0, 0, 1088, 660);
    }

    ~InspectionPageFixture() { page.removeListener (&listener); }

    Parameter& parameter (int index) { return harness.parameter (index); }
    ParamController& controller() { return harness->getParamController(); }

    /** A configuration value of the product file, empty when absent. */
    juce::String config (const juce::String& section, const juce::String& key)
    {
        juce::String value;
        controller().getConfigValue (section, key, {}, value);
        return value;
    }

    /** Clicks a button as a user does and waits for the click to arrive. */
    void click (juce::Button& button)
    {
        bool clicked = false;
        struct Watch : juce::Button::Listener
        {
            explicit Watch (bool& flag) : done (flag) {}
            void buttonClicked (juce::Button*) override { done = true; }
            bool& done;
        } watch (clicked);
        button.addListener (&watch);
        button.triggerClick();
        messagepump::pumpUntil ([&clicked] { return clicked; }, 10000);
        button.removeListener (&watch);
    }

    /** Runs the message loop until the play head's posted notifications have arrived. */
    static void settle()
    {
        bool done = false;
        juce::MessageManager::callAsync ([&done] { done = true; });
        messagepump::pumpUntil ([&done] { return done; }, 10000);
    }

    BasicProcessorHarness<CommandCountingProcessor> harness;
    InspectionPage page { &harness->getParamController(), &harness.processor() };
    std::array<juce::Slider, numStatisticCategories> sliders;
    RecordingPageListener listener;
    InspectionDriver driver { page };
    std::vector<juce::File> opened;
    std::vector<juce::String> messages;
    double nowMs = 1000.0;
    bool shiftHeld = false;
};
} // namespace testsupport
