#pragma once

#include <functional>

/** Runs the message loop by hand where no application runs it: in the headless host and the
    tests. Modal loops are switched off in this build, so JUCE's own loop-running calls do not
    exist; these dispatch JUCE's Linux message queue one message at a time. Timers, async calls
    and MessageManagerLocks taken on other threads are served as in a running application.
    [message thread only; never from inside a message callback]
*/
namespace messagepump
{
/** Dispatches every message that is waiting now; returns how many were dispatched. */
int dispatchPending();

/** Dispatches messages until `done` returns true (checked before each message) or `limitMs`
    milliseconds have passed; returns the last answer of `done`. Sleeps briefly while the queue
    is empty. */
bool pumpUntil (const std::function<bool()>& done, int limitMs);

/** As pumpUntil, but waiting in the message queue for the next message as a running
    application does, where pumpUntil wakes every millisecond to look: for measuring the CPU a
    message loop takes. `limitMs` is checked between messages only, so use it where messages
    keep coming (a running frame loop, JUCE's own window timers). */
bool waitUntil (const std::function<bool()>& done, int limitMs);

/** Dispatches messages for `milliseconds`. */
void pumpFor (int milliseconds);
} // namespace messagepump
