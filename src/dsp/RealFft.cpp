#include "dsp/RealFft.h"

#include "core/HeldLockWork.h"
#include "dsp/AlignedBuffer.h"
#include "dsp/FftPlannerLock.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <fftw3.h>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

/** The plans of one size and channel count, shared by every RealFft of the process. The
    transforms read the current pair; the measuring thread replaces it once. Plans are not
    destroyed while the library is loaded: an audio thread may be running the old pair while
    the new one is stored. */
struct RealFft::SharedPlans
{
    int size = 0, channels = 0;
    std::atomic<fftw_plan> forward { nullptr }, inverse { nullptr };
    std::atomic<bool> measured { false };
    std::atomic<int> users { 0 };
    bool waitingForMeasurement = false; // guarded by the registry's mutex
    fftw_plan estimated[2] = { nullptr, nullptr }; // the first pair, kept after the swap
};

namespace
{
using SharedPlans = RealFft::SharedPlans;

// Plans for `size` points and `channels` planar channels on arrays with the alignment of every
// array transformed later. Call with the planner lock held.
std::pair<fftw_plan, fftw_plan> makePlans (int size, int channels, unsigned flags)
{
    const int bins = size / 2 + 1;
    AlignedBuffer<double> real;
    AlignedBuffer<std::complex<double>> complex;

    if (! real.allocate ((size_t) size * (size_t) channels) || ! complex.allocate ((size_t) bins * (size_t) channels))
        return {};

    auto* spectrum = reinterpret_cast<fftw_complex*> (complex.data());
    const int n[] = { size };
    fftw_plan forward = fftw_plan_many_dft_r2c (1, n, channels, real.data(), nullptr, 1, size, spectrum, nullptr, 1, bins, flags);
    fftw_plan inverse = fftw_plan_many_dft_c2r (1, n, channels, spectrum, nullptr, 1, bins, real.data(), nullptr, 1, size, flags | FFTW_DESTROY_INPUT);

    if (forward == nullptr || inverse == nullptr)
    {
        if (forward != nullptr)
            fftw_destroy_plan (forward);
        if (inverse != nullptr)
            fftw_destroy_plan (inverse);
        return {};
    }
    return { forward, inverse };
}

/** Plans a machine measured, in FFTW's text form. The file comes from outside: only a text of
    sensible size that starts as FFTW's plans do reaches FFTW's reader, which checks the rest
    (a plan it cannot use for a transform is never taken). */
namespace planFile
{
constexpr off_t maximumBytes = 1 << 20;

// Opened without waiting (a FIFO or a device under the name would otherwise hold the caller
// until someone writes to it) and read only when it is a regular file.
std::string read (const std::string& path)
{
    const int file = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file < 0)
        return {};

    std::string text;
    struct stat status {};
    if (::fstat (file, &status) == 0 && S_ISREG (status.st_mode) && status.st_size > 0 && status.st_size <= maximumBytes)
    {
        text.resize ((std::size_t) status.st_size);
        std::size_t done = 0;
        while (done < text.size())
        {
            const auto got = ::read (file, text.data() + done, text.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += (std::size_t) got;
        }
        text.resize (done); // a file cut meanwhile gives what it still held
    }
    ::close (file);

    for (const char c : text)
        if (! ((c >= ' ' && c <= '~') || c == '\n' || c == '\r' || c == '\t'))
            return {};

    return text.rfind ("(fftw-3.", 0) == 0 ? text : std::string();
}

// Into a file of its own beside the target, then renamed over it: a reader in another process
// sees the old plans or the new ones, never half a file.
void write (const std::string& path, const std::string& text)
{
    const auto temporary = path + ".tmp" + std::to_string ((long) ::getpid());
    {
        std::ofstream file (temporary, std::ios::binary | std::ios::trunc);
        file << text;
        file.flush();
        if (! file)
        {
            file.close();
            std::remove (temporary.c_str());
            return;
        }
    }
    if (std::rename (temporary.c_str(), path.c_str()) != 0)
        std::remove (temporary.c_str());
}

// Takes plans read by read() over; false when there were none it could use. Call with the
// planner lock held.
bool import (const std::string& text)
{
    return ! text.empty() && fftw_import_wisdom_from_string (text.c_str()) != 0;
}

// Every plan FFTW knows, as text. Call with the planner lock held.
std::string exportAll()
{
    char* exported = fftw_export_wisdom_to_string();
    if (exported == nullptr)
        return {};

    std::string text (exported);
    fftw_free (exported);
    return text;
}
} // namespace planFile

/** The process's plans and the thread that measures better ones.

    One static object of this library: its destructor runs when the library is unloaded (or the
    process exits) and ends and joins the measuring thread, so that no thread of ours is left
    running code that is about to be unmapped. Plans still in use at that point (a transform
    object that outlives the library's statics, only ever at process exit) are left alone with
    their entries; all others are destroyed. */
class PlanRegistry
{
public:
    static PlanRegistry& instance()
    {
        static PlanRegistry registry;
        return registry;
    }

