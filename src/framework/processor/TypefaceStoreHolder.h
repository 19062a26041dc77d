#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** The process-wide slot that holds the editors' typeface store.

    The store belongs to the editor's theme; the framework only keeps the slot, so that the last
    plug-in instance of the process can release the typefaces without knowing their type. The
    theme derives its store from `TypefaceStoreHolder::Store` and reaches it through
    `getOrCreate`, which makes a store on first use; `release` empties the slot, and the next
    use makes a new store.

    Lock order: the instance registry's mutex before the holder's mutex.
*/
class TypefaceStoreHolder
{
public:
    /** What the slot holds: the theme's typeface store, destroyed through this base. */
    class Store
    {
    public:
        virtual ~Store() = default;
    };

    using Factory = std::function<std::unique_ptr<Store>()>;

    /** The store in the slot. When the slot is empty, `create` makes one under the holder's
        mutex. Null while that creation is still running (a call from inside `create`) and when
        `create` gives nothing. The store stays valid until `release`. [any thread] Allocates
        when it creates. */
    static Store* getOrCreate (const Factory& create);

    /** Calls `use` with the store that getOrCreate would return, while holding the holder's
        mutex, so that a concurrent `release` cannot destroy the store before `use` has copied
        what it needs. `use` must not keep the pointer. [any thread] Allocates when it creates. */
    static void useStore (const Factory& create, const std::function<void (Store*)>& use);

    /** Takes the store out of the slot and destroys it, under the holder's mutex; an empty slot
        stays empty. [any thread] */
    static void release();

    /** Whether the slot holds a store. [any thread] */
    static bool holdsStore();

    TypefaceStoreHolder() = delete;
};
