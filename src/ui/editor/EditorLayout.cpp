// The main editor's layout: every child at design constants times the UI scale. Each constant
// is rounded on its own (floor (k × scale + 0.5) in single precision) before the terms are
// added, so [2] + [2] is 6 at scale 1.25 where [4] is 5.
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"

#include "framework/presets/ParamController.h"
#include "processor/ParameterTable.h"

namespace
{
/** The design length `k` at `scale` in whole pixels: the one rounding of the whole layout. */
struct ScaledLengths
{
    // The factor handed to each r (k) call. Every method builds its own ScaledLengths from
    // uiScale, so a changed scale takes effect the next time that method runs.
    float scale;
    // At scale 1.25, r (27) is 33.75 rounded to 34, so eight rows of r (27) take 272 pixels where
    // r (216) gives 270. When an offset is changed, keep the same terms in everything that has to
    // line up with it, and do not fold several constants into one.
    int operator() (float k) const noexcept { return roundedAtScale (k, scale); }
};

/** Marks of the stereo meter from -1 to 1: labels and major ticks at -1, 0 and 1, minor ticks
    at every other step of 0.2. */
void giveStereoMeterItsMarks (GenericMeter& meter)
{
    // positions and texts are filled in step, so entry n of one belongs to entry n of the other;
    // major repeats the same values as positions.
    juce::Array<float> minor, major, positions;
    juce::StringArray texts;
    // Counting in whole tenths keeps the tick values exact enough to land on 0 and the ends;
    // adding 0.2 repeatedly in float would drift.
    for (int i = -10; i <= 10; ++i)
    {
        // Tested before the even case because -10, 0 and 10 are even too and would otherwise
        // become minor ticks. What is left for the other branch is ±2, ±4, ±6 and ±8, which gives
        // eight ticks from -0.8 to 0.8; odd steps get nothing.
        if (i % 10 == 0)
        {
            positions.add ((float) (i / 10));
            texts.add (juce::String (i / 10));
            major.add ((float) (i / 10));
        }
        else if (i % 2 == 0)
            minor.add ((float) i / 10.0f);
    }
    // The last two arguments are the ends of the range, the same -1 and 1 as the outermost major
    // ticks.
    meter.setScaleTicks (minor, major, positions, texts, -1.0f, 1.0f);
}
} // namespace

// Adds the toolbar to the scaled content area, in the narrower and lower form when just the
// processor part is shown. At scale 1 that is 724 × 562 against 1096 × 692; at 1.25 the full form
// is 1370 × 865.
juce::Rectangle<int> ZemOrvaneTwAudioProcessorEditor::editorSize (float uiScale, bool processorOnly)
{
    const ScaledLengths r { uiScale };
    // The exact float comparisons work because 1.25 and 1.5 are representable without error. A
    // scale other than these two gets the 28 pixel toolbar, so a new scale step needs its own case
    // here.
    const int toolbar = uiScale == 1.5f ? 42 : uiScale == 1.25f ? 35 : 28;
    return processorOnly ? juce::Rectangle<int> (r (724), r (534) + toolbar) : juce::Rectangle<int> (r (1096), r (664) + toolbar);
}

void ZemOrvaneTwAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (KeptBackground::backdrop);
}

// Gives the width that the toolbar buttons take up left of the help button. The terms must stay
// those used for the button positions in resized(): r (173) reaches the quality button, r (93)
// more the processors-only button, and r (49) more the reset button, which counts in the full view
// alone. At 1.25 the sum is 216 + 116 + 61 = 393.
int ZemOrvaneTwAudioProcessorEditor::toolbarRoomLeftOfHelp() const
{
    const ScaledLengths r { uiScale };
    const bool processorOnly = shownProcessorOnly;
    return r (173) + r (93) + (processorOnly ? 0 : r (49));
}

