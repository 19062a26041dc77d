// The main editor's layout at the three UI scales, with the lathe page and in the processor-only
// mode: every child's bounds against a table generated from the design constants by the same
// rounding rule, the sizes, the stored scale, and the visibility of the panels.
#include "framework/config/ConfigStore.h"
#include "processor/ParameterTable.h"
#include "support/EditorFixture.h"
#include "support/GuiSnapshot.h"
#include "ui/editor/ZemOrvaneTwAudioProcessorEditor.h"
#include "ui/framework/PresetComboBox.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
using Editor = ZemOrvaneTwAudioProcessorEditor;
using Bounds = juce::Rectangle<int>;

/** The design length k at scale s: floor (k × s + 0.5) in single precision. */
struct Rounded
{
    float s;
    // Floor, not a bare cast, keeps negative lengths right: -4 at 1.25 gives floor (-4.5) = -5,
    // where a cast would give -4. Rounding also does not distribute over sums: at 1.25, 2 * r (10)
    // is 26 but r (20) is 25. That is why the tables keep their terms apart, and why merging them
    // would move controls by a pixel.
    int operator() (float k) const { return (int) std::floor (k * s + 0.5f); }
};

struct Placed
{
    // The name of the parent component; the bounds are relative to that parent.
    std::string parent;
    Bounds bounds;
};

/** The layout tables for a scale and the processor-only mode, with `sides` disc sides shown and
    the normal disc-time mode. */
