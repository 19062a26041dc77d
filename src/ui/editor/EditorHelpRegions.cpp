// The main editor's help regions: which id the inline help shows where, rebuilt from the
// editor's components at every call. The overlay shows the first region under the mouse, so
// the order is behaviour: an open configuration panel registers its controls and then its whole
// area before the lathe page, and the lathe page's help beneath it stays away.
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include "framework/presets/ParamController.h"
#include "processor/ParameterTable.h"
#include "ui/framework/DynamicHelpOverlay.h"


namespace
{
// Where the tip goes relative to its region.
constexpr int below = DynamicHelpTip::below;
constexpr int leftOf = DynamicHelpTip::left;
constexpr int above = DynamicHelpTip::above;
constexpr int rightOf = DynamicHelpTip::right;
} // namespace

/** Adds regions to an overlay in the editor's coordinates. */
class ZemOrvaneTwAudioProcessorEditor::HelpRegionWriter
{
public:
    /** A region whose area is its control's and whose id is the control's member name. */
    struct ControlRow
    {
        // The writer takes neither pointer over. The control is read while the row is being added;
        // the id goes on to the overlay as it stands, and here it is a string literal throughout.
        const char* id;
        const juce::Component* control;
        int placement;
    };

    // Keeps references only, so the overlay and the editor have to outlive the writer.
    // registerHelpRegions makes one on its stack for a single call.
    HelpRegionWriter (DynamicHelpOverlay& target, const juce::Component& editorComponent) : overlay (target), editor (editorComponent) {}

    /** The bounds of `c` moved by the position of every ancestor between it and the editor. */
    juce::Rectangle<int> areaOf (const juce::Component& c) const { return inEditor (c, c.getBounds()); }

    /** The bounding box of components that share a parent, taken left to right: an empty one
        adds nothing, and when all are empty it is the first one's bounds. */
    juce::Rectangle<int> unionOf (std::initializer_list<const juce::Component*> members) const
    {
        // The list must not be empty, since its first entry is dereferenced here without a check.
        const auto& first = **members.begin();
        auto area = first.getBounds();
        // The first member is joined with itself, which changes nothing. Bounds of 80 x 20 at (10,
        // 10) and 40 x 20 at (90, 10) give 120 x 20 at (10, 10). The box also covers any gap
        // between the members.
        for (auto* member : members)
            area = area.getUnion (member->getBounds());
        // The whole box is moved by the ancestors of the first member. A member with another
        // parent would have its bounds read in the wrong coordinates.
        return inEditor (first, area);
    }

    // The order of these calls is the order in which the overlay searches, so moving a call can
    // change which help wins.
    void add (const char* id, juce::Rectangle<int> area, int placement) { overlay.addHelpRegion (area, id, placement); }
    // Adds the rows in the order written and does not ask whether a control is visible. Leaving
    // out what is not on screen is up to the caller.
    void add (std::initializer_list<ControlRow> rows)
    {
        for (const auto& row : rows)
            add (row.id, areaOf (*row.control), row.placement);
    }
    // The id is free here and need not be the name of a member. The first member decides the
    // coordinates, as described at unionOf.
    void addUnion (const char* id, std::initializer_list<const juce::Component*> members, int placement)
    {
        add (id, unionOf (members), placement);
    }

    /** Whether `c` and each of its ancestors below the editor are visible. */
    bool isShownInEditor (const juce::Component& c) const
    {
        // A component's isVisible reports its own flag and not that of its parents, hence the walk
        // upwards. The null test comes first: a component that is not inside the editor runs out
        // of parents and counts as not shown. The editor's own visibility is not looked at.
        for (auto* shown = &c; shown != &editor; shown = shown->getParentComponent())
            if (shown == nullptr || ! shown->isVisible())
                return false;
        return true;
    }

private:
    // Bounds are relative to the parent, so the position of each ancestor is added. A control at
    // (5, 8) in a panel at (100, 40) on a page at (0, 30) lands at (105, 78).
    juce::Rectangle<int> inEditor (const juce::Component& c, juce::Rectangle<int> area) const
    {
        // Stops before adding the editor's own position, which would shift everything by the
        // editor's place in its window. Without the editor among the ancestors the sum ends at the
        // topmost one.
        for (auto* parent = c.getParentComponent(); parent != nullptr && parent != &editor; parent = parent->getParentComponent())
            area += parent->getPosition();
        return area;
    }

