#include "framework/processor/MessageThreadPoll.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <mutex>

struct MessageThreadPoll::Ticker : juce::Timer
{
    explicit Ticker (std::function<void()> f) : callback (std::move (f)) {}

    void timerCallback() override
    {
        const std::lock_guard<std::mutex> lock (callLock);

        if (! stopped)
            callback();
    }

    std::function<void()> callback;
    std::mutex callLock; // held through every call, so that stop() can wait for one to end
    std::atomic<bool> stopped { false }; // set before stop() waits for callLock, so no call begins after
};

MessageThreadPoll::MessageThreadPoll (std::function<void()> callback)
    : ticker (std::make_shared<Ticker> (std::move (callback)))
{
}

MessageThreadPoll::~MessageThreadPoll()
{
    stop();
}

void MessageThreadPoll::start (int periodMilliseconds)
{
    if (ticker != nullptr && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        ticker->startTimer (periodMilliseconds);
}

void MessageThreadPoll::stop()
{
    if (ticker == nullptr)
        return;

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
    {
        // Calls run on this thread only, so none runs now.
        ticker->stopped = true;
        ticker->stopTimer();
        ticker.reset();
        return;
    }

    ticker->stopped = true;
    ticker->stopTimer();
    { const std::lock_guard<std::mutex> waitForRunningCall (ticker->callLock); }

    // The message thread may have picked the ticker for a call that has not begun yet: the
    // ticker goes on the message thread, after any such call.
    juce::MessageManager::callAsync ([last = std::move (ticker)] {});

    ticker.reset();
}
