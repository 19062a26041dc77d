/*
 * Drives the inspection page through a fixture: clicks, presses, slider moves and menu results go
 * in, and the tests then read the page's fields, the 3D view's inputs, the recorded listener calls
 * and the stored settings. The fixture starts in the groove microscope, so tests of the disc
 * statistics switch the mode first; `showRamp` does that and loads data with a known minimum and
 * maximum. Opened files, messages and the file chooser are captured instead of being shown, which
 * lets the report tests run without dialogs.
 */
#include "support/InspectionPageFixture.h"
#include "support/MouseEvents.h"
#include "support/SyntheticMouse.h"
#include "ui/framework/DisplayMetrics.h"

#include <gmock/gmock.h>

#include <cmath>

using testsupport::InspectionPageFixture;
using ::testing::ElementsAre;

namespace
{
// Walks the menu in its own order and, by the iterator's default, without entering submenus.
// `ticks` grows in step with the texts, so index k means the same item in both. It is appended to
// and not cleared, so callers pass a fresh vector.
std::vector<juce::String> itemTexts (const juce::PopupMenu& menu, std::vector<bool>* ticks = nullptr)
{
    std::vector<juce::String> texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        texts.push_back (it.getItem().text);
        if (ticks != nullptr)
            ticks->push_back (it.getItem().isTicked);
    }
    return texts;
}

// Only builds the event; the caller picks the handler, so the same helper serves presses, moves,
// drags and the exit. `at` is in the page's coordinates, which are also those of `getBounds()` on
// its direct children.
juce::MouseEvent pressOn (juce::Component& page, juce::Point<int> at, juce::ModifierKeys mods)
{
    return testsupport::mouseEvent (page, at.toFloat(), mods);
}

const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
const auto leftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

/** A disc statistics page with the four histograms of one ramp from `low` to `high`. */
void showRamp (InspectionPageFixture& f, float low, float high)
{
    // The mode is switched and laid out before the data arrives, so that the histogram has its
    // place and the page is in disc statistics when it takes the samples.
    f.driver.switchMode (false);
    f.page.resized();
    // One channel for each category, all with the same ramp. Dividing by 63 and not 64 makes the
    // last of the 64 samples reach `high`: from 0.2 to 0.8, sample 0 is 0.2 and sample 63 is 0.2 +
    // 0.6 = 0.8.
    juce::AudioBuffer<float> data (4, 64);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 64; ++i)
            data.setSample (c, i, low + (high - low) * (float) i / 63.0f);
    f.page.updateWaveform (data, 195.0, 0.0);
    f.page.selectStatisticCategory (0);
}
} // namespace

TEST (InspectionControls, PageClaimsOnlyPointsOverItsVisibleChildren)
{
    InspectionPageFixture f;
    const auto label = f.page.playheadSyncLabel.getBounds();
    EXPECT_TRUE (f.page.hitTest (label.getX(), label.getY())) << "left and top edges belong to the child";
    EXPECT_FALSE (f.page.hitTest (2, 2)) << "left of the 3D view there is no child";
    f.page.histogramValueLabel.setVisible (false);
    const auto hidden = f.page.histogramValueLabel.getBounds();
    // Hiding the label ends its own claim to the point, but the histogram may lie beneath it. The
    // expected value is therefore worked out from the histogram instead of being a fixed false.
    EXPECT_EQ (f.page.hitTest (hidden.getCentreX(), hidden.getCentreY()),
               f.page.histogram.isVisible() && f.page.histogram.getBounds().contains (hidden.getCentre()));
}

