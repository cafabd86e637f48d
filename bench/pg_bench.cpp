// PG display sets decoded per second: the writer's 1080p series, its PES
// packets handed to PGAddData and parsed, decoded and drawn by the decoder's
// own task on DirectFB's dummy system, against ffmpeg decoding the same sets
// from the .sup (every set to its bitmap) timed in the same run. The series
// is repeated, each copy later than the one before, until it holds some
// hundreds of sets, so that neither the decoder's start nor ffmpeg's
// dominates. The time stamp is set past the last set before the data goes
// in, so that no set waits for its DTS or PTS. Real clock; the ratio is
// printed, never asserted.
#include <benchmark/benchmark.h>
#include <directfb.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "decoder/bdvd_graphics.h"
#include "decoder/standin_graphics.h"
#include "fixtures/media_files.h"
#include "os/os.h"
#include "oracles/outside_programs.h"
#include "pg_decode/pg_decode.h"
#include "pg_decode/pg_info.h"
#include "util/pes.h"

namespace {

namespace fs = std::filesystem;

constexpr u32 kCopies = 50;
// Each copy starts this much (90 kHz) after the one before: after the last
// set of the series (5 s) and a second more.
constexpr u64 kCopyPeriod = 7 * 90000;

// A 33-bit time stamp written into the five bytes of a PES header at `p`,
// keeping its prefix.
void WriteStamp(u8* p, u64 v) {
    p[0] = static_cast<u8>((p[0] & 0xF0) | (v >> 29 & 0x0E) | 1);
    p[1] = static_cast<u8>(v >> 22);
    p[2] = static_cast<u8>((v >> 14 & 0xFE) | 1);
    p[3] = static_cast<u8>(v >> 7);
    p[4] = static_cast<u8>((v << 1 & 0xFE) | 1);
}
void PutBe32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (24 - 8 * i));
}

// The PES stream later by `delta` (90 kHz); false on a packet it cannot walk.
bool ShiftPes(std::vector<u8>& pes, u64 delta) {
    for (size_t at = 0; at + 9 <= pes.size();) {
        u8* p = pes.data() + at;
        const PesView header(std::span<const u8>(pes).subspan(at));
        if (!header.prefixOk() || at + header.packetBytes() > pes.size()) return false;
        if (header.hasPts()) WriteStamp(p + 9, header.pts() + delta);
        if (header.hasDts()) WriteStamp(p + 14, header.dts() + delta);
        at += header.packetBytes();
    }
    return true;
}

// The .sup stream later by `delta`, and its count of compositions; -1 on a
// segment it cannot walk.
int ShiftSup(std::vector<u8>& sup, u64 delta) {
    int sets = 0;
    for (size_t at = 0; at + 13 <= sup.size();) {
        u8* p = sup.data() + at;
        if (p[0] != 'P' || p[1] != 'G') return -1;
        PutBe32(p + 2, static_cast<u32>(Be32At(sup, at + 2) + delta));
        PutBe32(p + 6, static_cast<u32>(Be32At(sup, at + 6) + delta));
        sets += p[10] == kPgSegmentComposition ? 1 : 0;
        at += 13 + (size_t{p[11]} << 8 | p[12]);
    }
    return sets;
}

struct Series {
    std::vector<u8> pes;
    u32 sets = 0;
    u32 after = 0;  // 45 kHz, past the last set
    double ffmpegSetsPerSecond = 0;
    std::string error;
};

Series& TheSeries() {
    static Series s = [] {
        Series s;
        const std::string folder = std::string(METANAV_FIXTURES_DIR) + "/bdmv/pg";
        const std::vector<u8> pes = media::ReadFile(folder + "/display_sets.pes");
        const std::vector<u8> sup = media::ReadFile(folder + "/display_sets.sup");
        if (pes.empty() || sup.empty()) {
            s.error = "no display-set series in " + folder + " (build the fixtures target)";
            return s;
        }
        std::vector<u8> sups;
        for (u32 copy = 0; copy < kCopies; ++copy) {
            std::vector<u8> p = pes, q = sup;
            const int sets = ShiftSup(q, copy * kCopyPeriod);
            if (!ShiftPes(p, copy * kCopyPeriod) || sets <= 0) {
                s.error = "cannot walk the series in " + folder;
                return s;
            }
            s.sets += static_cast<u32>(sets);
            s.pes.insert(s.pes.end(), p.begin(), p.end());
            sups.insert(sups.end(), q.begin(), q.end());
        }
        s.after = static_cast<u32>(kCopies * kCopyPeriod / 2);
        const fs::path file = fs::path(media::Scratch().path()) / "bench_pg.sup";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(sups.data()), static_cast<std::streamsize>(sups.size()));
        if (const std::string missing = outside::Missing("ffmpeg"); !missing.empty()) {
            s.error = missing;
            return s;
        }
        // The null muxer takes no subtitles as they are: they are decoded
        // and given to the DVD sub-picture encoder, bitmap to bitmap.
        std::string said;
        const double seconds = outside::BestSeconds(
            "ffmpeg -v error -nostdin -i '" + file.string() + "' -c:s dvdsub -f null - 2>&1", &said);
        if (seconds <= 0)
            s.error = "ffmpeg failed on " + file.string() + ": " + said;
        else
            s.ffmpegSetsPerSecond = s.sets / seconds;
        return s;
    }();
    return s;
}

