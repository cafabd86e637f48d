// Side subtitle entries parsed per second: each 10,000-cue file of the
// fixtures' side_subtitles/long/ handed to the side subtitle engine as the
// video-file navigator hands it over, the format's parse-init, its
// skip-init, then one skip to the middle of the last entry, which walks
// every entry of the file; against ffmpeg reading the same file through its
// own demuxer and decoder into an SSA/ASS script (`ffmpeg [-f FORMAT] -i
// FILE -c:s ass -f ass -y /dev/null`), timed in the same run. The skip alone
// is timed; the parse-init's fonts are made outside it. Real clock; the
// ratio is printed, never asserted.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "decoder/bdvd_graphics.h"
#include "externalst/Source/ExternalST_api.h"
#include "fixtures/media_files.h"
#include "oracles/ffprobe_side_subtitles.h"
#include "oracles/outside_programs.h"
#include "os/os.h"
#include "sys/standin_fonts.h"
#include "sys/sys.h"

namespace {

constexpr u32 kRateCode = 3;  // 25 frames a second, the rate of the frame-timed files

struct File {
    const sidesubs::Kind* kind = nullptr;
    std::vector<u8> image;
    u32 entries = 0;
    u32 lastEnd = 0;  // 45 kHz, as the engine times it
    double ffmpegEntriesPerSecond = 0;
    std::string error;
};

File MakeFile(const sidesubs::Kind& k) {
    File f;
    f.kind = &k;
    const std::string path = sidesubs::Path("long", k.file);
    for (const char* p : {"ffprobe", "ffmpeg"})
        if (const std::string missing = outside::Missing(p); !missing.empty()) {
            f.error = missing;
            return f;
        }
    f.image = media::ReadFile(path);
    const sidesubs::Listing l = sidesubs::ProbeKind(k, "25", "long");
    if (f.image.empty() || l.cues.empty()) {
        f.error = "no cues in " + path + " (build the fixtures target)";
        return f;
    }
    f.entries = static_cast<u32>(l.cues.size());
    const sidesubs::Cue& last = l.cues.back();
    f.lastEnd = k.frames ? sidesubs::FrameTicks(last.pts + last.duration, 25000)
                         : static_cast<u32>(l.Ticks(last.pts + last.duration));
    // The peer reads what it can read: the square kind's frames are microdvd.sub's.
    const std::string peerInput = sidesubs::Path("long", k.oracle);
    std::string said;
    const double s = outside::BestSeconds("ffmpeg -v error -nostdin -f " + std::string(k.demuxer) +
                                              (k.frames ? " -subfps 25" : "") + " -i '" + peerInput +
                                              "' -c:s ass -f ass -y /dev/null 2>&1",
                                          &said);
    if (s <= 0)
        f.error = "ffmpeg could not read " + peerInput + ": " + said;
    else
        f.ffmpegEntriesPerSecond = static_cast<double>(f.entries) / s;
    return f;
}

std::vector<File>& Files() {
    static std::vector<File> files = [] {
        std::vector<File> v;
        for (const sidesubs::Kind& k : sidesubs::kLong) v.push_back(MakeFile(k));
        return v;
    }();
    return files;
}

// The box's fonts below a root of the benchmark's own, and DirectFB as the
// presentation engine opens it, for the parse-inits' font set.
struct World {
    std::string root, error;
    World() {
        char pattern[] = "/tmp/metanav_externalst_bench_XXXXXX";
        if (!mkdtemp(pattern)) {
            error = "no temporary root";
            return;
        }
        root = pattern;
        SysSetRootDir(root.c_str());
        if (!standin::fonts::LinkBoxFonts(error)) return;
        gpstExtSubFB = bdvd_dfb_ext_open(256);
        if (!gpstExtSubFB) error = "DirectFB did not open";
    }
    ~World() {
        SysSetRootDir("");
        std::error_code ignored;
        if (!root.empty()) std::filesystem::remove_all(root, ignored);
    }
};

World& TheWorld() {
    static World w;
    return w;
}

// One walk of `f`: the seconds of the skip, or -1 (with `why`) when the
// engine did not reach the last entry.
double WalkOnce(const File& f, std::string* why) {
    // A heap copy of exact size, as a read-only mapping has no terminator.
    std::vector<u8> image = f.image;
    tagEXTERNALST_INFO handle{};
    if (ExternalSTAddData(&handle, image.data(), static_cast<u32>(image.size()), kRateCode, f.kind->type) != 0 ||
        !gpfnExtSTParseInit || gpfnExtSTParseInit(&handle) != 0) {
        *why = std::string("the parse-init of ") + f.kind->file + " failed";
        return -1;
    }
    if (gpfnExtSTSkipInit(&handle) != 0) {
        *why = std::string("the skip-init of ") + f.kind->file + " failed";
        (void)gpfnExtSTParseUnInit(&handle);
        return -1;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const i32 r = gpfnExtSTSkip(&handle, f.lastEnd - 1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const bool reached = r == 0 && handle.ui32EndTime == f.lastEnd;
    if (!reached)
        *why = std::string("the skip of ") + f.kind->file + " answered " + std::to_string(r) + " at end time " +
               std::to_string(handle.ui32EndTime) + ", not the last entry's " + std::to_string(f.lastEnd);
    (void)gpfnExtSTParseUnInit(&handle);
    return reached ? seconds : -1;
}

void BM_SkipToEnd(benchmark::State& state) {
    File& f = Files()[static_cast<size_t>(state.range(0))];
    World& w = TheWorld();
    if (!f.error.empty() || !w.error.empty()) {
        state.SkipWithError((f.error.empty() ? w.error : f.error).c_str());
        return;
    }
    double seconds = 0;
    u64 entries = 0;
    for (auto _ : state) {
        std::string why;
        const double s = WalkOnce(f, &why);
        if (s < 0) {
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(s);
        seconds += s;
        entries += f.entries;
    }
    const double rate = seconds > 0 ? static_cast<double>(entries) / seconds : 0;
    const double ratio = f.ffmpegEntriesPerSecond > 0 ? rate / f.ffmpegEntriesPerSecond : 0;
    state.SetLabel(f.kind->file);
    state.counters["entries_per_second"] = rate;
    state.counters["ffmpeg_entries_per_second"] = f.ffmpegEntriesPerSecond;
    // Above 1: the engine walks the file faster than ffmpeg reads it.
    state.counters["engine_vs_ffmpeg"] = ratio;
    std::printf("%s: engine %.0f entries/s, ffmpeg %.0f entries/s (ratio %.2f), %u entries, %zu bytes\n",
                f.kind->file, rate, f.ffmpegEntriesPerSecond, ratio, f.entries, f.image.size());
}
BENCHMARK(BM_SkipToEnd)
    ->DenseRange(0, static_cast<int>(std::size(sidesubs::kLong)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    OS_SetClock(OS_CLOCK_REAL);
    OS_ThreadAttach("externalst_bench");
    // The engine logs each file's type as it is handed over.
    SysSetLogSink([](const char*, void*) {}, nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
