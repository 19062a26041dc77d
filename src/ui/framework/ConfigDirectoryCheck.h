#pragma once

#include "ui/framework/PlatformServices.h"

/** Makes sure the maker's folder can be written, as the preferences page does each time it
    opens. A probe file ".tmp" is created there (the folder too when it is missing) and deleted
    again. When that fails, the owner's write permission is added to the folder and to what the
    user owns in it; when another account owns the folder, a warning tells the user how to give
    it back (nothing is run); when the second probe fails too, a box says so and the folder is
    shown in the file manager. Nothing is shown when the folder is writable. Boxes come from
    `platform` and are shown after this returns. [message thread] */
void checkConfigDirectory (PlatformServices& platform);

/** `text` as one word for a POSIX shell, in single quotes unless it is a plain word; for texts
    that the user is to type, never run. */
juce::String shellQuoted (const juce::String& text);
