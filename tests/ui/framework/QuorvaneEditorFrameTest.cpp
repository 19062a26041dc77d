// The editor base's frame callback, frames driven by the test (the frame thread stopped).
#include "core/MessagePump.h"
#include "framework/config/ConfigXml.h"
#include "processor/ParameterTable.h"
#include "support/EditorFixture.h"
#include "support/FakeHelpDesktop.h"
#include "support/GuiSnapshot.h"
#include "support/LockHeldElsewhere.h"
#include "ui/widgets/BetterSlider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace
{
using testsupport::EditorFixture;

/** The wall clock of the frames' time checks. */
std::atomic<juce::int64> clockMs { 1'800'000'000'000 };
// The value carries over from one test to the next and one test moves it on, so a test must work
// with differences from the current reading, not with fixed times.
juce::int64 readClock() { return clockMs.load(); }

// Stands in for a product editor. Its overrides only record what a frame asks for, so a recorded
// scale neither resizes the editor nor is written to the configuration.
struct FrameProbe : testsupport::EditorMembers
{
    using EditorMembers::millisecondClock;
    using EditorMembers::mouseSettingsChanged;
    using EditorMembers::registeredSliders;
    using EditorMembers::updateAvailable;

    explicit FrameProbe (QuorvaneAudioProcessor& p) : EditorMembers (p)
    {
        // With the frame thread running, frames would come between those the test counts, and
        // checks tied to frame 4, 30 or 100 would no longer hold.
        timerThread.stop();
        millisecondClock = &readClock;
        // The recording setUIScale() never sizes the editor, so it gets the size of scale 1.0
        // here; without one there would be nothing to lay out or to take a picture of.
        setSize (400, 328);
    }

    std::vector<float> scales;
    std::vector<std::array<int, 3>> mouseSettings;
    int updateChecks = 0, helpRegistrations = 0;

    void setUIScale (float s) override { scales.push_back (s); }
    void applyMouseSettings (int mode, int sensitivity, int increment) override { mouseSettings.push_back ({ mode, sensitivity, increment }); }
    void startUpdateCheck() override { ++updateChecks; }
    void registerHelpRegions (DynamicHelpOverlay*) override { ++helpRegistrations; }

    // Runs the callback on the calling thread, one frame after the other, so everything a frame
    // does directly is done when this returns.
    void frames (int count)
    {
        for (int i = 0; i < count; ++i)
            frameCallback();
    }
};

// Takes the value in the setting's own units and normalises it for the setter. The tests call it
// before they build the editor, so the first frame already meets the new value.
void setGlobal (QuorvaneAudioProcessor& processor, int index, double value)
{
    auto& setting = processor.getGlobalSettings().getParameter (index);
    setting.setNormalisedValue (setting.valueToNormalised (value), true, Parameter::valueChange);
}
} // namespace

