#pragma once

#include <atomic>

/** A value that one thread may write while others read it, without a lock.

    Every access is a relaxed atomic one: each reader gets a whole value, at no ordering cost.
    Where an order matters its user carries it by other means: parameter fields, written under
    the controller's mutex or the callback lock and read by the audio thread, the editor and the
    host at any time, are published before their change bit by the change word itself.
*/
template <typename Type>
class RelaxedAtomic
{
public:
    static_assert (std::atomic<Type>::is_always_lock_free, "must be usable from the audio thread");

    RelaxedAtomic (Type initial = {}) noexcept
        : value (initial)
    {
    }

    /** [any thread] Never allocates. */
    Type get() const noexcept { return value.load (std::memory_order_relaxed); }

    /** [any thread] Never allocates. */
    void set (Type newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }

    /** Stores `newValue` and returns the value it replaced. [any thread] Never allocates. */
    Type exchange (Type newValue) noexcept { return value.exchange (newValue, std::memory_order_relaxed); }

    operator Type() const noexcept { return get(); }

    RelaxedAtomic& operator= (Type newValue) noexcept
    {
        set (newValue);
        return *this;
    }

    RelaxedAtomic (const RelaxedAtomic&) = delete;
    RelaxedAtomic& operator= (const RelaxedAtomic&) = delete;

private:
    std::atomic<Type> value;
};
