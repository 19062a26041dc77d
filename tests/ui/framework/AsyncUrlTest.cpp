/*
 * Runs fetches against a small server on the loopback address and logs what the listeners are
 * told. A fetch works on its own thread and reports while holding the message manager's lock, so a
 * test has to keep serving messages while it waits. A listener hears either finished with the body
 * or failed with the status code, and nothing when the fetch is stopped before an answer.
 */
#include "core/MessagePump.h"
#include "support/LoopbackHttpServer.h"
#include "ui/framework/AsyncUrl.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::LoopbackHttpServer;

/** Writes what it is told into a shared log, with the message thread's lock checked. */
struct Recorder : AsyncUrl::Listener
{
    // A reference, so that several recorders write into one log and the order among them shows.
    juce::StringArray& log;
    juce::String name;
    bool heldMessageLock = true;

    Recorder (juce::StringArray& l, juce::String n) : log (l), name (std::move (n)) {}

    void urlFinished (AsyncUrl*, const juce::String& response) override { record ("finished " + response); }
    void urlFailed (AsyncUrl*, const juce::String& status) override { record ("failed " + status); }

    void record (const juce::String& what)
    {
        // Once false it stays false, so a single call without the lock is still seen at the end.
        heldMessageLock = heldMessageLock && juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager();
        log.add (name + " " + what);
    }
};

/** Fetches `url` and waits for the fetch thread to end, serving the message thread meanwhile. */
void fetch (AsyncUrl& fetcher, const juce::URL& url)
{
    // A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_TRUE (fetcher.start (url));
    // Sleeping here instead would hold up the fetch thread, which needs the message thread to
    // grant it the lock.
    ASSERT_TRUE (messagepump::pumpUntil ([&] { return ! fetcher.isThreadRunning(); }, 20000));
    messagepump::dispatchPending();
}
} // namespace

TEST (AsyncUrl, OnlyASmallTwoHundredAnswerIsAResponse)
{
    const struct
    {
        juce::String answer;
        // A refused body still reports its status, so a 200 with 2048 characters becomes "failed
        // 200", while 1024 characters are accepted.
        juce::String told;
    } cases[] = {
        { LoopbackHttpServer::response (200, "1.2.0\n"), "finished 1.2.0\n" }, // the line feed stays
        { LoopbackHttpServer::response (200, {}), "failed 200" },
        { LoopbackHttpServer::response (404, "Not found"), "failed 404" },
        { LoopbackHttpServer::response (500, "1.2.0"), "failed 500" },
        // A redirect is not followed, and its body is no version.
        { LoopbackHttpServer::response (302, "1.9.9", "Location: http://127.0.0.1:9/elsewhere\r\n"), "failed 302" },
        { LoopbackHttpServer::response (200, juce::String::repeatedString ("7", 1024)), "finished " + juce::String::repeatedString ("7", 1024) },
        { LoopbackHttpServer::response (200, juce::String::repeatedString ("7", 2048)), "failed 200" },
    };

    for (const auto& c : cases)
    {
        juce::StringArray log;
        Recorder recorder (log, "A");
        AsyncUrl fetcher;
        fetcher.addListener (&recorder);
        LoopbackHttpServer server (c.answer);
        fetch (fetcher, server.url());
        EXPECT_EQ (log.joinIntoString ("|"), "A " + c.told) << c.answer.substring (0, 40);
        EXPECT_TRUE (recorder.heldMessageLock);
    }
}

TEST (AsyncUrl, NoServerFailsWithZeroAfterAnEarlierSuccess)
{
    juce::StringArray log;
    Recorder first (log, "A"), second (log, "B");
    AsyncUrl fetcher;
    fetcher.addListener (&first);
    fetcher.addListener (&second);
    fetcher.addListener (&first); // added once

    // Keeps the address past the server's scope: the second fetch then finds nobody listening on
    // that port and ends with status 0.
    juce::URL closed;
    {
        LoopbackHttpServer server (LoopbackHttpServer::response (200, "1.2.0"));
        closed = server.url();
        fetch (fetcher, closed);
    }
    fetch (fetcher, closed);

    // Newest listener first.
    EXPECT_EQ (log.joinIntoString ("|"), "B finished 1.2.0|A finished 1.2.0|B failed 0|A failed 0");
    EXPECT_EQ (fetcher.getStatusCode(), 0);
    EXPECT_TRUE (fetcher.getResponse().isEmpty());
}

TEST (AsyncUrl, StoppingAFetchThatGetsNoAnswerTellsNoOne)
{
    juce::StringArray log;
    Recorder recorder (log, "A");
    LoopbackHttpServer server ({}); // accepts, never answers
    {
        AsyncUrl fetcher;
        fetcher.addListener (&recorder);
        ASSERT_TRUE (fetcher.start (server.url()));
        EXPECT_FALSE (fetcher.start (server.url())); // one fetch at a time
        // Gives the fetch time to reach its wait for the answer, so that stop has to interrupt it.
        juce::Thread::sleep (300);
        EXPECT_TRUE (fetcher.stop (2000));
        EXPECT_FALSE (fetcher.isThreadRunning());

        // The destructor's stop while a fetch runs ends it as well.
        ASSERT_TRUE (fetcher.start (server.url()));
        juce::Thread::sleep (100);
    }
    // A late report would be delivered here, while recorder still exists to log it.
    messagepump::pumpFor (100);
    EXPECT_TRUE (log.isEmpty()) << log.joinIntoString ("|");
}