    DynamicHelpOverlay& overlay;
    const juce::Component& editor;
};

// A control whose member name is its help id.
#define ORVANE_CONTROL(member, placement) HelpRegionWriter::ControlRow { #member, &member, placement }

// Chooses one of three layouts: processors only, the inspection page, or the lathe page with any
// open panels in front. The first two return early, so regions of different layouts do not mix;
// the base class's regions and the two header buttons come before all of them.
void ZemOrvaneTwAudioProcessorEditor::registerHelpRegions (DynamicHelpOverlay* overlay)
{
    if (overlay == nullptr)
        return;
    // The base class registers first, so its regions win wherever they overlap those added below.
    QuorvaneEditor::registerHelpRegions (overlay);

    HelpRegionWriter regions (*overlay, *this);
    regions.add ({ ORVANE_CONTROL (qualityButton, below), ORVANE_CONTROL (metricImperialButton, below) });

    if (shownProcessorOnly)
    {
        // The input block stands left of the preprocessors here, so its tips open to the left.
        regions.add ({ ORVANE_CONTROL (bypassButton, rightOf), ORVANE_CONTROL (limiterDelta, rightOf),
                       ORVANE_CONTROL (autoGainButton, leftOf), ORVANE_CONTROL (inputTrimSlider, leftOf),
                       ORVANE_CONTROL (latheGainSlider, leftOf), ORVANE_CONTROL (latheStereoSlider, leftOf),
                       ORVANE_CONTROL (latheStereoMeter, leftOf) });
        // The same list also serves the lathe page, so a change to it shows in both layouts.
        registerPreprocessorRegions (regions);
        regions.add ({ ORVANE_CONTROL (processorsOnly, below) });
        return;
    }

    // The page counts as shown only if its ancestors are visible too. The return keeps the lathe
    // page's regions from answering through the inspection page.
    if (regions.isShownInEditor (inspectionPage))
    {
        registerInspectionRegions (regions);
        return;
    }

    // At most one of the two left panels, the cut configuration first; each its rows, then its
    // whole area, which keeps the lathe page's tips beneath it away.
    if (regions.isShownInEditor (modelConfigPanel))
    {
        // Slider and label answer as one region, so the tip also shows over the caption. With
        // addUnion the id is written out by hand, and renaming the member does not change it.
        regions.addUnion ("basePitchSlider", { &basePitchSlider, &basePitchLabel }, rightOf);
        regions.addUnion ("initialGrooveWidthSlider", { &initialGrooveWidthSlider, &initialGrooveWidthLabel }, rightOf);
        regions.addUnion ("landSlider", { &landSlider, &landLabel }, rightOf);
        regions.addUnion ("previewOffsetSlider", { &previewOffsetSlider, &previewOffsetLabel }, rightOf);
        regions.addUnion ("dynamicLandControlSlider", { &dynamicLandControlSlider, &dynamicLandControlLabel }, rightOf);
        // This row has its mode button in the place where the others have a label, so button and
        // slider share one help text.
        regions.addUnion ("fixedPitchSlider", { &fixedPitchSlider, &fixedPitchModeButton }, rightOf);
        regions.add ({ ORVANE_CONTROL (modelConfigPanel, rightOf) });
    }
    else if (regions.isShownInEditor (latheCalibrationPanel))
    {
        regions.addUnion ("minimalGrooveWidthSlider", { &minimalGrooveWidthSlider, &minimalGrooveWidthLabel }, rightOf);
        regions.addUnion ("markPitchSlider", { &markPitchSlider, &markPitchLabel }, rightOf);
        regions.addUnion ("markLengthSlider", { &markLengthSlider, &markLengthLabel }, rightOf);
        regions.addUnion ("calibrationdBFSfor0dBSlider", { &calibrationdBFSfor0dBSlider, &calibrationdBFSLabel }, rightOf);
        regions.addUnion ("calibrationCmSecfor0dBSlider", { &calibrationCmSecfor0dBSlider, &calibrationCmSecLabel }, rightOf);
        // One id for the two offset sliders and their common label. It differs by its final "s"
        // from the "previewOffsetSlider" of the cut configuration, and the two must not be
        // swapped.
        regions.addUnion ("previewOffsetSliders", { &previewOffsetLatSlider, &previewOffsetVertSlider, &previewOffsetsLabel }, rightOf);
        regions.addUnion ("previewLookaheadRSlider", { &previewLookaheadRSlider, &previewLookaheadRLabel }, rightOf);
        regions.addUnion ("discDiameterMinSlider", { &discDiameterMinSlider, &discDiameterMinLabel }, rightOf);
        regions.addUnion ("discDiameterMaxSlider", { &discDiameterMaxSlider, &discDiameterMaxLabel }, rightOf);
        regions.add ({ ORVANE_CONTROL (latheCalibrationPanel, rightOf) });
    }

    // Tested on its own and not as a further branch of the chain above, so it does not depend on
    // the left panels being closed. Its place before the lathe page's regions gives it precedence
    // over them.
    if (regions.isShownInEditor (defectsPanel))
    {
        // The ids of this panel name the effect and not a member, since each one stands for a
        // button or label together with its control.
        regions.addUnion ("trackingAngle", { &trackingAngleButton, &trackingAngleSlider }, rightOf);
        regions.addUnion ("wear", { &wearButton, &wearSlider }, rightOf);
        regions.addUnion ("dust", { &dustButton, &dustSlider }, rightOf);
        regions.addUnion ("dustCrackle", { &crackleLabel, &crackleSlider }, rightOf);
        regions.addUnion ("dustClick", { &clicksLabel, &clicksSlider }, rightOf);
        regions.addUnion ("noise", { &noiseButton, &noiseSlider }, rightOf);
        regions.addUnion ("riaaDecoder", { &riaaDecoderLabel, &riaaDecoderCombo }, rightOf);

        // The panel's region reaches left over the column beside it and stops short of its right edge.
        const int widening = roundedAtScale (20.0f, uiScale);
        const int shift = roundedAtScale (-40.0f, uiScale);
        // Widening moves both side edges out by 20, and the shift then moves both left by 40: in
        // all the left edge goes 60 to the left and the right edge 20. At a scale of 1 a panel
        // from 500 to 800 gets a region from 440 to 780. The height is unchanged.
        regions.add ("defectsPanel", regions.areaOf (defectsPanel).expanded (widening, 0).translated (shift, 0), rightOf);
    }

    // Added even while a panel is open, because the parts of the page beside the panel still need
    // their help. Under the panel these regions lose, as they come later.
    registerLathePageRegions (regions);
}

