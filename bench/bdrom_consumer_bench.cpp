// The feature clip of the bdrom_play tree (00031: video, two audio streams,
// PG and an in-mux IG menu; the largest clip of the generated trees) played
// free-running through the BD-ROM prefetcher (DRPlay of the whole clip on
// stream 0, each play waiting for the end of stream of the one before) and
// the engine's main BD-ROM consumer into the stand-in decoders, which do not
// pace, against `ffmpeg -i M2TS -map 0 -c copy -f null -` and `cat M2TS >
// /dev/null` on the same clip in the same run: bytes per second the playback
// read, ffmpeg's and cat's, and the ratios. METANAV_BENCH_BDMV and
// METANAV_BENCH_BDMV_CLIP name another tree and clip. The prefetcher paces as
// in playback (the consumer's fill, and a burst of about one second of the
// clip's data before each 20 ms nap), so the figure is bounded by the clip's
// recording rate, not by the CPU. Real clock; the figures are printed, never
// asserted. A run that could not be made (a missing ffmpeg, a lost end of
// stream) ends the program with a failure.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bdmv/clpinfodb/clpinfodb.h"
#include "bdrom_engine_input.h"
#include "bench_drive.h"
#include "bench_main.h"
#include "bench_pair.h"
#include "bench_reader.h"
#include "dr/dr_base/dr.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "oracles/outside_programs.h"
#include "os/os.h"

namespace {

namespace fs = std::filesystem;

// bdrom_play's feature, or the tree METANAV_BENCH_BDMV names and its clip
// METANAV_BENCH_BDMV_CLIP (the large one of bench/README.md: 00063).
std::string ClipName() {
    const char* clip = std::getenv("METANAV_BENCH_BDMV_CLIP");
    return clip && *clip ? clip : "00031";
}
constexpr int kVideoPid = 0x1011, kAudioPid = 0x1100;
// Far beyond what the clip needs, before a play counts as lost.
constexpr auto kClipEnd = std::chrono::seconds(60);

std::string g_failure;  // main's exit status follows it

void Fail(benchmark::State& state, const std::string& why) {
    if (g_failure.empty()) g_failure = why;
    state.SkipWithError(why.c_str());
}

struct Setup {
    std::string tree = benchdrive::BdmvTree("bdrom_play").string();
    std::string clipName = ClipName();
    std::string clip = tree + "/BDMV/STREAM/" + clipName + ".m2ts";
    fs::path dir;
    LOADER_HANDLE drive = nullptr;
    bool clips = false;
    benchdrive::Reader reader;
    benchdrive::EngineInput engine;
    std::string error = "not set up";
};

void Prepare(Setup& s) {
    if (std::string why = benchdrive::StartRun("bdrom-consumer-bench", s.tree, s.dir, &s.drive);
        !why.empty()) {
        s.error = why;
        return;
    }
    if (ClpInfoMgrCreate() != 0) {
        s.error = "no clip information database";
        return;
    }
    s.clips = true;
    if (ClpInfoMgrLoad(static_cast<u32>(std::stoul(s.clipName)), "/mnt/cdrom/BDMV/CLIPINF/",
                       "/mnt/cdrom/BDMV/BACKUP/CLIPINF/") != 0) {
        s.error = "clip " + s.clipName + " did not load";
        return;
    }
    if (std::string why = s.engine.Create(); !why.empty()) {
        s.error = why;
        return;
    }
    benchdrive::ReaderSetup reader{DR_DISK_TYPE_BDROM, "BD-ROM"};
    reader.input = s.engine.Input();
    if (std::string why = s.reader.Up(s.drive, reader); !why.empty()) {
        s.error = why;
        return;
    }
    s.error = s.engine.Run(kVideoPid, kAudioPid);
}

void Finish(Setup& s) {
    if (s.reader.dr) (void)DRStop(s.reader.dr);
    s.engine.Stop();
    s.reader.Down();
    s.engine.Destroy();
    if (s.clips) (void)ClpInfoMgrDelete();
    benchdrive::EndRun(s.drive, s.dir);
}

// One play of the whole clip, until the consumer raised its end of stream.
bool PlayClip(Setup& s) {
    const u32 ends = s.engine.ends;
    _tagDR_PARAMS_BDROM p{};
    p.stream = 0;
    p.connection = 1;
    p.clipName = s.clipName.c_str();
    p.inTime = 0;
    p.outTime = 0xFFFFFFFF;
    p.dependentPid = -1;
    if (DRPlay(s.reader.dr, &p, nullptr) != 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + kClipEnd;
    while (s.engine.ends == ends) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Looks once a millisecond: finer, the looks themselves took the
        // cores the engine is measured on.
        OS_TaskDelayMsec(1);
    }
    return true;
}

void BM_BdromConsumerFeatureClip(benchmark::State& state) {
    Setup s;
    Prepare(s);
    if (!s.error.empty()) {
        Fail(state, s.error);
        return Finish(s);
    }
    const u64 before = benchdrive::EngineInput::PlayedBytes();
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!PlayClip(s)) {
            Fail(state, "the clip's end of stream did not reach the consumer");
            return Finish(s);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const u64 bytes = benchdrive::EngineInput::PlayedBytes() - before;
    Finish(s);

    if (const std::string missing = outside::Missing("ffmpeg"); !missing.empty()) return Fail(state, missing);
    std::string said;
    // The IG stream is of a type ffmpeg does not know: copied all the same.
    const double ffmpegSeconds = outside::BestSeconds(
        "ffmpeg -v error -nostdin -i '" + s.clip + "' -map 0 -copy_unknown -c copy -f null - 2>&1", &said);
    if (ffmpegSeconds <= 0) return Fail(state, "ffmpeg failed on " + s.clip + ": " + said);
    const double catSeconds = outside::BestSeconds("cat '" + s.clip + "' > /dev/null", &said);
    if (catSeconds <= 0) return Fail(state, "cat failed on " + s.clip + ": " + said);
    std::error_code ec;
    const double clipBytes = static_cast<double>(fs::file_size(s.clip, ec));
    const double ffmpeg = benchpair::Rate(clipBytes, ffmpegSeconds);
    const double cat = benchpair::Rate(clipBytes, catSeconds);

    const double rate = benchpair::Rate(static_cast<double>(bytes), seconds);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    // In the counters' units (10^3), beside ffmpeg's.
    state.counters["consumer_bytes_per_second"] = rate;
    // Above 1: prefetcher and consumer play the clip faster than ffmpeg copies it.
    benchpair::PrintPair(state, "consumer", "ffmpeg", rate, ffmpeg);
    benchpair::PrintPair(state, "consumer", "cat", rate, cat);
}
// Fixed iterations: the reader, the consumer and the platform come up once a run.
BENCHMARK(BM_BdromConsumerFeatureClip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
    benchdrive::RunBenchmarks(argc, argv, "bdrom_consumer_bench");
    if (!g_failure.empty()) {
        fprintf(stderr, "bdrom_consumer_bench: %s\n", g_failure.c_str());
        return 1;
    }
    return 0;
}
