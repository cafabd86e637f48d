// A title of a generated BD-ROM tree read through the BD-ROM prefetcher (one
// DRPlay per play item on stream 0, the stream drained at once) against
// bd_splice writing the same title and cat reading its items' clips, in the
// same run. Real clock; the ratios are printed, never asserted.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bdmv/clpinfodb/clpinfodb.h"
#include "bench_drive.h"
#include "bench_main.h"
#include "bench_pair.h"
#include "bench_reader.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "dr/dr_base/dr.h"
#include "oracles/outside_programs.h"
#include "os/os.h"

namespace {

namespace fs = std::filesystem;

constexpr u32 kPoolBuffers = 160;
constexpr u32 kBufferBytes = 49152;
constexpr i32 kHighRateDepth = 135;  // the BD-ROM adapter's main-path queue

struct Item {
    std::string clip;
    u32 in = 0, out = 0, connection = 1;
    u8 stc = 0;
};

// One title of one tree: the disc reader on stream 0 with the clip
// information and the playlist's items loaded as the BD-ROM adapter has them.
struct Setup {
    std::string tree;
    u32 playlist = 1;
    fs::path dir;
    std::vector<Item> items;
    LOADER_HANDLE drive = nullptr;
    benchdrive::Reader reader;
    bool databases = false;
    std::string error = "not set up";
};

void Prepare(Setup& s) {
    if (std::string why = benchdrive::StartRun("bdrom-prefetch-bench", s.tree, s.dir, &s.drive);
        !why.empty()) {
        s.error = why;
        return;
    }
    if (MPLSCreate() != 0 || ClpInfoMgrCreate() != 0) {
        s.error = "no databases";
        return;
    }
    s.databases = true;
    if (MPLSLoad(s.playlist, "/mnt/cdrom/BDMV/PLAYLIST/", "/mnt/cdrom/BDMV/BACKUP/PLAYLIST/") != 0) {
        s.error = "the playlist did not load";
        return;
    }
    u16 count = 0;
    if (MPLSGetNumberOfPlayItems(&count) != 0 || count == 0) {
        s.error = "a playlist without items";
        return;
    }
    for (u16 i = 0; i < count; ++i) {
        tagPLAYITEM_db* pi = nullptr;
        if (MPLSGetPlayItem(i, &pi) != 0) {
            s.error = "a play item did not load";
            return;
        }
        Item it{std::string(pi->Clip_Information_file_name, 5), pi->IN_time, pi->OUT_time,
                pi->connection_condition, pi->ref_to_STC_id};
        // Each clip is loaded once, however many items name it.
        bool loaded = false;
        for (const Item& before : s.items) loaded = loaded || before.clip == it.clip;
        if (!loaded && ClpInfoMgrLoad(static_cast<u32>(std::stoul(it.clip)), "/mnt/cdrom/BDMV/CLIPINF/",
                                      "/mnt/cdrom/BDMV/BACKUP/CLIPINF/") != 0) {
            s.error = "clip " + it.clip + " did not load";
            return;
        }
        s.items.push_back(it);
    }
    s.error =
        s.reader.Up(s.drive, {DR_DISK_TYPE_BDROM, "BD-ROM", kPoolBuffers, kBufferBytes, kHighRateDepth});
}

void Finish(Setup& s) {
    s.reader.Down();
    if (s.databases) {
        (void)ClpInfoMgrDelete();
        (void)MPLSDelete();
    }
    benchdrive::EndRun(s.drive, s.dir);
}

// Reads the playlist of `tree` through the prefetcher, then times bd_splice
// of the same playlist and cat of its items' clips (one file per item).
void ReadTitle(benchmark::State& state, const char* tree, u32 playlist) {
    Setup s;
    s.tree = std::string(METANAV_FIXTURES_DIR) + "/bdmv/" + tree;
    s.playlist = playlist;
    Prepare(s);
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        Finish(s);
        return;
    }
    const u64 before = s.reader.drain.bytes;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const Item& it : s.items) {
            const u32 ends = s.reader.drain.ends;
            _tagDR_PARAMS_BDROM p{};
            p.stream = 0;
            p.connection = it.connection;
            p.clipName = it.clip.c_str();
            p.inTime = it.in;
            p.outTime = it.out;
            p.playlist = s.playlist;
            p.stcId = it.stc;
            p.dependentPid = -1;
            if (DRPlay(s.reader.dr, &p, nullptr) != 0) {
                state.SkipWithError("DRPlay refused a play item");
                Finish(s);
                return;
            }
            if (!s.reader.drain.AwaitEndAfter(ends)) {
                state.SkipWithError("a play item did not end");
                Finish(s);
                return;
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const u64 bytes = s.reader.drain.bytes - before;
    const auto perRun = static_cast<double>(bytes) / static_cast<double>(state.iterations());
    Finish(s);

    // libbluray keeps caches below the user's directories: a home of the run's own.
    std::string made = "/tmp/metanav-bdrom-prefetch-tools-XXXXXX";
    const fs::path home = mkdtemp(made.data()) ? fs::path(made) : fs::temp_directory_path();
    const std::string env = "HOME='" + home.string() + "' XDG_CACHE_HOME='" + home.string() +
                            "/cache' XDG_CONFIG_HOME='" + home.string() + "/config' ";
    const double splice =
        outside::BestSeconds(env + "bd_splice -p " + std::to_string(playlist) + " '" + s.tree + "' '" +
                             home.string() + "/title.m2ts' >/dev/null 2>&1");
    std::string cat = "cat";
    for (const Item& it : s.items) cat += " '" + s.tree + "/BDMV/STREAM/" + it.clip + ".m2ts'";
    const double catSeconds = outside::BestSeconds(cat + " >/dev/null");
    std::error_code ec;
    if (home != fs::temp_directory_path()) fs::remove_all(home, ec);

    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    const double rate = benchpair::Rate(static_cast<double>(bytes), seconds);
    // Above 1: the prefetcher delivers the title faster than the other reads it.
    state.counters["bytes_per_title"] = perRun;
    state.counters["prefetch_vs_bd_splice"] = benchpair::Ratio(rate, benchpair::Rate(perRun, splice));
    state.counters["prefetch_vs_cat"] = benchpair::Ratio(rate, benchpair::Rate(perRun, catSeconds));
}

void BM_BdromPrefetchPlayTitle(benchmark::State& state) { ReadTitle(state, "bdrom_play", 1); }
void BM_BdromPrefetchBigTitle(benchmark::State& state) { ReadTitle(state, "big", 1); }
// Fixed iterations: each run sets the reader up once and times the tools once.
BENCHMARK(BM_BdromPrefetchPlayTitle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_BdromPrefetchBigTitle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchdrive::RunBenchmarks(argc, argv, "bdrom_prefetch_bench");
    return 0;
}
