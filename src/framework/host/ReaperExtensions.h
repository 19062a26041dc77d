#pragma once

#include "framework/host/ReaperFunctionTable.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace Steinberg
{
class FUnknown;
}
class ReaperHostApplication;

/** One processor's link to REAPER: the way in that the plug-in format offered, through which
    functions are looked up by name and the instance's track and take are asked for.

    A record exists only when REAPER was found: the attach operations return null when the host
    is not REAPER, refuses the interface, or does not know `GetCursorPosition`. Attaching loads
    the process-wide function table on first use (see ReaperFunctionTable).
*/
class ReaperExtensions
{
public:
    /** REAPER's VST 2 host callback: (effect, opcode, index, value, ptr, opt). */
    using Vst2HostCallback = juce::pointer_sized_int (*) (void* effect, juce::int32 opcode, juce::int32 index,
                                                          juce::pointer_sized_int value, void* ptr, float opt);

    /** Context numbers of getContext. */
    enum ContextKind
    {
        trackContext = 1,
        takeContext = 2
    };

    /** VST 2 form: a record over the host callback and the plug-in's own effect object, or null
        when the host is not REAPER, the callback is null or REAPER lacks `GetCursorPosition`.
        [message thread] Allocates. */
    static std::unique_ptr<ReaperExtensions> attachVst2 (bool hostIsReaper, Vst2HostCallback callback, void* effect,
                                                         ReaperFunctionTable& table);

    /** VST 3 form: a record over REAPER's extension of the host-application object (one
        reference held until the record goes), or null when the context is null, refuses the
        interface or REAPER lacks `GetCursorPosition`. [message thread] Allocates. */
    static std::unique_ptr<ReaperExtensions> attachVst3 (Steinberg::FUnknown* hostContext, ReaperFunctionTable& table);

    ~ReaperExtensions();

    /** REAPER's function of that name, or null. [message thread] */
    void* lookUpFunction (const char* name) const;

    /** The instance's context object (trackContext or takeContext), or null. [any thread] */
    void* getContext (ContextKind kind) const;

    /** The function table this record was attached with. [any thread] Never allocates. */
    const ReaperFunctionTable::Functions& functions() const noexcept { return table.get(); }

private:
    ReaperExtensions (Vst2HostCallback, void* effect, ReaperHostApplication*, ReaperFunctionTable&);

    static std::unique_ptr<ReaperExtensions> completeAttach (std::unique_ptr<ReaperExtensions>);

    const Vst2HostCallback hostCallback;
    void* const effect;
    ReaperHostApplication* const hostInterface;
    ReaperFunctionTable& table;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReaperExtensions)
};
