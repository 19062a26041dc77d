/*
 * Follows parameter changes and latency between the product, the editor and the host. A changed
 * parameter carries separate change bits for the processor, the editor and the host: a dispatch
 * consumes the first and hands the index to the product, while a sync to the host consumes the
 * last and notifies the listeners. RecordingProcessor collects the dispatched indices for
 * takeChanged(), and HostListener collects what the host was told, so the tests compare the two
 * sides. While audio runs, a dispatch is limited by a budget derived from the block size. Several
 * tests hold the callback lock or the controller's lock elsewhere to show that nobody waits for
 * it.
 */
#include "core/MessagePump.h"
#include "framework/host/FakeReaper.h"
#include "framework/parameters/BooleanParameter.h"
#include "framework/parameters/DiscreteParameter.h"
#include "framework/processor/QuorvaneAudioProcessorParameter.h"
#include "support/LockHeldElsewhere.h"
#include "support/RecordingProcessor.h"
#include "support/ScopedDataFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

using testsupport::LockHeldElsewhere;
using testsupport::RecordingProcessor;

namespace
{
/** What the host side of JUCE's listeners was told: value changes and gestures by host
    position, and display refreshes. */
struct HostListener : juce::AudioProcessorListener
{
    // `position` is the place in the host's list. It equals the parameter index only when the
    // processor was built without a host order of its own.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int position, float value) override
    {
        values.emplace_back (position, value);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Counts each notification whatever its details, while the two counters below count only
        // those that carry their flag.
        ++refreshes;
        latencyChanges += details.latencyChanged ? 1 : 0;
        programChanges += details.programChanged ? 1 : 0;
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int position) override
    {
        gestures.emplace_back (position, true);
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int position) override
    {
        gestures.emplace_back (position, false);
    }

    std::vector<std::pair<int, float>> values;
    std::vector<std::pair<int, bool>> gestures;
    int refreshes = 0, latencyChanges = 0, programChanges = 0;
};

/** A small manager: index 0 and 3 ordinary, 1, 2 and 4 meta parameters. */
std::unique_ptr<ParamManager> makeManagerWithMetaParameters()
{
    auto manager = std::make_unique<ParamManager> (5);
    for (int i = 0; i < 5; ++i)
    {
        // The DispatchFirst flag is what makes a parameter a meta parameter here, which is to be
        // dispatched before the ordinary ones.
        const bool meta = i == 1 || i == 2 || i == 4;
        manager->add (i, std::make_unique<BooleanParameter> ("p" + juce::String (i), juce::String(), "Off|On", 0.0,
                                                             meta ? (uint32_t) Parameter::DispatchFirst : 0u));
    }
    return manager;
}

struct HostParameterTest : ::testing::Test
{
    /** Prepares as a host does: block size first, then prepareToPlay. */
    static void prepare (juce::AudioProcessor& processor, int blockSize)
    {
        // The block size set here is what the dispatch budget is computed from later.
        processor.setRateAndBufferSizeDetails (48000.0, blockSize);
        processor.prepareToPlay (48000.0, blockSize);
    }

    /** Runs one block through the processor as the host's audio thread does. */
    static void runBlock (juce::AudioProcessor& processor, int frames = 64)
    {
        juce::AudioBuffer<float> buffer (2, frames);
        buffer.clear();
        juce::MidiBuffer midi;
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.processBlock (buffer, midi);
    }

    /** Clears every change bit of every parameter, as after a first dispatch and sync. */
    static void settle (RecordingProcessor& processor)
    {
        auto& manager = processor.getParamController().getManager();
        for (int i = 0; i < manager.getCount(); ++i)
            manager.getParameter (i).testAndClearChangeBits (Parameter::valueChange);
        // The controller keeps its change kinds apart from the bits of the parameters, so they are
        // cleared separately.
        processor.getParamController().clearChangeKinds();
    }

    /** The number of ordinary parameters one budgeted dispatch hands over with all of them
        pending (the meta parameter, never held back, is left out). */
    static int dispatchedWithAllPending (RecordingProcessor& processor)
    {
        // Throws away what earlier steps recorded, so that the count below covers this dispatch
        // alone.
        processor.takeChanged();
        processor.setAllPending (true);
        processor.getParamController().getManager().getParameter (ParamIndex::ImperialDistances).testAndClearChangeBits (Parameter::processorChange);
        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.dispatchParameterChanges();
        }
        const auto count = (int) processor.takeChanged().size();
        // A budgeted dispatch leaves marks behind. Clearing them gives the next call the same
        // starting point.
        processor.setAllPending (false);
        return count;
    }

