// The main editor's help regions: which ids each state of the editor registers, in which order,
// with which areas and placements, and the tips the overlay then shows, without a display.
#include "core/MessagePump.h"
#include "framework/resources/EmbeddedResources.h"
#include "processor/ParameterTable.h"
#include "support/EditorFixture.h"
#include "support/FakeHelpDesktop.h"
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace
{
using Region = DynamicHelpOverlay::HelpRegion;
using Bounds = juce::Rectangle<int>;

// Values expected in a region's group field. Through that field the tests check on which side of
// its area a tip is placed.
constexpr int below = 0, leftOf = 1, above = 2, rightOf = 3;

/** The product editor with the framework's help mode in reach and a help desktop of its own. */
struct HelpProbe : ZemOrvaneTwAudioProcessorEditor
{
    using QuorvaneEditor::currentOverlay;
    using QuorvaneEditor::helpButton;

    // The help desktop is attached in the body because the member `desktop` does not exist yet
    // while the base editor is being constructed.
    explicit HelpProbe (ZemOrvaneTwAudioProcessor& p) : ZemOrvaneTwAudioProcessorEditor (p)
    {
        // No frame runs after the one already on its way.
        timerThread.stop();
        // Delivers what was posted before the thread stopped, so the tests start from a settled
        // editor and nothing late changes a page they have set up.
        messagepump::dispatchPending();
        helpDesktop = &desktop;
    }
    // Leaves help mode while the overlay, the base editor and `desktop` are all still alive;
    // `desktop` is destroyed before the base that points to it.
    ~HelpProbe() override { setHelp (false); }

    void setHelp (bool on)
    {
        // A click flips the button, so clicking when the state already matches would turn help the
        // wrong way.
        if (helpButton.getToggleState() != on)
        {
            // JUCE delivers a triggered click as a message. Without the dispatch after it, the
            // mode would still be the old one when this returns.
            helpButton.triggerClick();
            messagepump::dispatchPending();
        }
    }

    /** The regions of one call now (help mode on). */
    const std::vector<Region>& regionsNow()
    {
        // Help has to be on first, since `currentOverlay` is dereferenced below. Registering again
        // by hand picks up whatever a test changed directly on the components. The result is a
        // reference and not a copy, so a test should be done with it before it changes the state
        // or calls this again.
        setHelp (true);
        registerHelpRegions (currentOverlay.get());
        return currentOverlay->getHelpRegions();
    }

    /** The title of the tip the user sees once the mouse has rested at `inEditor` long enough. */
    juce::String tipTitleAt (juce::Point<int> inEditor)
    {
        // The desktop works in screen coordinates, so the editor's own screen position is added to
        // the point: with the editor at (100, 50), the point (20, 30) is looked up at (120, 80).
        return desktop.shownTipTitle (*currentOverlay, getScreenPosition() + inEditor);
    }

    testsupport::FakeHelpDesktop desktop;
};

/** The keys of the product's help texts, in their order. */
juce::StringArray helpKeys()
{
    // Set by the lookup to the number of bytes, which bounds the UTF-8 conversion below. A missing
    // resource or a document without a "help" object gives an empty list, which the size assertion
    // in the first test catches.
    int size = 0;
    const auto* data = findEmbeddedResource ("help_json", size);
    juce::StringArray keys;
    if (data == nullptr)
        return keys;
    // The parsed texts are held here: the object below lives only as long as they do.
    const auto help = juce::JSON::parse (juce::String::fromUTF8 (data, size)).getProperty ("help", {});
    if (auto* object = help.getDynamicObject())
        for (const auto& member : object->getProperties())
            keys.add (member.name.toString());
    return keys;
}

// The ids every registration must begin with, in this order. `productIds` and the index arithmetic
// in the tests use the size of this list as the offset of the first product region.
const juce::StringArray frameworkIds { "undoRedo", "presetManagement", "abStates", "settings", "twEdition", "help" };

/** The ids after the framework's six. */
juce::StringArray productIds (const std::vector<Region>& regions)
{
    // With 36 regions the loop copies the ids at indices 6 to 35 and so returns 30. With six
    // regions or fewer it returns an empty list and reads nothing.
    juce::StringArray ids;
    for (auto i = (std::size_t) frameworkIds.size(); i < regions.size(); ++i)
        ids.add (regions[i].id);
    return ids;
}

// Gives the first region with the id, or null if there is none. The pointer refers into the vector
// passed in and is valid only as long as that vector's contents are. Tests that dereference it
// directly depend on the state they set up registering that id.
const Region* find (const std::vector<Region>& regions, const juce::String& id)
{
    for (const auto& r : regions)
        if (r.id == id)
            return &r;
    return nullptr;
}

// The order of the members matters: the editor is built on the fixture's processor and `page`
// refers into the editor. Destruction runs the other way, so the editor goes before its processor.
struct EditorHelpRegionsTest : ::testing::Test
{
    testsupport::EditorFixture fixture;
    HelpProbe editor { fixture.processor };
    InspectionPage& page = editor.inspectionPage;

    // Switches become 1.0 or 0.0 parameter values. For `ProcessorOnly` the editor is also told to
    // apply the mode at once, as the probe has stopped the frames and the tests look at the result
    // straight away.
    void set (int index, bool on)
    {
        fixture.processor.setParameterFromEditor (index, on ? 1.0f : 0.0f);
        if (index == ParamIndex::ProcessorOnly)
            editor.applyProcessorOnlyMode();
    }

    /** The lathe page in a host-sync and disc-time mode, with the configuration panels of `panels`
        (bit 0 cut configuration, 1 lathe calibration, 2 defects) showing. */
    void showLathePage (bool hostSync, bool setupMode, int panels)
    {
        // Statistics mode 0 is the lathe page. The panels are set last, after
        // `updatePanelVisibility`, so that the bits decide what shows: `panels` 5 (binary 101)
        // opens the cut configuration and the defects and closes the calibration.
        editor.updateDiscStatistics (0);
        set (ParamIndex::HostPlayHeadSync, hostSync);
        editor.discTimeSetupMode = setupMode;
        editor.updatePanelVisibility();
        editor.modelConfigPanel.setVisible ((panels & 1) != 0);
        editor.latheCalibrationPanel.setVisible ((panels & 2) != 0);
        editor.defectsPanel.setVisible ((panels & 4) != 0);
    }

    /** The inspection page in a mode with the category buttons of `categories` (bit i: button i) on. */
    void showInspectionPage (bool microscope, int categories)
    {
        // Mode 1 is the microscope and mode 2 the disc statistics; both are shown by the
        // inspection page.
        editor.updateDiscStatistics (microscope ? 1 : 2);
        // The page's own reselection of its category arrives first.
        messagepump::dispatchPending();
        // The shift binds tighter than the mask, so `categories` 2 turns on button 1 alone. No
        // notification is sent, which lets a test hold combinations such as none or all four
        // without the buttons' listeners reacting.
        for (int i = 0; i < numStatisticCategories; ++i)
            page.categoryButtons[(std::size_t) i].setToggleState ((categories >> i & 1) != 0, juce::dontSendNotification);
    }

    /** The area of `c` in the editor by JUCE's coordinate conversion. */
    Bounds inEditor (const juce::Component& c) { return editor.getLocalArea (c.getParentComponent(), c.getBounds()); }
};

// The processor section's regions, in order, with their placements.
const std::pair<const char*, int> processorOnlyRows[] = {
    { "qualityButton", below },
    { "metricImperialButton", below },
    { "bypassButton", rightOf },
    { "limiterDelta", rightOf },
    { "autoGainButton", leftOf },
    { "inputTrimSlider", leftOf },
    { "latheGainSlider", leftOf },
    { "latheStereoSlider", leftOf },
    { "latheStereoMeter", leftOf },
    { "preprocessorActiveButton", above },
    { "ellipticalHPFActiveButton", above },
    { "ellipticalHPFreqSlider", leftOf },
    { "ellipticalSlopeCombo", leftOf },
    { "ellipticalDynamicButton", leftOf },
    { "modelConfigButton", below },
    { "latheCalibrationButton", below },
    { "widthActiveButton", above },
    { "widthLimitSlider", leftOf },
    { "widthAttackSlider", leftOf },
    { "widthReleaseSlider", leftOf },
    { "excursionHPFActiveButton", above },
    { "excursionHPFreqSlider", leftOf },
    { "excursionSlopeCombo", leftOf },
    { "excursionActiveButton", above },
    { "excursionDynamicButton", leftOf },
    { "excursionLimitSlider", leftOf },
    { "excursionAttackSlider", leftOf },
    { "excursionReleaseSlider", leftOf },
    { "velocityLPFActiveButton", above },
    { "velocityLPFreqSlider", leftOf },
    { "velocitySlopeCombo", leftOf },
    { "velocityActiveButton", above },
    { "velocityDynamicButton", leftOf },
    { "velocityLimitSlider", leftOf },
    { "velocityAttackSlider", leftOf },
    { "velocityReleaseSlider", leftOf },
    { "processorsOnly", below },
};
} // namespace

