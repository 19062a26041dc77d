#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>

namespace testsupport
{
/** Holds a lock on another thread until destroyed, as the host's audio thread holds the
    callback lock during a block or the message thread the controller's mutex during a preset
    operation. */
class LockHeldElsewhere
{
public:
    explicit LockHeldElsewhere (const juce::CriticalSection& lock)
        : thread ([this, &lock]
                  {
                      const juce::ScopedLock held (lock);
                      holding = true;
                      while (! done)
                          std::this_thread::yield(); })
    {
        while (! holding)
            std::this_thread::yield();
    }

    ~LockHeldElsewhere()
    {
        done = true;
        thread.join();
    }

private:
    std::atomic<bool> holding { false }, done { false };
    std::thread thread;
};
} // namespace testsupport
