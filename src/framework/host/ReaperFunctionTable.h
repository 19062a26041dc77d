#pragma once

#include <atomic>
#include <functional>
#include <mutex>

/** The REAPER extension functions that the plug-in calls, looked up by name.

    REAPER hands out its functions one by one through a lookup by name (the VST 2 host callback
    or the VST 3 host-application extension). The plug-in asks once per process, on the first
    attach, and every instance afterwards uses what that first lookup found: a function REAPER
    does not know stays null and only the operations that need it do nothing.

    The entries are written only inside `load`, under the table's mutex, and are read without a
    lock afterwards; a reader reaches them only through a record created after `load` returned.
*/
class ReaperFunctionTable
{
public:
    /** One pointer per function, null when absent. REAPER's objects (projects, tracks, takes)
        are opaque here. The names are REAPER's, so that each entry is looked up by its own. */
    struct Functions
    {
        double (*GetCursorPosition)() = nullptr;
        int (*Audio_IsRunning)() = nullptr;
        void (*OnPlayButton)() = nullptr;
        void (*OnStopButton)() = nullptr;
        void (*CSurf_OnRecord)() = nullptr;
        void (*CSurf_OnStop)() = nullptr;
        void (*CSurf_GoStart)() = nullptr;
        void (*SetEditCurPos) (double seconds, bool moveView, bool seekPlay) = nullptr;
        const char* (*GetTakeName) (void* take) = nullptr;
        bool (*GetSetMediaTrackInfo_String) (void* track, const char* key, char* buffer, bool setNewValue) = nullptr;
        void* (*EnumProjects) (int index, char* fileNameOut, int fileNameSize) = nullptr;
        int (*CountProjectMarkers) (void* project, int* markerCount, int* regionCount) = nullptr;
        int (*EnumProjectMarkers2) (void* project, int index, bool* isRegion, double* position, double* regionEnd,
                                    const char** name, int* markerNumber) = nullptr;
        int (*AddProjectMarker2) (void* project, bool isRegion, double position, double regionEnd, const char* name,
                                  int wantIndex, int colour) = nullptr;
        bool (*SetProjectMarker3) (void* project, int markerNumber, bool isRegion, double position, double regionEnd,
                                   const char* name, int colour) = nullptr;
        bool (*DeleteProjectMarker) (void* project, int markerNumber, bool isRegion) = nullptr;
        int (*ColorToNative) (int red, int green, int blue) = nullptr;
    };

    /** Asks REAPER for a function by name; returns null for an unknown name. */
    using Lookup = std::function<void*(const char* name)>;

    ReaperFunctionTable() = default;

    /** The table shared by every instance of the process. [any thread] */
    static ReaperFunctionTable& getProcessTable();

    /** On the first call fills every entry from `lookup` and marks the table loaded; later calls
        ask nothing and keep what the first one found. [message thread] Allocates. */
    void load (const Lookup& lookup);

    /** True once `load` has run. [any thread] Never allocates. */
    bool isLoaded() const noexcept { return loaded.load (std::memory_order_acquire); }

    /** The entries; all null until loaded. [any thread] Never allocates. */
    const Functions& get() const noexcept { return functions; }

private:
    std::mutex loadMutex;
    std::atomic<bool> loaded { false };
    Functions functions;

    ReaperFunctionTable (const ReaperFunctionTable&) = delete;
    ReaperFunctionTable& operator= (const ReaperFunctionTable&) = delete;
};
