#pragma once

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

/** A worker thread of an editor component that prepares what is too slow for the message
    thread (a copy of a large buffer, its statistics, a mesh) and hands each result back to the
    message thread.

    Jobs run one at a time, in the order posted. Each belongs to a lane: a new job in a lane
    replaces one still waiting there, tells one running there to stop at its next check, and
    keeps any earlier result of the lane from being delivered. So only the newest preparation of
    a lane ever reaches the message thread, and a preparation nobody wants any more ends soon.

    The thread is the owner's: the destructor tells the running job to stop, joins the thread
    and drops every result not delivered yet.
*/
class PreparationThread : private juce::AsyncUpdater
{
public:
    static constexpr int numLanes = 4;

    /** What a running job checks, between steps, to learn whether its result is still wanted.
        [the worker] */
    class StopCheck
    {
    public:
        bool shouldStop() const noexcept;

    private:
        friend class PreparationThread;
        StopCheck (const PreparationThread& ownerThread, int laneOfJob, std::uint64_t versionOfJob) noexcept
            : owner (ownerThread), lane (laneOfJob), version (versionOfJob)
        {
        }
        const PreparationThread& owner;
        int lane;
        std::uint64_t version;
    };

    /** The message thread's part of a result: empty for none. */
    using Delivery = std::function<void()>;
    /** A job: runs on the worker and returns what the message thread does with its result. It
        looks at the stop check between steps and returns nothing once asked to stop. */
    using Job = std::function<Delivery (const StopCheck&)>;

    explicit PreparationThread (const juce::String& threadName);
    ~PreparationThread() override;

    /** Queues `job` in `lane` (0 .. numLanes - 1) with the effects described above. [message
        thread] */
    void post (int lane, Job job);

    /** Drops the lane's waiting job and undelivered result and tells its running job to stop.
        [message thread] */
    void cancel (int lane);

    /** cancel, then waits until no job of the lane runs any more: afterwards nothing of the
        lane reads what its jobs were given. A job stops within one of its steps. [message
        thread] */
    void cancelAndWait (int lane);

    /** Whether the lane has a job waiting or running, or a result on its way. [message thread] */
    bool isBusy (int lane) const;

    /** Whether the lane's newest job has finished and its result waits for the message thread:
        for tests and benchmarks that hold the message thread. [any thread] */
    bool hasResultWaiting (int lane) const;

    /** Stops the thread as the destructor does; posting afterwards does nothing. [message
        thread] */
    void stop();

private:
    struct Queued
    {
        int lane;
        std::uint64_t version;
        Job job;
    };
    struct Finished
    {
        int lane;
        std::uint64_t version;
        Delivery delivery;
    };

    void run();
    void handleAsyncUpdate() override;
    bool isCurrent (int lane, std::uint64_t version) const noexcept;

    /** Writer: the message thread (stop, post, cancel); readers: the worker and its jobs. */
    std::atomic<bool> stopping { false };
    /** Per lane, the version of its newest job: a job of another version is stale. Writer: the
        message thread; readers: the worker and its jobs. */
    std::array<std::atomic<std::uint64_t>, numLanes> versions {};
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<Queued> waiting;        ///< under mutex
    std::vector<Finished> finished;    ///< under mutex
    int runningLane = -1;              ///< under mutex
    std::array<bool, numLanes> busy {}; ///< message thread only
    std::thread thread;
};