// Shared by the processors-only layout and the lathe page. The buttons that open the cut
// configuration and the calibration are registered here too, although they are no preprocessor
// controls.
void ZemOrvaneTwAudioProcessorEditor::registerPreprocessorRegions (HelpRegionWriter& regions)
{
    // The macro makes the id from the member's name, so renaming one of these members renames its
    // help id as well, and the help texts have to follow.
    regions.add ({
        ORVANE_CONTROL (preprocessorActiveButton, above), ORVANE_CONTROL (ellipticalHPFActiveButton, above),
        ORVANE_CONTROL (ellipticalHPFreqSlider, leftOf),  ORVANE_CONTROL (ellipticalSlopeCombo, leftOf),
        ORVANE_CONTROL (ellipticalDynamicButton, leftOf), ORVANE_CONTROL (modelConfigButton, below),
        ORVANE_CONTROL (latheCalibrationButton, below),   ORVANE_CONTROL (widthActiveButton, above),
        ORVANE_CONTROL (widthLimitSlider, leftOf),        ORVANE_CONTROL (widthAttackSlider, leftOf),
        ORVANE_CONTROL (widthReleaseSlider, leftOf),      ORVANE_CONTROL (excursionHPFActiveButton, above),
        ORVANE_CONTROL (excursionHPFreqSlider, leftOf),   ORVANE_CONTROL (excursionSlopeCombo, leftOf),
        ORVANE_CONTROL (excursionActiveButton, above),    ORVANE_CONTROL (excursionDynamicButton, leftOf),
        ORVANE_CONTROL (excursionLimitSlider, leftOf),    ORVANE_CONTROL (excursionAttackSlider, leftOf),
        ORVANE_CONTROL (excursionReleaseSlider, leftOf),  ORVANE_CONTROL (velocityLPFActiveButton, above),
        ORVANE_CONTROL (velocityLPFreqSlider, leftOf),    ORVANE_CONTROL (velocitySlopeCombo, leftOf),
        ORVANE_CONTROL (velocityActiveButton, above),     ORVANE_CONTROL (velocityDynamicButton, leftOf),
        ORVANE_CONTROL (velocityLimitSlider, leftOf),     ORVANE_CONTROL (velocityAttackSlider, leftOf),
        ORVANE_CONTROL (velocityReleaseSlider, leftOf),
    });
}

