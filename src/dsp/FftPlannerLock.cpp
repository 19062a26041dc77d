#include "dsp/FftPlannerLock.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fftw3.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire (void* address);
extern "C" void __tsan_release (void* address);
#endif

namespace
{
// Constant-initialised and never torn down, so that the plan registry can still take it
// while the library's statics are destroyed.
std::mutex copyMutex;

/** FFTW's own planner lock, switched on once per copy. The lock functions live in FFTW's threads
    library, which is pinned in memory first: FFTW keeps pointers to them, and they must outlive
    this copy when a host unloads it while another user of FFTW stays. */
void makeFftwPlannerThreadSafe()
{
    static std::once_flag once;
    std::call_once (once, [] {
        dlopen ("libfftw3_threads.so.3", RTLD_NOW | RTLD_NODELETE);
        fftw_make_planner_thread_safe();
    });
}

/** The process-wide token's address: the abstract namespace (a leading zero byte), one name
    per process. */
socklen_t tokenAddress (sockaddr_un& address)
{
    std::memset (&address, 0, sizeof (address));
    address.sun_family = AF_UNIX;
    const int length = std::snprintf (address.sun_path + 1, sizeof (address.sun_path) - 1,
                                      "com.Quorvane.fft-planner.%ld", (long) ::getpid());
    return (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + (size_t) length);
}

/** Binds the token, waiting while another copy holds it; -1 where sockets are refused. */
int acquireToken()
{
    const int socket = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return -1;

    sockaddr_un address;
    const auto length = tokenAddress (address);

    for (;;)
    {
        if (::bind (socket, reinterpret_cast<const sockaddr*> (&address), length) == 0)
            return socket;

        if (errno != EADDRINUSE)
        {
            ::close (socket);
            return -1;
        }
        // Another copy plans; plans take milliseconds to a few seconds, so a short poll is cheap.
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
}
} // namespace

#if defined(__SANITIZE_THREAD__)
/** What ThreadSanitizer takes for the token: it cannot see the kernel order the socket's bind
    and close give, so the holders say it. One address every copy shares: FFTW's own data. */
static void* tokenSyncAddress() { return const_cast<char*> (fftw_version); }
#endif

FftPlannerLock::FftPlannerLock()
    : local (copyMutex)
{
    makeFftwPlannerThreadSafe();
    token = acquireToken();

   #if defined(__SANITIZE_THREAD__)
    if (token >= 0)
        __tsan_acquire (tokenSyncAddress());
   #endif
}

FftPlannerLock::~FftPlannerLock()
{
    if (token >= 0)
    {
       #if defined(__SANITIZE_THREAD__)
        __tsan_release (tokenSyncAddress());
       #endif
        ::close (token);
    }
}
