/*
 * Checks how the view settings of the inspection page travel between stored texts and controls,
 * separately for the groove microscope and the disc statistics. Going in, a test writes texts into
 * the section of one mode, restores the page in that mode and reads the controls back as plain
 * values. Going out, it changes controls after a restore and looks at the texts saved when the
 * page is left or destroyed. The mode has to be set before the restore, because section, buttons
 * and pre-roll all depend on it.
 */
#include "framework/parameters/ParameterText.h"
#include "support/InspectionPageFixture.h"

#include <gmock/gmock.h>

using testsupport::InspectionPageFixture;

namespace
{
/** The controls the view settings set, as they stand. */
struct Restored
{
    float zoom;
    double angle;
    bool dolly;
    // The reticle and the mesh detail are combo box ids, where JUCE keeps 0 for "nothing
    // selected"; the light colour is an index that starts at 0.
    int reticle, lightColour, meshDetail;
    double lightAngle;
    bool wireframe, read, write, writeEnabled;
    double preroll;
    int category;  // -1: no category button on
};

// Copies the controls of the page's current mode. Read, write and pre-roll exist once per mode, so
// a page left in the wrong mode would report the other set.
Restored restoredOf (InspectionPage& page)
{
    const bool groove = page.microscopeMode;
    auto& read = groove ? page.grooveReadButton : page.discReadButton;
    auto& write = groove ? page.grooveWriteButton : page.discWriteButton;
    return { page.microscope.getZoom(), page.camAngleSlider.getValue(), page.dollyButton.getToggleState(),
             page.reticleCombo.getSelectedId(), page.lightIllustration.selectedChoice, page.meshDetailCombo.getSelectedId(),
             page.lightAngleSlider.getValue(), page.wireframeButton.getToggleState(), read.getToggleState(),
             write.getToggleState(), write.isEnabled(), page.preroll[groove ? 1 : 0], page.selectedCategory().value_or (-1) };
}

/** Restores the settings of one mode after writing `keys` into its section. */
Restored restoreWith (bool groove, std::initializer_list<std::pair<const char*, const char*>> keys)
{
    // The page lives only as long as this call, which is why the result is a struct of copies and
    // not of references.
    InspectionPageFixture f;
    for (const auto& [key, value] : keys)
        f.controller().setConfigValue (groove ? "microscopeView" : "discModelView", key, value);
    f.driver.switchMode (groove);
    f.page.restoreViewSettings();
    InspectionPageFixture::settle();  // the mesh detail arrives asynchronously
    return restoredOf (f.page);
}
} // namespace

TEST (InspectionViewSettings, FreshFileDefaultsInBothModes)
{
    const auto groove = restoreWith (true, {});
    EXPECT_EQ (groove.zoom, 32.0f);
    EXPECT_EQ (groove.angle, 90.0);
    EXPECT_TRUE (groove.dolly);
    EXPECT_EQ (groove.reticle, 1) << "Ruler";
    EXPECT_EQ (groove.lightAngle, 40.0);
    EXPECT_EQ (groove.lightColour, 0);
    EXPECT_FALSE (groove.wireframe);
    EXPECT_EQ (groove.meshDetail, 1);
    EXPECT_FALSE (groove.read);
    EXPECT_FALSE (groove.write);
    EXPECT_EQ (groove.preroll, 0.0);
    EXPECT_EQ (groove.category, 0);

    // Of the values checked here, the reticle and the read button differ from the microscope's. An
    // unusable "markers" text falls back to the same per-mode reticle, 1 or 2.
    const auto disc = restoreWith (false, {});
    EXPECT_EQ (disc.reticle, 2) << "Hair Cross";
    EXPECT_TRUE (disc.read);
    EXPECT_FALSE (disc.write);
    EXPECT_EQ (disc.category, 0);
}

