// A title of dvd.iso read through the DVD prefetcher (DRPlay of each of its
// cells, the stream drained at once) against dd reading the same sectors of
// the image in the same run. Real clock; the ratio is printed, never asserted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench_main.h"
#include "bench_pair.h"
#include "bench_reader.h"
#include "dr/dr_base/dr.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "dvd_bench_disc.h"
#include "oracles/outside_programs.h"
#include "os/os.h"

namespace {

constexpr u32 kPoolBuffers = 32;
constexpr u32 kBufferBytes = 49152;
constexpr i32 kDepth = 16;

struct Setup : benchdrive::ReaderRun {
    std::string image = std::string(METANAV_FIXTURES_DIR) + "/dvd.iso";
    dvdbench::Title title;  // the title with the most sectors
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
    s.error = s.reader.Up(s.drive, {DR_DISK_TYPE_DVD, "DVD", kPoolBuffers, kBufferBytes, kDepth});
}

Setup& Bench() { return benchdrive::Prepared(&Prepare); }

// dd of the title's cells, one call per cell, best of three after a warm-up;
// bytes per second.
double TimeDd(const Setup& s) {
    std::string cmd;
    for (const dvdifo::Cell& c : s.title.cells)
        cmd += "dd if='" + s.image + "' of=/dev/null bs=2048 skip=" + std::to_string(c.first) +
               " count=" + std::to_string(c.last - c.first + 1) + " status=none && ";
    cmd += "true";
    return benchpair::Rate(static_cast<double>(s.title.bytes), outside::BestSeconds(cmd));
}

void BM_DvdPrefetchTitle(benchmark::State& state) {
    Setup& s = Bench();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    const double dd = TimeDd(s);
    const u64 before = s.reader.drain.bytes;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const dvdifo::Cell& c : s.title.cells) {
            _tagDR_PARAMS_DVD dvd{2, 1, c.first, c.last, c.lastVobuStart, 0, 0};
            if (const std::string why = s.reader.PlayToEnd(&dvd, "cell"); !why.empty()) {
                state.SkipWithError(why.c_str());
                return;
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const u64 bytes = s.reader.drain.bytes - before;
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    // Above 1: the prefetcher delivers the title faster than dd reads its sectors.
    benchpair::PrintPair(state, "prefetch", "dd", benchpair::Rate(static_cast<double>(bytes), seconds), dd);
}
BENCHMARK(BM_DvdPrefetchTitle)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return benchdrive::RunReaderBenchmarks(argc, argv, "dvd_prefetch_bench", &Bench);
}
