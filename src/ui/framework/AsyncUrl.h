#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

/** Fetches one URL per start on a thread of its own, named "url", and tells its listeners, on
    that thread but holding the message-thread lock, whether the fetch brought a response
    (after `onResponse`, which runs without that lock).

    A GET request without redirects, with a connection time-out of 5 s (a transfer that
    stalls below 100 bytes per second for 5 s fails too). Only a 2xx answer with a body of 1 to
    1024 bytes counts as a response; anything else fails with its status code, 0 when no answer
    came. Stopping the fetcher cancels a transfer in progress, and no listener is told of a
    stopped fetch. [owner: message thread] */
class AsyncUrl : public juce::Thread, public juce::ChangeBroadcaster
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The fetch brought `response` (the body as UTF-8 text, up to a zero byte, untrimmed). */
        virtual void urlFinished (AsyncUrl* source, const juce::String& response) = 0;
        /** The fetch brought no response; `statusText` is the status code in decimal. */
        virtual void urlFailed (AsyncUrl* source, const juce::String& statusText) = 0;
        /** Progress while a request body is sent. */
        virtual void urlProgress (AsyncUrl*, float /*fraction*/) {}
    };

    AsyncUrl();
    /** Stops a running fetch, without a time limit; the fetch ends quickly as it is cancelled. */
    ~AsyncUrl() override;

    /** Adds a listener once. Listeners are told newest first. Change them only while no fetch
        runs. */
    void addListener (Listener*);

    /** Called with a response on the fetching thread, before the listeners hear of it and
        without the message-thread lock: for work that may wait, such as writing files. Set it
        only while no fetch runs. */
    std::function<void (const juce::String& response)> onResponse;

    /** Fetches `address` unless a fetch is running; false when one is. */
    bool start (const juce::URL& address);

    /** Cancels a running fetch and waits up to `timeoutMs` (-1: without a limit) for its
        thread; true when it ended. A thread that outlives the wait is left to end (the
        destructor waits for it), never killed. */
    bool stop (int timeoutMs);

    /** The status code of the last fetch (0 when no answer came) and its body. */
    int getStatusCode() const noexcept { return statusCode; }
    const juce::String& getResponse() const noexcept { return response; }

    static constexpr int connectionTimeoutMs = 5000;
    static constexpr int maximumResponseBytes = 1024;

    /** Tells the listeners of the fraction sent; false (stop) once the fetch is cancelled. */
    static bool progressCallback (void* context, int bytesSent, int totalBytes);

private:
    void run() override;
    void cancelTransfer();
    template <typename Call>
    void tellListeners (Call&& call);

    struct Progress;

    juce::Array<Listener*> listeners;
    int statusCode = 0;
    juce::URL url;
    juce::String response;
    std::atomic<bool> cancelled { false };

    /** The transfer in progress, which a stop cancels from the owner's thread. */
    juce::CriticalSection transferLock;
    std::unique_ptr<juce::WebInputStream> transfer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncUrl)
};
