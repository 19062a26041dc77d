// The main editor's construction and teardown on a real X display (run under
// tests/window/with-display): its info bubble is a window of its own.
#include "core/MessagePump.h"
#include "support/GuiSnapshot.h"
#include "support/MouseEvents.h"
#include "window/editor/ScriptedEditorFixture.h"
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include <gmock/gmock.h>

namespace
{
using testsupport::EditorTest;
using Editor = ZemOrvaneTwAudioProcessorEditor;

/** An editor that counts what reaches it and says when it is gone. */
struct ObservedEditor : Editor
{
    // Lives outside the editor, which holds it by reference only, so a test can still read it
    // after deleting the editor. Declare it before the editor: it has to outlive the destructor,
    // which writes to it.
    struct Counts
    {
        int frames = 0;
        int meterClicks = 0;
        int jumps = 0;
        bool destroyed = false;
    };

    // Editor's constructor runs before counts is bound. Virtual calls made during it reach
    // Editor's own versions, not the overrides below, so the unbound reference is not touched and
    // nothing from construction is counted.
    ObservedEditor (ZemOrvaneTwAudioProcessor& owner, Counts& c) : Editor (owner), counts (c) {}
    // Runs before Editor's destructor, so the flag tells only that deletion reached the most
    // derived class. That the base teardown ran too shows in the recording switch turning false.
    ~ObservedEditor() override { counts.destroyed = true; }

    // Counts and then passes the frame on, so the real frame work still runs. The two overrides
    // below only count: a click or jump has no further effect on the editor.
    void frameCallback() override
    {
        ++counts.frames;
        Editor::frameCallback();
    }
    void meterClicked (GenericMeter*) override { ++counts.meterClicks; }
    void jumpToMarker (int) override { ++counts.jumps; }

    Counts& counts;
};

// Copies the pointers into a std::vector that gmock can compare element by element. The order is
// JUCE's child order, from the backmost to the frontmost.
std::vector<juce::Component*> childrenOf (const juce::Component& parent)
{
    std::vector<juce::Component*> children;
    for (auto* child : parent.getChildren())
        children.push_back (child);
    return children;
}
} // namespace

TEST_F (EditorTest, OpeningSwitchesGrooveRecordingOnAndClosingOff)
{
    // A start value other than 0, so that the 0 read below must come from opening the editor.
    processor.setInspectionMode (2);
    {
        // The caller owns what createEditorIfNeeded returns. The inner block ends the editor's
        // life at its brace, so the check after it sees the closing switch.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (dynamic_cast<Editor*> (editor.get()), nullptr);
        EXPECT_EQ (recordingSwitches(), (std::vector<bool> { true }));
        EXPECT_EQ (processor.getInspectionMode(), 0);
        EXPECT_EQ (editor->getWidth(), 1096);
        EXPECT_EQ (editor->getHeight(), 692);
    }
    EXPECT_EQ (recordingSwitches(), (std::vector<bool> { true, false }));

    // Reopened: on again; a second editor of the same processor sends it too.
    auto first = std::make_unique<Editor> (processor);
    // Constructing directly goes round createEditorIfNeeded, which would hand back an editor that
    // is already active, so two can be open at once.
    auto second = std::make_unique<Editor> (processor);
    EXPECT_EQ (recordingSwitches(), (std::vector<bool> { true, false, true, true }));
    second.reset();
    first.reset();
    // The switch is not counted across editors: two openings add two trues and two closings add
    // two falses.
    EXPECT_EQ (recordingSwitches(), (std::vector<bool> { true, false, true, true, false, false }));
    // Three openings and three closings make six switches. Since recordingSwitches() filters the
    // log, an equal total shows that no other command was logged.
    EXPECT_EQ (processor.commandLog.size(), 6u);
}