    ~PlanRegistry()
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }
        wake.notify_all();
        idle.notify_all();

        if (measurer.joinable())
            measurer.join();

        releasePlans();
    }

    SharedPlans* acquire (int size, int channels)
    {
        if (auto* found = find (size, channels))
            return found;

        // Measured plans straight from FFTW's wisdom when it has them, else quick estimates.
        std::pair<fftw_plan, fftw_plan> plans;
        bool measured = false;
        {
            const FftPlannerLock planner;
            plans = makePlans (size, channels, FFTW_MEASURE | FFTW_WISDOM_ONLY);
            measured = plans.first != nullptr;
            if (! measured)
                plans = makePlans (size, channels, FFTW_ESTIMATE);
        }

        if (plans.first == nullptr)
            return nullptr;

        std::lock_guard<std::mutex> lock (mutex);
        // Another thread may have added the same size meanwhile; its plans are as good.
        for (auto& entry : *entries)
            if (entry.size == size && entry.channels == channels)
            {
                retire (plans);
                return use (entry);
            }

        auto& entry = entries->emplace_back();
        entry.size = size;
        entry.channels = channels;
        entry.forward.store (plans.first);
        entry.inverse.store (plans.second);
        entry.measured.store (measured);
        return use (entry);
    }

    void keepMeasuredPlansIn (const std::string& path)
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            if (path.empty() || ! planFilePath.empty())
                return;
            planFilePath = path;
        }

        const auto text = planFile::read (path);
        const FftPlannerLock planner;
        planFile::import (text);
    }

    void finishMeasuring()
    {
        std::unique_lock<std::mutex> lock (mutex);
        hurry = true;
        wake.notify_all();
        idle.wait (lock, [this] { return stopping || (queue.empty() && ! measuring); });
        hurry = false;
    }

private:
    PlanRegistry() = default;

    SharedPlans* find (int size, int channels)
    {
        std::lock_guard<std::mutex> lock (mutex);
        for (auto& entry : *entries)
            if (entry.size == size && entry.channels == channels)
                return use (entry);
        return nullptr;
    }

    // Counts a user and asks for measured plans when the entry has none yet. Mutex held.
    SharedPlans* use (SharedPlans& entry)
    {
        entry.users.fetch_add (1);

        if (! entry.measured.load() && ! entry.waitingForMeasurement && ! stopping)
        {
            entry.waitingForMeasurement = true;
            queue.push_back (&entry);

            if (! measurer.joinable())
                measurer = std::thread ([this] { measureUntilStopped(); });
            wake.notify_all();
        }
        return &entry;
    }

    // Plans that lost the race with another thread; never used, so they can go at once.
    static void retire (std::pair<fftw_plan, fftw_plan> plans)
    {
        const FftPlannerLock planner;
        fftw_destroy_plan (plans.first);
        fftw_destroy_plan (plans.second);
    }

    void measureUntilStopped()
    {
        std::unique_lock<std::mutex> lock (mutex);

        for (;;)
        {
            wake.wait (lock, [this] { return stopping || ! queue.empty(); });

            // A short-lived user (a test, a host scanning plug-ins) is gone before this, and
            // the entry is measured when someone prepares it again.
            wake.wait_for (lock, measuringDelay, [this] { return stopping || hurry; });
            if (stopping)
                return;

            SharedPlans* entry = queue.front();
            queue.pop_front();

            // The entry stays marked as waiting until its measured plans are stored, so that a
            // user arriving meanwhile does not queue it a second time: a second measurement
            // would overwrite the kept first pair, and those plans would never be freed.
            if (entry->users.load() > 0 && ! entry->measured.load())
            {
                measuring = true;

                const auto file = planFilePath;
                lock.unlock();

                // Plans another process stored meanwhile are kept beside the new ones.
                const auto storedPlans = file.empty() ? std::string() : planFile::read (file);
                std::pair<fftw_plan, fftw_plan> plans;
                std::string measuredPlans;
                {
                    const FftPlannerLock planner;
                    plans = makePlans (entry->size, entry->channels, FFTW_MEASURE);

                    if (plans.first != nullptr && ! file.empty())
                    {
                        planFile::import (storedPlans);
                        measuredPlans = planFile::exportAll();
                    }
                }

                if (plans.first != nullptr)
                {
                    entry->estimated[0] = entry->forward.load();
                    entry->estimated[1] = entry->inverse.load();
                    entry->forward.store (plans.first, std::memory_order_release);
                    entry->inverse.store (plans.second, std::memory_order_release);
                    entry->measured.store (true);
                }

                if (! measuredPlans.empty())
                    planFile::write (file, measuredPlans);

                lock.lock();
                measuring = false;
            }

            entry->waitingForMeasurement = false;

            if (queue.empty())
                idle.notify_all();
        }
    }

    // Destroys the plans nobody uses any more; entries still in use are kept, with their plans.
    void releasePlans()
    {
        const bool inUse = std::any_of (entries->begin(), entries->end(), [] (const SharedPlans& entry) { return entry.users.load() > 0; });
        if (inUse)
        {
            entries.release(); // a transform object outlives the process's statics: it keeps its entry
            return;
        }

        const FftPlannerLock planner;
        for (auto& entry : *entries)
            for (fftw_plan plan : { entry.forward.load(), entry.inverse.load(), entry.estimated[0], entry.estimated[1] })
                if (plan != nullptr)
                    fftw_destroy_plan (plan);
    }

    static constexpr std::chrono::seconds measuringDelay { 3 };

    std::mutex mutex; // the entries' list and flags, the queue
    std::condition_variable wake, idle;
    std::unique_ptr<std::deque<SharedPlans>> entries = std::make_unique<std::deque<SharedPlans>>(); // a deque keeps every entry where it is
    std::deque<SharedPlans*> queue;
    std::string planFilePath; // empty: measured plans are not kept
    std::thread measurer;
    bool measuring = false, hurry = false, stopping = false;
};

