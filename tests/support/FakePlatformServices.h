#pragma once

#include "ui/framework/PlatformServices.h"

#include <deque>
#include <map>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace testsupport
{
/** Platform services without a desktop: opened addresses, revealed folders, copied texts, boxes
    and file choosers are recorded, the clipboard is a field. Boxes and choosers answer at once
    from scripted queues: a question takes the next of `answers` (none left: the second button),
    a chooser the next of `chosenFiles` (none left: cancelled). Accounts are a table; the owner
    of a path is the file system's unless `owners` says otherwise, and a folder can be written
    when it is owned by `userId` and has its owner's write bit, as for any account but root. */
struct FakePlatformServices : PlatformServices
{
    juce::StringArray openedAddresses;
    juce::Array<juce::File> revealedFolders;
    juce::String clipboard;
    int copies = 0;

    std::vector<Box> boxes;
    std::deque<bool> answers;
    std::vector<FileRequest> fileRequests;
    std::deque<juce::File> chosenFiles;

    uid_t userId = getuid();
    std::map<uid_t, juce::String> accountNames { { getuid(), "tester" } };
    juce::String fullName = "Test User";
    std::map<juce::String, uid_t> owners;

    bool openAddress (const juce::String& address) override
    {
        openedAddresses.add (address);
        return true;
    }
    void revealFolder (const juce::File& folder) override { revealedFolders.add (folder); }
    void copyText (const juce::String& text) override
    {
        clipboard = text;
        ++copies;
    }
    juce::String pasteText() override { return clipboard; }

    void showBox (const Box& box, std::function<void (bool)> closed) override
    {
        boxes.push_back (box);
        bool first = true;
        if (box.buttons.size() > 1)
        {
            first = ! answers.empty() && answers.front();
            if (! answers.empty())
                answers.pop_front();
        }
        if (closed)
            closed (first);
    }

    void chooseFile (const FileRequest& request, std::function<void (const juce::File&)> chosen) override
    {
        fileRequests.push_back (request);
        juce::File file;
        if (! chosenFiles.empty())
        {
            file = chosenFiles.front();
            chosenFiles.pop_front();
        }
        chosen (file);
    }

    uid_t currentUserId() override { return userId; }
    juce::String accountName (uid_t id) override
    {
        const auto found = accountNames.find (id);
        return found != accountNames.end() ? found->second : juce::String();
    }
    juce::String fullUserName() override { return fullName; }

    std::optional<uid_t> ownerOf (const juce::File& file) override
    {
        const auto replaced = owners.find (file.getFullPathName());
        if (replaced != owners.end())
            return replaced->second;
        struct stat info {};
        if (lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return std::nullopt;
        return info.st_uid;
    }

    bool canWriteIn (const juce::File& folder) override
    {
        struct stat info {};
        if (lstat (folder.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
            return false;
        return ownerOf (folder) == userId && (info.st_mode & S_IWUSR) != 0;
    }

    /** The titles of the boxes shown so far, in order. */
    juce::StringArray boxTitles() const
    {
        juce::StringArray titles;
        for (const auto& box : boxes)
            titles.add (box.title);
        return titles;
    }
};
} // namespace testsupport
