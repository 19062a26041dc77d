// The main editor's listener callbacks and its section dimming: meter clicks and menus, edited
// and clicked marks, the inspection page's requests, and the fades of every section state.
#include "framework/host/FakeReaper.h"
#include "processor/CommandIds.h"
#include "processor/ParameterTable.h"
#include "support/ProcessorHarness.h"
#include "support/RepaintProbe.h"
#include "support/ScopedDataFolder.h"
#include "support/ScriptedProcessor.h"
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
using namespace ParamIndex;
using Editor = ZemOrvaneTwAudioProcessorEditor;

// Each test gets its own fixture, and members are built top to bottom and destroyed in reverse.
// The data folder therefore exists before the processor and outlives it, and the editor, which is
// built on the processor, goes first. Keep this order when adding members.
struct EditorListenersTest : ::testing::Test
{
    testsupport::ScopedDataFolder data;
    testsupport::ScriptedProcessor processor { testsupport::ProcessorHarness::testOptions() };
    Editor editor { processor };

    // Reaches the parameter through the processor's manager, not through an editor control, so a
    // test that also needs a button to agree must set both.
    Parameter& parameter (int index) { return processor.getParamController().getManager().getParameter (index); }

    /** The items of a menu and its sub-menus: "id text", a "*" when ticked. */
    static juce::StringArray itemsOf (const juce::PopupMenu& menu)
    {
        juce::StringArray items;
        // The true argument makes the iterator descend into sub-menus, so their entries land in
        // the same flat list. Separators are skipped, while headings stay and show up with id 0.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (! it.getItem().isSeparator)
                items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text + (it.getItem().isTicked ? " *" : ""));
        return items;
    }
};

/** The 28 dimming rows by one or two of their components. */
std::vector<std::vector<juce::Component*>> dimmingRows (Editor& e)
{
    // A row's position is its number, starting at 1, and the expected sets below rely on it. Row
    // 17 names no component, so it never appears in a result, but its empty entry keeps rows 18 to
    // 28 in place. Insert or remove an entry and every later number shifts.
    return { { &e.excursionHPFActiveButton, &e.preprocessorsLabel },
             { &e.ellipticalHPFreqSlider, &e.ellipticalDynamicButton },
             { &e.widthLimitSlider, &e.grBarWidth },
             { &e.excursionHPFreqSlider, &e.excursionSlopeCombo },
             { &e.excursionLimitSlider, &e.grScaleExcursion },
             { &e.velocityLPFreqSlider, &e.velocityDynamicButton },
             { &e.velocityLimitSlider, &e.grMeterVelocity },
             { &e.latheOutputMeter, &e.latheMeterBoxVU },
             { &e.pickupType, &e.monitorPickupLabel },
             { &e.inputTrimSlider, &e.outputOverLED },
             { &e.limitersLabel, &e.limiterDelta },
             { &e.autoGainButton },
             { &e.latheMeterBoxTemp },
             { &e.latheMeterBoxCurrentL, &e.latheMeterBoxCurrentR },
             { &e.latheMeterBoxTHD },
             { &e.latheMeterBoxSNR },
             {},
             { &e.defectsActiveButton, &e.pickupDeltaButton },
             { &e.defectsEditButton },
             { &e.fixedPitchSlider },
             { &e.trackingAngleSlider },
             { &e.wearSlider },
             { &e.dustSlider, &e.clicksLabel },
             { &e.noiseSlider },
             { &e.preprocessorActiveButton, &e.latheStereoMeter },
             { &e.latheActiveButton },
             { &e.basePitchSlider, &e.previewLookaheadRSlider },
             { &e.microscopeButton, &e.editMarkerButton } };
}

/** The rows (1-based) whose components are faded. */
std::set<int> fadedRows (Editor& e)
{
    // A row counts as faded as soon as one of its listed components is. The set cannot tell a
    // partly faded row from a fully faded one.
    std::set<int> faded;
    const auto rows = dimmingRows (e);
    for (size_t r = 0; r < rows.size(); ++r)
        for (auto* c : rows[r])
        {
            // JUCE keeps a component's alpha in eight bits, so 0.3 reads back as 76/255 (about
            // 0.298) or 77/255 (about 0.302). That is why the tolerance is 0.002. An alpha that is
            // neither full nor faded fails here, with its row number.
            const float alpha = c->getAlpha();
            EXPECT_TRUE (alpha == 1.0f || std::abs (alpha - 0.3f) < 0.002f) << "row " << r + 1 << " alpha " << alpha;
            if (alpha < 1.0f)
                faded.insert ((int) r + 1);
        }
    return faded;
}
} // namespace

