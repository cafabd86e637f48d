#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "os_internal.h"
#include "os_sched.h"
#include "sys/sys.h"

namespace os {

void Log(const char* format, ...) {
    // The time string is made here from the clock itself: the layer's lock may
    // be held, so OS_GetTimeOfDay (a scheduling point) is out of reach.
    struct timeval tv {};
    if (IsVirtual()) {
        const u64 us = Now();
        tv.tv_sec = static_cast<time_t>(kVirtualEpochSeconds + us / 1000000u);
        tv.tv_usec = static_cast<suseconds_t>(us % 1000000u);
    } else {
        gettimeofday(&tv, nullptr);
    }
    struct tm parts {};
    const time_t seconds = tv.tv_sec;
    gmtime_r(&seconds, &parts);
    char line[1024];
    int n = std::snprintf(line, sizeof line, "app %02d:%02d:%02d.%03ld OS: ", parts.tm_hour, parts.tm_min,
                          parts.tm_sec, static_cast<long>(tv.tv_usec / 1000));
    va_list args;
    va_start(args, format);
    std::vsnprintf(line + n, sizeof line - static_cast<size_t>(n) - 1, format, args);
    va_end(args);
    std::string text(line);
    if (text.empty() || text.back() != '\n') text += '\n';
    SysLogWrite(text.c_str());
}

}  // namespace os

namespace os {

std::string Describe(const WaitObject& o) {
    if (!o.kind) return o.words ? o.words : "";
    std::string said(o.kind);
    if (o.id != 0) {
        char text[16];
        std::snprintf(text, sizeof text, " 0x%08x", o.id);
        said += text;
    }
    if (o.name && !o.name->empty()) said += " \"" + *o.name + "\"";
    if (o.words) said += std::string(" ") + o.words;
    return said;
}

}  // namespace os
