// Sub-picture units assembled, decoded and drawn per second on DirectFB's
// dummy system: a full-layer extended unit (1920 x 1080), and the units of a
// spumux stream, against spuunmux extracting the same stream (every unit to
// a PNG image) timed in the same run. The stream's sub-picture packs are
// repeated into one file until it holds some hundreds of units, so that
// neither the decoder's set-up nor spuunmux's start dominates, nor
// spuunmux's reading of the video. The sync callback answers at once. Real
// clock; the ratio is printed, never asserted.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/media_files.h"
#include "oracles/mpegdemux_oracle.h"
#include "os/os.h"
#include "oracles/outside_programs.h"
#include "rigs/spu_direct_run.h"
#include "fixtures/spu_unit_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr u32 kPacketBytes = 2048;
constexpr u32 kDepth = 256;  // the full-layer unit's packets fit at once
constexpr u32 kTargetUnits = 400;

unsigned int OnTime(void*, long long target, long long* now) {
    *now = target;
    return 0;
}

// Set up on first use; an error skips the benchmarks that need it.
struct Decoder {
    spudirect::Rig rig{kDepth, kPacketBytes};
    std::string error = rig.Open(&OnTime);
};

Decoder& TheDecoder() {
    static Decoder d;
    return d;
}

// Rows of text-like blocks over the whole layer, every second band of rows
// empty: busy lines that still keep the top field's offset within 16 bits.
std::vector<u8> FullLayerUnit() {
    spuunit::Bitmap b(1920, 1080, 0);
    for (u32 band = 0; band < 1080; band += 60)
        for (u32 x = 8, w = 3; x + w < 1912; x += 2 * w + 5, w = w % 40 + 5)
            b.Fill(x, band, w, 30, static_cast<u8>(1 + w % 3));
    return spuunit::DisplayUnit(b, 0, 0, {3, 2, 1, 0}, {15, 15, 15, 0}, 60, spuunit::Form::kExtended).bytes;
}

// Units one after another in an elementary sub-picture stream.
std::vector<std::vector<u8>> SplitUnits(const std::vector<u8>& es) {
    std::vector<std::vector<u8>> units;
    for (size_t at = 0; at + 4 <= es.size();) {
        size_t size = static_cast<size_t>(es[at]) << 8 | es[at + 1];
        if (size == 0 && at + 10 <= es.size())
            size = static_cast<size_t>(es[at + 2]) << 24 | es[at + 3] << 16 | es[at + 4] << 8 | es[at + 5];
        if (size < 4 || at + size > es.size()) break;
        units.emplace_back(es.begin() + static_cast<std::ptrdiff_t>(at),
                           es.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    }
    return units;
}

struct Stream {
    std::vector<std::vector<u8>> units;  // those of the repeated file
    double spuunmuxUnitsPerSecond = 0;
    std::string error;
};

// The packs of `file` that carry sub-picture packets of sub-stream 0x20.
std::vector<u8> SubPicturePacks(const std::string& file, const std::vector<u8>& bytes) {
    const mpegdemux::Listing listing = mpegdemux::List(file);
    std::vector<u64> packs;
    for (const mpegdemux::Item& i : listing.items)
        if (i.kind == mpegdemux::Item::kPack) packs.push_back(i.offset);
    packs.push_back(bytes.size());
    std::vector<u8> out;
    u64 copied = 0;  // end of the last pack copied
    for (const mpegdemux::Item& p : listing.Packets(0xBD, 0x20)) {
        const u64 start = listing.PackStart(p.offset);
        if (start < copied) continue;  // a pack with two of them
        const u64 end = *std::upper_bound(packs.begin(), packs.end(), start);
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start),
                   bytes.begin() + static_cast<std::ptrdiff_t>(end));
        copied = end;
    }
    return out;
}

