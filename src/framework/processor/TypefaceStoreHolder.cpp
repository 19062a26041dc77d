/*
 * Keeps one store per process behind a recursive mutex, which creation, use and release all take,
 * so they exclude one another across threads.
 */
#include "framework/processor/TypefaceStoreHolder.h"

namespace
{
struct Slot
{
    juce::CriticalSection mutex; // recursive: a creation may ask for the store again
    std::unique_ptr<TypefaceStoreHolder::Store> store;
    bool creating = false;
};

Slot& slot()
{
    static Slot instance;
    return instance;
}
} // namespace

TypefaceStoreHolder::Store* TypefaceStoreHolder::getOrCreate (const Factory& create)
{
    auto& s = slot();
    const juce::ScopedLock lock (s.mutex);

    if (s.store == nullptr && ! s.creating && create)
    {
        std::unique_ptr<Store> made;
        {
            // A nested call from create passes the recursive mutex, sees this flag and gets null
            // instead of recursing. Leaving the scope resets it, even on an exception.
            const juce::ScopedValueSetter<bool> creating (s.creating, true);
            made = create();
        }
        s.store = std::move (made);
    }

    return s.store.get();
}

void TypefaceStoreHolder::useStore (const Factory& create, const std::function<void (Store*)>& use)
{
    const juce::ScopedLock lock (slot().mutex);
    // getOrCreate locks again on this thread; the outer lock lasts until use returns.
    use (getOrCreate (create));
}

void TypefaceStoreHolder::release()
{
    auto& s = slot();
    const juce::ScopedLock lock (s.mutex);
    s.store.reset();
}

bool TypefaceStoreHolder::holdsStore()
{
    auto& s = slot();
    const juce::ScopedLock lock (s.mutex);
    return s.store != nullptr;
}
