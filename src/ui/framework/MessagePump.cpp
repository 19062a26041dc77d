#include "ui/framework/MessagePump.h"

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

bool pumpUntil (const std::function<bool()>& done, int limitMs)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
    const auto start = juce::Time::getMillisecondCounter();

    for (;;)
    {
        if (done())
            return true;
        if ((int) (juce::Time::getMillisecondCounter() - start) >= limitMs)
            return done();
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (idleSleepMs);
    }
}

bool waitUntil (const std::function<bool()>& done, int limitMs)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
    const auto start = juce::Time::getMillisecondCounter();

    while (! done())
    {
        if ((int) (juce::Time::getMillisecondCounter() - start) >= limitMs)
            return done();
        juce::dispatchNextMessageOnSystemQueue (false);
    }
    return true;
}

void pumpFor (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}
} // namespace messagepump
