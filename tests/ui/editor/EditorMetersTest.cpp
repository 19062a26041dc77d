// The frame's meter steps: levels in dB with their floor and holds, the output-over lamp, the
// limiter and filter rings on the knobs, the lathe meters' bars, texts and displayed maxima, and
// results from the processor that are not numbers.
#include "support/ScriptedEditorFixture.h"

#include <cmath>
#include <limits>

namespace
{
using namespace ParamIndex;
using EditorMetersTest = testsupport::ScriptedEditorFixture;
using Answers = EditorMetersTest::Answers;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST_F (EditorMetersTest, LevelsAreShownInDecibelsNeverBelowTheFloor)
{
    const struct
    {
        juce::var level;
        double db;
    } cases[] = {
        { 0.5, -6.0205999132796239 }, { 1.0, 0.0 }, { 0.001, -60.0 }, { 0.0, -60.0 }, { -0.5, -60.0 },
        { nan, -60.0 },               { "0.5", -60.0 }, // a text is not a level
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level.toString());
        gatedFrame ({ { 9, pair (0.1, c.level) }, { 10, pair (c.level, 0.1) }, { 11, pair (c.level, 0.0) } });
        auto& meter = editor->latheOutputMeter;
        EXPECT_NEAR (meter.getValue (0), c.db, 1.0e-4); // average, left
        EXPECT_NEAR (meter.getValue (2), c.db, 1.0e-4); // its hold, restarted by the gate
        EXPECT_NEAR (meter.getValue (5), c.db, 1.0e-4); // peak, right
        EXPECT_NEAR (meter.getValue (7), c.db, 1.0e-4);
        EXPECT_NEAR (meter.getValue (1), -20.0, 1.0e-4);
        EXPECT_NEAR (meter.getValue (4), -20.0, 1.0e-4);
    }
}

TEST_F (EditorMetersTest, HoldsGrowUntilTheHoldGateOrAMeterTypeChangeRestartsThem)
{
    auto& meter = editor->latheOutputMeter;
    gatedFrame ({ { 9, pair (0.5, 0.25) }, { 10, pair (0.25, 0.125) } });
    frame ({ { 9, pair (0.25, 0.25) }, { 10, pair (0.125, 0.125) } }, 4999);
    EXPECT_NEAR (meter.getValue (4), -12.0412, 1.0e-4);
    EXPECT_NEAR (meter.getValue (6), -6.0206, 1.0e-4) << "the peak hold kept its highest";
    EXPECT_NEAR (meter.getValue (2), -12.0412, 1.0e-4);
    // The boxes show the higher of each pair's holds.
    EXPECT_NEAR (editor->latheMeterBoxPPM.getValue (0), -6.0206, 1.0e-4);
    EXPECT_NEAR (editor->latheMeterBoxVU.getValue (0), -12.0412, 1.0e-4);

    // Only one of the pair renewed: neither is used.
    frame ({ { 9, pair (1.0, 1.0) } });
    EXPECT_NEAR (meter.getValue (4), -12.0412, 1.0e-4);

    // A meter type change restarts all four holds in its frame, without waiting for the gate.
    set (LatheLevelMeterType, 0.0);
    frame ({ { 9, pair (0.25, 0.25) }, { 10, pair (0.125, 0.125) } }, 1);
    for (const int held : { 2, 3 })
        EXPECT_NEAR (meter.getValue (held), -18.0618, 1.0e-4) << held;
    for (const int held : { 6, 7 })
        EXPECT_NEAR (meter.getValue (held), -12.0412, 1.0e-4) << held;
    EXPECT_EQ (editor->latheMeterBoxPPM.getTitleLabel().getText(), "TP Cut");

    // So does the 5000 ms gate.
    frame ({ { 9, pair (0.5, 0.5) }, { 10, pair (0.5, 0.5) } }, 10);
    frame ({ { 9, pair (0.125, 0.125) }, { 10, pair (0.125, 0.125) } }, 5000);
    EXPECT_NEAR (meter.getValue (6), -18.0618, 1.0e-4);
}

