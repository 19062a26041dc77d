#pragma once

#include "framework/processor/AudioProcessorRemoteDSP.h"
#include "framework/processor/QueryValue.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <bitset>

/** The channel between the editor and the processor for everything that is not a parameter:
    queries (ids 0 to 34) whose results the editor reads from a cache, and commands (ids 0 to 15
    by the product's convention), with arguments and results as juce::var.

    The product processor implements the hooks queryData and performCommand. Locally they run
    only under the processor's callback lock: from the editor's thread, or on the audio thread
    between two sub-blocks while a poll waits for it. The audio thread serves through
    captureQuery into storage sized beforehand, and the poll's thread turns what it captured into
    the cached juce::var, so that a product whose captureQuery never allocates keeps the audio
    thread free of allocations. With a remote connection the same requests travel as tagged
    messages ("req0", "rep0", "ctr0").

    The editor's frame: pollQueries, read the changed bits and results it asked for, requestQuery
    what it wants next, then sendQueryRequests (which clears the changed bits).
*/
class DataInterface : public AudioProcessorRemoteDSP
{
public:
    static constexpr int numQueryIds = 35;
    static constexpr int numCommandIds = 16;

    static constexpr int requestTag = 0x72657130; // "req0": array of requested query ids
    static constexpr int replyTag = 0x72657030; // "rep0": id, result, id, result, ...
    static constexpr int commandTag = 0x63747230; // "ctr0": command id, argument

    /** The lock is the one the audio thread holds while it processes a block; it must outlive
        this object. [message thread]
    */
    explicit DataInterface (const juce::CriticalSection& callbackLock);
    ~DataInterface() override;

    //==============================================================================
    /** Asks for a query to be served once by the next poll; ids outside 0..34 are ignored.
        [editor thread] Never allocates.
    */
    void requestQuery (int id) noexcept;

    /** Whether the query's cached result was renewed since the last sendQueryRequests.
        [editor thread]
    */
    bool isQueryResultChanged (int id) const;

    /** The last non-void result of a query (void before the first, or for an id outside
        0..34). [editor thread]
    */
    juce::var getQueryResult (int id) const;

    /** Serves the pending requests (locally) or takes one message from the remote side.
        Locally it always returns true; when the audio thread holds the callback lock it waits
        up to 10 ms for the audio thread to notice and up to 1000 ms for it to serve, and
        otherwise waits for the lock. Remotely it returns false when no message arrived.
        [editor thread] May allocate.
    */
    bool pollQueries();

    /** Clears all changed bits; remotely also sends the pending requests and returns whether the
        connection accepted them. [editor thread] May allocate.
    */
    bool sendQueryRequests();

    /** Fetches one result at once; true when a result arrived (remotely: when any message
        arrived; read the changed bit). [editor thread] May allocate.
    */
    bool queryNow (int id);

    /** Carries out a command: locally on the calling thread, where the product's hook takes the
        callback lock for what must not overlap a block (and prepares the rest before it);
        remotely as a message, dropped after 100 refusals. [editor thread] May allocate.
    */
    void sendCommand (int id, const juce::var& argument);

    /** Serves the pending requests when a poll is waiting for the audio thread, through
        captureQuery into storage sized beforehand; the poll stores the results. Otherwise one
        flag test. [audio thread, callback lock held] Allocates only what captureQuery does.
    */
    void serveWaitingQueries();

    /** Whether a remote connection is set. [any thread] */
    bool hasRemoteConnection() const noexcept { return remoteConnection.load() != nullptr; }

    //==============================================================================
    juce::int64 getRemoteBufferSize() const override { return remoteBufferSize; }
    void setRemoteConnection (RemoteConnection* connection) override;
    int getNumRemoteItems() const override { return remoteItemNames.size(); }
    juce::String getRemoteItemName (int item) const override { return remoteItemNames[item]; }
    float getRemoteItemValue (int) const override { return 0.0f; }
    void setRemoteItemValue (int, float) override {}
    bool handleRemoteMessage (int& tag, juce::var& payload) override;
    juce::String getRemoteItemText (int item, float value) const override;
    bool getRemoteItemValueForText (int item, const juce::String& text, float& value) const override;
    int getRemoteItemNumSteps (int) const override { return -1; }
    bool isRemoteItemDiscrete (int) const override { return false; }

    //==============================================================================
    /** The product's query hook: the current result for a query id, or a void var when there is
        nothing new, which keeps the cached result. [callback lock held locally] May allocate.
    */
    virtual juce::var queryData (int id);

    /** The product's query hook for the audio thread: the current result for a query id, as
        queryData gives it, into `out`, which holds nothing on entry and has the room reserved by
        reserveQueryLists. The default passes queryData's var on (it allocates wherever queryData
        does). [callback lock held locally] */
    virtual void captureQuery (int id, QueryValue& out);

    /** True for a query the product serves without the callback lock: its data keeps a lock
        of its own, and serving it takes too long to hold the audio thread for. Polls serve it on
        their own thread first; the audio thread never serves it. [any thread] */
    virtual bool isServedOutsideCallbackLock (int id) const noexcept;

    /** The product's command hook; ids it does not know do nothing. It takes the callback lock
        itself where a block must not overlap the command. [the sending thread] May allocate.
    */
    virtual void performCommand (int id, const juce::var& argument);

    /** How long a poll gives a busy audio thread to notice it before it waits for the callback
        lock instead (10 ms). Tests of the serving path lengthen it, so that a thread scheduled
        late on a loaded machine still counts as noticing. [any thread] */
    void setAudioThreadNoticeTimeout (int milliseconds) noexcept { noticeTimeoutMs.store (milliseconds); }

    /** Makes room, in the storage the audio thread captures into, for lists of up to `items`
        items. [message thread, before audio runs] Allocates. */
    void reserveQueryLists (int items);

private:
    static bool isQueryId (int id) noexcept { return id >= 0 && id < numQueryIds; }

    bool hasPendingRequests() const noexcept;
    bool takeRequest (int id) noexcept;
    void serve (int id);
    void serveAll();
    void serveOutsideCallbackLock();
    /** Stores what the audio thread captured for the last poll. [the polling thread] */
    void storeCaptured();
    void storeResult (int id, juce::var&& result);
    bool pollRemote (RemoteConnection& connection);
    bool queryRemote (int id);
    void sendRemoteCommand (RemoteConnection& connection, int id, const juce::var& argument);

    const juce::CriticalSection& callbackLock;
    std::array<juce::var, numQueryIds> resultCache;
    /** What the audio thread captured for a waiting poll, and which ids it captured. Written by
        the audio thread under the callback lock; read and cleared by the polling thread once
        the audio thread has signalled or the lock is the poll's. */
    std::array<QueryValue, numQueryIds> captured;
    std::array<bool, numQueryIds> isCaptured {};
    std::array<std::atomic<int>, numQueryIds> requestFlags {};
    std::bitset<numQueryIds> changedBits;
    juce::CriticalSection mutex;
    std::atomic<RemoteConnection*> remoteConnection { nullptr };
    static constexpr juce::int64 remoteBufferSize = 8192;
    juce::StringArray remoteItemNames;
    std::atomic<bool> waitingForAudioThread { false };
    std::atomic<int> noticeTimeoutMs { 10 };
    juce::WaitableEvent seenByAudioThread, servedByAudioThread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DataInterface)
};
