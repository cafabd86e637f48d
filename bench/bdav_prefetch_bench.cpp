// A clip of the BDAV writer's rec tree read through the BDAV prefetcher
// (DRPlay on stream 0, the stream drained at once) beside dd of the same
// byte range, in the same run. Real clock; the ratio is printed, never
// asserted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench_drive.h"
#include "bench_main.h"
#include "bench_pair.h"
#include "bench_reader.h"
#include "core/bdav/database/bdav_clpinfodb.h"
#include "dr/dr_base/dr.h"
#include "oracles/outside_programs.h"

namespace {

namespace fs = std::filesystem;

constexpr u32 kPoolBuffers = 160;
constexpr u32 kBufferBytes = 49152;
constexpr i32 kHighRateDepth = 135;

struct Clip {
    const char* name;
    u32 number;
    u32 in, out;
};

struct Setup {
    fs::path dir;
    LOADER_HANDLE drive = nullptr;
    benchdrive::Reader reader;
    bool database = false;
    std::string error = "not set up";
};

void Prepare(Setup& s, const std::string& tree, const Clip& clip) {
    if (std::string why = benchdrive::StartRun("bdav-prefetch-bench", tree, s.dir, &s.drive); !why.empty()) {
        s.error = why;
        return;
    }
    if (BDAVClpiDBManagerCreate() != 0) {
        s.error = "no clip database";
        return;
    }
    s.database = true;
    if (BDAVClpiDBManagerLoadClip(0, clip.number) != 0) {
        s.error = std::string("clip ") + clip.name + " did not load";
        return;
    }
    s.error = s.reader.Up(s.drive, {DR_DISK_TYPE_BDAV, "BDAV", kPoolBuffers, kBufferBytes, kHighRateDepth});
}

void Finish(Setup& s) {
    s.reader.Down();
    if (s.database) (void)BDAVClpiDBManagerDelete();
    benchdrive::EndRun(s.drive, s.dir);
}

void ReadClip(benchmark::State& state, const Clip& clip) {
    const std::string tree = std::string(METANAV_FIXTURES_DIR) + "/bdav/rec";
    Setup s;
    Prepare(s, tree, clip);
    BDAV_ClpInfo info;
    if (s.error.empty() && (info.Load(0, clip.number) != 0 || info.SetInOut(0, clip.in, clip.out) != 0))
        s.error = "the clip refuses its window";
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        Finish(s);
        return;
    }
    const u64 first = u64{info.GetSPNStart()} * 192, last = u64{info.GetSPNEnd()} * 192;
    const u64 before = s.reader.drain.bytes;
    double seconds = 0;
    for (auto _ : state) {
        _tagDR_PARAMS_BDAV p{};
        p.connection = 1;
        p.clipName = clip.name;
        p.inTime = clip.in;
        p.outTime = clip.out;
        double one = 0;
        if (const std::string why = s.reader.PlayToEnd(&p, "clip", &one); !why.empty()) {
            state.SkipWithError(why.c_str());
            Finish(s);
            return;
        }
        seconds += one;
    }
    const u64 bytes = s.reader.drain.bytes - before;
    Finish(s);

    const std::string file = tree + "/BDAV/STREAM/" + clip.name + ".m2ts";
    const double dd = outside::BestSeconds(
        "dd if='" + file + "' of=/dev/null bs=49152 iflag=skip_bytes,count_bytes skip=" +
        std::to_string(first) + " count=" + std::to_string(last - first) + " 2>/dev/null");
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    const double rate = benchpair::Rate(static_cast<double>(bytes), seconds);
    const double perRun = static_cast<double>(bytes) / static_cast<double>(state.iterations());
    state.counters["bytes_per_clip"] = perRun;
    // Above 1: the prefetcher delivers the range faster than dd reads it.
    benchpair::PrintPair(state, "prefetch", "dd", rate, benchpair::Rate(perRun, dd));
}

void BM_BdavPrefetchClip(benchmark::State& state) { ReadClip(state, {"01007", 1007, 64501, 199636}); }
BENCHMARK(BM_BdavPrefetchClip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    benchdrive::RunBenchmarks(argc, argv, "bdav_prefetch_bench");
    return 0;
}
