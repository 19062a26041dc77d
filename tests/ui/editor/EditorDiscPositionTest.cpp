// The frame's disc position: the manual position, the host's position over the side's placement
// model with the turntable, the texts, the mark cue, the velocity ruler and the automatic
// tracking angle.
#include "support/ScriptedEditorFixture.h"

#include "framework/parameters/DistanceUnits.h"
#include "processor/ZemOrvaneTwAudioProcessor.h"

#include <cmath>

namespace
{
using namespace ParamIndex;
using Editor = ZemOrvaneTwAudioProcessorEditor;
using EditorDiscPositionTest = testsupport::ScriptedEditorFixture;

/** A side's placement model from `outer` in to `contentEnd` over `seconds`, the inner edge at
    `inner` (metres), at 33 1/3 rpm. */
CoarsePlacementModel::Ptr sideModel (double outer, double inner, double contentEnd, double seconds)
{
    // The radii fall in equal steps from the outer edge, 195 records to the second, so a test can
    // name the groove of a time by its index: 10 s is record 1950. From 0.146 m in to 0.0996 m
    // over 100 s, that record lies at 0.146 - 0.0464 * 0.1 = 0.14136 m. The last record stops one
    // step short of contentEnd.
    CoarsePlacementModel::Ptr model = new CoarsePlacementModel();
    model->outerRadius = outer;
    model->innerRadius = inner;
    model->endRadius = contentEnd;
    model->rpm = 100.0 / 3.0;
    model->recordCount = (int) (seconds * 195.0);
    model->records.resize ((size_t) model->recordCount);
    for (int k = 0; k < model->recordCount; ++k)
        model->records[(size_t) k].radius = outer - (outer - contentEnd) * k / model->recordCount;
    return model;
}

juce::var transport (double position, bool playing = true, int fromHost = 1)
{
    // The answer to query 1 in the order the editor unpacks it: position in seconds, playing, from
    // the host.
    return juce::Array<juce::var> { position, playing, fromHost };
}

juce::Colour textColour (const juce::Label& label)
{
    return label.findColour (juce::Label::textColourId);
}

const juce::Colour warning { 0xfffe8fb5 }, normal { 0xffffffff };

// The host drives the position over a side from 0 to 100 s. The frame at the end lets the editor
// take in the mode and the times before a test sends its first answers.
struct SyncedDisc : EditorDiscPositionTest
{
    SyncedDisc()
    {
        set (HostPlayHeadSync, 1.0);
        processor.getParamController().setNamedValue (NamedValueKey::projectBeginTime, "0:00:00.000", true);
        processor.getParamController().setNamedValue (NamedValueKey::projectEndTime, "0:01:40.000", true);
        frame ({});
    }
};
} // namespace

// In manual mode the position comes from three queries and not from the transport: 21 gives the
// radius in metres, 22 the angle in degrees and 24 the time left in seconds.
TEST_F (EditorDiscPositionTest, TheManualPositionTurnsTheDiscAndTellsTheTimeLeft)
{
    set (HostPlayHeadSync, 0.0);
    frame ({});
    auto& disc = editor->turntable.disc;

    frame ({ { 21, 0.1 }, { 22, 30.0 }, { 24, -303.4 } });
    // The radius of 0.1 m doubles to a diameter of 0.2 m, shown as 20.0 cm. The disc's rotation is
    // the negated angle, so 30 becomes -30. The time is rounded to whole seconds and keeps its
    // sign: -303.4 s reads as minus 5 min 3 s.
    EXPECT_DOUBLE_EQ (editor->positionDiameter, 0.2);
    EXPECT_EQ (editor->discPositionDiameterLabel.getText(),
               formatDistanceValue (DistanceUnits::centimetreInch, 1, false, true, 20.0) + " ("
                   + formatDistanceValue (DistanceUnits::centimetreInch, 1, true, true, 20.0) + ")");
    EXPECT_TRUE (editor->discPositionDiameterLabel.getText().startsWith ("20.0 cm ("));
    EXPECT_EQ (disc.rotation, -30.0f);
    EXPECT_EQ (editor->discCapacityValueLabel.getText(), "-05:03.000");
    EXPECT_FALSE (editor->coarseModelButton.isEnabled());
    EXPECT_FALSE (editor->addMarkerButton.isEnabled());
    EXPECT_EQ (editor->playheadProgressBar.positionSec, -1.0);
    EXPECT_TRUE (disc.bandOuterDiameters.isEmpty());

    // Exactly 0 shows dots and not a time, while 125.6 s rounds up to 126, or 02:06. For 1.0e300,
    // far beyond the integers, only the tail of the text is checked.
    frame ({ { 24, 0.0 } });
    EXPECT_EQ (editor->discCapacityValueLabel.getText(), "...");
    frame ({ { 24, 125.6 } });
    EXPECT_EQ (editor->discCapacityValueLabel.getText(), "02:06.000");
    frame ({ { 24, 1.0e300 } });
    EXPECT_TRUE (editor->discCapacityValueLabel.getText().endsWith (".000"));

    // The breaker in Action mode has stopped the lathe: the disc stands still.
    set (CircuitBreaker, 2.0);
    editor->breakerTripped = true;
    // The new angle of 90 arrives but is not taken over, so the disc keeps the -30 of the earlier
    // frame.
    frame ({ { 22, 90.0 } });
    EXPECT_EQ (disc.rotation, -30.0f);
}

