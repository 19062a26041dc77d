#pragma once

#include "framework/host/ReaperExtensions.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

/** A processor's connection to REAPER: the extension record, once a plug-in format found
    REAPER, and everything the processor does through it (transport, the audio-engine question
    and naming the instance after its track or take).

    Without a record every operation quietly does nothing or falls back, so the same code runs
    in every host. A missing single function disables only the operations that need it.

    The record is attached on the message thread, normally once right after construction, and
    then only read; the audio thread may read it at any time (`isAudioRunning`), so it is
    published through an atomic pointer and kept until the connection is destroyed.
*/
class ReaperConnection
{
public:
    /** Receives the new instance name; the processor passes its makeUniqueInstanceName. */
    using RenameFunction = std::function<void (const juce::String& name)>;

    /** Connects through the given function table (the process-wide one by default). */
    explicit ReaperConnection (ReaperFunctionTable& table = ReaperFunctionTable::getProcessTable());
    ~ReaperConnection();

    /** VST 2 attach hook: keeps a record when the host is REAPER and offers its functions.
        Does nothing once a record exists. [message thread] Allocates. */
    void attachVst2 (bool hostIsReaper, ReaperExtensions::Vst2HostCallback callback, void* effect);

    /** VST 3 attach hook with the host-application object (may be null). Does nothing once a
        record exists. [message thread] Allocates. */
    void attachVst3 (Steinberg::FUnknown* hostContext);

    /** The record, or null while REAPER was not found. [any thread] Never allocates. */
    const ReaperExtensions* getExtensions() const noexcept { return published.load (std::memory_order_acquire); }

    /** True when REAPER was found: its transport can be driven. [any thread] */
    bool canControlTransport() const noexcept { return getExtensions() != nullptr; }

    /** Presses REAPER's play (true) or stop (false) button. [message thread] */
    void transportPlay (bool shouldStartPlaying) const;
    /** Starts REAPER's recording (true) or stops it (false). [message thread] */
    void transportRecord (bool shouldStartRecording) const;
    /** Moves REAPER to the project start. [message thread] */
    void transportRewind() const;
    /** Moves REAPER's edit cursor to the position in seconds, moving the view and seeking
        playback. [message thread] */
    void setTransportPosition (double seconds) const;

    /** With REAPER: whether its audio engine runs; otherwise `prepared`, the processor's own
        prepared flag. [any thread] Never allocates. */
    bool isAudioRunning (bool prepared) const;

    /** The name of the instance's take, else of its track, decoded as UTF-8; empty when REAPER
        gives neither or was not found. [message thread] Allocates. */
    juce::String getHostTrackName() const;

    /** The instance name made from a host name: the product name, a space and the host name in
        double quotes. [any thread] Allocates. */
    static juce::String makeNameFromHost (const juce::String& hostName);

    /** While the instance name is still the default one, names the instance after its take or
        track: passes makeNameFromHost of getHostTrackName to `rename`, which numbers it and
        clears the default flag, so an instance takes a host name only once. Does nothing without
        a record or a host name. [message thread] Allocates. */
    void updateTrackNameFromHost (bool instanceNameIsDefault, const RenameFunction& rename) const;

private:
    void keep (std::unique_ptr<ReaperExtensions> record);

    ReaperFunctionTable& table;
    std::unique_ptr<ReaperExtensions> extensions;
    std::atomic<const ReaperExtensions*> published { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReaperConnection)
};