TEST (InspectionViewSettings, StoredTextsAreOutsideInput)
{
    using Read = double (*) (const Restored&);
    // Lambdas without captures convert to plain function pointers, and widening each field to
    // double lets one table hold settings of different types.
    const Read zoom = [] (const Restored& r) { return (double) r.zoom; };
    const Read angle = [] (const Restored& r) { return r.angle; };
    const Read light = [] (const Restored& r) { return r.lightAngle; };
    const Read preroll = [] (const Restored& r) { return r.preroll; };
    const Read reticle = [] (const Restored& r) { return (double) r.reticle; };
    const Read mesh = [] (const Restored& r) { return (double) r.meshDetail; };
    const Read colours = [] (const Restored& r) { return (double) r.lightColour; };
    const Read category = [] (const Restored& r) { return (double) r.category; };
    // The rows tell clamping from falling back to the default. A finite zoom is clamped to
    // 10..16384, so "3" gives 10, while "nan" and "inf" give the default 32; "abc" gives 10, as a
    // zero would after clamping. The light colour clamps too, 7 to 2 and -1 to 0. Pre-roll,
    // reticle and mesh detail do not clamp: a pre-roll of 7 becomes 0 and a mesh detail of 6
    // becomes 1. Category 4 leaves no button on.
    const struct
    {
        bool groove;
        const char* key;
        const char* text;
        Read read;
        double expected;
    } rows[] = {
        { true, "viewZoom", "99999", zoom, 16384.0 },      { true, "viewZoom", "3", zoom, 10.0 },
        { true, "viewZoom", "nan", zoom, 32.0 },           { true, "viewZoom", "inf", zoom, 32.0 },
        { true, "viewZoom", "abc", zoom, 10.0 },           { true, "viewAngle", "45", angle, 45.0 },
        { true, "viewZoom", "1e300", zoom, 16384.0 },      { true, "viewZoom", "-1e300", zoom, 10.0 },
        { true, "viewAngle", "1e300", angle, 90.0 },
        { true, "viewAngle", "-inf", angle, 90.0 },        { true, "lightPos", "1e9", light, 90.0 },
        { true, "prerollGroove", "2", preroll, 2.0 },      { true, "prerollGroove", "7", preroll, 0.0 },
        { false, "prerollCoarse", "-1", preroll, 0.0 },    { true, "markers", "0", reticle, 1 },
        { false, "markers", "0", reticle, 2 },             { true, "markers", "9", reticle, 1 },
        { true, "markers", "3", reticle, 3 },              { true, "meshDetail", "0", mesh, 1 },
        { true, "meshDetail", "6", mesh, 1 },              { true, "meshDetail", "5", mesh, 5 },
        { true, "lightColour", "7", colours, 2 },          { true, "lightColour", "-1", colours, 0 },
        { true, "heatMapMode", "2", category, 2 },         { true, "heatMapMode", "4", category, -1 },
        { false, "heatMapMode", "x", category, 0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.key) + "=" + row.text + (row.groove ? " (microscope)" : " (disc)"));
        EXPECT_EQ (row.read (restoreWith (row.groove, { { row.key, row.text } })), row.expected);
    }

    // Both buttons are stored as on, so the pair shows that only the write button is held back.
    const auto write = restoreWith (true, { { "writeGroove", "1" }, { "readGroove", "1" } });
    EXPECT_TRUE (write.read);
    EXPECT_FALSE (write.write) << "no transport control without REAPER";
    EXPECT_FALSE (write.writeEnabled);
    EXPECT_FALSE (restoreWith (true, { { "viewMagMode", "1.0" } }).dolly) << "only the exact text 1";
}

