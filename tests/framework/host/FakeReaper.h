#pragma once

#include "framework/host/ReaperHostApplication.h"

#include <map>
#include <string>
#include <vector>

/** A marker or a region of the fake REAPER project. REAPER numbers markers and regions apart. */
struct FakeProjectEntry
{
    bool isRegion = false;
    double position = 0.0, end = 0.0;
    std::string name;
    int number = 0;
    int colour = 0;
};

/** What a fake REAPER's functions were asked and what they answer. REAPER's functions are plain
    C functions without user data, so the fakes share this one record; each test resets it. */
struct FakeReaperState
{
    /** The project's markers and regions in enumeration order (by position, as REAPER lists
        them); the project functions add, change and delete here and log to `calls`. */
    std::vector<FakeProjectEntry> project;
    std::vector<std::string> calls; ///< the fake functions called, in order ("SetEditCurPos 12.5")
    const char* takeName = nullptr; ///< what GetTakeName answers
    std::string trackName; ///< what GetSetMediaTrackInfo_String writes
    bool trackNameFound = false; ///< what GetSetMediaTrackInfo_String returns
    int audioRunning = 0; ///< what Audio_IsRunning returns
    void* takeAsked = nullptr; ///< the take object GetTakeName was given
    void* trackAsked = nullptr; ///< the track object GetSetMediaTrackInfo_String was given

    static FakeReaperState& get();
    void reset() { *this = FakeReaperState(); }
};

/** The fake REAPER functions by name: every function the plug-in uses but the project's. */
std::map<std::string, void*> allFakeReaperFunctions();

/** allFakeReaperFunctions with the seven project functions (EnumProjects, CountProjectMarkers,
    EnumProjectMarkers2, AddProjectMarker2, SetProjectMarker3, DeleteProjectMarker,
    ColorToNative) over FakeReaperState::project. */
std::map<std::string, void*> fakeReaperFunctionsWithProject();

/** A VST 3 host-application object; when `reaper` it answers REAPER's extension interface with
    the functions it was given, the track object and the take object. Counts references and
    lookups. */
class FakeHostApplication : public ReaperHostApplication
{
public:
    explicit FakeHostApplication (bool reaper, std::map<std::string, void*> functions = allFakeReaperFunctions());
    virtual ~FakeHostApplication() = default;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID requested, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }
    void* PLUGIN_API getFunction (const char* name) override;
    void* PLUGIN_API getContext (Steinberg::uint32 n) override;

    int references = 1; ///< the host's own reference plus those handed out
    int lookups = 0; ///< getFunction calls
    int track = 0, take = 0; ///< stand-ins for REAPER's track and take objects

private:
    const bool isReaper;
    std::map<std::string, void*> known;
};