TEST_F (SyncedDisc, TheHostPositionFindsItsGrooveOnTheHeldModel)
{
    auto& disc = editor->turntable.disc;
    // A 12-inch side half filled by 100 s of programme.
    const auto model = sideModel (0.146, 0.0532, 0.0996, 100.0);
    frame ({ { 2, juce::var (model.get()) }, { 1, transport (10.0) } });

    EXPECT_EQ (editor->coarseModel.get(), model.get());
    // The used share is the way from the outer edge to the content's end over the way to the inner
    // edge: (0.146 - 0.0996) / (0.146 - 0.0532) = 0.0464 / 0.0928 = 0.5. The disc takes diameters
    // in millimetres, so the inner 0.0532 m becomes 2000 * 0.0532 = 106.4.
    EXPECT_EQ (editor->discConsumptionValueLabel.getText(), "50.0 %");
    EXPECT_EQ (textColour (editor->discConsumptionValueLabel), normal);
    EXPECT_FLOAT_EQ (disc.usedFraction, 0.5f);
    EXPECT_FLOAT_EQ (disc.innerDiameter, 106.4f);
    EXPECT_FLOAT_EQ (disc.outerDiameter, 292.0f);
    EXPECT_NEAR (editor->positionDiameter, 2.0 * model->records[1950].radius, 1.0e-12);
    EXPECT_TRUE (disc.positionValid);
    EXPECT_EQ (editor->discPositionLabel.getText(), "0:00:10.000");
    EXPECT_EQ (editor->discDurationLabel.getText(), "0:01:40.000");
    // 100 s fill half the side: 100 s more fit.
    EXPECT_EQ (editor->discCapacityValueLabel.getText(), "0:01:40.000");
    EXPECT_EQ (editor->playheadProgressBar.positionSec, 10.0);
    EXPECT_TRUE (editor->addMarkerButton.isEnabled());
    EXPECT_TRUE (editor->coarseModelButton.isEnabled());
    // 10 s at 33 1/3 rpm: 5.555 turns.
    EXPECT_NEAR (disc.rotation, -0.5555555 * 360.0, 1.0e-3);

    // An empty side: no time left to tell, in the normal colour.
    const auto empty = sideModel (0.146, 0.0532, 0.146, 100.0);
    // The content ends where it starts, so the used share is 0 and no remaining time can be scaled
    // from it.
    frame ({ { 2, juce::var (empty.get()) }, { 1, transport (10.0) } });
    EXPECT_EQ (editor->discCapacityValueLabel.getText(), "...");
    EXPECT_EQ (textColour (editor->discCapacityValueLabel), normal);
    EXPECT_EQ (editor->discConsumptionValueLabel.getText(), "0.0 %");

    // A model whose outer radius is not above its inner one fills nothing.
    const auto odd = sideModel (0.05, 0.1, 0.07, 100.0);
    frame ({ { 2, juce::var (odd.get()) }, { 1, transport (10.0) } });
    EXPECT_EQ (editor->discCapacityValueLabel.getText(), "...");

    // Before the side: the first record, out of range, in the warning colour, no marks added.
    frame ({ { 2, juce::var (model.get()) }, { 1, transport (-2.0, true, 0) } });
    EXPECT_FALSE (disc.positionValid);
    // The position falls back on the first record, 2 * 0.146 = 0.292 m, rather than reading in
    // front of the list.
    EXPECT_NEAR (editor->positionDiameter, 0.292, 1.0e-12);
    EXPECT_EQ (textColour (editor->discPositionLabel), warning);
    EXPECT_EQ (textColour (editor->positionValueLabel), juce::Colour (0xff848484));
    EXPECT_FALSE (editor->addMarkerButton.isEnabled());
}