// Walks through the editor's states at three scales, checks each registration by itself, and
// collects all ids and the range of counts per kind of page. The totals at the end then show that
// no help text is left without a region in some state.
TEST_F (EditorHelpRegionsTest, EveryStateRegistersKnownIdsOnceAndEveryTextIsRegisteredSomewhere)
{
    const auto keys = helpKeys();
    // Fatal, because an empty or short key list would let the closing loop over the keys pass
    // without checking much.
    ASSERT_EQ (keys.size(), 150);
    std::set<juce::String> registered;
    std::map<std::string, std::pair<int, int>> countRanges;

    // A fatal assertion inside this lambda leaves the lambda only, so after a registration that is
    // too short the walk goes on with the next state.
    const auto check = [&] (const char* state, const std::vector<Region>& regions)
    {
        ASSERT_GE (regions.size(), (std::size_t) frameworkIds.size());
        for (int i = 0; i < frameworkIds.size(); ++i)
            EXPECT_EQ (regions[(std::size_t) i].id, frameworkIds[i]) << state;

        const auto ids = productIds (regions);
        std::set<juce::String> once;
        for (const auto& id : ids)
        {
            // `insert` reports false for an id already in the set, which is how a second
            // registration within one state shows up. `once` is made anew per call, whereas
            // `registered` grows over the whole test.
            EXPECT_TRUE (once.insert (id).second) << state << ": " << id << " twice";
            // `defectsPanel` is the one id accepted without a help text, which is why 150 keys go
            // with 151 registered ids below.
            EXPECT_TRUE (keys.contains (id) || id == "defectsPanel") << state << ": " << id << " has no text";
            registered.insert (id);
        }
        // The first call for a state stores its count as both minimum and maximum; later calls
        // find that entry and widen it. Counts of 30, 34 and 31 end as the pair (30, 34).
        auto& range = countRanges.try_emplace (state, ids.size(), ids.size()).first->second;
        range = { std::min (range.first, ids.size()), std::max (range.second, ids.size()) };
    };

    for (const float scale : { 1.0f, 1.25f, 1.5f })
    {
        SCOPED_TRACE (scale);
        editor.setUIScale (scale);

        // All eight panel combinations with both switches make 32 lathe states per scale.
        for (int panels = 0; panels < 8; ++panels)
            for (const bool hostSync : { false, true })
                for (const bool setupMode : { false, true })
                {
                    showLathePage (hostSync, setupMode, panels);
                    check ("lathe page", editor.regionsNow());
                }

        // The category values stand for none, each button alone, and all four.
        for (const bool microscope : { true, false })
            for (const int categories : { 0, 1, 2, 4, 8, 15 })
            {
                showInspectionPage (microscope, categories);
                check ("inspection page", editor.regionsNow());
            }

        // The scale is set again after each change of this mode, so the states that follow are
        // measured with the scale applied to the mode now on. The switch has to go back to off
        // before the next scale, whose lathe states expect the full editor.
        set (ParamIndex::ProcessorOnly, true);
        editor.setUIScale (scale);
        // Every panel open, and below every category on: the count must still be that of the
        // processor section alone.
        showLathePage (true, false, 7);
        check ("processor only", editor.regionsNow());
        showInspectionPage (false, 15);
        check ("processor only", editor.regionsNow());
        set (ParamIndex::ProcessorOnly, false);
        editor.setUIScale (scale);
    }

    for (const auto& key : keys)
        EXPECT_EQ (registered.count (key), 1u) << key << " is never registered";
    // The 150 keys plus `defectsPanel`.
    EXPECT_EQ (registered.size(), 151u);
    // Equal ends mean that the count did not vary; 37 is the number of entries in
    // `processorOnlyRows`.
    EXPECT_EQ (countRanges["processor only"], std::make_pair (37, 37));
    // The disc statistics add one threshold for each category that is on, so they run from 30 with
    // none to 34 with all four. The microscope registers 30.
    EXPECT_EQ (countRanges["inspection page"], std::make_pair (30, 34));
    EXPECT_EQ (countRanges["lathe page"], std::make_pair (73, 100));
}

