// Bytes per second of a transport stream pushed through the packetizer in
// 64 KiB pieces (wrapped into PES on a stream, a consumer task taking every
// message as soon as it is there), against ffmpeg copying every stream of
// the same file to nowhere, timed in the same run. The fixture's TS is
// repeated into a file of 200 MiB so that neither side's start dominates.
// Real clock; the ratio is printed, never asserted.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_ffmpeg_copy.h"
#include "bench_pair.h"
#include "fixtures/media_files.h"
#include "oracles/outside_programs.h"
#include "os/os.h"
#include "rigs/pcktzr_rig.h"

namespace {

constexpr u64 kTargetBytes = 200ull << 20;
constexpr u32 kPiece = 64 * 1024;

benchcopy::Repeated& Media() {
    static benchcopy::Repeated s = benchcopy::RepeatAndTimeFfmpeg(
        std::string(METANAV_FIXTURES_DIR) + "/media/video/clip.ts", "TS", kTargetBytes, "pcktzr_bench.ts");
    return s;
}

struct Consumer {
    PcktzrRig* rig;
    std::atomic<bool> pushing{true};
    std::atomic<u64> bytes{0};
    static u32 Run(void* a) {
        auto* c = static_cast<Consumer*>(a);
        while (c->pushing || c->rig->stream->NumFull() > 0) {
            const u64 got = c->rig->Discard();
            c->bytes += got;
            if (got == 0) (void)OS_TaskYield();
        }
        return 0;
    }
};

void BM_PcktzrPushTs(benchmark::State& state) {
    benchcopy::Repeated& s = Media();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    u64 bytes = 0;
    double seconds = 0;
    for (auto _ : state) {
        PcktzrRig::Options o;
        o.events = false;
        o.buffers = 160;
        o.depth = 135;  // a high-bit-rate reader stream's depth
        PcktzrRig rig(o);
        if (rig.Create() != 0) {
            state.SkipWithError("PCKTZRCreate failed");
            return;
        }
        Consumer consumer{&rig};
        const u32 task = OS_TaskSpawnParam("pcktzr_consumer", 100, 0, &Consumer::Run, &consumer, 0);
        const u64 start = OS_GetTicks64();
        for (u64 at = 0; at < s.bytes.size(); at += kPiece) {
            const u32 n = static_cast<u32>(std::min<u64>(kPiece, s.bytes.size() - at));
            const bool last = at + n == s.bytes.size();
            if (PCKTZRPushPacket(rig.handle, 0xE0, 0, s.bytes.data() + at, n, 0, last ? 1 : 0) != 0) {
                state.SkipWithError("PCKTZRPushPacket failed");
                break;
            }
        }
        consumer.pushing = false;
        (void)OS_TaskJoin(task);
        (void)OS_TaskDelete(task);
        const double took = static_cast<double>(OS_GetTicks64() - start) / OS_GetTickRate();
        state.SetIterationTime(took);
        seconds += took;
        bytes += s.bytes.size();
        rig.Delete();
    }
    const double rate = benchpair::Rate(static_cast<double>(bytes), seconds);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    // Above 1: the packetizer wraps the file faster than ffmpeg copies it.
    benchpair::PrintPair(state, "pcktzr", "ffmpeg", rate, s.ffmpegBytesPerSecond);
}
BENCHMARK(BM_PcktzrPushTs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    OS_SetClock(OS_CLOCK_REAL);
    OS_ThreadAttach("pcktzr_bench");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