TEST (QuorvaneEditorFrame, CurtainCoversTwoFramesHalfTheThirdAndGoesAtTheFourth)
{
    EditorFixture f;
    FrameProbe editor (f.processor);
    // A point that is not black once uncovered. The toolbar's empty parts are black themselves and
    // could not show whether the curtain is there.
    const juce::Point<int> onCopyButton = editor.copyAToBButton.getBounds().getCentre();
    const auto colourAt = [&] { return testsupport::snapshot (editor).getPixelAt (onCopyButton.x, onCopyButton.y); };

    editor.frames (2);
    EXPECT_EQ (editor.curtain.getParentComponent(), &editor);
    EXPECT_EQ (editor.curtain.getAlpha(), 1.0f);
    const auto black = testsupport::snapshot (editor);
    testsupport::writeArtefact (black, {}, "frame2-black");
    EXPECT_TRUE (testsupport::pixelIs (black, onCopyButton.x, onCopyButton.y, juce::Colours::black));

    editor.frames (1);
    // Half has no exact 8-bit form: 128 / 255 is about 0.502, which is 0.002 off and within the
    // tolerance of one step (0.0039).
    EXPECT_NEAR (editor.curtain.getAlpha(), 0.5f, 1.0f / 255.0f); // kept as 8 bits
    const auto half = testsupport::snapshot (editor);
    testsupport::writeArtefact (half, {}, "frame3-half");

    editor.frames (1);
    EXPECT_EQ (editor.curtain.getParentComponent(), nullptr);
    const auto toolbar = testsupport::snapshot (editor);
    testsupport::writeArtefact (toolbar, {}, "frame4-toolbar");

    // Half covered: halfway between black and the uncovered button.
    const auto bare = toolbar.getPixelAt (onCopyButton.x, onCopyButton.y);
    // Guards the next check: with a black button, the halfway colour would be black too, and a
    // curtain still fully opaque would pass.
    EXPECT_NE (bare, juce::Colours::black);
    // The expected colour is worked out from the uncovered pixel, so the test does not depend on
    // the button's actual colour. The tolerance of 2 takes up rounding in the blend.
    EXPECT_TRUE (testsupport::pixelIs (half, onCopyButton.x, onCopyButton.y, juce::Colours::black.interpolatedWith (bare, 0.5f), 2));

    // The curtain is removed once and must not come back in later frames.
    editor.frames (10);
    EXPECT_EQ (editor.curtain.getParentComponent(), nullptr);
    EXPECT_EQ (colourAt(), bare);
}

TEST (QuorvaneEditorFrame, AutomaticUpdateCheckStartsAtFrameThirtyOnly)
{
    for (const bool wanted : { true, false })
    {
        EditorFixture f;
        setGlobal (f.processor, GlobalParamList::checkForUpdate, wanted ? 1.0 : 0.0);
        FrameProbe editor (f.processor);
        // Frame 29 is the last one before the check, so an early start shows here and a late one
        // after the next single frame.
        editor.frames (29);
        EXPECT_EQ (editor.updateChecks, 0);
        editor.frames (1);
        EXPECT_EQ (editor.updateChecks, wanted ? 1 : 0);
        // Runs on to frame 130, past 60, 90 and 120, so a check repeated every thirty frames would
        // be caught.
        editor.frames (100);
        EXPECT_EQ (editor.updateChecks, wanted ? 1 : 0);
    }
}

TEST (QuorvaneEditorFrame, StoredScaleIsReappliedAfterAnyConfigurationWrite)
{
    EditorFixture f;
    FrameProbe editor (f.processor);
    editor.frames (1);
    // The first frame applies the scale without any write before it; 1.0 is what a fresh
    // configuration gives.
    ASSERT_EQ (editor.scales, std::vector<float> { 1.0f });

    // Nothing written: nothing applied.
    editor.frames (3);
    EXPECT_EQ (editor.scales.size(), 1u);

    // Covers the reading of the stored text: a comma counts as the decimal point, 3 is limited to
    // 2.0, 0.8 is raised to 1.0 and text that is no number gives 1.0. The expected values are
    // those handed to setUIScale(), before its own snapping, which the probe replaces.
    for (const auto& [text, scale] : { std::pair { "1,5", 1.5f }, { "3", 2.0f }, { "0.8", 1.0f }, { "x", 1.0f }, { "1.25", 1.25f } })
    {
        editor.scales.clear();
        f.config().setConfigValue ("ui_scale", "scale", text);
        // Two frames but one expected entry: a write is answered once, not in every frame after
        // it.
        editor.frames (2);
        EXPECT_EQ (editor.scales, std::vector<float> { scale }) << text;
    }

    // Any other value written re-applies it too.
    editor.scales.clear();
    // The scale itself is untouched here, so the value applied again is 1.25, the last one the
    // loop stored.
    f.config().setConfigValue ("last_update_check", "last_popup_time", "12");
    editor.frames (1);
    EXPECT_EQ (editor.scales, std::vector<float> { 1.25f });

    // Absent: 1.0.
    const juce::File file (f.config().getConfigFilePath());
    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    // Takes the element out of the file itself, behind the controller's back, so that the key is
    // really missing and not just empty.
    xml->removeChildElement (xml->getChildByName ("ui_scale"), true);
    ASSERT_TRUE (xml->writeTo (file));
    // Ten seconds ahead, so the file's time differs from that of the last write even where the
    // file system keeps coarse time stamps.
    file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (10));
    f.config().reloadConfig();
    editor.scales.clear();
    editor.frames (1);
    EXPECT_EQ (editor.scales, std::vector<float> { 1.0f });
}

