// The 3D view's animated camera and lights, its follow of a play position and its light colours,
// with the clock and the Ctrl key injected.
#include "support/MicroscopeDriver.h"
#include "ui/framework/DisplayMetrics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using A = ViewAnimation;
constexpr double pi = juce::MathConstants<double>::pi;

/** The view with its frame's animation step and repaint test at hand. */
struct FrameProbe : MicroscopeComponent
{
    using MicroscopeComponent::requestFrameWhileAnimating;
    using MicroscopeComponent::stepAnimation;

    /** One frame's animation part; returns whether it asked for another frame. */
    bool frame()
    {
        // Counts around both calls, so a request made by either of them is noticed.
        const int before = getFrameRequestCount();
        stepAnimation();
        requestFrameWhileAnimating();
        return getFrameRequestCount() > before;
    }
};

// A view on a clock and a Ctrl key that the tests set by hand. The lambdas read now and ctrl at
// the time of the call, so changing the member is enough. Both are declared before the view and
// outlive it.
class ViewAnimationTest : public ::testing::Test
{
protected:
    ViewAnimationTest()
    {
        view.setSize (400, 300);
        view.clockMs = [this] { return now; };
        view.isCtrlHeld = [this] { return ctrl; };
        view.discSizeIndex = 2; // 12": recorded from 53.2 to 146.3 mm
        driver.setDiscRadius (0.15f); // a close-up at zoom 32
        view.updateView (true, false);
    }

    // Returns a copy, so a test has to go through changeInputs to alter a value.
    AnimatedValue value (A::Value v) const { return view.readInputs().animation[v]; }

    juce::ScopedJuceInitialiser_GUI gui;
    displaymetrics::ScopedOverride display { { 96.0, 1.0 } };
    double now = 5000.0;
    bool ctrl = false;
    FrameProbe view;
    testsupport::MicroscopeDriver driver { view };
};

std::vector<GroovePoint> pointsAtRadius (std::size_t count, double radius, double turnsFrom)
{
    std::vector<GroovePoint> points;
    for (std::size_t j = 0; j < count; ++j)
        points.push_back ({ radius - 30e-6, radius + 30e-6, turnsFrom + (double) j * 0.01, radius + (double) j * 1e-4 });
    return points;
}
} // namespace

TEST (ViewAnimationSteps, AfterTheFirstSecondEachStepCoversAFixedShareOfTheRest)
{
    ViewAnimation animation;
    animation.reset();
    animation.step (100.0); // the clock's origin: a step of the whole distance
    // The targets move after the first step, as that one would have covered the whole distance at
    // once.
    for (auto v : { A::cameraOffset, A::discRotation, A::cameraTilt, A::lightAzimuth })
        animation[v].target = animation[v].current + 0.01;
    animation.step (1100.0);
    const struct { A::Value v; double share; } shares[] = {
        { A::cameraOffset, 0.1516 }, { A::discRotation, 0.0776 }, { A::cameraTilt, 0.0972 }, { A::lightAzimuth, 0.1216 } };
    // distance() / 0.01 is the part still to go, so 1 minus it is the share covered by the step.
    for (const auto& s : shares)
        EXPECT_NEAR (1.0 - animation[s.v].distance() / 0.01, s.share, 5e-5) << s.v;
    // 3900 ms have passed instead of 1000, yet the share is the same. For the camera offset 0.01 ×
    // 0.8484² ≈ 0.0072 is left.
    animation.step (5000.0);
    EXPECT_NEAR (animation[A::cameraOffset].distance(), 0.01 * (1 - 0.1516) * (1 - 0.1516), 1e-6) << "the same share again";
}

TEST (ViewAnimationSteps, ARotationCrossesARevolutionTheShortWay)
{
    ViewAnimation animation;
    animation.reset();
    auto& rotation = animation[A::discRotation];
    // From 0.99 to 1.01 turns, with the disc turning in the negative direction. Reducing both
    // angles to one revolution and subtracting them would give nearly a full turn back, where 0.02
    // of a turn onwards is right.
    rotation.current = -pi / 2 - 2 * pi * 0.99;
    rotation.target = -pi / 2 - 2 * pi * 1.01;
    EXPECT_NEAR (rotation.distance(), -2 * pi * 0.02, 1e-12);
    animation.step (1.0);
    animation.step (2000.0);
    EXPECT_LT (rotation.current, -pi / 2 - 2 * pi * 0.99) << "it moved on, not back by nearly a turn";
}