// Registers the category buttons, then what belongs to the current mode, then the controls both
// modes share. The ids are written out because they differ from the names of the page's members.
void ZemOrvaneTwAudioProcessorEditor::registerInspectionRegions (HelpRegionWriter& regions)
{
    auto& page = inspectionPage;
    // The position in this list is the index into categoryButtons: entry 0 is the excursion
    // button, entry 3 the land button. The thresholds further down rely on the same order.
    const char* const categoryIds[] = { "excursionButton", "widthButton", "velocityButton", "landButton" };
    for (std::size_t i = 0; i < std::size (categoryIds); ++i)
        regions.add ({ { categoryIds[i], &page.categoryButtons[i], above } });

    // The modes share components but not help: the thumbnail is "waveformGroove" here and
    // "waveformCoarse" in the other branch, and the large view changes its id in the same way.
    if (page.microscopeMode)
    {
        regions.add ({
            { "wireframeButton", &page.wireframeButton, rightOf },
            { "meshQualityCombo", &page.meshDetailCombo, rightOf },
            { "lightAngleSlider", &page.lightAngleSlider, rightOf },
            { "lightIllustration", &page.lightIllustration, rightOf },
            { "cutterIllustration", &page.cutterIllustration, below },
            { "waveformGroove", &page.thumbnail, below },
            { "microscopeInfoArea", &page.infoBackground, below },
            { "microscopeView", &page.microscope, leftOf },
        });
    }
    else
    {
        regions.add ({
            { "coarseModelRefreshButton", &page.refreshButton, below },
            { "projectNameInput", &page.projectNameEditor, below },
            { "viewReportButton", &page.reportButton, below },
            { "exportReportButton", &page.saveReportButton, below },
            { "waveformCoarse", &page.thumbnail, below },
        });
        regions.addUnion ("discStatsInfoArea", { &page.infoBackground, &page.histogram }, below);
        // The side combo box borrows the id of the lathe page's side button, so both show the same
        // help.
        regions.add ({ { "discStatsView", &page.microscope, leftOf }, { "discSideButton", &page.sideCombo, below } });

        // A threshold only while its category is on, together with the heat-map caption.
        const HelpRegionWriter::ControlRow thresholds[] = {
            ORVANE_CONTROL (excursionThresholdSlider, below),
            ORVANE_CONTROL (widthThresholdSlider, below),
            ORVANE_CONTROL (velocityThresholdSlider, below),
            ORVANE_CONTROL (landThresholdSlider, below),
        };
        // A category added without a threshold row stops the build here instead of shifting the
        // pairs in the loop. The order of the rows is not checked and has to match categoryButtons
        // by hand.
        static_assert (std::size (thresholds) == numStatisticCategories);
        // Each region spans a slider and the two shared captions. With width and land switched on,
        // entries 1 and 3 are added, and over the captions width wins because it comes first.
        for (std::size_t i = 0; i < std::size (thresholds); ++i)
            if (page.categoryButtons[i].getToggleState())
                regions.addUnion (thresholds[i].id, { thresholds[i].control, &page.heatmapLabel, &page.thresholdCaptionLabel },
                                  thresholds[i].placement);
    }

    // The three zoom presets answer as one region; the angle presets below are grouped the same
    // way.
    regions.addUnion ("viewZoomButton", { &page.zoomDiscButton, &page.zoom700Button, &page.zoomPhysicalButton }, rightOf);
    regions.addUnion ("viewAngleButton", { &page.camAngle10Button, &page.camAngle15Button, &page.camAngle90Button }, rightOf);
    regions.add ({ { "viewZoomSlider", &page.magnificationSlider, rightOf }, { "camAngleSlider", &page.camAngleSlider, rightOf } });
    regions.addUnion ("perspectiveButtons", { &page.zoomButton, &page.dollyButton }, rightOf);
    regions.add ({
        { "jumpToPrevGrooveButton", &page.revolutionEarlierButton, above },
        { "jumpToNextGrooveButton", &page.revolutionLaterButton, above },
        { "jumpToStartButton", &page.toStartButton, above },
        { "jumpToEndButton", &page.toEndButton, above },
    });
    // Both modes' Read and Write buttons lie on one spot: the shown pair comes first, so that
    // its own help wins there.
    const std::initializer_list<HelpRegionWriter::ControlRow> discSync {
        { "playheadReadCoarseButton", &page.discReadButton, above },
        { "playheadWriteCoarseButton", &page.discWriteButton, above },
    };
    // Both lists are named variables because the rows of an initializer list live as long as the
    // list they initialise. They are thus still there for the two calls below, which take the list
    // by value without copying its rows.
    const std::initializer_list<HelpRegionWriter::ControlRow> grooveSync {
        { "playheadReadGrooveButton", &page.grooveReadButton, above },
        { "playheadWriteGrooveButton", &page.grooveWriteButton, above },
    };
    // Both pairs are added in either mode, and only their order changes. In microscope mode the
    // groove pair comes first and answers on the common spot.
    regions.add (page.microscopeMode ? grooveSync : discSync);
    regions.add (page.microscopeMode ? discSync : grooveSync);
    regions.add ({
        { "waveformZoomSlider", &page.waveformZoomSlider, above },
        { "markerCombo", &page.reticleCombo, below },
        { "microscopeCloseButton", &page.backToLatheButton, below },
    });
}