    // Takes the parameter index, not the host position. The index must be valid, since
    // getParameterWrapper answers null outside the list and the result is dereferenced.
    static QuorvaneAudioProcessorParameter& wrapper (RecordingProcessor& processor, int index)
    {
        return *processor.getParameterWrapper (index);
    }

    // Lives in the base fixture so that it exists before the processor of a derived fixture is
    // constructed and is destroyed after it.
    testsupport::ScopedDataFolder data;
};

/** The fixture with a processor over the product's parameter table, whose host side listens. */
struct ListenedProcessorTest : HostParameterTest
{
    ListenedProcessorTest() { processor.addListener (&host); }
    // `host` is declared after `processor` and so destroyed before it. Removing it here keeps the
    // processor from calling a listener that is gone.
    ~ListenedProcessorTest() override { processor.removeListener (&host); }

    RecordingProcessor processor;
    HostListener host;
};
} // namespace

//==============================================================================
TEST_F (ListenedProcessorTest, EveryParameterIsPresentedInIndexOrderWithTheHostBypass)
{
    // This processor has no host order, so position and parameter index must agree for the whole
    // list.
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), ParamIndex::count);

    for (int position = 0; position < parameters.size(); ++position)
    {
        auto* presented = dynamic_cast<QuorvaneAudioProcessorParameter*> (parameters[position]);
        ASSERT_NE (presented, nullptr);
        EXPECT_EQ (presented->getPresentedIndex(), position);
        EXPECT_EQ (presented->getParameterIndex(), position) << "JUCE's index is the host position";
        EXPECT_EQ (processor.getParameterWrapper (position), presented);
    }

    EXPECT_EQ (processor.getBypassParameter(), processor.getParameterWrapper (ParamIndex::MasterBypass));
    EXPECT_EQ (processor.getMetaParameters(), std::vector<int> { ParamIndex::ImperialDistances });
    // Indices just outside both ends give null instead of a wrapper.
    EXPECT_EQ (processor.getParameterWrapper (-1), nullptr);
    EXPECT_EQ (processor.getParameterWrapper (ParamIndex::count), nullptr);
}

TEST_F (ListenedProcessorTest, WrappersAnswerFromTheirParameter)
{
    auto& frequency = wrapper (processor, ParamIndex::EllipticalHPFreq); // continuous 40..500 Hz
    auto& slope = wrapper (processor, ParamIndex::EllipticalHPSlope); // five choices 0..4
    auto& type = wrapper (processor, ParamIndex::EllipticalHPType); // "Static|Dynamic"
    auto& toggle = wrapper (processor, ParamIndex::WidthActive);

    // The largest 32-bit int, the step count JUCE uses for a parameter without steps.
    EXPECT_EQ (frequency.getNumSteps(), 2147483647);
    EXPECT_FALSE (frequency.isDiscrete());
    EXPECT_FALSE (frequency.isBoolean());
    EXPECT_TRUE (frequency.getAllValueStrings().isEmpty());
    EXPECT_EQ (frequency.getName (4), "EE Freq") << "the length limit is not applied";
    EXPECT_EQ (frequency.getLabel(), "Hz");
    // A value outside 0..1 marks text that could not be read, so it cannot be mistaken for a
    // position.
    EXPECT_EQ (frequency.getValueForText ("no number"), -1.0f);

    EXPECT_EQ (slope.getNumSteps(), 5);
    EXPECT_TRUE (slope.isDiscrete());
    EXPECT_FALSE (slope.isBoolean());
    EXPECT_EQ (slope.getAllValueStrings(),
               juce::StringArray ({ "3 dB/Oct", "6 dB/Oct", "12 dB/Oct", "18 dB/Oct", "24 dB/Oct" }));
    EXPECT_EQ (slope.getText (1.0f, 2), "24 dB/Oct");
    // Choice 1 of the choices 0 to 4 lies at 1 / 4 = 0.25.
    EXPECT_EQ (slope.getValueForText ("6 dB/Oct"), 0.25f);
    // 0.5 of the range 0..4 is choice 2, "12 dB/Oct". The default is choice 3, so its text differs
    // from the current one.
    processor.getParamController().setParameterNormalised (ParamIndex::EllipticalHPSlope, 0.5f);
    EXPECT_EQ (slope.getValue(), 0.5f);
    EXPECT_EQ (slope.getCurrentValueAsText(), "12 dB/Oct");
    EXPECT_EQ (slope.getText (slope.getDefaultValue(), 0), "18 dB/Oct") << "the \"Default\" preset's value";

    EXPECT_TRUE (type.isBoolean()) << "a two-choice list counts as a switch";
    EXPECT_EQ (type.getNumSteps(), 2);
    EXPECT_TRUE (toggle.isBoolean());

    EXPECT_TRUE (wrapper (processor, ParamIndex::ImperialDistances).isMetaParameter());
    EXPECT_FALSE (slope.isMetaParameter());
    EXPECT_TRUE (slope.isAutomatable());
    EXPECT_FALSE (slope.isOrientationInverted());
}

