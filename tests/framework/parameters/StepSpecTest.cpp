/*
 * Checks how a step specification text becomes the list of detents of a parameter. A text that
 * starts with a colon is a range in the form :low:high:step, and the other texts here are
 * comma-separated values. Parameters built on the spot receive a text through setStepSpec, or take
 * their defaults, and the outcome is read back from getDetents or getStepSpecText. A rejected text
 * must leave the earlier detents in place, whereas an acceptable range that contains nothing
 * empties them.
 */
#include "framework/parameters/StepSpec.h"
#include "framework/parameters/BooleanParameter.h"
#include "framework/parameters/DecibelParameter.h"
#include "framework/parameters/FrequencyParameter.h"
#include "framework/parameters/LogParameter.h"
#include "framework/parameters/TimeParameter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Returns a copy, so a list saved before a later setStepSpec does not change with the parameter.
std::vector<double> detentsOf (const Parameter& p)
{
    return { p.getDetents().begin(), p.getDetents().end() };
}

Parameter makeLinear (double minimum, double maximum, int decimals = 0)
{
    return Parameter ("x", "x", {}, decimals, {}, 0, minimum, maximum, minimum);
}

// The size check ends only this helper, not the calling test. It has to come first, because the
// loop indexes both vectors by the expected size.
void expectNear (const std::vector<double>& actual, const std::vector<double>& expected, double tolerance)
{
    ASSERT_EQ (actual.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], tolerance) << "detent " << i;
}
} // namespace

TEST (StepSpec, ValueListsAreBracketedByTheRangeEnds)
{
    auto highPass = makeLinear (15.0, 90.0);
    highPass.setStepSpec ("15,30,40,50,60,70,80,90");
    EXPECT_EQ (detentsOf (highPass), (std::vector<double> { 15, 30, 40, 50, 60, 70, 80, 90 }));

    FrequencyParameter ellipticalEq ("EllipticalHPFreq", "EE Freq", {}, 40.0, 500.0, 100.0);
    ellipticalEq.setStepSpec ("40,60,80,120,160,240,320");
    EXPECT_EQ (detentsOf (ellipticalEq), (std::vector<double> { 40, 60, 80, 120, 160, 240, 320, 500 }));
    // Neither end is in the list, so both are added: 40 in front and 500 behind.
    ellipticalEq.setStepSpec ("60,80");
    EXPECT_EQ (detentsOf (ellipticalEq), (std::vector<double> { 40, 60, 80, 500 }));
    ellipticalEq.setStepSpec ("0.1k,200");
    EXPECT_EQ (detentsOf (ellipticalEq), (std::vector<double> { 40, 100, 200, 500 })) << "elements are read as typed texts";

    auto tenths = makeLinear (0.0, 10.0);
    // With no first element no minimum is added. The end counts as 0, which differs from the
    // maximum of 10, so 10 is appended.
    tenths.setStepSpec ("");
    EXPECT_EQ (detentsOf (tenths), (std::vector<double> { 10 }));
    tenths.setStepSpec ("x,5");
    EXPECT_EQ (detentsOf (tenths), (std::vector<double> { 5, 10 })) << "an unreadable first element adds no minimum";

    auto negative = makeLinear (-20.0, 0.0);
    negative.setStepSpec ("");
    EXPECT_TRUE (detentsOf (negative).empty()) << "an empty list counts as ending at 0";

    // The text for 0 is read whatever its case. It equals the minimum, so only the maximum of 10
    // has to be added.
    Parameter attack ("WidthAttack", "Width Attack", "ms", 1, "Brickwall|", 0, 0.0, 10.0, 0.0);
    attack.setStepSpec ("brickwall,5");
    EXPECT_EQ (detentsOf (attack), (std::vector<double> { 0, 5, 10 }));
}

TEST (StepSpec, RangesStepInTheUnitOrOnTheNormalisedScale)
{
    auto percent = makeLinear (0.0, 100.0);
    // The S suffix steps on the normalised scale: 10 of 100 is 0.1 there. Rounding explains the
    // tolerance, and 100 itself is not reached.
    percent.setStepSpec (":::10S");
    expectNear (detentsOf (percent), { 0, 10, 20, 30, 40, 50, 60, 70, 80, 90 }, 1e-4);

    percent.setStepSpec (":");
    EXPECT_EQ (percent.getDetents().size(), 101) << "the active range by 1";

    // Low lies above high, which is accepted and yields no detents.
    percent.setStepSpec (":5:2:1");
    EXPECT_TRUE (detentsOf (percent).empty());

    percent.setActiveRange (0, 20.0, 30.0, 0.0);
    // Starts at the active minimum of 20 and stops at 24, since 26 would pass the given high of
    // 25.
    percent.setStepSpec ("::25:2");
    EXPECT_EQ (detentsOf (percent), (std::vector<double> { 20, 22, 24 })) << "low defaults to the active range";

    LogParameter velocityLimit ("VelocityLimit", "Velocity Limit", "cm/s", 1, {}, 0, 2.5, 105.0, 40.0);
    // The L suffix forces equal steps in the unit, even on a logarithmic parameter.
    velocityLimit.setStepSpec (":10::10L");
    expectNear (detentsOf (velocityLimit), { 10, 20, 30, 40, 50, 60, 70, 80, 90, 100 }, 1e-9);
    // Without a suffix the first step, 10 to 20, fixes a normalised distance that is then
    // repeated. On a logarithmic scale that doubles the value each time, and 160 would pass 105.
    velocityLimit.setStepSpec (":10::10");
    expectNear (detentsOf (velocityLimit), { 10, 20, 40, 80 }, 1e-3);

    DecibelParameter latheGain ("LatheGain", "Lathe Gain", "dB", 1, {}, 0, -24.0, 24.0, 0.0);
    // 48 dB in steps of 0.5 would make 97 points with both ends included; the one at 24 drops out.
    latheGain.setStepSpec (":::0.5");
    EXPECT_EQ (latheGain.getDetents().size(), 96);
    EXPECT_NEAR (latheGain.getDetents().getLast(), 23.5, 1e-4) << "32-bit steps end just short of the maximum";

    auto threshold = makeLinear (0.0, 200.0, 1);
    // The exact last value pins down the rounding of repeated addition: 2000 times 0.1 as one
    // product would give 200. The sum stays just below the maximum, so the 2001st detent is kept.
    threshold.setStepSpec (":::0.1");
    EXPECT_EQ (threshold.getDetents().size(), 2001);
    EXPECT_EQ (threshold.getDetents().getLast(), 199.99999999999292);
}