// Compares the whole list by position, so a region that is added, dropped or moved in this mode
// has to be changed in `processorOnlyRows` too.
TEST_F (EditorHelpRegionsTest, ProcessorOnlyModeRegistersTheProcessorSectionWhateverElseShows)
{
    set (ParamIndex::ProcessorOnly, true);
    editor.setUIScale (1.25f);
    editor.updatePanelVisibility();

    // Alone, with a configuration panel left open, and over the inspection page.
    const std::function<void()> states[] = {
        [] {},
        [&] { editor.modelConfigPanel.setVisible (true); },
        [&] { editor.updateDiscStatistics (2); },
    };
    // The states build on one another, as nothing is reset between them: the panel opened by the
    // second step is not closed here before the third.
    for (const auto& enter : states)
    {
        enter();
        const auto& regions = editor.regionsNow();
        // Fatal, since the loop below indexes by the expected count: 6 framework regions and 37
        // rows make 43.
        ASSERT_EQ (regions.size(), (std::size_t) frameworkIds.size() + std::size (processorOnlyRows));
        for (std::size_t i = 0; i < std::size (processorOnlyRows); ++i)
        {
            const auto& region = regions[(std::size_t) frameworkIds.size() + i];
            const auto [id, placement] = processorOnlyRows[i];
            EXPECT_EQ (region.id, id);
            EXPECT_EQ (region.group, placement) << id;
        }
    }

    // Areas are the controls' own in the editor: a child of the editor as it stands, the rest
    // moved by the lathe page.
    const auto& regions = editor.regionsNow();
    // The last state is still on, so these areas are read with the disc statistics selected. The
    // slider's area is checked twice, once by adding the page's position by hand and once by
    // JUCE's conversion, so the two ways have to agree.
    EXPECT_EQ (find (regions, "processorsOnly")->area, editor.processorsOnly.getBounds());
    EXPECT_EQ (find (regions, "latheGainSlider")->area, editor.latheGainSlider.getBounds() + editor.mainPage.getPosition());
    EXPECT_EQ (find (regions, "latheGainSlider")->area, inEditor (editor.latheGainSlider));
}