TEST_F (EditorTest, StartsOnTheLathePageWithItsHiddenSetHidden)
{
    Editor editor (processor);

    // Used twice: each entry must be hidden, and the walk below exempts the same entries. A new
    // child that starts hidden under one of the walked parents has to be added here.
    const std::vector<juce::Component*> hidden {
        &editor.inspectionPage, &editor.modelConfigPanel, &editor.latheCalibrationPanel, &editor.defectsPanel,
        &editor.markerPanel, &editor.playheadProgressBarTooltip, &editor.positionLabel, &editor.positionValueLabel,
        &editor.discTimeConfirm, &editor.discTimeSetup, &editor.fixedPositionLabel, &editor.fixedPositionSlider,
    };
    for (auto* component : hidden)
        EXPECT_FALSE (component->isVisible()) << component->getName();

    // Everything else under the editor's own parents is visible (the framework's curtain aside).
    for (juce::Component* parent : std::initializer_list<juce::Component*> { &editor.mainPage, &editor.latheMeterPanel,
                                                                           &editor.modelConfigPanel, &editor.latheCalibrationPanel,
                                                                           &editor.defectsPanel })
    {
        // isVisible() reads a component's own flag and ignores its parents. Children of a hidden
        // panel such as modelConfigPanel must therefore be visible already, so that showing the
        // panel shows them as well.
        for (auto* child : parent->getChildren())
        {
            if (std::find (hidden.begin(), hidden.end(), child) == hidden.end())
            {
                // The trace names the parent and the message gives the child's index, as a bare
                // pointer would not tell which component failed.
                SCOPED_TRACE (parent->getComponentID());
                EXPECT_TRUE (child->isVisible()) << parent->getIndexOfChildComponent (child);
            }
        }
    }
    for (auto* component : std::initializer_list<juce::Component*> { &editor.pageBackground, &editor.mainPage,
                                                                     &editor.qualityButton, &editor.breakerIndicator,
                                                                     &editor.excursionThresholdSlider, &editor.landThresholdSlider })
        EXPECT_TRUE (component->isVisible());

    EXPECT_FALSE (editor.discTimeSetupMode);
    EXPECT_FALSE (editor.infoBubble.isVisible());
    // On the desktop while still invisible: the bubble has its native window from construction on,
    // which is why a display is needed.
    EXPECT_TRUE (editor.infoBubble.isOnDesktop());
    auto* bubblePeer = editor.infoBubble.getPeer();
    ASSERT_NE (bubblePeer, nullptr);
    // The flags are a bit mask, so the one bit is tested and other styles may be set beside it.
    EXPECT_NE (bubblePeer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary, 0);
    // No messages are pumped in this test, so the 120 entries are there from construction and do
    // not wait for a frame.
    EXPECT_EQ (editor.discMapCopy.size(), 120);
    // The page points at the editor's own slider, so the slot's index and the order of the sliders
    // must stay in step.
    EXPECT_EQ (editor.inspectionPage.thresholdSliders[1], &editor.widthThresholdSlider);
}