TEST_F (EditorMetersTest, TheOverLampLightsWhileThePeakOrItsHoldIsAboveMinusOneDecibel)
{
    auto& lamp = editor->outputOverLED;
    const struct
    {
        double left, right, hold;
        float level;
    } cases[] = {
        { 0.5, 0.5, -6.0206, 0.0f },
        { 0.891250938, 0.0, -1.0, 0.0f }, // exactly -1 dB is no overshoot
        { 0.5, 0.95, -0.4455, 1.0f },
        { 0.5, 0.5, -0.4455, 1.0f }, // the hold keeps it lit
    };
    for (const auto& c : cases)
    {
        frame ({ { 11, pair (c.left, c.right) } });
        EXPECT_NEAR (editor->outputOverHoldDb, c.hold, 1.0e-4);
        EXPECT_EQ (lamp.getLevel(), c.level) << c.left << " " << c.right;
    }
    // Taking the hold back to the floor (the lamp's click) puts it out at the next peak below.
    editor->outputOverHoldDb = -60.0;
    frame ({ { 11, pair (0.5, 0.5) } });
    EXPECT_EQ (lamp.getLevel(), 0.0f);
}

TEST_F (EditorMetersTest, LimiterRingsShowTheLimitedValuesWithinTheKnobsRanges)
{
    for (const int active : { ExcursionActive, WidthActive, VelocityActive })
        set (active, 1.0);
    set (InitialGrooveWidthUM, 75.0);
    frame ({}); // the limiters' queries are asked for from now on

    auto& width = parameter (WidthLimit);
    // 10 um taken from the 75 um groove: the ring at 85 um of the width limit's whole range...
    frame ({ { 33, 10.0e-6 } });
    EXPECT_NEAR (editor->widthLimitSlider.getLevelTo(), width.valueToNormalised (85.0), 1.0e-6);
    EXPECT_EQ (editor->widthLimitSlider.getLevelFrom(), 0.0f);
    // ...and within a shown part of it, 50 to 90 um.
    width.setActiveRange (1, 50.0, 90.0, 75.0);
    frame ({ { 33, 10.0e-6 } });
    const double low = width.valueToNormalised (50.0), high = width.valueToNormalised (90.0);
    EXPECT_NEAR (editor->widthLimitSlider.getLevelTo(), (width.valueToNormalised (85.0) - low) / (high - low), 1.0e-6);
    frame ({ { 33, 60.0e-6 } }); // 135 um: beyond the shown part
    EXPECT_EQ (editor->widthLimitSlider.getLevelTo(), 1.0f);

    auto& excursion = parameter (ExcursionLimit);
    frame ({ { 31, 20.0e-6 }, { 29, 0.3 } });
    EXPECT_NEAR (editor->excursionLimitSlider.getLevelTo(), excursion.valueToNormalised (20.0), 1.0e-6);
    EXPECT_NEAR (editor->velocityLimitSlider.getLevelTo(), parameter (VelocityLimit).valueToNormalised (30.0), 1.0e-6);
    frame ({ { 31, 1.0 }, { 29, nan } });
    EXPECT_EQ (editor->excursionLimitSlider.getLevelTo(), 1.0f);
    EXPECT_EQ (editor->velocityLimitSlider.getLevelTo(), 0.0f);

    // A switched-off limiter leaves its ring as it was.
    set (WidthActive, 0.0);
    frame ({});
    frame ({ { 33, 10.0e-6 } });
    EXPECT_EQ (editor->widthLimitSlider.getLevelTo(), 1.0f);
}

