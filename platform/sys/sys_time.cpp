/*
 * Subtracts timevals and writes the OS layer's clock as a UTC time of day.
 */
#include <cstdio>
#include <ctime>

#include "os/os.h"
#include "sys/sys.h"

extern "C" long timeval_diff(struct timeval* result, const struct timeval* later, const struct timeval* earlier) {
    // Null input answers 0 and leaves result untouched.
    if (!later || !earlier) return 0;
    long long us = (static_cast<long long>(later->tv_sec) - earlier->tv_sec) * 1000000LL +
                   (static_cast<long long>(later->tv_usec) - earlier->tv_usec);
    if (result) {
        result->tv_sec = static_cast<time_t>(us / 1000000LL);
        result->tv_usec = static_cast<suseconds_t>(us % 1000000LL);
        // Division truncates toward zero, so -1 us arrives as 0 s and -1 us; borrowing a second
        // gives -1 s and 999999 us.
        if (result->tv_usec < 0) {
            result->tv_sec -= 1;
            result->tv_usec += 1000000;
        }
    }
    // Truncated toward zero too: -1999 us returns -1.
    return static_cast<long>(us / 1000LL);
}

extern "C" void SysTimeString(char* out, size_t size) {
    if (!out || size == 0) return;
    struct timeval tv {};
    OS_GetTimeOfDay(&tv);
    struct tm parts {};
    const time_t seconds = tv.tv_sec;
    gmtime_r(&seconds, &parts);
    std::snprintf(out, size, "%02d:%02d:%02d.%03ld", parts.tm_hour, parts.tm_min, parts.tm_sec,
                  static_cast<long>(tv.tv_usec / 1000));
}
