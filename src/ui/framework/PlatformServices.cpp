#include "ui/framework/PlatformServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
/** Starts `program` with `arguments` (found on the PATH) without waiting for it, and leaves
    nothing of ours behind: a short-lived shell starts the program in the background and ends at
    once, and is reaped here, so the program belongs to the system's reaper and no thread of the
    plug-in waits for it (a host may unload the plug-in while the program runs). The arguments
    reach the program as they are: the shell only expands "$@". False when it could not be
    started. */
bool spawnDetached (const char* program, const juce::StringArray& arguments)
{
    std::vector<std::string> texts { "sh", "-c", "command -v \"$1\" >/dev/null || exit 127; \"$@\" &", "sh", program };
    for (const auto& a : arguments)
        texts.emplace_back (a.toStdString());

    std::vector<char*> argv;
    for (auto& t : texts)
        argv.push_back (t.data());
    argv.push_back (nullptr);

    pid_t shell = 0;
    if (posix_spawn (&shell, "/bin/sh", nullptr, nullptr, argv.data(), environ) != 0)
        return false;

    int status = 0;
    while (waitpid (shell, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

/** The password database's entry of an account, read into a buffer of its own (the reentrant
    lookup), or nothing. */
struct AccountEntry
{
    passwd entry {};
    std::vector<char> buffer;
    bool found = false;

    explicit AccountEntry (uid_t userId)
    {
        const long suggested = sysconf (_SC_GETPW_R_SIZE_MAX);
        buffer.resize (suggested > 0 ? (size_t) suggested : 4096);
        for (;;)
        {
            passwd* result = nullptr;
            const int error = getpwuid_r (userId, &entry, buffer.data(), buffer.size(), &result);
            if (error == ERANGE && buffer.size() < (1u << 20))
            {
                buffer.resize (buffer.size() * 2);
                continue;
            }
            found = error == 0 && result != nullptr;
            return;
        }
    }
};

class LinuxPlatformServices final : public PlatformServices
{
public:
    bool openAddress (const juce::String& address) override
    {
        if (address.isEmpty() || address.startsWithChar ('-'))
            return false;
        return spawnDetached ("xdg-open", { address });
    }

    void revealFolder (const juce::File& folder) override
    {
        if (folder.isDirectory())
            openAddress (folder.getFullPathName());
        else if (folder.getParentDirectory().isDirectory())
            openAddress (folder.getParentDirectory().getFullPathName());
    }

    void copyText (const juce::String& text) override { juce::SystemClipboard::copyTextToClipboard (text); }
    juce::String pasteText() override { return juce::SystemClipboard::getTextFromClipboard(); }

    void showBox (const Box& box, std::function<void (bool)> closed) override
    {
        auto options = juce::MessageBoxOptions()
                           .withIconType (box.icon)
                           .withTitle (box.title)
                           .withMessage (box.message)
                           .withAssociatedComponent (box.associated);
        for (const auto& text : box.buttons)
            options = options.withButton (text);
        // A box of two buttons answers 1 for the first and 0 for the second; a box of one
        // button answers 0 for it.
        const bool question = box.buttons.size() > 1;
        juce::AlertWindow::showAsync (options, [question, closed = std::move (closed)] (int result) {
            if (closed)
                closed (question ? result == 1 : true);
        });
    }

    void chooseFile (const FileRequest& request, std::function<void (const juce::File&)> chosen) override
    {
        // Plug-in hosts run no modal loops: the chooser answers later and is kept until then.
        // It gets no parent component: JUCE's own dialog would be put inside that component.
        chooser = std::make_unique<juce::FileChooser> (request.title, request.start, request.pattern, true, false, nullptr);
        const int flags = juce::FileBrowserComponent::canSelectFiles
                          | (request.saving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                                            : juce::FileBrowserComponent::openMode);
        chooser->launchAsync (flags, [chosen = std::move (chosen)] (const juce::FileChooser& c) { chosen (c.getResult()); });
    }

    uid_t currentUserId() override { return getuid(); }

    juce::String accountName (uid_t userId) override
    {
        const AccountEntry account (userId);
        return account.found && account.entry.pw_name != nullptr ? juce::String::fromUTF8 (account.entry.pw_name) : juce::String();
    }

    juce::String fullUserName() override
    {
        const AccountEntry account (getuid());
        if (! account.found)
            return {};
        const auto comment = account.entry.pw_gecos != nullptr ? juce::String::fromUTF8 (account.entry.pw_gecos) : juce::String();
        const auto fullName = comment.upToFirstOccurrenceOf (",", false, false).trim();
        return fullName.isNotEmpty() || account.entry.pw_name == nullptr ? fullName : juce::String::fromUTF8 (account.entry.pw_name);
    }

    std::optional<uid_t> ownerOf (const juce::File& file) override
    {
        struct stat info {};
        if (lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return std::nullopt;
        return info.st_uid;
    }

    bool canWriteIn (const juce::File& folder) override { return access (folder.getFullPathName().toRawUTF8(), W_OK | X_OK) == 0; }

private:
    std::unique_ptr<juce::FileChooser> chooser;
};
} // namespace

PlatformServices& PlatformServices::system()
{
    static LinuxPlatformServices services;
    return services;
}
