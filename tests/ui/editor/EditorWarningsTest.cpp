// The frame's warnings and hints: the preview buffer, the microscope button, the over lamp's
// advice, the circuit breaker, and the regions of the disc sides in a REAPER project.
#include "support/ScriptedEditorFixture.h"

#include "framework/host/FakeReaper.h"
#include "framework/host/ReaperConnection.h"

namespace
{
using namespace ParamIndex;
using Editor = ZemOrvaneTwAudioProcessorEditor;
using EditorWarningsTest = testsupport::ScriptedEditorFixture;

/** The editor linked to a fake REAPER whose project the test sees, through a function table of
    its own. */
struct EditorRegionsTest : EditorWarningsTest
{
    EditorRegionsTest()
    {
        // The fake's state is shared by the whole test program, so the regions and calls of an
        // earlier test have to go first.
        FakeReaperState::get().reset();
        connection.attachVst3 (&host);
        editor->hostConnection = &connection;
        frame ({}); // from now on the sides' times are asked for
    }

    // The connection is a member of this class and is destroyed before the base fixture, so the
    // editor must not keep pointing at it.
    ~EditorRegionsTest() override { editor->hostConnection = nullptr; }

    // Times run start, end, start, end, one pair for each side. No times give an empty array,
    // which is an answer of no sides and not a missing answer.
    static juce::var spans (std::initializer_list<double> times)
    {
        juce::Array<juce::var> values;
        for (const double t : times)
            values.add (t);
        return values;
    }

    /** The project's regions as "name start end". */
    static std::vector<std::string> regions()
    {
        std::vector<std::string> found;
        for (const auto& e : FakeReaperState::get().project)
            if (e.isRegion)
                found.push_back (e.name + " " + juce::String (e.position).toStdString() + " " + juce::String (e.end).toStdString());
        return found;
    }

    ReaperFunctionTable table;
    ReaperConnection connection { table };
    FakeHostApplication host { true, fakeReaperFunctionsWithProject() };
};
} // namespace

TEST_F (EditorWarningsTest, ThePreviewLabelShowsWhileTheBufferIsNotFull)
{
    // Whether the label shows goes by the fill itself, the text by the rounded percentage: 0.999
    // still shows, as 100 %. With no value the label stays hidden.
    const struct
    {
        juce::var fill;
        bool shown;
        const char* text;
    } cases[] = { { 1.0, false, nullptr }, { 0.999, true, "Preview Buffer\n100 %" }, { 0.42, true, "Preview Buffer\n42 %" }, { {}, false, nullptr } };
    for (const auto& c : cases)
    {
        frame ({ { 4, c.fill } });
        EXPECT_EQ (editor->previewBufferLabel.isVisible(), c.shown) << c.fill.toString();
        if (c.text != nullptr)
        {
            EXPECT_EQ (editor->previewBufferLabel.getText(), c.text);
        }
    }
    // ProcessorOnly hides the label even at half a buffer.
    set (ProcessorOnly, 1.0);
    frame ({ { 4, 0.5 } });
    EXPECT_FALSE (editor->previewBufferLabel.isVisible());
}

TEST_F (EditorWarningsTest, TheMicroscopeButtonOffersTheGrooveHeld)
{
    // The seconds are cut to one decimal, not rounded: 12.37 gives 12.3. Half a second is named
    // but is too little to enable the button, and no value reads the same as 0.0.
    const struct
    {
        juce::var seconds;
        const char* text;
        bool enabled;
    } cases[] = { { 0.0, "...", false }, { 12.37, "Inspect last 12.3 s", true }, { 0.5, "Inspect last 0.5 s", false }, { {}, "...", false } };
    for (const auto& c : cases)
    {
        frame ({ { 5, c.seconds } });
        EXPECT_EQ (editor->microscopeButton.getButtonText(), c.text);
        EXPECT_EQ (editor->microscopeButton.isEnabled(), c.enabled) << c.text;
    }
}

TEST_F (EditorWarningsTest, TheOverLampSaysByHowMuchToReduceTheInput)
{
    auto& lamp = editor->outputOverLED;
    // 0.5 dB over full scale: 1.5 dB above the limit.
    const double overshoot = std::pow (10.0, 0.5 / 20.0);
    // The overshoot is about 1.059. With the limit at -1 dB, 0.5 - (-1) gives the 1.5 dB of the
    // tooltip, and one of the two values being over is enough.
    frame ({ { 11, pair (overshoot, 0.0) } });
    EXPECT_EQ (lamp.getTooltip(), "Reduce plugin input signal level by 1.5 dB to prevent plugin output overshoots");
    EXPECT_EQ (lamp.getColourIndex(), LEDComponent::pink);

    // Below the limit again: the hold keeps the advice, in the other picture.
    frame ({ { 11, pair (0.5, 0.5) } });
    EXPECT_EQ (lamp.getTooltip(), "Reduce plugin input signal level by 1.5 dB to prevent plugin output overshoots");
    EXPECT_EQ (lamp.getColourIndex(), LEDComponent::orange);

    // Setting the held level far down by hand stands for the hold having run out; with 0.5, about
    // -6 dB, in both values there is then nothing to advise.
    editor->outputOverHoldDb = -60.0;
    frame ({ { 11, pair (0.5, 0.5) } });
    EXPECT_EQ (lamp.getTooltip(), "");
    EXPECT_EQ (lamp.getColourIndex(), LEDComponent::pink);
}

