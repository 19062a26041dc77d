// The main editor's frame: project times, disc sides, track marks and their sections, the
// queries it asks for next, its timing gates and the inspection page's play head.
#include "processor/ParameterTable.h"
#include "support/EditorFixture.h"
#include "support/ScriptedProcessor.h"
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using Editor = ZemOrvaneTwAudioProcessorEditor;
using Section = juce::Rectangle<float>;

// Numbers that performCommand understands; the side test also uses 3, which selects a side by its
// index from 0.
constexpr int removeSideCommand = 4;
constexpr int addSideCommand = 5;

/** A scripted processor that remembers which queries a poll served. */
struct QueryLog : testsupport::ScriptedProcessor
{
    using ScriptedProcessor::ScriptedProcessor;
    // Being a set, it counts a query polled twice once. A test empties it just before the poll it
    // looks at; the answers themselves still come from the base class.
    std::set<int> served;
    juce::var queryData (int id) override
    {
        served.insert (id);
        return ScriptedProcessor::queryData (id);
    }
};

// Each test builds its editor as a local beside this fixture, so the editor is destroyed first and
// its processor outlives it. The set helper takes a parameter's real value, such as 2.0 seconds,
// not a normalised one.
struct EditorFrameTest : ::testing::Test
{
    testsupport::EditorFixture fixture;
    Parameter& parameter (int index) { return fixture.config().getManager().getParameter (index); }
    void set (int index, double value) { parameter (index).setValue (value); }
    void setText (const char* key, const juce::String& text) { fixture.config().setNamedValue (key, text, true); }
};

std::vector<Section> sectionsOf (const juce::Array<Section>& sections)
{
    return { sections.begin(), sections.end() };
}
} // namespace

TEST_F (EditorFrameTest, ProjectTimesAreReadFromTheStoredTextsWithTheirSign)
{
    Editor editor (fixture.processor);
    const struct
    {
        const char *begin, *end;
        double beginSec, endSec;
    } cases[] = {
        { "0:01:30.500", "0:05:00.000", 90.5, 300.0 },
        { "-0:01:30.500", "0:05:00.000", -90.5, 300.0 },
        { "", "x:y", 0.0, 0.0 },
    };
    // The sign belongs to the whole time: -0:01:30.500 is -90.5 s, not -60 + 30.5. The length is
    // end minus begin, so that case gives 300 + 90.5 = 390.5 s. A text that does not read as a
    // time, like x:y, counts as 0 s while the label still shows it as stored.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.begin);
        setText (NamedValueKey::projectBeginTime, c.begin);
        setText (NamedValueKey::projectEndTime, c.end);
        editor.frameCallback();
        EXPECT_DOUBLE_EQ (editor.seenSideBegin, c.beginSec);
        EXPECT_DOUBLE_EQ (editor.seenSideEnd, c.endSec);
        EXPECT_DOUBLE_EQ (editor.playheadProgressBar.lengthSec, c.endSec - c.beginSec);
        EXPECT_DOUBLE_EQ (editor.markerPanel.listContent.projectLength, c.endSec - c.beginSec);
        EXPECT_EQ (editor.sideStartValueLabel.getText(), c.begin);
        EXPECT_EQ (editor.sideEndValueLabel.getText(), c.end);
    }
}