TEST_F (EditorMetersTest, GainReductionHasNoFloorAndAGainOfZeroIsTheLargestReduction)
{
    set (ExcursionActive, 1.0);
    set (VelocityActive, 1.0);
    frame ({});

    frame ({ { 32, 0.5 }, { 30, pair (1.0, 0.25) } });
    EXPECT_NEAR (editor->grBarExcursion.getValue (0), 6.0206, 1.0e-3);
    // The velocity limiter's first band took nothing away: its second still lands on channel 1.
    EXPECT_EQ (editor->grBarVelocity.getValue (0), 0.0f);
    EXPECT_NEAR (editor->grBarVelocity.getValue (1), 12.0412, 1.0e-3);

    // 0.0001 is -80 dB: below the level floor, and shown so.
    frame ({ { 32, 0.0001 }, { 30, pair (0.0001, 0.0) } });
    EXPECT_NEAR (editor->grBarExcursion.getValue (0), 80.0, 1.0e-3);
    EXPECT_NEAR (editor->grBarVelocity.getValue (0), 80.0, 1.0e-3);
    EXPECT_NEAR (editor->grBarVelocity.getValue (1), 120.0, 1.0e-3) << "the second gain is floored at 1e-6";

    for (const double nothing : { 0.0, -1.0, nan })
    {
        frame ({ { 32, nothing }, { 30, pair (nothing, nothing) } });
        for (const float reduction : { editor->grBarExcursion.getValue (0), editor->grBarVelocity.getValue (0) })
        {
            EXPECT_TRUE (std::isfinite (reduction)) << nothing;
            EXPECT_GT (reduction, 6000.0f) << nothing;
        }
    }
}

TEST_F (EditorMetersTest, StereoAndDynamicFilterRingsFollowTheirQueries)
{
    set (VelocityLPType, 1.0);
    set (EllipticalHPType, 1.0);
    set (HPType, 1.0);
    set (EllipticalHPActive, 1.0);
    set (ExcursionHPActive, 1.0);
    frame ({});

    const struct
    {
        juce::var stereo;
        double correlation, lowPass, octaves;
        float stereoRing, lowPassRing, octaveRing;
    } cases[] = {
        { pair (1.0, 0.75), 0.5, 0.25, 1.5, 0.5f, 0.75f, 0.5f },
        { pair (0.0, 1.0), -0.5, 1.5, 5.0, 1.0f, 0.0f, 1.0f }, // no mid: the ratio's end
        { pair (1.0, 3.0), 1.0, -1.0, -1.0, 1.0f, 1.0f, 0.0f },
        { 2.0, nan, nan, nan, 0.0f, 1.0f, 0.0f }, // not a pair: both read 0
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stereo.toString());
        frame ({ { 7, c.stereo }, { 8, c.correlation }, { 28, c.lowPass }, { 27, c.octaves }, { 26, c.octaves } });
        EXPECT_FLOAT_EQ (editor->latheStereoSlider.getLevelTo(), c.stereoRing);
        EXPECT_FLOAT_EQ (editor->velocityLPFreqSlider.getLevelTo(), c.lowPassRing);
        EXPECT_FLOAT_EQ (editor->ellipticalHPFreqSlider.getLevelTo(), c.octaveRing);
        EXPECT_FLOAT_EQ (editor->excursionHPFreqSlider.getLevelTo(), c.octaveRing);
        EXPECT_FLOAT_EQ (editor->latheStereoMeter.getValue (0), (float) (std::isnan (c.correlation) ? 0.0 : c.correlation));
    }
    EXPECT_FLOAT_EQ (editor->latheStereoMeter.textPeaks[0], 1.0f);

    // A static filter shows no ring, whatever its query held last.
    set (HPType, 0.0);
    frame ({ { 26, 1.5 } });
    EXPECT_EQ (editor->excursionHPFreqSlider.getLevelFrom(), 0.0f);
    EXPECT_EQ (editor->excursionHPFreqSlider.getLevelTo(), 0.0f);
}

