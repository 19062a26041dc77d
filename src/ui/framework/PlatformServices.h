#pragma once

#include <juce_core/juce_core.h>

/** What the editor asks of the desktop outside its own windows: opening addresses in the
    user's default applications and the system clipboard. Tests replace it with a recording
    stand-in. [message thread] */
class PlatformServices
{
public:
    virtual ~PlatformServices() = default;

    /** Opens a web address, a "mailto:" address or a folder in the user's default application
        and returns at once; false when no application could be started. The address is handed
        over as one argument, never through a shell; one that is empty or begins with '-' (which
        the opener would take for an option) is refused. */
    virtual bool openAddress (const juce::String& address) = 0;

    /** Puts plain text on the clipboard. */
    virtual void copyText (const juce::String& text) = 0;
    /** The clipboard's plain text; empty when it holds none. */
    virtual juce::String pasteText() = 0;

    /** The desktop of this machine: xdg-open and the X clipboard. */
    static PlatformServices& system();
};
