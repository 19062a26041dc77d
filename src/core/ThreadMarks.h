#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/** Which threads are inside a stretch of one kind (a host's parameter write, a hold of a lock the
    audio thread takes), and how deep, kept without thread-local storage.

    A thread finds its entry by comparing thread ids in a small fixed table, so that no thread
    ever touches storage of its own that a library loaded with dlopen might allocate on first
    use (the audio thread among them). Only the thread named in an entry writes the entry's
    depth; a free entry is claimed by exchange. At most `capacity` threads are inside at once;
    a further one is not marked (enter() says so) and counts as outside.
*/
class ThreadMarks
{
public:
    static constexpr int capacity = 16;

    /** How deep the calling thread is inside (0 when outside). [any thread] Never allocates. */
    int depthOfThisThread() const noexcept
    {
        const auto self = juce::Thread::getCurrentThreadId();
        for (const auto& entry : entries)
            if (entry.thread.load() == self)
                return entry.depth.load (std::memory_order_relaxed);
        return 0;
    }

    /** The calling thread goes one level deeper; false, with nothing marked, when `capacity`
        other threads are inside. [any thread] Never allocates. */
    bool enter() noexcept
    {
        const auto self = juce::Thread::getCurrentThreadId();
        for (auto& entry : entries)
        {
            if (entry.thread.load() == self)
            {
                entry.depth.store (entry.depth.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
                return true;
            }
        }

        for (auto& entry : entries)
        {
            juce::Thread::ThreadID free = nullptr;
            if (entry.thread.load() == nullptr && entry.thread.compare_exchange_strong (free, self))
            {
                entry.depth.store (1, std::memory_order_relaxed);
                return true;
            }
        }
        return false;
    }

    /** Undoes one enter() that returned true. [the thread that entered] Never allocates. */
    void leave() noexcept
    {
        const auto self = juce::Thread::getCurrentThreadId();
        for (auto& entry : entries)
        {
            if (entry.thread.load() != self)
                continue;
            const int depth = entry.depth.load (std::memory_order_relaxed) - 1;
            entry.depth.store (depth, std::memory_order_relaxed);
            if (depth <= 0)
                entry.thread.store (nullptr);
            return;
        }
    }

    /** enter() for its lifetime. */
    class Scope
    {
    public:
        explicit Scope (ThreadMarks& marksToEnter) noexcept
            : marks (marksToEnter)
            , entered (marks.enter())
        {
        }
        ~Scope()
        {
            if (entered)
                marks.leave();
        }

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        ThreadMarks& marks;
        const bool entered;
    };

private:
    struct Entry
    {
        std::atomic<juce::Thread::ThreadID> thread { nullptr };
        std::atomic<int> depth { 0 };
    };
    std::array<Entry, capacity> entries;
};
