/*
 * Moves the play head of an inspection page and checks what follows: clamping, writes to the host
 * cursor, readouts, timed travel and view drags. Positions arrive in two ways: setPlayHeadSec
 * stands for a position from outside, while playHeadOverlay.setPositionSec with a mouse origin
 * stands for the user's own move, and only the second kind is expected to reach the host. settle()
 * lets a move arrive before its effects are checked. Page positions count seconds from the start
 * of the shown groove, whereas the time label and the host use project time, 100 s later in
 * SyncedPage. The fake REAPER's call record is shared between tests, so they reset it before
 * relying on it. Time does not pass by itself in the travel tests: they advance nowMs and call
 * timerCallback by hand.
 */
#include "lathe/CoarsePlacementModel.h"
#include "processor/TimeText.h"
#include "support/InspectionPageFixture.h"
#include "support/SyntheticMouse.h"
#include "framework/host/FakeReaper.h"

#include <gmock/gmock.h>

#include <cmath>

using testsupport::InspectionPageFixture;
using ::testing::ElementsAre;

namespace
{
constexpr double rate = 1000.0;  // points per second of the test grooves

/** `seconds` of groove at `rate` points a second, 60 μm wide, swinging ±`swing` metres around a
    radius that falls 100 μm per revolution at 33 1/3 rpm. */
GrooveBuffer::Buffer::Ptr grooveOf (double seconds, double swing = 10.0e-6)
{
    GrooveBuffer::Buffer::Ptr buffer = new GrooveBuffer::Buffer();
    const int n = (int) (seconds * rate);
    buffer->rate = rate;
    // fillCount, points and both level arrays must agree on n; 10 s at 1000 points a second gives
    // 10000 of each.
    buffer->fillCount = (std::uint64_t) n;
    buffer->points.resize ((size_t) n);
    buffer->lateralLevel.assign ((size_t) n, 0.0f);
    buffer->verticalLevel.assign ((size_t) n, 0.0f);
    for (int i = 0; i < n; ++i)
    {
        // One revolution at 33 1/3 rpm lasts 60 / 33.333 = 1.8 s, so point 1800 lies one turn in,
        // with its centre at 0.1399 m.
        const double turns = i / rate / 1.8, centre = 0.14 - 100.0e-6 * turns;
        const double offset = swing * std::sin (i * 0.3);
        // The edges carry the swing but the centre does not, so a test can recover the lateral
        // excursion as the midpoint of the edges minus the centre.
        buffer->points[(size_t) i] = { centre + offset - 30.0e-6, centre + offset + 30.0e-6, turns, centre };
    }
    return buffer;
}

/** The host positions the fake REAPER was moved to. */
std::vector<double> hostMoves()
{
    std::vector<double> moves;
    // Calls are recorded as text. rfind with start 0 matches only at the beginning, and
    // getDoubleValue reads the leading number after the first space, ignoring the words behind it.
    // The order of the calls is kept.
    for (const auto& call : FakeReaperState::get().calls)
        if (call.rfind ("SetEditCurPos ", 0) == 0)
            moves.push_back (juce::String (call).fromFirstOccurrenceOf (" ", false, false).getDoubleValue());
    return moves;
}

/** A page in the groove microscope with 10 s of groove starting at project time 100 s, in a
    host with REAPER's interface. */
struct SyncedPage : InspectionPageFixture
{
    SyncedPage()
    {
        // The record is cleared before the host is attached, so calls left by an earlier test
        // cannot count as moves of this one.
        FakeReaperState::get().reset();
        harness->getReaperConnection().attachVst3 (&host);
        driver.switchMode (true);
        driver.showGroove (grooveOf (10.0), 100.0);
        settle();
    }

    ~SyncedPage() { FakeReaperState::get().reset(); }

    /** Moves the play head as the page's own controls do, and lets the move arrive. */
    void pageMove (double seconds)
    {
        page.playHeadOverlay.setPositionSec (seconds, true, PositionOrigin::mouseDown);
        settle();
    }

    // As a member it is constructed before the constructor's body runs, which passes its address
    // to attachVst3.
    FakeHostApplication host { true };
};
} // namespace

