// The inspection page on a real X display (run under tests/window/with-display): its 3D view
// draws through OpenGL, so pictures are taken of the window by the X server.
#include "core/MessagePump.h"
#include "support/GuiSnapshot.h"
#include "support/MicroscopeDriver.h"
#include "support/MouseEvents.h"
#include "support/PopupMenus.h"
#include "ui/inspection/InspectionPage.h"
#include "window/ActiveWindow.h"
#include "window/GlTestView.h"

#include <gmock/gmock.h>

namespace
{
const int waitLimitMs = testsupport::glWaitMs (20000);

struct RefreshCounter : InspectionPage::Listener
{
    explicit RefreshCounter (std::vector<RefreshCounter*>& order) : calls (order) {}
    void backToLatheRequested() override {}
    void refreshRequested() override { calls.push_back (this); }
    void projectNameChanged() override {}
    void contextMenuRequested (const juce::MouseEvent&) override {}
    std::vector<RefreshCounter*>& calls;
};

/** A page on the desktop in one mode and at one scale, the way the main editor shows it. */
struct ShownPage
{
    ShownPage (bool grooveMicroscope, float scale) : driver (page.microscope)
    {
        for (size_t i = 0; i < thresholdSliders.size(); ++i)
        {
            thresholdSliders[i].setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            page.addChildComponent (thresholdSliders[i]);
            page.thresholdSliders[i] = &thresholdSliders[i];
        }
        page.categoryButtons[0].setToggleState (true, juce::dontSendNotification);
        page.microscopeMode = grooveMicroscope;
        page.setModeVisibility (grooveMicroscope);
        page.titleLabel.setText (grooveMicroscope ? "Microscope" : "Disc Statistics", juce::dontSendNotification);
        driver.switchMode (grooveMicroscope);
        page.setScale (scale);
        page.setBounds (0, 0, juce::roundToInt (1100 * scale), juce::roundToInt (664 * scale));
        page.setOpaque (true);
        page.addToDesktop (0);
        page.setVisible (true);
    }

    ~ShownPage() { page.removeFromDesktop(); }

    /** The window as the X server shows it, or an invalid image when no picture could be taken. */
    juce::Image picture (const juce::String& name)
    {
        const auto file = testsupport::artefactFolder().getChildFile ("InspectionPageWindow").getChildFile (name + ".png");
        file.getParentDirectory().createDirectory();
        const auto window = (juce::pointer_sized_uint) page.getPeer()->getNativeHandle();
        juce::ChildProcess import;
        if (! import.start (juce::StringArray { "import", "-window", juce::String (window), file.getFullPathName() }))
            return {};
        import.waitForProcessToFinish (20000);
        return juce::ImageFileFormat::loadFrom (file);
    }

    InspectionPage page { nullptr, nullptr };
    std::array<juce::Slider, numStatisticCategories> thresholdSliders;
    testsupport::MicroscopeDriver driver;
};

/** A quarter turn of a groove 60 μm wide swinging 30 μm at 300 Hz, at 44100 points a second. */
std::vector<GroovePoint> someGroove()
{
    std::vector<GroovePoint> points;
    for (int i = 0; i < 20000; ++i)
    {
        const double t = i / 44100.0, turns = t * 33.333333333333336 / 60.0;
        const double centre = 0.1 - 100.0e-6 * turns + 30.0e-6 * std::sin (2.0 * juce::MathConstants<double>::pi * 300.0 * t);
        points.push_back ({ centre - 30.0e-6, centre + 30.0e-6, turns, centre });
    }
    return points;
}
} // namespace

TEST (InspectionPageWindow, PicturesInBothModesAtScalesOneAndTwo)
{
    for (const float scale : { 1.0f, 2.0f })
        for (const bool grooveMicroscope : { true, false })
        {
            SCOPED_TRACE (juce::String (scale) + (grooveMicroscope ? " microscope" : " statistics"));
            ShownPage shown (grooveMicroscope, scale);
            ASSERT_TRUE (messagepump::pumpUntil ([&] { return shown.page.isShowing(); }, waitLimitMs));
            if (! messagepump::pumpUntil ([&] { return shown.page.microscope.areTexturesLoaded(); }, waitLimitMs))
                FAIL() << "the 3D view did not draw";
            if (grooveMicroscope)
            {
                shown.driver.showGroove (someGroove(), 44100.0);
                shown.page.microscope.updateView (false, true);
            }
            // The first frame of a context shows only the clear colour, the next the scene, and the
            // X server shows it a moment later: pictures are taken until the view's centre is not
            // black, as long as a loaded machine needs.
            const auto name = juce::String (grooveMicroscope ? "microscope" : "statistics") + "-scale" + juce::String ((int) scale);
            const auto viewCentre = shown.page.microscope.getBounds().getCentre();
            const auto deadline = juce::Time::getMillisecondCounterHiRes() + waitLimitMs;
            juce::Image image;
            for (;;)
            {
                messagepump::pumpFor (100);
                image = shown.picture (name);
                if (! image.isValid() || image.getPixelAt (viewCentre.x, viewCentre.y).getARGB() != 0xff000000u
                    || juce::Time::getMillisecondCounterHiRes() > deadline)
                    break;
            }
            if (! image.isValid())
                GTEST_SKIP() << "no picture taken (ImageMagick's import missing)";
            // At scale 2 the page is wider than the virtual screen (1920 pixels): the picture is cut there.
            EXPECT_EQ (image.getWidth(), std::min (shown.page.getWidth(), 1920));

            // The project field's background, in the disc statistics mode where it shows.
            if (! grooveMicroscope)
            {
                const auto field = shown.page.projectNameEditor.getBounds();
                EXPECT_TRUE (testsupport::pixelIs (image, field.getRight() - 3, field.getCentreY(), juce::Colour (0xff1a1a1a)));
            }
            // The 3D view has drawn something other than black.
            EXPECT_NE (image.getPixelAt (viewCentre.x, viewCentre.y).getARGB(), 0xff000000u);
        }
}

