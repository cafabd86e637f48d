#include <cstdio>
#include <mutex>

#include "sys.h"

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
