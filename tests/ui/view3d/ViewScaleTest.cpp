// The 3D view's scale and its choice between overview and close-up, through updateView with
// the display fixed at 96 dpi.
#include "support/MicroscopeDriver.h"
#include "ui/framework/DisplayMetrics.h"
#include "ui/view3d/ViewScale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

class ViewScaleTest : public ::testing::Test
{
protected:
    ViewScaleTest() { view.setSize (400, 300); }

    // Returns a copy, so it has to be called again after each updateView to see the new targets.
    ViewAnimation animation() const { return view.readInputs().animation; }

    // The order of these members matters: JUCE is initialised and the display override is in place
    // before the view is built, and both outlast it because members are destroyed in reverse
    // order.
    juce::ScopedJuceInitialiser_GUI gui;
    displaymetrics::ScopedOverride display { { 96.0, 1.0 } };
    MicroscopeComponent view;
    testsupport::MicroscopeDriver driver { view };
};
} // namespace

TEST (DisplayMetrics, PixelsPerMillimetreFollowDpiAndScaleAndAreZeroWithoutADisplay)
{
    EXPECT_FLOAT_EQ ((DisplayMetrics { 96.0, 1.0 }.pixelsPerMm()), 96.0f / 25.4f);
    // The scale divides the density: 110.13 dpi at scale 2 leaves 55.065 pixels per inch, or about
    // 2.168 per mm.
    EXPECT_FLOAT_EQ ((DisplayMetrics { 110.13, 2.0 }.pixelsPerMm()), 110.13f / 50.8f);
    EXPECT_EQ ((DisplayMetrics { 0.0, 1.0 }.pixelsPerMm()), 0.0f);
    EXPECT_EQ ((DisplayMetrics { 96.0, 0.0 }.pixelsPerMm()), 0.0f);
}

TEST_F (ViewScaleTest, ACloseUpTakesTheRequestedTargetsAndTheScaleOfItsZoom)
{
    // At 3.2 px per mm this disc, 0.3 m across, takes 960 px of the 400 available, which makes it
    // a close-up.
    driver.setDiscRadius (0.15f);
    view.changeInputs ([] (ViewFrameInputs& in) {
        // The auxiliary field holds the value wanted in a close-up. updateView copies it into
        // target there, while the overview sets a target of its own and leaves auxiliary alone.
        in.animation[ViewAnimation::cameraOffset].auxiliary = 0.12;
        in.animation[ViewAnimation::lightAzimuth].auxiliary = 33.0;
    });
    view.updateView (false, false);

    // 400 px over 4 / 32 m: 3.2 px per mm of disc against 3.7795 on the screen.
    EXPECT_FLOAT_EQ (view.displayPixelsPerMm, 96.0f / 25.4f);
    EXPECT_FLOAT_EQ (view.viewPixelsPerMm, 3.2f);
    // About 0.847: the disc appears somewhat smaller than life.
    EXPECT_FLOAT_EQ (view.getMagnification(), 3.2f / (96.0f / 25.4f));
    const auto a = animation();
    EXPECT_DOUBLE_EQ (a[ViewAnimation::cameraOffset].target, 0.12);
    EXPECT_DOUBLE_EQ (a[ViewAnimation::lightAzimuth].target, 33.0);
    EXPECT_DOUBLE_EQ (a[ViewAnimation::spareValue].target, 0.0);
    EXPECT_DOUBLE_EQ (a[ViewAnimation::lightElevation].target, 0.46);
}

TEST_F (ViewScaleTest, TheWholeDiscInSightOrTheStatisticsModeIsTheOverview)
{
    driver.setDiscRadius (0.05f); // 320 px across at zoom 32: fits into 400
    view.changeInputs ([] (ViewFrameInputs& in) {
        in.animation[ViewAnimation::cameraOffset].auxiliary = 0.12;
        // Given a value of its own so that it can be recognised below: in the overview,
        // spareValue's target takes the current tilt, whereas a close-up sets it to zero.
        in.animation[ViewAnimation::cameraTilt].current = -0.3;
    });
    view.updateView (false, false);
    auto a = animation();
    EXPECT_DOUBLE_EQ (a[ViewAnimation::cameraOffset].target, 0.0);
    EXPECT_DOUBLE_EQ (a[ViewAnimation::lightAzimuth].target, 95.0);
    EXPECT_DOUBLE_EQ (a[ViewAnimation::spareValue].target, -0.3);
    EXPECT_DOUBLE_EQ (a[ViewAnimation::lightElevation].target, 1.2);
    EXPECT_DOUBLE_EQ (a[ViewAnimation::cameraOffset].auxiliary, 0.12) << "kept for the next close-up";
    EXPECT_EQ (view.lodStep, 1);

    // The large disc again, which alone would give a close-up, so only the change of mode can
    // bring about the overview.
    driver.setDiscRadius (0.15f);
    driver.switchMode (false);
    view.updateView (false, false);
    EXPECT_DOUBLE_EQ (animation()[ViewAnimation::lightAzimuth].target, 95.0);
}