TEST_F (HostParameterTest, AHostOrderPlacesWrappersNotificationsAndGesturesAtTheSamePosition)
{
    // The list names the parameter shown at each position: position 0 shows parameter 3, position
    // 2 shows parameter 4.
    RecordingProcessor processor (makeManagerWithMetaParameters(), { 3, 0, 4, 1, 2 });
    HostListener host;
    processor.addListener (&host);

    auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 5);
    EXPECT_EQ (dynamic_cast<QuorvaneAudioProcessorParameter&> (*parameters[0]).getPresentedIndex(), 3);
    EXPECT_EQ (processor.getParameterWrapper (3), parameters[0]);
    // The reverse lookup, from parameter index to position: 4 stands third in the order, at
    // position 2.
    EXPECT_EQ (processor.getHostPosition (4), 2);

    // A slider drag on parameter 4: gesture and values at host position 2.
    processor.beginParameterGesture (4);
    processor.setParameterFromEditor (4, 1.0f);
    processor.endParameterGesture (4);
    processor.beginParameterGesture (99); // outside the list: nothing

    // Position 2 throughout. Had the parameter index leaked through, these entries would say 4.
    EXPECT_EQ (host.gestures, (std::vector<std::pair<int, bool>> { { 2, true }, { 2, false } }));
    EXPECT_EQ (host.values, (std::vector<std::pair<int, float>> { { 2, 1.0f } }));
    // The listener is local and declared after the processor, so it dies first and must be taken
    // off.
    processor.removeListener (&host);
}

TEST_F (ListenedProcessorTest, AnEditorChangeIsDispatchedWhenTheAudioThreadIsIdleAndAlwaysToldToTheHost)
{
    // Drops the marks left from construction, so that takeChanged() below shows only the edited
    // parameter.
    processor.setAllPending (false);
    auto& controller = processor.getParamController();
    auto& trim = controller.getManager().getParameter (ParamIndex::InputTrim);

    processor.setParameterFromEditor (ParamIndex::InputTrim, 0.25f);
    EXPECT_EQ (processor.takeChanged(), std::vector<int> { ParamIndex::InputTrim });
    EXPECT_TRUE (controller.canUndo());
    // The host was told directly during the edit, so its bit is cleared. Left set, the next sync
    // would tell it the same value again.
    EXPECT_FALSE (trim.testChangeBits (Parameter::hostChange));
    EXPECT_TRUE (trim.testChangeBits (Parameter::editorChange)) << "the editor's bit is not touched";

    {
        // The lock has to be held by another thread. JUCE's CriticalSection is re-entrant, so a
        // hold by this thread would not make it look busy.
        LockHeldElsewhere audio (processor.getCallbackLock());
        processor.setParameterFromEditor (ParamIndex::InputTrim, 0.75f);
    }
    EXPECT_TRUE (processor.takeChanged().empty()) << "a busy audio thread is never waited for";
    // The mark stays, so the change is not lost and a later dispatch can hand it over.
    EXPECT_TRUE (trim.testChangeBits (Parameter::processorChange));

    // The host hears the value given, not the one read back (the trim rounds to its steps).
    EXPECT_EQ (host.values, (std::vector<std::pair<int, float>> { { ParamIndex::InputTrim, 0.25f },
                                                                  { ParamIndex::InputTrim, 0.75f } }));
}

