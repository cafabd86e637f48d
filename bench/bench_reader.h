// What the reader benchmarks share: the disc reader brought up on stream 0 as
// a disc's adapter brings it up, with a payload pool of its own made the
// global pool and stream 0 of the adapter's depth with a task draining it
// (stream_drain.h), or on the pool and input stream of an engine that
// consumes them.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "bench_drive.h"
#include "bench_main.h"
#include "cPEStreamMessage.h"
#include "cPayload.h"
#include "cStream.h"
#include "dr/dr_base/dr.h"
#include "drive/loader.h"
#include "os/os.h"
#include "stream_drain.h"

namespace benchdrive {

struct ReaderSetup {
    _tagDR_DISK_TYPE diskType;
    const char* format;   // in the error: "the disc reader did not take the <format> stream"
    u32 poolBuffers = 0;  // 0: the engine's pool, already the global one
    u32 bufferBytes = 0;
    i32 depth = 0;             // stream 0's messages, drained
    cStream* input = nullptr;  // or an engine's input stream, which it consumes
};

class Reader {
public:
    // What went wrong, or empty once the reader is ready.
    std::string Up(LOADER_HANDLE drive, const ReaderSetup& setup) {
        if (setup.poolBuffers) {
            poolBlock_ = static_cast<u8*>(OS_MemAlloc(setup.poolBuffers * setup.bufferBytes));
            globalPayloadManager = CreatePayloadMgr(poolBlock_, setup.poolBuffers, setup.bufferBytes);
        }
        if (setup.input) {
            stream = setup.input;
        } else {
            streamBlock_ = static_cast<u8*>(OS_MemAlloc(kStreamMessageSize * static_cast<u32>(setup.depth)));
            stream = new cStream;
            if (!globalPayloadManager ||
                stream->Initialize(streamBlock_, kStreamMessageSize, setup.depth, "bench") != 0)
                return "no pool or stream";
            drain.stream = stream;
            drain.ended = OS_SemCCreateNamed(0, 0, "bench ends");
            drainTask_ = OS_TaskSpawnParam("drain", 100, 65536, &Drain::Run, &drain, 0);
        }
        if (DRCreate(&dr) != 0 || DRAttach(dr, drive) != 0 || DRIdentifyType(dr, setup.diskType) != 0 ||
            DRAttachStream(dr, stream, DR_STREAM_0) != 0 ||
            DRQueueControl(dr, DR_STREAM_0, DR_QUEUE_ENABLE) != 0)
            return std::string("the disc reader did not take the ") + setup.format + " stream";
        return {};
    }
    // Takes down what Up brought up, as far as it came; the pool and the
    // stream stay for the program's end.
    void Down() {
        if (dr) {
            (void)DRStop(dr);
            (void)DRDetachStream(dr, DR_STREAM_0);
            (void)DRDelete(dr);
            dr = nullptr;
        }
        if (drainTask_) {
            drain.quit = 1;
            OS_TaskJoin(drainTask_);
            OS_TaskDelete(drainTask_);
            drainTask_ = 0;
        }
        if (drain.ended) {
            OS_SemDelete(drain.ended);
            drain.ended = 0;
        }
    }

    // Plays one command to its end of stream: what went wrong (naming the
    // command's `what`), or empty. `seconds` gets the time from the take of
    // the command (DRPlay waits for it on an idle prefetcher) to its end of
    // stream: the task's pause between two commands is no part of reading.
    template <class Params>
    std::string PlayToEnd(Params* params, const char* what, double* seconds = nullptr) {
        const u32 ends = drain.ends;
        if (DRPlay(dr, params, nullptr) != 0) return std::string("DRPlay refused the ") + what;
        const auto t0 = std::chrono::steady_clock::now();
        if (!drain.AwaitEndAfter(ends)) return std::string("the ") + what + " did not end";
        if (seconds) *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        return {};
    }

    void* dr = nullptr;
    cStream* stream = nullptr;
    Drain drain;

private:
    u8* poolBlock_ = nullptr;
    u8* streamBlock_ = nullptr;
    u32 drainTask_ = 0;
};

// What a reader benchmark of one disc keeps for its run: the run's folder,
// the drive, the reader, and what went wrong (empty once all is ready).
struct ReaderRun {
    std::filesystem::path dir;
    LOADER_HANDLE drive = nullptr;
    Reader reader;
    std::string error = "not set up";
};

// The run's set-up, made by `prepare` when the first benchmark asks for it.
template <class Setup>
Setup& Prepared(void (*prepare)(Setup&)) {
    static Setup s;
    static const bool made = (prepare(s), true);
    (void)made;
    return s;
}

// The benchmarks asked for, then the reader, the drive and the run's folder
// taken down.
template <class Setup>
int RunReaderBenchmarks(int argc, char** argv, const char* program, Setup& (*bench)()) {
    RunBenchmarks(argc, argv, program);
    Setup& s = bench();
    s.reader.Down();
    EndRun(s.drive, s.dir);
    return 0;
}

}  // namespace benchdrive
