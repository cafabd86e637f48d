// The Video CD navigator's two costs a host feels. (a) A disc's files loaded
// through the virtual drive (the table of contents, INFO, ENTRIES, LOT, PSD
// and TRACKS.SVD) and every list ID of the LOT parsed, on vcd.cue and
// svcd.cue, against `vcd-info -B` reading the same image in the same run.
// (b) A numeric selection on vcd_pbc.cue played by the whole engine as the
// host plays it: from the number key to the drive's first read of the chosen
// list's first item, median and 99th percentile. Real clock; the figures and
// the ratio are printed, never asserted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_drive.h"
#include "bench_main.h"
#include "bench_stats.h"
#include "core/vcd/disc/vcd_con.h"
#include "core/vcd/pbc/pbc.h"
#include "decoder/standin_decode.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "engine_rig.h"
#include "oracles/cd_info_oracle.h"
#include "oracles/outside_programs.h"
#include "os/os.h"
#include "sys/sys.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Fixture(const std::string& name) { return std::string(METANAV_FIXTURES_DIR) + "/" + name; }

// ---- (a) the disc files -------------------------------------------------------

struct FilesRun {
    fs::path dir;
    LOADER_HANDLE drive = nullptr;
    std::vector<u8> lot = std::vector<u8>(vcd::kLotBytes);
    std::vector<u8> psd = std::vector<u8>(vcd::kPsdBytes);
    std::string error;

    explicit FilesRun(const std::string& cue) {
        error = benchdrive::StartRun("vcd-nav-bench", cue, dir, &drive);
        vcd::tLoader = drive;
        vcd::g_lot_addr = lot.data();
        vcd::g_psd_addr = psd.data();
    }
    ~FilesRun() {
        vcd::g_lot_addr = nullptr;
        vcd::g_psd_addr = nullptr;
        vcd::tLoader = nullptr;
        benchdrive::EndRun(drive, dir);
    }
};

// One load of the disc's files and every list of its LOT parsed: the lists
// parsed, or -1 when the load failed.
int LoadAndParse() {
    if (vcd::load_cd_toc() != 0 || vcd::get_vcd_info() < 0) return -1;
    int parsed = 0;
    const u32 multiplier = vcd::info_offset_multiplier();
    for (u16 lid = 1; lid <= vcd::info_max_list_id() && lid != 0; ++lid) {
        const u16 offset = vcd::lot_offset(lid);
        if (offset == vcd::kNoLink || vcd::g_psd_read == 0) continue;
        const u8* at = vcd::g_psd_addr + u32(offset) * multiplier;
        if (vcd::psd_bytes_left(at) == 0) continue;
        if (at[0] == vcd::kPlayListType) {
            vcd::PLAY_LIST list;
            parsed += vcd::pbcParsePlayList(&list, at) == 0;
        } else if (at[0] == vcd::kSelectListType) {
            vcd::SELECT_LIST list;
            parsed += vcd::pbcParseSelectList(&list, at) == 0;
        }
    }
    benchmark::DoNotOptimize(parsed);
    return parsed;
}

void BM_VcdDiscFilesAndLists(benchmark::State& state, const char* disc) {
    const std::string cue = Fixture(disc);
    if (const std::string missing = outside::Missing("vcd-info"); !missing.empty()) {
        state.SkipWithError((missing + ": " + outside::Install("vcdimager")).c_str());
        return;
    }
    // Seconds, best of three after a warm-up.
    const double vcdInfo = outside::BestSeconds("vcd-info -B --no-banner -i '" + cue + "' >/dev/null 2>&1");
    if (vcdInfo <= 0) {
        state.SkipWithError(("vcd-info -B failed on " + cue).c_str());
        return;
    }
    FilesRun run(cue);
    if (!run.error.empty()) {
        state.SkipWithError(run.error.c_str());
        return;
    }
    u64 loads = 0;
    int lists = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        lists = LoadAndParse();
        if (lists < 0) {
            state.SkipWithError("the disc files did not load");
            return;
        }
        ++loads;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetLabel(std::string(disc) + ", " + std::to_string(lists) + " lists");
    state.counters["vcd_info_seconds"] = vcdInfo;
    // Above 1: the navigator loads and parses faster than vcd-info lists the disc.
    state.counters["nav_vs_vcd_info"] = seconds > 0 ? vcdInfo / (seconds / loads) : 0;
}
BENCHMARK_CAPTURE(BM_VcdDiscFilesAndLists, vcd, "vcd.cue")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_VcdDiscFilesAndLists, svcd, "svcd.cue")->Unit(benchmark::kMicrosecond)->UseRealTime();

