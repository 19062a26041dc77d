#pragma once

#include <functional>

/** Runs work on the host's thread as JUCE's message thread, for the VST 3 client on Linux.

    JUCE's VST 3 client reaches the host's component handler (parameter edits, component
    restarts for latency, values and titles) only from JUCE's message thread, and from any other
    thread posts the call to it. Until a host lends its run loop to an editor, that message
    thread is one of the plug-in library's own, so every such call would reach the host from a
    thread it does not expect, at a moment it does not expect (even while it deletes the
    instance). Here the host's thread, inside a call the host made, takes JUCE's message loop
    over for a moment, as JUCE's own clients do for hosts that drive the loop: the library's
    message thread stops, this thread becomes the message thread, the work runs and then the
    messages queued meanwhile, and the library's thread takes the loop back.
*/
namespace HostThreadHandOver
{
/** True while the plug-in library's own thread runs JUCE's message loop (no host run loop drives
    it); false elsewhere than on Linux and where `loadedByVst3Client` is false. The caller reads
    that once, where JUCE's client sets it (isLoadedByVst3Client, on the thread that creates the
    instance): JUCE keeps it in a plain global. [any thread] */
bool libraryThreadRunsMessages (bool loadedByVst3Client);

/** True when JUCE's VST 3 client loaded this library. [the thread that creates an instance] */
bool isLoadedByVst3Client();

/** Runs `work` on this thread as JUCE's message thread, then the messages queued meanwhile.
    Nothing runs (false) on JUCE's message thread itself, where a host run loop drives the
    messages, where this thread holds the message-manager lock, and where libraryThreadRunsMessages
    is false. One hand-over at a time per library. [host's thread, inside a host call, holding
    none of the plug-in's locks] Waits for the library's message thread to finish the message it
    runs. */
bool run (bool loadedByVst3Client, const std::function<void()>& work);
} // namespace HostThreadHandOver
