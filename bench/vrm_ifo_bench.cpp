// VRM_IFO_Init on the largest management file a recorder can write: 99
// programs and 99 playlists, each over a two-hour VOB of its own with its
// whole VOBU map and time map, made by the DVD-VR fixture writer. The time
// of one load (and unload) and the reads it makes of VR_MANGR.IFO are
// printed; no outside program reads the file, so there is no peer.
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_drive.h"
#include "bench_main.h"
#include "core/vrm/vrm_ifo.h"
#include "core/vrm/vrm_spm.h"
#include "os/os.h"
#include "vr_writer.h"

namespace {

// Builds one management image in memory, writes it to a temporary tree, then times VRM_IFO_Init
// and VRM_IFO_Deinit as a pair on it. Bench() prepares the files once and keeps either an error
// text or the folder for every later caller. While the loop runs, a hook on the OS layer's reads
// feeds two global counters, which are divided by the completed loads at the end. The folder must
// outlive the runs, so main ends the run last.
constexpr u32 kPrograms = 99;
constexpr u32 kVobuFields = 30;                      // half a second at 525/60
// 432,000 fields / 30 = 14,400 VOBUs per VOB; a VOBU's number plus one must still fit the time
// entry's 16 bits.
constexpr u32 kVobus = 2 * 3600 * 60 / kVobuFields;  // two hours
constexpr u32 kVobuSectors = 34;
constexpr u32 kEntryFields = 600;               // a time entry every 10 s
// 648,000,000 ticks, which fits in 32 bits.
constexpr u32 kTwoHours = 2u * 3600u * 90000u;  // 90 kHz

dvdvr::Ifo MaximalIfo() {
    dvdvr::Ifo ifo;
    dvdvr::MovieSti sti{};
    sti[0] = 0x40;
    sti[2] = 1;
    // The one entry that all 99 VOBs share, as number 1.
    ifo.movieStis.push_back(sti);
    for (u32 v = 0; v < kPrograms; ++v) {
        dvdvr::MovieVob vob;
        vob.sti = 1;
        vob.start = 0;
        vob.end = kTwoHours;
        vob.timeOffset = kEntryFields;
        // VOBs lie end to end, 14,400 * 34 = 489,600 sectors apart; the last starts at 47,980,800.
        vob.address = v * kVobus * kVobuSectors;
        vob.vobus.assign(kVobus, dvdvr::Vobu{16, kVobuFields, kVobuSectors});
        // Starts one interval in, matching timeOffset, and stops short of the end: 719 entries.
        // The first, t = 600, falls on VOBU index 20, stored as number 21 at sector 680.
        for (u32 t = kEntryFields; t < kVobus * kVobuFields; t += kEntryFields) {
            const u32 vobu = t / kVobuFields;
            vob.timeEntries.push_back({static_cast<uint16_t>(vobu + 1), 0, vobu * kVobuSectors});
        }
        ifo.movieVobs.push_back(std::move(vob));

        dvdvr::Cell cell;
        cell.vob = static_cast<uint16_t>(v + 1);
        cell.start = 0;
        cell.end = kTwoHours;
        for (u32 e = 1; e <= 8; ++e) {
            dvdvr::EntryPoint ep;
            // Odd points get type 0, even ones type 1 with texts, so both kinds are loaded. They
            // lie ten minutes apart, the last at 80 minutes, inside the cell.
            ep.type = e % 2 ? 0 : 1;
            ep.time = e * 600u * 90000u;
            if (ep.type == 1) ep.texts = {"Bookmark " + std::to_string(e), "Recorded"};
            cell.entryPoints.push_back(ep);
        }
        dvdvr::Program program;
        program.texts = {"Programme " + std::to_string(v + 1), "Channel"};
        program.cells.push_back(cell);
        ifo.programs.push_back(program);
        dvdvr::UdPgc pgc;
        pgc.cells.push_back(cell);
        ifo.udPgcs.push_back(pgc);
        dvdvr::Playlist playlist;
        // Numbered from 1, so each playlist gets the udPgc pushed just above it.
        playlist.udPgc = static_cast<uint8_t>(v + 1);
        playlist.created = {2026, 12, 31, 23, 30, 0};
        playlist.texts = {"Playlist " + std::to_string(v + 1), ""};
        ifo.playlists.push_back(playlist);
    }
    return ifo;
}

// Every OS_FileRead of the run passes here (nothing fails).
std::atomic<u64> gReads{0};
// Atomic, so the totals hold whichever thread does the reading.
std::atomic<u64> gReadBytes{0};
int CountRead(const char*, u64, u32 size) {
    ++gReads;
    gReadBytes += size;
    return 0;
}

struct Setup {
    std::filesystem::path dir;
    u64 fileBytes = 0;
    std::string error = "not set up";
};

Setup& Bench() {
    static Setup s;
    // A static initialised by a lambda, so the body runs on the first call only; an early return
    // leaves the error set for the benchmark to report.
    static const bool prepared = [] {
        s.dir = benchdrive::MakeRunDir("vrm-ifo-bench");
        if (s.dir.empty()) {
            s.error = "no temporary folder";
            return true;
        }
        dvdvr::Image image;
        try {
            image = dvdvr::writeIfo(MaximalIfo());
        } catch (const std::exception& e) {
            s.error = e.what();
            return true;
        }
        const std::filesystem::path tree = s.dir / "root/mnt/cdrom/DVD_RTAV";
        std::filesystem::create_directories(tree);
        for (const char* name : {"VR_MANGR.IFO", "VR_MANGR.BUP"}) {
            std::ofstream out(tree / name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(image.bytes.data()),
                      static_cast<std::streamsize>(image.bytes.size()));
        }
        s.fileBytes = image.bytes.size();
        s.error.clear();
        return true;
    }();
    (void)prepared;
    return s;
}

void BM_VrmIfoInitMaximal(benchmark::State& state) {
    Setup& s = Bench();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    VRM_SPM_Init();
    OS_SetReadFaultCheck(&CountRead);
    // The library may call this function several times with growing iteration counts, so the
    // totals restart with each call.
    gReads = 0;
    gReadBytes = 0;
    u64 loads = 0;
    for (auto _ : state) {
        if (VRM_IFO_Init() != 0) {
            state.SkipWithError("VRM_IFO_Init refused the maximal image");
            break;
        }
        // Counts only loads that succeeded; the divisions below guard against zero when the first
        // is refused.
        ++loads;
        (void)VRM_IFO_Deinit();
    }
    OS_SetReadFaultCheck(nullptr);
    state.counters["file_bytes"] = static_cast<double>(s.fileBytes);
    state.counters["reads_per_load"] = loads ? static_cast<double>(gReads) / static_cast<double>(loads) : 0;
    state.counters["bytes_read_per_load"] =
        loads ? static_cast<double>(gReadBytes) / static_cast<double>(loads) : 0;
}
BENCHMARK(BM_VrmIfoInitMaximal)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchdrive::RunBenchmarks(argc, argv, "vrm_ifo_bench");
    // If a filter ran no benchmark, this call to Bench() is the first and does the set-up itself.
    benchdrive::EndRun(nullptr, Bench().dir);
    return 0;
}