// DirectFB with the PG layer as stream control brings it up, and a decoder on it.
struct Decoder {
    IDirectFB* dfb = nullptr;
    bdvd_dfb_ext_layer* extLayer = nullptr;
    IDirectFBDisplayLayer* layer = nullptr;
    tag_PGInfo* pg = nullptr;
    std::string error;

    Decoder() {
        dfb = bdvd_dfb_ext_open(256);
        extLayer = dfb ? bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_pg) : nullptr;
        if (!extLayer || dfb->GetDisplayLayer(dfb, standin::graphics::kPgLayerId, &layer) != DFB_OK) {
            layer = nullptr;
            error = "the PG layer did not open";
            return;
        }
        layer->SetCooperativeLevel(layer, DLSCL_ADMINISTRATIVE);
        if (PGCreate(&pg, 1920, 1080, dfb, layer, 0, extLayer, 0) != PG_STATUS_OK) error = "PGCreate failed";
    }
    ~Decoder() {
        if (pg) PGDelete(pg);
        if (layer) layer->Release(layer);
        if (extLayer) bdvd_dfb_ext_layer_close(extLayer);
        if (dfb) bdvd_dfb_ext_close();
    }
};

Decoder& TheDecoder() {
    static Decoder d;
    return d;
}

// Until the parse task has decoded every unit given and is back at its
// queue; false after a minute.
bool WaitUntilParsed(tag_PGInfo* pg) {
    tag_PGPARSE* parser = pg->parsers[0];
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (parser->queue->NumFull() != 0 || parser->readOffset != parser->input.writeOffset ||
           !parser->waitingOnQueue) {
        if (std::chrono::steady_clock::now() > until) return false;
        OS_TaskDelayMsec(1);
    }
    return true;
}

// Objects the platform's run-length engine has decoded so far.
u32 ObjectsDecoded() {
    u32 decodes = 0;
    for (const standin::graphics::RleChannelRecord& r : standin::graphics::RleChannels())
        decodes += r.decodes;
    return decodes;
}

// The whole series through a running decoder: the seconds taken, or -1.
double RunSeries(tag_PGInfo* pg, const Series& s) {
    if (PGRun(pg, 0) != PG_STATUS_OK || PGUpdateTimeStamp(pg, s.after, 0) != PG_STATUS_OK) return -1;
    const auto t0 = std::chrono::steady_clock::now();
    const bool parsed =
        PGAddData(pg, s.pes.data(), static_cast<u32>(s.pes.size()), 0) == PG_STATUS_OK && WaitUntilParsed(pg);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return PGStop(pg) == PG_STATUS_OK && parsed ? seconds : -1;
}

void BM_DisplaySetSeries(benchmark::State& state) {
    Series& s = TheSeries();
    Decoder& d = TheDecoder();
    if (!s.error.empty() || !d.error.empty()) {
        state.SkipWithError((s.error.empty() ? d.error : s.error).c_str());
        return;
    }
    u64 sets = 0;
    double seconds = 0;
    const u32 decodedBefore = ObjectsDecoded();
    for (auto _ : state) {
        const double t = RunSeries(d.pg, s);
        if (t < 0) {
            state.SkipWithError("the series did not go through the decoder");
            return;
        }
        state.SetIterationTime(t);
        seconds += t;
        sets += s.sets;
    }
    const u32 objects = ObjectsDecoded() - decodedBefore;
    if (objects == 0) {
        state.SkipWithError("no object of the series was decoded");
        return;
    }
    const double rate = seconds > 0 ? static_cast<double>(sets) / seconds : 0;
    state.counters["objects_decoded"] = static_cast<double>(objects);
    state.counters["sets_per_second"] = rate;
    state.counters["ffmpeg_sets_per_second"] = s.ffmpegSetsPerSecond;
    // Above 1: the decoder gets through the sets faster than ffmpeg decodes them.
    state.counters["pg_vs_ffmpeg"] = s.ffmpegSetsPerSecond > 0 ? rate / s.ffmpegSetsPerSecond : 0;
    std::printf("PG decoder %.0f sets/s, ffmpeg %.0f sets/s (ratio %.2f), %u sets, %zu bytes of PES\n", rate,
                s.ffmpegSetsPerSecond, s.ffmpegSetsPerSecond > 0 ? rate / s.ffmpegSetsPerSecond : 0, s.sets,
                s.pes.size());
}
BENCHMARK(BM_DisplaySetSeries)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    OS_SetClock(OS_CLOCK_REAL);
    OS_ThreadAttach("pg_bench");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