// Turns on a single category to tie each threshold to its own button, then turns on all four under
// the microscope to show that the buttons have no effect there.
TEST_F (EditorHelpRegionsTest, TheDiscStatisticsRegisterTheThresholdsOfTheCategoriesThatAreOn)
{
    editor.setUIScale (1.5f);
    // The ids and the sliders stand in the order of the category buttons, so index 1 is the width
    // in both arrays and in the category mask.
    const char* thresholdIds[] = { "excursionThresholdSlider", "widthThresholdSlider", "velocityThresholdSlider", "landThresholdSlider" };
    juce::Slider* sliders[] = { &editor.excursionThresholdSlider, &editor.widthThresholdSlider, &editor.velocityThresholdSlider,
                                &editor.landThresholdSlider };

    // A mask of 2, so button 1 is the only one on, and the loop expects a region for index 1 and
    // null for 0, 2 and 3.
    showInspectionPage (false, 1 << 1);
    const auto& regions = editor.regionsNow();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (find (regions, thresholdIds[i]) != nullptr, i == 1) << thresholdIds[i];

    // The slider with the heat-map caption beside it, in the editor.
    const auto* width = find (regions, "widthThresholdSlider");
    ASSERT_NE (width, nullptr);
    // Labels and slider are joined in the page's coordinates and converted once as a whole. Mixing
    // in bounds that are already in the editor's coordinates would shift part of the union.
    const auto caption = page.heatmapLabel.getBounds().getUnion (page.thresholdCaptionLabel.getBounds());
    EXPECT_EQ (width->area, editor.getLocalArea (&page, sliders[1]->getBounds().getUnion (caption)));
    EXPECT_EQ (width->group, below);
    EXPECT_TRUE (width->area.contains (inEditor (*sliders[1])));

    // The view's and the info area's regions follow the mode; the microscope shows no threshold.
    EXPECT_NE (find (regions, "discStatsView"), nullptr);
    EXPECT_EQ (find (regions, "microscopeView"), nullptr);
    EXPECT_EQ (find (regions, "discStatsInfoArea")->area,
               editor.getLocalArea (&page, page.infoBackground.getBounds().getUnion (page.histogram.getBounds())));
    // The same id belongs to a different control on each page: here to the page's side combo, on
    // the lathe page to the editor's own `discSideButton`.
    EXPECT_EQ (find (regions, "discSideButton")->area, inEditor (page.sideCombo));

    showInspectionPage (true, 15);
    const auto& microscopeRegions = editor.regionsNow();
    for (const char* id : thresholdIds)
        EXPECT_EQ (find (microscopeRegions, id), nullptr) << id;
    EXPECT_EQ (find (microscopeRegions, "microscopeView")->area, inEditor (page.microscope));
    EXPECT_EQ (find (microscopeRegions, "microscopeView")->group, leftOf);
    EXPECT_EQ (find (microscopeRegions, "jumpToPrevGrooveButton")->area, inEditor (page.revolutionEarlierButton));
}

