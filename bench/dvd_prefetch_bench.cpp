// A title of dvd.iso read through the DVD prefetcher (DRPlay of each of its
// cells, the stream drained at once) against dd reading the same sectors of
// the image in the same run. Real clock; the ratio is printed, never asserted.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cPEStreamMessage.h"
#include "cPayload.h"
#include "cStream.h"
#include "dr/dr_base/dr.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "dvd_bench_disc.h"
#include "os/os.h"
#include "stream_drain.h"

namespace {

namespace fs = std::filesystem;

constexpr u32 kPoolBuffers = 32;
constexpr u32 kBufferBytes = 49152;
constexpr i32 kDepth = 16;

struct Setup {
    std::string image = std::string(METANAV_FIXTURES_DIR) + "/dvd.iso";
    fs::path dir;
    dvdbench::Title title;  // the title with the most sectors
    LOADER_HANDLE drive = nullptr;
    void* dr = nullptr;
    u8* poolBlock = nullptr;
    u8* streamBlock = nullptr;
    cStream* stream = nullptr;
    benchdrive::Drain drain;
    u32 drainTask = 0;
    std::string error = "not set up";
};

// Fills `s`, leaving its error empty once everything is ready.
void Prepare(Setup& s) {
    if (std::string why = dvdbench::BeginRun(s.image, "dvd-prefetch-bench", s.title, s.dir); !why.empty()) {
        s.error = why;
        return;
    }
    if (std::string why = benchdrive::StartDrive(s.image, &s.drive); !why.empty()) {
        s.error = why;
        return;
    }
    s.poolBlock = static_cast<u8*>(OS_MemAlloc(kPoolBuffers * kBufferBytes));
    globalPayloadManager = CreatePayloadMgr(s.poolBlock, kPoolBuffers, kBufferBytes);
    s.streamBlock = static_cast<u8*>(OS_MemAlloc(kStreamMessageSize * kDepth));
    s.stream = new cStream;
    if (!globalPayloadManager ||
        s.stream->Initialize(s.streamBlock, kStreamMessageSize, kDepth, "bench") != 0) {
        s.error = "no pool or stream";
        return;
    }
    s.drain.stream = s.stream;
    s.drainTask = OS_TaskSpawnParam("drain", 100, 65536, &benchdrive::Drain::Run, &s.drain, 0);
    if (DRCreate(&s.dr) != 0 || DRAttach(s.dr, s.drive) != 0 || DRIdentifyType(s.dr, DR_DISK_TYPE_DVD) != 0 ||
        DRAttachStream(s.dr, s.stream, DR_STREAM_0) != 0 ||
        DRQueueControl(s.dr, DR_STREAM_0, DR_QUEUE_ENABLE) != 0) {
        s.error = "the disc reader did not take the DVD stream";
        return;
    }
    s.error.clear();
}

Setup& Bench() {
    static Setup s;
    static const bool prepared = (Prepare(s), true);
    (void)prepared;
    return s;
}

// dd of the title's cells, one call per cell, best of three after a warm-up;
// bytes per second.
double TimeDd(const Setup& s) {
    std::string cmd;
    for (const dvdifo::Cell& c : s.title.cells)
        cmd += "dd if='" + s.image + "' of=/dev/null bs=2048 skip=" + std::to_string(c.first) +
               " count=" + std::to_string(c.last - c.first + 1) + " status=none && ";
    cmd += "true";
    double best = 0;
    for (int i = 0; i < 4; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        if (std::system(cmd.c_str()) != 0) return 0;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (i > 0) best = std::max(best, static_cast<double>(s.title.bytes) / seconds);
    }
    return best;
}

void BM_DvdPrefetchTitle(benchmark::State& state) {
    Setup& s = Bench();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    const double dd = TimeDd(s);
    const u64 before = s.drain.bytes;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const dvdifo::Cell& c : s.title.cells) {
            const u32 ends = s.drain.ends;
            _tagDR_PARAMS_DVD dvd{2, 1, c.first, c.last, c.lastVobuStart, 0, 0};
            if (DRPlay(s.dr, &dvd, nullptr) != 0) {
                state.SkipWithError("DRPlay refused the cell");
                return;
            }
            while (s.drain.ends == ends) OS_TaskDelay(OS_GetTickRate() / 10000);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const u64 bytes = s.drain.bytes - before;
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["dd_bytes_per_second"] = dd;
    // Above 1: the prefetcher delivers the title faster than dd reads its sectors.
    state.counters["prefetch_vs_dd"] = dd > 0 && seconds > 0 ? static_cast<double>(bytes) / seconds / dd : 0;
}
BENCHMARK(BM_DvdPrefetchTitle)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    OS_SetClock(OS_CLOCK_REAL);
    OS_ThreadAttach("dvd_prefetch_bench");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Setup& s = Bench();
    if (s.dr) {
        (void)DRStop(s.dr);
        (void)DRDetachStream(s.dr, DR_STREAM_0);
        (void)DRDelete(s.dr);
    }
    if (s.drainTask) {
        s.drain.quit = 1;
        OS_TaskJoin(s.drainTask);
        OS_TaskDelete(s.drainTask);
    }
    if (s.drive) LoaderDestroy(s.drive);
    DriveEject();
    std::error_code ec;
    if (!s.dir.empty()) fs::remove_all(s.dir, ec);
    return 0;
}
