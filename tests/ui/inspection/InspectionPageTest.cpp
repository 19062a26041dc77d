/*
 * Builds pages without their two collaborators and checks what construction, mode switch, scale
 * and layout leave behind: texts, look-and-feels, stacking order, visibility and exact rectangles.
 * `RecordingPage` notes which events reach the handlers and which scales are in force when a
 * layout begins. `LentSliders` supplies the threshold sliders, which the page places and shows but
 * does not own. A layout runs when the size or the scale changes and reads the mode at that
 * moment, so the layout tests set the mode first and the size last.
 */
#include "core/MessagePump.h"
#include "support/GuiSnapshot.h"
#include "support/ScopedDataFolder.h"
#include "ui/inspection/InspectionPage.h"

#include <gmock/gmock.h>

namespace
{
const juce::Colour grey { 0xff848484 }, white { 0xffffffff };

/** A page that records what reaches its handlers and what its layout sees. */
struct RecordingPage : InspectionPage
{
    // While the base constructor runs, virtual calls still go to the handlers of `InspectionPage`.
    // The lists therefore hold what arrives after construction, such as a notification waiting in
    // the message queue.
    RecordingPage() : InspectionPage (nullptr, nullptr) {}

    // Records without passing the call on, so the page's own reaction to sliders and buttons does
    // not run in a test that uses this type.
    void sliderValueChanged (juce::Slider* s) override { sliderChanges.push_back (s); }
    void buttonClicked (juce::Button* b) override { clicks.push_back (b); }
    // Notes the scales before the base class lays anything out. Read afterwards, they could not
    // show whether the layout had already worked with the new values.
    void resized() override
    {
        ++layouts;
        scalesAtLayout = { statsPanelContainer.getScale(), thumbnailRulers.getScale(), playHeadOverlay.getScale(),
                           cutterIllustration.getScale(), lightIllustration.getScale(), statsPanels[3].getScale(),
                           statsPanels[3].icon.getScale(), histogramMarker.getScale(), customLookAndFeel.scale,
                           listLookAndFeel.scale, symbolLookAndFeel.scale, largeLabelLookAndFeel.scale, microscope.uiScale };
        InspectionPage::resized();
    }

    std::vector<juce::Slider*> sliderChanges;
    std::vector<juce::Button*> clicks;
    int layouts = 0;
    std::vector<float> scalesAtLayout;
};

// The code points used here lie in Unicode's private use area, where an icon font keeps its
// symbols. Written as plain characters they would be unreadable in the source.
juce::String glyph (int codePoint)
{
    return juce::String::charToString ((juce::juce_wchar) codePoint);
}

/** The threshold sliders the main editor lends the page. */
struct LentSliders
{
    // `addChildComponent` leaves a slider hidden, so that `setModeVisibility` alone decides which
    // one shows. The page gets plain pointers, while the sliders belong to this object.
    explicit LentSliders (InspectionPage& page)
    {
        for (size_t i = 0; i < sliders.size(); ++i)
        {
            page.addChildComponent (sliders[i]);
            page.thresholdSliders[i] = &sliders[i];
        }
    }

    std::array<juce::Slider, numStatisticCategories> sliders;
};
} // namespace

