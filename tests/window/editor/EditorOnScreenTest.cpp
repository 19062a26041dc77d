// The main editor as the X display shows it (the server's pixels, not a component's own
// painting): a scale change in a host's window with the pointer left alone, a changed value and
// mode drawn from the kept pictures as a fresh painting draws them, a label's kept text
// following its parameter there and back, a button's kept background following its state, a
// ruler marker moving over its knob, and the groove microscope from the moment it opens, before
// and after the 3D view's first frame.
#include "core/MessagePump.h"
#include "processor/ParameterTable.h"
#include "support/GuiSnapshot.h"
#include "support/RepaintProbe.h"
#include "ui/theme/LookAndFeelVariants.h"
#include "window/ActiveWindow.h"
#include "window/GlTestView.h"
#include "window/ScreenGrab.h"
#include "window/editor/ScriptedEditorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
using testsupport::EditorTest;
using Editor = ZemOrvaneTwAudioProcessorEditor;

const int waitLimitMs = testsupport::glWaitMs (20000);

/** Shows `editor` in a window of its own at the screen's top left; true once it shows. */
bool showInOwnWindow (juce::Component& editor)
{
    editor.setTopLeftPosition (0, 0);
    editor.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor.setVisible (true);
    return messagepump::pumpUntil ([&] { return editor.isShowing(); }, waitLimitMs);
}

/** The share of pixels of `a` within `tolerance` per channel of the pixel at the same place in
    `b` (both the same size). */
double shareAlike (const juce::Image& a, const juce::Image& b, int tolerance)
{
    if (a.getBounds() != b.getBounds() || a.getBounds().isEmpty())
        return 0.0;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    int alike = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto c = pa.getPixelColour (x, y), d = pb.getPixelColour (x, y);
            alike += std::abs (c.getRed() - d.getRed()) <= tolerance && std::abs (c.getGreen() - d.getGreen()) <= tolerance
                             && std::abs (c.getBlue() - d.getBlue()) <= tolerance
                         ? 1
                         : 0;
        }
    return (double) alike / (double) (a.getWidth() * a.getHeight());
}

/** The share of the screen over `part` alike to a painting of the editor in which `part` has
    `freshLook`: a look of the same kind as its own that has kept no picture yet, so draws
    everything itself. */
double screenAlikeWithFreshLook (juce::Component& editor, juce::Component& part, juce::LookAndFeel& freshLook, const char* name)
{
    const auto area = editor.getLocalArea (&part, part.getLocalBounds());
    const auto onScreen = testsupport::grabScreen (area + editor.getScreenPosition());
    auto* kept = &part.getLookAndFeel();
    part.setLookAndFeel (&freshLook);
    const auto painted = testsupport::snapshot (editor).getClippedImage (area).convertedToFormat (juce::Image::RGB);
    part.setLookAndFeel (kept);
    testsupport::writeArtefact (onScreen, "editor-on-screen", name);
    return shareAlike (onScreen, painted, 2);
}

/** A groove of 4 s at 1000 points per second, 33 1/3 rpm, about 60 um wide, whose levels hold
    four noise bursts over a slow bass sweep, all well below level 1 (150 um), as real programmes
    are. */
GrooveBuffer::Buffer::Ptr grooveWithBursts()
{
    constexpr std::size_t n = 4000;
    GrooveBuffer::Buffer::Ptr snapshot = new GrooveBuffer::Buffer();
    snapshot->rate = 1000.0;
    snapshot->rpm = 100.0 / 3.0;
    snapshot->fillCount = n;
    snapshot->lastPosition = 10'000;
    snapshot->lateralLevel.resize (n);
    snapshot->verticalLevel.resize (n);
    juce::Random random (7);
    for (std::size_t i = 0; i < n; ++i)
    {
        const double t = (double) i / 1000.0;
        const bool burst = std::fmod (t, 1.0) > 0.4 && std::fmod (t, 1.0) < 0.6;
        const double sweep = 0.01 * std::sin (2.0 * juce::MathConstants<double>::pi * (2.0 + 3.0 * t) * t);
        const double noise = burst ? 0.05 * (2.0 * random.nextDouble() - 1.0) : 0.0;
        snapshot->lateralLevel[i] = (float) (sweep + noise);
        snapshot->verticalLevel[i] = (float) (0.5 * noise - 0.3 * sweep);
        const double radius = 0.14 - 2e-7 * (double) i;
        const double excursion = 150e-6 * snapshot->lateralLevel[i];
        snapshot->points.push_back (GroovePoint { radius + excursion - 30e-6, radius + excursion + 30e-6, t * snapshot->rpm / 60.0, radius });
    }
    return snapshot;
}
} // namespace

