// Under ThreadSanitizer: passes over the races that Mesa's software renderer reports on its own
// synchronisation objects, and only those.
//
// The renderer hands each frame to rasteriser threads of its own and frees a fence's mutex and
// condition variable on the OpenGL thread after a rasteriser thread signalled it, ordered by
// means ThreadSanitizer cannot see. A suppression file cannot single these reports out: each of
// its lines is matched against every frame of every stack of a report (both accesses, the
// threads' creation stacks, the heap block's allocation stack) and one match hides the whole
// report, and Debian's driver has no symbol table, so its frames carry nothing but the module's
// name. A line naming the driver would therefore also hide a race between project code writing
// a mesh and the driver reading it in glBufferData.
//
// The runtime lets a program decide on each report itself (its report hook, overridable by
// design). This one hides a data race only when both accesses come from the driver (the first
// frame outside the sanitizer's own interceptors lies in a DRI driver) and the memory is the
// driver's own (a heap block it allocated, or its own static data). Everything else is
// reported as usual.
#if defined(__SANITIZE_THREAD__)

#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace __tsan
{
struct ReportDesc;
bool OnReport (const ReportDesc* report, bool suppressed);
} // namespace __tsan

extern "C"
{
int __tsan_get_report_data (void* report, const char** description, int* count, int* stackCount,
                            int* mopCount, int* locCount, int* mutexCount, int* threadCount,
                            int* uniqueTidCount, void** sleepTrace, unsigned long traceSize);
int __tsan_get_report_mop (void* report, unsigned long index, int* tid, void** address, int* size,
                           int* write, int* atomic, void** trace, unsigned long traceSize);
int __tsan_get_report_loc (void* report, unsigned long index, const char** type, void** address,
                           unsigned long* start, unsigned long* size, int* tid, int* fd,
                           int* suppressable, void** trace, unsigned long traceSize);
}

namespace
{
constexpr unsigned long traceFrames = 64;

const char* moduleOf (const void* address)
{
    Dl_info info {};
    if (address == nullptr || dladdr (address, &info) == 0 || info.dli_fname == nullptr)
        return "";
    return info.dli_fname;
}

bool isDriver (const char* module) { return std::strstr (module, "_dri.so") != nullptr; }
bool isSanitizerRuntime (const char* module) { return std::strstr (module, "libtsan") != nullptr; }

/** Whether the first frame of `trace` outside the sanitizer's interceptors lies in the driver. */
bool startsInDriver (void* const* trace)
{
    for (unsigned long i = 0; i < traceFrames && trace[i] != nullptr; ++i)
    {
        const char* module = moduleOf (trace[i]);
        if (! isSanitizerRuntime (module))
            return isDriver (module);
    }
    return false;
}

bool isDriversOwnRace (void* report)
{
    const char* description = nullptr;
    int count = 0, stacks = 0, mops = 0, locations = 0, mutexes = 0, threads = 0, tids = 0;
    void* sleepTrace[1] {};
    if (__tsan_get_report_data (report, &description, &count, &stacks, &mops, &locations, &mutexes,
                                &threads, &tids, sleepTrace, 1) == 0
        || description == nullptr || std::strcmp (description, "data-race") != 0
        || mops < 2 || locations < 1)
        return false;

    for (int i = 0; i < mops; ++i)
    {
        int tid = 0, size = 0, write = 0, atomic = 0;
        void* address = nullptr;
        void* trace[traceFrames] {};
        if (__tsan_get_report_mop (report, (unsigned long) i, &tid, &address, &size, &write, &atomic,
                                   trace, traceFrames) == 0
            || ! startsInDriver (trace))
            return false;
    }

    for (int i = 0; i < locations; ++i)
    {
        const char* type = nullptr;
        void* address = nullptr;
        unsigned long start = 0, size = 0;
        int tid = 0, fd = 0, suppressable = 0;
        void* trace[traceFrames] {};
        if (__tsan_get_report_loc (report, (unsigned long) i, &type, &address, &start, &size, &tid,
                                   &fd, &suppressable, trace, traceFrames) == 0
            || type == nullptr)
            return false;
        const bool driversHeapBlock = std::strcmp (type, "heap") == 0 && startsInDriver (trace);
        const bool driversStaticData = std::strcmp (type, "global") == 0
                                    && isDriver (moduleOf ((const void*) start));
        if (! driversHeapBlock && ! driversStaticData)
            return false;
    }
    return true;
}
} // namespace

bool __tsan::OnReport (const ReportDesc* report, bool suppressed)
{
    if (suppressed)
        return true;
    if (! isDriversOwnRace ((void*) report))
        return false;
    // One line per report passed over, so that a run shows what it did not report.
    std::fputs ("ThreadSanitizer: passed over a data race of the OpenGL driver on its own memory\n", stderr);
    return true;
}

#endif
