#pragma once

#include "ui/framework/PlatformServices.h"

namespace testsupport
{
/** Platform services without a desktop: opened addresses and copied texts are recorded, the
    clipboard is a field. */
struct FakePlatformServices : PlatformServices
{
    juce::StringArray openedAddresses;
    juce::String clipboard;
    int copies = 0;

    bool openAddress (const juce::String& address) override
    {
        openedAddresses.add (address);
        return true;
    }
    void copyText (const juce::String& text) override
    {
        clipboard = text;
        ++copies;
    }
    juce::String pasteText() override { return clipboard; }
};
} // namespace testsupport