// Places the children from the editor's current size, uiScale and shownProcessorOnly. Later blocks
// read bounds set by earlier ones, so the order of the blocks matters: the disc header needs the
// progress bar, and the rulers at the end need the finished knobs.
void ZemOrvaneTwAudioProcessorEditor::resized()
{
    // The framework's own layout goes first, since the toolbar row below is measured from
    // helpButton's position.
    QuorvaneEditor::resized();

    const ScaledLengths r { uiScale };
    const int width = getWidth(), height = getHeight();
    const bool processorOnly = shownProcessorOnly;

    // The three pages lie on top of each other in the same area, and updateDiscStatistics() picks
    // the one to show. The clamp keeps the height from turning negative when the editor is lower
    // than its toolbar.
    for (juce::Component* page : std::initializer_list<juce::Component*> { &pageBackground, &mainPage, &inspectionPage })
        page->setBounds (0, toolbarHeight, width, std::max (0, height - toolbarHeight));

    latheMeterPanel.setBounds (r (617), r (256), r (378), r (436));

    // The toolbar row, left of the framework's help button.
    const int hx = helpButton.getX();
    // The row is built leftwards from hx. At scale 1 the quality button starts at hx - 173 and the
    // unit button one pixel after its end, at hx - 92; the latter stops 12 pixels short of the
    // help button.
    qualityButton.setBounds (hx - r (173), r (3), r (80), r (21));
    metricImperialButton.setBounds (hx - r (173) + r (80) + r (1), r (3), r (80), r (21));
    processorsOnly.setBounds (hx - r (173) - r (93), r (3), r (80), r (21));
    resetButton.setBounds (hx - r (173) - r (93) - r (49), r (3), r (48), r (21));
    layoutSideButtons();

    // Transport header.
    playheadLabel.setBounds (r (18), r (79), r (140), r (29));
    dawSyncButton.setBounds (r (18) + r (104) - r (6), r (79), r (50), r (34));
    manualSyncButton.setBounds (r (18) + r (104) + r (49) - r (6), r (79), r (60), r (34));
    // Has to run before barRight is read below, because it sets the bounds of playheadProgressBar.
    layoutDiscTimeArea();

    // Disc header, turntable, inspection buttons.
    const int barRight = playheadProgressBar.getRight();
    discTypeLabel.setBounds (r (28) + r (296), r (79), r (104), r (29));
    // Both combos hang on the right end of the progress bar: at scale 1 the diameter covers
    // barRight - 116 to barRight - 70, the speed barRight - 68 to barRight - 4.
    discDiameterCombo.setBounds (barRight - r (116), r (79), r (46), r (29));
    discRPMCombo.setBounds (barRight - r (68), r (79), r (64), r (29));
    discCapacityLabel.setBounds (r (558), r (14) - r (6), r (110), r (29));
    discCapacityValueLabel.setBounds (r (558), r (14) + r (29) - r (15), r (110), r (29));
    discCapacityExtraLabel.setBounds (r (558), r (14) + r (29) + r (4), r (110), r (29));
    discConsumptionLabel.setBounds (r (660), r (14) - r (6), r (90), r (29));
    discConsumptionValueLabel.setBounds (r (660), r (14) + r (29) - r (15), r (90), r (29));
    turntable.setBounds (r (586), r (90), r (449), r (101));
    // These are tied to the right edge instead of the left. The two buttons touch, and 293 - 152 -
    // 128 leaves a margin of 13 at scale 1.
    microscopeButton.setBounds (width - r (293), r (14), r (152), r (48));
    coarseModelButton.setBounds (width - r (293) + r (152), r (14), r (128), r (48));
    // A thin strip directly under coarseModelButton, inset by r (4) on either side.
    modelProgressBar.setBounds (width - r (293) + r (152) + r (4), r (14) + r (48), r (128) - r (8), r (2));
    previewBufferLabel.setBounds (r (503), r (616), r (100), r (40));

    // The preprocessor block: three columns of filter and limiter.
    const int blockDx = processorOnly ? r (136) : 0;
    const int blockDy = processorOnly ? -r (128) : 0;
    // The width spans the three columns: 3 × 144 + 2 × 11 + 4 = 458 at scale 1, so it ends at 473,
    // where the last column's filter button ends as well.
    preprocessorActiveButton.setBounds (r (15) + blockDx, r (218) + blockDy, 3 * r (144) + 2 * r (11) + r (4), r (34));
    {
        // Tops of the rows that the columns share: f the filter button, k the frequency knob, l
        // the limiter button, g the gain reduction meter and a the attack row. At scale 1 in the
        // full view they are 262, 299, 436, 469 and 599. Each is derived from one above it, so a
        // change to f moves the whole block.
        const int f = r (262) + blockDy;
        const int k = f + r (27) + r (10);
        const int l = k + r (92) + r (25) + r (20);
        const int g = f + 2 * r (27) + r (92) + r (25) + r (20) + r (16);
        const int a = g + r (10) + r (92) + r (22) + r (6);
        // Every member is a plain juce::Component reference, so the compiler accepts two controls
        // in swapped places. The entries of each column must follow the member order exactly.
        const struct
        {
            juce::Component &filter, &frequency, &dynamic, &slope, &limiter, &grBackground, &grBar, &grScale, &threshold,
                &attackLabel, &attack, &releaseLabel, &release;
        } columns[] = {
            { excursionHPFActiveButton, excursionHPFreqSlider, excursionDynamicButton, excursionSlopeCombo, excursionActiveButton,
              grMeterExcursion, grBarExcursion, grScaleExcursion, excursionLimitSlider, excursionAttackLabel, excursionAttackSlider,
              excursionReleaseLabel, excursionReleaseSlider },
            { ellipticalHPFActiveButton, ellipticalHPFreqSlider, ellipticalDynamicButton, ellipticalSlopeCombo, widthActiveButton,
              grMeterWidth, grBarWidth, grScaleWidth, widthLimitSlider, widthAttackLabel, widthAttackSlider, widthReleaseLabel,
              widthReleaseSlider },
            { velocityLPFActiveButton, velocityLPFreqSlider, velocityDynamicButton, velocitySlopeCombo, velocityActiveButton,
              grMeterVelocity, grBarVelocity, grScaleVelocity, velocityLimitSlider, velocityAttackLabel, velocityAttackSlider,
              velocityReleaseLabel, velocityReleaseSlider },
        };
        for (int c = 0; c < 3; ++c)
        {
            const auto& column = columns[c];
            // Columns repeat every r (144) + r (11): 15, 170 and 325 at scale 1, and 19, 213 and
            // 407 at 1.25, where the step is 180 + 14.
            const int x = r (15) + c * (r (144) + r (11)) + blockDx;
            column.filter.setBounds (x, f, r (144) + r (4), r (34));
            column.frequency.setBounds (x + r (8), k + r (2), r (92), r (92));
            column.dynamic.setBounds (x + 2 * r (8) + r (92), k + r (4), r (74) - r (35), r (34));
            column.slope.setBounds (x + 2 * r (8), k + r (92), r (92) - r (16), r (25));
            column.limiter.setBounds (x, l, r (144) + r (4), r (34));
            column.grBackground.setBounds (x, g, r (47), r (123));
            // Bar and scale get the same top and height, which together with the equal margins set
            // after the loop keeps the scale's ticks level with the bar.
            column.grBar.setBounds (x + r (26), g + r (10), r (16), r (104));
            column.grScale.setBounds (x + r (-4), g + r (10), r (26), r (104));
            column.threshold.setBounds (x + r (52), g + r (10) + r (8), r (92), r (92));
            column.attackLabel.setBounds (x + r (10), a - r (1), r (82), r (25));
            column.attack.setBounds (x + r (71), a, r (70), r (25));
            column.releaseLabel.setBounds (x + r (10), a + r (27) + r (2) - r (1), r (76), r (25));
            column.release.setBounds (x + r (71), a + r (27) + r (2), r (70), r (25));
        }
    }
    // The margins are set after setBounds() has run, so resized() is called by hand to lay the
    // views out again with them; otherwise a change of margin alone would not reach the layout.
    for (ScalableView* view : std::initializer_list<ScalableView*> { &grBarExcursion, &grScaleExcursion, &grBarWidth, &grScaleWidth,
                                                                    &grBarVelocity, &grScaleVelocity })
    {
        view->setMargins (0.0f, (float) r (5), 0.0f, (float) r (5));
        view->resized();
    }

    // The lathe header over the meter panel.
    modelConfigButton.setBounds (r (617) + r (12), r (218), r (32), r (34));
    // The three header buttons overlap their neighbours by r (1), so their borders coincide: at
    // scale 1 they cover 629 to 661, 660 to 959 and 958 to 990. Widening one means moving the
    // next.
    latheActiveButton.setBounds (r (617) + r (12) + r (32) - r (1), r (218), r (362) - r (63), r (34));
    latheCalibrationButton.setBounds (r (617) + r (12) + r (32) + r (362) - r (63) - 2 * r (1), r (218), r (32), r (34));

    // The input block.
    {
        // The input block has its own horizontal place in the processor-only view, left of the
        // shifted columns, but goes up by the same r (128) as they do.
        const int xi = processorOnly ? r (12) : r (496);
        const int yi = r (218) + r (12) + r (29) + r (25) + (processorOnly ? -r (128) : 0);
        inputLabel.setBounds (xi + r (5), yi - r (63), r (40), r (25));
        inputTrimSlider.setBounds (xi + r (29), yi - r (62), r (54), r (25));
        outputOverLED.setBounds (xi + r (81), yi - r (62), r (26), r (26));
        discCutLabel.setBounds (xi, yi + r (24) - r (27) - r (4), r (110), r (27));
        latheGainSlider.setBounds (xi, yi + r (24), r (110), r (110));
        // The inset of 9 centres the 92 wide knob under the 110 wide one above it.
        latheStereoSlider.setBounds (xi + r (9), yi + r (24) + r (110) + r (16), r (92), r (92));
        latheStereoMeter.setBounds (xi - r (2), yi + r (24) + r (110) + r (16) + r (92) + r (4), r (110) + r (6), r (50));
    }
    giveStereoMeterItsMarks (latheStereoMeter);

    // The children of the lathe meter panel.
    {
        // Coordinates from here on are relative to latheMeterPanel, so the panel's own position is
        // not added.
        const int meterWidth = r (378) - r (2) - r (18) - r (4) - r (68);
        const int levelHeight = 3 * r (92) + 2 * r (10) - r (4);
        const int bx = r (14), by = 3 * r (92) + 2 * r (10) + r (8);
        // Four boxes share the panel's width less the margins and gaps. The integer division drops
        // the remainder: at scale 1, (378 - 16 - 16) / 4 is 86, not 86.5.
        const int cw = (r (378) - r (16) - 4 * r (4)) / 4;
        // Half a box's height with a gap between the halves. At scale 1 two halves and the gap
        // fill 94 exactly; at 1.25 they take 56 + 5 + 56 = 117 of 118 pixels.
        const int hh = (r (94) - r (4)) / 2;

        latheOutputScale.setBounds (r (378) - r (100), 0, r (36), levelHeight);
        latheOutputScale.setMargins (0.0f, (float) r (10), 0.0f, (float) r (10));
        latheOutputScale.resized();
        latheOutputMeter.setBounds (r (378) - r (100) + r (40), 0, r (52), levelHeight);
        latheOutputMeter.setMargins (0.0f, (float) r (10), 0.0f, (float) r (8));
        latheOutputMeter.resized();
        latheOutputMeter.innerBarWidth = 10;
        latheOutputMeter.outerBarWidth = 12;

        latheMeterPitch.setBounds (r (2), 0, meterWidth, r (92));
        latheMeterWidth.setBounds (r (2), r (92) + r (10), meterWidth, r (92));
        latheMeterVelocity.setBounds (r (2), 2 * (r (92) + r (10)), meterWidth, r (92));
        latheMeterBoxTemp.setBounds (bx, by, cw, r (94));
        latheMeterBoxCurrentL.setBounds (bx + cw + r (4), by, cw, hh);
        latheMeterBoxCurrentR.setBounds (bx + cw + r (4), by + hh + r (4), cw, hh);
        latheMeterBoxTHD.setBounds (bx + 2 * (cw + r (4)), by, cw, hh);
        latheMeterBoxSNR.setBounds (bx + 2 * (cw + r (4)), by + hh + r (4), cw, hh);
        latheMeterBoxPPM.setBounds (bx + 3 * (cw + r (4)), by, cw, hh);
        latheMeterBoxVU.setBounds (bx + 3 * (cw + r (4)), by + hh + r (4), cw, hh);
        // Covers the area of all the boxes above, from the temperature box to the last column.
        breakerIndicator.setBounds (bx, by, 4 * cw + 4 * r (4), r (94));
    }

    // The monitor column; its last two rows follow the editor's bottom edge.
    {
        // The column stands right of the lathe panel, at 1019 for scale 1. In the processor-only
        // view it moves left by 374 and up by 124, a different shift from that of the preprocessor
        // block.
        const int xm = r (617) + r (378) + 2 * r (12) - (processorOnly ? r (374) : 0);
        const int ym = r (236) - r (5) - (processorOnly ? r (124) : 0);
        monitorLabel.setBounds (xm - r (10), processorOnly ? r (93) : r (219), r (80), r (27));
        // Rows are r (34) high but follow each other at r (27), so neighbouring bounds overlap.
        // The growing multiples of r (2) in the calls are the gaps between rows added up so far,
        // so a row inserted in the middle shifts the terms of those after it.
        const auto row = [&] (juce::Component& c, int y) { c.setBounds (xm, y, r (60), r (34)); };
        row (bypassButton, ym + r (27));
        row (limitersLabel, ym + 2 * r (27) + r (2));
        row (limiterDelta, ym + 3 * r (27) + r (2));
        row (monitorLatheLabel, ym + 4 * r (27) + 2 * r (2));
        row (monitorAButton, ym + 5 * r (27) + 2 * r (2));
        row (monitorBButton, ym + 6 * r (27) + 3 * r (2));
        row (pickupActiveButton, ym + 7 * r (27) + 4 * r (2));
        pickupType.setBounds (xm + r (2), ym + 8 * r (27) + 4 * r (2) + r (4), r (54), r (27));
        row (pickupDeltaButton, ym + 9 * r (27) + 5 * r (2) + r (4));
        row (defectsActiveButton, ym + 10 * r (27) + 5 * r (2) + r (4) + r (16));
        row (defectsEditButton, ym + 11 * r (27) + 6 * r (2) + r (4) + r (16));
        // Measured from the bottom: in a 692 pixel high editor at scale 1 the label starts at 598
        // and the button at 625.
        row (gainLabel, height - r (26) - 2 * r (34));
        row (autoGainButton, height - r (26) - 2 * r (34) + r (27));
    }

    // The configuration panels and their rows: a label or toggle on the left, a control on the right.
    {
        // Label column, control column and four margins of 10: 340 at scale 1. The control column
        // therefore ends 20 before the panel's right edge.
        const int panelWidth = r (200) + r (100) + 4 * r (10);
        const int leftPanelX = r (514) - r (30) - panelWidth;
        // Both left-hand panels open at the same corner, so one covers the other if they are
        // visible together. The heights are written out by hand and do not follow the row tables
        // below: a row added there needs its r (27) + r (4) here too.
        modelConfigPanel.setBounds (leftPanelX, r (218) + r (34) - r (40), panelWidth, 8 * r (27) + 8 * r (4) + r (16) + 2 * r (10));
        latheCalibrationPanel.setBounds (leftPanelX, r (218) + r (34) - r (40), panelWidth,
                                         10 * r (27) + 10 * r (4) + r (16) + 2 * r (10));
        defectsPanel.setBounds (r (514) + r (477) - panelWidth, r (218) + r (34), panelWidth, 8 * r (27) + 8 * r (4) + 7 * r (10));

        // n counts the rows above and gaps the wider group spaces above, both from the top of the
        // panel. Row 4 with 2 gaps starts at 50 + 4 × 31 + 2 × 10 = 194 at scale 1.
        const auto rowY = [&] (int n, int gaps) { return r (50) + n * (r (27) + r (4)) + gaps * r (10); };
        const auto label = [&] (juce::Component& c, int y) { c.setBounds (r (10), y, r (200), r (27)); };
        const auto toggle = [&] (juce::Component& c, int y) { c.setBounds (r (10) + r (3), y, r (200) - r (3), r (27)); };
        const auto control = [&] (juce::Component& c, int y) { c.setBounds (2 * r (10) + r (200), y, r (100), r (27)); };

        toggle (fixedPitchModeButton, rowY (0, 0));
        control (fixedPitchSlider, rowY (0, 0));
        // Left control, right control, row and gaps as rowY() takes them. The gap number is
        // cumulative, so a new group raises it for the rows that follow as well.
        const std::tuple<juce::Component&, juce::Component&, int, int> cutRows[] = {
            { basePitchLabel, basePitchSlider, 1, 1 },
            { landLabel, landSlider, 2, 1 },
            { initialGrooveWidthLabel, initialGrooveWidthSlider, 3, 1 },
            { previewOffsetLabel, previewOffsetSlider, 4, 2 },
            { dynamicLandControlLabel, dynamicLandControlSlider, 5, 3 },
        };
        for (const auto& [left, right, n, gaps] : cutRows)
        {
            label (left, rowY (n, gaps));
            control (right, rowY (n, gaps));
        }

        // The right side is a pointer because the preview offsets row has no single control;
        // nullptr leaves its control column free for the two trims placed after the loop.
        const std::pair<juce::Component&, juce::Component*> calibrationRows[] = {
            { calibrationdBFSLabel, &calibrationdBFSfor0dBSlider },
            { calibrationCmSecLabel, &calibrationCmSecfor0dBSlider },
            { minimalGrooveWidthLabel, &minimalGrooveWidthSlider },
            { markPitchLabel, &markPitchSlider },
            { markLengthLabel, &markLengthSlider },
            { previewLookaheadRLabel, &previewLookaheadRSlider },
            { previewOffsetsLabel, nullptr },
            { discDiameterMinLabel, &discDiameterMinSlider },
            { discDiameterMaxLabel, &discDiameterMaxSlider },
        };
        // The index in the table is the row number, so inserting an entry before
        // previewOffsetsLabel also calls for a new row number in the two trims' rowY (6, 0).
        for (int n = 0; n < (int) std::size (calibrationRows); ++n)
        {
            label (calibrationRows[n].first, rowY (n, 0));
            if (auto* right = calibrationRows[n].second)
                control (*right, rowY (n, 0));
        }
        // The two trims share the control column; the first reaches into the label column.
        previewOffsetLatSlider.setBounds (r (200), rowY (6, 0), r (100) / 2, r (27));
        previewOffsetVertSlider.setBounds (r (200) + r (10) + r (100) / 2, rowY (6, 0), r (100) / 2, r (27));

        toggle (trackingAngleButton, rowY (0, 0));
        control (trackingAngleSlider, rowY (0, 0));
        // Takes the very same bounds as the slider; the two occupy one place in the row.
        control (trackingAngleValueLabel, rowY (0, 0));
        const std::tuple<juce::Component&, juce::Component&, int, int> defectRows[] = {
            { wearButton, wearSlider, 1, 1 },
            { dustButton, dustSlider, 2, 2 },
            { crackleLabel, crackleSlider, 3, 2 },
            { clicksLabel, clicksSlider, 4, 2 },
            { noiseButton, noiseSlider, 5, 3 },
            { riaaDecoderLabel, riaaDecoderCombo, 6, 4 },
        };
        for (const auto& [left, right, n, gaps] : defectRows)
        {
            toggle (left, rowY (n, gaps));
            control (right, rowY (n, gaps));
        }
    }

    // Text boxes: editable, [25] high.
    const struct
    {
        juce::Slider::TextEntryBoxPosition position;
        float width;
        std::initializer_list<juce::Slider*> sliders;
    } textBoxes[] = {
        { juce::Slider::TextBoxAbove, 60.0f,
          { &inputTrimSlider, &excursionAttackSlider, &excursionReleaseSlider, &widthAttackSlider, &widthReleaseSlider,
            &velocityAttackSlider, &velocityReleaseSlider, &wearSlider, &dustSlider } },
        { juce::Slider::TextBoxBelow, 70.0f,
          { &excursionHPFreqSlider, &ellipticalHPFreqSlider, &velocityLPFreqSlider, &latheStereoSlider, &basePitchSlider,
            &initialGrooveWidthSlider } },
        { juce::Slider::TextBoxBelow, 80.0f, { &excursionLimitSlider, &widthLimitSlider, &velocityLimitSlider, &latheGainSlider } },
        { juce::Slider::TextBoxAbove, 100.0f,
          { &landSlider, &minimalGrooveWidthSlider, &markPitchSlider, &calibrationdBFSfor0dBSlider, &calibrationCmSecfor0dBSlider,
            &previewOffsetLatSlider, &previewOffsetVertSlider, &previewLookaheadRSlider, &fixedPitchSlider, &discDiameterMinSlider,
            &discDiameterMaxSlider, &trackingAngleSlider, &crackleSlider, &clicksSlider, &noiseSlider } },
        { juce::Slider::NoTextBox, 70.0f, { &fixedPositionSlider } },
    };
    // Runs after the sliders have their bounds. The box size is scaled as well, so it has to be
    // set again on each layout: 60 × 25 becomes 75 × 31 at 1.25.
    for (const auto& group : textBoxes)
        for (auto* slider : group.sliders)
            slider->setTextBoxStyle (group.position, false, r (group.width), r (25));

    // The ruler covers its whole knob, in the knob's own coordinates, so this must follow the
    // setBounds() calls of the knobs.
    for (auto* knob : levelRingKnobs())
        knob->rotaryRuler.setBounds (knob->getLocalBounds());
}

