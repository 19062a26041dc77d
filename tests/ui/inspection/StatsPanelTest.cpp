/*
 * Exercises the statistics panel and the play head overlay. In the panel, values, validity flags
 * and hotspot times are plain fields that reach the labels and buttons when setMinField() or
 * setMaxField() runs; a button click then hands the stored times to the listeners. In the overlay,
 * a position comes from setPositionSec() or the mouse, moves the bar and may post a notification.
 * Clicks and notifications travel through the message queue, so those tests pump messages before
 * they look at the listeners.
 */
#include "core/MessagePump.h"
#include "support/GuiSnapshot.h"
#include "support/MouseEvents.h"
#include "support/RepaintProbe.h"
#include "ui/inspection/PlayHeadOverlay.h"
#include "ui/inspection/StatsPanel.h"

#include <gmock/gmock.h>

#include <limits>

namespace
{
// Upper limit for waits that end as soon as their condition holds, so only a failing test takes
// this long.
constexpr int pumpLimitMs = 2000;

struct PanelListener : StatsPanel::Listener
{
    std::vector<std::vector<double>> hotspots;
    int panelClicks = 0;
    // Runs inside the callback, after the times are stored, so a test can change the listener list
    // while the panel is still walking it.
    std::function<void()> duringCall;

    void hotspotButtonClicked (StatsPanel*, const std::vector<double>& times) override
    {
        hotspots.push_back (times);
        if (duringCall)
            duringCall();
    }
    void statsPanelClicked (StatsPanel*) override { ++panelClicks; }
};
} // namespace

