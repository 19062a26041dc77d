/*
 * Exercises the exchange of queries and commands between an editor and its processor, inside one
 * process and over a remote connection. Locally, pollQueries answers requested ids either on the
 * calling thread once it has the callback lock, or through an audio thread that calls
 * serveWaitingQueries in the middle of a block. RecordingProduct logs the thread of each query
 * hook and FakeAudioThread keeps the lock busy, so thread ids and blockEnded() show which route
 * was taken. Remotely, LoopbackConnection turns each message into a direct call on a second
 * product. On both paths a void answer leaves the cached result as it was.
 */
#include "framework/processor/DataInterface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// Listed as the first base so that the lock is constructed before DataInterface, whose constructor
// receives it. As a plain member of RecordingProduct it would come to life only after that base.
struct CallbackLockHolder
{
    juce::CriticalSection hostCallbackLock;
};

/** A product over the data interface that records its hook calls. Each query answers what
    `answer` gives (void by default); `onQuery` runs inside the hook first.
*/
class RecordingProduct : private CallbackLockHolder, public DataInterface
{
public:
    RecordingProduct()
        : DataInterface (hostCallbackLock)
    {
    }

    struct QueryCall
    {
        int id;
        std::thread::id thread;
    };

    // The call is recorded after onQuery has returned, so a non-empty queryCalls() also means that
    // a slow onQuery is over. onQuery runs without callsMutex, which lets other threads read the
    // records meanwhile.
    juce::var queryData (int id) override
    {
        if (onQuery)
            onQuery (id);

        // Held while `answer` runs too, so `answer` must not call queryCalls() or commandCalls():
        // the mutex is not recursive.
        const std::lock_guard<std::mutex> guard (callsMutex);
        queries.push_back ({ id, std::this_thread::get_id() });
        return answer ? answer (id) : juce::var();
    }

    void performCommand (int id, const juce::var& argument) override
    {
        const std::lock_guard<std::mutex> guard (callsMutex);
        commands.emplace_back (id, argument);
    }

    // Returns a copy made under the mutex, so a test can inspect it while another thread is still
    // appending.
    std::vector<QueryCall> queryCalls() const
    {
        const std::lock_guard<std::mutex> guard (callsMutex);
        return queries;
    }

    std::vector<std::pair<int, juce::var>> commandCalls() const
    {
        const std::lock_guard<std::mutex> guard (callsMutex);
        return commands;
    }

    const juce::CriticalSection& getCallbackLock() const { return hostCallbackLock; }

    // Assigning these takes no lock, so set both before another thread can reach queryData.
    std::function<juce::var (int)> answer;
    std::function<void (int)> onQuery;

private:
    mutable std::mutex callsMutex;
    std::vector<QueryCall> queries;
    std::vector<std::pair<int, juce::var>> commands;
};

/** Plays the audio thread: holds the callback lock for one long block, calling
    serveWaitingQueries between sub-blocks when asked to, until told to end the block.
*/
class FakeAudioThread
{
public:
    // Returns only once the new thread holds the callback lock, so a poll made right afterwards is
    // certain to find it busy.
    FakeAudioThread (RecordingProduct& p, bool serves)
        : product (p)
        , servesQueries (serves)
        , thread ([this]
                  { run(); })
    {
        insideBlock.wait();
    }

    // The join is required: destroying a joinable std::thread terminates the program. Declare this
    // object after the product, so that the product outlives the thread using it.
    ~FakeAudioThread()
    {
        endBlock();
        thread.join();
    }

    // Only asks for the end. The lock is released when run() next checks the flag, after any
    // serving in progress and its short sleep.
    void endBlock() { stop.store (true); }

    /** Set just before the lock is released, so a poll that got the lock sees it set. */
    bool blockEnded() const { return ended.load(); }

    std::thread::id id() const { return thread.get_id(); }

private:
    void run()
    {
        const juce::ScopedLock lock (product.getCallbackLock());
        insideBlock.signal();

        // A real block ends by itself: should a loaded machine keep this thread from noticing a
        // poll in time, the poll falls back to the lock and the test fails instead of hanging.
        const auto blockEnd = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (! stop.load() && std::chrono::steady_clock::now() < blockEnd)
        {
            // Serves on this thread with the callback lock held, which is why queries answered
            // here carry the id of this thread.
            if (servesQueries)
                product.serveWaitingQueries();

            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }

        ended.store (true);
    }

    RecordingProduct& product;
    const bool servesQueries;
    std::atomic<bool> stop { false }, ended { false };
    juce::WaitableEvent insideBlock;
    // Declared last because the thread starts in the initialiser list and uses the flags and the
    // event at once.
    std::thread thread;
};
} // namespace

