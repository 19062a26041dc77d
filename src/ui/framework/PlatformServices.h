#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

#include <sys/types.h>

/** What the editor asks of the desktop and the system outside its own windows: opening
    addresses and folders in the user's default applications, the system clipboard, message
    boxes and file choosers that answer later, the accounts of the machine and who may write a
    folder. Tests replace it with a stand-in that records what is shown and scripts the answers.
    [message thread] */
class PlatformServices
{
public:
    virtual ~PlatformServices() = default;

    /** Opens a web address, a "mailto:" address or a folder in the user's default application
        and returns at once; false when no application could be started. The address is handed
        over as one argument, never through a shell; one that is empty or begins with '-' (which
        the opener would take for an option) is refused. */
    virtual bool openAddress (const juce::String& address) = 0;

    /** Shows `folder` in the file manager, or its parent folder when `folder` does not exist but
        the parent does; nothing when neither exists. Returns at once. */
    virtual void revealFolder (const juce::File& folder) = 0;

    /** Puts plain text on the clipboard. */
    virtual void copyText (const juce::String& text) = 0;
    /** The clipboard's plain text; empty when it holds none. */
    virtual juce::String pasteText() = 0;

    //==============================================================================
    /** A message box or question as the user sees it: its buttons from left to right (one for a
        message, two for a question), centred over `associated` (none: the screen) and drawn
        with its look-and-feel (none: the default one). */
    struct Box
    {
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
        juce::String title, message;
        juce::StringArray buttons;
        juce::Component* associated = nullptr;
    };

    /** Shows `box` and returns at once; `closed` runs on the message thread once the user has
        closed it, with true when the first button was chosen. It may be empty. */
    virtual void showBox (const Box& box, std::function<void (bool firstButton)> closed) = 0;

    /** What a file chooser asks for: a file to open (it must exist) or to save (an existing one
        is replaced only after the user agreed), starting in `start`, showing files that match
        `pattern`. */
    struct FileRequest
    {
        bool saving = false;
        juce::String title;
        juce::File start;
        juce::String pattern;
    };

    /** Opens the native file chooser and returns at once; `chosen` runs on the message thread
        with the file, or with an empty File when the user cancelled. */
    virtual void chooseFile (const FileRequest& request, std::function<void (const juce::File&)> chosen) = 0;

    //==============================================================================
    /** The account running the process. */
    virtual uid_t currentUserId() = 0;
    /** The login name of an account; empty when it is unknown or has no name. */
    virtual juce::String accountName (uid_t userId) = 0;
    /** The current user's full name: the account's comment field up to its first comma, else
        the login name. */
    virtual juce::String fullUserName() = 0;
    /** The account that owns the file or folder (a link itself, not what it names); none when
        it cannot be read. */
    virtual std::optional<uid_t> ownerOf (const juce::File& file) = 0;
    /** Whether the current user may create files in `folder`. */
    virtual bool canWriteIn (const juce::File& folder) = 0;

    /** The desktop and accounts of this machine: xdg-open, the X clipboard, JUCE's alert windows
        and file choosers, the password database and the file system. */
    static PlatformServices& system();
};
