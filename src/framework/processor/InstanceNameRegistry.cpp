/*
 * Keeps the set of live processors and gives each a name that no other in the set carries. A
 * processor is named first and entered afterwards, so entering checks the name once more. Naming,
 * entering and leaving each take one mutex for the whole step, so a name found free is still free
 * when it is assigned. The two private helpers take no lock and rely on their caller to hold it.
 */
#include "framework/processor/InstanceNameRegistry.h"

#include "framework/config/ConfigStore.h"
#include "framework/processor/QuorvaneAudioProcessor.h"
#include "framework/processor/TypefaceStoreHolder.h"

namespace
{
struct Registry
{
    juce::CriticalSection mutex; // recursive: a plain name may fall back to a numbered one
    // Plain pointers that own nothing: an instance must leave before it is destroyed, or later
    // name checks would read freed memory.
    std::set<QuorvaneAudioProcessor*> instances;
};

Registry& registry()
{
    // Built on first use, which C++ makes safe when several threads create instances at once.
    static Registry instance;
    return instance;
}

constexpr int highestNumber = 999;
} // namespace

juce::CriticalSection& InstanceNameRegistry::getMutex() noexcept
{
    return registry().mutex;
}

const std::set<QuorvaneAudioProcessor*>& InstanceNameRegistry::getInstances() noexcept
{
    return registry().instances;
}

void InstanceNameRegistry::enter (QuorvaneAudioProcessor& instance)
{
    auto& r = registry();
    const juce::ScopedLock lock (r.mutex);

    // An instance gives itself its default name before it enters; one constructed at the same
    // time on another thread may have taken that name in between.
    if (isTakenByOther (instance, instance.instanceName))
        makeNumberedName (instance, {});

    // Still under the lock of the check above: of two instances that both chose "(1)", the second
    // to enter becomes "(2)".
    r.instances.insert (&instance);
}

void InstanceNameRegistry::leave (QuorvaneAudioProcessor& instance)
{
    auto& r = registry();
    const juce::ScopedLock lock (r.mutex);
    r.instances.erase (&instance);

    // The mutex stays held during the release, so an instance entering on another thread waits
    // until it is done.
    if (r.instances.empty())
    {
        TypefaceStoreHolder::release();
        ConfigStore::releaseDocument();
    }
}

bool InstanceNameRegistry::isTakenByOther (const QuorvaneAudioProcessor& instance, const juce::String& name)
{
    for (const auto* other : registry().instances)
        if (other != &instance && other->instanceName == name)
            return true;

    return false;
}

void InstanceNameRegistry::makeNumberedName (QuorvaneAudioProcessor& instance, const juce::String& name)
{
    const auto base = name.isNotEmpty() ? name : juce::String (QuorvaneAudioProcessor::productName);

    // With "(1)" and "(3)" carried by others, n = 2 is taken: gaps left by removed instances are
    // filled again.
    for (int n = 1; n <= highestNumber; ++n)
    {
        const auto candidate = base + " (" + juce::String (n) + ")";

        if (! isTakenByOther (instance, candidate))
        {
            instance.instanceName = candidate;
            instance.instanceNameIsDefault = name.isEmpty();
            return;
        }
    }
}

void InstanceNameRegistry::makeUniqueInstanceName (QuorvaneAudioProcessor& instance, const juce::String& name,
                                                   bool makeUnique)
{
    const juce::ScopedLock lock (getMutex());

    if (makeUnique)
    {
        makeNumberedName (instance, name);
        return;
    }

    if (! isTakenByOther (instance, name))
    {
        instance.instanceName = name;
        instance.instanceNameIsDefault = false;
        return;
    }

    // "Bass 2" taken: the word before the last space gets the first free number.
    const auto last = name.getLastCharacter();

    // A taken "Bass 2" becomes "Bass (1)" if that is free; "Bass2" has no space and "Bass (2)"
    // ends in a bracket, so for these the instance keeps its present name.
    if (name.isNotEmpty() && last >= '0' && last <= '9' && name.containsChar (' '))
        makeNumberedName (instance, name.substring (0, name.lastIndexOfChar (' ')));
}

bool InstanceNameRegistry::isInstanceNameFree (const juce::String& name)
{
    const juce::ScopedLock lock (getMutex());

    for (const auto* instance : registry().instances)
        if (instance->instanceName == name)
            return false;

    return true;
}
