// The video manager's and every title set's information file of the largest
// DVD-Video fixture image, loaded through the virtual drive (time, and the
// drive's read calls and sectors per load), against `lsdvd -x` reading the
// same image in the same run. Real clock; the ratio is printed, never asserted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench_main.h"
#include "core/dvd/ifo/dvd_sector_buffer.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/readdir/readdir.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "dvd_bench_disc.h"
#include "os/os.h"
#include "oracles/outside_programs.h"

namespace {

namespace fs = std::filesystem;

struct Setup {
    std::string image;
    fs::path dir;
    LOADER_HANDLE drive = nullptr;
    u32 titleSets = 0;
    std::string error = "not set up";
};

// The DVD-Video fixture image with the most bytes; empty when there is none.
std::string LargestImage() {
    std::string best;
    std::uintmax_t bestBytes = 0;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(METANAV_FIXTURES_DIR, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("dvd", 0) != 0 || e.path().extension() != ".iso") continue;
        if (const std::uintmax_t bytes = e.file_size(ec); !ec && bytes > bestBytes) {
            best = e.path().string();
            bestBytes = bytes;
        }
    }
    return best;
}

// Loads the video manager and then each title set; false at the first failure.
bool LoadAll(u32 titleSets) {
    if (get_vmgi_ifo(video_ts.ifoLba, 0) != 0) return false;
    for (u32 n = 0; n < titleSets; ++n)
        if (get_vtsi_ifo(vts_file[n].ifoLba) != 0) return false;
    UnloadVTSI();
    UnloadVMGI();
    return true;
}

void Prepare(Setup& s) {
    s.image = LargestImage();
    if (s.image.empty()) {
        s.error = "no DVD-Video image in " METANAV_FIXTURES_DIR ": build the fixtures target";
        return;
    }
    if (std::string why = benchdrive::StartRun("dvd-ifo-bench", s.image, s.dir, &s.drive); !why.empty()) {
        s.error = why;
        return;
    }
    tLoader = s.drive;
    read_in_progress = 0;
    sbuf = lbuf;
    u8 discId[32]{};
    if (read_directory(discId, sizeof discId) != kReaddirOk) {
        s.error = "no VIDEO_TS directory on " + s.image;
        return;
    }
    if (get_vmgi_ifo(video_ts.ifoLba, 0) != 0) {
        s.error = "the video manager of " + s.image + " did not load";
        return;
    }
    s.titleSets = std::min<u32>(vmgi_mat.number_of_title_sets, kVtsFiles);
    UnloadVMGI();
    s.error.clear();
}

Setup& Bench() {
    static Setup s;
    static const bool prepared = (Prepare(s), true);
    (void)prepared;
    return s;
}

void BM_DvdIfoLoadAll(benchmark::State& state) {
    Setup& s = Bench();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    if (const std::string missing = outside::Missing("lsdvd"); !missing.empty()) {
        state.SkipWithError(missing.c_str());
        return;
    }
    // Seconds, best of three after a warm-up.
    const double lsdvd = outside::BestSeconds("lsdvd -x '" + s.image + "' >/dev/null 2>&1");
    if (lsdvd <= 0) {
        state.SkipWithError(("lsdvd -x failed on " + s.image).c_str());
        return;
    }
    DRIVE_INFO before{};
    DriveGetInfo(&before);
    u64 loads = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!LoadAll(s.titleSets)) {
            state.SkipWithError("an information file did not load");
            return;
        }
        ++loads;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    DRIVE_INFO after{};
    DriveGetInfo(&after);
    state.SetLabel(fs::path(s.image).filename().string() + ", " + std::to_string(s.titleSets) +
                   " title sets");
    state.counters["reads_per_load"] = static_cast<double>(after.reads - before.reads) / loads;
    state.counters["sectors_per_load"] = static_cast<double>(after.sectorsRead - before.sectorsRead) / loads;
    state.counters["lsdvd_seconds"] = lsdvd;
    // Above 1: the navigator loads the tables faster than lsdvd lists them.
    state.counters["load_vs_lsdvd"] = seconds > 0 ? lsdvd / (seconds / loads) : 0;
}
BENCHMARK(BM_DvdIfoLoadAll)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchdrive::RunBenchmarks(argc, argv, "dvd_ifo_bench");
    Setup& s = Bench();
    tLoader = nullptr;
    benchdrive::EndRun(s.drive, s.dir);
    return 0;
}