TEST (InspectionControls, PressesOnThePage)
{
    InspectionPageFixture f;
    // The labels let clicks through to the page, so a press at a label's centre is handed to the
    // page's own handler in page coordinates.
    const auto onLabel = f.page.playheadSyncLabel.getBounds().getCentre();

    f.page.mouseDown (pressOn (f.page, onLabel, leftButton));
    f.page.mouseDown (pressOn (f.page, f.page.categoryNameLabels[1].getBounds().getCentre(), leftButton));
    EXPECT_TRUE (f.listener.calls.empty()) << "left presses do nothing";

    // The list was still empty after the left presses, so the single call expected here can only
    // come from this press.
    f.page.mouseDown (pressOn (f.page, f.page.categoryNameLabels[1].getBounds().getCentre(), rightButton));
    EXPECT_THAT (f.listener.calls, ElementsAre ("context")) << "a right press on a label without clicks opens the context menu";
}

TEST (InspectionControls, PrerollMenuTextsAtEachSpeedAndTheTickedChoice)
{
    InspectionPageFixture f;
    // Each row gives the times of one to four revolutions at one speed. They are multiplied first
    // and rounded last: at 1.333 seconds a revolution, two take 2.667 and show as 2.7, where
    // doubling the rounded 1.3 would show 2.6.
    const struct
    {
        int speedChoice;
        std::vector<const char*> seconds;
    } speeds[] = { { 0, { "1.8", "3.6", "5.4", "7.2" } }, { 1, { "1.3", "2.7", "4.0", "5.3" } }, { 4, { "0.8", "1.5", "2.3", "3.1" } } };

    for (const auto& speed : speeds)
    {
        SCOPED_TRACE (speed.speedChoice);
        f.parameter (ParamIndex::DiscSpeedRPM).setValue (speed.speedChoice);
        std::vector<bool> ticks;
        const auto texts = itemTexts (f.page.makePrerollMenu(), &ticks);
        // Stops the test if the count is wrong, because the lines below index up to 4.
        ASSERT_EQ (texts.size(), 5u);
        EXPECT_EQ (texts[0], "No pre-roll");
        EXPECT_EQ (texts[1], juce::String ("Pre-roll 1 revolution (") + speed.seconds[0] + " seconds)");
        // One revolution has a singular text of its own, so the loop starts at 2. The time is at k
        // - 1 because "No pre-roll" takes a place in the menu but has no time.
        for (int k = 2; k <= 4; ++k)
            EXPECT_EQ (texts[(size_t) k], "Pre-roll " + juce::String (k) + " revolutions (" + speed.seconds[(size_t) k - 1] + " seconds)");
        EXPECT_THAT (ticks, ElementsAre (true, false, false, false, false));
    }

    // Index 1 holds the microscope's pre-roll and index 0 that of the disc model. Three
    // revolutions tick the fourth item, as the first one stands for none.
    f.page.preroll[1] = 3.0;
    std::vector<bool> ticks;
    itemTexts (f.page.makePrerollMenu(), &ticks);
    EXPECT_THAT (ticks, ElementsAre (false, false, false, true, false)) << "the microscope's own pre-roll";
}

TEST (InspectionControls, StorePrerollKeepsTheChoiceOfTheModeItArrivesIn)
{
    InspectionPageFixture f;
    // Menu results are one higher than the revolutions, which leaves 0 for a dismissed menu:
    // result 3 stores 2 revolutions and result 1 stores none. The value is written to the settings
    // at once.
    InspectionPage::storePreroll (3, &f.page);
    EXPECT_EQ (f.page.preroll[1], 2.0);
    EXPECT_EQ (f.config ("microscopeView", "prerollGroove"), "2");

    InspectionPage::storePreroll (0, &f.page);
    EXPECT_EQ (f.page.preroll[1], 2.0) << "a dismissed menu changes nothing";
    EXPECT_EQ (f.config ("microscopeView", "prerollGroove"), "2");

    // The mode field alone decides which entry and which key the next result goes to. The
    // microscope's value is checked again afterwards to show that the two modes do not share one.
    f.page.microscopeMode = false;
    InspectionPage::storePreroll (1, &f.page);
    EXPECT_EQ (f.page.preroll[0], 0.0);
    EXPECT_EQ (f.config ("discModelView", "prerollCoarse"), "0") << "\"No pre-roll\" stores 0";
    EXPECT_EQ (f.page.preroll[1], 2.0);

    InspectionPage::storePreroll (2, nullptr);  // a page that is gone
}