TEST_F (EditorMetersTest, PitchAndWidthTextsFollowTheModeAndTheUnits)
{
    const struct
    {
        int pitchType, imperial;
        double pitch;
        const char* pitchText;
        const char* widthText;
    } cases[] = {
        { 0, 0, 0.0, "...", "75.0" }, // Lines: no pitch yet
        { 0, 0, 0.0001, "10.0", "75.0" },
        { 0, 1, 0.0001, "2.5", "3.0" }, // 2.54 grooves per inch / 100; 2.95 mil
        { 1, 0, 0.0001, "100.0", "75.0" },
        { 1, 1, 0.0001, "3.9", "3.0" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pitchType) + " " + juce::String (c.imperial) + " " + juce::String (c.pitch));
        set (LatheMeterPitchType, c.pitchType);
        set (ImperialDistances, c.imperial);
        gatedFrame ({ { 16, c.pitch }, { 15, -37.5e-6 } });
        EXPECT_EQ (editor->latheMeterPitch.getValueLabel().getText(), c.pitchText);
        EXPECT_EQ (editor->latheMeterWidth.getValueLabel().getText(), c.widthText);
        // The bars stay in micrometres.
        EXPECT_FLOAT_EQ (editor->latheMeterPitch.getValue (0), (float) (c.pitch * 1.0e6));
        EXPECT_FLOAT_EQ (editor->latheMeterWidth.getValue (0), 75.0f);
    }
}

TEST_F (EditorMetersTest, ValueTextsChangeAtMostEveryHundredMillisecondsWhileBarsFollowEveryFrame)
{
    set (ImperialDistances, 0.0);
    gatedFrame ({ { 15, -50.0e-6 } });
    EXPECT_EQ (editor->latheMeterWidth.getValueLabel().getText(), "100.0");

    frame ({ { 15, -60.0e-6 } }, 99);
    EXPECT_FLOAT_EQ (editor->latheMeterWidth.getValue (0), 120.0f);
    EXPECT_EQ (editor->latheMeterWidth.getValueLabel().getText(), "100.0");
    frame ({ { 15, -60.0e-6 } }, 1);
    EXPECT_EQ (editor->latheMeterWidth.getValueLabel().getText(), "120.0");

    // A unit switch refreshes the texts in its frame.
    set (ImperialDistances, 1.0);
    frame ({ { 15, -63.5e-6 } }, 1);
    EXPECT_EQ (editor->latheMeterWidth.getValueLabel().getText(), "5.0");
}

TEST_F (EditorMetersTest, BoxesShowTheirHighestValueSinceTheLastText)
{
    auto& box = editor->latheMeterBoxCurrentL;
    gatedFrame ({ { 14, pair (-0.5, 0.25) } });
    EXPECT_EQ (box.getValueLabel().getText(), "0.50");
    EXPECT_EQ (editor->latheMeterBoxCurrentR.getValueLabel().getText(), "0.25");

    frame ({ { 14, pair (0.8, 0.0) } }, 10);
    frame ({ { 14, pair (-0.3, 0.0) } }, 10);
    EXPECT_FLOAT_EQ (box.getValue (0), 0.3f);
    EXPECT_EQ (box.getValueLabel().getText(), "0.50");
    frame ({ { 14, pair (0.1, 0.0) } }, 80);
    EXPECT_EQ (box.getValueLabel().getText(), "0.80");
    // The maximum started again with that text.
    frame ({ { 14, pair (0.2, 0.0) } }, 100);
    EXPECT_EQ (box.getValueLabel().getText(), "0.20");

    frame ({ { 19, 85.0 } }, 100);
    EXPECT_EQ (editor->latheMeterBoxTemp.getValueLabel().getText(), "85.0");
}