TEST (DataInterface, PollWithoutRequestsCallsNoHookEvenWhileTheAudioThreadIsInABlock)
{
    RecordingProduct product;
    EXPECT_TRUE (product.pollQueries());

    // Ids outside 0..34 are no requests.
    product.requestQuery (-1);
    // numQueryIds is 35, the first id past the range.
    product.requestQuery (DataInterface::numQueryIds);

    // This thread serves nothing, so a poll that needed the lock could return only after the
    // block, with blockEnded() already true.
    FakeAudioThread audio (product, false);
    EXPECT_TRUE (product.pollQueries());
    EXPECT_FALSE (audio.blockEnded()); // it did not wait for the lock
    EXPECT_TRUE (product.queryCalls().empty());
    EXPECT_TRUE (product.getQueryResult (DataInterface::numQueryIds).isVoid());
    EXPECT_FALSE (product.isQueryResultChanged (-1));
}

TEST (DataInterface, RequestsAreServedOnceAndVoidResultsKeepTheCache)
{
    RecordingProduct product;
    int round = 0;
    // Round 0 answers ten times the id, so 3 gives 30 and 34 gives 340. Round 1 answers void,
    // which must leave the 30 in place.
    product.answer = [&round] (int id)
    { return round == 0 ? juce::var (id * 10) : juce::var(); };

    product.requestQuery (3);
    product.requestQuery (34);
    EXPECT_TRUE (product.pollQueries());
    EXPECT_TRUE (product.pollQueries()); // served already
    ASSERT_EQ (product.queryCalls().size(), 2u);
    EXPECT_EQ (product.queryCalls()[0].id, 3); // ascending ids
    EXPECT_EQ (product.queryCalls()[1].id, 34);
    EXPECT_TRUE (product.isQueryResultChanged (3));
    EXPECT_EQ (int (product.getQueryResult (34)), 340);
    EXPECT_FALSE (product.isQueryResultChanged (4));

    // Without a remote connection this sends nothing and succeeds, but it still clears the changed
    // marks. The cached values stay.
    EXPECT_TRUE (product.sendQueryRequests());
    EXPECT_FALSE (product.isQueryResultChanged (3));
    EXPECT_FALSE (product.isQueryResultChanged (34));

    round = 1;
    product.requestQuery (3);
    EXPECT_TRUE (product.pollQueries());
    // The third call shows that the hook did run, so the unchanged result comes from its void
    // answer and not from a skipped request.
    EXPECT_EQ (product.queryCalls().size(), 3u);
    EXPECT_FALSE (product.isQueryResultChanged (3));
    EXPECT_EQ (int (product.getQueryResult (3)), 30);
}

TEST (DataInterface, QueryNowAndCommandsRunTheHooksAtOnce)
{
    RecordingProduct product;
    product.answer = [] (int id)
    { return id == 7 ? juce::var ("seven") : juce::var(); };

    EXPECT_TRUE (product.queryNow (7));
    EXPECT_TRUE (product.isQueryResultChanged (7));
    EXPECT_EQ (product.getQueryResult (7).toString(), "seven");
    EXPECT_FALSE (product.queryNow (8)); // void: nothing changes
    EXPECT_FALSE (product.isQueryResultChanged (8));
    EXPECT_FALSE (product.queryNow (35));
    // Ids 7 and 8 reached the hook; 35 was turned away before it.
    EXPECT_EQ (product.queryCalls().size(), 2u);

    // queryNow leaves the request flags alone.
    product.requestQuery (7);
    // Had queryNow consumed the request, the poll would find nothing to do. Two earlier calls,
    // this one and the poll's make four.
    product.queryNow (7);
    product.pollQueries();
    EXPECT_EQ (product.queryCalls().size(), 4u);

    product.sendCommand (4, 7.5);
    ASSERT_EQ (product.commandCalls().size(), 1u);
    EXPECT_EQ (product.commandCalls()[0].first, 4);
    EXPECT_EQ (double (product.commandCalls()[0].second), 7.5);
}

TEST (DataInterface, BusyLockAudioThreadServesTheWaitingPoll)
{
    RecordingProduct product;
    product.answer = [] (int id)
    { return juce::var (id + 100); };
    product.requestQuery (2);
    product.requestQuery (12);

    // A long timeout, so that a loaded machine does not make the poll give up on the audio thread
    // and fall back to the lock.
    product.setAudioThreadNoticeTimeout (5000);
    FakeAudioThread audio (product, true);
    EXPECT_TRUE (product.pollQueries());
    EXPECT_FALSE (audio.blockEnded()); // answered between sub-blocks, not by taking the lock

    const auto calls = product.queryCalls();
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0].thread, audio.id());
    EXPECT_EQ (calls[1].thread, audio.id());
    EXPECT_EQ (int (product.getQueryResult (12)), 112);
    EXPECT_TRUE (product.isQueryResultChanged (2));

    // A second poll in the same block gets its own answer.
    product.sendQueryRequests();
    product.requestQuery (5);
    EXPECT_TRUE (product.pollQueries());
    EXPECT_FALSE (audio.blockEnded());
    EXPECT_EQ (int (product.getQueryResult (5)), 105);
    EXPECT_EQ (product.queryCalls().size(), 3u);
}