TEST (InspectionControls, HistogramReadoutFromMinimumToMaximum)
{
    InspectionPageFixture f;
    showRamp (f, 0.2f, 0.8f);
    // The scale turns the data into metres: 0.2 × 1.0e-4 is 2.0e-5 m, or 20 μm, and 0.8 gives 80
    // μm.
    f.page.histogram.valueScale = 1.0e-4f;  // 20 to 80 μm
    // `getBounds()` returns a copy, so these coordinates stay those of the first layout even after
    // the histogram is given no width further down.
    const auto& histogram = f.page.histogram.getBounds();
    const int y = f.page.histogramMarker.getBounds().getCentreY();

    // Four pixels beyond either end still give a readout, and the position is held between 0 and
    // 1. This lets the pointer reach the exact minimum and maximum.
    f.page.mouseMove (pressOn (f.page, { histogram.getX() - 4, y }, {}));
    EXPECT_TRUE (f.page.histogramValueLabel.isVisible());
    EXPECT_TRUE (f.page.histogramMarker.hover);
    EXPECT_EQ (f.page.histogramMarker.hoverPosition, 0.0f);
    EXPECT_EQ (f.page.histogramValueLabel.getText(), juce::String::fromUTF8 ("20.0 μm"));

    f.page.mouseDrag (pressOn (f.page, { histogram.getRight() + 4, y }, {}));
    EXPECT_EQ (f.page.histogramMarker.hoverPosition, 1.0f);
    EXPECT_EQ (f.page.histogramValueLabel.getText(), juce::String::fromUTF8 ("80.0 μm"));

    f.page.imperial = true;
    // Category 2 holds the same ramp, so its start is again 0.2, here a velocity: 0.2 m/s is 20.0
    // cm/s.
    f.page.selectStatisticCategory (2);
    f.page.mouseMove (pressOn (f.page, { histogram.getX(), y }, {}));
    EXPECT_EQ (f.page.histogramValueLabel.getText(), "20.0 cm/s") << "velocities in cm/s, also in imperial display";

    f.page.mouseExit (pressOn (f.page, {}, {}));
    EXPECT_FALSE (f.page.histogramValueLabel.isVisible());
    EXPECT_FALSE (f.page.histogramMarker.hover);

    // The position is a share of the width, so a width of zero has to be caught before the
    // division.
    f.page.histogram.setBounds (f.page.histogram.getBounds().withWidth (0));
    f.page.mouseMove (pressOn (f.page, { histogram.getX() + 5, y }, {}));
    EXPECT_EQ (f.page.histogramMarker.hoverPosition, 0.0f) << "a histogram of no width reads at its start";

    // The same point is tried again in the other mode, where a move must not bring the readout up.
    f.driver.switchMode (true);
    f.page.resized();
    f.page.mouseMove (pressOn (f.page, { histogram.getX() + 5, y }, {}));
    EXPECT_FALSE (f.page.histogramValueLabel.isVisible()) << "no readout in the groove microscope";
}

