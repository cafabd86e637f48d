// The ntsc DVD-VR disc's movie file read through the DVD-VR prefetcher
// (DRPlay of one straight range over every VOB, the stream drained at once)
// against dd reading the same sectors of the disc's VR_MOVIE.VRO in the same
// run, each range timed from the take of its command to its end of stream.
// Real clock; the ratio is printed, never asserted.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_drive.h"
#include "bench_main.h"
#include "bench_pair.h"
#include "bench_reader.h"
#include "dr/dr_base/dr.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "fixtures/dvdvr_layout.h"
#include "oracles/outside_programs.h"
#include "os/os.h"

namespace {

constexpr u32 kPoolBuffers = 32;
constexpr u32 kBufferBytes = 49152;
constexpr i32 kDepth = 16;

struct Setup : benchdrive::ReaderRun {
    u32 lastSector = 0;
};

void Prepare(Setup& s) {
    try {
        const dvdvr_layout::Layout layout = dvdvr_layout::Read("ntsc");
        s.lastSector = static_cast<u32>(layout.files.at("VR_MOVIE.VRO") / dvdvr_layout::kSectorBytes) - 1;
    } catch (const std::exception& e) {
        s.error = e.what();
        return;
    }
    if (std::string why =
            benchdrive::StartRun("vrm-prefetch-bench", dvdvr_layout::Iso("ntsc"), s.dir, &s.drive);
        !why.empty()) {
        s.error = why;
        return;
    }
    s.error = s.reader.Up(s.drive, {DR_DISK_TYPE_VRM, "DVD-VR", kPoolBuffers, kBufferBytes, kDepth});
}

Setup& Bench() { return benchdrive::Prepared(&Prepare); }

double TimeDd(const Setup& s) {
    const std::string cmd = "dd if='" + dvdvr_layout::File("ntsc", "VR_MOVIE.VRO") +
                            "' of=/dev/null bs=2048 skip=0 count=" + std::to_string(s.lastSector + 1) +
                            " status=none";
    return benchpair::Rate((s.lastSector + 1.0) * dvdvr_layout::kSectorBytes, outside::BestSeconds(cmd));
}

void BM_VrmPrefetchMovie(benchmark::State& state) {
    Setup& s = Bench();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    const double dd = TimeDd(s);
    const u64 before = s.reader.drain.bytes;
    double seconds = 0;
    for (auto _ : state) {
        _tagDR_PARAMS_VRM vrm{};
        vrm.playType = 0;
        vrm.startSector = 0;
        vrm.sectorExtent = s.lastSector;
        double one = 0;
        if (const std::string why = s.reader.PlayToEnd(&vrm, "range", &one); !why.empty()) {
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(one);
        seconds += one;
    }
    const u64 bytes = s.reader.drain.bytes - before;
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    // Above 1: the prefetcher delivers the range faster than dd reads its sectors.
    benchpair::PrintPair(state, "prefetch", "dd", benchpair::Rate(static_cast<double>(bytes), seconds), dd);
}
BENCHMARK(BM_VrmPrefetchMovie)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    return benchdrive::RunReaderBenchmarks(argc, argv, "vrm_prefetch_bench", &Bench);
}
