#pragma once

#include <mutex>

/** The lock around FFTW's planner, wisdom and plan destruction, held by one thread of the whole
    process at a time.

    FFTW keeps its planner and wisdom in process-wide state, and a host may load several copies
    of this library at once (the VST3 and the LV2 build, or two installs), each with its own
    statics but all sharing the one FFTW of the process. So the lock has two levels:

    - a mutex of this copy, which orders this copy's threads;
    - a process-wide token that every copy competes for: an abstract-namespace socket address
      named after the process. Binding it succeeds for one holder at a time; the kernel frees it
      when the holder closes it or the process ends, so nothing is left behind. Where sockets
      are refused (a sandboxed host), the copy-local mutex is all there is.

    On top of that, FFTW's own planner lock is switched on once per copy, so that even a caller
    that knows nothing of this lock (another library of the host) never plans at the same time
    as we do.

    Plans are executed without the lock: executing is thread-safe in FFTW. [any thread but the
    audio thread] Acquiring may wait for a measurement in another copy. */
class FftPlannerLock
{
public:
    FftPlannerLock();
    ~FftPlannerLock();

    FftPlannerLock (const FftPlannerLock&) = delete;
    FftPlannerLock& operator= (const FftPlannerLock&) = delete;

private:
    std::unique_lock<std::mutex> local;
    int token = -1; // the bound socket, or -1 without a process-wide token
};