std::map<std::string, Placed> expectedLayout (float s, bool processorOnly, int sides = 1)
{
    const Rounded r { s };
    // The toolbar height. Comparing floats exactly is fine here because 1.25 and 1.5 have exact
    // binary forms; any other scale takes 28.
    const int tb = s == 1.5f ? 42 : s == 1.25f ? 35 : 28;
    const int w = processorOnly ? r (724) : r (1096);
    // The toolbar is added after the rounding: at 1.25 the processor-only height is 668 + 35 =
    // 703.
    const int h = (processorOnly ? r (534) : r (664)) + tb;
    // The framework's help button: three toolbar buttons of [24] from the right edge.
    const int hx = w - r (1) - r (3) - r (24) - 2 * (r (24) + r (1));

    std::map<std::string, Placed> e;
    // Entries are keyed by the child's name alone, so a name used twice would overwrite the first
    // entry even under another parent.
    const auto at = [&e] (const char* parent, const char* name, int x, int y, int width, int height)
    { e[name] = { parent, { x, y, width, height } }; };

    // The three pages share one rectangle, the whole area under the toolbar; which of them is seen
    // is a matter of visibility.
    for (const char* page : { "pageBackground", "mainPage", "inspectionPage" })
        at ("editor", page, 0, tb, w, h - tb);
    at ("mainPage", "latheMeterPanel", r (617), r (256), r (378), r (436));

    // The toolbar is laid out leftwards from hx. At scale 1 hx is 1018, which puts these four at
    // 845, 926, 752 and 703, with gaps of one pixel between the first two and between the last
    // two.
    at ("editor", "qualityButton", hx - r (173), r (3), r (80), r (21));
    at ("editor", "metricImperialButton", hx - r (173) + r (80) + r (1), r (3), r (80), r (21));
    at ("editor", "processorsOnly", hx - r (173) - r (93), r (3), r (80), r (21));
    at ("editor", "resetButton", hx - r (173) - r (93) - r (49), r (3), r (48), r (21));

    // Side buttons never laid out keep their empty bounds.
    const char* sideButtons[] = { "discSideButton", "discSideButtonB" };
    // The pitch of 27 is one less than the width of 28, so neighbouring buttons share their border
    // pixel.
    for (int i = 0; i < 2; ++i)
        if (i < sides)
            at ("mainPage", sideButtons[i], r (270) + i * r (27), r (14), r (28), r (48));
        else
            at ("mainPage", sideButtons[i], 0, 0, 0, 0);
    // Add and delete stand one pitch after the last side button, at x = 297 for one side. Both are
    // a little taller than half a button and overlap: at scale 1 add covers y 14 to 40 and delete
    // starts at 35.
    at ("mainPage", "addDiscSideButton", r (270) + sides * r (27), r (14), r (28), r (48) / 2 + r (2));
    at ("mainPage", "deleteDiscSideButton", r (270) + sides * r (27), r (14) + r (42) / 2, r (28), r (48) / 2 + r (2));

    at ("mainPage", "playheadLabel", r (18), r (79), r (140), r (29));
    at ("mainPage", "dawSyncButton", r (18) + r (104) - r (6), r (79), r (50), r (34));
    at ("mainPage", "manualSyncButton", r (18) + r (104) + r (49) - r (6), r (79), r (60), r (34));

    // Anchors of the disc-time area: p is the top of the progress bar, y1 the row under it, rb the
    // bar's right end, and t the distance of the end times from rb in the normal mode. At scale 1
    // they are 124, 140, 528 and 150.
    const int p = r (79) + r (29) + r (16), y1 = p + r (16), rb = r (18) + r (510), t = r (150);
    at ("mainPage", "playheadProgressBar", r (18), p, r (510), r (14));
    at ("mainPage", "playheadProgressBarTooltip", r (18) - r (10), p + r (-76), r (530), r (78));
    // The slider lies over the progress bar and sticks out by 4 at the sides and 3 above and
    // below, which makes it 518 by 20 at scale 1.
    at ("mainPage", "fixedPositionSlider", r (18) - r (4), p - r (3), r (510) + 2 * r (4), r (14) + 2 * r (3));
    at ("mainPage", "fixedPositionLabel", r (18) - r (4), y1, r (100), r (29));
    at ("mainPage", "discPositionLabel", r (18) - r (4), y1, r (100), r (29));
    at ("mainPage", "discPositionDiameterLabel", r (18), p + r (36), r (120), r (29));
    // The left edge of the end times, 528 - 150 + 4 = 382 at scale 1. The setup mode uses 100
    // instead of 150, which this table does not cover.
    const int dx = rb - t + r (4);
    at ("mainPage", "discDurationLabel", dx, y1, r (100), r (29));
    at ("mainPage", "discDurationDiameterLabel", rb - r (120), p + r (36), r (120), r (29));
    at ("mainPage", "discTimeSetup", dx + r (100), y1 + r (4), r (50), r (26));
    const int sx = r (18) - r (4);
    // The setup mode's controls occupy the same places as the normal ones, here those of
    // fixedPositionLabel and discPositionLabel. They never need room side by side, since the
    // visibility decides which are seen.
    at ("mainPage", "sideStartValueLabel", sx, y1, r (100), r (29));
    at ("mainPage", "sideStartLabel", sx + r (4), y1 + r (20), r (100), r (29));
    at ("mainPage", "setSideStartButton", sx + r (100) - r (4), y1 + r (4), r (50), r (26));
    at ("mainPage", "sideEndValueLabel", dx, y1, r (100), r (29));
    at ("mainPage", "sideEndLabel", dx + r (-4), y1 + r (20), r (100), r (29));
    at ("mainPage", "setSideEndButton", dx - r (38), y1 + r (4), r (50), r (26));
    at ("mainPage", "discTimeConfirm", dx - r (38), y1 + r (26), r (50), r (26));
    at ("mainPage", "positionValueLabel", r (210), y1, r (100), r (29));
    at ("mainPage", "positionLabel", r (210), y1 + r (20), r (100), r (29));
    at ("mainPage", "editMarkerButton", r (170), y1 + r (4), r (130), r (26));
    at ("mainPage", "addMarkerButton", r (170) + r (128), y1 + r (4), r (28), r (26));
    // The size of a panel without marks; with marks it grows up to a limit, which has its own
    // test. The plain cast is enough because both lengths are positive.
    at ("mainPage", "markerPanel", r (170) - r (2), y1 + r (4) + r (26) - r (4), (int) (260 * s + 0.5f), (int) (38 * s + 0.5f));
    at ("mainPage", "markerInfoLabel", r (170), y1 + r (4) + r (20), r (128) + r (28), r (26));

    const int barRight = r (18) + r (510);
    // From here the disc type and size controls are placed from the bar's right end, so they move
    // with the bar and not with the window.
    at ("mainPage", "discTypeLabel", r (28) + r (296), r (79), r (104), r (29));
    at ("mainPage", "discDiameterCombo", barRight - r (116), r (79), r (46), r (29));
    at ("mainPage", "discRPMCombo", barRight - r (68), r (79), r (64), r (29));
    at ("mainPage", "discCapacityLabel", r (558), r (14) - r (6), r (110), r (29));
    at ("mainPage", "discCapacityValueLabel", r (558), r (14) + r (29) - r (15), r (110), r (29));
    at ("mainPage", "discCapacityExtraLabel", r (558), r (14) + r (29) + r (4), r (110), r (29));
    at ("mainPage", "discConsumptionLabel", r (660), r (14) - r (6), r (90), r (29));
    at ("mainPage", "discConsumptionValueLabel", r (660), r (14) + r (29) - r (15), r (90), r (29));
    at ("mainPage", "turntable", r (586), r (90), r (449), r (101));
    // These two are measured from the window's right edge, so w matters here: at scale 1 they
    // start at 803 and 955 in the full editor.
    at ("mainPage", "microscopeButton", w - r (293), r (14), r (152), r (48));
    at ("mainPage", "coarseModelButton", w - r (293) + r (152), r (14), r (128), r (48));
    at ("mainPage", "modelProgressBar", w - r (293) + r (152) + r (4), r (14) + r (48), r (128) - r (8), r (2));
    at ("mainPage", "previewBufferLabel", r (503), r (616), r (100), r (40));

    // The preprocessor block.
    const int bx = processorOnly ? r (136) : 0, by = processorOnly ? -r (128) : 0;
    at ("mainPage", "preprocessorActiveButton", r (15) + bx, r (218) + by, 3 * r (144) + 2 * r (11) + r (4), r (34));
    // Rows of the block from top to bottom: f the filter buttons, k their knobs, l the limiter
    // buttons, g the meters and limit knobs, a the attack and release lines. At scale 1 without
    // the shift they are 262, 299, 436, 469 and 599.
    const int f = r (262) + by, k = f + r (27) + r (10), l = k + r (92) + r (25) + r (20);
    // g is built from f with two button heights and without the 10 that k contains, so it is no
    // simple continuation of l.
    const int g = f + 2 * r (27) + r (92) + r (25) + r (20) + r (16), a = g + r (10) + r (92) + r (22) + r (6);
    // The position in a column is the control's role, so the thirteen names must keep the same
    // order in the three columns and match the numbered calls below.
    const std::array<std::array<const char*, 13>, 3> columns { {
        { "excursionHPFActiveButton", "excursionHPFreqSlider", "excursionDynamicButton", "excursionSlopeCombo", "excursionActiveButton",
          "grMeterExcursion", "grBarExcursion", "grScaleExcursion", "excursionLimitSlider", "excursionAttackLabel",
          "excursionAttackSlider", "excursionReleaseLabel", "excursionReleaseSlider" },
        { "ellipticalHPFActiveButton", "ellipticalHPFreqSlider", "ellipticalDynamicButton", "ellipticalSlopeCombo", "widthActiveButton",
          "grMeterWidth", "grBarWidth", "grScaleWidth", "widthLimitSlider", "widthAttackLabel", "widthAttackSlider",
          "widthReleaseLabel", "widthReleaseSlider" },
        { "velocityLPFActiveButton", "velocityLPFreqSlider", "velocityDynamicButton", "velocitySlopeCombo", "velocityActiveButton",
          "grMeterVelocity", "grBarVelocity", "grScaleVelocity", "velocityLimitSlider", "velocityAttackLabel", "velocityAttackSlider",
          "velocityReleaseLabel", "velocityReleaseSlider" },
    } };
    for (int c = 0; c < 3; ++c)
    {
        const auto& n = columns[(size_t) c];
        // The column pitch is two rounded lengths, multiplied after rounding. At scale 1 the
        // columns start at 15, 170 and 325.
        const int x = r (15) + c * (r (144) + r (11)) + bx;
        at ("mainPage", n[0], x, f, r (144) + r (4), r (34));
        at ("mainPage", n[1], x + r (8), k + r (2), r (92), r (92));
        at ("mainPage", n[2], x + 2 * r (8) + r (92), k + r (4), r (74) - r (35), r (34));
        at ("mainPage", n[3], x + 2 * r (8), k + r (92), r (92) - r (16), r (25));
        at ("mainPage", n[4], x, l, r (144) + r (4), r (34));
        at ("mainPage", n[5], x, g, r (47), r (123));
        at ("mainPage", n[6], x + r (26), g + r (10), r (16), r (104));
        // The scale starts 4 to the left of its column; the negative length goes through the same
        // rounding rule.
        at ("mainPage", n[7], x + r (-4), g + r (10), r (26), r (104));
        at ("mainPage", n[8], x + r (52), g + r (10) + r (8), r (92), r (92));
        at ("mainPage", n[9], x + r (10), a - r (1), r (82), r (25));
        at ("mainPage", n[10], x + r (71), a, r (70), r (25));
        at ("mainPage", n[11], x + r (10), a + r (27) + r (2) - r (1), r (76), r (25));
        at ("mainPage", n[12], x + r (71), a + r (27) + r (2), r (70), r (25));
    }

    // The three header buttons overlap by one pixel so that they share a border: at scale 1 they
    // cover 629 to 661, 660 to 959 and 958 to 990.
    at ("mainPage", "modelConfigButton", r (617) + r (12), r (218), r (32), r (34));
    at ("mainPage", "latheActiveButton", r (617) + r (12) + r (32) - r (1), r (218), r (362) - r (63), r (34));
    at ("mainPage", "latheCalibrationButton", r (617) + r (12) + r (32) + r (362) - r (63) - 2 * r (1), r (218), r (32), r (34));

    // The input and disc-cut strip moves as well, but has an x of its own per mode instead of an
    // offset. At scale 1 the origin is (496, 284), or (12, 156) in the processor-only mode.
    const int xi = processorOnly ? r (12) : r (496);
    const int yi = r (218) + r (12) + r (29) + r (25) - (processorOnly ? r (128) : 0);
    at ("mainPage", "inputLabel", xi + r (5), yi - r (63), r (40), r (25));
    at ("mainPage", "inputTrimSlider", xi + r (29), yi - r (62), r (54), r (25));
    at ("mainPage", "outputOverLED", xi + r (81), yi - r (62), r (26), r (26));
    at ("mainPage", "discCutLabel", xi, yi + r (24) - r (27) - r (4), r (110), r (27));
    at ("mainPage", "latheGainSlider", xi, yi + r (24), r (110), r (110));
    at ("mainPage", "latheStereoSlider", xi + r (9), yi + r (24) + r (110) + r (16), r (92), r (92));
    at ("mainPage", "latheStereoMeter", xi - r (2), yi + r (24) + r (110) + r (16) + r (92) + r (4), r (110) + r (6), r (50));

    // The width left for the three bar meters once the margins and the level meter's share are
    // taken off: 378 - 2 - 18 - 4 - 68 = 286 at scale 1.
    const int wm = r (378) - r (2) - r (18) - r (4) - r (68);
    const int gx = r (14), gy = 3 * r (92) + 2 * r (10) + r (8);
    // Integer division drops the remainder: at scale 1 a box is 346 / 4 = 86 wide, at 1.25 it is
    // 433 / 4 = 108. Dividing the scaled panel once and rounding the result could come out
    // differently.
    const int cw = (r (378) - r (16) - 4 * r (4)) / 4, hh = (r (94) - r (4)) / 2;
    const int levelHeight = 3 * r (92) + 2 * r (10) - r (4);
    at ("latheMeterPanel", "latheOutputScale", r (378) - r (100), 0, r (36), levelHeight);
    at ("latheMeterPanel", "latheOutputMeter", r (378) - r (100) + r (40), 0, r (52), levelHeight);
    at ("latheMeterPanel", "latheMeterPitch", r (2), 0, wm, r (92));
    at ("latheMeterPanel", "latheMeterWidth", r (2), r (92) + r (10), wm, r (92));
    at ("latheMeterPanel", "latheMeterVelocity", r (2), 2 * (r (92) + r (10)), wm, r (92));
    // Four columns of boxes: the first box takes the full height of 94, the other columns hold two
    // boxes of height hh with a gap of 4 between them.
    at ("latheMeterPanel", "latheMeterBoxTemp", gx, gy, cw, r (94));
    at ("latheMeterPanel", "latheMeterBoxCurrentL", gx + cw + r (4), gy, cw, hh);
    at ("latheMeterPanel", "latheMeterBoxCurrentR", gx + cw + r (4), gy + hh + r (4), cw, hh);
    at ("latheMeterPanel", "latheMeterBoxTHD", gx + 2 * (cw + r (4)), gy, cw, hh);
    at ("latheMeterPanel", "latheMeterBoxSNR", gx + 2 * (cw + r (4)), gy + hh + r (4), cw, hh);
    at ("latheMeterPanel", "latheMeterBoxPPM", gx + 3 * (cw + r (4)), gy, cw, hh);
    at ("latheMeterPanel", "latheMeterBoxVU", gx + 3 * (cw + r (4)), gy + hh + r (4), cw, hh);
    // Lies over the whole grid of boxes, from the same corner.
    at ("latheMeterPanel", "breakerIndicator", gx, gy, 4 * cw + 4 * r (4), r (94));

    // The monitor column's origin: (1019, 231) at scale 1, or (645, 107) in the processor-only
    // mode.
    const int xm = r (617) + r (378) + 2 * r (12) - (processorOnly ? r (374) : 0);
    const int ym = r (236) - r (5) - (processorOnly ? r (124) : 0);
    // The heading has its own y for each mode because it moves up by 126, while the rows under it
    // move by 124.
    at ("mainPage", "monitorLabel", xm - r (10), processorOnly ? r (93) : r (219), r (80), r (27));
    // Rows follow at a pitch of 27 though the controls are 34 high, so their bounds overlap by
    // design. The multiple of r (27) skips 8 here, because pickupType takes that row with a size
    // of its own.
    const std::pair<const char*, int> rows[] = {
        { "bypassButton", ym + r (27) },
        { "limitersLabel", ym + 2 * r (27) + r (2) },
        { "limiterDelta", ym + 3 * r (27) + r (2) },
        { "monitorLatheLabel", ym + 4 * r (27) + 2 * r (2) },
        { "monitorAButton", ym + 5 * r (27) + 2 * r (2) },
        { "monitorBButton", ym + 6 * r (27) + 3 * r (2) },
        { "pickupActiveButton", ym + 7 * r (27) + 4 * r (2) },
        { "pickupDeltaButton", ym + 9 * r (27) + 5 * r (2) + r (4) },
        { "defectsActiveButton", ym + 10 * r (27) + 5 * r (2) + r (4) + r (16) },
        { "defectsEditButton", ym + 11 * r (27) + 6 * r (2) + r (4) + r (16) },
        { "gainLabel", h - r (26) - 2 * r (34) },
        { "autoGainButton", h - r (26) - 2 * r (34) + r (27) },
    };
    for (const auto& [name, y] : rows)
        at ("mainPage", name, xm, y, r (60), r (34));
    at ("mainPage", "pickupType", xm + r (2), ym + 8 * r (27) + 4 * r (2) + r (4), r (54), r (27));

    // The common width of the three pop-up panels: a caption of 200, a control of 100 and four
    // margins of 10, 340 at scale 1.
    const int wp = r (200) + r (100) + 4 * r (10);
    // The panel heights count rows: eight here, ten in the calibration panel. With the 16 and the
    // two margins that gives 284 and 346 at scale 1. These panels have no processor-only offset.
    at ("mainPage", "modelConfigPanel", r (514) - r (30) - wp, r (218) + r (34) - r (40), wp, 8 * r (27) + 8 * r (4) + r (16) + 2 * r (10));
    at ("mainPage", "latheCalibrationPanel", r (514) - r (30) - wp, r (218) + r (34) - r (40), wp,
        10 * r (27) + 10 * r (4) + r (16) + 2 * r (10));
    at ("mainPage", "defectsPanel", r (514) + r (477) - wp, r (218) + r (34), wp, 8 * r (27) + 8 * r (4) + 7 * r (10));

    // A row's top is 50 plus 31 per row and 10 per group gap at scale 1, so row 6 after 4 gaps
    // starts at 50 + 186 + 40 = 276.
    const auto rowY = [&] (int n, int gaps) { return r (50) + n * (r (27) + r (4)) + gaps * r (10); };
    // Row and gap count are separate because a gap opens a new group without using up a row. A
    // right-hand name of nullptr means that the row's control is placed by hand further down.
    const struct
    {
        const char* panel;
        int row, gaps;
        const char* left;
        bool toggle;
        const char* right;
    } panelRows[] = {
        { "modelConfigPanel", 0, 0, "fixedPitchModeButton", true, "fixedPitchSlider" },
        { "modelConfigPanel", 1, 1, "basePitchLabel", false, "basePitchSlider" },
        { "modelConfigPanel", 2, 1, "landLabel", false, "landSlider" },
        { "modelConfigPanel", 3, 1, "initialGrooveWidthLabel", false, "initialGrooveWidthSlider" },
        { "modelConfigPanel", 4, 2, "previewOffsetLabel", false, "previewOffsetSlider" },
        { "modelConfigPanel", 5, 3, "dynamicLandControlLabel", false, "dynamicLandControlSlider" },
        { "latheCalibrationPanel", 0, 0, "calibrationdBFSLabel", false, "calibrationdBFSfor0dBSlider" },
        { "latheCalibrationPanel", 1, 0, "calibrationCmSecLabel", false, "calibrationCmSecfor0dBSlider" },
        { "latheCalibrationPanel", 2, 0, "minimalGrooveWidthLabel", false, "minimalGrooveWidthSlider" },
        { "latheCalibrationPanel", 3, 0, "markPitchLabel", false, "markPitchSlider" },
        { "latheCalibrationPanel", 4, 0, "markLengthLabel", false, "markLengthSlider" },
        { "latheCalibrationPanel", 5, 0, "previewLookaheadRLabel", false, "previewLookaheadRSlider" },
        { "latheCalibrationPanel", 6, 0, "previewOffsetsLabel", false, nullptr },
        { "latheCalibrationPanel", 7, 0, "discDiameterMinLabel", false, "discDiameterMinSlider" },
        { "latheCalibrationPanel", 8, 0, "discDiameterMaxLabel", false, "discDiameterMaxSlider" },
        { "defectsPanel", 0, 0, "trackingAngleButton", true, "trackingAngleSlider" },
        { "defectsPanel", 1, 1, "wearButton", true, "wearSlider" },
        { "defectsPanel", 2, 2, "dustButton", true, "dustSlider" },
        { "defectsPanel", 3, 2, "crackleLabel", true, "crackleSlider" },
        { "defectsPanel", 4, 2, "clicksLabel", true, "clicksSlider" },
        { "defectsPanel", 5, 3, "noiseButton", true, "noiseSlider" },
        { "defectsPanel", 6, 4, "riaaDecoderLabel", true, "riaaDecoderCombo" },
    };
    for (const auto& row : panelRows)
    {
        const int y = rowY (row.row, row.gaps);
        // A toggle starts 3 further in and is 3 narrower, so its right edge stays level with that
        // of the plain captions.
        if (row.toggle)
            at (row.panel, row.left, r (10) + r (3), y, r (200) - r (3), r (27));
        else
            at (row.panel, row.left, r (10), y, r (200), r (27));
        if (row.right != nullptr)
            at (row.panel, row.right, 2 * r (10) + r (200), y, r (100), r (27));
    }
    // Has the same rectangle as trackingAngleSlider in row 0.
    at ("defectsPanel", "trackingAngleValueLabel", 2 * r (10) + r (200), rowY (0, 0), r (100), r (27));
    // The caption row without a right-hand control gets two sliders of half width. At scale 1 they
    // cover 200 to 250 and 260 to 310.
    at ("latheCalibrationPanel", "previewOffsetLatSlider", r (200), rowY (6, 0), r (100) / 2, r (27));
    at ("latheCalibrationPanel", "previewOffsetVertSlider", r (200) + r (10) + r (100) / 2, rowY (6, 0), r (100) / 2, r (27));

    // Children without a row stay empty.
    at ("mainPage", "preprocessorsLabel", 0, 0, 0, 0);
    at ("mainPage", "outputOverLabel", 0, 0, 0, 0);
    at ("mainPage", "monitorPickupLabel", 0, 0, 0, 0);
    at ("modelConfigPanel", "fixedPitchModeLabel", 0, 0, 0, 0);
    at ("modelConfigPanel", "fixedPitchLabel", 0, 0, 0, 0);
    return e;
}