TEST_F (EditorTest, AScaleChangeInAHostsWindowIsDrawnWholeWithoutThePointerMoving)
{
    Editor editor (processor);
    juce::DocumentWindow window ("host", juce::Colours::white, juce::DocumentWindow::closeButton, true);
    window.setUsingNativeTitleBar (false);
    window.setContentNonOwned (&editor, true);
    window.setTopLeftPosition (0, 0);
    window.setVisible (true);
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return editor.isShowing(); }, waitLimitMs));
    // The picture below is the editor itself, without the curtain over its first frames (a
    // loaded machine may take longer than the frames' intervals to get past them).
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return ! editor.isCurtainShown(); }, waitLimitMs));
    messagepump::pumpFor (500);

    // Chosen from the context menu; nothing moves the pointer afterwards.
    editor.handleStateMenuResult (QuorvaneEditor::scale150, &editor);
    ASSERT_EQ (editor.getWidth(), 1644);
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return editor.getScreenBounds().getWidth() == 1644 && window.getContentComponent() == &editor
                                                      && window.getWidth() >= 1644; },
                                         waitLimitMs));

    // The part of the enlarged editor that the screen holds. A slow machine (or a sanitizer) may
    // take a while to paint it; a window that is never painted whole fails at the limit.
    const auto editorArea = editor.getScreenBounds();
    const auto visible = editorArea.getIntersection (juce::Desktop::getInstance().getDisplays().getTotalBounds (true));
    ASSERT_GT (visible.getHeight(), 900);
    const auto painted = testsupport::snapshot (editor)
                             .getClippedImage (visible.translated (-editorArea.getX(), -editorArea.getY()))
                             .convertedToFormat (juce::Image::RGB);
    const auto limit = juce::Time::getMillisecondCounter() + (juce::uint32) waitLimitMs;
    juce::Image onScreen;
    do
    {
        // The window manager's answer to the new size may wait in Xlib's queue after a round trip,
        // with no other traffic on this display to wake JUCE's loop for it.
        testsupport::handleWaitingXEvents();
        messagepump::pumpFor (250);
        onScreen = testsupport::grabScreen (visible);
    } while (! (onScreen.isValid() && shareAlike (onScreen, painted, 8) > 0.97) && juce::Time::getMillisecondCounter() < limit);
    ASSERT_TRUE (onScreen.isValid()) << "the display could not be read";
    testsupport::writeArtefact (onScreen, "editor-on-screen", "scale-150-without-pointer-movement");
    EXPECT_GT (shareAlike (onScreen, painted, 8), 0.97) << "the screen does not show the whole editor";

    window.clearContentComponent();
}

TEST_F (EditorTest, ChangedValuesAndModesReachTheScreenAsAFreshPaintingDrawsThem)
{
    // The editor's own frame thread runs; the parameters change as a host changes them.
    Editor editor (processor);
    ASSERT_TRUE (showInOwnWindow (editor));
    messagepump::pumpFor (1000);

    // The share of the screen over `part` that the editor painted with the part's kept picture
    // dropped shows alike.
    const auto screenMatchesFreshPainting = [&] (juce::Component& part, const char* name)
    {
        const auto area = editor.getLocalArea (&part, part.getLocalBounds());
        const auto onScreen = testsupport::grabScreen (area + editor.getScreenPosition());
        const bool buffered = part.getCachedComponentImage() != nullptr;
        part.setBufferedToImage (false);
        const auto fresh = testsupport::snapshot (editor).getClippedImage (area).convertedToFormat (juce::Image::RGB);
        part.setBufferedToImage (buffered);
        testsupport::writeArtefact (onScreen, "editor-on-screen", name);
        return shareAlike (onScreen, fresh, 2);
    };

    auto& trim = editor.inputTrimSlider;
    const auto before = testsupport::grabScreen (trim.getScreenBounds());
    parameter (ParamIndex::InputTrim).setNormalisedValue (0.9f);
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return std::abs (trim.getValue() - 0.9) < 1.0e-6; }, waitLimitMs));
    messagepump::pumpFor (500);
    EXPECT_LT (shareAlike (testsupport::grabScreen (trim.getScreenBounds()), before, 2), 0.99) << "the new value is not shown";
    EXPECT_GT (screenMatchesFreshPainting (trim, "trim-at-new-value"), 0.999);

    // The processor-only mode: a smaller editor on another picture.
    parameter (ParamIndex::ProcessorOnly).setValue (1.0);
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return editor.getWidth() == Editor::processorOnlyWidth; }, waitLimitMs));
    messagepump::pumpFor (1000);
    EXPECT_GT (screenMatchesFreshPainting (editor.pageBackground, "processor-only-mode"), 0.999);
}