// Lines up the side buttons from r (270) and puts the add and delete buttons, one above the other,
// in the next free column. With no side that column is at 270 for scale 1, with one at 297, with
// two at 324.
void ZemOrvaneTwAudioProcessorEditor::layoutSideButtons()
{
    const ScaledLengths r { uiScale };
    // Two side buttons exist; a larger count lays out only those.
    const int count = juce::jlimit (0, 2, seenSideCount);
    // The array has two entries, which is why the count is clamped before it is used as the loop's
    // limit.
    juce::Button* sideButtons[] = { &discSideButton, &discSideButtonB };
    for (int i = 0; i < count; ++i)
        sideButtons[i]->setBounds (r (270) + i * r (27), r (14), r (28), r (48));

    addDiscSideButton.setBounds (r (270) + count * r (27), r (14), r (28), r (48) / 2 + r (2));
    deleteDiscSideButton.setBounds (r (270) + count * r (27), r (14) + r (42) / 2, r (28), r (48) / 2 + r (2));
}

// Places the progress bar and everything hung on it: the position and duration labels, the side
// start and end controls and the marker buttons. resized() reads the bar's right edge afterwards.
void ZemOrvaneTwAudioProcessorEditor::layoutDiscTimeArea()
{
    const ScaledLengths r { uiScale };
    const int barTop = r (79) + r (29) + r (16);
    const int valueRow = barTop + r (16);
    const int barRight = r (18) + r (510);
    // In setup mode the duration label sits 50 further right, which carries along all that is
    // derived from its bounds below. At scale 1 its left edge is at 432 instead of 382.
    const int durationIndent = discTimeSetupMode ? r (100) : r (150);

    playheadProgressBar.setBounds (r (18), barTop, r (510), r (14));
    // Reaches r (10) past the bar on both sides and from 76 above its top to 2 below it, so it
    // overlaps the bar's upper edge.
    playheadProgressBarTooltip.setBounds (r (18) - r (10), barTop + r (-76), r (530), r (78));
    const auto bar = playheadProgressBar.getBounds();
    // The slider lies over the bar and extends past it by r (4) at the sides and r (3) above and
    // below.
    fixedPositionSlider.setBounds (bar.getX() - r (4), bar.getY() - r (3), std::max (0, bar.getWidth() + 2 * r (4)),
                                   std::max (0, bar.getHeight() + 2 * r (3)));
    fixedPositionLabel.setBounds (r (18) - r (4), valueRow, r (100), r (29));
    discPositionLabel.setBounds (r (18) - r (4), valueRow, r (100), r (29));
    discPositionDiameterLabel.setBounds (r (18), barTop + r (36), r (120), r (29));
    discDurationLabel.setBounds (barRight - durationIndent + r (4), valueRow, r (100), r (29));
    discDurationDiameterLabel.setBounds (barRight - r (120), barTop + r (36), r (120), r (29));
    discTimeSetup.setBounds (discDurationLabel.getRight(), discDurationLabel.getY() + r (4), r (50), r (26));

    // The start controls take the position label's place, so this must come after that label has
    // been laid out; the caption goes r (20) below the value.
    const auto start = discPositionLabel.getBounds();
    sideStartValueLabel.setBounds (start);
    sideStartLabel.setBounds (start.translated (r (4), r (20)));
    setSideStartButton.setBounds (start.getRight() - r (4), start.getY() + r (4), r (50), r (26));

    // Taken from the duration label, so the end controls follow durationIndent without a case of
    // their own.
    const auto end = discDurationLabel.getBounds();
    sideEndValueLabel.setBounds (end);
    sideEndLabel.setBounds (end.translated (r (-4), r (20)));
    setSideEndButton.setBounds (end.getX() - r (38), end.getY() + r (4), r (50), r (26));
    discTimeConfirm.setBounds (end.getX() - r (38), end.getY() + r (26), r (50), r (26));
    positionValueLabel.setBounds (r (210), end.getY(), r (100), r (29));
    positionLabel.setBounds (positionValueLabel.getBounds().translated (0, r (20)));

    editMarkerButton.setBounds (r (170), start.getY() + r (4), r (130), r (26));
    addMarkerButton.setBounds (r (170) + r (128), start.getY() + r (4), r (28), r (26));
    // Just the corner is set here, overlapping the button's lower edge by r (4); the panel's size
    // is left to updateSize().
    markerPanel.setTopLeftPosition (editMarkerButton.getX() - r (2), editMarkerButton.getBottom() - r (4));
    markerPanel.updateSize();

    // The union of the two track-mark buttons; an empty one counts as absent.
    const auto marks = editMarkerButton.getBounds().getUnion (addMarkerButton.getBounds());
    // With both buttons present the label is 156 wide at scale 1, from 170 to 326, because the add
    // button overlaps the edit button by 2.
    markerInfoLabel.setBounds (marks.translated (0, r (20)));
}
