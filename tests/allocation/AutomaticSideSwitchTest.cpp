// The play position crossing into another side's span switches sides on the audio thread: that
// block allocates nothing and takes no page fault, and what follows (the output, the values, the
// sides' entries and, once the message thread has settled them, the named texts and the saved
// session) equals the whole switch made in the same block, texts included, as it was made before
// the audio thread left the texts to the message thread.

#include "AllocationCounter.h"

#include "processor/CommandIds.h"
#include "processor/DiscSides.h"
#include "processor/ParameterTable.h"
#include "support/LockHeldElsewhere.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

using testsupport::ProcessorHarness;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockFrames = 512;

juce::var span (double begin, double end)
{
    return juce::Array<juce::var> { begin, end };
}

/** Sides A (0-10 s) and B (10-20 s) with their own values and marks, "Pickup: Hifi", A shown
    with marks edited since it was last stored; the host rolls at 1 s. */
void makeTwoSides (ProcessorHarness& host, bool offline = false)
{
    host.setValue (ParamIndex::HostPlayHeadSync, 1.0);
    host.setValue (ParamIndex::PickupType, 2);
    host.prepare (rate, blockFrames, offline);
    host.playHead.playing = true;

    auto& controller = host->getParamController();
    host->sendCommand (CommandId::setSideTimes, span (0.0, 10.0));
    host->sendCommand (CommandId::addSide, 10.0);
    host->sendCommand (CommandId::selectSide, 1);
    host->sendCommand (CommandId::setSideTimes, span (10.0, 20.0));
    formatMarkerTimes ({ 12.5, 16.25 }, controller);
    host.setValue (ParamIndex::LandUM, 31.0);
    host.setValue (ParamIndex::LatheGain, 3.0);
    host->sendCommand (CommandId::selectSide, 0);
    formatMarkerTimes ({ 2.0, 5.5 }, controller);
    host.setValue (ParamIndex::LandUM, 44.0);
}

/** What the audio thread met in its blocks. */
struct AudioThreadCost
{
    std::size_t allocations = 0;
    long faults = 0;
};

/** Host blocks of a sine at `seconds` on the time line, the output appended to `out`; the
    blocks' allocations and page faults added to `cost`. */
void runAt (ProcessorHarness& host, double seconds, int blocks, std::vector<float>& out, AudioThreadCost* cost = nullptr)
{
    juce::AudioBuffer<float> buffer (2, blockFrames);
    out.reserve (out.size() + (size_t) (2 * blocks * blockFrames));
    for (int block = 0; block < blocks; ++block)
    {
        const auto start = (juce::int64) (seconds * rate) + (juce::int64) block * blockFrames;
        host.playHead.samples = start;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockFrames; ++i)
                buffer.setSample (channel, i, 0.5f * (float) std::sin (0.013 * (double) (start + i) + channel));
        {
            const ScopedAllocationCount count;
            const long faultsBefore = minorFaultsOfThisThread();
            host.process (buffer);
            if (cost != nullptr)
            {
                cost->faults += minorFaultsOfThisThread() - faultsBefore;
                cost->allocations += count.count();
            }
        }
        for (int channel = 0; channel < 2; ++channel)
            out.insert (out.end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + blockFrames);
    }
}

/** The reference: the whole switch as the audio thread made it before it left the texts to the
    message thread, with the controller waited for and the texts made in the block. */
void switchTheSlowWay (ProcessorHarness& host, int side)
{
    const juce::ScopedLock lock (host->getCallbackLock());
    host->lastAutoSide = side;
    {
        // Values the host wrote while the controller was busy belong to the side being left.
        const juce::ScopedLock controllerLock (host->getParamController().getLock());
        host->applyHostParameterValues();
    }
    host->saveSideValues();
    host->selectedSideIndex = side;
    host->applySideValues();
    host->sideSelectionToStore.store (side);
    host->syncParametersToHost();
}

/** The harness's play head, which runs `onRead` once where the next block reads the position:
    where the automatic selection switches. */
struct PlayHeadWithSwitch : juce::AudioPlayHead
{
    explicit PlayHeadWithSwitch (const juce::AudioPlayHead& headToRead) : head (headToRead) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (auto run = std::exchange (onRead, nullptr))
            run();
        return head.getPosition();
    }

    const juce::AudioPlayHead& head;
    mutable std::function<void()> onRead;
};