// Looks regions up by place and not by id, because the ids of both modes can cover the same button
// and the earlier registration is the one that counts.
TEST_F (EditorHelpRegionsTest, TheReadAndWriteButtonsExplainTheModeThatShows)
{
    editor.setUIScale (1.0f);
    // Both modes' buttons share their place; the first region there is the shown mode's.
    const auto firstAt = [&] (juce::Point<int> point)
    {
        // Registers afresh on each call and scans in registration order, framework regions
        // included. A point outside every region gives an empty string, which matches none of the
        // expected ids.
        for (const auto& r : editor.regionsNow())
            if (r.area.contains (point))
                return r.id;
        return juce::String();
    };
    for (const bool microscope : { true, false })
    {
        showInspectionPage (microscope, 1);
        EXPECT_EQ (firstAt (inEditor (page.grooveReadButton).getCentre()),
                   microscope ? "playheadReadGrooveButton" : "playheadReadCoarseButton");
        EXPECT_EQ (firstAt (inEditor (page.grooveWriteButton).getCentre()),
                   microscope ? "playheadWriteGrooveButton" : "playheadWriteCoarseButton");
        // One category is on: it adds its threshold to the disc statistics, 30 + 1, and nothing to
        // the microscope.
        EXPECT_EQ (productIds (editor.regionsNow()).size(), microscope ? 30 : 31);
    }
}

TEST_F (EditorHelpRegionsTest, OneLeftPanelAtATimeAndTheDefectsPanelWithEither)
{
    editor.setUIScale (1.0f);
    // Each panel is represented by two ids, one of its rows and its whole area. The result follows
    // the order of the list below and not that of registration, so comparing it tests presence
    // only.
    const auto leftPanelIds = [] (const juce::StringArray& ids)
    {
        juce::StringArray found;
        for (const auto* id : { "basePitchSlider", "modelConfigPanel", "minimalGrooveWidthSlider", "latheCalibrationPanel" })
            if (ids.contains (id))
                found.add (id);
        return found;
    };

    // Both left panels are visible here, and the cut configuration is the one that registers. The
    // calibration's ids have to stay out even though its component shows.
    showLathePage (true, false, 1 | 2);
    auto ids = productIds (editor.regionsNow());
    EXPECT_EQ (leftPanelIds (ids), juce::StringArray ({ "basePitchSlider", "modelConfigPanel" }));
    EXPECT_FALSE (ids.contains ("defectsPanel"));

    // Joined with 4 this gives 5 and 6, each left panel together with the defects panel.
    for (const int leftPanel : { 1, 2 })
    {
        showLathePage (true, false, leftPanel | 4);
        ids = productIds (editor.regionsNow());
        EXPECT_EQ (leftPanelIds (ids).size(), 2);
        // The left panel's rows and area, the defects panel's, then the lathe page.
        const int panelArea = ids.indexOf (leftPanel == 1 ? "modelConfigPanel" : "latheCalibrationPanel");
        EXPECT_LT (panelArea, ids.indexOf ("trackingAngle"));
        // The two ids must be direct neighbours: the defects panel's area closes the panels'
        // regions and `discConsumptionLabel` opens those of the lathe page.
        EXPECT_EQ (ids.indexOf ("defectsPanel") + 1, ids.indexOf ("discConsumptionLabel"));
    }
}

