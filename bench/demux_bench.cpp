// Bytes per second of a DVD title's VOB through the demultiplexer alone (a
// bypass, a NAV-pack and a sub-picture output, each message taken as soon as
// it is there), against ffmpeg copying every stream of the same file to
// nowhere, timed in the same run. The VOB is repeated into one file of some
// tens of MiB so that neither the task's start nor ffmpeg's own dominates.
// Real clock; the ratio is printed, never asserted.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_ffmpeg_copy.h"
#include "rigs/demux_run.h"
#include "fixtures/media_files.h"
#include "os/os.h"
#include "oracles/outside_programs.h"

namespace {

constexpr u64 kBufferSize = 48 * 1024;
constexpr u64 kTargetBytes = 32u << 20;

benchcopy::Repeated& Media() {
    static benchcopy::Repeated s = [] {
        const char* chosen = std::getenv("METANAV_BENCH_VOB");
        return benchcopy::RepeatAndTimeFfmpeg(chosen ? chosen : media::VobPath(), "VOB", kTargetBytes,
                                              "bench.vob");
    }();
    return s;
}

void BM_DemuxVob(benchmark::State& state) {
    benchcopy::Repeated& s = Media();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    const std::vector<u64> cuts = demuxrun::EvenCuts(s.bytes.size(), kBufferSize);
    const std::vector<demuxrun::OutputSpec> outputs = {
        {0, 0, DEMUX_TIMESTAMP_DEFAULT, OUTPUT_STREAM_BYPASS, 32},
        {0xBF, 0x00, DEMUX_TIMESTAMP_DEFAULT, OUTPUT_STREAM_NAV_PACK, 8},
        {0xBD, 0x20, DEMUX_TIMESTAMP_DEFAULT, OUTPUT_STREAM_SUBPICTURE, 16},
    };
    u64 bytes = 0;
    double seconds = 0;
    for (auto _ : state) {
        const demuxrun::Result r = demuxrun::Run(s.bytes, cuts, DEMUX_STREAM_MPEG2, outputs, false);
        if (!r.error.empty()) {
            state.SkipWithError(r.error.c_str());
            return;
        }
        // From the first bypass slice on: the task's idle polls at its start
        // and end are not the demultiplexer's speed.
        bytes += s.bytes.size() - r.firstBypassLength;
        seconds += static_cast<double>(r.completeTick - r.firstBypassTick) / OS_GetTickRate();
        state.SetIterationTime(static_cast<double>(r.completeTick - r.firstBypassTick) / OS_GetTickRate());
    }
    const double rate = seconds > 0 ? static_cast<double>(bytes) / seconds : 0;
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["ffmpeg_bytes_per_second"] = s.ffmpegBytesPerSecond;
    // Above 1: the demultiplexer gets through the file faster than ffmpeg copies it.
    state.counters["demux_vs_ffmpeg"] = s.ffmpegBytesPerSecond > 0 ? rate / s.ffmpegBytesPerSecond : 0;
}
BENCHMARK(BM_DemuxVob)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    OS_SetClock(OS_CLOCK_REAL);
    OS_ThreadAttach("demux_bench");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