TEST_F (EditorMetersTest, VelocityPeaksWidenTheBandsAndVelocitiesMoveTheBars)
{
    auto& meter = editor->latheMeterVelocity;
    gatedFrame ({ { 12, pair (0.2, 0.3) } });
    EXPECT_EQ (meter.getValueLabel().getText(), "20.0  30.0");

    frame ({ { 13, pair (0.45, 0.05) } }, 10);
    EXPECT_FLOAT_EQ (meter.getValue (0), 20.0f);
    EXPECT_FLOAT_EQ (meter.getRange (0).getEnd(), 45.0f);
    EXPECT_FLOAT_EQ (meter.getRange (1).getStart(), 5.0f);

    frame ({ { 12, pair (0.1, 0.4) } }, 10);
    frame ({ { 12, pair (0.15, 0.35) } }, 80);
    EXPECT_EQ (meter.getValueLabel().getText(), "15.0  40.0") << "each channel's highest since the last text";

    // The lathe switch's reset: every band collapses onto its value.
    editor->resetLevelHolds();
    EXPECT_EQ (meter.getRange (0), juce::Range<float> (15.0f, 15.0f));
    EXPECT_EQ (meter.getRange (1), juce::Range<float> (35.0f, 35.0f));
}

TEST_F (EditorMetersTest, DistortionIsShownInDecibelsAboveItsFloor)
{
    // Its fading is the section dimming's, which runs after the meters in every frame.
    const struct
    {
        double distortion;
        const char* text;
    } cases[] = { { 0.0, "..." }, { 0.0009, "..." }, { 0.001, "..." }, { 0.01, "-40.0" }, { 1.0, "0.0" } };
    for (const auto& c : cases)
    {
        gatedFrame ({ { 17, c.distortion } });
        EXPECT_EQ (editor->latheMeterBoxTHD.getValueLabel().getText(), c.text) << c.distortion;
    }
}

TEST_F (EditorMetersTest, NoiseShowsOnlyWhileAPickupIsMonitored)
{
    auto& snr = editor->latheMeterBoxSNR;
    set (PickupType, 3.0);
    gatedFrame ({ { 18, 0.01 } });
    EXPECT_EQ (snr.getValueLabel().getText(), "-40.0");

    // The lathe monitored: no level, in every frame, gate or not.
    set (PickupType, 0.0);
    frame ({ { 18, 0.01 } }, 1);
    EXPECT_FLOAT_EQ (snr.getValue (0), -60.0f);
    EXPECT_EQ (snr.getValueLabel().getText(), "...");
}

TEST_F (EditorMetersTest, ResultsThatAreNotNumbersNeverReachADisplay)
{
    for (const int active : { ExcursionActive, WidthActive, VelocityActive, VelocityLPType })
        set (active, 1.0);
    frame ({});

    const juce::var oddities[] = { nan, std::numeric_limits<double>::infinity(), "12", juce::var(), juce::Array<juce::var> { nan },
                                   juce::Array<juce::var> {}, pair (nan, -std::numeric_limits<double>::infinity()) };
    for (const auto& odd : oddities)
    {
        Answers answers;
        for (int id = 0; id < 35; ++id)
            answers[id] = odd;
        gatedFrame (answers);

        for (GenericMeter* meter : std::initializer_list<GenericMeter*> { &editor->latheMeterWidth, &editor->latheMeterPitch,
                                                                          &editor->latheMeterVelocity, &editor->latheStereoMeter,
                                                                          &editor->latheMeterBoxCurrentL, &editor->latheMeterBoxTemp })
        {
            EXPECT_TRUE (std::isfinite (meter->getValue (0)));
            EXPECT_TRUE (std::isfinite (meter->getValue (1)));
            EXPECT_FALSE (meter->getValueLabel().getText().containsIgnoreCase ("nan"));
        }
        for (int channel = 0; channel < editor->latheOutputMeter.getNumChannels(); ++channel)
            EXPECT_EQ (editor->latheOutputMeter.getValue (channel), -60.0f);
        for (auto* knob : { &editor->widthLimitSlider, &editor->excursionLimitSlider, &editor->velocityLimitSlider,
                            &editor->latheStereoSlider, &editor->velocityLPFreqSlider })
            EXPECT_TRUE (std::isfinite (knob->getLevelTo()));
        EXPECT_TRUE (std::isfinite (editor->outputOverHoldDb));
    }
}
} // namespace
