#pragma once

#include "framework/processor/MessageThreadPoll.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

class QuorvaneAudioProcessor;

/** What the plug-in has to tell its host, and the threads that tell it.

    The news: parameter values the plug-in changed itself (a program, a restored session, the
    editor, the step or range end a host-written value was moved to), a program change, a new
    latency and a display refresh. Each waits here until a thread from which the host may hear
    it takes it over, and then goes once; values wait in their parameters' host change bits,
    which a value the host wrote never sets, so the host never hears its own writes back.

    Where the host may be told from is JUCE's client's rule:
    - VST 3: JUCE reaches the host's component handler only from its message thread. On Linux
      that is a thread of the library's own until a host lends an editor its run loop, and no
      host expects calls from it. The news goes on the host's own thread inside a host call,
      which takes JUCE's message loop over for the moment (HostThreadHandOver), or from the poll
      while a host run loop drives JUCE's messages. Inside the host's own write of a parameter
      JUCE drops parameter news: values and a program change wait for a later call there. A host
      that runs no message loop for the library therefore learns a new latency (a quality change
      applied off its calls) at its next call into the plug-in on the thread that created the
      instance: a parameter write from its controls, a save, a program selection or a
      preparation; its blocks do not carry it. Values do go with a block as well: JUCE's client
      keeps a value told off its message thread for the block's output parameter changes, which
      hosts read as the plug-in's own move. A value the plug-in moved (a host's write moved to a
      step or into its range, a range that followed another value) goes with the block in which
      it moved, and again through the host's edit controller from its thread.
    - LV2: JUCE's client reads the latency after every block on the audio thread and passes
      parameter news on with the block's output from any thread, but not during the host's own
      writes at the block's start. JUCE's latency is written at the start of a block (or by a
      preparation, while no block runs); values go at once, and what a block moved goes at its
      end, with that block's output.
    - Elsewhere (the Standalone, the headless host, tests): from JUCE's message thread; a latency
      requested while audio runs waits for the editor's frame step (isLatencyChangePending),
      since those hosts read the latency when they prepare the processor.

    JUCE keeps the latency in a plain int: it is written on the one thread each format reads it
    on, as above, and everything of the plug-in's own reads getReportedLatency() instead.

    Entry points, one per kind of caller:
    - hostCallEnds(): the end of a host call made on the host's thread (a preparation, a restore);
    - hostCallEndsOnAnyThread(): the end of a host call that hosts also make on other threads,
      the audio thread among them (a program selection, a save);
    - hostWroteParameter(): a host's write of a parameter, on any thread and in streams;
    - blockBegins() and blockEnds(): the audio thread, before and after each block;
    - the message thread's poll (every 50 ms from start() to stop()).
    The plug-in's own side leaves news with programChanged(), displayChanged(), valueSnapped(),
    tellValue(), tellChangedValues() and the latency calls.
*/
class HostNews
{
public:
    /** For the processor that owns it and outlives it; reads JUCE's client and the creating
        thread. [the thread that creates the processor] */
    explicit HostNews (QuorvaneAudioProcessor& owner);
    ~HostNews();

    HostNews (const HostNews&) = delete;
    HostNews& operator= (const HostNews&) = delete;

    /** Ends the processor's construction: drops the values construction marked for the host
        (it reads every value it starts from; a value told later would reach a host that restored
        its session meanwhile as the plug-in's own change), then starts the poll. Until then
        nothing is told. [the creating thread] */
    void start();
    /** Stops the poll; returns once no call of it runs. [any thread but the poll's] */
    void stop();

    //==============================================================================
    /** At the end of a host call on the host's own thread (prepareToPlay, setStateInformation):
        tells everything waiting, here where the host may hear it, else through the hand-over
        of JUCE's message loop (VST 3), else leaves it to the poll. [host's thread, no lock of
        the plug-in held, never the audio thread] May wait for the library's message thread to
        finish a message. */
    void hostCallEnds();
    /** hostCallEnds() when called on the thread that created the instance (the host's own in the
        plug-in formats); nothing elsewhere. For host calls that hosts also make on other threads,
        the audio thread among them (a program selection, a save). [any thread] */
    void hostCallEndsOnAnyThread();
    /** Inside a host's write of a parameter (the wrapper's setValue): on the creating thread, at
        most every 25 ms (hosts write every parameter in a row), tells what waits but values and a
        program change, which JUCE drops there. [any thread, also the audio thread] Never
        allocates off the creating thread. */
    void hostWroteParameter();
    /** Before each block: under LV2 writes a requested latency. [audio thread] Never allocates;
        JUCE takes its listener lock for a new latency. */
    void blockBegins();
    /** After each block: tells the values that moved away from what the host holds (a host's
        write moved to a step or into the active range, a range that followed another value),
        which JUCE passes on with this block's output (LV2, VST 3); under VST 3 they are told
        through the host's edit controller once more from the host's thread. [audio thread]
        Never allocates. */
    void blockEnds();
    /** The host wrote `normalisedValue` into parameter `index`: what the host holds now.
        [any thread, also the audio thread] Never allocates. */
    void hostWrote (int index, float normalisedValue) noexcept;

