#pragma once

#include <juce_core/juce_core.h>

#include <set>

class QuorvaneAudioProcessor;

/** The process-wide set of live plug-in instances and the rules by which they are named.

    Every instance is in the set from the end of its construction to the start of the framework
    part of its destruction, ordered by ascending address. Names are unique among the live
    instances: a new instance takes the product name with the first free number, "ZEM Orvane
    (1)", "(2)", ...; a user's name is taken as it is when no other instance carries it.

    The registry's recursive mutex guards the set and every instance's name. When the set
    becomes empty, the resources that all instances share (the typeface store and the
    configuration document) are released; the next instance that needs them creates them again.

    Lock order: the registry's mutex before the typeface store's mutex, before the configuration
    document's mutex and before a sibling's processor mutex.
*/
class InstanceNameRegistry
{
public:
    /** The registry's mutex; hold it while walking getInstances(). [any thread] */
    static juce::CriticalSection& getMutex() noexcept;

    /** The live instances in ascending address order. Read it only while holding getMutex().
        [any thread] */
    static const std::set<QuorvaneAudioProcessor*>& getInstances() noexcept;

    /** Enters an instance (the last step of its construction). Should another live instance
        have taken its name meanwhile, it is numbered again first. [any thread] Allocates. */
    static void enter (QuorvaneAudioProcessor& instance);

    /** Removes an instance (nothing happens when it is not there) and releases the shared
        resources when no instance is left. [any thread] */
    static void leave (QuorvaneAudioProcessor& instance);

    /** Names an instance. With `makeUnique`: `name` (or the product name when it is empty)
        followed by " (n)" with the first n in 1..999 that no other instance carries; the name
        counts as default when `name` is empty; all numbers taken changes nothing. Without:
        `name` itself when no other instance carries it (no longer default); a taken name that
        ends in a digit and contains a space is numbered from the part before its last space;
        any other taken name changes nothing. [any thread] Allocates. */
    static void makeUniqueInstanceName (QuorvaneAudioProcessor& instance, const juce::String& name, bool makeUnique);

    /** True when no live instance, the asking one included, carries exactly `name`.
        [any thread] */
    static bool isInstanceNameFree (const juce::String& name);

    InstanceNameRegistry() = delete;

private:
    static bool isTakenByOther (const QuorvaneAudioProcessor& instance, const juce::String& name);
    static void makeNumberedName (QuorvaneAudioProcessor& instance, const juce::String& name);
};