TEST (QuorvaneEditorFrame, ToolbarStatesFollowTheABStates)
{
    EditorFixture f;
    FrameProbe editor (f.processor);
    editor.frames (1);

    // Linked, A active.
    EXPECT_TRUE (editor.stateAButton.isVisible());
    // The button of the active state stays visible and is only disabled: while the states are
    // linked there is no other state to switch to.
    EXPECT_FALSE (editor.stateAButton.isEnabled());
    EXPECT_FALSE (editor.stateBButton.isVisible());
    EXPECT_TRUE (editor.copyAToBButton.isVisible());
    EXPECT_TRUE (editor.copyAToBButton.isEnabled());
    EXPECT_FALSE (editor.copyBToAButton.isVisible());

    // A copy unlinks them; equal states leave nothing to copy.
    f.config().copyAToB();
    editor.frames (1);
    EXPECT_TRUE (editor.stateAButton.isEnabled());
    EXPECT_FALSE (editor.copyAToBButton.isEnabled());

    // Another state shown: B's buttons.
    f.config().selectStateB();
    editor.frames (1);
    EXPECT_FALSE (editor.stateAButton.isVisible());
    EXPECT_TRUE (editor.stateBButton.isVisible());
    EXPECT_TRUE (editor.copyBToAButton.isVisible());
    EXPECT_FALSE (editor.copyAToBButton.isVisible());
}

TEST (QuorvaneEditorFrame, PresetItemsFollowAPresetSavedFromAnotherThread)
{
    EditorFixture f;
    FrameProbe editor (f.processor);
    editor.frames (1);
    // Slots count from 0 but item ids are slot + 1, because a JUCE combo box takes id 0 to mean
    // that nothing is selected.
    constexpr int slot = ParamManager::factorySlotCount + 2;
    ASSERT_FALSE (editor.presetComboBox.isItemEnabled (slot + 1));

    // The thread is joined before the next frame, so the test shows that the frame picks up a
    // change made on another thread, not how the two behave at the same moment.
    std::thread host ([&] { f.config().addUserPreset (slot, "Warm Lacquer"); });
    host.join();
    editor.frames (1);

    EXPECT_EQ (editor.presetComboBox.getItemText (editor.presetComboBox.indexOfItemId (slot + 1)), "Warm Lacquer");
    EXPECT_TRUE (editor.presetComboBox.isItemEnabled (slot + 1));
    EXPECT_EQ (editor.presetComboBox.getSelectedId(), slot + 1);
    EXPECT_EQ (editor.presetComboBox.getText(), "Warm Lacquer");
    // A user slot in use is selected: its menu items are enabled.
    EXPECT_TRUE (editor.presetComboBox.userPresetSelected);
    EXPECT_TRUE (editor.presetComboBox.deleteEnabled);
    EXPECT_TRUE (editor.presetComboBox.userPresetsAvailable);
    EXPECT_TRUE (editor.previousPresetButton.isEnabled());
    EXPECT_FALSE (editor.nextPresetButton.isEnabled()) << "no user slot above it in use";
}

