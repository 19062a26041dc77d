/*
 * Fills one process-wide set of REAPER function pointers from a lookup by name. Each pointer
 * passes through fill, which casts it to the type of the entry it lands in. The mutex keeps two
 * loaders apart, and the release store at the end of load pairs with the acquire load in isLoaded,
 * so a thread that sees true also sees the entries.
 */
#include "framework/host/ReaperFunctionTable.h"

namespace
{
template <typename FunctionPointer>
void fill (FunctionPointer& entry, const char* name, const ReaperFunctionTable::Lookup& lookup)
{
    // REAPER hands every function out as an untyped pointer; the entry's type is its signature.
    entry = reinterpret_cast<FunctionPointer> (lookup (name));
}
} // namespace

ReaperFunctionTable& ReaperFunctionTable::getProcessTable()
{
    static ReaperFunctionTable table;
    return table;
}

void ReaperFunctionTable::load (const Lookup& lookup)
{
    const std::lock_guard<std::mutex> lock (loadMutex);

    // Relaxed is enough, because the flag is written only under this same mutex.
    if (loaded.load (std::memory_order_relaxed))
        return;

    auto& f = functions;
    // The cast is unchecked: an entry paired with another function's name would still compile and
    // then be called with the wrong signature.
    fill (f.GetCursorPosition, "GetCursorPosition", lookup);
    fill (f.Audio_IsRunning, "Audio_IsRunning", lookup);
    fill (f.OnPlayButton, "OnPlayButton", lookup);
    fill (f.OnStopButton, "OnStopButton", lookup);
    fill (f.CSurf_OnRecord, "CSurf_OnRecord", lookup);
    fill (f.CSurf_OnStop, "CSurf_OnStop", lookup);
    fill (f.CSurf_GoStart, "CSurf_GoStart", lookup);
    fill (f.SetEditCurPos, "SetEditCurPos", lookup);
    fill (f.GetTakeName, "GetTakeName", lookup);
    fill (f.GetSetMediaTrackInfo_String, "GetSetMediaTrackInfo_String", lookup);
    fill (f.EnumProjects, "EnumProjects", lookup);
    fill (f.CountProjectMarkers, "CountProjectMarkers", lookup);
    fill (f.EnumProjectMarkers2, "EnumProjectMarkers2", lookup);
    fill (f.AddProjectMarker2, "AddProjectMarker2", lookup);
    fill (f.SetProjectMarker3, "SetProjectMarker3", lookup);
    fill (f.DeleteProjectMarker, "DeleteProjectMarker", lookup);
    fill (f.ColorToNative, "ColorToNative", lookup);

    // Must stay last; set earlier, it would announce entries that are still being written.
    loaded.store (true, std::memory_order_release);
}