TEST_F (EditorListenersTest, EachSectionStateFadesItsRows)
{
    // The table below fills these fields by position, so a new field in the middle would silently
    // shift the values of each entry. The title flag comes last because entries that expect the
    // bypassed title leave it out.
    struct State
    {
        const char* name;
        bool hostBypass = false, bypassButton = false, preprocessors = true, excursionOnly = false, lathe = true, latched = false;
        int monitor = 2; // 0 lathe input, 1 feedback, 2 pickup
        bool defects = true, fixedPitch = false;
        std::set<int> faded;
        bool defectsActiveTitle = false;
    };
    // Row 20 and row 27 trade places: the fixed pitch slider is faded until fixed pitch is on,
    // then the base pitch slider is. With defects off, rows 19 and 20 fade but row 18, which holds
    // the switch to turn them on again, stays lit. The two bypass entries differ only in row 14:
    // faded without the latch, lit with it, although the latch alone fades row 14 while the lathe
    // is on.
    const State states[] = {
        { "everything on", false, false, true, false, true, false, 2, true, false, { 20 }, true },
        { "bypassed by the host", true, false, true, false, true, false, 2, true, false, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 25, 26 } },
        { "bypass button, latched", false, true, true, false, true, true, 2, true, false, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 18, 19, 20, 25, 26 } },
        { "preprocessors off", false, false, false, false, true, false, 2, true, false, { 1, 2, 3, 4, 5, 6, 7, 11, 20 }, true },
        { "only the excursion limiter", false, false, true, true, true, false, 2, true, false, { 3, 7, 20 }, true },
        { "lathe off", false, false, true, false, false, false, 2, true, false, { 8, 9, 10, 12, 13, 14, 15, 16, 18, 19, 20 } },
        { "latched with the lathe on", false, false, true, false, true, true, 2, true, false, { 14, 20, 26 }, true },
        { "lathe input monitored", false, false, true, false, true, false, 0, true, false, { 9, 15, 16, 18, 19, 20 } },
        { "feedback monitored", false, false, true, false, true, false, 1, true, false, { 9, 15, 16, 18, 19, 20 } },
        { "pickup without defects", false, false, true, false, true, false, 2, false, false, { 19, 20 } },
        { "fixed pitch", false, false, true, false, true, false, 2, true, true, { 27 }, true },
    };
    // One editor runs through all the states, so the loop sets every input each time. An input
    // left out would keep its value from the state before and make the result depend on the
    // table's order.
    for (const auto& s : states)
    {
        SCOPED_TRACE (s.name);
        processor.queryTable[0] = s.hostBypass;
        // The host's bypass comes from the processor's answer to query 0, so the scripted value
        // has to be fetched before the dimming is computed.
        ASSERT_TRUE (processor.queryNow (0));
        const auto set = [] (juce::Button& b, bool on) { b.setToggleState (on, juce::dontSendNotification); };
        set (editor.bypassButton, s.bypassButton);
        set (editor.preprocessorActiveButton, s.preprocessors);
        // These switches stay on in every state, so that a faded row can be put down to the
        // state's own fields and not to a section switched off by itself.
        for (auto* b : { &editor.excursionHPFActiveButton, &editor.ellipticalHPFActiveButton, &editor.velocityLPFActiveButton, &editor.excursionActiveButton })
            set (*b, true);
        // Switching off width and velocity while excursion stays on is what fades rows 3 and 7
        // alone, beside the usual row 20.
        set (editor.widthActiveButton, ! s.excursionOnly);
        set (editor.velocityActiveButton, ! s.excursionOnly);
        set (editor.latheActiveButton, s.lathe);
        editor.breakerTripped = s.latched;
        set (editor.monitorAButton, s.monitor == 0);
        set (editor.monitorBButton, s.monitor == 1);
        set (editor.pickupActiveButton, s.monitor == 2);
        // The buttons change without notification, so the parameter is set to match by hand.
        // Monitor 2 becomes pickup type 3, while 0 and 1 are stored as they are.
        parameter (PickupType).setValue (s.monitor == 2 ? 3.0 : s.monitor);
        set (editor.defectsActiveButton, s.defects);
        set (editor.fixedPitchModeButton, s.fixedPitch);
        parameter (FixedPitchMode).setValue (s.fixedPitch ? 1.0 : 0.0);
        for (auto* b : { &editor.trackingAngleButton, &editor.wearButton, &editor.dustButton, &editor.noiseButton })
            set (*b, true);

        editor.updateSectionDimming();
        EXPECT_EQ (fadedRows (editor), s.faded);
        EXPECT_EQ (editor.defectsPanel.titleLabel.getText(), s.defectsActiveTitle ? "PLAYBACK DEFECTS (active)" : "PLAYBACK DEFECTS (bypassed)");
    }

    // The switches of rows 21 to 24 fade their own sliders.
    for (auto* b : { &editor.trackingAngleButton, &editor.wearButton, &editor.dustButton, &editor.noiseButton })
        b->setToggleState (false, juce::dontSendNotification);
    editor.updateSectionDimming();
    // Row 27 is here because the loop's last state left fixed pitch on, which also explains why
    // row 20 is missing.
    EXPECT_EQ (fadedRows (editor), (std::set<int> { 21, 22, 23, 24, 27 }));
}