TEST_F (EditorWarningsTest, ABreakerTripLatchesOnceAndShowsTheIndicator)
{
    frame ({ { 20, false } });
    EXPECT_FALSE (editor->breakerTripped);
    EXPECT_FALSE (editor->breakerIndicator.isVisible());

    frame ({ { 20, true } });
    EXPECT_TRUE (editor->breakerTripped);
    frame ({ { 20, false } }); // latched: not read again
    EXPECT_TRUE (editor->breakerTripped);
    EXPECT_TRUE (editor->breakerIndicator.isVisible());

    // A frame that reports no trip doesn't clear the latch, so the test does it; the next frame
    // then hides the indicator.
    editor->breakerTripped = false;
    frame ({ { 20, false } });
    EXPECT_FALSE (editor->breakerIndicator.isVisible());

    EXPECT_TRUE (Editor::breakerMessage (1).startsWith ("Warning: The circuit breaker would now trip.\r\n\r\nReduce the input gain"));
    EXPECT_TRUE (Editor::breakerMessage (1).endsWith ("\r\n\r\nCircuit breaker preferences be adjusted in the toolbar's quality menu."));
    EXPECT_TRUE (Editor::breakerMessage (2).startsWith ("The circuit breaker tripped, lathe deactivated.\r\n\r\n"));
    EXPECT_TRUE (Editor::breakerMessage (2).endsWith ("Circuit breaker preferences can be adjusted in the toolbar's quality menu."));
}

TEST_F (EditorRegionsTest, EachSideHasItsRegionWithAMarginAndGoneSidesLoseTheirs)
{
    frame ({ { 6, spans ({ 0.0, 300.0, 320.0, 610.0 }) } });
    // A margin of 0.5 s goes before each side and 2 s after it: 320 to 610 becomes 319.5 to 612.
    // The start isn't taken below zero, so A begins at 0 and not at -0.5.
    EXPECT_EQ (regions(), (std::vector<std::string> { "Orvane Region (A) 0 302", "Orvane Region (B) 319.5 612" }));
    EXPECT_EQ (FakeReaperState::get().project[0].colour, 0xaaaaaa + 0x1000000);

    // The same spans again change nothing.
    FakeReaperState::get().calls.clear();
    frame ({ { 6, spans ({ 0.0, 300.0, 320.0, 610.0 }) } });
    EXPECT_TRUE (FakeReaperState::get().calls.empty());

    // B deleted; A moved: replaced, not edited.
    frame ({ { 6, spans ({ 10.0, 300.0 }) } });
    EXPECT_EQ (regions(), (std::vector<std::string> { "Orvane Region (A) 9.5 302" }));
    // A is dealt with first, its old region deleted before the new one is added, and only then
    // B's; the order of the calls is part of the check.
    EXPECT_EQ (FakeReaperState::get().calls, (std::vector<std::string> { "Delete region 0 302 Orvane Region (A)",
                                                                         "Add region 9.5 302 Orvane Region (A)",
                                                                         "Delete region 319.5 612 Orvane Region (B)" }));

    // The user's own regions stay; an empty list removes every side's.
    FakeReaperState::get().project.push_back ({ true, 400.0, 500.0, "Chorus", 7, 0 });
    frame ({ { 6, spans ({}) } });
    // Chorus was put straight into the fake's project and belongs to no side, so the clearing has
    // to pass it by.
    EXPECT_EQ (regions(), (std::vector<std::string> { "Chorus 400 500" }));
}

TEST_F (EditorRegionsTest, WithoutTheProjectFunctionsNothingIsAskedOrCalled)
{
    ReaperFunctionTable otherTable;
    ReaperConnection otherConnection { otherTable };
    FakeHostApplication plainHost { true }; // REAPER without the project functions
    otherConnection.attachVst3 (&plainHost);
    editor->hostConnection = &otherConnection;
    EXPECT_EQ (editor->hostProjectFunctions(), nullptr);

    frame ({ { 6, spans ({ 0.0, 300.0 }) } }); // asked for by the frame before
    frame ({ { 6, spans ({ 0.0, 300.0 }) } });
    EXPECT_TRUE (regions().empty());
    // The answer lies ready in the processor, so a changed result would show that the query had
    // been sent.
    processor.queryTable = { { 6, spans ({ 0.0, 300.0 }) } };
    processor.sendQueryRequests();
    processor.pollQueries();
    EXPECT_FALSE (processor.isQueryResultChanged (6)) << "not asked for without the functions";
    // otherConnection ends with this test body, before the fixture's destructor runs, so the
    // editor must be pointed back first.
    editor->hostConnection = &connection;
}