// The time label needs just the transport, but the groove needs a model: without one the diameter
// stays 0 and the disc's own position label keeps its earlier text.
TEST_F (SyncedDisc, WithoutAModelOnlyThePositionAndTheSideEndAreShown)
{
    const auto before = editor->discPositionLabel.getText();
    frame ({ { 1, transport (12.0) } });
    EXPECT_EQ (editor->positionValueLabel.getText(), "0:00:12.000");
    EXPECT_EQ (editor->positionDiameter, 0.0);
    EXPECT_EQ (editor->discPositionLabel.getText(), before);
}

TEST_F (SyncedDisc, ASideOfThirtyFiveMinutesOrMoreAsksForNewTimes)
{
    const auto model = sideModel (0.146, 0.0532, 0.0996, 100.0);
    const struct
    {
        const char* end;
        bool setup;
        float confirmAlpha;
        bool inspectable, endWarned;
    } cases[] = {
        { "0:34:59.000", false, 1.0f, true, false },
        { "0:35:00.000", true, 0.3f, false, false }, // the longest side's end is still valid
        { "0:00:01.000", true, 0.3f, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.end);
        // The editor switches this mode on by itself, so it is cleared before each case; otherwise
        // the third case could pass on what the second left behind.
        editor->discTimeSetupMode = false;
        processor.getParamController().setNamedValue (NamedValueKey::projectEndTime, c.end, true);
        frame ({ { 2, juce::var (model.get()) }, { 1, transport (10.0) } });
        EXPECT_EQ (editor->discTimeSetupMode, c.setup);
        // JUCE keeps a component's alpha in 8 bits, so 0.3 does not come back exactly.
        EXPECT_NEAR (editor->discTimeConfirm.getAlpha(), c.confirmAlpha, 0.01f);
        EXPECT_EQ (editor->coarseModelButton.isEnabled(), c.inspectable);
        EXPECT_EQ (textColour (editor->sideEndValueLabel), c.endWarned ? warning : normal);
    }
}

TEST_F (SyncedDisc, TheBreakerInActionModeStopsTheDiscOnlyOutsideTheSide)
{
    const auto model = sideModel (0.146, 0.0532, 0.0996, 100.0);
    auto& disc = editor->turntable.disc;
    set (CircuitBreaker, 2.0);
    editor->breakerTripped = true;

    // 0.9 s is half a turn at 33 1/3 rpm and lies inside the side, so the disc moves although the
    // breaker has tripped. The side ends at 100 s, which puts the next frame's 101 s outside it.
    frame ({ { 2, juce::var (model.get()) }, { 1, transport (0.9) } });
    const float turned = disc.rotation;
    EXPECT_NE (turned, 0.0f);
    frame ({ { 1, transport (101.0) } }); // past the side
    EXPECT_EQ (disc.rotation, turned);
    // In the other mode the same position turns the disc again, so the stop came from Action mode
    // and not from the position alone.
    set (CircuitBreaker, 1.0);
    frame ({ { 1, transport (101.0) } });
    EXPECT_NE (disc.rotation, turned);
}

TEST_F (SyncedDisc, TheMarkCueCountsDownToTheNearestMarkWhileTheInputPlays)
{
    const auto model = sideModel (0.146, 0.0532, 0.0996, 100.0);
    processor.getParamController().setNamedValue (NamedValueKey::markers, "0:00:05.000 0:00:18.000 0:00:40.000", true);
    set (PickupType, 0.0);
    frame ({ { 2, juce::var (model.get()) } });

    const struct
    {
        double position;
        bool playing;
        int pickup;
        const char* cue;
        float alpha;
    } cases[] = {
        { 12.3, true, 0, "Marker in 5 sec", 0.5f },
        { 18.4, true, 0, "Marker Section", 1.0f },
        { 30.0, true, 0, "", 1.0f },
        { 12.3, false, 0, "", 1.0f }, // stopped: nothing, the alpha as it was
        { 12.3, true, 1, "", 1.0f },
    };
    // The cases run in order on one editor, and the label's alpha carries over between them. The
    // count is cut to whole seconds: from 12.3 s to the mark at 18 s are 5.7 s, shown as 5. At 30
    // s the next mark is 10 s away and no cue shows. The stopped case expects 1.0, not the 0.5 of
    // its running twin, because the alpha is left alone.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        set (PickupType, c.pickup);
        frame ({ { 1, transport (c.position, c.playing) } });
        EXPECT_EQ (editor->markerInfoLabel.getText(), c.cue);
        EXPECT_NEAR (editor->markerInfoLabel.getAlpha(), c.alpha, 0.01f);
    }

    // The mark under the position is highlighted in the list, the others dimmed.
    frame ({ { 1, transport (18.5) } });
    // The last case left the pickup at 1, which blanks the cue, yet the list still highlights its
    // row: 18.5 s lies in the zone that begins at 18 s.
    const auto& rows = editor->markerPanel.listContent.rows;
    ASSERT_EQ (rows.size(), 3);
    EXPECT_EQ (textColour (rows[1]->startLabel), juce::Colour (0xfffecb8f));
    EXPECT_EQ (textColour (rows[0]->startLabel), juce::Colour (0xff808080));
    // Each mark's band on the disc, from its start to the end of its zone.
    EXPECT_EQ (editor->turntable.disc.bandOuterDiameters.size(), 3);
    // 5 s is record 5 * 195 = 975, at 0.146 - 0.0464 * 0.05 = 0.14368 m. The factor 2000 turns a
    // radius in metres into a diameter in millimetres, here 287.36.
    EXPECT_FLOAT_EQ (editor->turntable.disc.bandOuterDiameters[0], (float) (2000.0 * model->records[975].radius));
}