TEST (StatsPanel, LayoutAtScalesOneAndTwo)
{
    // The max column mirrors the min column from the right edge: at width 300 its label starts at
    // 300 - 70 = 230 and its button at 230 - 14 = 216. At scale 2 and width 600 each number
    // doubles.
    const struct { float scale; int width; std::vector<juce::Rectangle<int>> bounds; } cases[] = {
        // "Min", icon, "Max", min value, min hotspot, max value, max hotspot
        { 1.0f, 300, { { 0, 0, 70, 28 }, { 117, 0, 74, 62 }, { 230, 0, 70, 28 }, { 0, 22, 70, 22 }, { 70, 25, 14, 18 },
                       { 230, 22, 70, 22 }, { 216, 25, 14, 18 } } },
        { 2.0f, 600, { { 0, 0, 140, 56 }, { 234, 0, 148, 124 }, { 460, 0, 140, 56 }, { 0, 44, 140, 44 }, { 140, 50, 28, 36 },
                       { 460, 44, 140, 44 }, { 432, 50, 28, 36 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        StatsPanel panel (2);
        panel.setScale (c.scale);
        panel.setSize (c.width, juce::roundToInt (62 * c.scale));
        const std::vector<juce::Rectangle<int>> actual { panel.minCaption.getBounds(), panel.icon.getBounds(),
                                                         panel.maxCaption.getBounds(), panel.minValueLabel.getBounds(),
                                                         panel.minHotspotButton.getBounds(), panel.maxValueLabel.getBounds(),
                                                         panel.maxHotspotButton.getBounds() };
        EXPECT_EQ (actual, c.bounds);
        EXPECT_EQ (panel.icon.getScale(), c.scale);
        EXPECT_EQ (panel.valueLookAndFeel.scale, c.scale);
        EXPECT_EQ (panel.hotspotLookAndFeel.scale, c.scale);
    }
}

TEST (StatsPanel, CaptionsAndValueTexts)
{
    StatsPanel excursion (2);
    EXPECT_EQ (excursion.minCaption.getText(), "Min");
    EXPECT_EQ (excursion.maxCaption.getText(), "Max");
    EXPECT_EQ (excursion.minCaption.findColour (juce::Label::textColourId), juce::Colour (0xff848484));
    EXPECT_EQ (excursion.minHotspotButton.getButtonText(), juce::String::charToString (0xf041));
    EXPECT_EQ (excursion.minValue, -99999.0f);

    excursion.setMinField();  // not valid: nothing is written
    EXPECT_TRUE (excursion.minValueLabel.getText().isEmpty());

    // Lengths are held in metres: 52.3e-6 reads 52.3 μm with one decimal, and 52.3 / 25.4 = 2.06
    // gives the mil text with two. The label is rewritten by setMinField(), so that runs again
    // after the switch to imperial.
    excursion.minValue = 52.3e-6f;
    excursion.minValueValid = true;
    excursion.setMinField();
    EXPECT_EQ (excursion.minValueLabel.getText(), juce::String::fromUTF8 ("52.3 μm"));
    excursion.imperial = true;
    excursion.setMinField();
    EXPECT_EQ (excursion.minValueLabel.getText(), "2.06 mil");

    // With constructor argument 4 the same fields hold a velocity in metres a second, so 0.315
    // reads 31.5 cm/s.
    StatsPanel velocity (4);
    velocity.maxValue = 0.315f;
    velocity.maxValueValid = true;
    velocity.setMaxField();
    EXPECT_EQ (velocity.maxValueLabel.getText(), "31.5 cm/s");
}

TEST (StatsPanel, HotspotButtonsShowWithAValueAndTimes)
{
    StatsPanel panel (2);
    panel.setSize (300, 62);
    // isVisible() reports the button's own flag, so the panel itself need not be visible here. A
    // button shows only while its value is valid and its list of times is not empty; either one
    // alone leaves it hidden.
    EXPECT_FALSE (panel.minHotspotButton.isVisible());
    EXPECT_FALSE (panel.maxHotspotButton.isVisible());

    panel.minHotspotTimes = { 3.5, 1.25 };
    panel.setMinField();
    EXPECT_FALSE (panel.minHotspotButton.isVisible()) << "times without a value";

    panel.minValue = 20.0e-6f;
    panel.minValueValid = true;
    panel.maxValue = 90.0e-6f;
    panel.maxValueValid = true;
    panel.setMinField();
    panel.setMaxField();
    EXPECT_TRUE (panel.minHotspotButton.isVisible());
    EXPECT_FALSE (panel.maxHotspotButton.isVisible()) << "a value without times";

    panel.maxHotspotTimes = { 7.0 };
    panel.setMaxField();
    EXPECT_TRUE (panel.maxHotspotButton.isVisible());
}

TEST (StatsPanel, HotspotButtonsSendTheirTimesAndPressesElsewhereAreNotTaken)
{
    StatsPanel panel (2);
    // getComponentAt() finds nothing in an invisible component, so without this the lookup of the
    // hotspot button below would fail.
    panel.setVisible (true);
    panel.setSize (300, 62);
    panel.minHotspotTimes = { 3.5, 1.25 };
    panel.maxHotspotTimes = { 7.0 };
    panel.minValue = 20.0e-6f;
    panel.maxValue = 90.0e-6f;
    panel.minValueValid = panel.maxValueValid = true;
    panel.setMinField();
    panel.setMaxField();

    PanelListener older, newer;
    panel.addListener (&older);
    panel.addListener (&newer);
    panel.addListener (&newer);  // once only
    std::vector<const PanelListener*> order;
    older.duringCall = [&] { order.push_back (&older); };
    // Removing itself from within the call tests that the walk still goes on to the older
    // listener, which is then the only one left for the second click.
    newer.duringCall = [&] { order.push_back (&newer); panel.removeListener (&newer); };

    panel.minHotspotButton.triggerClick();
    // triggerClick() only posts the click, so the result arrives while pumping. The wait is for
    // older because it is called last; once it has its times, both entries of order exist.
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return ! older.hotspots.empty(); }, pumpLimitMs));
    EXPECT_THAT (order, ::testing::ElementsAre (&newer, &older)) << "newest first; removing itself mid-walk is safe";
    EXPECT_EQ (older.hotspots.back(), (std::vector<double> { 3.5, 1.25 }));

    panel.maxHotspotButton.triggerClick();
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return older.hotspots.size() == 2; }, pumpLimitMs));
    EXPECT_EQ (older.hotspots.back(), (std::vector<double> { 7.0 }));

    // Presses over the labels, the icon and empty space reach neither the panel nor its children.
    for (const auto point : { juce::Point<int> (10, 10), juce::Point<int> (10, 30), juce::Point<int> (150, 20), juce::Point<int> (150, 55) })
    {
        // At scale 1, (10, 10) falls in the Min caption, (10, 30) in the min value and x 150 in
        // the icon's span of 117 to 191. A null result means that neither those children nor the
        // panel behind them take the press.
        auto* hit = panel.getComponentAt (point);
        EXPECT_TRUE (hit == nullptr) << point.toString() << " reached " << (hit != nullptr ? hit->getName() : juce::String());
    }
    EXPECT_EQ (panel.getComponentAt (panel.minHotspotButton.getBounds().getCentre()), &panel.minHotspotButton);

    // Calling the handler directly bypasses the hit test, which would not deliver a press at this
    // point.
    panel.mouseDown (testsupport::mouseEvent (panel, { 150.0f, 55.0f }));
    EXPECT_EQ (older.panelClicks, 1) << "a press that does reach the panel itself";
    panel.removeListener (&older);
}

