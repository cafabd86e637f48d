// The CPU the engine spends on each second of paced BD-ROM playback: title 1
// of the generated hdmv_demo/ disc (playlist 00001: a feature clip with a PG
// caption and text subtitles on a sub-path, then a second clip) played to its
// end through playback control, the disc reader, the presentation engine and
// the stand-in decoders, which pace it to the clock. The process's CPU time
// (every thread: user and system) over the play's wall-clock seconds, against
// the CPU seconds that `ffmpeg -i M2TS -map 0 -c copy -f null -` takes per
// second of the same clips, in the same run. Counters: both figures and
// playback_vs_ffmpeg, ffmpeg's cost over the engine's (above 1: the engine's
// second of playback costs less than ffmpeg's copy of one). Real clock;
// printed, never asserted. A run that could not be made ends the program with
// a failure.
//
// The disc is found beside the benchmark in the build tree
// (fixtures/bdmv/hdmv_demo), or is the tree named by METANAV_BENCH_BDMV.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_drive.h"
#include "bench_main.h"
#include "bench_stats.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "decoder/standin_decode.h"
#include "oracles/outside_programs.h"
#include "rigs/bdrom_player.h"

namespace {

namespace fs = std::filesystem;

constexpr u32 kTitlePlaylist = 1;
// The playlist's clips, for ffmpeg: the feature and the second item.
constexpr const char* kClips[] = {"00063", "00064"};
// Far beyond the fixture title's 10 s before a play counts as lost; a longer
// title (the large inputs) has its own length and this much more.
constexpr auto kPlayEnd = std::chrono::seconds(60);

std::string g_failure;  // main's exit status follows it

void Fail(benchmark::State& state, const std::string& why) {
    if (g_failure.empty()) g_failure = why;
    state.SkipWithError(why.c_str());
}

std::atomic<u32> g_completed{0};
// Given at each completion, so that the benchmark's thread sleeps through the
// play instead of looking (its looks would be counted as the engine's CPU).
std::atomic<u32> g_completedSem{0};

void OnPlayCtrl(void*, u32 event, void*) {
    if (event != PLAYCTRL_EVENT_PLAYLIST_COMPLETE) return;
    g_completed.fetch_add(1);
    if (const u32 sem = g_completedSem.load()) (void)OS_SemGive(sem);
}

struct Run {
    fs::path dir;
    fs::path tree;
    LOADER_HANDLE drive = nullptr;
    bdromplayer::Player player;
    std::string error;

    Run() {
        tree = benchdrive::BdmvTree("hdmv_demo");
        if (tree.empty() || !fs::exists(tree / "BDMV/index.bdmv")) {
            error =
                "no hdmv_demo/ disc at '" + tree.string() + "': build the fixtures or set METANAV_BENCH_BDMV";
            return;
        }
        error = outside::Missing("ffmpeg");
        if (!error.empty()) return;
        standin::decode::SetPacing(standin::decode::Pacing::Paced);
        standin::decode::SetDigesting(false);  // the playbacks' digest is for tests
        error = benchdrive::StartRun("bdrom-paced", tree.string(), dir, &drive);
        if (!error.empty()) return;
        if (!g_completedSem.load()) g_completedSem = OS_SemBCreateNamed(0, 0, "bench completed");
        error = player.Start(drive, {.playCtrl = &OnPlayCtrl});
    }
    ~Run() {
        (void)player.Stop();
        benchdrive::EndRun(drive, dir);
    }
};

// One play of the title to its end: the wall-clock and CPU seconds it took
// and the playlist's duration in seconds; false when it did not end.
struct Play {
    double wall = 0, cpu = 0, content = 0;
};
bool PlayTitle(Play& play) {
    const u32 completed = g_completed.load();
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = benchstats::ProcessCpuSeconds();
    if (PlayCtrlPlayPLPlayItem(kTitlePlaylist, 0) != 0) return false;
    play.content = PlayCtrlGetPlayListDuration() / 45000.0;
    const auto deadline = t0 + kPlayEnd + std::chrono::seconds(static_cast<long>(play.content));
    while (g_completed.load() == completed) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        (void)OS_SemTakeMsec(g_completedSem.load(), 1000);
    }
    play.cpu = benchstats::ProcessCpuSeconds() - cpu0;
    play.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    (void)PlayCtrlStop();
    return true;
}

void BM_PacedTitlePlayback(benchmark::State& state) {
    Run run;
    if (!run.error.empty()) return Fail(state, run.error);
    double wall = 0, cpu = 0, content = 0;
    for (auto _ : state) {
        Play play;
        if (!PlayTitle(play)) return Fail(state, "title 1 of hdmv_demo did not play to its end");
        state.SetIterationTime(play.wall);
        wall += play.wall;
        cpu += play.cpu;
        content += play.content;
    }

    std::string said;
    double ffmpegCpu = 0;
    for (const char* clip : kClips) {
        const std::string path = (run.tree / "BDMV/STREAM" / clip).string() + ".m2ts";
        const double s = outside::BestCpuSeconds(
            "ffmpeg -v error -nostdin -i '" + path + "' -map 0 -c copy -f null - 2>&1", &said);
        if (s < 0) return Fail(state, "ffmpeg failed on " + path + ": " + said);
        ffmpegCpu += s;
    }
    const double engine = wall > 0 ? cpu / wall : 0;
    const double ffmpeg = content > 0 ? ffmpegCpu / (content / static_cast<double>(state.iterations())) : 0;
    state.counters["engine_cpu_seconds_per_second"] = engine;
    state.counters["ffmpeg_cpu_seconds_per_second"] = ffmpeg;
    state.counters["playback_vs_ffmpeg"] = engine > 0 && ffmpeg > 0 ? ffmpeg / engine : 0;
}
// Each iteration is the title's 10 s of real time.
BENCHMARK(BM_PacedTitlePlayback)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    benchdrive::RunBenchmarks(argc, argv, "bdrom_paced_bench");
    if (!g_failure.empty()) {
        fprintf(stderr, "bdrom_paced_bench: %s\n", g_failure.c_str());
        return 1;
    }
    return 0;
}