TEST_F (EditorTest, ChildrenAreStackedInTheirOrder)
{
    Editor editor (processor);
    using ::testing::ElementsAreArray;

    // Only seven named children are kept, so others may stand between them: the check is on
    // relative order. A missing one fails too, as the list would then have six entries.
    std::vector<juce::Component*> ownChildren;
    for (auto* child : editor.getChildren())
        if (child->getParentComponent() == &editor
            && (child == &editor.pageBackground || child == &editor.mainPage || child == &editor.inspectionPage
                || child == &editor.qualityButton || child == &editor.metricImperialButton
                || child == &editor.processorsOnly || child == &editor.resetButton))
            ownChildren.push_back (child);
    EXPECT_THAT (ownChildren, ElementsAreArray (std::vector<juce::Component*> {
                                  &editor.pageBackground, &editor.mainPage, &editor.inspectionPage, &editor.qualityButton,
                                  &editor.metricImperialButton, &editor.processorsOnly, &editor.resetButton }));

    auto& e = editor;
    // The complete list, back to front, so a new child of the main page must be entered at its
    // exact place. The panels stand near the end because later children are painted over earlier
    // ones and get the mouse first.
    const std::vector<juce::Component*> mainPage {
        &e.latheMeterPanel, &e.playheadLabel, &e.positionLabel, &e.positionValueLabel, &e.sideStartLabel,
        &e.sideStartValueLabel, &e.sideEndLabel, &e.sideEndValueLabel, &e.discTimeConfirm, &e.discTimeSetup,
        &e.fixedPositionLabel, &e.fixedPositionSlider, &e.discTypeLabel, &e.discDiameterCombo, &e.discRPMCombo,
        &e.discPositionLabel, &e.discPositionDiameterLabel, &e.discDurationLabel, &e.discDurationDiameterLabel,
        &e.markerInfoLabel, &e.discConsumptionLabel, &e.discConsumptionValueLabel, &e.discCapacityLabel,
        &e.discCapacityValueLabel, &e.discCapacityExtraLabel, &e.previewBufferLabel, &e.discSideButton,
        &e.discSideButtonB, &e.addDiscSideButton, &e.deleteDiscSideButton, &e.preprocessorActiveButton,
        &e.preprocessorsLabel, &e.inputLabel, &e.inputTrimSlider,
        &e.ellipticalHPFActiveButton, &e.ellipticalHPFreqSlider, &e.ellipticalSlopeCombo, &e.ellipticalDynamicButton,
        &e.widthActiveButton, &e.widthLimitSlider, &e.widthAttackLabel, &e.widthReleaseLabel, &e.widthAttackSlider,
        &e.widthReleaseSlider,
        &e.excursionHPFActiveButton, &e.excursionHPFreqSlider, &e.excursionSlopeCombo, &e.excursionDynamicButton,
        &e.excursionActiveButton, &e.excursionLimitSlider, &e.excursionAttackLabel, &e.excursionReleaseLabel,
        &e.excursionAttackSlider, &e.excursionReleaseSlider,
        &e.velocityLPFActiveButton, &e.velocityLPFreqSlider, &e.velocitySlopeCombo, &e.velocityDynamicButton,
        &e.velocityActiveButton, &e.velocityLimitSlider, &e.velocityAttackLabel, &e.velocityReleaseLabel,
        &e.velocityAttackSlider, &e.velocityReleaseSlider,
        // Each gain-reduction background directly below its scale and bar.
        &e.grMeterExcursion, &e.grScaleExcursion, &e.grBarExcursion, &e.grMeterWidth, &e.grScaleWidth, &e.grBarWidth,
        &e.grMeterVelocity, &e.grScaleVelocity, &e.grBarVelocity,
        &e.latheActiveButton, &e.modelConfigButton, &e.latheCalibrationButton, &e.outputOverLabel, &e.outputOverLED,
        &e.latheGainSlider, &e.gainLabel, &e.autoGainButton, &e.latheStereoSlider, &e.latheStereoMeter, &e.discCutLabel,
        &e.monitorLabel, &e.monitorLatheLabel, &e.monitorAButton, &e.monitorBButton, &e.monitorPickupLabel,
        &e.pickupActiveButton, &e.pickupType, &e.bypassButton, &e.defectsActiveButton, &e.limitersLabel, &e.limiterDelta,
        &e.defectsEditButton, &e.pickupDeltaButton, &e.dawSyncButton, &e.manualSyncButton, &e.setSideStartButton,
        &e.setSideEndButton, &e.editMarkerButton, &e.addMarkerButton, &e.microscopeButton, &e.coarseModelButton,
        &e.modelProgressBar, &e.turntable, &e.modelConfigPanel, &e.latheCalibrationPanel, &e.defectsPanel,
        &e.playheadProgressBar, &e.playheadProgressBarTooltip, &e.markerPanel,
    };
    EXPECT_THAT (childrenOf (e.mainPage), ElementsAreArray (mainPage));

    EXPECT_THAT (childrenOf (e.latheMeterPanel),
                 ElementsAreArray (std::vector<juce::Component*> {
                     &e.latheOutputMeter, &e.latheOutputScale, &e.latheMeterWidth, &e.latheMeterPitch, &e.latheMeterVelocity,
                     &e.latheMeterBoxPPM, &e.latheMeterBoxVU, &e.latheMeterBoxTemp, &e.latheMeterBoxCurrentL,
                     &e.latheMeterBoxCurrentR, &e.latheMeterBoxTHD, &e.latheMeterBoxSNR, &e.breakerIndicator }));

    // The panels' own title, icon and close button come first.
    EXPECT_EQ (e.modelConfigPanel.getChildComponent (3), &e.basePitchSlider);
    EXPECT_EQ (e.defectsPanel.getChildComponent (3), &e.wearButton);
    EXPECT_EQ (e.defectsPanel.opener, &e.defectsEditButton);
    EXPECT_EQ (e.latheCalibrationPanel.titleLabel.getText(), "LATHE CALIBRATION");
}

TEST_F (EditorTest, RegisteringAgainLeavesOneEntryPerListenerList)
{
    ObservedEditor::Counts counts;
    ObservedEditor editor (processor, counts);
    // A second registration on top of the one from construction. If the lists took duplicates, the
    // sizes below would be 2 and a single click would count twice.
    editor.registerMeterListeners();

    for (auto* bar : { &editor.grBarExcursion, &editor.grBarWidth, &editor.grBarVelocity })
        EXPECT_EQ (bar->listeners.size(), 1);
    EXPECT_EQ (editor.latheOutputMeter.listeners.size(), 1);

    // Here the registration is checked by its effect: one mouse release must give exactly one
    // meterClicked.
    editor.latheMeterPitch.mouseUp (testsupport::mouseEvent (editor.latheMeterPitch, { 5.0f, 5.0f }));
    EXPECT_EQ (counts.meterClicks, 1);
    editor.markerPanel.listContent.notifyJump (1);
    EXPECT_EQ (counts.jumps, 1);
}