TEST (InspectionControls, ZoomAndDollyStayOppositeAndDriveTheCameraControls)
{
    InspectionPageFixture f;
    auto& page = f.page;
    // Reads the inputs anew at each call, so one lambda serves all the checks below.
    const auto tilt = [&page] { return page.microscope.readInputs().animation[ViewAnimation::cameraTilt].target; };

    f.click (page.dollyButton);
    EXPECT_TRUE (page.dollyButton.getToggleState());
    EXPECT_FALSE (page.zoomButton.getToggleState());
    EXPECT_EQ (page.microscope.readInputs().magnificationMode, 1);
    EXPECT_TRUE (page.camAngleSlider.isEnabled());
    EXPECT_EQ (page.camAngleLabel.getAlpha(), 1.0f);

    // The tilt is the slider's angle less 90 degrees, in radians: 15 - 90 = -75 degrees.
    f.click (page.camAngle15Button);
    EXPECT_EQ (page.camAngleSlider.getValue(), 15.0);
    EXPECT_NEAR (tilt(), -75.0 * juce::MathConstants<double>::pi / 180.0, 1.0e-6);

    // Zoom sets the slider to 90, which makes the tilt 90 - 90 = 0. The 15 degrees must be kept
    // aside before that, or the return to Dolly below would find 90.
    f.click (page.zoomButton);
    EXPECT_FALSE (page.dollyButton.getToggleState());
    EXPECT_EQ (page.microscope.readInputs().magnificationMode, 0);
    EXPECT_EQ (page.camAngleSlider.getValue(), 90.0) << "Zoom looks straight down";
    EXPECT_EQ (tilt(), 0.0);
    // The nearest stored alphas are 76 / 255 = 0.298 and 77 / 255 = 0.302, so an exact comparison
    // with 0.3 would fail.
    for (auto* c : std::initializer_list<juce::Component*> { &page.camAngleSlider, &page.camAngle10Button, &page.camAngle15Button,
                                                             &page.camAngle90Button, &page.camAngleLabel })
        EXPECT_NEAR (c->getAlpha(), 0.3f, 0.005f);  // kept in eight bits
    EXPECT_FALSE (page.camAngle10Button.isEnabled());

    f.click (page.dollyButton);
    EXPECT_EQ (page.camAngleSlider.getValue(), 15.0) << "Dolly restores the saved angle";
    EXPECT_EQ (page.camAngle90Button.getAlpha(), 1.0f);

    f.click (page.camAngle10Button);
    EXPECT_NEAR (tilt(), -80.0 * juce::MathConstants<double>::pi / 180.0, 1.0e-6);
    // A button click gives both fields of the tilt animation the same angle.
    EXPECT_EQ (page.microscope.readInputs().animation[ViewAnimation::cameraTilt].auxiliary, tilt());
}

TEST (InspectionControls, ZoomPresets)
{
    InspectionPageFixture f;
    auto& view = f.page.microscope;
    // The disc preset below depends on this height, so a changed layout is reported here before it
    // shows up as a wrong zoom.
    ASSERT_EQ (view.getHeight(), 479);

    view.changeInputs ([] (ViewFrameInputs& in) { in.discRadius = 0.0f; });
    f.click (f.page.zoomDiscButton);
    EXPECT_EQ (view.getZoom(), view.maxZoom) << "no disc yet: the largest zoom, never NaN";

    // The disc is fitted to the view's height: 302 × 0.15 = 45.3, and 479 / 45.3 = 10.574. The
    // second check states the plain number beside the formula.
    view.changeInputs ([] (ViewFrameInputs& in) { in.discRadius = 0.15f; });  // 12"
    f.click (f.page.zoomDiscButton);
    EXPECT_NEAR (view.getZoom(), 479.0 / (302.0 * 0.15), 1.0e-4);
    EXPECT_NEAR (view.getZoom(), 10.57, 0.005);

    f.click (f.page.zoom700Button);
    EXPECT_EQ (view.getZoom(), 700.0f);
    // Counted after the first click, so that just the second one, which asks for the zoom already
    // set, is measured.
    const int frames = view.getFrameRequestCount();
    f.click (f.page.zoom700Button);
    EXPECT_EQ (view.getFrameRequestCount(), frames) << "an unchanged zoom updates nothing";

    {
        // The override ends with this block, before the next one gives the display a size.
        const displaymetrics::ScopedOverride noSize ({ 0.0, 1.0 });
        f.click (f.page.zoomPhysicalButton);
        EXPECT_EQ (view.getZoom(), 700.0f) << "a display without a size leaves the zoom";
    }
    const displaymetrics::ScopedOverride display ({ 96.0, 1.0 });
    f.click (f.page.zoomPhysicalButton);
    // The result depends on the display, which is why the override stays in force up to this
    // check.
    EXPECT_NEAR (view.getMagnification(), 203.0f, 0.01f);
}