// Searches for a suitable point instead of fixing one, so the test survives changes of layout as
// long as some lathe control still lies under the panel.
TEST_F (EditorHelpRegionsTest, APanelHidesTheTipsOfTheLathePageBeneathItAndALabelGivesItsSlidersHelp)
{
    editor.setUIScale (1.0f);
    showLathePage (true, false, 1);
    const auto& regions = editor.regionsNow();
    // Copied by value, so it stays usable when the regions are registered again further down.
    const auto panel = find (regions, "modelConfigPanel")->area;
    EXPECT_EQ (panel, inEditor (editor.modelConfigPanel));

    // A lathe control under the panel, away from the panel's rows.
    const auto panelRowsEnd = std::find_if (regions.begin(), regions.end(), [] (const Region& r) { return r.id == "modelConfigPanel"; });
    // A negative x means that nothing has been found yet; it also ends the loop, which stops at
    // the first match.
    juce::Point<int> underPanel { -1, -1 };
    juce::String hiddenTitle;
    for (auto r = panelRowsEnd + 1; r != regions.end() && underPanel.x < 0; ++r)
    {
        // The part of a lathe region that the panel covers. Its centre is tested against the
        // panel's rows, because a point on a row would rightly show that row's tip. The search for
        // rows starts after the six framework regions and two more, and ends before the panel's
        // own area.
        const auto overlap = r->area.getIntersection (panel);
        const bool onARow = std::any_of (regions.begin() + frameworkIds.size() + 2, panelRowsEnd,
                                         [&] (const Region& row) { return row.area.contains (overlap.getCentre()); });
        if (! overlap.isEmpty() && ! onARow)
        {
            underPanel = overlap.getCentre();
            // Holds the region's id, which serves just to name the control in a failure message.
            hiddenTitle = r->id;
        }
    }
    ASSERT_GE (underPanel.x, 0) << "no lathe control lies under the panel";
    EXPECT_EQ (editor.tipTitleAt (underPanel), "<no tip>") << hiddenTitle;

    // The label of a row shows its slider's help.
    EXPECT_EQ (editor.tipTitleAt (inEditor (editor.basePitchLabel).getCentre()), "Base Pitch");

    // Closed, the control beneath speaks again.
    showLathePage (true, false, 0);
    // Called for its effect: the overlay must hold the regions of the closed panel's state before
    // the same point is asked again.
    editor.regionsNow();
    EXPECT_NE (editor.tipTitleAt (underPanel), "<no tip>") << hiddenTitle;
}

// The expected margins are numbers for the scale of 1.25 set here, so a different scale in this
// test needs different numbers.
TEST_F (EditorHelpRegionsTest, GrownAndShiftedAreasFollowTheScale)
{
    editor.setUIScale (1.25f);
    showLathePage (true, false, 4);
    const auto& regions = editor.regionsNow();

    const auto bar = inEditor (editor.modelProgressBar);
    // `expanded` grows each side by 5, so the area is 10 wider and 10 higher than the bar.
    EXPECT_EQ (find (regions, "modelProgressBar")->area, bar.expanded (5));

    const auto panel = inEditor (editor.defectsPanel);
    const auto* defects = find (regions, "defectsPanel");
    // Starts 75 left of the panel and, being only 50 wider, ends 25 short of its right edge: a
    // panel from 400 to 700 gives an area from 325 to 675.
    EXPECT_EQ (defects->area, Bounds (panel.getX() - 75, panel.getY(), panel.getWidth() + 50, panel.getHeight()));
    EXPECT_EQ (defects->group, rightOf);

    // Meters in the meter panel are moved by it and by the lathe page.
    EXPECT_EQ (find (regions, "latheMeterBoxTemp")->area, inEditor (editor.latheMeterBoxTemp));
    // The four meters share the meter panel as parent, so their bounds can be joined there and
    // converted together.
    EXPECT_EQ (find (regions, "latheOutputMeter")->area,
               editor.getLocalArea (&editor.latheMeterPanel,
                                    editor.latheMeterBoxPPM.getBounds()
                                        .getUnion (editor.latheMeterBoxVU.getBounds())
                                        .getUnion (editor.latheOutputMeter.getBounds())
                                        .getUnion (editor.latheOutputScale.getBounds())));
}