// Position 0 is the edge case of the ring: the record to undo then lies at the far end of the
// buffer, not one place before the current position.
TEST (QuorvaneEditorFrame, UndoToolTipAtRingPositionZeroDescribesTheRingsLastRecord)
{
    EditorFixture f;
    FrameProbe editor (f.processor);
    auto& controller = f.config();
    const auto& history = controller.getUndoHistory();

    // Two seconds between changes of alternating parameters: no record merges with the one before.
    controller.setMillisecondClock ([t = std::uint32_t (0)]() mutable { return t += 2000; });
    int steps = 0;
    // A new history may stand at 0 as well, but then nothing can be undone. Only position 0
    // together with canUndo() means that the ring has come round.
    while (history.getCurrent() != 0 || ! controller.canUndo())
    {
        const int index = steps % 2 == 0 ? ParamIndex::LatheWidth : ParamIndex::LatheGain;
        // Values run from 0.1 to 0.7. The same parameter comes up every second step, for example
        // 0.1, 0.3, 0.5, 0.7, 0.2, so it never gets the value it already has and each step is a
        // real change.
        controller.setParameterNormalised (index, (float) ((steps % 7) + 1) / 10.0f);
        // Ends the test with a failure, instead of looping for ever, if the position never returns
        // to 0.
        ASSERT_LT (++steps, 4 * history.getCapacity());
    }

    editor.frames (1);
    const auto* newest = history.newestUndoable();
    ASSERT_NE (newest, nullptr);
    EXPECT_EQ (editor.undoButton.getTooltip(), controller.describeUndoStep (*newest));
    EXPECT_NE (editor.undoButton.getTooltip(), "");
    // Nothing has been undone, so there is no step to redo and the tooltip is empty.
    EXPECT_EQ (editor.redoButton.getTooltip(), "");
}

namespace
{
/** The plug-in format a processor built meanwhile takes as its wrapper type, as the format's
    client sets it before it builds the processor. */
struct WrapperTypeScope
{
    explicit WrapperTypeScope (juce::AudioProcessor::WrapperType type) { juce::AudioProcessor::setTypeOfNextNewPlugin (type); }
    // Puts the type back, so that processors built by later tests do not take on this format.
    ~WrapperTypeScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
};

/** A processor whose editor is a frame probe, opened as a host opens editors (so the processor
    knows it is open while it prepares). */
struct ProbedProcessor : ZemOrvaneTwAudioProcessor
{
    using ZemOrvaneTwAudioProcessor::ZemOrvaneTwAudioProcessor;
    // The caller owns the returned editor, as JUCE requires; FormatFixture keeps it in a
    // unique_ptr.
    juce::AudioProcessorEditor* createEditor() override { return new FrameProbe (*this); }
};

/** A processor of one plug-in format, prepared and running audio, with its editor open. */
struct FormatFixture
{
    explicit FormatFixture (juce::AudioProcessor::WrapperType type) : format (type)
    {
        processor.prepareToPlay (48000.0, 512);
        editor.reset (processor.createEditorIfNeeded());
    }
    ~FormatFixture()
    {
        // The editor refers to the processor, so it has to go first. Resetting it here also closes
        // it before the resources are released.
        editor.reset();
        processor.releaseResources();
    }

    // The cast to a reference throws if the processor opened any other editor, so a wrong fixture
    // fails at once.
    FrameProbe& probe() { return dynamic_cast<FrameProbe&> (*editor); }