TEST_F (EditorTest, ALabelsKeptTextFollowsItsParameterBackAndForth)
{
    // The editor's own frame thread runs; the host moves the manual disc position, whose value
    // label is kept as a picture once it has been painted twice alike.
    parameter (ParamIndex::HostPlayHeadSync).setValue (0.0);
    Editor editor (processor);
    ASSERT_TRUE (showInOwnWindow (editor));
    auto& label = editor.fixedPositionLabel;
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return label.isShowing(); }, waitLimitMs));
    messagepump::pumpFor (1000);

    // The label's text as the screen shows it, against a painting with a look of the same kind
    // that has kept nothing yet, so draws the glyphs themselves.
    const auto screenShowsTextAsDrawnAfresh = [&] (const char* name)
    {
        LookAndFeelLargeLabel fresh;
        fresh.scale = dynamic_cast<ScalableLookAndFeel&> (label.getLookAndFeel()).scale;
        return screenAlikeWithFreshLook (editor, label, fresh, name);
    };
    const auto showPosition = [&] (float position, const char* text)
    {
        parameter (ParamIndex::HostPlayheadDiscPos).setNormalisedValue (position);
        const bool shown = messagepump::pumpUntil ([&] { return label.getText() == text; }, waitLimitMs);
        label.repaint(); // painted again with the same text: now from its kept picture
        messagepump::pumpFor (300);
        return shown;
    };

    ASSERT_TRUE (showPosition (0.25f, "25.0 %"));
    const auto first = testsupport::grabScreen (label.getScreenBounds());
    EXPECT_GT (screenShowsTextAsDrawnAfresh ("kept-label-first-text"), 0.999);
    ASSERT_TRUE (showPosition (0.75f, "75.0 %"));
    EXPECT_LT (shareAlike (testsupport::grabScreen (label.getScreenBounds()), first, 2), 0.99) << "the new text is not shown";
    EXPECT_GT (screenShowsTextAsDrawnAfresh ("kept-label-second-text"), 0.999);
    ASSERT_TRUE (showPosition (0.25f, "25.0 %")); // the first text's picture again
    EXPECT_GT (shareAlike (testsupport::grabScreen (label.getScreenBounds()), first, 2), 0.999);
    EXPECT_GT (screenShowsTextAsDrawnAfresh ("kept-label-first-text-again"), 0.999);
}