TEST_F (ListenedProcessorTest, SyncDispatchesOnlyMetaParametersAndTellsTheHostWhatItMissed)
{
    settle (processor);
    auto& manager = processor.getParamController().getManager();

    // Set on the parameters themselves, past the editor's path, so neither the product nor the
    // host has heard of these values yet.
    manager.getParameter (ParamIndex::ImperialDistances).setNormalisedValue (1.0f);
    manager.getParameter (ParamIndex::LatheGain).setNormalisedValue (0.75f);
    processor.syncParametersToHost();

    EXPECT_EQ (processor.takeChanged(), std::vector<int> { ParamIndex::ImperialDistances });
    // The ordinary parameter keeps its processor mark: the sync told the host about it but left
    // its dispatch to the audio side.
    EXPECT_TRUE (manager.getParameter (ParamIndex::LatheGain).testChangeBits (Parameter::processorChange));
    EXPECT_EQ (host.values, (std::vector<std::pair<int, float>> { { ParamIndex::LatheGain, 0.75f },
                                                                  { ParamIndex::ImperialDistances, 1.0f } }));

    host.values.clear();
    // The first sync consumed the host bits, so with no new change there is nothing left to tell.
    processor.syncParametersToHost();
    EXPECT_TRUE (host.values.empty()) << "each value is told once";
}

TEST_F (ListenedProcessorTest, TheBudgetIsOneParameterPer32FramesOnlyWhileAudioRuns)
{
    // The helper leaves out the one meta parameter, so a dispatch without a limit hands over one
    // less than the whole list.
    const int ordinary = ParamIndex::count - 1;
    EXPECT_EQ (dispatchedWithAllPending (processor), ordinary) << "before preparation";

    const struct
    {
        // The budget is the block size divided by 32, rounded down. 512 gives 16 and 32 gives 1.
        // 31 gives 0, which means no limit and not a standstill. 8192 gives 256, enough for the
        // whole list.
        int blockSize, expected;
    } cases[] = { { 512, 16 }, { 31, ordinary }, { 32, 1 }, { 8192, ordinary } };

    for (const auto& c : cases)
    {
        prepare (processor, c.blockSize);
        EXPECT_EQ (dispatchedWithAllPending (processor), c.expected) << "block size " << c.blockSize;
    }

    prepare (processor, 512);
    // Once resources are released no audio runs, so the limit is lifted although the block size is
    // still 512.
    processor.releaseResources();
    EXPECT_EQ (dispatchedWithAllPending (processor), ordinary) << "after releaseResources";
}

TEST_F (ListenedProcessorTest, UnderABudgetLowIndicesGoFirstAndEveryCallStartsAtZero)
{
    prepare (processor, 64); // budget 2
    processor.setAllPending (false);
    auto& manager = processor.getParamController().getManager();
    // Marked out of order on purpose, to show that the index decides and not the order of marking.
    for (const int index : { 70, 5, 40 })
        manager.getParameter (index).setChangeBits (Parameter::processorChange);

    const juce::ScopedLock lock (processor.getCallbackLock());
    processor.dispatchParameterChanges();
    EXPECT_EQ (processor.takeChanged(), (std::vector<int> { 5, 40 }));
    // Marked after the scan has passed it. The second call still takes 1 before 70, which a scan
    // resuming after 40 would reach first.
    manager.getParameter (1).setChangeBits (Parameter::processorChange);
    processor.dispatchParameterChanges();
    EXPECT_EQ (processor.takeChanged(), (std::vector<int> { 1, 70 }));
    // The kinds are back to zero once no mark is left waiting.
    EXPECT_EQ (processor.getParamController().getChangeKinds(), 0u);
}

TEST_F (HostParameterTest, ReaperDecidesWhetherAudioRuns)
{
    auto& reaper = FakeReaperState::get();
    // The fake state is shared through get(), so it is reset before use and again at the end.
    // Otherwise a setting made here would reach other tests.
    reaper.reset();
    // Declared before the processor, which is given its address, so that it outlives it.
    FakeHostApplication host (true);
    RecordingProcessor processor;
    processor.setIHostApplication (&host);
    ASSERT_TRUE (processor.getReaperConnection().canControlTransport());
    // Only the block size is set, without prepareToPlay. The budget of 512 / 32 = 16 below can
    // therefore come only from REAPER's answer.
    processor.setRateAndBufferSizeDetails (48000.0, 512);

    reaper.audioRunning = 1;
    EXPECT_EQ (dispatchedWithAllPending (processor), 16) << "unprepared, but REAPER's engine runs";
    prepare (processor, 512);
    // The opposite case: REAPER's answer also wins over a processor that is prepared.
    reaper.audioRunning = 0;
    EXPECT_EQ (dispatchedWithAllPending (processor), ParamIndex::count - 1) << "prepared, but REAPER's engine stands";
    reaper.reset();
}