    // The order of these members matters. The wrapper type must be set before the processor is
    // constructed, since JUCE reads it in the base constructor, and the data folder has to exist
    // before the processor and outlive it.
    WrapperTypeScope format;
    testsupport::ScopedDataFolder data;
    ProbedProcessor processor { testsupport::ProcessorHarness::testOptions() };
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace

TEST (QuorvaneEditorFrame, LatencyNoticeTakesTheFormTheHostsFormatNeeds)
{
    using Processor = juce::AudioProcessor;
    const struct
    {
        Processor::WrapperType type;
        const char* name;
        // True where the host learns of the new latency only at the next prepare, so the notice
        // must ask the user to restart playback.
        bool restart;
    } cases[] = {
        { Processor::wrapperType_VST, "VST", false },
        { Processor::wrapperType_Standalone, "Standalone", true },
        { Processor::wrapperType_AudioUnit, "AudioUnit", true },
        { Processor::wrapperType_Undefined, "Undefined", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FormatFixture f (c.type);
        ASSERT_EQ (f.processor.wrapperType, c.type);
        auto& editor = f.probe();
        const int prepared = f.processor.getLatencySamples();
        // If the prepared latency were already 256, the request would change nothing and the rest
        // of the test would prove nothing.
        ASSERT_NE (prepared, 256);

        // Left for the editor by a host that takes no change while audio runs.
        f.processor.requestLatency (256);
        ASSERT_TRUE (f.processor.getHostNews().isLatencyChangePending());
        editor.frames (1);
        EXPECT_FALSE (f.processor.getHostNews().isLatencyChangePending());
        ASSERT_NE (editor.infoBanner, nullptr);
        EXPECT_EQ (editor.infoBanner->getColour(), juce::Colour (0xffcdff80));
        EXPECT_EQ (editor.infoBanner->getAction(), "");
        const juce::String changed ("The plugin latency has been changed to 256 samples.");
        if (c.restart)
        {
            // Reported by the next prepare, which closes the notice.
            EXPECT_EQ (editor.infoBanner->getMessage(), changed + " Please restart playback to refresh DAW latency compensation.");
            EXPECT_EQ (editor.infoBanner->getTimerInterval(), 6000);
            EXPECT_TRUE (editor.infoBannerClosesOnPrepare);
            // The host still sees the old latency here. In the VST case the frame has already
            // reported 256.
            EXPECT_EQ (f.processor.getLatencySamples(), prepared);
        }
        else
        {
            EXPECT_EQ (editor.infoBanner->getMessage(), changed);
            EXPECT_EQ (editor.infoBanner->getTimerInterval(), 2000);
            EXPECT_FALSE (editor.infoBannerClosesOnPrepare);
            EXPECT_EQ (f.processor.getLatencySamples(), 256);
        }

        // A further frame with nothing new must leave the notice up.
        editor.frames (1);
        EXPECT_NE (editor.infoBanner, nullptr);
        // Stands for the restart of playback. The frame after it closes the notice that was
        // waiting for a prepare; the VST notice does not depend on one and stays.
        f.processor.prepareToPlay (48000.0, 512);
        editor.frames (1);
        EXPECT_EQ (editor.infoBanner == nullptr, c.restart);
        EXPECT_EQ (f.processor.getLatencySamples(), prepared); // the processor's own, reported by the prepare
    }
}

// The counterpart of the test above: here nothing is left pending for the editor, so a frame finds
// nothing to announce.
TEST (QuorvaneEditorFrame, FormatsThatTakeALatencyAtOnceShowNoNotice)
{
    for (const auto type : { juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_VST3 })
    {
        FormatFixture f (type);
        f.processor.requestLatency (256);
        EXPECT_FALSE (f.processor.getHostNews().isLatencyChangePending());

        // JUCE's LV2 client reads the latency after each block: the next block writes it.
        if (type == juce::AudioProcessor::wrapperType_LV2)
        {
            juce::AudioBuffer<float> block (2, 64);
            block.clear();
            juce::MidiBuffer midi;
            // Held around the block as a host's wrapper would hold it; the editor's frame takes
            // this lock as the sign that a block is running.
            const juce::ScopedLock audio (f.processor.getCallbackLock());
            f.processor.processBlock (block, midi);
        }
        EXPECT_EQ (f.processor.getLatencySamples(), 256);
        f.probe().frames (1);
        EXPECT_EQ (f.probe().infoBanner, nullptr);
    }
}

// The banner put up first has nothing to do with latency, which shows that the frame closes
// whatever banner is up in this case.
TEST (QuorvaneEditorFrame, ALatencyRequestBackToTheReportedOneClosesAnyBanner)
{
    FormatFixture f (juce::AudioProcessor::wrapperType_VST);
    auto& editor = f.probe();
    const int prepared = f.processor.getLatencySamples();

    editor.showInfoBanner (0xff9acd32, "Version 9.9.9 now available!", "updateNotificationBanner_download", 0, false);
    f.processor.requestLatency (256);
    // No frame runs between the two requests, so the editor only sees the last. It equals the
    // reported latency, yet the change still counts as pending and a frame has to clear it.
    f.processor.requestLatency (prepared);
    ASSERT_TRUE (f.processor.getHostNews().isLatencyChangePending());
    editor.frames (1);
    EXPECT_EQ (editor.infoBanner, nullptr);
    EXPECT_FALSE (f.processor.getHostNews().isLatencyChangePending());
    EXPECT_EQ (f.processor.getLatencySamples(), prepared);
}

TEST (QuorvaneEditorFrame, AKeptCopyOfADamagedConfigurationIsAnnouncedOnceTheBannerIsFree)
{
    EditorFixture f;
    FrameProbe editor (f.processor);
    // The list belongs to the whole process, not to one fixture. Copies left from earlier tests
    // would otherwise be announced here.
    ConfigXml::takeKeptCopies(); // what earlier tests of this process left untold

    // The text breaks off inside an attribute, so it cannot be parsed as XML.
    ASSERT_TRUE (f.data.file ("ZEM Orvane.conf").replaceWithText ("<Quorvane><presets><preset _No_="));
    // This write runs into the damaged file. It must still succeed, and it leaves behind the kept
    // copy that the banner names further down.
    ASSERT_TRUE (f.config().setConfigValue ("probe", "value", "1"));

    editor.showInfoBanner (0xff9acd32, "notice", {}, 0, false);
    editor.frames (1);
    ASSERT_NE (editor.infoBanner, nullptr);
    EXPECT_EQ (editor.infoBanner->getMessage(), "notice") << "a banner that is up stays";

    // With the place free, the next frame shows the announcement, so the frame before had put it
    // off and not dropped it.
    editor.infoBanner.reset();
    editor.frames (1);
    ASSERT_NE (editor.infoBanner, nullptr);
    EXPECT_TRUE (editor.infoBanner->getMessage().endsWith (f.data.file ("ZEM Orvane.conf.unreadable").getFullPathName()))
        << editor.infoBanner->getMessage();
    EXPECT_EQ (editor.infoBanner->getTimerInterval(), 0) << "it stays until closed";

    editor.infoBanner.reset();
    editor.frames (1);
    EXPECT_EQ (editor.infoBanner, nullptr) << "told once";
}

TEST (QuorvaneEditorFrame, PendingParameterChangesGoToTheProcessorOnlyWhileTheAudioThreadIsOut)
{
    EditorFixture f;
    FrameProbe editor (f.processor);
    auto& parameter = f.config().getManager().getParameter (ParamIndex::LatheWidth);
    // Only the bit is set, without a change of value: the test is about who clears it and when.
    parameter.setChangeBits (Parameter::processorChange);
    {
        // Inside a block: the frame goes on without waiting and leaves the change.
        testsupport::LockHeldElsewhere block (f.processor.getCallbackLock());
        // A frame that waited for the lock would never return here, as the lock is only released
        // at the end of this scope.
        editor.frames (2);
        EXPECT_TRUE (parameter.testChangeBits (Parameter::processorChange));
    }
    editor.frames (1);
    EXPECT_FALSE (parameter.testChangeBits (Parameter::processorChange));
}

TEST (QuorvaneEditorFrame, TheFrameEndsBySendingTheQueryRequests)
{
    EditorFixture f;
    FrameProbe editor (f.processor);
    constexpr int transportQuery = 1;

    // A renewed result counts as changed until the end of the frame.
    ASSERT_TRUE (f.processor.queryNow (transportQuery));
    ASSERT_TRUE (f.processor.isQueryResultChanged (transportQuery));
    editor.frames (1);
    EXPECT_FALSE (f.processor.isQueryResultChanged (transportQuery));

    // Over a remote connection the subscribed ids go out, in order, once per frame.
    struct SentMessages : RemoteConnection
    {
        bool send (int tag, juce::var& payload) override
        {
            sent.emplace_back (tag, payload);
            return true;
        }
        bool receive (int&, juce::var&) override { return false; }
        std::vector<std::pair<int, juce::var>> sent;
    } connection;
    f.processor.setRemoteConnection (&connection);
    // Asked for as 7, then 2, but expected as 2, 7: the ids go out sorted, in one message for the
    // frame.
    f.processor.requestQuery (7);
    f.processor.requestQuery (2);
    editor.frames (1);
    // The connection is a local declared after the fixture and is destroyed before it, so the
    // processor must let go of the pointer first.
    f.processor.setRemoteConnection (nullptr);
    ASSERT_EQ (connection.sent.size(), 1u);
    EXPECT_EQ (connection.sent[0].first, DataInterface::requestTag);
    const auto* ids = connection.sent[0].second.getArray();
    ASSERT_NE (ids, nullptr);
    EXPECT_EQ (*ids, (juce::Array<juce::var> { 2, 7 }));
}

TEST (QuorvaneEditorFrame, UpdateNoticeOncePerDayAtFrameHundredAndEveryTwoHundred)
{
    constexpr juce::int64 dayMs = 86'400'000;
    const struct
    {
        juce::int64 lastShownAgo;
        // The two cases lie one second on either side of a full day, so an error in the limit
        // shows in one of them.
        bool shown;
    } cases[] = { { dayMs + 1000, true }, { dayMs - 1000, false } };

    for (const auto& c : cases)
    {
        EditorFixture f;
        setGlobal (f.processor, GlobalParamList::showUpdateNotifications, 1.0);
        f.config().setConfigValue ("last_update_check", "last_popup_time", juce::String (clockMs - c.lastShownAgo));
        FrameProbe editor (f.processor);
        editor.latestVersion = "1.2.0";
        editor.updateAvailable = true;

        // Frame 99 is the last one without a notice; the single frame after it is the hundredth.
        editor.frames (99);
        EXPECT_EQ (editor.infoBanner, nullptr);
        editor.frames (1);
        EXPECT_EQ (editor.infoBanner != nullptr, c.shown);
        // The flag is used up only when the notice appears. If the day is not over it stays set,
        // so a later turn can still show it.
        EXPECT_EQ (editor.updateAvailable, ! c.shown);
        // Showing the notice stores the current time and so starts a new day. A turn that shows
        // nothing must leave the old time alone, or the notice would be put off again and again.
        EXPECT_EQ (f.value ("last_update_check", "last_popup_time"), juce::String (c.shown ? clockMs.load() : clockMs - c.lastShownAgo));
        if (c.shown)
        {
            auto& banner = *editor.infoBanner;
            EXPECT_EQ (banner.getMessage(), "Version 1.2.0 now available! Click here to open the product page.");
            EXPECT_EQ (banner.getColour(), juce::Colour (0xff9acd32));
            EXPECT_EQ (banner.getAction(), "updateNotificationBanner_download");
            EXPECT_FALSE (banner.isTimerRunning());
        }
    }

    // Another banner at frame 100 puts it off to frame 300; an absent or absurd stored time
    // counts as long ago.
    for (const char* stored : { "", "-99999999999999999999999" })
    {
        EditorFixture f;
        setGlobal (f.processor, GlobalParamList::showUpdateNotifications, 1.0);
        f.config().setConfigValue ("last_update_check", "last_popup_time", stored);
        FrameProbe editor (f.processor);
        editor.updateAvailable = true;
        editor.showInfoBanner (0xffcdff80, "random seed updated", {}, 0, false);
        editor.frames (100);
        // Calls the timer's callback directly instead of waiting for it. The banner is removed
        // later through the message queue, hence the pumping; no frames run meanwhile, because the
        // frame thread is stopped.
        editor.infoBanner->timerCallback();
        ASSERT_TRUE (messagepump::pumpUntil ([&] { return editor.infoBanner == nullptr; }, 5000));
        // Takes the count to 299. The place has been free since frame 100, yet nothing may appear
        // before the next turn at 300.
        editor.frames (199);
        EXPECT_EQ (editor.infoBanner, nullptr) << stored;
        editor.frames (1);
        EXPECT_NE (editor.infoBanner, nullptr) << stored;
    }
}

TEST (QuorvaneEditorFrame, ChangedGlobalSettingsFileIsReadOncePerSecond)
{
    EditorFixture f;
    FrameProbe editor (f.processor);
    editor.frames (1);
    // The first frame applies the mouse settings once, with the stored increment mode.
    ASSERT_EQ (editor.mouseSettings.size(), 1u);
    EXPECT_FALSE (editor.mouseSettingsChanged);

    const juce::File file (f.processor.getGlobalSettings().getFilePath());
    ASSERT_TRUE (file.existsAsFile());
    f.config().setConfigValue ("sliderIncrement", "mode", "2");
    // A full second has passed, so the check is due, but the settings file has not changed. The
    // increment mode just written is in the configuration, a different file, and does not ask for
    // the mouse settings by itself.
    clockMs += 1000;
    editor.frames (1);
    EXPECT_EQ (editor.mouseSettings.size(), 1u);

    // Another instance saves the file.
    ASSERT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (30)));
    // The last check was at the previous frame. 999 ms later is too early; the 1 ms added below
    // completes the second.
    clockMs += 999;
    editor.frames (1);
    EXPECT_EQ (editor.mouseSettings.size(), 1u) << "checked at most once a second";
    clockMs += 1;
    editor.frames (1);
    ASSERT_EQ (editor.mouseSettings.size(), 2u);
    // The increment mode is read from the configuration when the settings are applied, so the 2
    // stored earlier shows up only now.
    EXPECT_EQ (editor.mouseSettings.back()[2], 2);
    editor.frames (3);
    EXPECT_LE (editor.mouseSettings.size(), 3u) << "the second setting's bit is taken up at most once";

