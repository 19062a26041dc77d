// What the plug-in tells its host, and from which thread. The host automates the quality mode,
// the bypass, an ordinary parameter and (VST3) the program list while audio runs on a thread of
// its own, runs its message loop between the changes as a host's user interface does, and then
// shuts the instance down and deletes it.
//
// JUCE's VST3 hosting shows the plug-in's calls into its component handler like this: an edit
// (performEdit, begin/endEdit) and a dirty mark reach the host's listeners on the thread that
// made the call; a restart reaches them at once when it was made on the host's message thread,
// and otherwise later, from the host's message loop, which is how a call from the wrong thread
// shows. So every listener call is put down to the host's thread or to another one.

#include "BuiltPlugin.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace juce
{
// JUCE's own message dispatch (juce_events, Linux): the host's message loop for the moments the
// test runs it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using Clock = std::chrono::steady_clock;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

std::string currentThreadName()
{
    char name[32] = {};
    pthread_getname_np (pthread_self(), name, sizeof (name));
    return name;
}

/** The host's side: counts what reaches it from the plug-in, by thread. */
struct HostSide : juce::AudioProcessorListener
{
    /** Held while the test itself calls into the plug-in on the host's thread: a restart that
        arrives then was made on the host's thread. */
    struct Call
    {
        explicit Call (HostSide& h) : host (h) { ++host.callDepth; }
        ~Call() { --host.callDepth; }
        HostSide& host;
    };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { record ("value"); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { record ("gesture"); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { record ("gesture"); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override
    {
        // From the host's message loop, not inside a call of the test: the host queued it
        // because it arrived from another thread.
        const bool queued = isHostThread() && callDepth == 0;
        record ("restart", queued);
    }

    /** Runs the host's message loop for a while, as a host's user interface does. */
    void runMessageLoop (std::chrono::milliseconds duration)
    {
        const auto end = Clock::now() + duration;
        while (Clock::now() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    bool isHostThread() const { return juce::Thread::getCurrentThreadId() == hostThread; }

    void record (const char* kind, bool queued = false)
    {
        const bool onHostThread = isHostThread() && ! queued;
        const auto where = onHostThread ? std::string ("the host's thread")
                         : queued       ? std::string ("another thread (queued by the host)")
                                        : "another thread (" + currentThreadName() + ")";
        const std::lock_guard<std::mutex> lock (mutex);
        ++counts[std::string (kind) + " from " + where];
        if (! onHostThread)
            ++elsewhere;
        if (teardownBegan)
            ++afterTeardown;
    }

    std::string summary()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        std::string text;
        for (const auto& [what, count] : counts)
            text += "  " + what + ": " + std::to_string (count) + "\n";
        return text;
    }

    const juce::Thread::ThreadID hostThread = juce::Thread::getCurrentThreadId();
    std::atomic<int> callDepth { 0 };
    std::atomic<bool> teardownBegan { false };
    std::atomic<int> elsewhere { 0 }, afterTeardown { 0 };
    std::mutex mutex;
    std::map<std::string, int> counts;
};

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == name && parameter != plugin.getBypassParameter())
            return parameter;
    return nullptr;
}

/** A host's audio thread: blocks of silence back to back until stopped. */
struct AudioThread
{
    explicit AudioThread (juce::AudioPluginInstance& p) : plugin (p), thread ([this] { run(); }) {}
    ~AudioThread()
    {
        running = false;
        thread.join();
    }

    void run()
    {
        pthread_setname_np (pthread_self(), "host audio");
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        while (running)
        {
            buffer.clear();
            plugin.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> running { true };
    std::thread thread;
};

struct HostNotifications : testing::TestWithParam<const char*>
{
    static bool isVst3() { return std::string (GetParam()) == "VST3"; }
};
} // namespace

TEST_P (HostNotifications, ReachTheHostOnItsThreadAndEndWithTheShutDown)
{
    HostSide host;
    auto plugin = std::make_unique<BuiltPlugin> (GetParam(), sampleRate, blockSize);
    ASSERT_NE (plugin->getInstance(), nullptr) << plugin->getError();
    auto& instance = *plugin->getInstance();
    instance.enableAllBuses();

    auto* quality = parameterNamed (instance, "Quality");
    auto* trim = parameterNamed (instance, "Input Trim");
    auto* bypass = instance.getBypassParameter();
    auto* program = isVst3() ? parameterNamed (instance, "Program") : nullptr;
    ASSERT_TRUE (quality != nullptr && trim != nullptr && bypass != nullptr);
    ASSERT_TRUE (program != nullptr || ! isVst3());

    instance.addListener (&host);
    {
        const HostSide::Call call (host);
        instance.prepareToPlay (sampleRate, blockSize);
    }

    int rounds = 0;
    {
        AudioThread audio (instance);
        for (; rounds < 24; ++rounds)
        {
            {
                const HostSide::Call call (host);
                quality->setValueNotifyingHost ((float) (rounds % 3) / 2.0f); // Eco, Precise, Insane
                bypass->setValueNotifyingHost ((float) (rounds % 2));
                trim->setValueNotifyingHost ((float) (rounds % 5) / 4.0f);
                if (program != nullptr && rounds % 4 == 3)
                    program->setValueNotifyingHost ((float) (rounds % 7) / 27.0f);
            }
            // Longer than the plug-in's own polls: what they leave for the host waits for the
            // host's next call.
            host.runMessageLoop (std::chrono::milliseconds (120));
        }
    }

    // The last change of mode reaches the host with its next call, latency and all: the host
    // then reports what an instance prepared in that mode reports.
    {
        const HostSide::Call call (host);
        quality->setValueNotifyingHost (1.0f);
    }
    // The host's calls into a second instance are host calls too: the plug-in library takes JUCE's
    // message loop over inside them, where the first instance's news may go.
    std::optional<BuiltPlugin> reference;
    {
        const HostSide::Call call (host);
        reference.emplace (GetParam(), sampleRate, blockSize);
        ASSERT_NE (reference->getInstance(), nullptr) << reference->getError();
        parameterNamed (*reference->getInstance(), "Quality")->setValueNotifyingHost (1.0f);
        reference->getInstance()->prepareToPlay (sampleRate, blockSize);
    }

    // No block runs any more: the plug-in hands the mode the host wrote last on itself, and its
    // poll builds the mode's storage off the host's calls. Under a sanitizer on a loaded machine
    // that takes seconds; the host's later calls then carry the latency.
    const auto deadline = Clock::now() + std::chrono::seconds (120);
    for (int call = 0; isVst3() && Clock::now() < deadline; ++call)
    {
        host.runMessageLoop (std::chrono::milliseconds (50));
        {
            const HostSide::Call hostCall (host);
            trim->setValueNotifyingHost (call % 2 == 0 ? 0.5f : 0.25f);
        }
        host.runMessageLoop (std::chrono::milliseconds (50));
        if (instance.getLatencySamples() == reference->getInstance()->getLatencySamples())
            break;
    }
    if (isVst3())
    {
        EXPECT_EQ (instance.getLatencySamples(), reference->getInstance()->getLatencySamples())
            << "the host knows the latency of the mode in use";
    }
    {
        const HostSide::Call call (host);
        reference->getInstance()->releaseResources();
    }

    // Shut down: deactivated, then deleted while the host's loop runs on.
    host.teardownBegan = true;
    {
        const HostSide::Call call (host);
        instance.releaseResources();
    }
    host.runMessageLoop (std::chrono::milliseconds (300));
    // The host's listener outlives the instance: once deleted, the instance tells it nothing more.
    plugin.reset();
    host.runMessageLoop (std::chrono::milliseconds (300));

    std::cout << GetParam() << ": what reached the host over " << rounds << " rounds, by thread\n" << host.summary();
    if (isVst3())
    {
        EXPECT_EQ (host.elsewhere.load(), 0) << host.summary();
    }
    EXPECT_EQ (host.afterTeardown.load(), 0) << host.summary();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostNotifications, testing::Values ("VST3", "LV2"),
                          [] (const testing::TestParamInfo<const char*>& format)
                          { return std::string (format.param); });