//==============================================================================
namespace
{
struct OverlayListener : PlayHeadOverlay::Listener
{
    std::vector<std::pair<double, PositionOrigin>> moves;
    void playHeadOverlayMoved (double positionSec, PositionOrigin origin) override { moves.emplace_back (positionSec, origin); }
};

/** An overlay over a 201-pixel strip of a 60-second time line. */
struct Overlay201 : ::testing::Test
{
    Overlay201()
    {
        // JUCE ignores repaint() on an invisible component, so the repaint test depends on this.
        overlay.setVisible (true);
        // An odd width puts the middle of the time line inside a pixel: 30 of 60 s is x = 100.5,
        // so the bar's core is pixel 100 with one shadow pixel on either side.
        overlay.setSize (201, 40);
        overlay.length = 60.0;
        // length is a plain field, so the bar has to be brought up to date by hand after it
        // changes.
        overlay.refreshPlayHead();
        overlay.addListener (&listener);
    }

    PlayHeadOverlay overlay;
    OverlayListener listener;
};
} // namespace

TEST_F (Overlay201, BarAtHalfTheLength)
{
    overlay.setPositionSec (30.0, false, PositionOrigin::external);
    const auto image = testsupport::snapshot (overlay);
    EXPECT_TRUE (testsupport::pixelIs (image, 100, 20, juce::Colour (0xfffecb8f)));
    EXPECT_TRUE (testsupport::pixelIs (image, 99, 20, juce::Colour (0x30000000)));
    EXPECT_TRUE (testsupport::pixelIs (image, 101, 20, juce::Colour (0x30000000)));
    EXPECT_TRUE (testsupport::pixelIs (image, 98, 20, juce::Colours::transparentBlack));
    EXPECT_TRUE (testsupport::pixelIs (image, 102, 20, juce::Colours::transparentBlack));

    for (const auto scale : { 1.0f, 2.0f })
    {
        overlay.setScale (scale);
        EXPECT_EQ (overlay.getPlayHeadRectangle().getWidth(), 3.0f) << scale;
    }
}

TEST_F (Overlay201, DragsClampToTheTimeLine)
{
    // At zoom 2 the 201 pixels show 60 / 2 = 30 s from second 10, so x = 100.5 gives 15 + 10 = 25
    // s and the right edge gives 40 s.
    overlay.zoom = 2.0;
    overlay.viewStart = 10.0;
    const struct { float x; double expected; PositionOrigin origin; } cases[] = {
        { 100.5f, 100.5 / 201.0 * 30.0 + 10.0, PositionOrigin::mouseDown },
        { 201.0f, 40.0, PositionOrigin::mouseDrag },
    };
    for (const auto& c : cases)
    {
        const auto e = testsupport::mouseEvent (overlay, { c.x, 10.0f });
        c.origin == PositionOrigin::mouseDown ? overlay.mouseDown (e) : overlay.mouseDrag (e);
        EXPECT_DOUBLE_EQ (overlay.getPositionSec(), c.expected);
    }

    overlay.zoom = 1.0;
    overlay.viewStart = 0.0;
    overlay.mouseDrag (testsupport::mouseEvent (overlay, { -50.0f, 10.0f }));
    EXPECT_EQ (overlay.getPositionSec(), 0.0);
    // Without the clamp, x = 500 would mean 500 / 201 * 60 = 149 s.
    overlay.mouseDrag (testsupport::mouseEvent (overlay, { 500.0f, 10.0f }));
    EXPECT_EQ (overlay.getPositionSec(), 60.0);

    overlay.setPositionSec (std::numeric_limits<double>::quiet_NaN(), false, PositionOrigin::external);
    EXPECT_EQ (overlay.getPositionSec(), 0.0);

    // Starting from 20 rather than 0 tells an untouched position apart from one that fell back to
    // 0, as the not-a-number above did.
    overlay.setPositionSec (20.0, false, PositionOrigin::external);
    overlay.setSize (0, 40);
    overlay.mouseDown (testsupport::mouseEvent (overlay, { 0.0f, 10.0f }));
    EXPECT_EQ (overlay.getPositionSec(), 20.0) << "an overlay without width leaves the position";
}

