// The editor's queries served by the audio thread between its sub-blocks, as they are whenever
// the editor's poll finds the callback lock held: the audio thread allocates nothing (no
// juce::var is built or freed there), and every result reaches the editor's cache in the form
// the editor's own thread gives it (a number, a bool, a list of the same length, a shared object).

#include "AllocationCounter.h"

#include "processor/CommandIds.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace
{
/** Notes the captures made on the audio thread. */
class ServingProcessor : public ZemOrvaneTwAudioProcessor
{
public:
    using ZemOrvaneTwAudioProcessor::ZemOrvaneTwAudioProcessor;

    void captureQuery (int id, QueryValue& out) override
    {
        if (std::this_thread::get_id() == audioThread.load())
            ++capturesOnAudioThread;
        ZemOrvaneTwAudioProcessor::captureQuery (id, out);
    }

    std::atomic<std::thread::id> audioThread {};
    std::atomic<int> capturesOnAudioThread { 0 };
};

/** The form of a result: its type, and the length of a list. */
std::string formOf (const juce::var& value)
{
    if (value.isArray())
        return "list of " + std::to_string (value.size());
    if (value.isObject())
        return "object";
    if (value.isBool())
        return "bool";
    if (value.isInt())
        return "int";
    if (value.isInt64())
        return "int64";
    if (value.isDouble())
        return "double";
    return value.isVoid() ? "void" : "other";
}
} // namespace

TEST (QueryServing, TheAudioThreadServesEveryQueryWithoutAllocatingInTheFormTheEditorsThreadGives)
{
    testsupport::BasicProcessorHarness<ServingProcessor> host;
    host.setValue (ParamIndex::PickupType, 2);
    host.prepare (48000.0, 4096);
    host.playHead.playing = true;
    host->sendCommand (CommandId::setSideTimes, juce::Array<juce::var> { 0.0, 20.0 });
    host->sendCommand (CommandId::addSide, 30.0);
    host.processSilence (48000, 4096);

    // What the editor's own thread gives for each query (the groove snapshot is never the audio
    // thread's).
    std::array<std::string, DataInterface::numQueryIds> expected;
    for (int id = 0; id < DataInterface::numQueryIds; ++id)
        expected[(std::size_t) id] = host->queryNow (id) ? formOf (host->getQueryResult (id)) : "void";

    // Long blocks one after the other: the poll nearly always finds the callback lock held.
    std::atomic<bool> stop { false };
    std::atomic<std::size_t> audioAllocations { 0 };
    std::thread audio ([&]
    {
        host->audioThread = std::this_thread::get_id();
        touchStack();
        juce::AudioBuffer<float> buffer (2, 4096);
        while (! stop)
        {
            buffer.clear();
            const ScopedAllocationCount count;
            host.process (buffer);
            audioAllocations += count.count();
        }
    });

    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    int served = 0;
    std::array<bool, DataInterface::numQueryIds> seen {};
    while (served < 20 && std::chrono::steady_clock::now() < giveUpAt)
    {
        const int before = host->capturesOnAudioThread;
        for (int id = 0; id < DataInterface::numQueryIds; ++id)
            host->requestQuery (id);
        host->pollQueries();

        if (host->capturesOnAudioThread > before)
        {
            ++served;
            for (int id = 0; id < DataInterface::numQueryIds; ++id)
            {
                if (! host->isQueryResultChanged (id))
                    continue;
                seen[(std::size_t) id] = true;
                if (expected[(std::size_t) id] != "void")
                {
                    EXPECT_EQ (formOf (host->getQueryResult (id)), expected[(std::size_t) id]) << "query " << id;
                }
            }
        }
        host->sendQueryRequests();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    stop = true;
    audio.join();

    EXPECT_GE (served, 20);
    EXPECT_EQ (audioAllocations.load(), 0u);
    // Every query with something to say was answered (the placement only while it is new).
    for (int id : { 0, 1, 4, 5, 6, 7, 9, 12, 16, 21, 22, 30 })
        EXPECT_TRUE (seen[(std::size_t) id]) << "query " << id;
}