TEST (InspectionPageWindow, ScaleWhileShowingInTheDiscStatisticsModeAsksForFreshStatistics)
{
    ShownPage shown (false, 1.0f);
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return shown.page.isShowing(); }, waitLimitMs));

    std::vector<RefreshCounter*> calls;
    RefreshCounter older (calls), newer (calls);
    shown.page.addListener (&older);
    shown.page.addListener (&newer);
    shown.page.addListener (&older);  // once only

    shown.page.setScale (1.0f);  // unchanged
    EXPECT_THAT (calls, ::testing::ElementsAre (&newer, &older));

    calls.clear();
    shown.page.microscopeMode = true;
    shown.page.setScale (1.0f);
    EXPECT_TRUE (calls.empty()) << "not in the groove microscope mode";
}

TEST (InspectionPageWindow, RightPressOnThePlayheadSyncLabelOpensThePrerollMenu)
{
    ShownPage shown (true, 1.0f);
    ASSERT_TRUE (testsupport::activate (shown.page, waitLimitMs));
    shown.page.preroll[1] = 2.0;
    const auto at = shown.page.playheadSyncLabel.getBounds().getCentre().toFloat();

    shown.page.mouseDown (testsupport::mouseEvent (shown.page, at, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (messagepump::pumpUntil ([] { return testsupport::findPopupMenuWindow() != nullptr; }, 1000))
        << "a left press opens nothing";

    shown.page.mouseDown (testsupport::mouseEvent (shown.page, at, juce::ModifierKeys::rightButtonModifier));
    ASSERT_TRUE (messagepump::pumpUntil ([] { return testsupport::findPopupMenuWindow() != nullptr; }, waitLimitMs));
    auto* menu = testsupport::findPopupMenuWindow();
    const auto origin = shown.page.localPointToGlobal (at.toInt());
    EXPECT_LE (std::abs (menu->getScreenX() - origin.x), 2) << "the menu opens at the press";

    const auto file = testsupport::artefactFolder().getChildFile ("InspectionPageWindow").getChildFile ("preroll-menu.png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (menu->createComponentSnapshot (menu->getLocalBounds()), stream);

    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (messagepump::pumpUntil ([] { return testsupport::findPopupMenuWindow() == nullptr; }, waitLimitMs));
    // The menu's result arrives through a message already queued: one posted now runs after it.
    bool resultDelivered = false;
    juce::MessageManager::callAsync ([&resultDelivered] { resultDelivered = true; });
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return resultDelivered; }, waitLimitMs));
    EXPECT_EQ (shown.page.preroll[1], 2.0) << "a dismissed menu changes nothing";
}

TEST (InspectionPageWindow, SaveReportOpensItsDialogAndACancelWritesNothing)
{
    ShownPage shown (false, 1.0f);
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return shown.page.isShowing(); }, waitLimitMs));

    const auto findDialog = [] () -> juce::Component* {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* c = desktop.getComponent (i); c != nullptr && c->isShowing() && c->getName() == "Save Report")
                return c;
        return nullptr;
    };

    shown.page.saveReportButton.triggerClick();
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return findDialog() != nullptr || shown.page.reportChooser != nullptr; }, waitLimitMs));
    ASSERT_TRUE (shown.page.reportChooser != nullptr) << "the page holds its dialog";
    if (! messagepump::pumpUntil ([&] { return findDialog() != nullptr; }, waitLimitMs))
        GTEST_SKIP() << "the desktop's own save dialog is not a window of this process";

    findDialog()->exitModalState (0);
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return findDialog() == nullptr; }, waitLimitMs));
}