// The stream's sub-picture packs repeated into one file until it holds some
// hundreds of units, what spuunmux makes of it timed, and its units.
Stream& TheStream() {
    static Stream s = [] {
        Stream s;
        const char* chosen = std::getenv("METANAV_BENCH_SPU_STREAM");
        const std::string path = chosen ? chosen : std::string(METANAV_FIXTURES_DIR) + "/spu_images.mpg";
        const std::vector<u8> whole = media::ReadFile(path);
        if (whole.empty()) {
            s.error = "no spumux stream at " + path + " (build the fixtures target)";
            return s;
        }
        const std::string dir = media::Scratch().path();
        try {
            const size_t perCopy = SplitUnits(mpegdemux::Extract(path, dir, 0xBD, 0x20)).size();
            if (perCopy == 0) {
                s.error = path + " holds no sub-picture unit in sub-stream 0x20";
                return s;
            }
            const std::vector<u8> packs = SubPicturePacks(path, whole);
            const fs::path file = fs::path(dir) / "bench_spu.mpg";
            std::ofstream out(file, std::ios::binary);
            for (size_t units = 0; units < kTargetUnits; units += perCopy)
                out.write(reinterpret_cast<const char*>(packs.data()),
                          static_cast<std::streamsize>(packs.size()));
            out.close();
            s.units = SplitUnits(mpegdemux::Extract(file.string(), dir, 0xBD, 0x20));
            if (s.units.size() < kTargetUnits) {
                s.error =
                    "the repeated packs of " + path + " hold " + std::to_string(s.units.size()) + " units";
                return s;
            }
            if (const std::string missing = outside::Missing("spuunmux"); !missing.empty()) {
                s.error = missing;
                return s;
            }
            std::string said;
            const std::string images = (fs::path(dir) / "spuunmux").string();
            const double seconds = outside::BestSeconds(
                "spuunmux -F NTSC -s 0 -o '" + images + "' '" + file.string() + "' 2>&1", &said);
            if (seconds <= 0)
                s.error = "spuunmux failed on " + file.string() + ": " + said;
            else
                s.spuunmuxUnitsPerSecond = static_cast<double>(s.units.size()) / seconds;
        } catch (const std::exception& e) {
            s.error = e.what();
        }
        return s;
    }();
    return s;
}

// Posts each unit and runs it; the seconds taken, or -1 when a unit did not
// run to its end.
double RunUnits(spudirect::Rig& rig, const std::vector<std::vector<u8>>& units) {
    const auto t0 = std::chrono::steady_clock::now();
    for (const std::vector<u8>& u : units) {
        if (!rig.PostUnit(u.data(), static_cast<u32>(u.size()), kPacketBytes, 90000)) return -1;
        const spudirect::Counts c = rig.RunQueued();
        if (c.units != 1 || c.failed || c.other) return -1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_FullLayerExtendedUnit(benchmark::State& state) {
    Decoder& d = TheDecoder();
    if (!d.error.empty()) {
        state.SkipWithError(d.error.c_str());
        return;
    }
    const std::vector<std::vector<u8>> unit = {FullLayerUnit()};
    u64 units = 0;
    double seconds = 0;
    for (auto _ : state) {
        const double t = RunUnits(d.rig, unit);
        if (t < 0) {
            state.SkipWithError("the full-layer unit did not run to its end");
            return;
        }
        state.SetIterationTime(t);
        seconds += t;
        ++units;
    }
    state.counters["units_per_second"] = seconds > 0 ? static_cast<double>(units) / seconds : 0;
    state.counters["unit_bytes"] = static_cast<double>(unit[0].size());
}
BENCHMARK(BM_FullLayerExtendedUnit)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

void BM_SpumuxStream(benchmark::State& state) {
    Decoder& d = TheDecoder();
    Stream& s = TheStream();
    if (!d.error.empty() || !s.error.empty()) {
        state.SkipWithError((d.error.empty() ? s.error : d.error).c_str());
        return;
    }
    u64 units = 0;
    double seconds = 0;
    for (auto _ : state) {
        const double t = RunUnits(d.rig, s.units);
        if (t < 0) {
            state.SkipWithError("a unit of the stream did not run to its end");
            return;
        }
        state.SetIterationTime(t);
        seconds += t;
        units += s.units.size();
    }
    const double rate = seconds > 0 ? static_cast<double>(units) / seconds : 0;
    state.counters["units_per_second"] = rate;
    state.counters["spuunmux_units_per_second"] = s.spuunmuxUnitsPerSecond;
    // Above 1: the decoder gets through the units faster than spuunmux extracts them.
    state.counters["spu_vs_spuunmux"] = s.spuunmuxUnitsPerSecond > 0 ? rate / s.spuunmuxUnitsPerSecond : 0;
}
BENCHMARK(BM_SpumuxStream)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    OS_SetClock(OS_CLOCK_REAL);
    OS_ThreadAttach("spu_bench");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