TEST_F (EditorHelpRegionsTest, ThePositionAreaFollowsTheHostPlayHeadAndTheSetupMode)
{
    editor.setUIScale (1.0f);
    // One state of the lathe page with ids it must register and ids it must not. The lists are
    // samples, so an id in neither goes unchecked.
    struct Case
    {
        bool hostSync, setupMode;
        std::vector<const char*> present, absent;
    };
    const Case cases[] = {
        { false, false, { "fixedPositionSlider", "discPositionDiameterLabel" }, { "playheadProgressBar", "discTimeSetup", "discStart" } },
        { true, false, { "playheadProgressBar", "discPositionLabel", "discPositionDiameterLabel", "discTimeSetup" },
          { "fixedPositionSlider", "discTimeConfirm", "positionLabel" } },
        { true, true, { "playheadProgressBar", "discTimeConfirm", "discStart", "discEnd", "positionLabel" },
          { "fixedPositionSlider", "discPositionDiameterLabel", "discTimeSetup", "editMarkerButton" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.hostSync ? "host" : "manual") + (c.setupMode ? ", setup" : ""));
        showLathePage (c.hostSync, c.setupMode, 0);
        const auto ids = productIds (editor.regionsNow());
        for (auto* id : c.present)
            EXPECT_TRUE (ids.contains (id)) << id;
        for (auto* id : c.absent)
            EXPECT_FALSE (ids.contains (id)) << id;
    }

    // The last case left host sync and setup mode on; the fixed position needs both off again.
    showLathePage (false, false, 0);
    const auto& regions = editor.regionsNow();
    EXPECT_EQ (find (regions, "fixedPositionSlider")->area,
               editor.getLocalArea (&editor.mainPage, editor.fixedPositionLabel.getBounds().getUnion (editor.fixedPositionSlider.getBounds())));
}

TEST_F (EditorHelpRegionsTest, OnlyTheFirstSideButtonHasARegion)
{
    editor.setUIScale (1.0f);
    // With two sides seen, laying out the buttons gives the second one its place, whose centre is
    // probed below.
    editor.seenSideCount = 2;
    editor.layoutSideButtons();
    showLathePage (true, false, 0);
    const auto& regions = editor.regionsNow();

    EXPECT_EQ (find (regions, "discSideButton")->area, inEditor (editor.discSideButton));
    const auto second = inEditor (editor.discSideButtonB).getCentre();
    // Runs over all regions, the framework's included, so an area that merely reaches across the
    // second button fails as well.
    for (const auto& r : regions)
        EXPECT_FALSE (r.area.contains (second)) << r.id;
}

// Changes the bounds directly and registers again without a new layout, which would undo them.
TEST_F (EditorHelpRegionsTest, AnEmptyUnionMemberAddsNothingAndAllEmptyGiveTheFirst)
{
    editor.setUIScale (1.0f);
    showLathePage (true, false, 1);
    const auto slider = editor.basePitchSlider.getBounds();

    // No width, but a position near the corner: if it counted, the union would stretch to (3, 4)
    // instead of equalling the slider's area.
    editor.basePitchLabel.setBounds (3, 4, 0, 20);
    EXPECT_EQ (find (editor.regionsNow(), "basePitchSlider")->area, inEditor (editor.basePitchSlider));

    // Now neither member has an area. The slider comes first in the union, so its position and
    // size are expected and not those of the 50 wide label.
    editor.basePitchSlider.setBounds (slider.getX(), slider.getY(), slider.getWidth(), 0);
    editor.basePitchLabel.setBounds (3, 4, 50, 0);
    EXPECT_EQ (find (editor.regionsNow(), "basePitchSlider")->area, inEditor (editor.basePitchSlider));
}

TEST_F (EditorHelpRegionsTest, APageSwitchWithHelpOnRegistersTheNewPageAtOnce)
{
    editor.setUIScale (1.0f);
    showLathePage (true, false, 0);
    editor.setHelp (true);
    // Reads the overlay without registering, unlike `regionsNow`, so the expectations below hold
    // only if the page switch itself renewed the regions.
    const auto ids = [&] { return productIds (editor.currentOverlay->getHelpRegions()); };
    // Fatal, because the later absence of `turntable` would prove nothing if it had not been there
    // to begin with.
    ASSERT_TRUE (ids().contains ("turntable"));

    editor.updateDiscStatistics (2);
    EXPECT_TRUE (ids().contains ("discStatsView"));
    EXPECT_FALSE (ids().contains ("turntable"));

    editor.updateDiscStatistics (1);
    EXPECT_TRUE (ids().contains ("microscopeView"));

    editor.updateDiscStatistics (0);
    EXPECT_TRUE (ids().contains ("turntable"));
}