TEST (DataInterface, AudioThreadThatDoesNotNoticeLetsThePollServeAfterTheBlock)
{
    RecordingProduct product;
    product.answer = [] (int id)
    { return juce::var (id); };
    product.requestQuery (9);

    FakeAudioThread audio (product, false);
    // Ends the block from a third thread, since this one is stuck in pollQueries until the lock is
    // free.
    std::thread ender ([&audio]
                       {
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        audio.endBlock(); });

    EXPECT_TRUE (product.pollQueries());
    EXPECT_TRUE (audio.blockEnded());
    ender.join();

    const auto calls = product.queryCalls();
    ASSERT_EQ (calls.size(), 1u);
    // The polling thread ran the hook itself after getting the lock.
    EXPECT_EQ (calls[0].thread, std::this_thread::get_id());
    EXPECT_TRUE (product.isQueryResultChanged (9));
}

TEST (DataInterface, AudioThreadThatServesTooSlowlyMakesThePollWaitForTheBlock)
{
    RecordingProduct product;
    product.answer = [] (int id)
    { return juce::var (id); };
    // The audio thread notices at once but takes longer than the poll waits for its answer.
    product.onQuery = [] (int)
    { std::this_thread::sleep_for (std::chrono::milliseconds (1200)); };
    product.requestQuery (1);
    product.setAudioThreadNoticeTimeout (5000);

    FakeAudioThread audio (product, true);
    std::thread ender ([&product, &audio]
                       {
        // The call is recorded only after the 1200 ms sleep in onQuery, so the block cannot end
        // before the hook is done.
        while (product.queryCalls().empty())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        audio.endBlock(); });

    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE (product.pollQueries());
    EXPECT_GE (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (1000));
    EXPECT_TRUE (audio.blockEnded());
    ender.join();

    const auto calls = product.queryCalls();
    // One call, made by the audio thread: having got the lock, the poll takes the late answer and
    // does not run the hook again.
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].thread, audio.id());
    EXPECT_EQ (int (product.getQueryResult (1)), 1);
}

TEST (DataInterface, RemoteMessagesAreAnsweredInPlace)
{
    RecordingProduct product;
    product.answer = [] (int id)
    { return id == 5 ? juce::var() : juce::var ("r" + juce::String (id)); };

    // Tag and payload are both input and output: a request is overwritten with its reply, a flat
    // list of id and result pairs. Here 3 and 5 survive, giving 3, "r3", 5, void.
    int tag = DataInterface::requestTag;
    juce::var payload (juce::Array<juce::var> { 3, "x", 5, 40, 2.5 });
    ASSERT_TRUE (product.handleRemoteMessage (tag, payload));
    EXPECT_EQ (tag, DataInterface::replyTag);
    ASSERT_TRUE (payload.isArray());
    ASSERT_EQ (payload.size(), 4); // "x", the out-of-range 40 and the double are skipped
    EXPECT_EQ (int (payload[0]), 3);
    EXPECT_EQ (payload[1].toString(), "r3");
    EXPECT_EQ (int (payload[2]), 5);
    EXPECT_TRUE (payload[3].isVoid());

    tag = DataInterface::commandTag;
    payload = juce::Array<juce::var> { 4, 7.5 };
    ASSERT_TRUE (product.handleRemoteMessage (tag, payload));
    // Tag 0 tells the caller that there is no reply to send back.
    EXPECT_EQ (tag, 0);
    EXPECT_TRUE (payload.isVoid());
    ASSERT_EQ (product.commandCalls().size(), 1u);
    EXPECT_EQ (product.commandCalls()[0].first, 4);
    EXPECT_EQ (double (product.commandCalls()[0].second), 7.5);

    // A command needs exactly two elements with an integer id, and a request needs an array.
    // Replies and unknown tags are not accepted on this side.
    const struct
    {
        int tag;
        juce::var payload;
    } refused[] = {
        { DataInterface::commandTag, juce::Array<juce::var> { 4, 7.5, 1 } },
        { DataInterface::commandTag, juce::Array<juce::var> { juce::var (4) } },
        { DataInterface::commandTag, juce::Array<juce::var> { juce::var ("4"), 7.5 } },
        { DataInterface::requestTag, 3 },
        { DataInterface::requestTag, juce::var() },
        { DataInterface::replyTag, juce::Array<juce::var> { juce::var (3), juce::var (1) } },
        { 0x41424344, juce::Array<juce::var> { 3 } },
    };

    for (const auto& message : refused)
    {
        // Work on copies, because the handler writes in place. A refused message must come back
        // with its tag and size untouched.
        int t = message.tag;
        auto p = message.payload;
        EXPECT_FALSE (product.handleRemoteMessage (t, p)) << t;
        EXPECT_EQ (t, message.tag);
        EXPECT_EQ (p.size(), message.payload.size());
    }

    EXPECT_EQ (product.commandCalls().size(), 1u);
    EXPECT_EQ (product.queryCalls().size(), 2u);
}

