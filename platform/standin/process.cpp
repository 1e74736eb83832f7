// The calling process as the system names it.
#include <time.h>
#include <unistd.h>

#include "platform/win32.h"

extern "C" DWORD GetCurrentProcessId() { return DWORD(getpid()); }

extern "C" void Sleep(DWORD milliseconds) {
    struct timespec wait = {time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000};
    while (nanosleep(&wait, &wait) != 0) {
    }
}

// Milliseconds since the system started, wrapping every 49.7 days.
extern "C" DWORD GetTickCount() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return DWORD(uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000);
}
