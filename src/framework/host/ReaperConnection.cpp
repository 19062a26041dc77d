/*
 * Keeps at most one REAPER record per connection and turns plug-in requests into calls through its
 * function table. Both attach hooks hand their result to keep, which stores and publishes it; the
 * operations then fetch the published pointer through getExtensions and test the functions they
 * need for null before calling them. Naming runs from updateTrackNameFromHost through
 * getHostTrackName and makeNameFromHost to the caller's rename function.
 */
#include "framework/host/ReaperConnection.h"

#include "framework/host/HostText.h"

#include <array>

namespace
{
// REAPER fills the track name into a buffer of this size.
constexpr size_t trackNameBufferSize = 2048;
} // namespace

ReaperConnection::ReaperConnection (ReaperFunctionTable& functionTable)
    : table (functionTable)
{
}

ReaperConnection::~ReaperConnection() = default;

void ReaperConnection::keep (std::unique_ptr<ReaperExtensions> record)
{
    // A failed attach arrives here as null and publishes nothing, so a later attach call can still
    // succeed.
    if (record == nullptr)
        return;

    // Ownership is taken before the pointer is published, and the release store pairs with the
    // acquire load in getExtensions: a thread that sees the pointer also sees a finished record.
    extensions = std::move (record);
    published.store (extensions.get(), std::memory_order_release);
}

void ReaperConnection::attachVst2 (bool hostIsReaper, ReaperExtensions::Vst2HostCallback callback, void* effect)
{
    // A record once published stays until the processor goes: other threads may hold it.
    if (extensions == nullptr)
        keep (ReaperExtensions::attachVst2 (hostIsReaper, callback, effect, table));
}

void ReaperConnection::attachVst3 (Steinberg::FUnknown* hostContext)
{
    if (extensions == nullptr)
        keep (ReaperExtensions::attachVst3 (hostContext, table));
}

void ReaperConnection::transportPlay (bool shouldStartPlaying) const
{
    if (const auto* record = getExtensions())
    {
        const auto& f = record->functions();
        // Both functions must exist although only one is called, so a table with just one of the
        // pair does nothing for either request.
        if (f.OnPlayButton != nullptr && f.OnStopButton != nullptr)
            (shouldStartPlaying ? f.OnPlayButton : f.OnStopButton)();
    }
}

void ReaperConnection::transportRecord (bool shouldStartRecording) const
{
    if (const auto* record = getExtensions())
    {
        const auto& f = record->functions();
        if (f.CSurf_OnRecord != nullptr && f.CSurf_OnStop != nullptr)
            (shouldStartRecording ? f.CSurf_OnRecord : f.CSurf_OnStop)();
    }
}

void ReaperConnection::transportRewind() const
{
    if (const auto* record = getExtensions())
        if (record->functions().CSurf_GoStart != nullptr)
            record->functions().CSurf_GoStart();
}

void ReaperConnection::setTransportPosition (double seconds) const
{
    if (const auto* record = getExtensions())
        if (record->functions().SetEditCurPos != nullptr)
            record->functions().SetEditCurPos (seconds, true, true);
}

bool ReaperConnection::isAudioRunning (bool prepared) const
{
    if (const auto* record = getExtensions())
        if (record->functions().Audio_IsRunning != nullptr)
            return record->functions().Audio_IsRunning() != 0;

    // Reached without a record, and also with one when REAPER lacks Audio_IsRunning.
    return prepared;
}

juce::String ReaperConnection::getHostTrackName() const
{
    const auto* record = getExtensions();
    if (record == nullptr)
        return {};

    const auto& f = record->functions();

    if (f.GetTakeName != nullptr)
    {
        // A null or empty take name falls through to the track below, so an instance in an unnamed
        // take can still be named after its track.
        const auto takeName = decodeHostText (f.GetTakeName (record->getContext (ReaperExtensions::takeContext)),
                                              trackNameBufferSize);
        if (takeName.isNotEmpty())
            return takeName;
    }

    if (f.GetSetMediaTrackInfo_String != nullptr)
    {
        std::array<char, trackNameBufferSize> buffer {};
        if (f.GetSetMediaTrackInfo_String (record->getContext (ReaperExtensions::trackContext), "P_NAME", buffer.data(),
                                           false))
        {
            buffer.back() = 0; // the host's text is not trusted to end inside the buffer
            return decodeHostText (buffer.data(), buffer.size());
        }
    }
    return {};
}

juce::String ReaperConnection::makeNameFromHost (const juce::String& hostName)
{
    // The host name Bass gives the product name followed by "Bass", quotes included.
    return juce::String (JucePlugin_Name) + " \"" + hostName + "\"";
}

void ReaperConnection::updateTrackNameFromHost (bool instanceNameIsDefault, const RenameFunction& rename) const
{
    if (getExtensions() == nullptr || ! instanceNameIsDefault)
        return;

    const auto hostName = getHostTrackName();
    if (hostName.isNotEmpty())
        rename (makeNameFromHost (hostName));
}