TEST_F (ViewAnimationTest, AResetAsksForExactlyOneMoreFrameAndASettledViewForNone)
{
    // The reset state needs one frame to be shown. After that the values rest on their targets,
    // and the frames stop by themselves.
    view.resetAnimation();
    EXPECT_TRUE (view.frame());
    EXPECT_FALSE (view.frame());
    EXPECT_FALSE (view.frame());

    // A second on from the clock's origin each frame covers its share of the rest.
    now += 1000.0;
    view.changeInputs ([] (ViewFrameInputs& in) { in.animation[A::cameraOffset].target = 0.01; });
    int frames = 0;
    // The cap of 10000 ends the loop if a value never settles, so the test fails instead of
    // hanging.
    while (view.frame() && frames < 10000)
    {
        ++frames;
        now += 40.0;
    }
    EXPECT_GT (frames, 10);
    EXPECT_LT (frames, 10000) << "the values settle and the frames stop";
    EXPECT_NEAR (value (A::cameraOffset).current, 0.01, 1e-8) << "within its settle threshold";
}

TEST_F (ViewAnimationTest, FollowingAPositionTurnsTheDiscAndMovesTheCameraOrJumpsWithCtrl)
{
    driver.showGroove (pointsAtRadius (101, 0.1, 3.0), 44100.0);
    view.followPosition (0.0, 1.0);
    EXPECT_EQ (view.followedPosition, 0.0);
    // Point 1: 3.01 turns, radius 0.1001.
    EXPECT_NEAR (value (A::cameraOffset).target, 0.1001, 1e-7);
    EXPECT_NEAR (value (A::cameraOffset).auxiliary, 0.1001, 1e-7);
    // The product is formed in float and then widened, because at this size float rounding is
    // coarser than the 1e-9 allowed and a product in double would miss.
    EXPECT_NEAR (value (A::discRotation).target, (double) (3.01f * -3.1415927f * 2.0f) - 1.5707963705062866, 1e-9);
    EXPECT_NE (value (A::cameraOffset).current, value (A::cameraOffset).target) << "glides";

    ctrl = true;
    // The position equals the length, so the index must stay on the last of the 101 points: 0.1 +
    // 100 × 0.0001 = 0.11.
    view.followPosition (1.0, 1.0);
    EXPECT_NEAR (value (A::cameraOffset).target, 0.11, 1e-7) << "T = p: the last point";
    EXPECT_EQ (value (A::cameraOffset).current, value (A::cameraOffset).target) << "Ctrl jumps";
    EXPECT_EQ (value (A::discRotation).current, value (A::discRotation).target);
    EXPECT_TRUE (value (A::discRotation).pendingUpdate);

    // A length of 0 gives no usable ratio of position to length, so the first point is taken.
    view.followPosition (0.5, 0.0);
    EXPECT_NEAR (value (A::cameraOffset).target, 0.1, 1e-7) << "no length: the first point";
}

TEST_F (ViewAnimationTest, TheCameraStaysInTheRecordedAreaAndTheOverviewKeepsItsOffsetAtZero)
{
    // 0.2 m lies outside the recorded area and 0.01 m further down lies inside its inner end, so
    // both limits come into play. The limits are diameters in mm: 292.6 × 0.0005 = 0.1463 m as a
    // radius.
    driver.showGroove (pointsAtRadius (10, 0.2, 0.0), 44100.0);
    view.followPosition (0.3, 1.0);
    EXPECT_EQ (value (A::cameraOffset).target, (double) (float) (292.6 * 0.0005)) << "the outer limit";
    driver.showGroove (pointsAtRadius (10, 0.01, 0.0), 44100.0);
    view.followPosition (0.3, 1.0);
    EXPECT_EQ (value (A::cameraOffset).target, (double) (float) (106.4 * 0.0005)) << "the inner limit";

    driver.setDiscRadius (0.05f); // 320 px across: the whole disc in sight
    view.updateView (true, false);
    view.followPosition (0.5, 1.0);
    // The target of 0 keeps the disc centred while all of it is in sight; the followed radius goes
    // into auxiliary alone.
    EXPECT_EQ (value (A::cameraOffset).target, 0.0);
    EXPECT_GT (value (A::cameraOffset).auxiliary, 0.0) << "kept for the next close-up";
}

