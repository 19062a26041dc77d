/*
 * Checks when a scalable component repeats its layout, how a composite passes a scale to its
 * parts, and how a view derives its content area and range span. The fixtures count calls to
 * resized(), so a test can tell a skipped layout from a repeated one right after setScale returns.
 */
#include "ui/theme/ScalableComp.h"

#include <gtest/gtest.h>

namespace
{
struct CountingComp : ScalableComp
{
    int layouts = 0;
    void resized() override { ++layouts; }
};

/** A composite following the convention: look-and-feels first, then children, then itself. */
struct Composite : ScalableComp
{
    ScalableLookAndFeel lookAndFeel;
    CountingComp child;
    int layouts = 0;

    using ScalableComp::setScale;
    // Overriding one overload hides the base's others, so the using-declaration is what keeps
    // setScale (float, bool) callable on a Composite.
    void setScale (float newScale) override
    {
        lookAndFeel.scale = newScale;
        child.setScale (newScale);
        // Must come last: a changed scale runs resized() within this call, and that already
        // compares the child's scale with the new one.
        ScalableComp::setScale (newScale);
    }
    void resized() override
    {
        ++layouts;
        EXPECT_EQ (child.getScale(), scale) << "children know the scale before the parent lays out";
    }
};
} // namespace

TEST (ScalableComp, LaysOutOncePerChangeOrWhenForced)
{
    CountingComp comp;
    EXPECT_EQ (comp.getScale(), 1.0f);

    comp.setScale (1.25f);
    comp.setScale (1.25f);
    EXPECT_EQ (comp.layouts, 1);
    EXPECT_EQ (comp.getScale(), 1.25f);

    comp.setScale (1.25f, false);
    EXPECT_EQ (comp.layouts, 1);
    comp.setScale (1.25f, true);
    EXPECT_EQ (comp.layouts, 2);

    // A NaN equals nothing, itself included: every NaN counts as a change.
    comp.setScale (std::numeric_limits<float>::quiet_NaN());
    comp.setScale (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (comp.layouts, 4);
}

TEST (ScalableComp, CompositeHandsTheScaleDownEvenWhenItsOwnIsUnchanged)
{
    Composite composite;
    composite.lookAndFeel.scale = 2.0f;
    composite.child.setScale (2.0f);

    // The composite starts at 1.0, so its own layout is skipped while both parts still go from 2.0
    // to 1.0.
    composite.setScale (1.0f);
    EXPECT_EQ (composite.lookAndFeel.scale, 1.0f);
    EXPECT_EQ (composite.child.getScale(), 1.0f);
    EXPECT_EQ (composite.layouts, 0);

    composite.setScale (1.5f);
    EXPECT_EQ (composite.lookAndFeel.scale, 1.5f);
    EXPECT_EQ (composite.layouts, 1);

    // The forcing overload re-runs only the composite's own layout.
    const auto childLayouts = composite.child.layouts;
    composite.setScale (1.5f, true);
    EXPECT_EQ (composite.layouts, 2);
    EXPECT_EQ (composite.child.layouts, childLayouts);
}

TEST (ScalableView, ContentAreaIsTheBoundsLessTheMarginsEvenWhenNegative)
{
    ScalableView view;
    EXPECT_EQ (view.getRangeMinimum(), -40.0f);
    EXPECT_EQ (view.getRangeSpan(), 40.0f);
    view.setRange (-30.1f, 18.0f);
    EXPECT_FLOAT_EQ (view.getRangeSpan(), 48.1f);

    view.setMargins (2.0f, 3.0f, 4.0f, 5.0f);
    view.setBounds (0, 0, 20, 40);
    // Margins run left, top, right, bottom: 20 - 2 - 4 = 14 wide and 40 - 3 - 5 = 32 high.
    EXPECT_EQ (view.getContentArea(), juce::Rectangle<float> (2.0f, 3.0f, 14.0f, 32.0f));

    view.setMargins (15.0f, 30.0f, 10.0f, 20.0f);
    view.resized();
    // Not clamped at zero: 20 - 15 - 10 = -5, and 40 - 30 - 20 = -10 below.
    EXPECT_EQ (view.getContentArea().getWidth(), -5.0f);
    EXPECT_EQ (view.getContentArea().getHeight(), -10.0f);
}