TEST_F (EditorTest, AButtonsKeptBackgroundFollowsItsStateBackAndForth)
{
    // The editor's own frame thread runs; the host switches the excursion limiter on and off,
    // and its button, repainted alike, draws its background from a kept picture.
    parameter (ParamIndex::ExcursionActive).setValue (0.0);
    Editor editor (processor);
    ASSERT_TRUE (showInOwnWindow (editor));
    auto& button = editor.excursionActiveButton;
    messagepump::pumpFor (1000);

    // The button as the screen shows it, against a painting with a look of the same kind that
    // has kept nothing yet, so draws the background and its shadows itself.
    const auto screenShowsButtonAsDrawnAfresh = [&] (const char* name)
    {
        LookAndFeelCustom fresh;
        fresh.scale = dynamic_cast<LookAndFeelCustom&> (button.getLookAndFeel()).scale;
        return screenAlikeWithFreshLook (editor, button, fresh, name);
    };
    const auto switchTo = [&] (bool on)
    {
        parameter (ParamIndex::ExcursionActive).setValue (on ? 1.0 : 0.0);
        const bool shown = messagepump::pumpUntil ([&] { return button.getToggleState() == on; }, waitLimitMs);
        for (int i = 0; i < 2; ++i) // painted again alike: from then on from its kept picture
        {
            button.repaint();
            messagepump::pumpFor (300);
        }
        return shown;
    };

    ASSERT_TRUE (switchTo (false));
    const auto off = testsupport::grabScreen (button.getScreenBounds());
    EXPECT_GT (screenShowsButtonAsDrawnAfresh ("kept-button-off"), 0.999);
    ASSERT_TRUE (switchTo (true));
    EXPECT_LT (shareAlike (testsupport::grabScreen (button.getScreenBounds()), off, 2), 0.99) << "the new state is not shown";
    EXPECT_GT (screenShowsButtonAsDrawnAfresh ("kept-button-on"), 0.999);
    ASSERT_TRUE (switchTo (false)); // the first state's picture again
    EXPECT_GT (shareAlike (testsupport::grabScreen (button.getScreenBounds()), off, 2), 0.999);
    EXPECT_GT (screenShowsButtonAsDrawnAfresh ("kept-button-off-again"), 0.999);
    EXPECT_GT (dynamic_cast<LookAndFeelCustom&> (button.getLookAndFeel()).getKeptButtonCount(), 0u) << "nothing was kept";
}

TEST_F (EditorTest, AMovingRulerMarkerIsRedrawnWhereItWasAndWhereItIsAndNowhereElse)
{
    // The editor's own frame thread runs; the processor reports the manual position moving
    // inwards, and the velocity limiter's ruler marks the groove's speed there.
    parameter (ParamIndex::HostPlayHeadSync).setValue (0.0);
    parameter (ParamIndex::VelocityActive).setValue (1.0);
    processor.queryTable[21] = 0.14;
    Editor editor (processor);
    ASSERT_TRUE (showInOwnWindow (editor));
    auto& knob = editor.velocityLimitSlider;
    auto& ruler = knob.rotaryRuler;
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return ruler.marker > 0.0f; }, waitLimitMs));
    messagepump::pumpFor (500);
    auto& probe = testsupport::RepaintProbe::attach (ruler, true);

    const auto screenMatchesFreshPainting = [&] (const char* name)
    {
        const auto area = editor.getLocalArea (&knob, knob.getLocalBounds());
        const auto onScreen = testsupport::grabScreen (area + editor.getScreenPosition());
        const auto fresh = testsupport::snapshot (editor).getClippedImage (area).convertedToFormat (juce::Image::RGB);
        testsupport::writeArtefact (onScreen, "editor-on-screen", name);
        return shareAlike (onScreen, fresh, 2);
    };
    EXPECT_GT (screenMatchesFreshPainting ("ruler-marker-outside"), 0.999);

    const auto before = ruler.markerShape().getBounds();
    const float markerBefore = ruler.marker;
    probe.clear();
    processor.queryTable[21] = 0.07;
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return ruler.marker != markerBefore; }, waitLimitMs));
    messagepump::pumpFor (500);
    const auto after = ruler.markerShape().getBounds();
    ASSERT_FALSE (before.intersects (after)) << "the marker has not moved far enough to tell its places apart";

    // Only the wedge's two places are repainted (as far as they lie on the ruler), not the knob
    // under the whole ruler.
    ASSERT_FALSE (probe.areas.empty());
    EXPECT_EQ (probe.wholeRepaints, 0);
    const auto onRuler = [&] (juce::Rectangle<float> place) { return place.getSmallestIntegerContainer().getIntersection (ruler.getLocalBounds()); };
    const auto holds = [&] (juce::Rectangle<float> place)
    { return std::any_of (probe.areas.begin(), probe.areas.end(), [&] (auto area) { return area.contains (onRuler (place)); }); };
    EXPECT_TRUE (holds (before)) << "the old place is not repainted";
    EXPECT_TRUE (holds (after)) << "the new place is not repainted";
    for (const auto& area : probe.areas)
        EXPECT_LT (area.getWidth() * area.getHeight(), ruler.getWidth() * ruler.getHeight() / 16) << area.toString();
    // Nothing of the wedge stays behind at its old place.
    EXPECT_GT (screenMatchesFreshPainting ("ruler-marker-inside"), 0.999);
}