struct Dumped
{
    std::string parent;
    Bounds bounds;
    // The component's own visibility as the dump reports it.
    bool shown;
};

/** The editor's bounds dump, read back by name. */
std::map<std::string, Dumped> readDump (const juce::String& dump)
{
    std::map<std::string, Dumped> children;
    // Trimming the end keeps a trailing line break from turning into an empty line that would fail
    // the field count.
    for (const auto& line : juce::StringArray::fromLines (dump.trimEnd()))
    {
        const auto f = juce::StringArray::fromTokens (line, " ", {});
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns the map. The check after it keeps a short line from being read.
        EXPECT_EQ (f.size(), 7) << line;
        // Fields in order: name, parent, x, y, width, height, and the word for the visibility. Two
        // children of one name would collapse into one entry, which the count in the layout test
        // would reveal.
        if (f.size() == 7)
            children[f[0].toStdString()] = { f[1].toStdString(), { f[2].getIntValue(), f[3].getIntValue(), f[4].getIntValue(), f[5].getIntValue() },
                                             f[6] == "shown" };
    }
    return children;
}

struct EditorLayoutTest : ::testing::Test
{
    testsupport::EditorFixture fixture;
    Parameter& parameter (int index) { return fixture.config().getManager().getParameter (index); }
    // Changes the parameter only. The editor takes the mode over at its next frameCallback() or a
    // direct applyProcessorOnlyMode().
    void setProcessorOnly (bool on) { fixture.processor.setParameterFromEditor (ParamIndex::ProcessorOnly, on ? 1.0f : 0.0f); }
};
} // namespace