TEST (InspectionControls, SlidersCombosAndViewGestures)
{
    InspectionPageFixture f;
    auto& page = f.page;
    auto& view = page.microscope;

    // A synchronous notification runs the page's handler before `setValue` returns, so the view
    // can be read on the next line without running the message loop.
    page.magnificationSlider.setValue (100.0, juce::sendNotificationSync);
    EXPECT_EQ (view.getZoom(), 100.0f);

    // The slider runs against the light: its maximum is 90, so 30 becomes 60. The view and the
    // illustration must get the same angle.
    page.lightAngleSlider.setValue (30.0, juce::sendNotificationSync);
    const auto light = view.readInputs().animation[ViewAnimation::lightAzimuth];
    EXPECT_EQ (light.auxiliary, 60.0) << "maximum minus value";
    EXPECT_EQ (page.lightIllustration.lightAngle, 60.0f);

    // Reticle ids are used unchanged as modes, but mesh ids are one above the detail, because a
    // combo box keeps id 0 for no selection: id 4 gives detail 3.
    page.reticleCombo.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (view.reticleMode, 2);
    page.meshDetailCombo.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (view.meshDetail, 3);

    f.click (page.wireframeButton);
    EXPECT_TRUE (view.readInputs().wireframe);

    // A change message would normally arrive later through the message loop; calling the callback
    // applies the choice at once. The checks take one component from each of two lights: red 0x6d
    // / 255 = 0.427 and blue 0xf1 / 255 = 0.945.
    page.lightIllustration.selectedChoice = 2;
    page.changeListenerCallback (&page.lightIllustration);
    const auto blue = juce::Colour (0xff6db0f1);
    EXPECT_FLOAT_EQ (view.readInputs().lighting.lights[0].specularColour[0], blue.getFloatRed());
    EXPECT_FLOAT_EQ (view.readInputs().lighting.lights[1].specularColour[2], blue.getFloatBlue());

    // Alt-drag: the ruler offset rounds halves to even.
    for (const auto& [dx, expected] : { std::pair { 2.5f, 2 }, { 3.5f, 4 }, { -1.5f, -2 }, { 0.4f, 0 } })
    {
        // The offset is measured from the press at x = 100 and replaces the previous one: the
        // second drag gives 4, not 2 + 4 = 6.
        page.microscopeAltDragged (testsupport::mouseEventOn (view, { 100.0f + dx, 50.0f }, juce::ModifierKeys::altModifier, { 100.0f, 50.0f }));
        EXPECT_EQ (view.rulerOffset, expected) << dx;
    }

    page.microscopePressed (testsupport::mouseEventOn (view, { 10.0f, 77.0f }, leftButton, { 10.0f, 77.0f }));
    EXPECT_EQ (page.dragY, 77);
    page.microscopePressed (testsupport::mouseEventOn (view, { 10.0f, 99.0f }, rightButton, { 10.0f, 99.0f }));
    EXPECT_EQ (page.dragY, 77) << "a right press never sets the drag start";

    page.projectNameEditor.setText ("Side A", true);
    f.click (page.refreshButton);
    // The calls come from the right press, the name change and the refresh click, in that order.
    // The sliders, choosers, Alt-drags and the left press add none.
    EXPECT_THAT (f.listener.calls, ElementsAre ("context", "name", "refresh"));
}