TEST_F (ViewScaleTest, TheVisibleAngleSpanFollowsTheCameraAndIsHalfATurnAcrossTheCentre)
{
    driver.setDiscRadius (0.15f);
    view.changeInputs ([] (ViewFrameInputs& in) { in.animation[ViewAnimation::cameraOffset].current = 0.15; });
    view.updateView (false, false);
    // Visible 0.2 m by 0.365625 m: the centre line at x = 0.15 from y = -0.1828 to +0.1828.
    EXPECT_NEAR (view.visibleAngleStart, std::atan2 (0.15f, 0.1828125f), 1e-6);
    // Both angles count from the y axis, as x goes first into atan2: about 0.687 at the start and
    // 2.454 at the end, mirror images about the x axis.
    EXPECT_NEAR (view.visibleAngleEnd, pi - std::atan2 (0.15f, 0.1828125f), 1e-6);

    // The visible width of 0.2 m now runs from -0.05 to 0.15 and takes in the disc's centre; at
    // offset 0.15 it ran from 0.05 to 0.25 and missed it.
    view.changeInputs ([] (ViewFrameInputs& in) { in.animation[ViewAnimation::cameraOffset].current = 0.05; });
    view.updateView (false, false);
    EXPECT_EQ (view.visibleAngleStart, 0.0f);
    EXPECT_EQ (view.visibleAngleEnd, pi);
}

TEST (ViewScale, SizesAndTheAutomaticStepFromTheZoom)
{
    ViewScaleInputs in;
    in.width = 400;
    in.height = 300;
    in.discRadius = 0.3f; // a close-up at every zoom
    in.displayPixelsPerMm = 96.0f / 25.4f;
    in.zoom = 32.0f;
    const auto scale = computeViewScale (in);
    EXPECT_FLOAT_EQ (scale.visibleWidth, 0.2f);
    EXPECT_FLOAT_EQ (scale.visibleHeight, 0.365625f);
    EXPECT_FALSE (scale.overview);

    // The expected steps equal 16384 / zoom cut to a whole number, and not rounded: zoom 9830.4
    // gives 1.67 and so 1, zoom 700 gives 23.4 and so 23.
    const struct { float zoom; int step; } steps[] = { { 10.0f, 1638 }, { 9830.4f, 1 }, { 16384.0f, 1 }, { 700.0f, 23 } };
    for (const auto& expected : steps)
    {
        in.zoom = expected.zoom;
        EXPECT_EQ (computeViewScale (in).automaticStep, expected.step) << "zoom " << expected.zoom;
    }
    // The same zoom gave step 1638 in the close-up, so the step of 1 below comes from the overview
    // and not from the zoom.
    in.zoom = 10.0f;
    in.discRadius = 0.15f; // 300 px of 400: the overview
    EXPECT_TRUE (computeViewScale (in).overview);
    EXPECT_EQ (computeViewScale (in).automaticStep, 1);
}

TEST (ViewScale, NoWidthHeightOrDisplaySizeGivesZerosNotNaNs)
{
    // Each round sets just one of the three inputs to zero, and that alone must bring
    // magnification and both visible sizes to zero.
    for (const auto& [width, height, perMm] : { std::tuple { 0, 300, 3.78f }, std::tuple { 400, 0, 3.78f }, std::tuple { 400, 300, 0.0f } })
    {
        ViewScaleInputs in;
        in.width = width;
        in.height = height;
        in.displayPixelsPerMm = perMm;
        in.discRadius = 0.15f;
        // Puts the camera beside the centre, so the angles are tested apart from the plain half
        // turn that a span across the centre gives.
        in.cameraOffset = 0.1;
        const auto scale = computeViewScale (in);
        EXPECT_EQ (scale.magnification, 0.0f);
        EXPECT_EQ (scale.visibleWidth, 0.0f);
        EXPECT_EQ (scale.visibleHeight, 0.0f);
        EXPECT_TRUE (std::isfinite (scale.visibleAngleStart) && std::isfinite (scale.visibleAngleEnd));
        EXPECT_TRUE (std::isfinite (scale.viewPixelsPerMm));
    }
}
