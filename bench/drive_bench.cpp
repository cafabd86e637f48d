// Sector-read throughput of the virtual drive over an ISO image, against dd
// reading the same range in the same run. Real clock; printed, never asserted.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drive/drive_control.h"
#include "drive/loader.h"
#include "os/os.h"
#include "oracles/outside_programs.h"
#include "sys/sys.h"

namespace {

namespace fs = std::filesystem;

// At 2048 bytes a sector this is 32768 sectors of file data, before what the ISO file system adds.
constexpr u32 kImageMiB = 64;

// Made once by Disc() and shared by every run of the benchmark; main takes down the handle, the
// disc and the folder. When `error` is not empty the other fields may be only partly filled.
struct Setup {
    fs::path dir;
    fs::path image;
    LOADER_HANDLE h = nullptr;
    u32 sectors = 0;
    double ddBytesPerSecond = 0;
    std::string error = "no disc";  // empty once the disc is in and the drive started
};

// dd over the image (best of three, the page cache warm), bytes per second.
double TimeDd(const fs::path& image, u32 chunkSectors) {
    const std::string cmd = "dd if='" + image.string() +
                            "' of=/dev/null bs=" + std::to_string(chunkSectors * 2048) + " status=none";
    double best = 0;
    // Pass 0 only warms the page cache and its time is dropped; passes 1 to 3 compete for the best
    // rate. A dd that fails in any pass makes the result 0, which later turns the ratio into 0 as
    // well.
    for (int i = 0; i < 4; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        if (std::system(cmd.c_str()) != 0) return 0;
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (i > 0) best = std::max(best, static_cast<double>(fs::file_size(image)) / s);
    }
    return best;
}

Setup& Disc() {
    // The static's initializer runs on the first call only, so the image is built and the drive
    // started once however often the benchmark function is entered.
    static Setup s = [] {
        Setup s;
        // A writable array, because mkdtemp replaces the X's in place with the name it made.
        char templ[] = "/tmp/metanav-drive-bench-XXXXXX";
        if (!mkdtemp(templ)) {
            s.error = "no temporary folder";
            return s;
        }
        // Set before any later step can fail, so that main still removes the folder after a set-up
        // that stopped halfway.
        s.dir = templ;
        // A fixture disc may stand in for the made one.
        if (const char* fixture = std::getenv("METANAV_BENCH_IMAGE")) {
            // This image is used where it lies, outside `dir`, so the clean-up at the end leaves
            // it alone.
            s.image = fixture;
        } else {
            fs::create_directories(s.dir / "tree");
            std::ofstream f(s.dir / "tree/data.bin", std::ios::binary);
            std::vector<char> block(1 << 20);
            for (u32 i = 0; i < kImageMiB; ++i) {
                // Adding the block number keeps the blocks from being all alike: at k = 1, block 0
                // holds 131 >> 3 = 16 and block 5 holds 136 >> 3 = 17.
                for (size_t k = 0; k < block.size(); ++k) block[k] = static_cast<char>((k * 131 + i) >> 3);
                f.write(block.data(), static_cast<std::streamsize>(block.size()));
            }
            // Closing flushes what the stream still buffers, so xorriso finds the whole file.
            f.close();
            s.image = s.dir / "bench.iso";
            if (std::string missing = outside::Missing("xorriso"); !missing.empty()) {
                s.error = missing;
                return s;
            }
            int status = 0;
            const std::string said = outside::Run("xorriso -as mkisofs -quiet -V BENCH -o '" + s.image.string() +
                                                      "' '" + (s.dir / "tree").string() + "' 2>&1",
                                                  &status);
            if (status != 0) {
                s.error = "xorriso could not make the bench image: " + said;
                return s;
            }
        }
        fs::create_directories(s.dir / "root");
        SysSetRootDir((s.dir / "root").c_str());
        DriveSetTimings(0, 0, 0);
        if (DriveInsertDisc(s.image.c_str()) != DRIVE_OK) {
            s.error = "the drive refused " + s.image.string();
            return s;
        }
        s.h = LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0);
        if (!s.h || LoaderStart(s.h) != LOADER_SUCCESS) {
            s.error = "the drive did not start";
            return s;
        }
        DRIVE_INFO info{};
        DriveGetInfo(&info);
        s.sectors = info.sectors;
        s.error = s.sectors > 0 ? "" : "the disc has no sectors";
        return s;
    }();
    return s;
}

void BM_DriveSectorReadAV(benchmark::State& state) {
    Setup& s = Disc();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    const u32 chunk = static_cast<u32>(state.range(0));
    // Timed ahead of t0, with the drive's own chunk as dd's block size, so dd's passes don't count
    // in the drive's seconds.
    const double dd = TimeDd(s.image, chunk);
    std::vector<u8> buffer(static_cast<size_t>(chunk) * 2048);
    u64 bytes = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Only whole chunks are read: with 1000 sectors and a chunk of 512, one read at 0 is made
        // and the last 488 sectors are left out. `bytes` counts just what was read.
        for (u32 at = 0; at + chunk <= s.sectors; at += chunk) {
            if (LoaderSectorReadAV(s.h, at, buffer.data(), chunk) != LOADER_SUCCESS) {
                state.SkipWithError("read failed");
                return;
            }
            bytes += buffer.size();
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["dd_bytes_per_second"] = dd;
    // Above 1: the drive delivers the range faster than dd reads the image.
    state.counters["drive_vs_dd"] = dd > 0 && seconds > 0 ? static_cast<double>(bytes) / seconds / dd : 0;
}
// Chunks of 32 KiB and 1 MiB.
BENCHMARK(BM_DriveSectorReadAV)->Arg(16)->Arg(512)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    OS_SetClock(OS_CLOCK_REAL);
    OS_ThreadAttach("drive_bench");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // If a filter left the benchmark out, this call is the one that makes the set-up. The handle
    // goes before the disc is ejected, and the folder last, since the made image lies in it.
    Setup& s = Disc();
    if (s.h) LoaderDestroy(s.h);
    DriveEject();
    std::error_code ec;
    // `dir` is empty when no folder could be made; with `ec`, a failed removal doesn't throw.
    if (!s.dir.empty()) fs::remove_all(s.dir, ec);
    return 0;
}