    //==============================================================================
    /** A program was selected: the host is told the changed values, then the program change.
        [any thread] Never allocates. */
    void programChanged() noexcept;
    /** Asks the host to refresh what it shows of the plug-in. [any thread] */
    void displayChanged();
    /** The value a host wrote into parameter `index` was moved (to a step or into the active
        range): the host is told the value it reads back, once. [any thread] Never allocates. */
    void valueSnapped (int index) noexcept;
    /** Tells the host a value of parameter `index` where it may hear it now, else marks the
        parameter for the next telling. [any thread] */
    void tellValue (int index, float normalisedValue);
    /** Tells the host every value marked for it and every step a host-written value was moved
        to, once each, where it may hear them now. [any thread] */
    void tellChangedValues();

    //==============================================================================
    /** Records a latency in samples; an unchanged request does nothing. Reported at once (on the
        thread that writes JUCE's latency for the client, see above) for the clients that take a
        change at any time, and wherever audio does not run; otherwise left pending for the
        editor's frame step. [any thread] */
    void requestLatency (int samples);
    /** A preparation's latency: replaces a request still waiting, and is written at once (under
        VST 3 told with the preparation's hand-over). [host's thread, no block running] */
    void setLatencyNow (int samples);
    /** releaseResources(): a request still waiting is dropped, the product asks again when it is
        prepared. [host's thread] Never allocates. */
    void dropLatencyRequest() noexcept;
    /** The editor's frame step: reports a pending request; false when none waited.
        [message thread] */
    bool applyPendingLatency();
    /** The editor's frame step for hosts that read the latency only when they prepare: the
        request stays unreported until the next preparation. [message thread] */
    void clearPendingLatency() noexcept { latencyChangePending = false; }

    /** The latency last requested, in samples. [any thread] */
    int getRequestedLatency() const noexcept { return requestedLatency.load(); }
    /** The latency last given to JUCE, which the host reads. [any thread] */
    int getReportedLatency() const noexcept { return reportedLatency.load(); }
    /** True while a request waits for the editor's frame step. [any thread] */
    bool isLatencyChangePending() const noexcept { return latencyChangePending.load(); }

private:
    bool isLibraryMessageThread() const;
    bool isHostsMessageThread() const;
    bool mayTellHere() const;
    bool writesLatencyHere() const;
    bool reportsLatencyAtOnce() const;
    bool hasNews (bool valuesToo) const noexcept;
    bool hasValuesForHost() const noexcept;
    void handOver (bool valuesToo);
    void tellNews (bool valuesToo);
    void tellLatency();
    void writeLatency (int samples);
    void announceProgramChange();
    void notify (int index, float normalisedValue);
    void poll();

    QuorvaneAudioProcessor& processor;
    const juce::Thread::ThreadID creatingThread;
    const bool loadedByVst3Client; // JUCE keeps it in a plain global: read once, on the creating thread

    /** Per parameter index: a host-written value was moved (the message-side telling and the
        block's own under VST 3), and the value the host holds as far as it was told or wrote it
        (negative: not known). Writers: the threads that set host values and the tellers;
        readers: the tellers. */
    struct ParameterNews
    {
        std::atomic<bool> toTell { false }, toTellInBlock { false };
        std::atomic<float> heldByHost { -1.0f };
    };
    std::unique_ptr<ParameterNews[]> parameterNews;
    const int parameterCount;

    // Writers: the threads that make the news (any thread); readers: the threads that tell it
    // (the host's in its calls, the poll's, the audio thread for the latency under LV2).
    std::atomic<bool> snappedToTell { false }, snappedToTellInBlock { false };
    std::atomic<bool> programToAnnounce { false };
    std::atomic<bool> displayToRefresh { false };
    std::atomic<bool> latencyToTell { false };

    // Writer: requestLatency and the preparation (any thread); readers: the latency's writer
    // and the editor.
    std::atomic<int> requestedLatency { 0 };
    // Writer: the thread that writes JUCE's latency; reader: any thread.
    std::atomic<int> reportedLatency { 0 };
    // Writers: requestLatency and the editor's frame step; reader: the editor.
    std::atomic<bool> latencyChangePending { false };
    // Writer and reader: the creating thread's hand-overs (millisecond counter).
    std::atomic<juce::uint32> lastWriteHandOver { 0 };

    MessageThreadPoll messageThreadPoll { [this] { poll(); } }; // last: stops before the rest goes
};