    // The slider-increment action asks for them again.
    const auto before = editor.mouseSettings.size();
    editor.mouseSettingsChanged = true;
    editor.frames (1);
    EXPECT_EQ (editor.mouseSettings.size(), before + 1);
}

TEST (QuorvaneEditorFrame, SliderWhoseDefaultChangedIsBoundAgain)
{
    EditorFixture f;
    FrameProbe editor (f.processor);
    auto& parameter = f.config().getManager().getParameter (ParamIndex::LatheWidth);
    BetterSlider slider;
    slider.attachToParameter (&parameter, ParamIndex::LatheWidth);
    editor.registeredSliders.add (&slider);
    editor.frames (1);

    // Sets the parameter's defaultChange bit, which is what tells the frame to bind the slider
    // again.
    parameter.setDefault (150.0);
    // Sent without notification so that the parameter keeps its value. Slider and parameter now
    // differ, and only a new binding brings them together.
    slider.setValue (0.9, juce::dontSendNotification); // stale until bound again
    editor.frames (1);
    EXPECT_FLOAT_EQ ((float) slider.getValue(), parameter.getNormalisedValue());
    EXPECT_FALSE (parameter.testChangeBits (Parameter::defaultChange));
}

TEST (QuorvaneEditorFrame, HelpRegionsAreRegisteredEveryFrameWhileHelpIsOpen)
{
    EditorFixture f;
    testsupport::FakeHelpDesktop desktop;
    FrameProbe editor (f.processor);
    editor.frames (2);
    EXPECT_EQ (editor.helpRegistrations, 0);

    // The overlay keeps using the desktop passed in, which is why the desktop is declared before
    // the editor that owns the overlay.
    editor.currentOverlay = std::make_unique<DynamicHelpOverlay> (desktop);
    // Three frames give three registrations: having registered once does not stop the next frame
    // from doing it again.
    editor.frames (3);
    EXPECT_EQ (editor.helpRegistrations, 3);
    editor.currentOverlay.reset();
}