TEST_F (EditorLayoutTest, EveryChildStandsWhereTheTablesPutItAtEveryScaleAndMode)
{
    // A side of a second or less asks for its times (the setup mode); the tables lay out a usable one.
    fixture.config().setNamedValue (NamedValueKey::projectEndTime, "0:05:00.000", true);
    Editor editor (fixture.processor);
    // The dump lists these four sliders, but the tables have no row for them. They are skipped in
    // the comparison and added back in the count.
    const std::set<std::string> placedByTheInspectionPage { "excursionThresholdSlider", "widthThresholdSlider",
                                                            "velocityThresholdSlider", "landThresholdSlider" };

    // One editor goes through both modes and all scales in turn, so a position left over from the
    // previous layout shows up as a mismatch.
    for (const bool processorOnly : { false, true })
    {
        setProcessorOnly (processorOnly);
        editor.frameCallback();
        for (const float scale : { 1.0f, 1.25f, 1.5f })
        {
            SCOPED_TRACE (juce::String (scale) + (processorOnly ? " processor-only" : ""));
            editor.setUIScale (scale);
            const auto expected = expectedLayout (scale, processorOnly);
            const auto dumped = readDump (editor.describeBounds());

            EXPECT_EQ (editor.getLocalBounds(), Editor::editorSize (scale, processorOnly));
            for (const auto& [name, placed] : dumped)
            {
                if (placedByTheInspectionPage.count (name) > 0)
                    continue;
                const auto found = expected.find (name);
                // Reported without stopping, so that one run names every child the tables do not
                // know.
                if (found == expected.end())
                {
                    ADD_FAILURE() << name << " is not in the tables";
                    continue;
                }
                EXPECT_EQ (placed.parent, found->second.parent) << name;
                EXPECT_EQ (placed.bounds, found->second.bounds) << name;
            }
            // The loop above only starts from children that exist. Equal counts close the other
            // direction, a table entry without a child.
            EXPECT_EQ (dumped.size(), expected.size() + placedByTheInspectionPage.size());
        }
    }
}