TEST_F (EditorListenersTest, ADisabledControlOrParentIsFadedInEveryRow)
{
    editor.updateSectionDimming();
    ASSERT_EQ (editor.microscopeButton.getAlpha(), 1.0f);
    editor.microscopeButton.setEnabled (false);
    // Only the panel is disabled, not the pitch meter itself, so the meter's fade has to come from
    // its parent. The coarse model button, which nobody disabled, shows that the fade does not
    // spread.
    editor.latheMeterPanel.setEnabled (false);
    editor.updateSectionDimming();
    EXPECT_NEAR (editor.microscopeButton.getAlpha(), 0.3f, 0.002f);
    EXPECT_NEAR (editor.latheMeterPitch.getAlpha(), 0.3f, 0.002f);
    EXPECT_EQ (editor.coarseModelButton.getAlpha(), 1.0f);
}

TEST_F (EditorListenersTest, AnAlphaIsWrittenAndRepaintedOnlyWhenItChanges)
{
    editor.bypassButton.setToggleState (false, juce::dontSendNotification);
    editor.updateSectionDimming();
    // The probe goes on after a first dimming pass, so the fades of the starting state are already
    // written and cannot be counted as repaints.
    auto& probe = testsupport::RepaintProbe::attach (editor.latheGainSlider);
    editor.updateSectionDimming();
    EXPECT_TRUE (probe.areas.empty());

    editor.bypassButton.setToggleState (true, juce::dontSendNotification);
    editor.updateSectionDimming();
    // One change of alpha gives one whole repaint. The count must still be 1 after the next pass,
    // which finds the same alpha.
    EXPECT_EQ (probe.wholeRepaints, 1);
    editor.updateSectionDimming();
    EXPECT_EQ (probe.wholeRepaints, 1);
}

TEST_F (EditorListenersTest, NoFadeChangesWhileTheInspectionPageShowsAndTheyCatchUpAfter)
{
    editor.bypassButton.setToggleState (false, juce::dontSendNotification);
    editor.frameCallback();
    ASSERT_EQ (editor.latheGainSlider.getAlpha(), 1.0f);

    editor.updateDiscStatistics (1);
    editor.bypassButton.setToggleState (true, juce::dontSendNotification);
    editor.frameCallback();
    EXPECT_EQ (editor.latheGainSlider.getAlpha(), 1.0f);

    editor.updateDiscStatistics (0);
    // The button is set once more so that the last check does not depend on what the page change
    // or the frame did to its state.
    editor.bypassButton.setToggleState (true, juce::dontSendNotification);
    editor.frameCallback();
    EXPECT_NEAR (editor.latheGainSlider.getAlpha(), 0.3f, 0.002f);
}