TEST (StepSpec, TextsOfTheDetents)
{
    auto velocity = makeLinear (5.0, 10.0, 1);
    velocity.setStepSpec ("5,7,8,10");
    EXPECT_EQ (velocity.getStepSpecText(), "5.0,7.0,8.0,10.0");

    velocity.setStepSpec (":5:4:1");
    EXPECT_EQ (velocity.getStepSpecText(), "");
}

TEST (StepSpec, DefaultsAreRoundStepsOverTheWholeRange)
{
    auto percent = makeLinear (0.0, 100.0);
    // The narrowed active range must not influence the defaults, which still run from 0 to 100.
    percent.setActiveRange (0, 40.0, 60.0, 0.0);
    percent.setDefaultStepSpec();
    EXPECT_EQ (detentsOf (percent), (std::vector<double> { 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100 }));

    auto width = makeLinear (0.0, 200.0, 1);
    width.setDefaultStepSpec();
    EXPECT_EQ (detentsOf (width), (std::vector<double> { 0, 20, 40, 60, 80, 100, 120, 140, 160, 180, 200 }));

    Parameter attack ("WidthAttack", "Width Attack", "ms", 1, "Brickwall|", 0, 0.0, 10.0, 0.0);
    attack.setDefaultStepSpec();
    EXPECT_EQ (attack.getStepSpecText(), "Brickwall,1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0,10.0");

    TimeParameter release ("WidthRelease", "Width Release", {}, 50.0);
    release.setDefaultStepSpec();
    EXPECT_EQ (release.getDetents().getFirst(), 1.0);
    EXPECT_EQ (release.getDetents().getLast(), 2000.0);
    EXPECT_EQ (release.getDetents().size(), 11) << "values near 200 ms apart, bracketed by the range ends";
}

TEST (StepSpec, LinearStepsByClass)
{
    EXPECT_TRUE (makeLinear (0, 1).hasLinearSteps());
    EXPECT_TRUE (BooleanParameter ("b", "b", "Off|On", 0.0, 0).hasLinearSteps());
    EXPECT_TRUE (TimeParameter ("t", "t", {}, 50.0).hasLinearSteps());
    EXPECT_FALSE (DecibelParameter ("d", "d", "dB", 1, {}, 0, -6.0, 6.0, 0.0).hasLinearSteps());
    EXPECT_FALSE (FrequencyParameter ("f", "f", {}, 40.0, 500.0, 100.0).hasLinearSteps());
    EXPECT_FALSE (LogParameter ("l", "l", {}, 1, {}, 0, 2.5, 105.0, 40.0).hasLinearSteps());
}

TEST (StepSpec, SpecificationsThatWouldNotEndAreRejected)
{
    // Any of these, typed into the configuration file, must neither hang nor replace the
    // detents the parameter already has.
    auto percent = makeLinear (0.0, 100.0);
    LogParameter velocityLimit ("VelocityLimit", "Velocity Limit", "cm/s", 1, {}, 0, 2.5, 105.0, 40.0);

    // The cast gives both pointers one type, which the braced list needs. One parameter steps
    // linearly and the other logarithmically, so both ways of stepping are covered.
    for (auto* p : { &percent, static_cast<Parameter*> (&velocityLimit) })
    {
        for (const char* spec : { ":::-1", ":::-3S", ":::nan", ":::-infL", ":-inf::1L", ":0:100:1e-300L", ":::2000000000S",
                                  ":50:50:S", ":0:inf:1L", ":::0.00001L" })
        {
            // Restores known detents for each text. They must not be empty, or an unchanged list
            // would prove nothing.
            p->setDefaultStepSpec();
            const auto defaults = detentsOf (*p);
            ASSERT_FALSE (defaults.empty());

            p->setStepSpec (spec);
            EXPECT_EQ (detentsOf (*p), defaults) << spec;
        }
    }

    velocityLimit.setDefaultStepSpec();
    const auto defaults = detentsOf (velocityLimit);
    velocityLimit.setStepSpec (":105::1");
    EXPECT_EQ (detentsOf (velocityLimit), defaults) << "a normalised step of 0 at the maximum";

    juce::Array<double> detents;
    // 100 / 0.002 is 50,000 steps and passes; 100 / 0.0009 is about 111,111 and exceeds the limit.
    EXPECT_TRUE (StepSpec::generate (percent, ":0:100:0.002L", detents));
    EXPECT_FALSE (StepSpec::generate (percent, ":0:100:0.0009L", detents)) << "more than 100,000 detents";
}
