// Loading the large BD-ROM database files of the generated big/ disc: a
// playlist of 500 play items, a movie object file of 1001 objects and the EP
// map of a three-hour clip (21600 fine, 1748 coarse entries). libbluray's
// bd_info on the same tree is timed in the same run: each benchmark's
// bd_info_vs_load counter is bd_info's time over one load (above 1: the load
// is faster than bd_info reading the disc). Real clock; printed, never
// asserted.
//
// The disc is tools/fixtures/bdmv's big/, found beside the benchmark in the
// build tree (fixtures/bdmv/big), or the tree named by METANAV_BENCH_BDMV.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bdmv/clpinfodb/clpinfodb.h"
#include "bench_drive.h"
#include "core/bdrom/movieobjdb/movieobjdb.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "drive/drive_control.h"
#include "os/os.h"
#include "sys/sys.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPlaylistDir = "/mnt/cdrom/BDMV/PLAYLIST/";
constexpr const char* kPlaylistBackupDir = "/mnt/cdrom/BDMV/BACKUP/PLAYLIST/";
constexpr const char* kClipDir = "/mnt/cdrom/BDMV/CLIPINF/";
constexpr const char* kClipBackupDir = "/mnt/cdrom/BDMV/BACKUP/CLIPINF/";
constexpr unsigned long kBigPlaylist = 1;  // 500 play items
constexpr u32 kThreeHourClip = 99;

struct Setup {
    fs::path dir;   // the platform root and libbluray's home
    fs::path tree;  // the disc
    double bdInfoSeconds = 0;
    bool ok = false;
    std::string error;
};

// bd_info over the tree, best of five after one warm-up run, in seconds.
double TimeBdInfo(const fs::path& tree, const fs::path& home) {
    const std::string cmd = "env HOME='" + home.string() + "' XDG_CACHE_HOME='" + (home / "cache").string() +
                            "' XDG_CONFIG_HOME='" + (home / "config").string() + "' XDG_DATA_HOME='" +
                            (home / "data").string() + "' bd_info '" + tree.string() + "' >/dev/null 2>&1";
    double best = 0;
    for (int i = 0; i < 6; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        if (std::system(cmd.c_str()) != 0) return 0;
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (i > 0 && (best == 0 || s < best)) best = s;
    }
    return best;
}

void Quiet(const char*, void*) {}

Setup& Disc() {
    static Setup s = [] {
        Setup s;
        s.tree = benchdrive::BdmvTree("big");
        if (s.tree.empty() || !fs::exists(s.tree / "BDMV/index.bdmv")) {
            s.error =
                "no big/ disc at '" + s.tree.string() + "': build the fixtures or set METANAV_BENCH_BDMV";
            return s;
        }
        char templ[] = "/tmp/metanav-bdmv-bench-XXXXXX";
        if (!mkdtemp(templ)) {
            s.error = "no temporary directory";
            return s;
        }
        s.dir = templ;
        s.bdInfoSeconds = TimeBdInfo(s.tree, s.dir / "home");
        fs::create_directories(s.dir / "root");
        SysSetRootDir((s.dir / "root").c_str());
        // The loads log nothing worth reading here, and a terminal would time
        // the printing too.
        SysSetLogSink(Quiet, nullptr);
        if (DriveInsertDisc(s.tree.c_str()) != DRIVE_OK) {
            s.error = "the drive refused the disc";
            return s;
        }
        if (MvObjCreate() != 0 || MPLSCreate() != 0 || ClpInfoMgrCreate() != 0) {
            s.error = "a database could not be created";
            return s;
        }
        s.ok = true;
        return s;
    }();
    return s;
}

// The counters every benchmark prints: one load's time against bd_info's.
void Report(benchmark::State& state, double seconds, const Setup& s) {
    const double perLoad = state.iterations() ? seconds / static_cast<double>(state.iterations()) : 0;
    state.counters["bd_info_ms"] = s.bdInfoSeconds * 1e3;
    state.counters["bd_info_vs_load"] = perLoad > 0 ? s.bdInfoSeconds / perLoad : 0;
}

void BM_PlaylistOf500PlayItems(benchmark::State& state) {
    Setup& s = Disc();
    if (!s.ok) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (MPLSLoad(kBigPlaylist, kPlaylistDir, kPlaylistBackupDir) != 0) {
            state.SkipWithError("MPLSLoad failed");
            return;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    u16 items = 0;
    (void)MPLSGetNumberOfPlayItems(&items);
    state.counters["play_items"] = items;
    Report(state, seconds, s);
}
BENCHMARK(BM_PlaylistOf500PlayItems)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MovieObjectsOf1001(benchmark::State& state) {
    Setup& s = Disc();
    if (!s.ok) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (MvObjLoad() != 0) {
            state.SkipWithError("MvObjLoad failed");
            return;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const u16* objects = MvObjGetNumberOfMvObjs();
    state.counters["movie_objects"] = objects ? *objects : 0;
    Report(state, seconds, s);
}
BENCHMARK(BM_MovieObjectsOf1001)->Unit(benchmark::kMicrosecond)->UseRealTime();

// As playback control loads the clips of a new playlist: the database is
// emptied, then the clip is read.
void BM_ThreeHourClipEpMap(benchmark::State& state) {
    Setup& s = Disc();
    if (!s.ok) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (ClpInfoMgrUnload() != 0 || ClpInfoMgrLoad(kThreeHourClip, kClipDir, kClipBackupDir) != 0) {
            state.SkipWithError("ClpInfoMgrLoad failed");
            return;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ClpInfo clip;
    tagEP_MAP* map = nullptr;
    if (clip.ClpInfoLoad(kThreeHourClip, 0) == 0 && clip.ClpInfoGet_EPMap(&map) == 0 && map &&
        map->number_of_stream_PID_entries > 0) {
        state.counters["fine_entries"] = map->stream_PID_entries[0].number_of_EP_fine_entries;
        state.counters["coarse_entries"] = map->stream_PID_entries[0].number_of_EP_coarse_entries;
    }
    Report(state, seconds, s);
}
BENCHMARK(BM_ThreeHourClipEpMap)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The clock is chosen before any other call of the OS layer.
    OS_SetClock(OS_CLOCK_REAL);
    OS_ThreadAttach("bdmv_bench");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Setup& s = Disc();
    // Each answers -1 (quietly) for a database that was never created.
    (void)ClpInfoMgrDelete();
    (void)MPLSDelete();
    (void)MvObjDelete();
    DriveEject();
    SysSetLogSink(nullptr, nullptr);
    SysSetRootDir("");
    std::error_code ec;
    if (!s.dir.empty()) fs::remove_all(s.dir, ec);
    return 0;
}
