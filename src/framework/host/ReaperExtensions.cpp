/*
 * Finds REAPER through either plug-in format and hides the difference behind two questions: a
 * function by name and a context by number. Each attach function checks its way in, builds a
 * record and passes it to completeAttach, which loads the shared table through lookUpFunction and
 * drops the record when GetCursorPosition is absent. Afterwards lookUpFunction and getContext use
 * the host interface if there is one, else the callback.
 */
#include "framework/host/ReaperExtensions.h"

#include "framework/host/ReaperHostApplication.h"

namespace
{
// REAPER's VST 2 convention: a host callback with these two words asks for a function by name
// (the name in ptr) or for a context object (the number in value).
constexpr juce::int32 vst2ReaperOpcode = (juce::int32) 0xdeadbeef;
constexpr juce::int32 vst2FunctionRequest = (juce::int32) 0xdeadf00d;
constexpr juce::int32 vst2ContextRequest = (juce::int32) 0xdeadf00e;
} // namespace

ReaperExtensions::ReaperExtensions (Vst2HostCallback callback, void* effectObject, ReaperHostApplication* host,
                                    ReaperFunctionTable& functionTable)
    : hostCallback (callback)
    , effect (effectObject)
    , hostInterface (host)
    , table (functionTable)
{
}

ReaperExtensions::~ReaperExtensions()
{
    // Balances the reference that queryInterface added in attachVst3; a VST 2 record has a null
    // interface and nothing to release.
    if (hostInterface != nullptr)
        hostInterface->release();
}

std::unique_ptr<ReaperExtensions> ReaperExtensions::attachVst2 (bool hostIsReaper, Vst2HostCallback callback,
                                                                void* effect, ReaperFunctionTable& table)
{
    if (! hostIsReaper || callback == nullptr)
        return {};

    return completeAttach (std::unique_ptr<ReaperExtensions> (new ReaperExtensions (callback, effect, nullptr, table)));
}

std::unique_ptr<ReaperExtensions> ReaperExtensions::attachVst3 (Steinberg::FUnknown* hostContext,
                                                                ReaperFunctionTable& table)
{
    if (hostContext == nullptr)
        return {};

    void* answer = nullptr;
    if (hostContext->queryInterface (ReaperHostApplication::iid, &answer) != Steinberg::kResultOk || answer == nullptr)
        return {};

    // From here the record owns the reference that queryInterface added.
    auto* host = static_cast<ReaperHostApplication*> (answer);
    return completeAttach (std::unique_ptr<ReaperExtensions> (new ReaperExtensions (nullptr, nullptr, host, table)));
}

// The record is taken by value, so returning null destroys it, which for VST 3 also releases the
// host interface.
std::unique_ptr<ReaperExtensions> ReaperExtensions::completeAttach (std::unique_ptr<ReaperExtensions> record)
{
    record->table.load ([&record] (const char* name)
                        { return record->lookUpFunction (name); });

    // Without this function the host is not a REAPER the plug-in can work with.
    if (record->functions().GetCursorPosition == nullptr)
        return {};

    return record;
}

void* ReaperExtensions::lookUpFunction (const char* name) const
{
    if (hostInterface != nullptr)
        return hostInterface->getFunction (name);

    // A function request names no effect: the name travels in ptr, and value stays 0.
    if (hostCallback != nullptr)
        return reinterpret_cast<void*> (hostCallback (nullptr, vst2ReaperOpcode, vst2FunctionRequest, 0,
                                                      const_cast<char*> (name), 0.0f));
    return nullptr;
}

void* ReaperExtensions::getContext (ContextKind kind) const
{
    if (hostInterface != nullptr)
        return hostInterface->getContext ((Steinberg::uint32) kind);

    // Unlike a function request, this one passes the effect, since the answer depends on the
    // instance; takeContext, for example, is sent as value 2 with a null ptr.
    if (hostCallback != nullptr)
        return reinterpret_cast<void*> (
            hostCallback (effect, vst2ReaperOpcode, vst2ContextRequest, kind, nullptr, 0.0f));
    return nullptr;
}