namespace
{
/** Hands every message straight to a processor-side data interface and queues its replies;
    refuses the first `refusals` messages.
*/
class LoopbackConnection : public RemoteConnection
{
public:
    explicit LoopbackConnection (DataInterface& processorSide)
        : processor (processorSide)
    {
    }

    bool send (int tag, juce::var& payload) override
    {
        if (refusals > 0)
        {
            --refusals;
            return false;
        }

        // Recorded before the call below, which replaces the tag with that of the reply.
        sent.push_back (tag);

        if (processor.handleRemoteMessage (tag, payload) && tag != 0)
            replies.push_back ({ tag, payload });

        // True means delivered, even when the processor refused the content.
        return true;
    }

    bool receive (int& tag, juce::var& payload) override
    {
        if (replies.empty())
            return false;

        tag = replies.front().first;
        payload = replies.front().second;
        replies.pop_front();
        return true;
    }

    DataInterface& processor;
    int refusals = 0;
    std::vector<int> sent;
    std::deque<std::pair<int, juce::var>> replies;
};
} // namespace

TEST (DataInterface, RemoteEditorSideTravelsAsMessages)
{
    RecordingProduct processor, editor;
    processor.answer = [] (int id)
    { return id == 6 ? juce::var() : juce::var (id * 2); };
    LoopbackConnection connection (processor);
    editor.setRemoteConnection (&connection);
    ASSERT_TRUE (editor.hasRemoteConnection());

    EXPECT_FALSE (editor.pollQueries()); // nothing arrived
    EXPECT_TRUE (editor.sendQueryRequests());
    EXPECT_TRUE (connection.sent.empty()); // no requests, no message

    editor.requestQuery (6);
    editor.requestQuery (11);
    // The loopback answers during the send, so the reply is already queued when the next line
    // polls.
    EXPECT_TRUE (editor.sendQueryRequests());
    EXPECT_TRUE (editor.pollQueries());
    EXPECT_EQ (int (editor.getQueryResult (11)), 22);
    EXPECT_TRUE (editor.isQueryResultChanged (11));
    EXPECT_FALSE (editor.isQueryResultChanged (6)); // a void reply keeps the cache

    // A reply for an id that is no longer requested is dropped.
    editor.requestQuery (12);
    EXPECT_TRUE (editor.sendQueryRequests());
    int tag = DataInterface::replyTag;
    juce::var stale (juce::Array<juce::var> { juce::var (13), juce::var (1) });
    // Queued behind the genuine reply for 12, hence the two polls below.
    connection.replies.push_back ({ tag, stale });
    EXPECT_TRUE (editor.pollQueries());
    EXPECT_TRUE (editor.pollQueries());
    EXPECT_TRUE (editor.getQueryResult (13).isVoid());
    EXPECT_EQ (int (editor.getQueryResult (12)), 24);

    EXPECT_TRUE (editor.queryNow (20));
    EXPECT_EQ (int (editor.getQueryResult (20)), 40);

    // Three refused sends and a successful fourth: the command is retried, yet performed just
    // once.
    connection.refusals = 3;
    editor.sendCommand (2, "go");
    ASSERT_EQ (processor.commandCalls().size(), 1u);
    EXPECT_EQ (processor.commandCalls()[0].second.toString(), "go");
    // With a connection set, the hooks on the editor's side are never run.
    EXPECT_TRUE (editor.queryCalls().empty());
    EXPECT_TRUE (editor.commandCalls().empty());

    // A connection that refuses everything drops the command and fails the query.
    connection.refusals = 1000;
    editor.sendCommand (3, 1);
    EXPECT_FALSE (editor.queryNow (21));
    EXPECT_EQ (processor.commandCalls().size(), 1u);

    // The connection is destroyed before the editor, being declared later, so it is detached
    // first.
    editor.setRemoteConnection (nullptr);
    EXPECT_FALSE (editor.hasRemoteConnection());
}