TEST_F (EditorTest, TeardownWithEveryPanelAndPageOpenReleasesTheHeldModel)
{
    ObservedEditor::Counts counts;
    auto editor = std::make_unique<ObservedEditor> (processor, counts);
    // Everything is open at once, so that teardown meets components that are visible and not only
    // the usual hidden ones.
    for (juce::Component* open : std::initializer_list<juce::Component*> { &editor->inspectionPage, &editor->markerPanel,
                                                                         &editor->modelConfigPanel, &editor->latheCalibrationPanel,
                                                                         &editor->defectsPanel })
        open->setVisible (true);

    CoarsePlacementModel::Ptr model (new CoarsePlacementModel());
    editor->coarseModel = model;
    // One reference is the test's, the other the editor's. The test's own keeps the model alive,
    // so the count can still be read once the editor is gone, and must then have dropped to 1.
    ASSERT_EQ (model->getReferenceCount(), 2);

    editor.reset();
    EXPECT_TRUE (counts.destroyed);
    EXPECT_EQ (model->getReferenceCount(), 1);
    EXPECT_EQ (recordingSwitches(), (std::vector<bool> { true, false }));
}

TEST_F (EditorTest, AFrameQueuedWhileClosingIsNotDelivered)
{
    ObservedEditor::Counts counts;
    auto editor = std::make_unique<ObservedEditor> (processor, counts);

    // A direct call proves that frames are counted at all; without it, an unchanged count at the
    // end would mean little.
    editor->frameCallback();
    EXPECT_EQ (counts.frames, 1);

    auto* queued = new TimerThreadMessage (editor.get());
    // The message queue drops its reference after delivery. This one keeps the message alive, so
    // that its done event can still be polled below.
    juce::MessageManager::MessageBase::Ptr keepAlive (queued);
    ASSERT_TRUE (queued->post());
    // post() only queues, and nothing is pumped before this line, so the editor is certainly gone
    // when the message is delivered.
    editor.reset();

    // wait (0) polls without blocking, because this same thread has to deliver the message. The
    // event must be signalled even though the editor is gone, while the frame count stays at 1.
    EXPECT_TRUE (messagepump::pumpUntil ([&] { return queued->done.wait (0); }, 20000));
    EXPECT_EQ (counts.frames, 1);
}

TEST_F (EditorTest, DeletingThroughAnyListenerBaseRunsTheWholeTeardown)
{
    // Each cast yields a pointer to a different base subobject. Deleting through it is defined
    // only if that base has a virtual destructor, so a listener base without one must not be
    // deleted this way.
    const std::vector<std::pair<const char*, std::function<void (ObservedEditor*)>>> bases {
        { "GenericMeter::Listener", [] (ObservedEditor* e) { delete static_cast<GenericMeter::Listener*> (e); } },
        { "MarkerPanelListContent::Listener", [] (ObservedEditor* e) { delete static_cast<MarkerPanelListContent::Listener*> (e); } },
        { "InspectionPage::Listener", [] (ObservedEditor* e) { delete static_cast<InspectionPage::Listener*> (e); } },
        { "MeterBackground::Listener", [] (ObservedEditor* e) { delete static_cast<MeterBackground::Listener*> (e); } },
        { "GRMeter::Listener", [] (ObservedEditor* e) { delete static_cast<GRMeter::Listener*> (e); } },
        { "LevelMeterComponent::Listener", [] (ObservedEditor* e) { delete static_cast<LevelMeterComponent::Listener*> (e); } },
    };

    for (const auto& [name, deleteThroughBase] : bases)
    {
        SCOPED_TRACE (name);
        // One processor serves all rounds. Without clearing, the second round would read true,
        // false, true, false.
        processor.commandLog.clear();
        ObservedEditor::Counts counts;
        // The raw pointer passes to the lambda, which deletes it; a smart pointer here would
        // delete it a second time.
        deleteThroughBase (new ObservedEditor (processor, counts));
        EXPECT_TRUE (counts.destroyed);
        EXPECT_EQ (recordingSwitches(), (std::vector<bool> { true, false }));
    }
}
