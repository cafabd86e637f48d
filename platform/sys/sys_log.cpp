#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "sys/sys.h"

namespace {
struct LogState {
    std::mutex m;
    SYS_LOG_SINK sink = nullptr;
    void* context = nullptr;
};
LogState& State() {
    static auto* s = new LogState;
    return *s;
}
}  // namespace

extern "C" void SysLogWrite(const char* text) {
    if (!text) return;
    LogState& s = State();
    std::lock_guard lk(s.m);
    if (s.sink) {
        s.sink(text, s.context);
        return;
    }
    std::fputs(text, stdout);
    std::fflush(stdout);
}

extern "C" void SysSetLogSink(SYS_LOG_SINK sink, void* context) {
    LogState& s = State();
    std::lock_guard lk(s.m);
    s.sink = sink;
    s.context = context;
}

extern "C" void SysLogLine(const char* tag, const char* message) {
    char stamp[32];
    SysTimeString(stamp, sizeof stamp);
    std::string line = std::string("app ") + stamp + " ";
    if (tag && *tag) line += std::string(tag) + ": ";
    line += message ? message : "";
    if (line.back() != '\n') line += '\n';
    SysLogWrite(line.c_str());
}

extern "C" void SysLogv(const char* tag, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string message(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(message.data(), message.size() + 1, format, args);
    SysLogLine(tag, message.c_str());
}

extern "C" void SysLogf(const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    SysLogv(tag, format, args);
    va_end(args);
}