TEST_F (HostParameterTest, MetaParametersAreNeverHeldBackAndHandlerMarksArePickedUpInLaterPasses)
{
    // An empty order leaves the parameters in index order.
    RecordingProcessor processor (makeManagerWithMetaParameters(), {});
    prepare (processor, 32); // budget 1
    processor.setAllPending (true);
    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.dispatchParameterChanges();
    }
    // The meta parameters 1, 2 and 4 go first and cost no budget. The single unit then goes to
    // parameter 0, and 3 stays marked.
    EXPECT_EQ (processor.takeChanged(), (std::vector<int> { 1, 2, 4, 0 }));

    // Unbudgeted: parameter 3 marks 0 again, and 0 marks itself; three passes at most.
    processor.releaseResources();
    // Clears the mark that parameter 3 kept from the budgeted dispatch.
    processor.setAllPending (false);
    auto& manager = processor.getParamController().getManager();
    processor.onChanged = [&] (int index)
    {
        // Parameter 0 marks itself each time it is handled, so a dispatch that repeated until
        // nothing was pending would never end.
        if (index == 3 || index == 0)
            manager.getParameter (0).setChangeBits (Parameter::processorChange);
    };
    manager.getParameter (3).setChangeBits (Parameter::processorChange);
    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.dispatchParameterChanges();
    }
    // Pass one finds only 3, whose handler marks 0, an index already passed. Passes two and three
    // each hand over 0, which marks itself again. The limit of three passes then leaves that last
    // mark standing.
    EXPECT_EQ (processor.takeChanged(), (std::vector<int> { 3, 0, 0 }));
    EXPECT_TRUE (manager.getParameter (0).testChangeBits (Parameter::processorChange)) << "left for the next dispatch";

    // The complete dispatch picks the marks up as well, in three passes at most.
    processor.takeChanged();
    // Removes the mark left by the dispatch above, so that this run starts from 3 alone as well.
    manager.getParameter (0).testAndClearChangeBits (Parameter::processorChange);
    manager.getParameter (3).setChangeBits (Parameter::processorChange);
    processor.dispatchAllParameterChanges();
    EXPECT_EQ (processor.takeChanged(), (std::vector<int> { 3, 0, 0 }));

    // Without the handler nothing is marked again, so one pass is enough and the plain order
    // shows: meta parameters first, then the others, each by index.
    processor.onChanged = nullptr;
    processor.setAllPending (true);
    processor.dispatchAllParameterChanges();
    EXPECT_EQ (processor.takeChanged(), (std::vector<int> { 1, 2, 4, 0, 3 }));
}

TEST_F (ListenedProcessorTest, RefreshingTheHostDisplayDispatchesWhenItCan)
{
    processor.setAllPending (true);
    {
        LockHeldElsewhere audio (processor.getCallbackLock());
        // The lock is busy, so the dispatch is skipped and the marks stay, but the host is still
        // told to refresh.
        processor.refreshHostDisplay();
    }
    EXPECT_TRUE (processor.takeChanged().empty());
    EXPECT_EQ (host.refreshes, 1);

    processor.refreshHostDisplay();
    // The marks kept from the first attempt are handed over now, all of them, as no audio runs and
    // no budget applies.
    EXPECT_EQ (processor.takeChanged().size(), (size_t) ParamIndex::count);
    EXPECT_EQ (host.refreshes, 2);
}