TEST_F (EditorFrameTest, TrackMarksGiveTheProgressBarItsContentAndMarkSections)
{
    Editor editor (fixture.processor);
    setText (NamedValueKey::projectBeginTime, "0:00:00.000");
    setText (NamedValueKey::projectEndTime, "0:01:40.000");
    set (ParamIndex::MarkLengthSec, 2.0);

    // A section is a rectangle with its start in seconds as x and its length as width; y and
    // height are fixed at 0 and 1. With 2 s marks at 10, 20 and 60 s on a side of 100 s, the
    // content runs from 0 to 10, 12 to 20, 22 to 60 and 62 to 100. Marks at 30 and 31 s overlap,
    // so content resumes at 33 s, after the later one.
    const struct
    {
        const char* marks;
        std::vector<Section> content, markSections;
    } cases[] = {
        { "0:00:10.000 0:00:20.000 0:01:00.000",
          { { 0, 0, 10, 1 }, { 12, 0, 8, 1 }, { 22, 0, 38, 1 }, { 62, 0, 38, 1 } },
          { { 10, 0, 2, 1 }, { 20, 0, 2, 1 }, { 60, 0, 2, 1 } } },
        // A mark at 0 s: no content before it.
        { "0:00:00.000 0:00:50.000", { { 2, 0, 48, 1 }, { 52, 0, 48, 1 } }, { { 0, 0, 2, 1 }, { 50, 0, 2, 1 } } },
        // Closer than the mark length: the marks overlap, nothing between.
        { "0:00:30.000 0:00:31.000", { { 0, 0, 30, 1 }, { 33, 0, 67, 1 } }, { { 30, 0, 2, 1 }, { 31, 0, 2, 1 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.marks);
        setText (NamedValueKey::markers, c.marks);
        editor.frameCallback();
        EXPECT_EQ (sectionsOf (editor.playheadProgressBar.contentSections), c.content);
        EXPECT_EQ (sectionsOf (editor.playheadProgressBar.markerSections), c.markSections);
        EXPECT_EQ (editor.markerPanel.listContent.rows.size(), (int) c.markSections.size());
        EXPECT_EQ (editor.editMarkerButton.getButtonText(), "Track Marks (" + juce::String ((int) c.markSections.size()) + ")");
    }

    // The mark length alone rebuilds the sections.
    set (ParamIndex::MarkLengthSec, 4.0);
    // The marks of the last case are still stored and their text has not changed, so the editor
    // must watch the length as well as the text, and hand the new length on to the list's rows.
    editor.frameCallback();
    EXPECT_EQ (sectionsOf (editor.playheadProgressBar.markerSections), (std::vector<Section> { { 30, 0, 4, 1 }, { 31, 0, 4, 1 } }));
    EXPECT_DOUBLE_EQ (editor.markerPanel.listContent.rows[1]->markLength, 4.0);
}

TEST_F (EditorFrameTest, TheTrackMarkButtonIsEnabledWithMarksShownWhileTheHostDrivesThePosition)
{
    Editor editor (fixture.processor);
    set (ParamIndex::HostPlayHeadSync, 1.0);
    setText (NamedValueKey::markers, "0:00:05.000");
    editor.frameCallback();
    // Counted before this frame gave the list its mark.
    EXPECT_FALSE (editor.editMarkerButton.isEnabled());
    editor.frameCallback();
    EXPECT_TRUE (editor.editMarkerButton.isEnabled());
    // The mark is still in the list; the sync alone decides here.
    set (ParamIndex::HostPlayHeadSync, 0.0);
    editor.frameCallback();
    EXPECT_FALSE (editor.editMarkerButton.isEnabled());
}

TEST_F (EditorFrameTest, SideControlsFollowTheProcessorsSides)
{
    Editor editor (fixture.processor);
    auto& processor = fixture.processor;
    auto& box = editor.inspectionPage.sideCombo;
    // Reads the box's texts in order, so one comparison covers the number of sides and their
    // names.
    const auto boxItems = [&box]
    {
        juce::StringArray items;
        for (int i = 0; i < box.getNumItems(); ++i)
            items.add (box.getItemText (i));
        return items;
    };

    // A new processor: its one side.
    ASSERT_EQ (processor.getSideCountAttribute(), 1);
    editor.frameCallback();
    EXPECT_EQ (boxItems(), juce::StringArray ("Side A"));
    EXPECT_TRUE (editor.discSideButton.isVisible());
    EXPECT_TRUE (editor.discSideButton.getToggleState());
    EXPECT_EQ (editor.discSideButton.getButtonText(), "A");
    EXPECT_FALSE (editor.discSideButtonB.isVisible());
    EXPECT_TRUE (editor.addDiscSideButton.isEnabled());
    // With one side the add button stands at 297; once side B's button shows, it moves 27 to the
    // right, to 324.
    EXPECT_EQ (editor.addDiscSideButton.getX(), 297);

    // The single-side form reports no sides: its one side still shows, as the disc's.
    processor.performCommand (removeSideCommand, 0);
    // A count of 0 is a state of its own: the box and the side buttons look as they do with one
    // side, but the labels speak of the disc and there is nothing to delete.
    ASSERT_EQ (processor.getSideCountAttribute(), 0);
    editor.frameCallback();
    EXPECT_EQ (boxItems(), juce::StringArray ("Side A"));
    EXPECT_TRUE (editor.discSideButton.isVisible());
    EXPECT_FALSE (editor.discSideButtonB.isVisible());
    EXPECT_TRUE (editor.addDiscSideButton.isEnabled());
    EXPECT_FALSE (editor.deleteDiscSideButton.isEnabled());
    EXPECT_EQ (editor.sideStartLabel.getText(), "Disc Start");
    EXPECT_EQ (editor.sideEndLabel.getText(), "Disc End");

    // Two sides, the second selected: B on, no more to add.
    processor.performCommand (addSideCommand, {});
    processor.performCommand (addSideCommand, {});
    // From a count of 0 it takes two additions to reach two sides. The select command takes an
    // index from 0, so 1 means side B, while the box numbers its items from 1 and shows 2; JUCE
    // keeps id 0 for no selection.
    processor.performCommand (3, 1);
    ASSERT_EQ (processor.getSideCountAttribute(), 2);
    editor.frameCallback();
    EXPECT_EQ (boxItems(), juce::StringArray ("Side A", "Side B"));
    EXPECT_EQ (box.getSelectedId(), 2);
    EXPECT_TRUE (editor.discSideButtonB.isVisible());
    EXPECT_TRUE (editor.discSideButtonB.getToggleState());
    EXPECT_FALSE (editor.discSideButton.getToggleState());
    EXPECT_FALSE (editor.addDiscSideButton.isEnabled());
    EXPECT_TRUE (editor.deleteDiscSideButton.isEnabled());
    EXPECT_EQ (editor.sideStartLabel.getText(), "Side Start");
    EXPECT_EQ (editor.addDiscSideButton.getX(), 324);

    // Processor-only hides both side buttons.
    processor.setParameterFromEditor (ParamIndex::ProcessorOnly, 1.0f);
    editor.frameCallback();
    EXPECT_FALSE (editor.discSideButton.isVisible());
    EXPECT_FALSE (editor.discSideButtonB.isVisible());
}

TEST_F (EditorFrameTest, TheFirstFrameBuildsTheSideControlsAndThePanelsForTheSync)
{
    Editor editor (fixture.processor);
    // -1 matches no side, so the first frame sees a change and fills the controls. Until then the
    // setup rows are visible as they were built.
    EXPECT_EQ (editor.seenSelectedSide, -1);
    EXPECT_TRUE (editor.sideStartLabel.isVisible());
    editor.frameCallback();
    EXPECT_EQ (editor.seenSelectedSide, 0);
    EXPECT_EQ (editor.inspectionPage.sideCombo.getNumItems(), 1);
    EXPECT_EQ (editor.inspectionPage.sideCombo.getSelectedId(), 1);
    // The host drives the position by default: the bar shows, the setup rows do not.
    EXPECT_TRUE (editor.dawSyncButton.getToggleState());
    EXPECT_TRUE (editor.playheadProgressBar.isVisible());
    EXPECT_FALSE (editor.sideStartLabel.isVisible());
    EXPECT_FALSE (editor.fixedPositionSlider.isVisible());
}

TEST (EditorFrameQueries, EachConditionOfTheTableArmsItsQueries)
{
    using namespace ParamIndex;
    const std::set<int> always { 0, 8, 7, 11 };
    // Each row sets its values and names the queries they add to the constant ones. The host sync
    // swaps 21, 22 and 24 for 1 and 2. The simulator's queries need ProcessorOnly off, and so does
    // the lathe's 4: with ProcessorOnly on, LatheActive adds nothing. An active high pass adds 26
    // with type 1 but not with type 0.
    const struct
    {
        const char* what;
        std::vector<std::pair<int, double>> values;
        std::set<int> armed;
    } rows[] = {
        // Everything off that can be: only the unconditional ones, and the manual position's.
        { "manual, processor only", { { HostPlayHeadSync, 0 }, { ProcessorOnly, 1 } }, { 21, 22, 24 } },
        { "host sync", { { HostPlayHeadSync, 1 }, { ProcessorOnly, 1 } }, { 1, 2 } },
        { "simulator", { { HostPlayHeadSync, 0 }, { ProcessorOnly, 0 } }, { 21, 22, 24, 9, 10, 15, 16, 12, 13, 14, 17, 18, 19, 20, 5 } },
        { "lathe", { { HostPlayHeadSync, 0 }, { ProcessorOnly, 0 }, { LatheActive, 1 } },
          { 21, 22, 24, 9, 10, 15, 16, 12, 13, 14, 17, 18, 19, 20, 5, 4 } },
        { "lathe, processor only", { { HostPlayHeadSync, 0 }, { ProcessorOnly, 1 }, { LatheActive, 1 } }, { 21, 22, 24 } },
        { "dynamic high pass", { { HostPlayHeadSync, 0 }, { ProcessorOnly, 1 }, { ExcursionHPActive, 1 }, { HPType, 1 } }, { 21, 22, 24, 26 } },
        { "static high pass", { { HostPlayHeadSync, 0 }, { ProcessorOnly, 1 }, { ExcursionHPActive, 1 }, { HPType, 0 } }, { 21, 22, 24 } },
        { "dynamic elliptical", { { HostPlayHeadSync, 0 }, { ProcessorOnly, 1 }, { EllipticalHPActive, 1 }, { EllipticalHPType, 1 } },
          { 21, 22, 24, 27 } },
        { "dynamic low pass", { { HostPlayHeadSync, 0 }, { ProcessorOnly, 1 }, { VelocityLPType, 1 } }, { 21, 22, 24, 28 } },
        { "excursion limiter", { { HostPlayHeadSync, 0 }, { ProcessorOnly, 1 }, { ExcursionActive, 1 } }, { 21, 22, 24, 31, 32 } },
        { "width limiter", { { HostPlayHeadSync, 0 }, { ProcessorOnly, 1 }, { WidthActive, 1 } }, { 21, 22, 24, 33, 34 } },
        { "velocity limiter", { { HostPlayHeadSync, 0 }, { ProcessorOnly, 1 }, { VelocityActive, 1 } }, { 21, 22, 24, 29, 30 } },
    };
    // Set to 0 before each row's own values, so that a default cannot arm a query the row does not
    // expect. HostPlayHeadSync and ProcessorOnly are left out because each row gives both.
    const std::vector<int> switches { LatheActive, ExcursionHPActive, HPType, EllipticalHPActive, EllipticalHPType,
                                      VelocityLPType, ExcursionActive, WidthActive, VelocityActive };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Folder, processor and editor are new for each row, so nothing armed for one is left for
        // the next. Their order counts: the editor is destroyed before the processor, and the
        // processor before its folder.
        testsupport::ScopedDataFolder data;
        QueryLog processor (testsupport::ProcessorHarness::testOptions());
        auto& manager = processor.getParamController().getManager();
        for (const int index : switches)
            manager.getParameter (index).setValue (0.0);
        for (const auto& [index, value] : row.values)
            manager.getParameter (index).setValue (value);

        Editor editor (processor);
        editor.frameCallback();
        // The frame above decides which queries are wanted, and the poll below serves them.
        // Clearing the log in between keeps out whatever was served earlier.
        processor.served.clear();
        processor.pollQueries();

        std::set<int> expected (always);
        expected.insert (row.armed.begin(), row.armed.end());
        EXPECT_EQ (processor.served, expected);
        // Without REAPER's marker functions the regions are never asked for; 3 and 23 never.
        EXPECT_EQ (processor.served.count (6) + processor.served.count (3) + processor.served.count (23), 0u);
    }
}

TEST (EditorFrameGates, GatesOpenOnUnsignedDifferencesAcrossTheCountersWrap)
{
    // The gate takes now - last in unsigned arithmetic, which stays right when the 32-bit counter
    // wraps: from 0xffffffc0 there are 64 ms to the wrap and 0x24 is 36 more, 100 in all. The last
    // case is 4096 + 904 = 5000. A difference equal to the interval already opens the gate.
    const struct
    {
        juce::uint32 last, now, interval;
        bool opens;
    } cases[] = {
        { 0, 99, 100, false },
        { 0, 100, 100, true },
        { 1000, 5999, 5000, false },
        { 1000, 6000, 5000, true },
        // Across the wrap: 0xffffffc0 to 0x24 is 100 ms.
        { 0xffffffc0u, 0x24u, 100, true },
        { 0xffffffc0u, 0x23u, 100, false },
        { 0xfffff000u, 0x00000388u, 5000, true },
    };
    for (const auto& c : cases)
    {
        juce::uint32 last = c.last;
        EXPECT_EQ (Editor::timingGateOpens (c.now, last, c.interval), c.opens) << c.last << " -> " << c.now;
        // An opening gate stores the new time. A closed one must leave the old, or calls closer
        // together than the interval would put the opening off for ever.
        EXPECT_EQ (last, c.opens ? c.now : c.last);
    }
}

TEST (EditorFrameQueries, TheTransportTripleReadsWhatIsThereAndNothingElse)
{
    Editor::QueryTriple triple;
    Editor::unpackQueryTriple (triple, juce::Array<juce::var> { 12.5, true, 1 });
    EXPECT_DOUBLE_EQ (triple.position, 12.5);
    EXPECT_TRUE (triple.playing);
    EXPECT_EQ (triple.fromHost, 1);

    // A NaN or a huge number never reaches an integer conversion.
    for (const double outside : { std::numeric_limits<double>::quiet_NaN(), 1.0e300, -1.0e300 })
    {
        // In C++ converting a NaN or an out-of-range double to an int is undefined, so such an
        // entry must come out as 0.
        Editor::QueryTriple t;
        Editor::unpackQueryTriple (t, juce::Array<juce::var> { 1.0, false, outside });
        EXPECT_EQ (t.fromHost, 0);
    }

    // An answer that is no array leaves the triple as it was, and a short one fills just the
    // entries it has: 7.0 is taken, and playing stays false.
    Editor::QueryTriple kept { 3.0, true, 1 };
    Editor::unpackQueryTriple (kept, juce::var ("text"));
    EXPECT_DOUBLE_EQ (kept.position, 3.0);
    Editor::QueryTriple shortOne;
    Editor::unpackQueryTriple (shortOne, juce::Array<juce::var> { 7.0 });
    EXPECT_DOUBLE_EQ (shortOne.position, 7.0);
    EXPECT_FALSE (shortOne.playing);
}

TEST (EditorFrameInspection, WhileThePageCoversTheLathePageOnlyItsPlayHeadFollowsTheHost)
{
    testsupport::ScopedDataFolder data;
    QueryLog processor (testsupport::ProcessorHarness::testOptions());
    // The sync and the begin of 10 s are set before the editor exists, and one frame follows, so
    // the editor has taken them in before the page is set up by hand.
    processor.getParamController().getManager().getParameter (ParamIndex::HostPlayHeadSync).setValue (1.0);
    processor.getParamController().setNamedValue (NamedValueKey::projectBeginTime, "0:00:10.000", true);
    Editor editor (processor);
    editor.frameCallback();

    // The disc statistics over 100 s, following the host with two revolutions of pre-roll at
    // 45 rpm.
    auto& page = editor.inspectionPage;
    // One silent channel of 10000 samples at a rate of 100 makes the 100 s.
    juce::AudioBuffer<float> samples (1, 100 * 100);
    samples.clear();
    page.updateWaveform (samples, 100.0, 0.0);
    page.microscopeMode = false;
    page.discReadButton.setToggleState (true, juce::dontSendNotification);
    page.preroll[0] = 2.0;
    // The parameter holds an index and not a speed: 1 stands for 45 rpm.
    processor.getParamController().getManager().getParameter (ParamIndex::DiscSpeedRPM).setValue (1.0);
    // This swap of pages is the condition under test: with the lathe page hidden, the editor asks
    // for less and moves the inspection page's play head.
    editor.mainPage.setVisible (false);
    page.setVisible (true);

    // The scripted host plays at 40 s; the answers are in the table before the frames that use
    // them.
    processor.queryTable[1] = juce::Array<juce::var> { 40.0, true, 1 };
    processor.queryTable[5] = 1.0;
    for (int frame = 0; frame < 6; ++frame)
        editor.frameCallback();

    // 40 s less the begin of 10 s is 30 s into the side. A revolution at 45 rpm takes 60 / 45 =
    // 1.3333 s, so two of pre-roll put the play head at 32.6667 s, while lastRelativePosition
    // stays without the pre-roll.
    EXPECT_NEAR (page.playHeadOverlay.getPositionSec(), 30.0 + 2.0 * 60.0 / 45.0, 1.0e-9);
    EXPECT_DOUBLE_EQ (editor.lastRelativePosition, 30.0);
    // Only the transport is asked for again; the framework's frames (the curtain's fade) wait.
    processor.served.clear();
    processor.pollQueries();
    EXPECT_EQ (processor.served, (std::set<int> { 1 }));
    EXPECT_TRUE (editor.isCurtainShown());
    EXPECT_EQ (editor.microscopeButton.getButtonText(), "...");
}
