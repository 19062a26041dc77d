/*
 * Stands in for REAPER's side of the extension interface, so that host code can run without
 * REAPER. A test gives one of the two name-to-pointer maps to a FakeHostApplication; the code
 * under test queries that object for the interface, fetches pointers through getFunction and calls
 * them. The functions behind the pointers take their answers from the one FakeReaperState and
 * leave in it what they were asked, where the test looks afterwards. That state lasts for the
 * whole process and must be reset between tests.
 */
#include "FakeReaper.h"

#include <algorithm>
#include <cstring>

namespace
{
// Called by the functions that control the transport or change something. Queries leave no entry,
// so a test can compare the list without allowing for them.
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
    // A move to 12.5 that scrolls the view but does not seek is logged as "SetEditCurPos 12.5
    // view".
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
    // Only reading the track name is supported. The track is noted before this check, so a refused
    // request still shows which object was asked about.
    if (std::strcmp (key, "P_NAME") != 0 || setNewValue)
        return false;
    // The buffer must have room for 2048 bytes even when the name is short, because strncpy fills
    // the remainder with zeros.
    std::strncpy (buffer, state.trackName.c_str(), 2048);
    // The name is written even when this is false, so a test can tell whether the caller heeds the
    // result.
    return state.trackNameFound;
}

// The project: one object, its entries in FakeReaperState::project.
void* fakeEnumProjects (int index, char*, int)
{
    // Index -1 asks REAPER for the current project. The address only serves as a non-null handle;
    // the other project functions ignore the handle they are given.
    return index == -1 ? &FakeReaperState::get().project : nullptr;
}

int fakeCountProjectMarkers (void*, int* markers, int* regions)
{
    const auto& project = FakeReaperState::get().project;
    // Only regions are counted, and markers are the rest: five entries with two regions give three
    // markers.
    const auto regionCount = (int) std::count_if (project.begin(), project.end(), [] (const FakeProjectEntry& e) { return e.isRegion; });
    if (markers != nullptr)
        *markers = (int) project.size() - regionCount;
    if (regions != nullptr)
        *regions = regionCount;
    return (int) project.size();
}

int fakeEnumProjectMarkers2 (void*, int index, bool* isRegion, double* position, double* regionEnd, const char** name, int* number)
{
    const auto& project = FakeReaperState::get().project;
    if (index < 0 || index >= (int) project.size())
        return 0;
    // The name handed out points into this entry, so it is valid only until the project is next
    // changed.
    const auto& entry = project[(size_t) index];
    *isRegion = entry.isRegion;
    *position = entry.position;
    *regionEnd = entry.end;
    *name = entry.name.c_str();
    *number = entry.number;
    // The result is the index to ask for next, so even entry 0 gives a non-zero answer and 0 marks
    // the end.
    return index + 1;
}

std::string describe (const char* verb, bool isRegion, double position, double end, const char* name)
{
    return std::string (verb) + (isRegion ? " region " : " marker ") + juce::String (position).toStdString() + " "
         + juce::String (end).toStdString() + " " + (name != nullptr ? name : "");
}

// Ignores the number the caller wishes for and gives the highest of the same kind plus one,
// starting at 1. With markers 1 and 4 and region 7, a new marker becomes 5.
int fakeAddProjectMarker2 (void*, bool isRegion, double position, double regionEnd, const char* name, int, int colour)
{
    auto& project = FakeReaperState::get().project;
    int number = 1;
    for (const auto& entry : project)
        if (entry.isRegion == isRegion)
            number = std::max (number, entry.number + 1);
    // Finds the first entry that lies later, so the list stays sorted and an entry at an equal
    // position goes behind those already there.
    const auto place = std::find_if (project.begin(), project.end(), [position] (const FakeProjectEntry& e) { return e.position > position; });
    project.insert (place, { isRegion, position, isRegion ? regionEnd : position, name != nullptr ? name : "", number, colour });
    // Logs the end as it was passed, while a stored marker gets its own position as its end.
    record (describe ("Add", isRegion, position, regionEnd, name));
    return number;
}

bool fakeSetProjectMarker3 (void*, int number, bool isRegion, double position, double regionEnd, const char* name, int colour)
{
    // Kind and number together identify an entry, since marker 2 and region 2 can both exist.
    for (auto& entry : FakeReaperState::get().project)
        if (entry.isRegion == isRegion && entry.number == number)
        {
            entry = { isRegion, position, isRegion ? regionEnd : position, name != nullptr ? name : "", number, colour };
            record (describe ("Set", isRegion, position, regionEnd, name));
            return true;
        }
    return false;
}

bool fakeDeleteProjectMarker (void*, int number, bool isRegion)
{
    auto& project = FakeReaperState::get().project;
    const auto found = std::find_if (project.begin(), project.end(),
                                     [&] (const FakeProjectEntry& e) { return e.isRegion == isRegion && e.number == number; });
    if (found == project.end())
        return false;
    // Must come before the erase, which invalidates the iterator that the position, end and name
    // are read through.
    record (describe ("Delete", isRegion, found->position, found->end, found->name.c_str()));
    project.erase (found);
    return true;
}

/** Windows' order: red in the lowest byte. */
int fakeColorToNative (int red, int green, int blue)
{
    // Red 1, green 2 and blue 3 give 0x030201.
    return red | (green << 8) | (blue << 16);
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

std::map<std::string, void*> fakeReaperFunctionsWithProject()
{
    // A fresh map on every call, so a test can drop or replace entries without affecting another.
    auto functions = allFakeReaperFunctions();
    functions["EnumProjects"] = reinterpret_cast<void*> (&fakeEnumProjects);
    functions["CountProjectMarkers"] = reinterpret_cast<void*> (&fakeCountProjectMarkers);
    functions["EnumProjectMarkers2"] = reinterpret_cast<void*> (&fakeEnumProjectMarkers2);
    functions["AddProjectMarker2"] = reinterpret_cast<void*> (&fakeAddProjectMarker2);
    functions["SetProjectMarker3"] = reinterpret_cast<void*> (&fakeSetProjectMarker3);
    functions["DeleteProjectMarker"] = reinterpret_cast<void*> (&fakeDeleteProjectMarker);
    functions["ColorToNative"] = reinterpret_cast<void*> (&fakeColorToNative);
    return functions;
}

FakeHostApplication::FakeHostApplication (bool reaper, std::map<std::string, void*> functions)
    : isReaper (reaper)
    , known (std::move (functions))
{
}

// Answers one interface id only, and only when built as REAPER; every other request gets a null
// pointer and kNoInterface. A successful query adds a reference that the caller has to release,
// which a test can follow in the count.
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
    // Counted before the search, so names that are not found count as well.
    ++lookups;
    const auto found = known.find (name);
    return found != known.end() ? found->second : nullptr;
}

void* PLUGIN_API FakeHostApplication::getContext (Steinberg::uint32 n)
{
    // 1 stands for the track and 2 for the take. The addresses only serve as identities, which a
    // test can compare with trackAsked and takeAsked.
    return n == 1 ? static_cast<void*> (&track) : n == 2 ? static_cast<void*> (&take)
                                                         : nullptr;
}
