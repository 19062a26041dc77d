#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace testsupport
{
/** A one-answer HTTP server on 127.0.0.1 for fetch tests: every connection gets `answer`
    (raw HTTP) after its request head, or, when `answer` is empty, nothing at all: the
    connection is held open until the server is destroyed. */
class LoopbackHttpServer : private juce::Thread
{
public:
    /** `delayMs` holds each answer back after the request has arrived. */
    explicit LoopbackHttpServer (juce::String rawAnswer, int delayMs = 0)
        : juce::Thread ("loopback http"), answer (std::move (rawAnswer)), answerDelayMs (delayMs)
    {
        if (listener.createListener (0, "127.0.0.1"))
            startThread();
    }

    ~LoopbackHttpServer() override
    {
        signalThreadShouldExit();
        listener.close();
        stopThread (5000);
    }

    /** The request heads received so far, each up to and with its empty line, and whatever
        arrived within 200 ms after it (a body, for instance). */
    juce::StringArray requests() const
    {
        const juce::ScopedLock lock (requestLock);
        return received;
    }

    /** "http://127.0.0.1:<port>", the server's scheme, host and port. */
    juce::String origin() const { return "http://127.0.0.1:" + juce::String (listener.getBoundPort()); }

    juce::URL url (const juce::String& path = "/api/version.php") const
    {
        return juce::URL ("http://127.0.0.1:" + juce::String (listener.getBoundPort()) + path);
    }

    /** A complete answer with a status line, the body's length and the body. */
    static juce::String response (int status, const juce::String& body, const juce::String& extraHeaders = {})
    {
        return "HTTP/1.1 " + juce::String (status) + " Status\r\nContent-Length: " + juce::String (body.getNumBytesAsUTF8())
             + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
            if (client == nullptr || threadShouldExit())
                return;

            juce::String head;
            char c = 0;
            while (! head.endsWith ("\r\n\r\n") && client->waitUntilReady (true, 2000) == 1 && client->read (&c, 1, false) == 1)
                head += c;

            // Anything sent after the head (there should be nothing) counts with it.
            while (client->waitUntilReady (true, 200) == 1 && client->read (&c, 1, false) == 1)
                head += c;
            {
                const juce::ScopedLock lock (requestLock);
                received.add (head);
            }

            if (answer.isEmpty())
            {
                silent.push_back (std::move (client));
                continue;
            }

            if (answerDelayMs > 0)
                wait (answerDelayMs);
            client->write (answer.toRawUTF8(), (int) answer.getNumBytesAsUTF8());
        }
    }

    juce::StreamingSocket listener;
    const juce::String answer;
    const int answerDelayMs;
    juce::CriticalSection requestLock;
    juce::StringArray received;
    std::vector<std::unique_ptr<juce::StreamingSocket>> silent;
};
} // namespace testsupport
