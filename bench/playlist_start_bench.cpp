// Starting BD-ROM playlists of 1, 26 and 100 play items (playlists 00002,
// 00007 and 00008 of the generated playlists/ disc) through playback
// control: from the play command to its answer, by which every item's clip
// information is loaded, the video set up and the first item handed to the
// disc reader; the stop after each start is not timed. libbluray's
// bd_list_titles over the same tree is timed in the same run: each
// benchmark's start_vs_bd_list_titles counter is bd_list_titles' time over
// one start (above 1: the start is the faster). Real clock; printed, never
// asserted.
//
// The disc is found beside the benchmark in the build tree
// (fixtures/bdmv/playlists), or is the tree named by METANAV_BENCH_BDMV.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "rigs/bdrom_player.h"
#include "bench_drive.h"
#include "bench_main.h"
#include "oracles/outside_programs.h"

namespace {

namespace fs = std::filesystem;

// The player as BD-ROM navigation builds it, for the whole run.
struct Run {
    fs::path dir;
    fs::path tree;
    LOADER_HANDLE drive = nullptr;
    bdromplayer::Player player;
    double listSeconds = 0;
    std::string error;

    Run() {
        tree = benchdrive::BdmvTree("playlists");
        if (tree.empty() || !fs::exists(tree / "BDMV/index.bdmv")) {
            error =
                "no playlists/ disc at '" + tree.string() + "': build the fixtures or set METANAV_BENCH_BDMV";
            return;
        }
        error = outside::Missing("bd_list_titles");
        if (!error.empty()) return;
        error = benchdrive::StartRun("playlist-start", tree.string(), dir, &drive);
        if (!error.empty()) return;
        const std::string home = (dir / "home").string();
        listSeconds = outside::BestSeconds("env HOME='" + home + "' XDG_CACHE_HOME='" + home +
                                           "' bd_list_titles -a '" + tree.string() + "' >/dev/null 2>&1");
        error = player.Start(drive, {});
    }
};

Run& TheRun() {
    static Run run;
    return run;
}

void BM_StartPlaylist(benchmark::State& state) {
    Run& p = TheRun();
    if (!p.error.empty()) {
        state.SkipWithError(p.error.c_str());
        return;
    }
    const u32 playlist = static_cast<u32>(state.range(0));
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const int started = PlayCtrlPlayPLPlayItem(playlist, 0);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (started != 0) {
            state.SkipWithError("PlayCtrlPlayPLPlayItem failed");
            return;
        }
        state.SetIterationTime(s);
        total += s;
        (void)PlayCtrlStop();
    }
    const double perStart = total / static_cast<double>(state.iterations());
    state.counters["bd_list_titles_seconds"] = p.listSeconds;
    state.counters["start_vs_bd_list_titles"] = perStart > 0 ? p.listSeconds / perStart : 0;
}

}  // namespace

BENCHMARK(BM_StartPlaylist)
    ->Arg(2)
    ->Arg(7)
    ->Arg(8)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { benchdrive::RunBenchmarks(argc, argv, "playlist_start_bench"); }