//==============================================================================
TEST_F (ListenedProcessorTest, AProgramChosenByTheHostReachesTheHostWithEveryChangedValue)
{
    // Without this the host could also be told of changes from construction, and the count of told
    // values would not belong to the program alone.
    settle (processor);
    auto& controller = processor.getParamController();
    auto& manager = controller.getManager();
    // A snapshot for finding out which parameters the program really changes.
    std::vector<float> before;
    for (int i = 0; i < manager.getCount(); ++i)
        before.push_back (manager.getParameter (i).getNormalisedValue());
    const int undoBefore = controller.getUndoHistory().getCurrent();

    processor.setCurrentProgram (3);

    // The map folds repeated positions into one entry, so equal sizes prove that no position was
    // told twice.
    std::map<int, float> told (host.values.begin(), host.values.end());
    ASSERT_EQ (told.size(), host.values.size()) << "each value is told once";
    int changed = 0;
    for (int i = 0; i < manager.getCount(); ++i)
    {
        const float now = manager.getParameter (i).getNormalisedValue();
        EXPECT_EQ (wrapper (processor, i).getValue(), now) << i;
        if (now != before[(size_t) i])
        {
            ++changed;
            // Checked in one direction only: a changed value must be told, while telling an
            // unchanged one would not fail here.
            ASSERT_EQ (told.count (i), 1u) << "parameter " << i << " changed untold";
            EXPECT_EQ (told[i], now) << i;
        }
    }
    // Keeps the loop above from passing emptily if the program changed next to nothing.
    EXPECT_GT (changed, 10) << "factory program 3 changes many values";
    EXPECT_EQ (host.programChanges, 1);

    // Telling the host is no change of its own: only the selection is an undo step, and the
    // values the host writes back are the ones the parameters hold.
    EXPECT_EQ (controller.getUndoHistory().getCurrent(), undoBefore + 1);
    // Plays a host that writes back each value it was told. Since the parameters already hold
    // these values, no undo step may come of it.
    for (const auto& [position, value] : host.values)
        wrapper (processor, position).setValue (value);
    EXPECT_EQ (controller.getUndoHistory().getCurrent(), undoBefore + 1);
    // A single undo returns to program 0, so choosing the program was recorded as one step and not
    // as one per parameter.
    EXPECT_TRUE (controller.undo());
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

TEST_F (HostParameterTest, WhatConstructionSetsIsNeverToldToTheHost)
{
    // A listener attached during construction, a value set there as construction sets values,
    // and construction lasting several of the message thread's news rounds while messages run:
    // the host reads that value from the instance it gets, and nothing reaches it meanwhile.
    HostListener host;
    RecordingProcessor processor ([&host] (RecordingProcessor& constructing)
                                  {
                                      // Attached before the value is set, so that a notification
                                      // sent during construction would be caught.
                                      constructing.addListener (&host);
                                      constructing.getParamController().setParameterNormalised (ParamIndex::ImperialDistances, 1.0f);
                                      messagepump::pumpFor (300);
                                  });
    // Runs messages once more after construction, to catch news that was merely postponed until
    // the processor was complete.
    messagepump::pumpFor (300);
    processor.removeListener (&host);

    EXPECT_TRUE (host.values.empty());
    // The value itself must survive; only the telling is left out.
    EXPECT_EQ (processor.getParamController().getManager().getParameter (ParamIndex::ImperialDistances).getNormalisedValue(), 1.0f);
}

TEST_F (ListenedProcessorTest, AProgramChosenOffTheMessageThreadIsToldOnTheMessageThread)
{
    settle (processor);
    // No lock is needed around this list: a push from the audio thread would be over at the join,
    // before this thread runs messages and pushes its own.
    std::vector<std::thread::id> threads;
    struct ThreadListener : juce::AudioProcessorListener
    {
        explicit ThreadListener (std::vector<std::thread::id>& t) : threads (t) {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { threads.push_back (std::this_thread::get_id()); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { threads.push_back (std::this_thread::get_id()); }
        std::vector<std::thread::id>& threads;
    } threadListener (threads);
    processor.addListener (&threadListener);

    // As the audio thread would: in the middle of a block, with the callback lock held.
    std::thread audio ([this]
                       {
                           const juce::ScopedLock lock (processor.getCallbackLock());
                           processor.setCurrentProgram (4);
                       });
    audio.join();
    // Checked after the join and before any message runs, so a value found here could only have
    // been told by the audio thread.
    EXPECT_TRUE (host.values.empty()) << "nothing told from the other thread";
    EXPECT_EQ (processor.getCurrentProgram(), 4);

    // Waits for the program notification instead of a fixed time, with a limit so that a missing
    // one fails the test and does not hang it.
    messagepump::pumpUntil ([this] { return host.programChanges > 0; }, 2000);
    // Removed while it is still alive, since it is destroyed at the end of this test, before the
    // fixture's processor.
    processor.removeListener (&threadListener);

    EXPECT_EQ (host.programChanges, 1);
    EXPECT_GT (host.values.size(), 10u);
    const auto messageThread = std::this_thread::get_id();
    for (const auto& thread : threads)
        EXPECT_EQ (thread, messageThread);

    // Dispatched by the thread that chose the program, which held the callback lock; the host
    // hears nothing twice.
    EXPECT_FALSE (processor.takeChanged().empty());
    // Emptied so that the messages run below would reveal a second telling of the same values.
    host.values.clear();
    messagepump::pumpFor (120);
    EXPECT_TRUE (host.values.empty());
}

TEST_F (ListenedProcessorTest, AutomationIsSetWithoutUndoAndNotToldBackToTheHost)
{
    settle (processor);
    auto& controller = processor.getParamController();
    auto& gain = controller.getManager().getParameter (ParamIndex::LatheGain);

    // setValue on the wrapper is the call JUCE makes for host automation, as opposed to
    // setParameterFromEditor.
    wrapper (processor, ParamIndex::LatheGain).setValue (0.75f);

    EXPECT_EQ (gain.getNormalisedValue(), 0.75f);
    // The product and the editor still have to learn of the value. The host bit stays clear
    // because the value came from the host.
    EXPECT_TRUE (gain.testChangeBits (Parameter::processorChange));
    EXPECT_TRUE (gain.testChangeBits (Parameter::editorChange));
    EXPECT_FALSE (gain.testChangeBits (Parameter::hostChange));
    EXPECT_FALSE (controller.canUndo());
    EXPECT_EQ (controller.getChangeKinds(), (uint32_t) ParamController::controlChanged);

    processor.syncParametersToHost();
    EXPECT_TRUE (host.values.empty()) << "no echo of the host's own value";

    // The same value again wakes nobody.
    gain.testAndClearChangeBits (Parameter::valueChange);
    wrapper (processor, ParamIndex::LatheGain).setValue (0.75f);
    EXPECT_FALSE (gain.testChangeBits (Parameter::processorChange));
}

TEST_F (ListenedProcessorTest, AChoiceWrittenAtAStepIsNeverToldBackAndOneBetweenStepsIsToldItsStepOnce)
{
    // Every parameter with steps, written by a host at each step's position as hosts compute it
    // (step / (steps - 1)): positions such as 0.2 of a six-choice list map back to 0.99999994 in
    // float arithmetic, which the parameter holds as the whole value.
    settle (processor);
    const auto& manager = processor.getParamController().getManager();
    int written = 0;

    for (int index = 0; index < manager.getCount(); ++index)
    {
        const auto& parameter = manager.getParameter (index);
        const int steps = parameter.getNumSteps();
        // Fewer than two steps leaves no positions to try, and steps - 1 would be zero in the
        // divisions below.
        if (steps < 2 || index == ParamIndex::ImperialDistances) // a meta parameter changes others
            continue;
        SCOPED_TRACE (parameter.getId().toStdString());

        // Walks downwards so that each in-between write rounds up to the step just written. The
        // parameter then keeps its value, and the host must hear the step all the same.
        for (int step = steps - 1; step >= 0; --step)
        {
            const float position = (float) step / (float) (steps - 1);
            wrapper (processor, index).setValue (position);
            // Ends the host's call by hand, which is when a value that differs from the written
            // one is told back.
            processor.getHostNews().hostCallEnds();
            EXPECT_EQ (parameter.getIntValue(), parameter.getIntMinimum() + step);
            EXPECT_EQ (host.values, (std::vector<std::pair<int, float>>())) << "step " << step;
            host.values.clear();
            ++written;

            // Just past the middle to the next step: the host hears that step, once.
            if (step == 0)
                continue;
            // With five steps and step 2 this is (2 - 0.4) / 4 = 0.4, which maps to 1.6 and rounds
            // to 2. The host is then told 0.5.
            const float between = ((float) step - 0.4f) / (float) (steps - 1);
            wrapper (processor, index).setValue (between);
            processor.getHostNews().hostCallEnds();
            // The second call must add nothing, since the correction was told with the first.
            processor.getHostNews().hostCallEnds();
            EXPECT_EQ (host.values, (std::vector<std::pair<int, float>> { { index, parameter.valueToNormalised (parameter.getIntMinimum() + step) } }))
                << "between " << step - 1 << " and " << step;
            host.values.clear();
        }
    }
    // Shows that the loop did cover many steps, so a table without stepped parameters cannot pass
    // unnoticed.
    EXPECT_GT (written, 60);
    messagepump::pumpFor (120);
    EXPECT_TRUE (host.values.empty()) << "nothing left for the message thread's poll";
}

TEST_F (ListenedProcessorTest, AutomationWaitsForABusyControllerAndArrivesWithTheNextBlock)
{
    prepare (processor, 64);
    auto& controller = processor.getParamController();
    auto& gain = controller.getManager().getParameter (ParamIndex::LatheGain);
    auto& hostGain = wrapper (processor, ParamIndex::LatheGain);
    const auto before = gain.getNormalisedValue();

    {
        // Keeps the controller's lock busy on another thread. This is a different lock from the
        // callback lock, which runBlock can still take.
        LockHeldElsewhere presetOperation (controller.getLock());
        hostGain.setValue (0.25f);
        // The second write replaces the first while both wait, so only 0.75 may arrive.
        hostGain.setValue (0.75f);
        EXPECT_EQ (gain.getNormalisedValue(), before);
        EXPECT_EQ (hostGain.getValue(), 0.75f) << "the host reads back what it wrote";
        runBlock (processor); // still busy: the value keeps waiting
        EXPECT_EQ (gain.getNormalisedValue(), before);
    }

    double valueSeenByTheProduct = 0.0;
    // Reads the parameter from inside the block, which shows that the waiting value is applied
    // before the product processes and not after.
    processor.onBlock = [&] (juce::AudioBuffer<double>&, bool)
    { valueSeenByTheProduct = gain.getNormalisedValue(); };
    runBlock (processor);
    EXPECT_EQ (valueSeenByTheProduct, 0.75);
    EXPECT_EQ (hostGain.getValue(), 0.75f);
    // Arriving late does not turn automation into an undo step.
    EXPECT_FALSE (controller.canUndo());
}

//==============================================================================
TEST_F (ListenedProcessorTest, LatencyIsReportedAtOnceUnlessAudioRunsInAHostThatWantsItLater)
{
    // No plug-in format: the deferring rule applies.

    processor.requestLatency (100);
    EXPECT_EQ (processor.getLatencySamples(), 100) << "not prepared: at once";
    EXPECT_FALSE (processor.getHostNews().isLatencyChangePending());

    prepare (processor, 512);
    // The processor is prepared now, so the request is only noted: the host still reads 100 until
    // the pending value is applied.
    processor.requestLatency (250);
    EXPECT_EQ (processor.getLatencySamples(), 100);
    EXPECT_TRUE (processor.getHostNews().isLatencyChangePending());
    EXPECT_EQ (processor.getRequestedLatency(), 250);

    // The same request again changes nothing, not even the pending flag.
    const int refreshes = host.refreshes;
    processor.requestLatency (250);
    EXPECT_TRUE (processor.getHostNews().isLatencyChangePending());
    EXPECT_EQ (host.refreshes, refreshes);

    // Answers whether there was something to apply, so a second call right after it returns false.
    EXPECT_TRUE (processor.getHostNews().applyPendingLatency());
    EXPECT_EQ (processor.getLatencySamples(), 250);
    EXPECT_FALSE (processor.getHostNews().applyPendingLatency());

    processor.requestLatency (300);
    // Releasing drops the waiting 300, and the requested latency falls back to the reported 250.
    // Were it to stay at 300, a later request for 300 would look like a repetition and change
    // nothing.
    processor.releaseResources();
    EXPECT_FALSE (processor.getHostNews().isLatencyChangePending()) << "dropped";
    EXPECT_EQ (processor.getRequestedLatency(), 250);
    EXPECT_EQ (processor.getLatencySamples(), 250);
}

TEST_F (HostParameterTest, Vst3AndLv2ReportLatencyWhileAudioRunsOnTheThreadTheirClientReadsItOn)
{
    for (const auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_LV2 })
    {
        const bool lv2 = type == juce::AudioProcessor::wrapperType_LV2;
        SCOPED_TRACE (lv2 ? "LV2" : "VST3");
        // Must come before the construction, where JUCE's AudioProcessor takes over the type. It
        // is set back right afterwards, so that processors created later do not inherit it.
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        RecordingProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        HostListener host;
        processor.addListener (&host);

        prepare (processor, 512);
        processor.requestLatency (480);
        EXPECT_FALSE (processor.getHostNews().isLatencyChangePending());

        // VST 3 on the host's message thread (this one); LV2 with the next block, after which
        // its client reads it.
        EXPECT_EQ (processor.getLatencySamples(), lv2 ? 0 : 480);
        // Under LV2 this block writes the latency. Under VST 3 the value is already there and the
        // block must leave it alone.
        runBlock (processor);
        EXPECT_EQ (processor.getLatencySamples(), 480);
        EXPECT_EQ (processor.getHostNews().getReportedLatency(), 480);
        // One notification in both formats, whether the value was written at the request or after
        // the block.
        EXPECT_EQ (host.latencyChanges, 1);
        processor.removeListener (&host);
    }
}
