// Each video fixture enlarged to 200 MiB or more (`fixtures-large`:
// build/<preset>/fixtures/large_media/clip.{avi,mkv,mp4,wmv,mpg,ts}, or the
// folder METANAV_BENCH_MEDIA names) played the way the video navigator plays
// an item, with the tests' media play rig: the file through the file-access
// layer, the header pass (DRStreamInfo), then the play pass (DRPlay) through
// the repackaged-media prefetcher and the stand-in repackager, the engine's
// repackaged-media consumer and the free-running stand-in decoder, from the
// play command to the play's end of stream at the navigator; against
// `ffmpeg -i FILE -map 0 -c copy -f null -` on the same file in the same run.
// The rig's relay of the reader's messages is left out (the reader feeds the
// engine's input itself), and so is the decoder's digest of every byte.
// Real clock; every figure is printed, never asserted. A run that could not
// be made (no input, no ffmpeg, no header, a play without its end) ends the
// program with a failure, naming what went wrong.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_log.h"
#include "bench_main.h"
#include "bench_pair.h"
#include "decoder/standin_decode.h"
#include "oracles/outside_programs.h"
#include "rigs/media_play_rig.h"

namespace {

namespace sd = standin::decode;

// Far beyond what the slowest of the enlarged files needs.
constexpr u32 kHeaderMsec = 60000;
constexpr u32 kPlayMsec = 600000;

using benchlog::Fail;

std::string MediaDir() {
    const char* dir = std::getenv("METANAV_BENCH_MEDIA");
    return dir && *dir ? dir : std::string(METANAV_FIXTURES_DIR) + "/large_media";
}

// The bytes the process has read so far (rchar): what the reader read of
// the file, the media bytes of the play being most of it.
double ReadSoFar() {
    std::FILE* f = std::fopen("/proc/self/io", "r");
    if (!f) return 0;
    unsigned long long rchar = 0;
    if (std::fscanf(f, "rchar: %llu", &rchar) != 1) rchar = 0;
    std::fclose(f);
    return static_cast<double>(rchar);
}

long long FileSize(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

void BM_MediaPlay(benchmark::State& state, const char* kind) {
    const std::string file = MediaDir() + "/clip." + kind;
    const long long size = FileSize(file);
    if (size <= 0)
        return Fail(state,
                    "no " + file + ": build the target fixtures-large (bench/README.md, \"Large inputs\")");
    if (const std::string missing = outside::Missing("ffmpeg"); !missing.empty()) return Fail(state, missing);
    std::string said;
    const double ffmpegSeconds = outside::BestSeconds(
        "ffmpeg -v error -nostdin -i '" + file + "' -map 0 -c copy -f null - 2>&1", &said);
    if (ffmpegSeconds <= 0) return Fail(state, "ffmpeg failed on " + file + ": " + said);

    double seconds = 0, read = 0;
    u64 videoBytes = 0, audioBytes = 0, videoPes = 0, audioPes = 0;
    for (auto _ : state) {
        // A rig of its own for each play, as an item of its own is; its
        // making and its header pass are not timed.
        mediarig::MediaEngineRig rig({.served = mediarig::Served::File, .relay = false});
        if (!rig.up()) return Fail(state, "the engine did not come up");
        sd::SetDigesting(false);
        mediarig::Info header{};
        if (!rig.Header(file, &header, kHeaderMsec)) return Fail(state, "header pass: " + rig.why());
        const double read0 = ReadSoFar();
        const auto t0 = std::chrono::steady_clock::now();
        if (!rig.Play(kPlayMsec)) return Fail(state, "play pass: " + rig.why());
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        read += ReadSoFar() - read0;
        state.SetIterationTime(s);
        seconds += s;
        const sd::DecoderRecord d = sd::Decoder(1);
        videoBytes += d.video_feed.bytes;
        audioBytes += d.audio_feed.bytes;
        videoPes += d.video_feed.pes_packets;
        audioPes += d.audio_feed.pes_packets;
    }
    const double n = static_cast<double>(state.iterations());
    const double bytes = static_cast<double>(size) * n;
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    // What reached the decoder, per play: both streams or the play was not the file's.
    state.counters["video_es_bytes"] = static_cast<double>(videoBytes) / n;
    state.counters["audio_es_bytes"] = static_cast<double>(audioBytes) / n;
    state.counters["video_pes"] = static_cast<double>(videoPes) / n;
    state.counters["audio_pes"] = static_cast<double>(audioPes) / n;
    state.counters["file_bytes"] = static_cast<double>(size);
    // Above 1: the reader read parts of the file more than once.
    state.counters["read_per_file_byte"] = read / bytes;
    // Above 1: the engine plays the file faster than ffmpeg copies it.
    benchpair::PrintPair(state, "play", "ffmpeg", benchpair::Rate(bytes, seconds),
                         benchpair::Rate(size, ffmpegSeconds));
}

#define MEDIA_PLAY(kind)                         \
    BENCHMARK_CAPTURE(BM_MediaPlay, kind, #kind) \
        ->Iterations(1)                          \
        ->UseManualTime()                        \
        ->Unit(benchmark::kMillisecond)
MEDIA_PLAY(avi);
MEDIA_PLAY(mkv);
MEDIA_PLAY(mp4);
MEDIA_PLAY(wmv);
MEDIA_PLAY(mpg);
MEDIA_PLAY(ts);

}  // namespace

int main(int argc, char** argv) {
    benchlog::LogTail log;
    benchlog::InstalledTail() = &log;
    benchdrive::RunBenchmarks(argc, argv, "media_play_bench");
    return benchlog::Finish("media_play_bench");
}
