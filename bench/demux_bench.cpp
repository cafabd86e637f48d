// Bytes per second of a DVD title's VOB through the demultiplexer alone (a
// bypass, a NAV-pack and a sub-picture output, each message taken as soon as
// it is there), against ffmpeg copying every stream of the same file to
// nowhere, timed in the same run. The VOB is repeated into one file of some
// tens of MiB so that neither the task's start nor ffmpeg's own dominates.
// Real clock; the ratio is printed, never asserted.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "rigs/demux_run.h"
#include "fixtures/media_files.h"
#include "os/os.h"
#include "oracles/outside_programs.h"

namespace {

namespace fs = std::filesystem;

constexpr u64 kBufferSize = 48 * 1024;
constexpr u64 kTargetBytes = 32u << 20;

struct Setup {
    fs::path file;
    std::vector<u8> bytes;
    double ffmpegBytesPerSecond = 0;
    std::string error;  // empty once the file is there and ffmpeg timed
};

Setup& Media() {
    static Setup s = [] {
        Setup s;
        const char* chosen = std::getenv("METANAV_BENCH_VOB");
        const std::string vob = chosen ? chosen : media::VobPath();
        const std::vector<u8> one = media::ReadFile(vob);
        if (one.empty()) {
            s.error = "no VOB at " + vob + " (build the fixtures target)";
            return s;
        }
        while (s.bytes.size() < kTargetBytes) s.bytes.insert(s.bytes.end(), one.begin(), one.end());
        s.file = fs::path(media::Scratch().path()) / "bench.vob";
        std::ofstream(s.file, std::ios::binary)
            .write(reinterpret_cast<const char*>(s.bytes.data()),
                   static_cast<std::streamsize>(s.bytes.size()));
        if (const std::string missing = outside::Missing("ffmpeg"); !missing.empty()) {
            s.error = missing;
            return s;
        }
        std::string said;
        const double seconds = outside::BestSeconds(
            "ffmpeg -v error -nostdin -i '" + s.file.string() + "' -map 0 -c copy -f null - 2>&1", &said);
        if (seconds <= 0)
            s.error = "ffmpeg failed on " + s.file.string() + ": " + said;
        else
            s.ffmpegBytesPerSecond = static_cast<double>(s.bytes.size()) / seconds;
        return s;
    }();
    return s;
}

void BM_DemuxVob(benchmark::State& state) {
    Setup& s = Media();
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