TEST (InspectionPage, ChildrenAfterConstruction)
{
    RecordingPage page;
    // One row type serves both tables. Buttons leave the colour empty because it is not checked
    // for them. Labels must give one, since their loop dereferences it, and their two toggle
    // values are ignored.
    const struct Row
    {
        juce::Component* child;
        juce::String text;
        juce::LookAndFeel* look;
        bool toggles, toggled, visible;
        std::optional<juce::Colour> textColour;
    } buttons[] = {
        { &page.refreshButton, glyph (0xf021), &page.symbolLookAndFeel, false, false, true, {} },
        { &page.wireframeButton, "Wireframe", &page.customLookAndFeel, true, false, true, {} },
        { &page.zoomButton, "Zoom", &page.customLookAndFeel, true, true, true, {} },
        { &page.dollyButton, "Dolly", &page.customLookAndFeel, true, false, true, {} },
        { &page.zoomDiscButton, glyph (0xf10c), &page.symbolLookAndFeel, false, false, true, {} },
        { &page.zoom700Button, "III", &page.customLookAndFeel, false, false, true, {} },
        { &page.zoomPhysicalButton, "I", &page.customLookAndFeel, false, false, true, {} },
        { &page.camAngle10Button, juce::String::fromUTF8 ("10°"), &page.customLookAndFeel, false, false, true, {} },
        { &page.camAngle15Button, juce::String::fromUTF8 ("15°"), &page.customLookAndFeel, false, false, true, {} },
        { &page.camAngle90Button, juce::String::fromUTF8 ("90°"), &page.customLookAndFeel, false, false, true, {} },
        { &page.revolutionLaterButton, glyph (0xf053), &page.symbolLookAndFeel, false, false, true, {} },
        { &page.revolutionEarlierButton, glyph (0xf054), &page.symbolLookAndFeel, false, false, true, {} },
        { &page.toStartButton, glyph (0xf048), &page.symbolLookAndFeel, false, false, true, {} },
        { &page.toEndButton, glyph (0xf051), &page.symbolLookAndFeel, false, false, true, {} },
        { &page.discReadButton, "Read", &page.customLookAndFeel, true, false, true, {} },
        { &page.discWriteButton, "Write", &page.customLookAndFeel, true, false, true, {} },
        { &page.grooveReadButton, "Read", &page.customLookAndFeel, true, false, true, {} },
        { &page.grooveWriteButton, "Write", &page.customLookAndFeel, true, false, true, {} },
        { &page.backToLatheButton, "Back to Lathe", &page.customLookAndFeel, false, false, true, {} },
        { &page.reportButton, "Project Report", &page.customLookAndFeel, false, false, true, {} },
        { &page.saveReportButton, glyph (0xf0c7), &page.symbolLookAndFeel, false, false, true, {} },
        { &page.categoryButtons[0], "Excursion", &page.customLookAndFeel, true, false, true, {} },
        { &page.categoryButtons[3], "Land", &page.customLookAndFeel, true, false, true, {} },
    };
    for (const auto& row : buttons)
    {
        // The cast to a reference throws if a row names something other than a button, so a wrong
        // entry fails the test instead of leading to a null pointer.
        auto& button = dynamic_cast<juce::Button&> (*row.child);
        SCOPED_TRACE (row.text);
        EXPECT_EQ (button.getButtonText(), row.text);
        // Compared by address: the button has to use this page's own instance, because that is the
        // one whose scale the page changes.
        EXPECT_EQ (&button.getLookAndFeel(), row.look);
        EXPECT_EQ (button.getClickingTogglesState(), row.toggles);
        EXPECT_EQ (button.getToggleState(), row.toggled);
        // A button that wanted the focus would take it from the project name field when clicked.
        EXPECT_FALSE (button.getWantsKeyboardFocus());
        EXPECT_EQ (button.isVisible(), row.visible);
    }

    const Row labels[] = {
        { &page.reticleLabel, "Reticle", &page.listLookAndFeel, false, false, true, grey },
        { &page.meshDetailsLabel, "Mesh Details", &page.listLookAndFeel, false, false, true, grey },
        { &page.travelSpeedIcon, glyph (0xf072), &page.symbolLookAndFeel, false, false, false, grey },
        { &page.playheadSyncLabel, "DAW Playhead Sync", &page.listLookAndFeel, false, false, true, grey },
        { &page.magnificationLabel, "Magnification", &page.listLookAndFeel, false, false, true, grey },
        { &page.lightLabel, "Light", &page.listLookAndFeel, false, false, true, grey },
        { &page.heatmapLabel, "Heatmap", &page.largeLabelLookAndFeel, false, false, true, white },
        { &page.thresholdCaptionLabel, "Greater than", &page.listLookAndFeel, false, false, true, grey },
        { &page.camAngleLabel, "Cam Angle", &page.listLookAndFeel, false, false, true, grey },
        { &page.lightAngleIcon, glyph (0xf07e), &page.symbolLookAndFeel, false, false, true, grey },
        { &page.titleLabel, "", &page.largeLabelLookAndFeel, false, false, true, white },
        { &page.histogramValueLabel, "Test", &page.largeLabelLookAndFeel, false, false, false, white },
        { &page.categoryNameLabels[1], "Width", &page.largeLabelLookAndFeel, false, false, true, grey },
        { &page.categoryValueLabels[2], "-", &page.largeLabelLookAndFeel, false, false, true, white },
        { &page.positionCaptionLabel, "Pos", &page.listLookAndFeel, false, false, true, grey },
        { &page.revolutionCaptionLabel, "Rev", &page.listLookAndFeel, false, false, true, grey },
        { &page.currentDiameterLabel, "", &page.listLookAndFeel, false, false, true, white },
        { &page.startDiameterLabel, "", &page.listLookAndFeel, false, false, true, grey },
    };
    for (const auto& row : labels)
    {
        auto& label = dynamic_cast<juce::Label&> (*row.child);
        SCOPED_TRACE (row.text);
        EXPECT_EQ (label.getText(), row.text);
        EXPECT_EQ (&label.getLookAndFeel(), row.look);
        EXPECT_EQ (label.findColour (juce::Label::textColourId), *row.textColour);
        EXPECT_EQ (label.isVisible(), row.visible);
    }

    // Pointer handling: the labels over the page's own areas let presses through.
    for (auto* c : std::initializer_list<juce::Component*> { &page.playheadSyncLabel, &page.histogramValueLabel,
                                                             &page.categoryNameLabels[0], &page.categoryValueLabels[0],
                                                             &page.infoBackground, &page.categoryIndicator, &page.histogram,
                                                             &page.colourCircle })
    {
        // Both flags start as true, so a call that left them unfilled would fail the test. What
        // the labels do with clicks on children of their own is not checked.
        bool self = true, children = true;
        c->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self) << c->getName();
    }

    // Choosers and sliders.
    EXPECT_EQ (page.reticleCombo.getText(), "None");
    EXPECT_EQ (page.reticleCombo.getNumItems(), 3);
    EXPECT_EQ (page.meshDetailCombo.getText(), "Very Low");
    // Item indices count from 0, so index 4 is the fifth level.
    EXPECT_EQ (page.meshDetailCombo.getItemText (4), "Very High");
    EXPECT_EQ (page.sideCombo.getText(), "Side: A");
    EXPECT_EQ (page.sideCombo.findColour (juce::ComboBox::textColourId), juce::Colour (0xff161616));
    EXPECT_EQ (page.magnificationSlider.getValue(), 32.0);
    EXPECT_EQ (page.magnificationSlider.getMinimum(), 10.0);
    EXPECT_EQ (page.magnificationSlider.getMaximum(), 16384.0);
    EXPECT_EQ (page.camAngleSlider.getValue(), 90.0);
    EXPECT_EQ (page.lightAngleSlider.getValue(), 40.0);
    EXPECT_EQ (page.lightAngleSlider.getNumDecimalPlacesToDisplay(), 2);
    EXPECT_EQ (page.travelSpeedSlider.getValue(), 0.001);
    // The expected value is widened from a float on purpose: 0.3f becomes about 0.30000001, which
    // does not equal the double 0.3 in an exact comparison.
    EXPECT_EQ (page.travelSpeedSlider.getSkewFactor(), (double) 0.3f);
    EXPECT_FALSE (page.travelSpeedSlider.isVisible());
    EXPECT_EQ (page.waveformZoomSlider.getValue(), 1.0);
    // An alpha of zero makes the background fully transparent, so what lies beneath the slider
    // stays visible.
    EXPECT_EQ (page.waveformZoomSlider.findColour (juce::Slider::backgroundColourId), juce::Colour (0x00000000));
    EXPECT_TRUE (page.thumbnail.zoomMode);
    // The gradient has the same colour at both of these stops, which gives the waveform an even
    // fill.
    EXPECT_EQ (page.thumbnail.fill.getColour (0), juce::Colour (0xff8bb9e7));
    EXPECT_EQ (page.thumbnail.fill.getColour (1), juce::Colour (0xff8bb9e7));
    EXPECT_EQ (page.thumbnailRulers.thumbnailComponent, &page.thumbnail);
    EXPECT_EQ (page.playHeadOverlay.wheelTarget, &page.waveformZoomSlider);
    EXPECT_EQ (page.statsPanels[2].icon.iconKind, 2);
    EXPECT_EQ (page.statsPanels[0].getParentComponent(), &page.statsPanelContainer);
    // Panel 1 already exists but has no parent. A panel enters the container when its category is
    // chosen.
    EXPECT_EQ (page.statsPanels[1].getParentComponent(), nullptr);
    EXPECT_EQ (page.lightIllustration.selectedChoice, 0);
    EXPECT_EQ (page.projectNameEditor.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff1a1a1a));
    EXPECT_EQ (page.projectNameEditor.getTextToShowWhenEmpty(), "Project Name");
    EXPECT_TRUE (page.microscopeMode);

    // The only initial notification is the light angle's, once the loop runs; no click is told.
    EXPECT_TRUE (page.sliderChanges.empty());
    // The first wait ends as soon as the queued notification is in. The second has a condition
    // that never holds, so it runs to its limit and gives further notifications time to arrive;
    // without it, a second one could come too late to be noticed.
    messagepump::pumpUntil ([&] { return ! page.sliderChanges.empty(); }, 2000);
    messagepump::pumpUntil ([] { return false; }, 100);
    EXPECT_THAT (page.sliderChanges, ::testing::ElementsAre (&page.lightAngleSlider));
    EXPECT_TRUE (page.clicks.empty());
}

