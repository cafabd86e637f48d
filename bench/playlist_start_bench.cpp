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

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "bench_drive.h"
#include "bench_main.h"
#include "cStream.h"
#include "core/bdrom/clpinfodb/clpinfodb.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/playctrl.h"
#include "dr/dr_base/dr.h"
#include "outside_programs.h"
#include "pe_play_harness.h"

namespace {

namespace fs = std::filesystem;

constexpr std::array<i32, 4> kInputDepths{135, 135, 8, 8};

// The engine as the BD-ROM navigator builds it, for the whole run.
struct Player {
    fs::path dir;
    fs::path tree;
    LOADER_HANDLE drive = nullptr;
    std::optional<play::Engine> engine;
    std::array<cStream*, 4> inputs{};
    std::array<u8*, 4> blocks{};
    void* dr = nullptr;
    double listSeconds = 0;
    std::string error;

    Player() {
        tree = benchdrive::BdmvTree("playlists");
        if (tree.empty() || !fs::exists(tree / "BDMV/index.bdmv")) {
            error =
                "no playlists/ disc at '" + tree.string() + "': build the fixtures or set METANAV_BENCH_BDMV";
            return;
        }
        if (!outside::Missing("bd_list_titles").empty()) {
            error = outside::Missing("bd_list_titles");
            return;
        }
        error = benchdrive::StartRun("playlist-start", tree.string(), dir, &drive);
        if (!error.empty()) return;
        const std::string home = (dir / "home").string();
        listSeconds = outside::BestSeconds("env HOME='" + home + "' XDG_CACHE_HOME='" + home +
                                           "' bd_list_titles -a '" + tree.string() + "' >/dev/null 2>&1");
        if (MPLSCreate() != 0 || ClpInfoMgrCreate() != 0) {
            error = "the databases could not be made";
            return;
        }
        engine.emplace(PE_ISTREAMCTRL_STREAM_TYPE_BDROM, nullptr);
        engine->withConfiguration = true;
        if (!engine->Create()) {
            error = "the presentation engine could not be made";
            return;
        }
        for (u32 s = 0; s < 4; ++s) {
            blocks[s] = static_cast<u8*>(OS_MemAlloc(static_cast<u32>(kInputDepths[s]) * kStreamMessageSize));
            inputs[s] = new cStream;
            if (inputs[s]->Initialize(blocks[s], kStreamMessageSize, kInputDepths[s], "bdrom input") != 0) {
                error = "an input stream could not be made";
                return;
            }
        }
        void* pe = engine->pe_;
        if (DRCreate(&dr) != 0 || DRAttach(dr, drive) != 0 || DRIdentifyType(dr, DR_DISK_TYPE_BDROM) != 0) {
            error = "the disc reader could not be made";
            return;
        }
        for (u32 s = 0; s < 4; ++s)
            if (DRAttachStream(dr, inputs[s], static_cast<_tagDR_STREAM>(s)) != 0)
                error = "DRAttachStream failed";
        if (PEiStreamCtrlConfigure(pe, PE_ISTREAMCTRL_STREAM_TYPE_BDROM, 1) != 0)
            error = "PEiStreamCtrlConfigure failed";
        for (u32 s = 0; s < 4; ++s)
            if (PEiStreamCtrlAttachInputStream(pe, inputs[s], static_cast<_tagPE_ISTREAMCTRL_INPUT>(s)) != 0)
                error = "PEiStreamCtrlAttachInputStream failed";
        if (error.empty() && PlayCtrlCreate(dr, pe, nullptr, nullptr) != 0) error = "PlayCtrlCreate failed";
    }
};

Player& ThePlayer() {
    static Player p;
    return p;
}

void BM_StartPlaylist(benchmark::State& state) {
    Player& p = ThePlayer();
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
