/*
 * Runs queued jobs on one worker thread and passes their results to the message thread through a
 * list of finished deliveries and an async update. Posting or cancelling raises the lane's
 * version, and a job or result that carries an older number is dropped. One mutex guards both
 * queues and the running lane; one condition variable wakes the idle worker as well as a caller
 * waiting for a lane to fall quiet.
 */
#include "ui/framework/PreparationThread.h"

#include <algorithm>

bool PreparationThread::StopCheck::shouldStop() const noexcept
{
    return ! owner.isCurrent (lane, version);
}

// The thread is the last member declared, so the mutex, queues and versions exist before run()
// uses them.
PreparationThread::PreparationThread (const juce::String& threadName)
    : thread ([this, threadName] {
          juce::Thread::setCurrentThreadName (threadName);
          run();
      })
{
}

PreparationThread::~PreparationThread()
{
    stop();
}

bool PreparationThread::isCurrent (int lane, std::uint64_t version) const noexcept
{
    return ! stopping.load() && versions[(std::size_t) lane].load() == version;
}

void PreparationThread::post (int lane, Job job)
{
    jassert (juce::isPositiveAndBelow (lane, numLanes));
    if (stopping.load())
        return;
    {
        const std::scoped_lock lock (mutex);
        // With the lane at version 4 the new job gets 5: a running job that carries 4 sees its
        // stop check turn true, and a finished result with 4 is skipped at delivery.
        const auto version = ++versions[(std::size_t) lane];
        waiting.erase (std::remove_if (waiting.begin(), waiting.end(), [lane] (const Queued& q) { return q.lane == lane; }), waiting.end());
        waiting.push_back ({ lane, version, std::move (job) });
    }
    busy[(std::size_t) lane] = true;
    changed.notify_all();
}

void PreparationThread::cancel (int lane)
{
    jassert (juce::isPositiveAndBelow (lane, numLanes));
    std::vector<Finished> dropped;
    {
        const std::scoped_lock lock (mutex);
        ++versions[(std::size_t) lane];
        waiting.erase (std::remove_if (waiting.begin(), waiting.end(), [lane] (const Queued& q) { return q.lane == lane; }), waiting.end());
        // Freed outside the lock: a result may hold large buffers.
        for (auto it = finished.begin(); it != finished.end();)
        {
            if (it->lane == lane)
            {
                dropped.push_back (std::move (*it));
                it = finished.erase (it);
            }
            else
                ++it;
        }
    }
    busy[(std::size_t) lane] = false;
}

void PreparationThread::cancelAndWait (int lane)
{
    cancel (lane);
    std::unique_lock lock (mutex);
    // The lane's queue is empty by now and only the message thread posts, so no new job of the
    // lane can start during the wait.
    changed.wait (lock, [this, lane] { return runningLane != lane; });
}

bool PreparationThread::isBusy (int lane) const
{
    return juce::isPositiveAndBelow (lane, numLanes) && busy[(std::size_t) lane];
}

bool PreparationThread::hasResultWaiting (int lane) const
{
    const std::scoped_lock lock (mutex);
    return std::any_of (finished.begin(), finished.end(), [this, lane] (const Finished& f) { return f.lane == lane && isCurrent (lane, f.version); });
}

void PreparationThread::stop()
{
    {
        const std::scoped_lock lock (mutex);
        // Set under the mutex, so the worker cannot test its wait condition, miss the change and
        // then sleep through the notification.
        if (stopping.exchange (true))
            return;
        waiting.clear();
    }
    changed.notify_all();
    if (thread.joinable())
        thread.join();
    // This has to follow the join, since the worker can trigger an update until it ends.
    cancelPendingUpdate();
    const std::scoped_lock lock (mutex);
    finished.clear();
    busy.fill (false);
}

void PreparationThread::run()
{
    std::unique_lock lock (mutex);
    for (;;)
    {
        changed.wait (lock, [this] { return stopping.load() || ! waiting.empty(); });
        if (stopping.load())
            return;

        auto next = std::move (waiting.front());
        waiting.pop_front();
        runningLane = next.lane;
        lock.unlock();

        Delivery delivery;
        {
            const StopCheck check (*this, next.lane, next.version);
            if (! check.shouldStop())
                delivery = next.job (check);
            // The job and what it captured go here, on the worker.
            next.job = nullptr;
        }

        lock.lock();
        runningLane = -1;
        // Checked under the mutex: cancel() raises the version and clears the lane's results under
        // the same lock, so no cancelled result can slip in afterwards.
        if (isCurrent (next.lane, next.version))
        {
            // A job that gives no result still ends its lane's business, on the message thread.
            finished.push_back ({ next.lane, next.version, std::move (delivery) });
            triggerAsyncUpdate();
        }
        else
        {
            lock.unlock();
            delivery = nullptr;
            lock.lock();
        }
        changed.notify_all();
    }
}

void PreparationThread::handleAsyncUpdate()
{
    std::vector<Finished> ready;
    {
        const std::scoped_lock lock (mutex);
        // Taken out under the lock but run without it, because a delivery may call post() or
        // cancel(), which lock the same mutex.
        ready.swap (finished);
    }
    for (auto& result : ready)
    {
        if (! isCurrent (result.lane, result.version))
            continue;
        // Cleared before the delivery runs, so a delivery that posts to its own lane leaves it
        // busy.
        busy[(std::size_t) result.lane] = false;
        if (result.delivery != nullptr)
            result.delivery();
    }
}