TEST (InspectionPage, ProjectNameFieldAcceptsItsSetUpToTheLimit)
{
    InspectionPage page (nullptr, nullptr);
    auto& field = page.projectNameEditor;
    // Text inserted at the caret passes through the field's input filter, as typed text does. Here
    // `<`, `>` and `%` are dropped and the other characters stay in their order.
    field.insertTextAtCaret ("Side A <b>% (final)");
    EXPECT_EQ (field.getText(), "Side A b (final)") << "characters outside the set insert nothing";

    field.clear();
    field.insertTextAtCaret (juce::String::repeatedString ("x", 150));
    // The field is exactly full at this point, so the new character is refused and nothing already
    // there makes room for it.
    field.insertTextAtCaret ("y");
    EXPECT_EQ (field.getText().length(), 150);
    EXPECT_FALSE (field.getText().containsChar ('y')) << "the 151st character is refused";
    // A space at the end of the set is easily lost in editing, and names such as "Side A" could
    // then no longer be entered.
    EXPECT_TRUE (InspectionPage::projectNameCharacters.endsWith (" "));
}

TEST (InspectionPage, StackingOrder)
{
    InspectionPage page (nullptr, nullptr);
    auto& p = page;
    // Children are kept from back to front: a later one paints over an earlier one and is asked
    // first for the mouse. That is why the info background opens the list and the histogram's
    // marker and value label close it.
    std::vector<juce::Component*> expected { &p.infoBackground, &p.categoryIndicator };
    for (auto& b : p.categoryButtons)
        expected.push_back (&b);
    for (auto* c : std::initializer_list<juce::Component*> {
             &p.titleLabel, &p.refreshButton, &p.microscope, &p.magnificationLabel, &p.lightLabel, &p.meshDetailsLabel,
             &p.reticleLabel, &p.reticleCombo, &p.colourCircle, &p.wireframeButton, &p.thumbnailRulers, &p.camAngleSlider,
             &p.camAngleLabel, &p.heatmapLabel, &p.thresholdCaptionLabel, &p.lightAngleSlider, &p.lightAngleIcon,
             &p.lightIllustration, &p.thumbnail, &p.playHeadOverlay, &p.zoomButton, &p.dollyButton, &p.zoomDiscButton,
             &p.zoom700Button, &p.zoomPhysicalButton, &p.magnificationSlider, &p.camAngle10Button, &p.camAngle15Button,
             &p.camAngle90Button, &p.meshDetailCombo, &p.backToLatheButton, &p.projectNameEditor, &p.reportButton,
             &p.saveReportButton, &p.waveformScrollBar, &p.positionCaptionLabel, &p.positionTimeLabel, &p.positionEndLabel,
             &p.revolutionCaptionLabel, &p.revolutionValueLabel, &p.revolutionTotalLabel, &p.statsPanelContainer,
             &p.cutterIllustration, &p.waveformZoomSlider, &p.revolutionLaterButton, &p.revolutionEarlierButton,
             &p.toStartButton, &p.toEndButton, &p.playheadSyncLabel, &p.discReadButton, &p.discWriteButton,
             &p.grooveReadButton, &p.grooveWriteButton, &p.endDiameterLabel, &p.currentDiameterLabel,
             &p.startDiameterLabel, &p.histogram, &p.travelSpeedIcon, &p.travelSpeedSlider, &p.sideCombo,
             &p.categoryNameLabels[0], &p.categoryValueLabels[0], &p.categoryNameLabels[1], &p.categoryValueLabels[1],
             &p.categoryNameLabels[2], &p.categoryValueLabels[2], &p.categoryNameLabels[3], &p.categoryValueLabels[3],
             &p.histogramMarker, &p.histogramValueLabel })
        expected.push_back (c);

    // The whole list is compared, so a child that is added, removed or moved needs the same change
    // above. The statistics panels are absent because they belong to their container, and the
    // threshold sliders because none are lent here.
    const auto& children = page.getChildren();
    EXPECT_EQ (std::vector<juce::Component*> (children.begin(), children.end()), expected);
}