// Runs last, after the regions of any open panel. Apart from the consumption and capacity labels
// it does not test visibility; the position area follows the sync button and the setup flag
// instead.
void ZemOrvaneTwAudioProcessorEditor::registerLathePageRegions (HelpRegionWriter& regions)
{
    // Looks at the label's own flag alone, which is enough to leave out a label that was switched
    // off.
    if (discConsumptionLabel.isVisible())
        regions.addUnion ("discConsumptionLabel", { &discConsumptionLabel, &discConsumptionValueLabel }, below);
    if (discCapacityLabel.isVisible())
    {
        regions.addUnion ("discCapacityLabel", { &discCapacityLabel, &discCapacityValueLabel }, below);
        regions.add ({ ORVANE_CONTROL (discCapacityValueLabel, below) });
    }
    regions.add ({ ORVANE_CONTROL (previewBufferLabel, below), ORVANE_CONTROL (bypassButton, rightOf) });

    // The bar is two pixels high: its region takes a margin around it.
    const int margin = roundedAtScale (4.0f, uiScale);
    // At a scale of 1 a bar two pixels high gets a region ten pixels high. The margin equals that
    // of the double-click area which clears the level record, so the help covers the same spot and
    // the two should change together.
    regions.add ("modelProgressBar", regions.areaOf (modelProgressBar).expanded (margin), below);

    // The second side button has no help of its own.
    regions.add ({ ORVANE_CONTROL (discDiameterCombo, below), ORVANE_CONTROL (discRPMCombo, below),
                   ORVANE_CONTROL (discSideButton, below), ORVANE_CONTROL (addDiscSideButton, rightOf),
                   ORVANE_CONTROL (deleteDiscSideButton, rightOf), ORVANE_CONTROL (dawSyncButton, above),
                   ORVANE_CONTROL (manualSyncButton, above), ORVANE_CONTROL (microscopeButton, below),
                   ORVANE_CONTROL (coarseModelButton, below) });

    // The position area: the manual position, or the host's with either the side's texts or
    // the side-time setup.
    if (! dawSyncButton.getToggleState())
    {
        // Manual position: label and slider answer as one, and none of the regions for marks or
        // side times are added.
        regions.addUnion ("fixedPositionSlider", { &fixedPositionLabel, &fixedPositionSlider }, below);
        regions.add ({ ORVANE_CONTROL (discPositionDiameterLabel, below) });
    }
    else
    {
        regions.add ({ ORVANE_CONTROL (playheadProgressBar, below) });
        // The flag is set by the setup and confirm buttons in buttonClicked. The progress bar
        // above is registered in both states.
        if (! discTimeSetupMode)
        {
            regions.add ({ ORVANE_CONTROL (editMarkerButton, below), ORVANE_CONTROL (addMarkerButton, below) });
            // positionValueLabel serves both states: here it is joined with discPositionLabel, in
            // the setup with positionLabel, each time under a different id.
            regions.addUnion ("discPositionLabel", { &discPositionLabel, &positionValueLabel }, below);
            regions.add ({ ORVANE_CONTROL (discPositionDiameterLabel, below), ORVANE_CONTROL (discDurationDiameterLabel, below),
                           ORVANE_CONTROL (discDurationLabel, below), ORVANE_CONTROL (discTimeSetup, below) });
        }
        else
        {
            regions.add ({ ORVANE_CONTROL (discTimeConfirm, below) });
            // The button that takes over the start time has no region of its own; it answers with
            // its label and value. The end time below works the same way.
            regions.addUnion ("discStart", { &sideStartLabel, &sideStartValueLabel, &setSideStartButton }, below);
            regions.addUnion ("discEnd", { &sideEndLabel, &sideEndValueLabel, &setSideEndButton }, below);
            regions.addUnion ("positionLabel", { &positionLabel, &positionValueLabel }, below);
        }
    }

    registerPreprocessorRegions (regions);

    // Some of these controls are also registered for the processors-only layout, but with other
    // placements: the trim slider's tip goes above here and to the left there.
    regions.add ({ ORVANE_CONTROL (grMeterExcursion, rightOf), ORVANE_CONTROL (grMeterWidth, rightOf),
                   ORVANE_CONTROL (grMeterVelocity, rightOf), ORVANE_CONTROL (latheActiveButton, below),
                   ORVANE_CONTROL (inputTrimSlider, above), ORVANE_CONTROL (latheGainSlider, rightOf),
                   ORVANE_CONTROL (latheStereoSlider, rightOf), ORVANE_CONTROL (latheStereoMeter, rightOf),
                   ORVANE_CONTROL (latheMeterPitch, rightOf), ORVANE_CONTROL (latheMeterWidth, rightOf),
                   ORVANE_CONTROL (latheMeterVelocity, rightOf) });
    regions.addUnion ("outputOverLED", { &outputOverLabel, &outputOverLED }, above);
    regions.add ({ ORVANE_CONTROL (latheMeterBoxTemp, above), ORVANE_CONTROL (latheMeterBoxCurrentL, above),
                   ORVANE_CONTROL (latheMeterBoxCurrentR, above), ORVANE_CONTROL (latheMeterBoxTHD, above),
                   ORVANE_CONTROL (latheMeterBoxSNR, above) });
    // The meter, its scale and the PPM and VU boxes share one help text. The two boxes have no
    // regions of their own, so the union has to include them.
    regions.addUnion ("latheOutputMeter", { &latheMeterBoxPPM, &latheMeterBoxVU, &latheOutputMeter, &latheOutputScale }, rightOf);
    // The turntable is the last entry of the whole page, so wherever another region overlaps it,
    // that region's help is shown.
    regions.add ({ ORVANE_CONTROL (pickupDeltaButton, rightOf), ORVANE_CONTROL (defectsActiveButton, rightOf),
                   ORVANE_CONTROL (defectsEditButton, rightOf), ORVANE_CONTROL (monitorAButton, rightOf),
                   ORVANE_CONTROL (monitorBButton, rightOf), ORVANE_CONTROL (pickupActiveButton, rightOf),
                   ORVANE_CONTROL (pickupType, rightOf), ORVANE_CONTROL (resetButton, above),
                   ORVANE_CONTROL (processorsOnly, below), ORVANE_CONTROL (limiterDelta, rightOf),
                   ORVANE_CONTROL (autoGainButton, rightOf), ORVANE_CONTROL (turntable, above) });
}

#undef ORVANE_CONTROL
