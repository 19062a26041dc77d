#include "core/MessagePump.h"

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's Linux message queue: dispatches one waiting message and returns true, or returns false
// at once when none waits and the argument is true. Defined in juce_events, not declared in its
// headers.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace messagepump
{
namespace
{
constexpr int idleSleepMs = 1;
// Bounds one dispatchPending call, so that a message that posts itself again cannot hold it.
constexpr int maximumMessagesPerCall = 10000;
} // namespace

int dispatchPending()
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
    int count = 0;
    while (count < maximumMessagesPerCall && juce::dispatchNextMessageOnSystemQueue (true))
        ++count;
    return count;
}

namespace
{
/** Dispatches messages until `done` or `limitMs`; between messages either waits in the queue
    (`waitInQueue`) or sleeps briefly and looks again. */
bool dispatchUntil (const std::function<bool()>& done, int limitMs, bool waitInQueue)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
    const auto start = juce::Time::getMillisecondCounter();

    for (;;)
    {
        if (done())
            return true;
        if ((int) (juce::Time::getMillisecondCounter() - start) >= limitMs)
            return done();
        if (! juce::dispatchNextMessageOnSystemQueue (! waitInQueue))
            juce::Thread::sleep (idleSleepMs);
    }
}
} // namespace

bool pumpUntil (const std::function<bool()>& done, int limitMs)
{
    return dispatchUntil (done, limitMs, false);
}

bool waitUntil (const std::function<bool()>& done, int limitMs)
{
    return dispatchUntil (done, limitMs, true);
}

void pumpFor (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}
} // namespace messagepump