TEST (InspectionPlayPosition, SetPlayHeadSecClampsToTheTimeLine)
{
    SyncedPage f;
    // Too large a value stops at the end of the 10 s groove, but NaN and infinity both go to 0, so
    // infinity is not treated as "past the end". NaN follows 12.0 so that the head has to move
    // from 10 back to 0.
    const struct
    {
        double seconds, expected;
    } cases[] = { { -3.0, 0.0 }, { 4.25, 4.25 }, { 12.0, 10.0 }, { std::nan (""), 0.0 }, { INFINITY, 0.0 } };
    for (const auto& c : cases)
    {
        f.page.setPlayHeadSec (0, c.seconds);
        f.settle();
        EXPECT_EQ (f.page.playHeadOverlay.getPositionSec(), c.expected) << c.seconds;
        // The label shows project time: position 4.25 reads as 104.25 s.
        EXPECT_EQ (f.page.positionTimeLabel.getText(), formatMinSecMs (100.0 + c.expected));
    }

    // Without a thumbnail the time line has length 0, which leaves 0 as the only valid position
    // for the requested 3.0.
    f.page.thumbnail.setThumbnail (nullptr);
    f.page.setPlayHeadSec (0, 3.0);
    EXPECT_EQ (f.page.playHeadOverlay.length, 0.0);
    EXPECT_EQ (f.page.playHeadOverlay.getPositionSec(), 0.0) << "no time line: at 0";
}

// A host move needs a page move, HostPlayHeadSync, the Write toggle and REAPER together. The first
// three are withheld one at a time here; the test after this one withholds REAPER.
TEST (InspectionPlayPosition, WriteMovesTheHostOnlyFromPageMovesWithSyncAndReaper)
{
    SyncedPage f;
    auto& sync = f.parameter (ParamIndex::HostPlayHeadSync);

    sync.setValue (1.0);
    f.page.grooveWriteButton.setToggleState (true, juce::dontSendNotification);
    f.page.setPlayHeadSec (0, 2.0);
    f.settle();
    EXPECT_TRUE (hostMoves().empty()) << "a position from outside is never written back";

    sync.setValue (0.0);
    f.pageMove (3.0);
    EXPECT_TRUE (hostMoves().empty()) << "HostPlayHeadSync off";

    sync.setValue (1.0);
    f.page.grooveWriteButton.setToggleState (false, juce::dontSendNotification);
    f.pageMove (3.5);
    EXPECT_TRUE (hostMoves().empty()) << "Write off";

    f.page.grooveWriteButton.setToggleState (true, juce::dontSendNotification);
    f.pageMove (4.0);
    // The record is not cleared between the steps, so a single element also proves that none of
    // the earlier moves got through late. The value is the groove's start plus the position, 100 +
    // 4.
    EXPECT_THAT (hostMoves(), ElementsAre (104.0));
    // REAPER's SetEditCurPos has flags for moving the view and for seeking playback; the recorded
    // call must end with both.
    EXPECT_THAT (FakeReaperState::get().calls.back(), ::testing::EndsWith ("view seek"));

    // Two revolutions of pre-roll at 45 rpm: the host trails by 2.6667 s; reading it back gives
    // the page's position again.
    f.parameter (ParamIndex::DiscSpeedRPM).setValue (1);
    f.page.preroll[1] = 2.0;
    f.pageMove (5.0);
    const double host = 105.0 - 2.0 * 60.0 / 45.0;
    EXPECT_NEAR (hostMoves().back(), host, 1.0e-3) << "as precise as the fake records it";
    EXPECT_NEAR (host, 102.3333, 1.0e-4);
    // Inverts the write: 102.3333 - 100 + 2.6667 = 5.0. If the two directions disagreed, the head
    // would drift each time the host's position was read back.
    f.page.setPlayHeadSec (0, host - f.page.inspectedStartSec + f.page.preroll[1] * 60.0 / f.page.discSpeedRpm());
    f.settle();
    EXPECT_NEAR (f.page.playHeadOverlay.getPositionSec(), 5.0, 1.0e-9);
    // The moves to 104 and 102.3333 are the only ones; reading the position back adds no third, so
    // page and host do not chase each other.
    EXPECT_EQ (hostMoves().size(), 2u);
}

TEST (InspectionPlayPosition, WriteNeverMovesAHostWithoutReaper)
{
    // The plain fixture is used because SyncedPage would attach a host with REAPER's interface.
    // Sync and Write are both on, so the absent interface is what keeps the call record empty.
    InspectionPageFixture f;
    FakeReaperState::get().reset();
    f.driver.showGroove (grooveOf (5.0), 0.0);
    f.parameter (ParamIndex::HostPlayHeadSync).setValue (1.0);
    f.page.grooveWriteButton.setToggleState (true, juce::dontSendNotification);
    f.page.playHeadOverlay.setPositionSec (2.0, true, PositionOrigin::mouseDrag);
    f.settle();
    EXPECT_EQ (f.page.playHeadOverlay.getPositionSec(), 2.0);
    EXPECT_TRUE (FakeReaperState::get().calls.empty());
}

