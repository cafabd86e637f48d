// For the benchmarks whose engine paths log as they go (the media readers
// and players): the log is kept out of the figures' output, its last pieces
// kept for a failure's reason. METANAV_BENCH_LOG=FILE writes all of it to
// FILE as well, for a look at what a slow run waited on.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>

#include "sys/sys.h"

namespace benchlog {

class LogTail {
public:
    explicit LogTail(std::size_t pieces = 40) : pieces_(pieces) {
        if (const char* path = std::getenv("METANAV_BENCH_LOG"); path && *path) all_ = std::fopen(path, "w");
        SysSetLogSink(&Keep, this);
    }
    ~LogTail() {
        SysSetLogSink(nullptr, nullptr);
        if (all_) std::fclose(all_);
    }
    LogTail(const LogTail&) = delete;
    LogTail& operator=(const LogTail&) = delete;

    std::string text() const {
        std::lock_guard lock(m_);
        std::string out;
        for (const std::string& piece : tail_) out += piece;
        return out;
    }

private:
    static void Keep(const char* text, void* self) {
        auto* t = static_cast<LogTail*>(self);
        std::lock_guard lock(t->m_);
        if (t->all_) std::fputs(text, t->all_);
        t->tail_.emplace_back(text);
        if (t->tail_.size() > t->pieces_) t->tail_.pop_front();
    }
    std::size_t pieces_;
    std::FILE* all_ = nullptr;
    mutable std::mutex m_;
    std::deque<std::string> tail_;
};

// The first failure of a benchmark binary, with the engine's last log lines
// while a LogTail is installed, so that `main` can print it and fail.
inline std::string& FirstFailure() {
    static std::string failure;
    return failure;
}
inline LogTail*& InstalledTail() {
    static LogTail* tail = nullptr;
    return tail;
}
inline void Fail(benchmark::State& state, const std::string& why) {
    if (FirstFailure().empty())
        FirstFailure() =
            why + (InstalledTail() ? "; the engine's last log lines:\n" + InstalledTail()->text() : "");
    state.SkipWithError(why.c_str());
}
// The exit code of `main`: 1, with the first failure printed, when one was.
inline int Finish(const char* program) {
    InstalledTail() = nullptr;
    if (FirstFailure().empty()) return 0;
    std::fprintf(stderr, "%s: %s\n", program, FirstFailure().c_str());
    return 1;
}

}  // namespace benchlog