TEST_F (EditorListenersTest, AMeterClickStartsTheHeldReadingsAgainButSNRAndVU)
{
    for (GenericMeter* meter : std::initializer_list<GenericMeter*> { &editor.latheMeterPitch, &editor.latheMeterBoxPPM, &editor.latheMeterBoxTHD,
                                                                      &editor.latheMeterBoxSNR, &editor.latheMeterBoxVU })
    {
        // Levels in dB below full scale, the others well inside their scales.
        const bool level = meter == &editor.latheMeterBoxPPM || meter == &editor.latheMeterBoxVU;
        // Three different readings spread the held range: 40 to 60 for most meters, and -30 to -10
        // for the two level meters. The assertion after it matters, since a range that never
        // opened would make the later zero lengths meaningless.
        for (const float value : { 40.0f, 50.0f, 60.0f })
            meter->setValue (level ? value - 70.0f : value);
        ASSERT_GT (meter->getRange (0).getLength(), 0.0f) << meter->getTitleLabel().getText();
    }
    editor.latheOutputMeter.setValue (0, -12.0f);
    editor.latheOutputMeter.setValue (2, -3.0f);

    // The click lands on the SNR meter, yet the other meters reset and SNR keeps its range, so
    // which meter was clicked does not choose what is reset.
    editor.meterClicked (&editor.latheMeterBoxSNR);
    EXPECT_EQ (editor.latheMeterPitch.getRange (0).getLength(), 0.0f);
    EXPECT_EQ (editor.latheMeterBoxPPM.getRange (0).getLength(), 0.0f);
    EXPECT_EQ (editor.latheMeterBoxTHD.getRange (0).getLength(), 0.0f);
    EXPECT_GT (editor.latheMeterBoxSNR.getRange (0).getLength(), 0.0f);
    EXPECT_GT (editor.latheMeterBoxVU.getRange (0).getLength(), 0.0f);
    // The held value at index 2 falls from -3 to -12, the level set at index 0, instead of being
    // cleared.
    EXPECT_EQ (editor.latheOutputMeter.getValue (2), -12.0f);

    // The reset button resets the same set without a meter.
    editor.latheMeterPitch.setValue (80.0f);
    // A reset leaves a range of zero length, and a single differing reading opens it again.
    ASSERT_GT (editor.latheMeterPitch.getRange (0).getLength(), 0.0f);
    editor.buttonClicked (&editor.resetButton);
    EXPECT_EQ (editor.latheMeterPitch.getRange (0).getLength(), 0.0f);

    // The frame's held output levels start again from the next levels (a first frame asks for
    // them, the second shows them).
    processor.queryTable[10] = juce::Array<juce::var> { 0.5, 0.25 };
    processor.queryTable[9] = juce::Array<juce::var> { 1.0, 0.5 };
    editor.frameCallback();
    // 12 dB lies above every level the queries deliver, so a hold that was not restarted would
    // still read 12. The restarted holds take query 10 first and query 9 after it: about -6.02,
    // -12.04, 0 and -6.02 dB.
    editor.levelHoldsDb.fill (12.0);
    editor.meterClicked (nullptr);
    editor.frameCallback();
    const double expected[] = { 20.0 * std::log10 (0.5), 20.0 * std::log10 (0.25), 0.0, 20.0 * std::log10 (0.5) };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR (editor.levelHoldsDb[i], expected[i], 1e-6) << i;
}

TEST_F (EditorListenersTest, MeterMenusOfferTheirChoicesWithTheCurrentOneTicked)
{
    EXPECT_EQ (editor.makeMeterMenu (&editor.latheMeterWidth).getNumItems(), 0);
    EXPECT_EQ (editor.makeMeterMenu (nullptr).getNumItems(), 0);
    parameter (LatheMeterPitchType).setValue (1.0);
    // The item id is 100001 plus the parameter's value, so value 1 ticks 100002.
    EXPECT_EQ (itemsOf (editor.makeMeterMenu (&editor.latheMeterPitch)).joinIntoString ("|"), "0 Pitch Meter|100001 Lines|100002 Distance *");

    parameter (PPMMeterCalibration).setValue (1.5);
    parameter (VUMeterCalibration).setValue (-12.0);
    // This list is taken before the meter type changes below, so it keeps the tick on Analog and
    // serves as the unticked case for Digital. The search compares whole strings, so an entry
    // without the star proves that it is not ticked.
    const auto items = itemsOf (editor.makeLevelMeterMenu());
    EXPECT_EQ (items[0], "0 Level Meter") << items.joinIntoString ("|");
    parameter (LatheLevelMeterType).setValue (0.0);
    EXPECT_TRUE (itemsOf (editor.makeLevelMeterMenu()).contains ("200001 Digital *"));
    EXPECT_TRUE (items.contains ("200001 Digital"));
    EXPECT_TRUE (items.contains ("200002 Analog *"));
    // Calibration ids count half-decibel steps from a centre, 200100 for PPM and 200200 for VU. So
    // +1.5 dB is 200100 + 3 = 200103, and -12 dB is 200176 on the VU side. The two id ranges,
    // 200076 to 200124 and 200176 to 200224, do not overlap.
    EXPECT_TRUE (items.contains ("200103 +1.5 dB *"));
    EXPECT_TRUE (items.contains ("200076 -12.0 dB"));
    EXPECT_TRUE (items.contains ("200176 -12.0 dB *"));
    EXPECT_TRUE (items.contains ("200224 +12.0 dB"));
    EXPECT_TRUE (items.contains ("200100 +0.0 dB"));
    // From -12 to +12 dB in half steps makes 49 choices. Each calibration adds one entry of its
    // own above them, which with the heading and two meter types gives 103.
    EXPECT_EQ (items.size(), 1 + 2 + 2 * (1 + 49));

    parameter (PPMMeterCalibration).setValue (-12.0);
    EXPECT_TRUE (itemsOf (editor.makeLevelMeterMenu()).contains ("200076 -12.0 dB *"));
}

