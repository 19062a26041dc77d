#include "ui/framework/PlatformServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
/** Starts `program` with `arguments` (found on the PATH) without a shell and reaps it when it
    ends, so that no finished child is left behind. False when it could not be started. */
bool spawnDetached (const char* program, const juce::StringArray& arguments)
{
    std::vector<std::string> texts { program };
    for (const auto& a : arguments)
        texts.emplace_back (a.toStdString());

    std::vector<char*> argv;
    for (auto& t : texts)
        argv.push_back (t.data());
    argv.push_back (nullptr);

    pid_t child = 0;
    if (posix_spawnp (&child, program, nullptr, nullptr, argv.data(), environ) != 0)
        return false;

    std::thread ([child] {
        int status = 0;
        while (waitpid (child, &status, 0) < 0 && errno == EINTR)
        {
        }
    }).detach();
    return true;
}

class LinuxPlatformServices final : public PlatformServices
{
public:
    bool openAddress (const juce::String& address) override
    {
        if (address.isEmpty() || address.startsWithChar ('-'))
            return false;
        return spawnDetached ("xdg-open", { address });
    }

    void copyText (const juce::String& text) override { juce::SystemClipboard::copyTextToClipboard (text); }
    juce::String pasteText() override { return juce::SystemClipboard::getTextFromClipboard(); }
};
} // namespace

PlatformServices& PlatformServices::system()
{
    static LinuxPlatformServices services;
    return services;
}
