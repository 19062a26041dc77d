#include "framework/processor/DataInterface.h"

#include <optional>

namespace
{
// How often a remote send or poll is retried, 1 ms apart, before it gives up.
constexpr int remoteAttempts = 100;

// Once the audio thread has noticed a waiting poll, it has this long to serve it before the poll
// waits for the callback lock instead.
constexpr int serveTimeoutMs = 1000;
} // namespace

DataInterface::DataInterface (const juce::CriticalSection& lock)
    : callbackLock (lock)
{
    for (auto& flag : requestFlags)
        flag.store (0);
}

DataInterface::~DataInterface() = default;

//==============================================================================
void DataInterface::requestQuery (int id) noexcept
{
    if (isQueryId (id))
        requestFlags[static_cast<size_t> (id)].store (1);
}

bool DataInterface::isQueryResultChanged (int id) const
{
    const juce::ScopedLock lock (mutex);
    return isQueryId (id) && changedBits[static_cast<size_t> (id)];
}

juce::var DataInterface::getQueryResult (int id) const
{
    const juce::ScopedLock lock (mutex);
    return isQueryId (id) ? resultCache[static_cast<size_t> (id)] : juce::var();
}

bool DataInterface::hasPendingRequests() const noexcept
{
    for (const auto& flag : requestFlags)
        if (flag.load() != 0)
            return true;

    return false;
}

bool DataInterface::takeRequest (int id) noexcept
{
    // Both the editor's thread and the audio thread serve the same flags: whoever takes a
    // request first serves it, and only once.
    int expected = 1;
    return requestFlags[static_cast<size_t> (id)].compare_exchange_strong (expected, 0);
}

void DataInterface::storeResult (int id, juce::var&& result)
{
    if (result.isVoid())
        return;

    resultCache[static_cast<size_t> (id)] = std::move (result);
    changedBits.set (static_cast<size_t> (id));
}

void DataInterface::serve (int id)
{
    if (takeRequest (id))
        storeResult (id, queryData (id));
}

void DataInterface::storeCaptured()
{
    for (int id = 0; id < numQueryIds; ++id)
    {
        const auto index = static_cast<size_t> (id);
        if (! isCaptured[index])
            continue;

        isCaptured[index] = false;
        storeResult (id, captured[index].toVar());
        // A shared object the capture held is let go here, off the audio thread.
        captured[index].clear();
    }
}

void DataInterface::reserveQueryLists (int items)
{
    for (auto& value : captured)
        value.reserve (items);
}

void DataInterface::captureQuery (int id, QueryValue& out)
{
    out.setVar (queryData (id));
}

void DataInterface::serveAll()
{
    for (int id = 0; id < numQueryIds; ++id)
        if (! isServedOutsideCallbackLock (id))
            serve (id);
}

void DataInterface::serveOutsideCallbackLock()
{
    for (int id = 0; id < numQueryIds; ++id)
        if (isServedOutsideCallbackLock (id))
            serve (id);
}

//==============================================================================
bool DataInterface::pollQueries()
{
    if (auto* connection = remoteConnection.load())
        return pollRemote (*connection);

    // Before anything waits for the audio thread, and before the audio thread may serve.
    serveOutsideCallbackLock();

    if (! hasPendingRequests())
        return true;

    {
        const juce::ScopedTryLock tryLock (callbackLock);

        if (tryLock.isLocked())
        {
            serveAll();
            return true;
        }
    }

    // The audio thread is inside a block: rather than wait for the whole block, let it serve the
    // requests between two of its sub-blocks. Signals left over from an earlier poll (the audio
    // thread answering after that poll had stopped waiting) must not be taken for this one.
    seenByAudioThread.reset();
    servedByAudioThread.reset();
    waitingForAudioThread.store (true);

    const bool seen = seenByAudioThread.wait (noticeTimeoutMs.load());
    waitingForAudioThread.exchange (false);

    if (seen && servedByAudioThread.wait (serveTimeoutMs))
    {
        storeCaptured();
        return true;
    }

    // The audio thread did not answer in time: wait for its block to end and serve here. Should
    // it have noticed late, it finishes serving inside its block, before the lock is ours.
    const juce::ScopedLock lock (callbackLock);
    storeCaptured();
    serveAll();
    return true;
}

void DataInterface::serveWaitingQueries()
{
    // Claiming the flag makes one waiting poll get exactly one answer, however many sub-blocks
    // pass before the poll wakes up and lowers the flag itself.
    if (! waitingForAudioThread.load (std::memory_order_relaxed) || ! waitingForAudioThread.exchange (false))
        return;

    seenByAudioThread.signal();

    for (int id = 0; id < numQueryIds; ++id)
    {
        const auto index = static_cast<size_t> (id);
        if (isServedOutsideCallbackLock (id) || ! takeRequest (id))
            continue;

        captureQuery (id, captured[index]);
        isCaptured[index] = true;
    }

    servedByAudioThread.signal();
}