TEST (InspectionPlayPosition, NavigationButtonsAndHotspots)
{
    SyncedPage f;
    auto& page = f.page;
    // Seconds per revolution, 1.8 at 33 1/3 rpm. A step back from 1.0 would land at -0.8 and a
    // step forward from 10.0 at 11.8, so both are held at the ends.
    const double turn = 60.0 / page.microscope.rpm;

    page.setPlayHeadSec (0, 1.0);
    f.click (page.revolutionEarlierButton);
    EXPECT_EQ (page.playHeadOverlay.getPositionSec(), 0.0) << "back from below one revolution: the start";
    f.click (page.revolutionLaterButton);
    EXPECT_NEAR (page.playHeadOverlay.getPositionSec(), turn, 1.0e-12);
    f.click (page.toEndButton);
    EXPECT_EQ (page.playHeadOverlay.getPositionSec(), 10.0);
    f.click (page.revolutionLaterButton);
    EXPECT_EQ (page.playHeadOverlay.getPositionSec(), 10.0) << "forward near the end: the end";
    f.click (page.toStartButton);
    EXPECT_EQ (page.playHeadOverlay.getPositionSec(), 0.0);

    // Deliberately unsorted: the clicks follow the list's own order, not time, and the fourth
    // click wraps round to the first entry.
    const std::vector<double> times { 2.5, 7.0, 4.0 };
    std::vector<double> visited;
    for (int i = 0; i < 4; ++i)
    {
        page.hotspotButtonClicked (&page.statsPanels[0], times);
        f.settle();
        visited.push_back (page.playHeadOverlay.getPositionSec());
    }
    EXPECT_THAT (visited, ElementsAre (2.5, 7.0, 4.0, 2.5));
    page.hotspotButtonClicked (&page.statsPanels[0], {});
    f.settle();
    EXPECT_EQ (page.playHeadOverlay.getPositionSec(), 2.5) << "an empty list moves nothing";
}

TEST (InspectionPlayPosition, GrooveValuesAtThePosition)
{
    SyncedPage f;
    auto& page = f.page;
    const auto& points = f.driver.snapshot->points;

    page.setPlayHeadSec (0, 1.0);
    f.settle();
    // Position 1.0 s at 1000 points a second is index 1000. That is less than the 1800 points of a
    // full turn, so there is no neighbouring groove to measure a land against yet.
    const auto& p = points[1000];
    EXPECT_EQ (page.statsPanels[1].currentValueText, page.statsPanels[1].formatValue ((float) (p.outerEdge - p.innerEdge)));
    EXPECT_EQ (page.statsPanels[0].currentValue, (float) std::abs ((p.innerEdge + p.outerEdge) / 2.0 - p.centre));
    EXPECT_EQ (page.statsPanels[3].currentValueText, "-") << "no land until a revolution lies before the position";
    EXPECT_FALSE (page.statsPanels[3].currentValueValid);
    EXPECT_EQ (page.cutterIllustration.grooveWidth, p.outerEdge - p.innerEdge);
    EXPECT_EQ (page.currentDiameter, 2.0 * p.centre);

    const auto turnPoints = (size_t) (rate * 60.0 / page.microscope.rpm);
    page.setPlayHeadSec (0, 2.0);
    f.settle();
    EXPECT_TRUE (page.statsPanels[3].currentValueValid);
    // The land is the gap to the groove one turn earlier: its inner edge minus the present outer
    // edge. With 100 μm between turns and a 60 μm groove this is 40 μm, changed by the swing at
    // the two points.
    EXPECT_EQ (page.statsPanels[3].currentValue, (float) (points[2000 - turnPoints].innerEdge - points[2000].outerEdge));

    // Before the first point and after the last the ends are used.
    page.updatePlayPosition (false, -1.0);
    EXPECT_EQ (page.currentDiameter, 2.0 * points.front().centre);
    page.updatePlayPosition (false, 99.0);
    EXPECT_EQ (page.currentDiameter, 2.0 * points.back().centre);

    // The labels take over the stored values on a timer tick, so the tick has to come before the
    // label checks.
    page.timerCallback();
    EXPECT_EQ (page.categoryValueLabels[1].getText(), page.statsPanels[1].currentValueText);
    // The last point lies 9.999 / 1.8 = 5.555 turns in, so its centre is 0.14 - 0.000556 =
    // 0.139444 m and the diameter 27.89 cm.
    EXPECT_EQ (page.currentDiameterLabel.getText(), "27.89 cm");
}