fftw_complex* asFftw (std::complex<double>* p) noexcept { return reinterpret_cast<fftw_complex*> (p); }

[[maybe_unused]] bool isAligned (const void* p) noexcept { return reinterpret_cast<std::uintptr_t> (p) % 64 == 0; }
} // namespace

RealFft::~RealFft() { release(); }

RealFft::RealFft (RealFft&& other) noexcept
    : plans (std::exchange (other.plans, nullptr))
    , size (std::exchange (other.size, 0))
    , channels (std::exchange (other.channels, 0))
{
}

RealFft& RealFft::operator= (RealFft&& other) noexcept
{
    if (this != &other)
    {
        release();
        plans = std::exchange (other.plans, nullptr);
        size = std::exchange (other.size, 0);
        channels = std::exchange (other.channels, 0);
    }
    return *this;
}

bool RealFft::prepare (int newSize, int newChannels)
{
    HeldLockWork::note (HeldLockWork::Kind::design, "FFT plan");
    release();

    if (newSize == 0)
        return true;

    if (newSize < 0 || newChannels < 1 || newChannels > 2 || newSize > std::numeric_limits<int>::max() / 4)
        return false;

    plans = PlanRegistry::instance().acquire (newSize, newChannels);
    if (plans == nullptr)
        return false;

    size = newSize;
    channels = newChannels;
    return true;
}

void RealFft::release() noexcept
{
    if (plans != nullptr)
        plans->users.fetch_sub (1);

    plans = nullptr;
    size = channels = 0;
}

bool RealFft::hasMeasuredPlans() const noexcept
{
    return plans != nullptr && plans->measured.load();
}

void RealFft::finishMeasuring()
{
    PlanRegistry::instance().finishMeasuring();
}

void RealFft::keepMeasuredPlansIn (const std::string& path)
{
    PlanRegistry::instance().keepMeasuredPlansIn (path);
}

void RealFft::forward (const double* input, std::complex<double>* spectrum) const noexcept
{
    assert (plans != nullptr && isAligned (input) && isAligned (spectrum));
    // The r2c transform does not write its input; FFTW's signature just lacks the const.
    fftw_execute_dft_r2c (plans->forward.load (std::memory_order_acquire), const_cast<double*> (input), asFftw (spectrum));
}

void RealFft::inverse (std::complex<double>* spectrum, double* output) const noexcept
{
    assert (plans != nullptr && isAligned (spectrum) && isAligned (output));
    fftw_execute_dft_c2r (plans->inverse.load (std::memory_order_acquire), asFftw (spectrum), output);
}
void RealFft::inverseOrdered (const double* ordered, double* output, std::complex<double>* work) const noexcept
{
    assert (channels == 1 && (size % 2 == 0 || size == 1));
    const int half = size / 2;
    work[0] = { ordered[0], 0.0 };

    if (half > 0)
    {
        for (int k = 1; k < half; ++k)
            work[k] = { ordered[2 * k], ordered[2 * k + 1] };

        work[half] = { ordered[1], 0.0 };
    }
    inverse (work, output);
}

void RealFft::forwardOrdered (const double* input, double* ordered, std::complex<double>* work) const noexcept
{
    assert (channels == 1 && (size % 2 == 0 || size == 1));
    forward (input, work);
    const int half = size / 2;
    ordered[0] = work[0].real();

    if (half > 0)
    {
        ordered[1] = work[half].real();

        for (int k = 1; k < half; ++k)
        {
            ordered[2 * k] = work[k].real();
            ordered[2 * k + 1] = work[k].imag();
        }
    }
}