TEST_F (EditorDiscPositionTest, TheVelocityRulerMarksTheGrooveSpeedAtThePosition)
{
    set (HostPlayHeadSync, 0.0);
    set (DiscSpeedRPM, 0.0);
    // The expected speed below rests on index 0 being 33 1/3 rpm, so the test stops here if it is
    // not.
    ASSERT_NEAR (ZemOrvaneTwAudioProcessor::rpmFor (0), 100.0 / 3.0, 1.0e-9);
    frame ({});
    // The radius of 0.15 m makes a circle of pi * 0.3 = 0.9425 m, passed 0.5556 times a second:
    // 0.5236 m/s. The marker is compared in normalised form, on the scale of the velocity limit's
    // own parameter.
    frame ({ { 21, 0.15 } });
    // 0.3 m at 33 1/3 rpm: 52.36 cm/s.
    EXPECT_NEAR (editor->velocityLimitSlider.rotaryRuler.marker, parameter (VelocityLimit).valueToNormalised (52.35987756), 1.0e-5);
}

TEST (EditorTrackingAngle, EachPickupsArmWithItsLimits)
{
    // The Hifi arm never looks further in than 48 mm.
    EXPECT_EQ (Editor::automaticTrackingAngle (2, 0.03), Editor::automaticTrackingAngle (2, 0.048));
    EXPECT_EQ (Editor::automaticTrackingAngle (2, 0.0), Editor::automaticTrackingAngle (2, 0.048));
    for (const int pickup : { 2, 3, 4 })
        for (const double radius : { 0.0, 0.048, 0.07, 0.1, 0.146, 0.2, 10.0 })
        {
            const double angle = Editor::automaticTrackingAngle (pickup, radius);
            EXPECT_TRUE (std::isfinite (angle)) << pickup << " " << radius;
            EXPECT_LE (std::abs (angle), 6.0) << pickup << " " << radius;
        }
    // Club and Midfi reach their limits across a 12-inch side.
    EXPECT_EQ (Editor::automaticTrackingAngle (3, 10.0), Editor::automaticTrackingAngle (3, 20.0));
    // The absolute value leaves the sign open. Equal angles at 10 and 20 m show that the arm is
    // held at its limit there.
    EXPECT_EQ (std::abs (Editor::automaticTrackingAngle (3, 10.0)), 6.0);
    EXPECT_EQ (Editor::automaticTrackingAngle (0, 0.1), 0.0);
}

TEST_F (EditorDiscPositionTest, TheTrackingAngleLabelShowsTheAutomaticAngleOfAPickup)
{
    set (HostPlayHeadSync, 0.0);
    set (PickupType, 2.0);
    set (PickupTrackingAngleAuto, 1.0);
    frame ({});
    frame ({ { 21, 0.1 } });
    const double angle = Editor::automaticTrackingAngle (2, 0.1);
    EXPECT_EQ (editor->trackingAngleValueLabel.getText(),
               juce::String (angle, 1) + juce::String::fromUTF8 ("\xc2\xb0") + " (auto)");

    // No diameter this frame: the angle stays.
    frame ({});
    EXPECT_TRUE (editor->trackingAngleValueLabel.getText().endsWith (" (auto)"));

    set (PickupTrackingAngleAuto, 0.0);
    // A diameter is sent with each change, because a frame without one leaves the label as it is.
    // Automatic off, or a pickup of 1, then gives a dash.
    frame ({ { 21, 0.1 } });
    EXPECT_EQ (editor->trackingAngleValueLabel.getText(), "-");
    set (PickupTrackingAngleAuto, 1.0);
    set (PickupType, 1.0);
    frame ({ { 21, 0.1 } });
    EXPECT_EQ (editor->trackingAngleValueLabel.getText(), "-");
}