bool DataInterface::sendQueryRequests()
{
    {
        const juce::ScopedLock lock (mutex);
        changedBits.reset();
    }

    auto* connection = remoteConnection.load();

    if (connection == nullptr)
        return true;

    juce::Array<juce::var> ids;

    for (int id = 0; id < numQueryIds; ++id)
        if (requestFlags[static_cast<size_t> (id)].load() != 0)
            ids.add (id);

    if (ids.isEmpty())
        return true;

    // The flags stay set until the reply arrives.
    juce::var payload (std::move (ids));
    return connection->send (requestTag, payload);
}

bool DataInterface::queryNow (int id)
{
    if (! isQueryId (id))
        return false;

    if (hasRemoteConnection())
        return queryRemote (id);

    std::optional<juce::ScopedLock> lock;
    if (! isServedOutsideCallbackLock (id))
        lock.emplace (callbackLock);
    auto result = queryData (id);

    if (result.isVoid())
        return false;

    storeResult (id, std::move (result));
    return true;
}

void DataInterface::sendCommand (int id, const juce::var& argument)
{
    if (auto* connection = remoteConnection.load())
    {
        sendRemoteCommand (*connection, id, argument);
        return;
    }

    performCommand (id, argument);
}

juce::var DataInterface::queryData (int)
{
    return {};
}

bool DataInterface::isServedOutsideCallbackLock (int) const noexcept
{
    return false;
}

void DataInterface::performCommand (int, const juce::var&)
{
}

//==============================================================================
void DataInterface::setRemoteConnection (RemoteConnection* connection)
{
    remoteConnection.store (connection);
}

bool DataInterface::pollRemote (RemoteConnection& connection)
{
    int tag = 0;
    juce::var payload;

    if (! connection.receive (tag, payload))
        return false;

    // Replies for ids that are not requested at the moment, and void results, are dropped;
    // messages with another tag too.
    if (tag == replyTag)
    {
        const juce::ScopedLock lock (mutex);

        if (auto* entries = payload.getArray(); entries != nullptr && entries->size() > 1)
        {
            for (int k = 1; k < entries->size(); k += 2)
            {
                const auto& idEntry = entries->getReference (k - 1);

                if (! idEntry.isInt())
                    continue;

                const int id = idEntry;

                if (isQueryId (id) && takeRequest (id))
                    storeResult (id, std::move (entries->getReference (k)));
            }
        }
    }

    return true;
}

bool DataInterface::queryRemote (int id)
{
    {
        const juce::ScopedLock lock (mutex);
        changedBits.reset (static_cast<size_t> (id));
    }

    requestFlags[static_cast<size_t> (id)].store (1);

    for (int attempt = 0;; ++attempt)
    {
        if (attempt == remoteAttempts)
            return false;

        if (sendQueryRequests())
            break;

        juce::Thread::sleep (1);
        pollQueries();
    }

    for (int attempt = 0; attempt < remoteAttempts; ++attempt)
    {
        if (pollQueries())
            return true;

        sendQueryRequests();
        juce::Thread::sleep (1);
    }

    return false;
}

void DataInterface::sendRemoteCommand (RemoteConnection& connection, int id, const juce::var& argument)
{
    juce::var payload (juce::Array<juce::var> { id, argument });

    for (int attempt = 0; attempt < remoteAttempts; ++attempt)
    {
        if (connection.send (commandTag, payload))
            return;

        juce::Thread::sleep (1);
        pollQueries();
    }
}

bool DataInterface::handleRemoteMessage (int& tag, juce::var& payload)
{
    const auto* entries = payload.getArray();

    if (entries == nullptr)
        return false;

    if (tag == requestTag)
    {
        juce::Array<juce::var> reply;

        for (const auto& entry : *entries)
        {
            if (! entry.isInt())
                continue;

            const int id = entry;

            if (isQueryId (id))
            {
                reply.add (id);
                reply.add (queryData (id));
            }
        }

        tag = replyTag;
        payload = std::move (reply);
        return true;
    }

    if (tag == commandTag && entries->size() == 2 && entries->getReference (0).isInt())
    {
        const int id = entries->getReference (0);
        const auto argument = entries->getReference (1);
        performCommand (id, argument);
        tag = 0;
        payload = juce::var();
        return true;
    }

    return false;
}

juce::String DataInterface::getRemoteItemText (int, float value) const
{
    return juce::String (static_cast<double> (value));
}

bool DataInterface::getRemoteItemValueForText (int, const juce::String& text, float& value) const
{
    value = static_cast<float> (text.getDoubleValue());
    return true;
}