void expectSameSession (ProcessorHarness& automatic, ProcessorHarness& slow, bool settled)
{
    SCOPED_TRACE (settled ? "settled" : "after the switch");
    EXPECT_EQ (automatic->selectedSideIndex, slow->selectedSideIndex);
    EXPECT_EQ (automatic->engine.lathe.selectedSide, slow->engine.lathe.selectedSide);

    const auto& a = automatic->getParamController().getManager();
    const auto& m = slow->getParamController().getManager();
    for (int index = 0; index < ParamIndex::count; ++index)
        EXPECT_EQ (a.getParameter (index).getNormalisedValue(), m.getParameter (index).getNormalisedValue()) << index;

    ASSERT_EQ (automatic->discSides.size(), slow->discSides.size());
    for (size_t side = 0; side < slow->discSides.size(); ++side)
    {
        // The side shown keeps its values live; its entry is stored when it is left.
        if ((int) side == slow->selectedSideIndex)
            continue;
        const auto& x = automatic->discSides[side];
        const auto& y = slow->discSides[side];
        EXPECT_EQ (x.begin, y.begin) << "side " << side;
        EXPECT_EQ (x.end, y.end) << "side " << side;
        // The marks of a side left wait in their text for the message thread.
        if (settled)
        {
            EXPECT_EQ (x.trackMarks, y.trackMarks) << "side " << side;
        }
        EXPECT_EQ (x.values, y.values) << "side " << side;
    }
}
} // namespace

TEST (AutomaticSideSwitch, CrossingIntoAnotherSidesSpanAllocatesNothingAndGivesWhatTheWholeSwitchGave)
{
    // Into B's span, and back into A's before the message thread has run.
    const std::pair<double, int> switches[] { { 15.0, 1 }, { 1.0 + 40.0 * blockFrames / rate, 0 } };

    /** The render of both switches and 20 blocks after each; with `slowWay` the play head runs
        the reference switch where the block reads it, else the automatic selection switches.
        (About 0.2 s after the return to A, two instances that both switch automatically part
        in this scene, offline too: a longer render would compare that, not the switch.) */
    const auto render = [&] (ProcessorHarness& host, bool offline, bool slowWay, std::vector<AudioThreadCost>& costs)
    {
        makeTwoSides (host, offline);
        PlayHeadWithSwitch switchingHead (host.playHead);
        host->setPlayHead (&switchingHead);

        std::vector<float> out;
        touchStack();
        runAt (host, 1.0, 40, out);
        for (const auto& [seconds, side] : switches)
        {
            if (slowWay)
                switchingHead.onRead = [&host, side = side] { switchTheSlowWay (host, side); };
            costs.emplace_back();
            runAt (host, seconds, 1, out, &costs.back());
            EXPECT_EQ (host->selectedSideIndex, side);
            runAt (host, seconds + blockFrames / rate, 20, out);
        }
        host->setPlayHead (&host.playHead);
        return out;
    };

    // In real time and in an offline render; the render is compared sample for sample where
    // it is deterministic, offline (in real time the models refresh on a thread of their own).
    for (const bool offline : { false, true })
    {
        SCOPED_TRACE (offline ? "offline" : "real time");
        ProcessorHarness automatic, slow;
        std::vector<AudioThreadCost> costs, slowCosts;
        const auto outAutomatic = render (automatic, offline, false, costs);
        const auto outSlow = render (slow, offline, true, slowCosts);

        for (const auto& cost : costs)
        {
            EXPECT_EQ (cost.allocations, 0u);
            if (pageFaultsAreTheCodesOwn)
            {
                EXPECT_EQ (cost.faults, 0);
            }
        }
        if (offline)
        {
            EXPECT_EQ (outAutomatic, outSlow);
        }
        expectSameSession (automatic, slow, false);

        // The message thread settles the texts: the named texts show the side's times and
        // marks, and the entries of the sides left hold theirs.
        automatic->storeSideSelection();
        slow->storeSideSelection();
        EXPECT_EQ (automatic->getParamController().getManager().namedValues, slow->getParamController().getManager().namedValues);
        EXPECT_EQ (automatic->discSides[1].trackMarks, (std::set<double> { 12.5, 16.25 }));
        expectSameSession (automatic, slow, true);
        EXPECT_EQ (automatic->getSessionElement().getIntAttribute ("side_selected", -1), 0);

        // And what a session saves from both.
        juce::MemoryBlock a, b;
        automatic->getStateInformation (a);
        slow->getStateInformation (b);
        EXPECT_EQ (a, b);
    }
}

TEST (AutomaticSideSwitch, AnOfflineRenderWaitsForABusyControllerSoTheSwitchKeepsItsBlock)
{
    ProcessorHarness host;
    makeTwoSides (host, true);
    std::vector<float> out;
    runAt (host, 1.0, 4, out);

    {
        std::optional<testsupport::LockHeldElsewhere> busy (std::in_place, host->getParamController().getLock());
        std::thread audio ([&] { runAt (host, 15.0, 1, out); });
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        busy.reset();
        audio.join();
    }
    EXPECT_EQ (host->selectedSideIndex, 1);
    EXPECT_EQ (host->discSides[0].end, 10.0);
}
