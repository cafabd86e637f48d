// The HD DVD time-map store: loading maps until the arena holds no more (nine
// maps of 65,535 entries each, the most one search pointer holds, read
// through the file-access layer from memory), and the searches on one such
// map by time, by pack offset and of an entry's packs, each a walk over the
// entries before the one asked for. Real clock; printed, never asserted.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_main.h"
#include "fixtures/drdi_memory_files.h"
#include "fixtures/tmap_writer.h"
#include "hdadv_tmapdb/hdadv_tmapdb.h"
#include "sys/sys.h"

namespace {

constexpr u32 kEntries = 65535;
constexpr u32 kDuration = 30;

tmapfix::Bytes BigMap() {
    tmapfix::Tmap t;
    t.angles = {std::vector<u32>(kEntries, tmapfix::Word(40, kDuration, 10))};
    return tmapfix::Build(t);
}

void Quiet(const char*, void*) {}

void BM_TmapLoadFullArena(benchmark::State& state) {
    SysSetLogSink(Quiet, nullptr);
    drdimem::MemoryFiles files;
    const tmapfix::Bytes map = BigMap();
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
        names.push_back("/b/M" + std::to_string(i) + ".MAP");
        files.put(names.back(), map);
    }
    u64 loaded = 0;
    u64 bytes = 0;
    if (TmapMgrCreate() != 0) state.SkipWithError("the store could not be made");
    for (auto _ : state) {
        (void)TmapMgrUnload();
        for (std::string name : names) {
            if (TmapMgrLoad(name.data(), DR_VIDEO_SYSTEM_60) != 0) break;
            ++loaded;
            bytes += map.size();
        }
    }
    (void)TmapMgrDelete();
    SysSetLogSink(nullptr, nullptr);
    state.counters["maps_per_second"] =
        benchmark::Counter(static_cast<double>(loaded), benchmark::Counter::kIsRate);
    state.counters["maps_per_arena"] = static_cast<double>(loaded) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_TmapLoadFullArena)->Unit(benchmark::kMillisecond);

void BM_TmapSearches(benchmark::State& state) {
    drdimem::MemoryFiles files;
    files.put("/b/S.MAP", BigMap());
    char name[] = "/b/S.MAP";
    TmapDb db;
    if (TmapMgrCreate() != 0 || TmapMgrLoad(name, DR_VIDEO_SYSTEM_60) != 0 || db.TmapDbLoad(name) != 0) {
        state.SkipWithError("the map did not load");
        return;
    }
    u32 step = 0;
    u64 searches = 0;
    for (auto _ : state) {
        // Spread over the whole map: the mean walk is half of it.
        step = (step + 7919) % kEntries;
        u32 index = 0, start = 0, end = 0, unit = 0, next = 0;
        benchmark::DoNotOptimize(db.tmapdbSearch_IndexFromTime(step * kDuration, &index));
        benchmark::DoNotOptimize(db.TmapDbSearch_IndexFromOffset(step * 40, &index));
        benchmark::DoNotOptimize(
            db.TmapDbSearch_ReadSRPfromIndex(index, TMAP_END_ENTRY, &start, &end, &unit, &next));
        searches += 3;
    }
    (void)TmapMgrDelete();
    state.counters["searches_per_second"] =
        benchmark::Counter(static_cast<double>(searches), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TmapSearches);

}  // namespace

int main(int argc, char** argv) {
    benchdrive::RunBenchmarks(argc, argv, "tmap_bench");
    return 0;
}