TEST_F (ViewAnimationTest, TheStatisticsModeFollowsRecordsAndTurnsByTheTime)
{
    driver.switchMode (false);
    std::vector<CoarseRecord> records (195, CoarseRecord { 0.1, 0, 0, 60e-6, 0, 40e-6 });
    // The last record gets a radius of its own, so that reaching it can be told from reaching any
    // of the others.
    records.back().radius = 0.09;
    driver.showCoarse (records);
    driver.setDiscRadius (0.15f);
    view.followPosition (1.0, 1.0);
    EXPECT_NEAR (value (A::cameraOffset).auxiliary, 0.09, 1e-7) << "T = p: the last record";
    // 1 s at 33 1/3 rpm is 5/9 of a turn.
    EXPECT_NEAR (value (A::discRotation).target, (double) ((float) (1.0 / 1.8) * -3.1415927f * 2.0f) - 1.5707963705062866, 1e-9);

    // Also leaves followedPosition at 0.0, which the check after the empty list relies on: the 0.5
    // passed there must not be stored.
    view.followPosition (0.0, 1.0);
    EXPECT_NEAR (value (A::cameraOffset).auxiliary, 0.1, 1e-7) << "position 0: record 0";

    driver.showCoarse ({});
    const int requests = view.getFrameRequestCount();
    view.followPosition (0.5, 1.0);
    EXPECT_EQ (view.getFrameRequestCount(), requests) << "no record: nothing changes, no frame";
    EXPECT_EQ (view.followedPosition, 0.0);
}

TEST_F (ViewAnimationTest, LightColoursBecomeTheUserLightsAndTintTheDiscAndSpindle)
{
    // As fractions the first colour is 1, 0.4 and 0.2, the factors seen in the expected values
    // below. Ambient and diffuse light also have a base value per channel, while the specular
    // green is the plain 0.4.
    view.setLightColours (juce::Colour (255, 102, 51), juce::Colour (0, 0, 255));
    const auto lighting = view.readInputs().lighting;
    const auto& first = lighting.lights[0];
    EXPECT_FLOAT_EQ (first.ambientColour[0], 0.35f);
    EXPECT_FLOAT_EQ (first.ambientColour[1], 0.34f * 0.4f);
    EXPECT_FLOAT_EQ (first.ambientColour[2], 0.33f * 0.2f);
    EXPECT_FLOAT_EQ (first.diffuseColour[1], 0.928f * 0.4f);
    EXPECT_FLOAT_EQ (first.diffuseColour[2], 0.8925f * 0.2f);
    EXPECT_FLOAT_EQ (first.specularColour[1], 0.4f);
    EXPECT_EQ (first.maxDistance, 1.5f);
    // The second light is pure blue, so its blue channel shows the base value undiminished.
    EXPECT_FLOAT_EQ (lighting.lights[1].diffuseColour[2], 0.8925f);
    EXPECT_EQ (lighting.lights[1].maxDistance, 1.5f);

    const auto& disc = lighting.materials[0];
    // The rim takes over the first light's ambient colour as it is, hence the exact comparison.
    // The spindle below does the same.
    EXPECT_EQ (disc.rimColour, first.ambientColour);
    EXPECT_EQ (disc.shininess, 64.0f);
    EXPECT_EQ (disc.reflectivity, 0.06f);
    EXPECT_EQ (disc.rimThreshold, 0.9f);
    EXPECT_EQ (disc.rimAmount, 0.1f);
    const auto& spindle = lighting.materials[2];
    EXPECT_EQ (spindle.rimColour, first.ambientColour);
    EXPECT_EQ (spindle.reflectivity, 0.65f);
    EXPECT_EQ (spindle.rimThreshold, 0.6f);
    EXPECT_EQ (spindle.rimAmount, 0.6f);
    // The spindle's own colour stays a neutral grey; the tint reaches it through the rim.
    EXPECT_EQ (spindle.diffuseColour, (std::array<float, 3> { 0.4f, 0.4f, 0.4f }));
}