TEST_F (EditorTest, TheMicroscopeOpensOnItsOwnBackgroundAndReadsTheGrooveAtItsPosition)
{
    processor.queryTable[3] = juce::var (grooveWithBursts().get());
    Editor editor (processor);
    auto& page = editor.inspectionPage;
    std::atomic<int> framesDrawn { 0 };
    page.microscope.clockMs = [&framesDrawn] {
        ++framesDrawn;
        return juce::Time::getMillisecondCounterHiRes();
    };
    editor.setTopLeftPosition (40, 40);
    editor.addToDesktop (0);
    editor.setVisible (true);
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return editor.isShowing(); }, waitLimitMs));
    messagepump::pumpFor (500);

    const auto viewArea = [&] { return page.microscope.getScreenBounds(); };
    const auto lathePage = testsupport::grabScreen (viewArea());
    ASSERT_TRUE (lathePage.isValid()) << "the display could not be read";

    // From the opening until the first frame of the 3D view the lathe page never shows there.
    // The message thread may wait while the view starts, so the screen is read on a thread of
    // its own meanwhile.
    struct Grab
    {
        juce::Image statistics, view;
    };
    std::vector<Grab> grabs;
    std::atomic<bool> grabbing { true };
    const auto statisticsArea = page.statsPanelContainer.getScreenBounds();
    const auto viewOnScreen = viewArea();
    const auto statisticsBefore = testsupport::grabScreen (statisticsArea);
    std::thread grabber ([&] {
        while (grabbing)
        {
            grabs.push_back ({ testsupport::grabScreen (statisticsArea), testsupport::grabScreen (viewOnScreen) });
            juce::Thread::sleep (50);
        }
    });
    editor.buttonClicked (&editor.microscopeButton);
    ASSERT_TRUE (page.isVisible());
    const bool drawn = messagepump::pumpUntil ([&] { return page.microscope.areTexturesLoaded() && framesDrawn.load() > 1; }, waitLimitMs);
    // A view that starts at once leaves few pictures of the opening: the grabs go on for a
    // second of the running view, so that there are always enough to judge.
    if (drawn)
        messagepump::pumpFor (1000);
    grabbing = false;
    grabber.join();
    if (! drawn)
        FAIL() << "the 3D view did not draw";

    // Once the page's own drawing is on the screen, the view's area shows the view's background.
    int pageShown = 0, lathePageInView = 0;
    for (const auto& grab : grabs)
    {
        if (pageShown == 0 && shareAlike (grab.statistics, statisticsBefore, 2) > 0.5)
            continue;
        if (++pageShown == 2)
            testsupport::writeArtefact (grab.view, "editor-on-screen", "microscope-view-on-opening");
        lathePageInView += shareAlike (grab.view, lathePage, 2) > 0.9 ? 1 : 0;
    }
    // The window JUCE gives the view holds its parent's old pixels until the view's thread has
    // cleared it: a moment (one picture at most), not the seconds its programs take to compile.
    EXPECT_GT (pageShown, 10);
    EXPECT_LE (lathePageInView, 1) << "the lathe page showed through the 3D view in " << lathePageInView << " of " << pageShown
                                   << " pictures";

    // The readouts read the groove at the opening position (its start), never the softened end.
    const auto& width = page.statsPanels[(std::size_t) StatisticCategory::width];
    const auto& velocity = page.statsPanels[(std::size_t) StatisticCategory::velocity];
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return width.currentValueValid; }, waitLimitMs));
    EXPECT_NEAR (width.currentValue, 60e-6f, 1e-7f);
    EXPECT_GT (velocity.currentValue, 0.0f);
    messagepump::pumpFor (300);
    testsupport::writeArtefact (testsupport::grabScreen (editor.getScreenBounds()), "editor-on-screen", "microscope-first-frame");
    testsupport::writeArtefact (testsupport::snapshot (page.thumbnail), "editor-on-screen", "waveform-strip-with-bursts");

    editor.backToLatheRequested();
    editor.removeFromDesktop();
}