TEST_F (EditorLayoutTest, NoTwoShownToolbarControlsOverlapAtAnyScaleOrMode)
{
    Editor editor (fixture.processor);
    // A control by its name, or its text where it has none.
    const auto label = [] (juce::Component* c) -> std::string
    {
        if (c->getName().isNotEmpty())
            return c->getName().toStdString();
        if (const auto* button = dynamic_cast<juce::Button*> (c))
            return button->getButtonText().toStdString();
        if (const auto* combo = dynamic_cast<juce::ComboBox*> (c))
            return combo->getText().toStdString();
        return "?";
    };

    for (const bool processorOnly : { false, true })
    {
        setProcessorOnly (processorOnly);
        // The frames show one button of each A/B pair and apply the mode's visibility.
        for (int frame = 0; frame < 2; ++frame)
            editor.frameCallback();
        for (const float scale : { 1.0f, 1.25f, 1.5f })
        {
            SCOPED_TRACE (juce::String (scale) + (processorOnly ? " processor-only" : ""));
            editor.setUIScale (scale);
            // The page starts where the toolbar ends, so its top serves as the limit at any scale.
            const int toolbarBottom = editor.mainPage.getY();

            std::vector<juce::Component*> row;
            const PresetComboBox* presetBox = nullptr;
            for (auto* child : editor.getChildren())
            {
                // Only controls that are visible, have an area and end above the page belong to
                // the row. Empty bounds are what children that were never laid out keep.
                if (child->isVisible() && ! child->getBounds().isEmpty() && child->getBottom() <= toolbarBottom)
                    row.push_back (child);
                // Found by its type and remembered even if it is not in the row, since its width
                // is checked separately below.
                if (auto* box = dynamic_cast<const PresetComboBox*> (child))
                    presetBox = box;
            }
            const auto shown = [&row] (const juce::Component& c) { return std::find (row.begin(), row.end(), &c) != row.end(); };
            EXPECT_TRUE (shown (editor.processorsOnly));
            EXPECT_EQ (shown (editor.resetButton), ! processorOnly);
            EXPECT_TRUE (std::any_of (row.begin(), row.end(), [&label] (auto* c) { return label (c) == "A > B"; }));

            // Starting j after i tests each pair once. Rectangles that merely touch do not
            // intersect, so neighbours may stand edge to edge.
            for (size_t i = 0; i < row.size(); ++i)
                for (size_t j = i + 1; j < row.size(); ++j)
                    EXPECT_FALSE (row[i]->getBounds().intersects (row[j]->getBounds()))
                        << label (row[i]) << " " << row[i]->getBounds().toString() << " overlaps " << label (row[j]) << " "
                        << row[j]->getBounds().toString();

            // Only the narrow processor-only editor takes width from the preset box.
            ASSERT_NE (presetBox, nullptr);
            if (! processorOnly)
            {
                EXPECT_EQ (presetBox->getWidth(), Rounded { scale }(214));
            }
        }
    }
}

