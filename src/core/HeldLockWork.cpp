/*
 * Passes reports of work to one global observer, but only from threads that are inside a Section.
 * The observer pointer is checked first, so without one the thread marks are never touched.
 */
#include "core/HeldLockWork.h"

#include "core/ThreadMarks.h"

#include <atomic>

namespace
{
/** Writer: a test, while no Section runs; readers: the threads in Sections. */
std::atomic<HeldLockWork::Observer*> observer { nullptr };

/** The threads inside a Section, and how deep. */
ThreadMarks sections;
} // namespace

const char* HeldLockWork::nameOf (Kind kind) noexcept
{
    switch (kind)
    {
        case Kind::reset:  return "reset";
        case Kind::fill:   return "fill";
        case Kind::resize: return "resize";
        case Kind::design: return "design";
        case Kind::seed:   return "seed";
        case Kind::copy:   return "copy";
    }
    return "";
}

void HeldLockWork::setObserver (Observer* newObserver) noexcept
{
    observer.store (newObserver);
}

void HeldLockWork::note (Kind kind, const char* what) noexcept
{
    if (auto* listening = observer.load(); listening != nullptr && sections.depthOfThisThread() > 0)
        listening->noted (kind, what);
}

HeldLockWork::Section::Section() noexcept
{
    auto* listening = observer.load();
    if (listening == nullptr)
        return;

    // Remembered so that the destructor undoes only a mark that was made, even if an observer has
    // been set since.
    counted = sections.enter();
    if (counted && sections.depthOfThisThread() == 1)
        listening->entered();
}

HeldLockWork::Section::~Section()
{
    if (! counted)
        return;

    // Read before leave(), which takes away the mark this depth counts; nested Sections see more
    // than 1 and stay silent.
    const bool outermost = sections.depthOfThisThread() == 1;
    sections.leave();
    if (outermost)
        if (auto* listening = observer.load())
            listening->left();
}