TEST (InspectionPlayPosition, WithoutDataEveryValueIsZeroAndTheDiametersWait)
{
    InspectionPageFixture f;
    f.page.updatePlayPosition (false, 1.0);
    EXPECT_EQ (f.page.statsPanels[0].currentValue, 0.0f);
    EXPECT_EQ (f.page.statsPanels[3].currentValueText, "-");
    f.page.timerCallback();
    for (auto* label : { &f.page.currentDiameterLabel, &f.page.startDiameterLabel, &f.page.endDiameterLabel })
        EXPECT_EQ (label->getText(), "...");
}

TEST (InspectionPlayPosition, DiscStatisticsValuesAndTheHistogramMarker)
{
    InspectionPageFixture f;
    CoarsePlacementModel model;
    model.recordCount = 400;
    model.records.resize (400);
    for (size_t i = 0; i < 400; ++i)
    {
        auto& r = model.records[i];
        r.radius = 0.14 - 1.0e-6 * (double) i;
        // The remainder varies the negative side from record to record while the positive side
        // stays at 8 μm. Record 195 has remainder 6 and so -30 μm, which makes it matter that the
        // panel takes the larger magnitude of the two sides.
        r.lateralMin = -5.0e-6 * (double) (i % 7);
        r.lateralMax = 8.0e-6;
        r.negHalfWidth = -30.0e-6 - 1.0e-8 * (double) i;
        r.velocity = 0.001 * (double) i;
    }
    f.driver.switchMode (false);
    // Setting the toggle without notification does not run the button's listeners, so the category
    // is selected by an explicit call once the data is shown.
    f.page.categoryButtons[2].setToggleState (true, juce::dontSendNotification);
    f.driver.showDiscStatistics (model, 100.0 / 3.0, 0.0);
    f.page.selectStatisticCategory (2);

    f.page.setPlayHeadSec (0, 1.0);
    f.settle();
    const auto& c = f.driver.records[195];
    EXPECT_EQ (f.page.statsPanels[2].currentValue, (float) c.velocity);
    EXPECT_EQ (f.page.statsPanels[0].currentValue, (float) std::max (std::abs (c.innerExcursion), std::abs (c.outerExcursion)));
    EXPECT_EQ (f.page.histogramMarker.position.target, (double) f.page.markerPosition ((float) c.velocity));
    EXPECT_GT (f.page.histogramMarker.position.target, 0.0);
    EXPECT_EQ (f.page.cutterIllustration.grooveWidth, 0.0) << "the cutter shows only the groove microscope";
}

TEST (InspectionPlayPosition, ShiftStartsATravelThatStopsPastItsTarget)
{
    SyncedPage f;
    auto& page = f.page;
    page.travelSpeedSlider.setValue (1.0);  // seconds per second

    f.shiftHeld = true;
    f.pageMove (2.0);
    ASSERT_TRUE (page.travelActive);
    EXPECT_EQ (page.travelTarget, 2.0);
    const double from = page.travelPosition;

    // nowMs has not moved since the travel began, so this tick adds no distance and `from` still
    // holds for the first step.
    page.timerCallback();  // the first tick only starts the clock
    EXPECT_TRUE (page.travelSpeedSlider.isVisible());
    std::vector<double> steps;
    // The limit of 20 ends the loop even if the travel never stops. Each pass adds 0.7 s of
    // groove; a start at 0, for example, gives 0.7, 1.4 and 2.1, where it stops.
    for (int i = 0; i < 20 && page.travelActive; ++i)
    {
        f.nowMs += 700.0;
        page.timerCallback();
        steps.push_back (page.travelPosition);
    }
    EXPECT_FALSE (page.travelActive);
    ASSERT_GE (steps.size(), 2u);
    EXPECT_NEAR (steps[0], from + 0.7, 1.0e-9);
    EXPECT_GT (steps.back(), 2.0) << "the last step passes the target";
    EXPECT_EQ (page.playHeadOverlay.getPositionSec(), steps.back()) << "and stops there";
    // The slider stays up when the travel ends and is hidden by the following tick.
    page.timerCallback();
    EXPECT_FALSE (page.travelSpeedSlider.isVisible());

    // With a sync toggle on, Shift does not start a travel.
    page.grooveReadButton.setToggleState (true, juce::dontSendNotification);
    f.pageMove (1.0);
    EXPECT_FALSE (page.travelActive);
}

