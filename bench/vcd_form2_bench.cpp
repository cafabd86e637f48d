// The two sequence tracks of vcd.cue read as Mode 2 Form 2 through the Video
// CD prefetcher (one DRPlay from track 2's start to the lead-out, the stream
// drained at once) against vcdxrip extracting the disc's files from the same
// image in the same run. Both rates count the program-stream bytes each
// delivers; real clock, the ratio printed, never asserted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench_drive.h"
#include "bench_main.h"
#include "bench_pair.h"
#include "bench_reader.h"
#include "dr/dr_base/dr.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "os/os.h"
#include "oracles/outside_programs.h"

namespace {

namespace fs = std::filesystem;

constexpr u32 kPoolBuffers = 16;
constexpr u32 kBufferBytes = 32768;
constexpr i32 kDepth = 8;

struct Setup {
    std::string cue = std::string(METANAV_FIXTURES_DIR) + "/vcd.cue";
    fs::path dir;
    LOADER_HANDLE drive = nullptr;
    benchdrive::Reader reader;
    u32 first = 0;  // track 2's start
    u32 last = 0;   // the sector before the lead-out
    std::string error = "not set up";
};

// Track 2's start and the lead-out from the drive's full table of contents.
std::string ReadRange(Setup& s) {
    u8 header[4] = {};
    if (LoaderGetTOC(s.drive, LOADER_TOC_FORMAT_FULL, 0, LOADER_TOC_FORM_ENTRIES, header, sizeof header) !=
        LOADER_SUCCESS)
        return "no table of contents";
    for (u32 i = 0; i < header[3]; ++i) {
        u8 e[15] = {};
        if (LoaderGetTOC(s.drive, LOADER_TOC_FORMAT_FULL, i, LOADER_TOC_FORM_ENTRIES, e, sizeof e) !=
            LOADER_SUCCESS)
            return "a table of contents entry did not read";
        const u32 lsn = e[12] * 4500u + e[13] * 75u + e[14] - 150u;
        if (e[7] == 2) s.first = lsn;
        if (e[7] == 0xA2) s.last = lsn - 1;
    }
    return s.first && s.last > s.first ? "" : "no track 2 or lead-out";
}

void Prepare(Setup& s) {
    if (std::string why = benchdrive::StartRun("vcd-form2-bench", s.cue, s.dir, &s.drive); !why.empty()) {
        s.error = why;
        return;
    }
    if (std::string why = ReadRange(s); !why.empty()) {
        s.error = why;
        return;
    }
    s.error = s.reader.Up(s.drive, {DR_DISK_TYPE_VCD, "Video CD", kPoolBuffers, kBufferBytes, kDepth});
}

Setup& Bench() {
    static Setup s;
    static const bool prepared = (Prepare(s), true);
    (void)prepared;
    return s;
}

// vcdxrip of the image into the run's folder, best of three after a warm-up;
// the sequences' bytes per second (0 when it fails).
double TimeVcdxrip(const Setup& s) {
    if (!outside::Missing("vcdxrip").empty()) return 0;
    const fs::path out = s.dir / "ripped";
    fs::create_directories(out);
    const std::string cmd =
        "cd '" + out.string() + "' && vcdxrip -p -C --cue-file='" + s.cue + "' >/dev/null 2>&1";
    const double seconds = outside::BestSeconds(cmd);
    std::error_code ec;
    const double bytes =
        static_cast<double>(fs::file_size(out / "avseq01.mpg", ec) + fs::file_size(out / "avseq02.mpg", ec));
    return ec ? 0 : benchpair::Rate(bytes, seconds);
}

void BM_VcdForm2Sequences(benchmark::State& state) {
    Setup& s = Bench();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    const double vcdxrip = TimeVcdxrip(s);
    const u64 before = s.reader.drain.bytes;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const u32 ends = s.reader.drain.ends;
        _tagDR_PARAMS_CD cd{1, 1, s.first, s.last, LOADER_CD_TYPE_MODE2_FORM2, 1, 0};
        if (DRPlay(s.reader.dr, &cd, nullptr) != 0) {
            state.SkipWithError("DRPlay refused the range");
            return;
        }
        if (!s.reader.drain.AwaitEndAfter(ends)) {
            state.SkipWithError("the range did not end");
            return;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const u64 bytes = s.reader.drain.bytes - before;
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    // Above 1: the prefetcher delivers the program stream faster than vcdxrip extracts it.
    benchpair::PrintPair(state, "prefetch", "vcdxrip", benchpair::Rate(static_cast<double>(bytes), seconds),
                         vcdxrip);
}
BENCHMARK(BM_VcdForm2Sequences)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchdrive::RunBenchmarks(argc, argv, "vcd_form2_bench");
    Setup& s = Bench();
    s.reader.Down();
    benchdrive::EndRun(s.drive, s.dir);
    return 0;
}