TEST (InspectionControls, CategorySelection)
{
    InspectionPageFixture f;
    auto& page = f.page;

    // The groove microscope only switches the panel on show.
    f.click (page.categoryButtons[2]);
    EXPECT_EQ (page.statsPanels[2].getParentComponent(), &page.statsPanelContainer);
    // Heat map and waveform channel keep their starting values, because a category is applied to
    // them in the disc statistics.
    EXPECT_EQ (page.microscope.readInputs().heatMapCategory, 0);
    EXPECT_EQ (page.thumbnail.channel, -1);

    showRamp (f, 0.1f, 0.5f);
    f.click (page.categoryButtons[1]);
    // A category button toggles itself on each click, so this one would switch it off. The page
    // has to turn it on again, or no category would be marked.
    f.click (page.categoryButtons[1]);
    EXPECT_TRUE (page.categoryButtons[1].getToggleState()) << "a second click leaves it on";
    EXPECT_FALSE (page.categoryButtons[2].getToggleState());
    EXPECT_EQ (page.microscope.readInputs().heatMapCategory, 1);
    EXPECT_EQ (page.thumbnail.channel, 1);
    // Compared by address: the histogram points into the page's array and does not hold a copy.
    EXPECT_EQ (page.histogram.data, &page.histogramData[1]);
    EXPECT_EQ (page.categoryIndicator.getY(), page.categoryButtons[1].getBottom());

    page.histogramData[3] = {};  // no data for the land
    // Cleared beforehand, so that a minimum calculated from the empty set would show up as a flag
    // turned true.
    page.statsPanels[3].minValueValid = false;
    f.click (page.categoryButtons[3]);
    EXPECT_FALSE (page.statsPanels[3].minValueValid) << "an empty data set leaves the minimum and maximum";
    EXPECT_EQ (page.microscope.readInputs().heatMapCategory, 3);
    EXPECT_EQ (page.thresholdCaptionLabel.getText(), "Smaller than") << "the category is still applied";
}

TEST (InspectionControls, ReadAndWriteClicksWriteOneKeyAndStopATravel)
{
    InspectionPageFixture f;
    // All the buttons are clicked in the fixture's starting mode, so the section a value goes to
    // follows from the button and not from the mode on show.
    const struct
    {
        juce::Button& toggle;
        const char* section;
        const char* key;
    } rows[] = { { f.page.discReadButton, "discModelView", "readCoarse" },
                 { f.page.discWriteButton, "discModelView", "writeCoarse" },
                 { f.page.grooveReadButton, "microscopeView", "readGroove" },
                 { f.page.grooveWriteButton, "microscopeView", "writeGroove" } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.key);
        // Set again in each round, since the click in the round before has ended the travel.
        f.page.travelActive = true;
        f.click (row.toggle);
        EXPECT_EQ (f.config (row.section, row.key), "1");
        EXPECT_FALSE (f.page.travelActive);
        f.click (row.toggle);
        EXPECT_EQ (f.config (row.section, row.key), "0");
    }
    EXPECT_EQ (f.config ("discModelView", "viewZoom"), "") << "nothing else written";
}

TEST (InspectionControls, BackToLatheSavesTheViewAndStopsATravel)
{
    InspectionPageFixture f;
    f.page.travelActive = true;
    // The zoom goes to the section of the mode on show, here the microscope, with its starting
    // value of 32.
    f.click (f.page.backToLatheButton);
    EXPECT_THAT (f.listener.calls, ElementsAre ("back"));
    EXPECT_FALSE (f.page.travelActive);
    EXPECT_EQ (f.config ("microscopeView", "viewZoom"), "32");
}