// ---- (b) numeric selection -----------------------------------------------------

// vcd_pbc.cue: list ID 4 is a selection list that jumps at once, whose
// choice 1 is list ID 2, a play list whose first item is track 2 (from its
// start up to track 3's, as cd-info reads the sheet); its return link leads
// to list ID 1, a selection list that jumps once its item has played, whose
// choice 3 is list ID 4 again.
constexpr u16 kFirstLid = 1;
constexpr u16 kSelectionLid = 4;
constexpr auto kStep = std::chrono::seconds(10);

// Looks every millisecond (the figure is a fraction of a second): finer,
// the looks took the cores the engine is measured on.
template <class Done>
bool Poll(Done done, Clock::duration limit) {
    return benchrig::Poll(done, limit, 1000);
}

u32 LastRead() {
    DRIVE_INFO info{};
    DriveGetInfo(&info);
    return info.lastReadSector;
}
// Track 2's sectors, [first, end): where they fall follows from how many
// sectors the encoder made of the segments before it.
struct Track2 {
    u32 first = 0, end = 0;
};
Track2 ReadTrack2() {
    const cd_info::Disc disc = cd_info::Read(Fixture("vcd_pbc.cue"));
    if (disc.tracks.size() < 3) return {};
    return {disc.tracks[1].lsn, disc.tracks[2].lsn};
}
Track2 g_track2;
bool InTrack2(u32 sector) { return sector >= g_track2.first && sector < g_track2.end; }

void BM_VcdNumberToFirstRead(benchmark::State& state) {
    if (const std::string missing = outside::Missing("cd-info"); !missing.empty()) {
        state.SkipWithError(missing.c_str());
        return;
    }
    g_track2 = ReadTrack2();
    if (g_track2.first == 0 || g_track2.end <= g_track2.first) {
        state.SkipWithError("cd-info gave no track 2 and 3 of vcd_pbc.cue");
        return;
    }
    // Free-running presentation: list items end as fast as they are read.
    standin::decode::SetPacing(standin::decode::Pacing::Free);
    // The whole engine as metanav-host runs it, with vcd_pbc.cue playing.
    benchrig::EngineRig rig;
    if (std::string why = rig.Up(Fixture("vcd_pbc.cue"), "", MEDIA_FORMAT_VCD); !why.empty()) {
        rig.Down();
        state.SkipWithError(why.c_str());
        return;
    }
    std::vector<double> msec;
    for (auto _ : state) {
        // Back at list ID 1, on to the selection list that jumps at once; its
        // segment being read, the number is taken there.
        if (!Poll([] { return vcd::g_scene.load() == kFirstLid; }, kStep) ||
            !rig.Press(ZEBU_COMMAND_NUMBER, 3) ||
            !Poll([] { return vcd::g_scene.load() == kSelectionLid && !InTrack2(LastRead()); }, kStep)) {
            state.SkipWithError("the navigator did not come back to the selection list");
            break;
        }
        Clock::time_point given;
        if (!rig.Press(ZEBU_COMMAND_NUMBER, 1, &given)) {
            state.SkipWithError("the engine refused the number key");
            break;
        }
        if (!Poll([] { return InTrack2(LastRead()); }, kStep)) {
            state.SkipWithError("the chosen list's track was never read");
            break;
        }
        const double took = std::chrono::duration<double, std::milli>(Clock::now() - given).count();
        state.SetIterationTime(took / 1000);
        msec.push_back(took);
        if (!Poll([] { return vcd::g_scene.load() != kSelectionLid; }, kStep) ||
            !rig.Press(ZEBU_COMMAND_RESUME, 0)) {
            state.SkipWithError("the play list did not start or took no return");
            break;
        }
    }
    rig.Down();
    standin::decode::SetPacing(standin::decode::Pacing::Paced);
    if (msec.empty()) return;
    state.counters["median_ms"] = benchstats::Percentile(msec, 0.5);
    state.counters["p99_ms"] = benchstats::Percentile(msec, 0.99);
}
BENCHMARK(BM_VcdNumberToFirstRead)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchdrive::RunBenchmarks(argc, argv, "vcd_nav_bench");
    return 0;
}
