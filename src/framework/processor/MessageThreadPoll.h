#pragma once

#include <functional>
#include <memory>

/** Calls a function on the message thread at a fixed period, and stops safely from any thread.

    A juce::Timer stopped from another thread may still be inside its callback, or about to
    enter it, when stopTimer() returns. A plug-in is destroyed on the host's thread while its
    own message thread keeps running (the usual case on Linux), so an owner that stopped a
    plain timer in its destructor could be torn down under a running callback. stop() here
    returns only once no call runs and none will start; the timer itself is released on the
    message thread, where no callback can be about to use it.
*/
class MessageThreadPoll
{
public:
    explicit MessageThreadPoll (std::function<void()> callback);
    ~MessageThreadPoll();

    MessageThreadPoll (const MessageThreadPoll&) = delete;
    MessageThreadPoll& operator= (const MessageThreadPoll&) = delete;

    /** Starts calling every `periodMilliseconds`, when a message manager exists (without one
        nothing would ever deliver the calls). [any thread] */
    void start (int periodMilliseconds);

    /** Stops the calls; returns once none runs. Must not be called from inside the callback,
        nor while holding a lock that the callback takes. [any thread] May wait for a call. */
    void stop();

private:
    struct Ticker;
    std::shared_ptr<Ticker> ticker;
};