TEST (InspectionViewSettings, RestoreReachesTheViewAndClearsTheCutterTrail)
{
    InspectionPageFixture f;
    for (const auto& [key, value] : { std::pair { "viewZoom", "500" }, { "viewAngle", "30" }, { "viewMagMode", "1" },
                                      { "markers", "2" }, { "lightColour", "2" }, { "wireframe", "1" }, { "heatMapMode", "3" } })
        f.controller().setConfigValue ("microscopeView", key, value);

    auto& cutter = f.page.cutterIllustration;
    {
        // Paints the trail first, so that the transparent pixel checked at the end proves a
        // clearing and not just an image nobody drew on. The inner scope ends the Graphics, and
        // with it the drawing, before the restore.
        juce::Graphics g (const_cast<juce::Image&> (cutter.getTrail()));
        g.fillAll (juce::Colours::red);
    }
    f.page.restoreViewSettings();

    const auto inputs = f.page.microscope.readInputs();
    EXPECT_EQ (inputs.zoom, 500.0f);
    EXPECT_EQ (inputs.magnificationMode, 1);
    // The stored 30 degrees arrive as a tilt of -60 degrees, about -1.047 rad. Comparing the
    // target keeps the check independent of how far the animation has run.
    EXPECT_NEAR (inputs.animation[ViewAnimation::cameraTilt].target, -60.0 * juce::MathConstants<double>::pi / 180.0, 1.0e-6);
    EXPECT_EQ (f.page.microscope.reticleMode, 2);
    EXPECT_TRUE (inputs.wireframe);
    // Only the red component is compared: 0x6d is 109, and 109 / 255 is about 0.427.
    EXPECT_FLOAT_EQ (inputs.lighting.lights[0].specularColour[0], juce::Colour (0xff6db0f1).getFloatRed()) << "Blue";
    EXPECT_TRUE (f.page.categoryButtons[3].getToggleState());
    // Category 3 is land; besides its button being on, its panel must have been put into the
    // container.
    EXPECT_EQ (f.page.statsPanels[3].getParentComponent(), &f.page.statsPanelContainer);
    EXPECT_TRUE (f.page.viewSettingsRestored);
    EXPECT_EQ (cutter.getTrail().getPixelAt (10, 10).getAlpha(), 0) << "the trail is cleared";
}

TEST (InspectionViewSettings, SavedOnLeavingAndOnDestructionAfterARestore)
{
    InspectionPageFixture f;
    {
        f.driver.switchMode (false);
        f.page.restoreViewSettings();
        // The saved text keeps six significant digits, so this zoom would come back as 1234.57.
        f.page.microscope.setZoom (1234.5678f);
        f.click (f.page.backToLatheButton);
        EXPECT_EQ (f.config ("discModelView", "viewZoom"), "1234.57");
        EXPECT_EQ (f.config ("discModelView", "markers"), "2");
        EXPECT_EQ (f.config ("discModelView", "viewMagMode"), "1");
        EXPECT_EQ (f.config ("discModelView", "viewAngle"), "90");
        EXPECT_EQ (f.config ("discModelView", "heatMapMode"), "0");
        for (const char* key : { "lightColour", "lightPos", "wireframe", "meshDetail" })
            EXPECT_EQ (f.config ("discModelView", key), "") << key << " is no setting of the disc statistics";

    }
    {
        // A second page on the same controller, so its saved texts can be read through the
        // fixture. It never switches mode and saves to the microscope's section; its destructor
        // runs at the end of this scope, before the texts are checked.
        InspectionPage page (&f.controller(), &f.harness.processor());
        page.setBounds (0, 0, 1088, 660);
        page.restoreViewSettings();
        // No listener hears of these two changes, so the save has to take the values from the
        // controls themselves.
        page.lightAngleSlider.setValue (62.5, juce::dontSendNotification);
        page.meshDetailCombo.setSelectedId (3, juce::dontSendNotification);
    }
    {
        EXPECT_EQ (f.config ("microscopeView", "lightPos"), "62.5");
        EXPECT_EQ (f.config ("microscopeView", "meshDetail"), "3");
        // Settings nobody touched after the restore are written as well, with their defaults.
        EXPECT_EQ (f.config ("microscopeView", "viewZoom"), "32");
        EXPECT_EQ (f.config ("microscopeView", "wireframe"), "0");
        EXPECT_EQ (f.config ("microscopeView", "lightColour"), "0");
    }
}

// Six significant digits without trailing zeros, as printf's %g gives: 16384 stays whole, while
// 1234567 has seven digits and turns to exponent form, losing its last digit.
TEST (InspectionViewSettings, NumberTexts)
{
    EXPECT_EQ (ParameterText::formatGeneral (32.0), "32");
    EXPECT_EQ (ParameterText::formatGeneral (1234.5678), "1234.57");
    EXPECT_EQ (ParameterText::formatGeneral (16384.0), "16384");
    EXPECT_EQ (ParameterText::formatGeneral (0.001), "0.001");
    EXPECT_EQ (ParameterText::formatGeneral (1234567.0), "1.23457e+06");
}