TEST_F (EditorLayoutTest, SizesFollowTheScaleAndTheProcessorOnlyMode)
{
    // Written as plain numbers, not through Rounded, so that an error in the rule cannot hide in
    // both places. For example 562 is 534 + 28, and 703 is 668 + 35.
    const struct
    {
        float scale;
        int width, height, processorOnlyWidth, processorOnlyHeight;
    } sizes[] = { { 1.0f, 1096, 692, 724, 562 }, { 1.25f, 1370, 865, 905, 703 }, { 1.5f, 1644, 1038, 1086, 843 } };
    for (const auto& size : sizes)
    {
        EXPECT_EQ (Editor::editorSize (size.scale, false), Bounds (size.width, size.height));
        EXPECT_EQ (Editor::editorSize (size.scale, true), Bounds (size.processorOnlyWidth, size.processorOnlyHeight));
    }

    Editor editor (fixture.processor);
    // Scales other than the three known ones are not taken to the nearest: 1.3 gives 1.00 and not
    // 1.25, and so does not-a-number. The replaced value is also what gets stored.
    for (const float near : { 1.3f, 1.2f, 2.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        editor.setUIScale (near);
        EXPECT_EQ (editor.getLocalBounds(), Bounds (1096, 692)) << near;
        EXPECT_EQ (editor.qualityButton.getY(), 3);
        EXPECT_EQ (editor.mainPage.getY(), 28);
        EXPECT_EQ (fixture.value ("ui_scale", "scale"), "1.00");
    }

    setProcessorOnly (true);
    // Applied by hand here; further down the frame does the same. The chosen scale of 1.25 has to
    // survive both changes of mode.
    editor.applyProcessorOnlyMode();
    editor.setUIScale (1.25f);
    EXPECT_EQ (editor.getLocalBounds(), Bounds (905, 703));
    EXPECT_EQ (fixture.value ("ui_scale", "scale"), "1.25");
    setProcessorOnly (false);
    editor.frameCallback();
    EXPECT_EQ (editor.getLocalBounds(), Bounds (1370, 865));
}

TEST_F (EditorLayoutTest, TheSameScaleTwiceResizesOnceAndWritesNoFile)
{
    Editor editor (fixture.processor);
    struct ResizeCounter : juce::ComponentListener
    {
        int resizes = 0;
        // The callback also reports plain moves, so only the calls flagged as a resize are
        // counted.
        void componentMovedOrResized (juce::Component&, bool, bool wasResized) override { resizes += wasResized ? 1 : 0; }
    } counter;
    editor.addComponentListener (&counter);

    editor.setUIScale (1.5f);
    // Read after the first call, which stores the scale, so that only a write by the second call
    // would change it.
    const auto generation = ConfigStore::getGeneration();
    // The four bar meters are laid out again all the same: a title moved aside goes back.
    std::vector<std::pair<juce::Component*, Bounds>> titles;
    for (auto* meter : std::initializer_list<GenericMeter*> { &editor.latheMeterPitch, &editor.latheStereoMeter,
                                                             &editor.latheMeterWidth, &editor.latheMeterVelocity })
    {
        // The meter's first child is its title. It is squeezed into one pixel so that a skipped
        // layout would be noticed.
        auto* title = meter->getChildComponent (0);
        titles.emplace_back (title, title->getBounds());
        title->setBounds (0, 0, 1, 1);
    }
    editor.setUIScale (1.5f);
    // One for the two calls together: the second finds the editor at its size already.
    EXPECT_EQ (counter.resizes, 1);
    EXPECT_EQ (ConfigStore::getGeneration(), generation);
    for (const auto& [title, bounds] : titles)
        EXPECT_EQ (title->getBounds(), bounds);
    EXPECT_EQ (fixture.value ("ui_scale", "scale"), "1.50");
    // The counter was declared after the editor and so dies first; it must be off the list before
    // that.
    editor.removeComponentListener (&counter);
}

TEST_F (EditorLayoutTest, AStoredScaleSizesTheEditorBeforeItsFirstFrame)
{
    // Has to be stored before the editor is constructed. No frame runs in this test, so the size
    // can only come from the constructor.
    fixture.config().setConfigValue ("ui_scale", "scale", "1.25");
    Editor editor (fixture.processor);
    EXPECT_EQ (editor.getLocalBounds(), Bounds (1370, 865));
    // Each length is rounded by itself: 617 * 1.25 = 771.25 gives 771, and 378 * 1.25 = 472.5
    // gives 473.
    EXPECT_EQ (editor.latheMeterPanel.getBounds(), Bounds (771, 320, 473, 545));
    EXPECT_FLOAT_EQ (editor.turntable.getScale(), 1.25f);
}

TEST_F (EditorLayoutTest, RoundingShowsInEachTermAtTheMiddleScale)
{
    Editor editor (fixture.processor);
    editor.setUIScale (1.0f);
    EXPECT_EQ (editor.latheMeterPanel.getBounds(), Bounds (617, 256, 378, 436));
    EXPECT_EQ (editor.preprocessorActiveButton.getBounds(), Bounds (15, 218, 458, 34));

    editor.setUIScale (1.25f);
    // 60 / 2 + 3, with the half of 48 taken after scaling and the 2.5 rounded up.
    EXPECT_EQ (editor.addDiscSideButton.getHeight(), 33);
    // 14 becomes 18. 42 becomes 53, and its integer half is 26.
    EXPECT_EQ (editor.deleteDiscSideButton.getY(), 18 + 26);
    EXPECT_EQ (editor.latheMeterBoxCurrentL.getWidth(), 108);
    EXPECT_EQ (editor.grScaleExcursion.getX(), editor.excursionHPFActiveButton.getX() - 5);
    // -76 * 1.25 is exactly -95, and adding a half before the floor leaves it there.
    EXPECT_EQ (editor.playheadProgressBarTooltip.getY(), editor.playheadProgressBar.getY() - 95);
}

TEST_F (EditorLayoutTest, SideButtonsStandOnePitchApartAndTheSetupModeMovesTheEndTimes)
{
    Editor editor (fixture.processor);
    editor.setUIScale (1.0f);
    // The position moves by one pitch of 27 per side, but only two side buttons exist, so five
    // sides give the same place as two.
    for (const auto& [count, addX] : { std::pair { 0, 270 }, { 1, 297 }, { 2, 324 }, { 5, 324 } })
    {
        // Set directly, so the layout can be tried with counts the processor was never given.
        editor.seenSideCount = count;
        editor.layoutSideButtons();
        EXPECT_EQ (editor.addDiscSideButton.getX(), addX) << count;
        EXPECT_EQ (editor.deleteDiscSideButton.getX(), addX) << count;
    }
    EXPECT_EQ (editor.discSideButton.getBounds(), Bounds (270, 14, 28, 48));
    EXPECT_EQ (editor.discSideButtonB.getBounds(), Bounds (297, 14, 28, 48));

    const int rb = 18 + 510;
    EXPECT_EQ (editor.discDurationLabel.getX(), rb - 150 + 4);
    // The setup mode moves the end times right by 50, from 382 to 432, and the controls tied to
    // them follow. updatePanelVisibility() has to lay the area out again for that, as no other
    // call here does.
    editor.discTimeSetupMode = true;
    editor.updatePanelVisibility();
    EXPECT_EQ (editor.discDurationLabel.getX(), rb - 100 + 4);
    EXPECT_EQ (editor.sideEndValueLabel.getX(), rb - 100 + 4);
    EXPECT_EQ (editor.discTimeConfirm.getX(), rb - 100 + 4 - 38);
    EXPECT_EQ (editor.discTimeSetup.getX(), rb - 100 + 4 + 100);
}

TEST_F (EditorLayoutTest, ProcessorOnlyMovesThreeBlocks)
{
    setProcessorOnly (true);
    Editor editor (fixture.processor);
    editor.frameCallback();
    EXPECT_EQ (editor.getLocalBounds(), Bounds (724, 562));
    // 15 + 136 and 218 - 128. The input label comes from (12 + 5, 156 - 63) and the bypass button
    // from (645, 107 + 27).
    EXPECT_EQ (editor.preprocessorActiveButton.getPosition(), juce::Point<int> (151, 90));
    EXPECT_EQ (editor.inputLabel.getPosition(), juce::Point<int> (17, 93));
    EXPECT_EQ (editor.bypassButton.getPosition(), juce::Point<int> (645, 134));
}

TEST_F (EditorLayoutTest, TheMarkerPanelStopsGrowingAtItsListLimit)
{
    Editor editor (fixture.processor);
    editor.setUIScale (1.25f);
    // Enough marks to pass the list's height limit.
    for (int i = 0; i < 40; ++i)
        editor.markerPanel.listContent.marks.insert (10.0 * i);
    editor.layoutDiscTimeArea();
    // The empty panel and the list limit are rounded separately and then added: 48 + 319 = 367.
    EXPECT_EQ (editor.markerPanel.getHeight(), (int) (38 * 1.25f + 0.5f) + (int) (255 * 1.25f + 0.5f));
    EXPECT_EQ (editor.markerPanel.getWidth(), (int) (260 * 1.25f + 0.5f));
}

TEST_F (EditorLayoutTest, TheStereoMeterGetsItsMarksAndTheSlidersTheirTextBoxes)
{
    Editor editor (fixture.processor);
    editor.setUIScale (1.5f);
    // Ticks from -1 to 1, the range their ends.
    EXPECT_EQ (editor.latheStereoMeter.getScaleStart(), -1.0f);
    EXPECT_EQ (editor.latheStereoMeter.getScaleEnd(), 1.0f);
    EXPECT_FALSE (editor.latheStereoMeter.getMinorTickPath().isEmpty());
    EXPECT_FALSE (editor.latheStereoMeter.getMajorTickPath().isEmpty());

    // The widths are 60, 70, 80 and 100 at scale 1.5. The position slider shows no text box but
    // still carries a width and a height.
    const struct
    {
        juce::Slider& slider;
        juce::Slider::TextEntryBoxPosition position;
        int width;
    } boxes[] = {
        { editor.inputTrimSlider, juce::Slider::TextBoxAbove, 90 },      { editor.dustSlider, juce::Slider::TextBoxAbove, 90 },
        { editor.ellipticalHPFreqSlider, juce::Slider::TextBoxBelow, 105 }, { editor.basePitchSlider, juce::Slider::TextBoxBelow, 105 },
        { editor.widthLimitSlider, juce::Slider::TextBoxBelow, 120 },    { editor.latheGainSlider, juce::Slider::TextBoxBelow, 120 },
        { editor.noiseSlider, juce::Slider::TextBoxAbove, 150 },         { editor.previewOffsetVertSlider, juce::Slider::TextBoxAbove, 150 },
        { editor.fixedPositionSlider, juce::Slider::NoTextBox, 105 },
    };
    for (const auto& b : boxes)
    {
        EXPECT_EQ (b.slider.getTextBoxPosition(), b.position);
        EXPECT_EQ (b.slider.getTextBoxWidth(), b.width);
        EXPECT_EQ (b.slider.getTextBoxHeight(), 38);
        EXPECT_TRUE (b.slider.isTextBoxEditable());
    }
}

TEST_F (EditorLayoutTest, PanelVisibilityFollowsProcessorOnlySyncAndSetupMode)
{
    Editor editor (fixture.processor);
    auto& e = editor;
    const std::vector<juce::Component*> setupControls { &e.positionLabel, &e.sideStartLabel, &e.sideStartValueLabel, &e.sideEndLabel,
                                                       &e.sideEndValueLabel, &e.setSideStartButton, &e.setSideEndButton,
                                                       &e.positionValueLabel, &e.discTimeConfirm };
    // isVisible() is the component's own flag and ignores its parents, so it works for an editor
    // that is in no window.
    const auto anyShown = [] (const std::vector<juce::Component*>& list)
    { return std::any_of (list.begin(), list.end(), [] (auto* c) { return c->isVisible(); }); };

    // Processor-only hides the simulator's controls whatever the sync and the mode; the sync
    // buttons still get their states.
    setProcessorOnly (true);
    e.applyProcessorOnlyMode();
    // The four combinations of sync and setup mode; in the processor-only mode only the states of
    // the two sync buttons may differ between them.
    for (const bool sync : { false, true })
        for (const bool setup : { false, true })
        {
            SCOPED_TRACE (juce::String (sync ? "sync " : "manual ") + (setup ? "setup" : "normal"));
            fixture.processor.setParameterFromEditor (ParamIndex::HostPlayHeadSync, sync ? 1.0f : 0.0f);
            e.discTimeSetupMode = setup;
            e.updatePanelVisibility();
            EXPECT_FALSE (anyShown (e.simulatorOnlyControls()));
            EXPECT_FALSE (anyShown (setupControls));
            EXPECT_FALSE (e.playheadProgressBar.isVisible());
            EXPECT_FALSE (e.fixedPositionSlider.isVisible());
            EXPECT_EQ (e.dawSyncButton.getToggleState(), sync);
            EXPECT_EQ (e.manualSyncButton.getToggleState(), ! sync);
        }

    // Sync off with the setup mode on shows no setup control.
    setProcessorOnly (false);
    e.applyProcessorOnlyMode();
    fixture.processor.setParameterFromEditor (ParamIndex::HostPlayHeadSync, 0.0f);
    e.discTimeSetupMode = true;
    e.updatePanelVisibility();
    EXPECT_FALSE (anyShown (setupControls));
    EXPECT_FALSE (e.discTimeSetup.isVisible());
    EXPECT_TRUE (e.fixedPositionSlider.isVisible());
    EXPECT_TRUE (e.discPositionDiameterLabel.isVisible());

    // With sync on, "Setup" returns at the second call after the mode went back to normal.
    fixture.processor.setParameterFromEditor (ParamIndex::HostPlayHeadSync, 1.0f);
    // The setup mode is still on from the block above, so turning the sync on is enough to bring
    // its controls out.
    e.updatePanelVisibility();
    EXPECT_TRUE (anyShown (setupControls));
    EXPECT_TRUE (e.positionLabel.isVisible());
    e.discTimeSetupMode = false;
    e.updatePanelVisibility();
    EXPECT_FALSE (e.discTimeSetup.isVisible());
    EXPECT_TRUE (e.editMarkerButton.isVisible());
    e.updatePanelVisibility();
    EXPECT_TRUE (e.discTimeSetup.isVisible());
    EXPECT_FALSE (anyShown (setupControls));
}

TEST (EditorFirstScreen, AfterItsFirstFramesTheEditorShowsTheLathePageAtEveryScale)
{
    // The display scale enlarges only the picture, not the layout: the second screen has the
    // bounds of the first and twice its pixels in each direction.
    const struct
    {
        const char* name;
        const char* storedScale;
        float scale, displayScale;
        bool processorOnly;
    } screens[] = {
        { "scale-1.00", "1.00", 1.0f, 1.0f, false },   { "scale-1.00-display-2", "1.00", 1.0f, 2.0f, false },
        { "scale-1.25", "1.25", 1.25f, 1.0f, false },  { "scale-1.50", "1.50", 1.5f, 1.0f, false },
        { "processor-only-1.00", "1.00", 1.0f, 1.0f, true },
    };
    for (const auto& screen : screens)
    {
        SCOPED_TRACE (screen.name);
        // A new fixture for each screen, with the scale stored before the editor is made, so no
        // screen inherits settings from the one before.
        testsupport::EditorFixture fixture ({ { "ui_scale", "scale", screen.storedScale } });
        fixture.processor.setParameterFromEditor (ParamIndex::ProcessorOnly, screen.processorOnly ? 1.0f : 0.0f);
        // A five-minute side: one of a second or less would ask for its times first.
        fixture.config().setNamedValue (NamedValueKey::projectEndTime, "0:05:00.000", true);
        Editor editor (fixture.processor);
        // Shown as in a host's window.
        editor.setVisible (true);
        // The curtain over the first frames is gone from the fourth.
        for (int frame = 0; frame < 6; ++frame)
            editor.frameCallback();

        const auto size = Editor::editorSize (screen.scale, screen.processorOnly);
        // Stops here if the size is wrong, because the picture sizes and bounds below would only
        // repeat the same failure.
        ASSERT_EQ (editor.getLocalBounds(), size);
        const auto image = testsupport::snapshot (editor, screen.displayScale);
        // Stores the picture under the screen's name; the checks below work on the image in
        // memory.
        testsupport::writeArtefact (image, "EditorFirstScreen", screen.name);
        EXPECT_EQ (image.getWidth(), juce::roundToInt ((float) size.getWidth() * screen.displayScale));
        EXPECT_EQ (image.getHeight(), juce::roundToInt ((float) size.getHeight() * screen.displayScale));

        const auto expected = expectedLayout (screen.scale, screen.processorOnly);
        for (const auto& [name, placed] : readDump (editor.describeBounds()))
            if (const auto found = expected.find (name); found != expected.end())
            {
                EXPECT_EQ (placed.bounds, found->second.bounds) << name;
            }

        for (juce::Component* hidden : std::initializer_list<juce::Component*> { &editor.inspectionPage, &editor.modelConfigPanel,
                                                                               &editor.latheCalibrationPanel, &editor.defectsPanel,
                                                                               &editor.markerPanel })
            EXPECT_FALSE (hidden->isVisible());
        EXPECT_EQ (editor.discCutLabel.getText(), "DISC CUT");
        EXPECT_EQ (editor.monitorLabel.getText(), "MONITOR");
        EXPECT_EQ (editor.playheadLabel.getText(), "Playhead");
        EXPECT_EQ (editor.preprocessorActiveButton.getButtonText(), "Processors Active");
        EXPECT_EQ (editor.latheMeterBoxPPM.getTitleLabel().getText(), "PPM Cut");
        EXPECT_EQ (editor.playheadLabel.isVisible(), ! screen.processorOnly);

        // The grey captions, each drawn alone over black: the brightest pixel is the glyph core.
        for (juce::Label* caption : { &editor.discCutLabel, &editor.monitorLabel, &editor.playheadLabel })
        {
            const auto picture = testsupport::paintedOn (*caption, juce::Colours::black);
            // Starts at black, so a caption that paints nothing stays at 0 and fails the
            // comparison with 0x84.
            juce::Colour core (0xff000000);
            for (int y = 0; y < picture.getHeight(); ++y)
                for (int x = 0; x < picture.getWidth(); ++x)
                    if (picture.getPixelAt (x, y).getBrightness() > core.getBrightness())
                        core = picture.getPixelAt (x, y);
            // A tolerance of 2 steps per channel allows for rounding in the blending; the three
            // channels together also make sure that the colour is a neutral grey.
            EXPECT_NEAR (core.getRed(), 0x84, 2) << caption->getText();
            EXPECT_NEAR (core.getGreen(), 0x84, 2) << caption->getText();
            EXPECT_NEAR (core.getBlue(), 0x84, 2) << caption->getText();
        }
    }
}
