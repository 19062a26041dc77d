#include "FakeReaper.h"

#include <cstring>

namespace
{
void record (const std::string& call) { FakeReaperState::get().calls.push_back (call); }

double fakeGetCursorPosition() { return 0.0; }
int fakeAudioIsRunning() { return FakeReaperState::get().audioRunning; }
void fakeOnPlayButton() { record ("OnPlayButton"); }
void fakeOnStopButton() { record ("OnStopButton"); }
void fakeOnRecord() { record ("CSurf_OnRecord"); }
void fakeOnStop() { record ("CSurf_OnStop"); }
void fakeGoStart() { record ("CSurf_GoStart"); }

void fakeSetEditCurPos (double seconds, bool moveView, bool seekPlay)
{
    record ("SetEditCurPos " + juce::String (seconds).toStdString() + (moveView ? " view" : "") + (seekPlay ? " seek" : ""));
}

const char* fakeGetTakeName (void* take)
{
    FakeReaperState::get().takeAsked = take;
    return FakeReaperState::get().takeName;
}

bool fakeGetSetMediaTrackInfoString (void* track, const char* key, char* buffer, bool setNewValue)
{
    auto& state = FakeReaperState::get();
    state.trackAsked = track;
    if (std::strcmp (key, "P_NAME") != 0 || setNewValue)
        return false;
    std::strncpy (buffer, state.trackName.c_str(), 2048);
    return state.trackNameFound;
}
} // namespace

FakeReaperState& FakeReaperState::get()
{
    static FakeReaperState state;
    return state;
}

std::map<std::string, void*> allFakeReaperFunctions()
{
    // The marker functions exist in REAPER too; the fake leaves them out, which the table must
    // survive (they stay null).
    return {
        { "GetCursorPosition", reinterpret_cast<void*> (&fakeGetCursorPosition) },
        { "Audio_IsRunning", reinterpret_cast<void*> (&fakeAudioIsRunning) },
        { "OnPlayButton", reinterpret_cast<void*> (&fakeOnPlayButton) },
        { "OnStopButton", reinterpret_cast<void*> (&fakeOnStopButton) },
        { "CSurf_OnRecord", reinterpret_cast<void*> (&fakeOnRecord) },
        { "CSurf_OnStop", reinterpret_cast<void*> (&fakeOnStop) },
        { "CSurf_GoStart", reinterpret_cast<void*> (&fakeGoStart) },
        { "SetEditCurPos", reinterpret_cast<void*> (&fakeSetEditCurPos) },
        { "GetTakeName", reinterpret_cast<void*> (&fakeGetTakeName) },
        { "GetSetMediaTrackInfo_String", reinterpret_cast<void*> (&fakeGetSetMediaTrackInfoString) },
    };
}

FakeHostApplication::FakeHostApplication (bool reaper, std::map<std::string, void*> functions)
    : isReaper (reaper)
    , known (std::move (functions))
{
}

Steinberg::tresult PLUGIN_API FakeHostApplication::queryInterface (const Steinberg::TUID requested, void** obj)
{
    if (isReaper && std::memcmp (requested, ReaperHostApplication::iid, sizeof (Steinberg::TUID)) == 0)
    {
        addRef();
        *obj = static_cast<ReaperHostApplication*> (this);
        return Steinberg::kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
}

void* PLUGIN_API FakeHostApplication::getFunction (const char* name)
{
    ++lookups;
    const auto found = known.find (name);
    return found != known.end() ? found->second : nullptr;
}

void* PLUGIN_API FakeHostApplication::getContext (Steinberg::uint32 n)
{
    return n == 1 ? static_cast<void*> (&track) : n == 2 ? static_cast<void*> (&take)
                                                         : nullptr;
}