TEST (InspectionControls, ProjectReportIsWrittenIntoTheMakersFolderAndOpened)
{
    InspectionPageFixture f;
    const auto report = InspectionPage::productReportFile();
    EXPECT_EQ (report, f.harness.dataFolder.file ("Orvane").getChildFile ("Orvane Report.html"));
    // The folder must be missing at first, so that the click below is seen to create it.
    ASSERT_FALSE (report.getParentDirectory().exists());

    f.page.projectNameEditor.setText ("Night Tape");
    f.click (f.page.reportButton);
    EXPECT_EQ (f.harness->sideValueSaves, 1);
    ASSERT_TRUE (report.existsAsFile());
    EXPECT_TRUE (report.loadFileAsString().contains ("Project: Night Tape</h2>"));
    EXPECT_THAT (f.opened, ElementsAre (report));

    // A known text takes the report's place, so that the one from the first click cannot pass for
    // a new one.
    report.replaceWithText ("stale");
    f.click (f.page.reportButton);
    EXPECT_TRUE (report.loadFileAsString().startsWith ("<!DOCTYPE html>")) << "a second click overwrites";
    EXPECT_EQ (f.opened.size(), 2u);
    EXPECT_TRUE (f.messages.empty());

    // A folder standing at the report's path, empty or not: kept, nothing opened, the failure told.
    report.deleteFile();
    // The first click meets an empty folder and the second a folder with a file in it. Both are
    // tried because an empty folder can be deleted like a file, so a plain delete and replace
    // would lose it, while a full one would resist.
    ASSERT_TRUE (report.createDirectory());
    f.click (f.page.reportButton);
    ASSERT_TRUE (report.getChildFile ("kept.txt").replaceWithText ("kept"));
    f.click (f.page.reportButton);
    EXPECT_EQ (f.opened.size(), 2u);
    ASSERT_EQ (f.messages.size(), 2u);
    EXPECT_TRUE (f.messages[0].contains (report.getFullPathName()));
    EXPECT_TRUE (report.isDirectory());
    EXPECT_EQ (report.getChildFile ("kept.txt").loadFileAsString(), "kept");
    // The folder at the report's path does not count as a file, so zero means that nothing
    // half-written lies beside it.
    EXPECT_EQ (report.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 0) << "no temporary left";
}

TEST (InspectionControls, SavedReportStartsOnTheDesktopThenInTheLastFolder)
{
    InspectionPageFixture f;
    std::vector<juce::File> startFolders;
    std::function<void (const juce::File&)> answer;
    // Takes the place of the file dialog: it notes the start folder and keeps the callback, which
    // the test calls later as the user's answer. The locals are captured by reference, so they
    // have to outlive the clicks.
    f.page.chooseReportFile = [&] (const juce::File& start, std::function<void (const juce::File&)> finished) {
        startFolders.push_back (start);
        answer = std::move (finished);
    };
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);

    f.click (f.page.saveReportButton);
    ASSERT_TRUE (answer != nullptr);
    // An empty file stands for a cancelled dialog. Neither the side values nor the remembered
    // folder may change.
    answer ({});
    EXPECT_EQ (f.harness->sideValueSaves, 0) << "cancelled: no command";
    EXPECT_EQ (f.config ("lastReportExportDir", "path"), "");

    testsupport::TemporaryFolder elsewhere;
    const auto chosen = elsewhere.file ("cut one.html");
    f.click (f.page.saveReportButton);
    answer (chosen);
    EXPECT_EQ (f.harness->sideValueSaves, 1);
    EXPECT_TRUE (chosen.loadFileAsString().startsWith ("<!DOCTYPE html>"));
    EXPECT_EQ (f.config ("lastReportExportDir", "path"), elsewhere.get().getFullPathName());
    EXPECT_TRUE (f.opened.empty()) << "a saved report is not opened";

    // This dialog is left unanswered, as just its start folder matters. The list shows that
    // cancelling kept the desktop and that saving moved the start to the chosen file's folder.
    f.click (f.page.saveReportButton);
    EXPECT_THAT (startFolders, ElementsAre (desktop, desktop, elsewhere.get()));

    // The stored path is replaced by one that was never created, so the page has to check at the
    // click that the folder exists.
    f.controller().setConfigValue ("lastReportExportDir", "path", elsewhere.file ("gone").getFullPathName());
    f.click (f.page.saveReportButton);
    EXPECT_EQ (startFolders.back(), desktop) << "a folder that is gone gives the desktop";
}