TEST_F (EditorListenersTest, EditedMarksAreStoredAndTheLastOneGoneHidesThePanel)
{
    auto& list = editor.markerPanel.listContent;
    list.marks = { 5.0, 30.0 };
    list.notifyMarkersChanged();
    EXPECT_TRUE (editor.markerPanel.isVisible());
    EXPECT_EQ (processor.getParamController().getManager().getProperty (NamedValueKey::markers), "0:00:05.000 0:00:30.000");

    // Clearing the log leaves only the commands of the second edit, so the single reload counted
    // below belongs to the emptied list.
    processor.commandLog.clear();
    list.marks.clear();
    list.notifyMarkersChanged();
    EXPECT_FALSE (editor.markerPanel.isVisible());
    EXPECT_EQ (processor.getParamController().getManager().getProperty (NamedValueKey::markers), "");
    EXPECT_EQ (processor.argumentsOf (CommandId::reloadMarkers).size(), 1u);
}

// This test stands outside the fixture because the fake REAPER state must be reset before the
// processor is built. The host is declared ahead of the processor so that it outlives the
// connection that is given its address.
TEST (EditorListenersJump, AMarkMovesATransportTheProcessorCanDrive)
{
    FakeReaperState::get().reset();
    FakeHostApplication host { true };
    testsupport::ScopedDataFolder data;
    testsupport::ScriptedProcessor processor { testsupport::ProcessorHarness::testOptions() };
    Editor editor { processor };
    editor.marksCache = { 5.0, 30.0 };
    editor.seenSideBegin = 600.0;

    // Without REAPER the transport cannot be driven.
    editor.jumpToMarker (2);
    EXPECT_TRUE (FakeReaperState::get().calls.empty());

    processor.getReaperConnection().attachVst3 (&host);
    // Attaching may leave calls of its own in the log, so counting starts after it.
    FakeReaperState::get().calls.clear();
    // Marks are numbered from 1. With two in the cache, 3 is past the end and 0 and -1 are before
    // the start, and none of them may move the transport.
    for (const int mark : { 3, 0, -1 })
        editor.jumpToMarker (mark);
    EXPECT_TRUE (FakeReaperState::get().calls.empty());
    editor.jumpToMarker (2);
    ASSERT_EQ (FakeReaperState::get().calls.size(), 1u);
    // The target is the mark's time plus the start of the side: 30 + 600 = 630. The view arguments
    // after it are cut off and not checked.
    EXPECT_EQ (juce::String (FakeReaperState::get().calls[0]).upToFirstOccurrenceOf (" view", false, false), "SetEditCurPos 630");
    FakeReaperState::get().reset();
}

TEST_F (EditorListenersTest, TheInspectionPagesRequestsReachTheProcessor)
{
    editor.updateDiscStatistics (2);
    // The log is cleared after the inspection page opens, so the one rearm command counted below
    // comes from going back.
    processor.commandLog.clear();
    editor.backToLatheRequested();
    EXPECT_EQ (processor.getInspectionMode(), 0);
    EXPECT_TRUE (editor.mainPage.isVisible());
    EXPECT_EQ (processor.argumentsOf (CommandId::rearmPlacementModel).size(), 1u);

    editor.inspectionPage.projectNameEditor.setText ("Side Project", juce::dontSendNotification);
    // The text was set without notification, so this direct call is what sends the one expected
    // command.
    editor.projectNameChanged();
    EXPECT_EQ (processor.argumentsOf (CommandId::setProjectName), (std::vector<juce::var> { "Side Project" }));

    // A new model is held; no answer keeps it; another kind of object holds none.
    CoarsePlacementModel::Ptr model (new CoarsePlacementModel());
    processor.queryTable[2] = juce::var (model.get());
    editor.refreshRequested();
    EXPECT_EQ (editor.coarseModel.get(), model.get());
    // Erasing the entry leaves the query without an answer, which is not the same as an answer of
    // the wrong type: the first keeps the held model, the second drops it.
    processor.queryTable.erase (2);
    editor.refreshRequested();
    EXPECT_EQ (editor.coarseModel.get(), model.get());
    processor.queryTable[2] = juce::var (new juce::DynamicObject());
    editor.refreshRequested();
    EXPECT_EQ (editor.coarseModel, nullptr);
}