TEST (InspectionPage, ModeVisibility)
{
    InspectionPage page (nullptr, nullptr);
    LentSliders lent (page);
    // Set without a notification, so that no click handler runs. The toggle state is enough for
    // `setModeVisibility` to find the chosen category.
    page.categoryButtons[1].setToggleState (true, juce::dontSendNotification);

    const std::vector<juce::Component*> microscopeOnly { &page.wireframeButton, &page.meshDetailsLabel, &page.meshDetailCombo,
                                                         &page.lightLabel, &page.lightAngleIcon, &page.lightAngleSlider,
                                                         &page.lightIllustration, &page.cutterIllustration,
                                                         &page.grooveReadButton, &page.grooveWriteButton };
    const std::vector<juce::Component*> statisticsOnly { &page.refreshButton, &page.heatmapLabel, &page.thresholdCaptionLabel,
                                                         &page.projectNameEditor, &page.reportButton, &page.saveReportButton,
                                                         &page.sideCombo, &page.colourCircle, &page.histogram,
                                                         &page.histogramMarker, &page.discReadButton, &page.discWriteButton };
    // The mode goes to the microscope and back again. A control that was hidden on the way there
    // and not shown on the return would fail in the third round.
    for (const bool grooveMicroscope : { false, true, false })
    {
        SCOPED_TRACE (grooveMicroscope);
        page.setModeVisibility (grooveMicroscope);
        for (auto* c : microscopeOnly)
            EXPECT_EQ (c->isVisible(), grooveMicroscope);
        for (auto* c : statisticsOnly)
            EXPECT_EQ (c->isVisible(), ! grooveMicroscope);
        // At most one lent slider shows, that of the chosen category, and just in the disc
        // statistics. With button 1 on, slider 1 is expected in the first and third rounds and
        // none in the second.
        for (size_t i = 0; i < lent.sliders.size(); ++i)
            EXPECT_EQ (lent.sliders[i].isVisible(), ! grooveMicroscope && i == 1) << i;
        // These three do not follow the mode: the waveform stays on show, and a switch must not
        // bring up the travel speed slider or the histogram readout.
        EXPECT_TRUE (page.thumbnail.isVisible());
        EXPECT_FALSE (page.travelSpeedSlider.isVisible());
        EXPECT_FALSE (page.histogramValueLabel.isVisible());
    }
}

