#include "ui/framework/AsyncUrl.h"

struct AsyncUrl::Progress : juce::WebInputStream::Listener
{
    explicit Progress (AsyncUrl& o) : owner (o) {}

    bool postDataSendProgress (juce::WebInputStream&, int bytesSent, int totalBytes) override
    {
        return AsyncUrl::progressCallback (&owner, bytesSent, totalBytes);
    }

    AsyncUrl& owner;
};

AsyncUrl::AsyncUrl() : juce::Thread ("url") {}

AsyncUrl::~AsyncUrl()
{
    stop (-1);
}

void AsyncUrl::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

bool AsyncUrl::start (const juce::URL& address)
{
    if (isThreadRunning())
        return false;

    cancelled = false;
    url = address;
    startThread();
    return true;
}

bool AsyncUrl::stop (int timeoutMs)
{
    cancelled = true;
    signalThreadShouldExit();
    cancelTransfer();

    // Never killed: a thread that is storing a response may hold a lock that others need
    // later (JUCE's stopThread kills one that outlives its time).
    if (timeoutMs < 0)
        return stopThread (-1);
    return waitForThreadToExit (timeoutMs);
}

void AsyncUrl::cancelTransfer()
{
    const juce::ScopedLock lock (transferLock);
    if (transfer != nullptr)
        transfer->cancel();
}

template <typename Call>
void AsyncUrl::tellListeners (Call&& call)
{
    // Newest first; a listener that removes another during its call shortens the walk.
    for (int i = listeners.size(); i > 0;)
    {
        call (*listeners.getUnchecked (i - 1));
        if (--i > listeners.size())
            i = listeners.size();
    }
}

bool AsyncUrl::progressCallback (void* context, int bytesSent, int totalBytes)
{
    auto& fetcher = *static_cast<AsyncUrl*> (context);
    const float fraction = totalBytes != 0 ? (float) bytesSent / (float) totalBytes : 0.0f;
    fetcher.tellListeners ([&] (Listener& l) { l.urlProgress (&fetcher, fraction); });
    return ! fetcher.cancelled;
}

void AsyncUrl::run()
{
    statusCode = 0;
    response = {};
    bool bodyTooLong = false;

    {
        auto stream = std::make_unique<juce::WebInputStream> (url, false);
        stream->withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (0);

        {
            // A stop from now on cancels this transfer; one that came before ends the fetch here.
            const juce::ScopedLock lock (transferLock);
            if (cancelled || threadShouldExit())
                return;
            transfer = std::move (stream);
        }

        Progress progress (*this);
        if (transfer->connect (&progress))
        {
            statusCode = transfer->getStatusCode();

            // One byte more than allowed tells a body that is too long.
            juce::MemoryBlock body;
            char buffer[256];
            while (body.getSize() <= (size_t) maximumResponseBytes)
            {
                const auto wanted = juce::jmin ((int) sizeof (buffer), maximumResponseBytes + 1 - (int) body.getSize());
                const int got = transfer->read (buffer, wanted);
                if (got <= 0)
                    break;
                body.append (buffer, (size_t) got);
            }

            bodyTooLong = body.getSize() > (size_t) maximumResponseBytes;
            const auto* text = static_cast<const char*> (body.getData());
            const auto length = std::find (text, text + body.getSize(), '\0') - text;
            response = juce::String::fromUTF8 (text, (int) length);
        }

        const juce::ScopedLock lock (transferLock);
        transfer.reset();
    }

    if (cancelled)
        return;

    const bool responded = statusCode >= 200 && statusCode <= 299 && response.isNotEmpty() && ! bodyTooLong;
    if (responded && onResponse != nullptr)
    {
        onResponse (response);
        if (cancelled)
            return;
    }

    // Gives up when this thread is asked to stop, so that an owner waiting for it on the
    // message thread is never blocked by it.
    const juce::MessageManagerLock messageThread (this);
    if (! messageThread.lockWasGained())
        return;

    if (responded)
        tellListeners ([this] (Listener& l) { l.urlFinished (this, response); });
    else
        tellListeners ([this] (Listener& l) { l.urlFailed (this, juce::String (statusCode)); });
}