TEST (InspectionPlayPosition, TimerTicksOnlyWhileThePageIsVisibleOrTravels)
{
    SyncedPage f;
    auto& page = f.page;
    EXPECT_FALSE (page.isTimerRunning()) << "a hidden page";

    // Stores the end position while the page is hidden; the label check below has no timerCallback
    // before it, so setVisible itself must refresh the text.
    page.updatePlayPosition (false, 99.0);
    page.setVisible (true);
    EXPECT_TRUE (page.isTimerRunning());
    EXPECT_EQ (page.currentDiameterLabel.getText(), "27.89 cm") << "a page made visible shows current readouts at once";
    page.setVisible (false);
    EXPECT_FALSE (page.isTimerRunning());

    // A travel goes on behind a hidden page; the timer ends with it.
    page.updatePlayPosition (false, 0.0);
    page.travelSpeedSlider.setValue (1.0);
    f.shiftHeld = true;
    f.pageMove (2.0);
    ASSERT_TRUE (page.travelActive);
    EXPECT_TRUE (page.isTimerRunning());
    const double from = page.travelPosition;
    f.nowMs += 700.0;
    page.timerCallback();
    EXPECT_NEAR (page.travelPosition, from + 0.7, 1.0e-9) << "the first step counts from the travel's start";
    for (int i = 0; i < 20 && page.travelActive; ++i)
    {
        f.nowMs += 700.0;
        page.timerCallback();
    }
    EXPECT_FALSE (page.travelActive);
    EXPECT_FALSE (page.isTimerRunning());
}

TEST (InspectionPlayPosition, ViewDragMovesByTheShownRevolutions)
{
    SyncedPage f;
    auto& page = f.page;
    auto& view = page.microscope;
    page.setPlayHeadSec (0, 3.0);
    f.settle();
    view.visibleAngleStart = 0.0f;
    view.visibleAngleEnd = juce::MathConstants<float>::pi;  // half a turn over the view's height
    page.dragY = 100;

    // The pointer goes from dragY = 100 to 579, a full view height. That height shows half a turn,
    // so the head moves 0.5 * 1.8 = 0.9 s. dragY then takes the new height, so that the next event
    // counts only its own distance.
    page.microscopeDragged (testsupport::mouseEventOn (view, { 10.0f, 100.0f + 479.0f }, {}, { 10.0f, 100.0f }));
    f.settle();
    EXPECT_NEAR (page.playHeadOverlay.getPositionSec(), 3.0 + 0.9, 1.0e-5) << "dragging down moves later";
    EXPECT_EQ (page.dragY, 579);

    view.visibleAngleEnd = NAN;
    page.microscopeDragged (testsupport::mouseEventOn (view, { 10.0f, 0.0f }, {}, { 10.0f, 100.0f }));
    f.settle();
    EXPECT_NEAR (page.playHeadOverlay.getPositionSec(), 3.9, 1.0e-5) << "no angle span: no move";
}

TEST (InspectionPlayPosition, TimerFollowsTheZoomAndDimsTheLightWhileTheDiscFits)
{
    InspectionPageFixture f;
    auto& page = f.page;
    page.microscope.setZoom (250.0f);
    // The zoom was changed on the microscope, not on the slider; the tick carries it over to the
    // slider.
    page.timerCallback();
    EXPECT_EQ (page.magnificationSlider.getValue(), 250.0);

    page.microscope.changeInputs ([] (ViewFrameInputs& in) { in.discRadius = 0.15f; });
    page.microscope.viewPixelsPerMm = 4.0f;  // 1200 mm across 600 pixels: the disc does not fit
    page.timerCallback();
    EXPECT_EQ (page.lightAngleSlider.getAlpha(), 1.0f);
    // A radius of 0.15 m is a disc 300 mm across, only 0.3 pixels at this scale, so it fits the
    // view and the light slider dims.
    page.microscope.viewPixelsPerMm = 0.001f;
    page.timerCallback();
    // JUCE keeps a component's alpha in eight bits, so 0.3 comes back rounded to a step of 1/255
    // and needs the tolerance.
    EXPECT_NEAR (page.lightAngleSlider.getAlpha(), 0.3f, 0.005f);
}