TEST (InspectionPage, TheViewWaitsInItsBackgroundColourUntilThePageHasBeenPainted)
{
    InspectionPage page (nullptr, nullptr);
    page.setBounds (0, 0, 1096, 664);
    page.setVisible (true);

    // Its OpenGL context attaches only when the view shows, and the page's tick shows it only
    // once the page is on screen (tests/window): until then the page paints the view's area.
    EXPECT_FALSE (page.microscope.isVisible());
    const auto picture = testsupport::snapshot (page);
    // The centre lies well inside the view's area, so the pixel shows the fill and not an edge or
    // a neighbour.
    const auto centre = page.microscope.getBounds().getCentre();
    EXPECT_TRUE (testsupport::pixelIs (picture, centre.x, centre.y, MicroscopeComponent::backgroundColour));

    // Hidden with its page, to start again after the page's next paint.
    page.microscope.setVisible (true);
    // The view was made visible by hand just above, so finding it hidden afterwards is a real
    // change and not the state it started in.
    page.setVisible (false);
    EXPECT_FALSE (page.microscope.isVisible());
}

TEST (InspectionPage, LayoutAtScalesOneAndTwo)
{
    // Both results fit adding a half and cutting towards zero: -2 + 0.5 = -1.5 gives -1, and -4 +
    // 0.5 = -3.5 gives -3. A gap of -1 at scale 1 is therefore not -2 at scale 2, which `writeGap`
    // expects below as well.
    EXPECT_EQ (ScalableComp::scaledLength (-2.0f, 1.0f), -1) << "negative constants round the same way";
    EXPECT_EQ (ScalableComp::scaledLength (-2.0f, 2.0f), -3);

    using R = juce::Rectangle<int>;
    // The rectangles double exactly from scale 1 to scale 2, for example 7, 6, 600, 479 to 14, 12,
    // 1200, 958. `modeParts` has three of them for the microscope and seven for the statistics, in
    // the order in which the loop below collects them.
    const struct
    {
        float scale;
        bool grooveMicroscope;
        std::vector<R> common;  // view, reticle label, position caption, thumbnail, rulers, scroll bar
        int writeGap;           // discWriteButton x minus the right of discReadButton
        std::vector<int> valueShifts;
        std::vector<R> modeParts;  // info background, stats container, project name field, histogram, marker, slider, circle
    } cases[] = {
        { 1.0f, true, { { 7, 6, 600, 479 }, { 619, 2, 92, 27 }, { 4, 494, 34, 27 }, { 6, 525, 1088, 105 }, { 6, 525, 1088, 122 }, { 6, 650, 1088, 10 } },
          -1, { 10, 10, 8, 12 },
          { { 736, 111, 346, 70 }, { 746, 119, 324, 66 }, { 736, 201, 220, 24 } } },
        { 1.0f, false, { { 7, 6, 600, 479 }, { 619, 2, 92, 27 }, { 4, 494, 34, 27 }, { 6, 525, 1088, 105 }, { 6, 525, 1088, 122 }, { 6, 650, 1088, 10 } },
          -1, { 10, 10, 8, 12 },
          { { 736, 111, 346, 274 }, { 746, 255, 324, 66 }, { 736, 395, 220, 24 }, { 749, 127, 320, 106 }, { 741, 235, 336, 20 },
            { 832, 348, 68, 24 }, { 908, 355, 10, 10 } } },
        { 2.0f, true, { { 14, 12, 1200, 958 }, { 1238, 4, 184, 54 }, { 8, 988, 68, 54 }, { 12, 1050, 2176, 210 }, { 12, 1050, 2176, 244 }, { 12, 1300, 2176, 20 } },
          -3, { 20, 20, 16, 24 },
          { { 1472, 222, 692, 140 }, { 1492, 238, 648, 132 }, { 1472, 402, 440, 48 } } },
        { 2.0f, false, { { 14, 12, 1200, 958 }, { 1238, 4, 184, 54 }, { 8, 988, 68, 54 }, { 12, 1050, 2176, 210 }, { 12, 1050, 2176, 244 }, { 12, 1300, 2176, 20 } },
          -3, { 20, 20, 16, 24 },
          { { 1472, 222, 692, 548 }, { 1492, 510, 648, 132 }, { 1472, 790, 440, 48 }, { 1498, 254, 640, 212 }, { 1482, 470, 672, 40 },
            { 1664, 696, 136, 48 }, { 1816, 710, 20, 20 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + (c.grooveMicroscope ? " microscope" : " statistics"));
        // Each case gets a new page, so that the layout cannot carry over a scale or mode from the
        // case before.
        InspectionPage page (nullptr, nullptr);
        LentSliders lent (page);
        // The field steers the layout and `setModeVisibility` shows the controls, so the two are
        // set to the same mode. The size comes last because it runs the layout, which needs the
        // final mode and scale. At scale 2 the page is 2200 by 1320.
        page.microscopeMode = c.grooveMicroscope;
        page.setModeVisibility (c.grooveMicroscope);
        page.setScale (c.scale);
        page.setSize (juce::roundToInt (1100 * c.scale), juce::roundToInt (660 * c.scale));

        // The extra parentheses keep the commas inside the braces from being read as further
        // arguments of the macro.
        EXPECT_EQ ((std::vector<R> { page.microscope.getBounds(), page.reticleLabel.getBounds(), page.positionCaptionLabel.getBounds(),
                                     page.thumbnail.getBounds(), page.thumbnailRulers.getBounds(), page.waveformScrollBar.getBounds() }),
                   c.common);
        EXPECT_EQ (page.discWriteButton.getX() - page.discReadButton.getRight(), c.writeGap);
        // The groove pair and the disc pair take the same place, as just one of them is visible in
        // either mode.
        EXPECT_EQ (page.grooveWriteButton.getBounds(), page.discWriteButton.getBounds());
        EXPECT_EQ (page.grooveReadButton.getBounds(), page.discReadButton.getBounds());
        // These controls are placed from the edge of their left neighbour, so a change of one
        // width also moves what follows it.
        EXPECT_EQ (page.discReadButton.getX(), page.playheadSyncLabel.getRight());
        EXPECT_EQ (page.positionTimeLabel.getX(), page.positionCaptionLabel.getRight());
        EXPECT_EQ (page.toEndButton.getX(), page.positionEndLabel.getRight() + page.scaled (28));
        std::vector<int> shifts;
        // Measures how far each category button starts to the right of its value label. The
        // distances differ on purpose: 8 for the third and 12 for the fourth, against 10 for the
        // first two at scale 1.
        for (size_t i = 0; i < 4; ++i)
            shifts.push_back (page.categoryButtons[i].getX() - page.categoryValueLabels[i].getX());
        EXPECT_EQ (shifts, c.valueShifts);
        EXPECT_EQ (page.thumbnailRulers.leftMargin, 0);
        EXPECT_EQ (page.thumbnailRulers.rulerHeight, page.scaled (16));
        // The bounds are relative to the container, hence the corner at 0, 0. Panel 2 is not on
        // show but is sized all the same, so that it fits as soon as its category is chosen.
        EXPECT_EQ (page.statsPanels[2].getBounds(), R (0, 0, page.statsPanelContainer.getWidth(), page.statsPanelContainer.getHeight()));
        // The button is tied to the right edge: at scale 1 it starts at 1100 - 120 = 980 and is
        // 110 wide, which leaves 10 pixels beside it.
        EXPECT_EQ (page.backToLatheButton.getBounds(), R (page.getWidth() - page.scaled (120), page.scaled (10), page.scaled (110), page.scaled (34)));

        // The order here must match the expected lists. The histogram, marker, slider and circle
        // are added for the disc statistics alone, because the microscope hides them.
        std::vector<R> modeParts { page.infoBackground.getBounds(), page.statsPanelContainer.getBounds(), page.projectNameEditor.getBounds() };
        if (! c.grooveMicroscope)
        {
            modeParts.push_back (page.histogram.getBounds());
            modeParts.push_back (page.histogramMarker.getBounds());
            modeParts.push_back (lent.sliders[3].getBounds());
            modeParts.push_back (page.colourCircle.getBounds());
            // Sliders 0 and 3 stand for two different categories. They can share one place because
            // no two threshold sliders show at the same time.
            EXPECT_EQ (lent.sliders[0].getBounds(), lent.sliders[3].getBounds());
            EXPECT_EQ (lent.sliders[0].getTextBoxPosition(), juce::Slider::TextBoxBelow);
            EXPECT_EQ (lent.sliders[0].getTextBoxWidth(), page.scaled (60));
            EXPECT_EQ (page.refreshButton.getX(), page.sideCombo.getRight() + page.scaled (4)) << "after the side chooser";
        }
        else
        {
            // In this mode the button is hidden but still gets a place, directly after the title
            // and not after the side chooser.
            EXPECT_EQ (page.refreshButton.getX(), page.titleLabel.getRight());
            EXPECT_EQ (page.lightIllustration.getWidth(), page.scaled (92));
            EXPECT_EQ (page.lightIllustration.getHeight(), page.scaled (55));
        }
        EXPECT_EQ (modeParts, c.modeParts);
    }
}

TEST (InspectionPage, DiscStatisticsLayoutBeforeTheSlidersAreLent)
{
    InspectionPage page (nullptr, nullptr);
    page.microscopeMode = false;
    page.setModeVisibility (false);
    page.setSize (1100, 660);  // no slider to place: skipped, never dereferenced
    // The same rectangle as in the table above for scale 1, so the missing sliders do not shift
    // the histogram.
    EXPECT_EQ (page.histogram.getBounds(), juce::Rectangle<int> (749, 127, 320, 106));
}

TEST (InspectionPage, SetScaleReachesLookAndFeelsAndChildrenBeforeTheLayout)
{
    RecordingPage page;
    page.setSize (1100, 660);
    // Giving the page its size has already run a layout, so the count starts again from here.
    page.layouts = 0;

    page.setScale (1.0f);
    EXPECT_EQ (page.layouts, 0) << "an unchanged scale does not lay the page out";

    // The size stays the same, so the one layout comes from the scale itself. Each scale noted on
    // entry must already be 1.5; a part still at 1.0 would be laid out for the old scale. The
    // count is checked first because `Each` also accepts an empty list.
    page.setScale (1.5f);
    EXPECT_EQ (page.layouts, 1);
    EXPECT_THAT (page.scalesAtLayout, ::testing::Each (1.5f));
    // Panel 1 has no parent, so it cannot be reached through the container's children and has to
    // be given the scale directly.
    EXPECT_EQ (page.statsPanels[1].valueLookAndFeel.scale, 1.5f) << "also the panels not on show";
}

TEST (InspectionPage, DestroyingAPageWhoseSettingsWereNeverRestoredWritesNoConfiguration)
{
    // Declared outside the inner block, so that it is still in force while the page is destroyed
    // and can be examined afterwards.
    testsupport::ScopedDataFolder dataFolder;
    {
        InspectionPage page (nullptr, nullptr);
        page.setSize (1100, 660);
        // The flag tells the destructor that there are no restored settings to save. Writing
        // regardless would replace stored values with the page's starting ones.
        EXPECT_FALSE (page.viewSettingsRestored);
    }
    // With no folder there can be no settings file in it, so this one check covers all the keys.
    EXPECT_FALSE (dataFolder.folder().exists());
}
