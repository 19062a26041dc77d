#pragma once

#include <juce_core/juce_core.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor", "-Wshadow", "-Wzero-as-null-pointer-constant",
                                     "-Wextra-semi", "-Wpedantic")
#include <pluginterfaces/base/funknown.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

/** The extra interface that REAPER's VST 3 host-application object answers to.

    Only the first two operations after the three of `FUnknown` are declared: the plug-in calls
    nothing else, and a caller goes through the object's own table, so further operations REAPER
    may have behind these do not matter.
*/
class ReaperHostApplication : public Steinberg::FUnknown
{
public:
    /** REAPER's function of that name, or null when it has none. */
    virtual void* PLUGIN_API getFunction (const char* name) = 0;

    /** The calling instance's context object number n: 1 its track, 2 its take; null when
        there is none. */
    virtual void* PLUGIN_API getContext (Steinberg::uint32 n) = 0;

    /** The interface id that `queryInterface` is asked with. */
    static constexpr Steinberg::TUID iid = INLINE_UID (0x79655E36, 0x77EE4267, 0xA573FEF7, 0x4912C27C);

protected:
    // The object belongs to the host and is released through its reference count, never deleted.
    ~ReaperHostApplication() = default;
};
