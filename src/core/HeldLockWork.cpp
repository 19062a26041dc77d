#include "core/HeldLockWork.h"

#include <atomic>

namespace
{
/** Writer: a test, while no Section runs; readers: the threads in Sections. */
std::atomic<HeldLockWork::Observer*> observer { nullptr };

thread_local int sectionDepth = 0;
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
    if (auto* listening = observer.load(); listening != nullptr && sectionDepth > 0)
        listening->noted (kind, what);
}

HeldLockWork::Section::Section() noexcept
{
    auto* listening = observer.load();
    if (listening == nullptr)
        return;

    counted = true;
    if (sectionDepth++ == 0)
        listening->entered();
}

HeldLockWork::Section::~Section()
{
    if (! counted)
        return;

    if (--sectionDepth == 0)
        if (auto* listening = observer.load())
            listening->left();
}