TEST_F (Overlay201, RepaintsTheOldAndTheNewBarAndEverythingAfterAScaleChange)
{
    overlay.setPositionSec (30.0, false, PositionOrigin::external);
    auto& probe = testsupport::RepaintProbe::attach (overlay);

    overlay.setPositionSec (45.0, false, PositionOrigin::external);
    // 45 s is x = 150.75, so the new bar has its core on pixel 150 and starts at 149. The old area
    // comes first, then the new one, as two narrow areas and not their union.
    EXPECT_EQ (probe.areas, (std::vector<juce::Rectangle<int>> { { 99, 0, 3, 40 }, { 149, 0, 3, 40 } }));

    probe.clear();
    overlay.setScale (2.0f);
    overlay.refreshPlayHead();
    ASSERT_FALSE (probe.areas.empty());
    EXPECT_EQ (probe.areas.front(), overlay.getLocalBounds());

    // Without a time line there is nothing to draw or repaint.
    probe.clear();
    overlay.length = 0.0;
    overlay.refreshPlayHead();
    // The first call erases the bar that was still shown; the second finds none and must add no
    // further area.
    overlay.refreshPlayHead();
    EXPECT_EQ (probe.areas.size(), 1u) << "only the bar drawn before";
    overlay.setPositionSec (10.0, false, PositionOrigin::external);
    EXPECT_EQ (probe.areas.size(), 1u);
    // The probe is not used beyond this point, since JUCE deletes a component's cached image when
    // another is set.
    overlay.setCachedComponentImage (nullptr);
    const auto image = testsupport::snapshot (overlay);
    EXPECT_TRUE (testsupport::inkBox (image, image.getBounds(), juce::Colours::transparentBlack).isEmpty());
}

TEST_F (Overlay201, NotificationsCarryThePositionAtDelivery)
{
    overlay.setPositionSec (12.0, true, PositionOrigin::hotspot);
    overlay.setPositionSec (24.0, true, PositionOrigin::mouseDrag);
    EXPECT_TRUE (listener.moves.empty()) << "posted, not called";
    // Both messages are still queued when the position reaches 24, and each reads the position on
    // delivery. The first therefore reports 24 as well, but keeps the origin it was posted with.
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return listener.moves.size() == 2; }, pumpLimitMs));
    EXPECT_EQ (listener.moves[0], std::make_pair (24.0, PositionOrigin::hotspot));
    EXPECT_EQ (listener.moves[1], std::make_pair (24.0, PositionOrigin::mouseDrag));

    overlay.setPositionSec (6.0, false, PositionOrigin::external);
    messagepump::pumpFor (20);
    EXPECT_EQ (listener.moves.size(), 2u) << "a move that does not notify";
}

TEST (PlayHeadOverlay, DestroyedWhileItsNotificationIsQueued)
{
    // The listener outlives the overlay, so a late delivery would show up in moves. The inner
    // scope ends before messages are pumped, leaving the notification queued for an object that is
    // gone.
    OverlayListener listener;
    {
        PlayHeadOverlay overlay;
        overlay.setSize (100, 20);
        overlay.length = 10.0;
        overlay.addListener (&listener);
        overlay.setPositionSec (5.0, true, PositionOrigin::mouseDown);
    }
    messagepump::pumpFor (50);
    EXPECT_TRUE (listener.moves.empty());
}

TEST (PlayHeadOverlay, WheelGoesToItsTarget)
{
    struct WheelCounter : juce::Component
    {
        int wheels = 0;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    } target;

    PlayHeadOverlay overlay;
    overlay.setSize (100, 20);
    const auto notch = testsupport::wheelNotch (0.1f);
    // wheelTarget is still unset here and the event must be dropped: the count of 1 below comes
    // from the second event.
    overlay.mouseWheelMove (testsupport::mouseEvent (overlay, { 5.0f, 5.0f }), notch);
    overlay.wheelTarget = &target;
    overlay.mouseWheelMove (testsupport::mouseEvent (overlay, { 5.0f, 5.0f }), notch);
    EXPECT_EQ (target.wheels, 1);
}

TEST (StatsPanel, ContactSheet)
{
    testsupport::ContactSheet sheet ({ 1.0f, 1.5f, 2.0f });
    sheet.addRow ("velocity panel, both hotspots", [] (float scale)
    {
        StatsPanel panel (4);
        panel.icon.iconKind = 2;
        panel.setVisible (true);
        panel.setScale (scale);
        panel.setSize (juce::roundToInt (230 * scale), juce::roundToInt (62 * scale));
        panel.minValue = 0.042f;
        panel.maxValue = 0.315f;
        panel.minValueValid = panel.maxValueValid = true;
        panel.minHotspotTimes = { 1.0 };
        panel.maxHotspotTimes = { 2.0 };
        panel.setMinField();
        panel.setMaxField();
        return testsupport::paintedOn (panel, juce::Colour (0xff303030));
    });
    sheet.addRow ("play head at a third", [] (float scale)
    {
        PlayHeadOverlay overlay;
        overlay.setVisible (true);
        overlay.setScale (scale);
        overlay.setSize (juce::roundToInt (300 * scale), juce::roundToInt (40 * scale));
        overlay.length = 90.0;
        // 30 of 90 s puts the bar at x = 100 of 300 at scale 1.
        overlay.setPositionSec (30.0, false, PositionOrigin::external);
        return testsupport::paintedOn (overlay, juce::Colour (0xff8bb9e7).withAlpha (0.3f));
    });
    EXPECT_TRUE (sheet.write().existsAsFile());
}
