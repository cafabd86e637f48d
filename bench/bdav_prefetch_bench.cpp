// The recorded-disc (BDAV) read path on the BDAV writer's trees, real clock;
// every figure is printed, none asserted, and a run that could not be made
// ends the program with a failure.
// - BM_BdavPrefetchClip: 01007 of rec through the BDAV prefetcher alone
//   (DRPlay on stream 0, the stream drained at once) beside dd of the same
//   byte range.
// - BM_BdavConsumerClip: 01001 of rec (MPEG-2, AC-3, PG) through the
//   prefetcher and the BDAV consumer (stream type 17, its video and audio on
//   input 0) into the free-running stand-in decoders, each play waiting for
//   the consumer's end of stream, beside `ffmpeg -i M2TS -map 0 -c copy -f
//   null -` on the clip and dd of the item's byte range. The prefetcher
//   paces as in playback, so the figure is bounded by the pacing, not by the
//   CPU.
// - BM_BdavTwoHourClipLoad: the two-hour clip of big (14,400 entry points)
//   loaded into the clip database from the drive, the database emptied
//   between loads.
// - BM_BdavTwoHourSearchEPforPTS: SearchEPforPTS at times spread over that
//   clip's window.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include "bench_drive.h"
#include "bench_log.h"
#include "bench_main.h"
#include "bench_pair.h"
#include "bench_reader.h"
#include "bdrom_engine_input.h"
#include "cStream.h"
#include "core/bdav/database/bdav_clpinfodb.h"
#include "decoder/standin_decode.h"
#include "dr/dr_base/dr.h"
#include "fixtures/bdav_layout.h"
#include "oracles/outside_programs.h"
#include "os/os.h"
#include "rigs/pe_play_harness.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr u32 kPoolBuffers = 160;
constexpr u32 kBufferBytes = 49152;
constexpr i32 kHighRateDepth = 135;
constexpr i32 kSecondInputDepth = 8;
constexpr u64 kSourcePacket = 192;
constexpr u32 kNormalRate = 1000;
// Far beyond what a clip of the rec tree needs, before a play counts as lost.
constexpr auto kClipEnd = std::chrono::seconds(60);

std::string Fixtures() { return METANAV_FIXTURES_DIR; }

// A play item of the rec tree: its clip and IN/OUT window from the listing.
struct Clip {
    std::string name;
    u32 number = 0;
    u32 in = 0, out = 0;
    u8 stc = 0;
    std::string file;
};

Clip ItemOf(const std::string& playlist) {
    const bdav_layout::Layout rec = bdav_layout::Listing(Fixtures(), "rec");
    const bdav_layout::Record item = rec.One("item", {"0", playlist, "0"});
    Clip c;
    c.name = item.S("clip");
    c.number = static_cast<u32>(std::stoul(c.name));
    c.in = static_cast<u32>(item.U("in"));
    c.out = static_cast<u32>(item.U("out"));
    c.stc = static_cast<u8>(item.U("stc"));
    c.file = bdav_layout::TreePath(Fixtures(), "rec") + "/BDAV/STREAM/" + c.name + ".m2ts";
    return c;
}

// The BDAV consumer's setup: the recorder stream type, the main input and
// the auxiliary audio's, MPEG-2 video, and the normal rate set once running.
benchdrive::EngineInput BdavEngineInput() {
    return benchdrive::EngineInput({PE_ISTREAMCTRL_STREAM_TYPE_BDAV, "BDAV", {kHighRateDepth, kSecondInputDepth},
                                    PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2, PE_ISTREAMCTRL_AUDIO_TYPE_AC3, kNormalRate});
}

// The drive on a tree of the writer's, the clip database made; what went
// wrong, or empty.
struct Run {
    fs::path dir;
    LOADER_HANDLE drive = nullptr;
    bool database = false;

    std::string Up(const std::string& name, const std::string& tree) {
        if (std::string why =
                benchdrive::StartRun(name, bdav_layout::TreePath(Fixtures(), tree), dir, &drive);
            !why.empty())
            return why;
        if (BDAVClpiDBManagerCreate() != 0) return "no clip database";
        database = true;
        return {};
    }
    void Down() {
        if (database) (void)BDAVClpiDBManagerDelete();
        benchdrive::EndRun(drive, dir);
    }
};

// The clip loaded and its window set; the window's bytes, or what went wrong.
std::string Window(const Clip& clip, u64& first, u64& last) {
    if (BDAVClpiDBManagerLoadClip(0, clip.number) != 0) return "clip " + clip.name + " did not load";
    BDAV_ClpInfo info;
    if (info.Load(0, clip.number) != 0 || info.SetInOut(clip.stc, clip.in, clip.out) != 0)
        return "clip " + clip.name + " refuses its window";
    first = u64{info.GetSPNStart()} * kSourcePacket;
    last = u64{info.GetSPNEnd()} * kSourcePacket;
    return {};
}

_tagDR_PARAMS_BDAV PlayOf(const Clip& clip) {
    _tagDR_PARAMS_BDAV p{};
    p.connection = 1;
    p.clipName = clip.name.c_str();
    p.inTime = clip.in;
    p.outTime = clip.out;
    p.stcId = clip.stc;
    return p;
}

// dd's bytes per second over the window of the clip's file.
double DdRate(const Clip& clip, u64 first, u64 last) {
    const double seconds = outside::BestSeconds(
        "dd if='" + clip.file + "' of=/dev/null bs=49152 iflag=skip_bytes,count_bytes skip=" +
        std::to_string(first) + " count=" + std::to_string(last - first) + " 2>/dev/null");
    return benchpair::Rate(static_cast<double>(last - first), seconds);
}

void BM_BdavPrefetchClip(benchmark::State& state) {
    const Clip clip = ItemOf("00005.rpls");
    Run run;
    benchdrive::Reader reader;
    u64 first = 0, last = 0;
    std::string why = run.Up("bdav-prefetch-bench", "rec");
    if (why.empty()) why = Window(clip, first, last);
    if (why.empty())
        why = reader.Up(run.drive, {DR_DISK_TYPE_BDAV, "BDAV", kPoolBuffers, kBufferBytes, kHighRateDepth});
    const u64 before = reader.drain.bytes;
    double seconds = 0;
    for (auto _ : state) {
        if (!why.empty()) break;
        _tagDR_PARAMS_BDAV p = PlayOf(clip);
        double one = 0;
        why = reader.PlayToEnd(&p, "clip", &one);
        seconds += one;
    }
    const u64 bytes = reader.drain.bytes - before;
    reader.Down();
    run.Down();
    if (!why.empty()) return benchlog::Fail(state, why);

    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    const double perRun = static_cast<double>(bytes) / static_cast<double>(state.iterations());
    state.counters["bytes_per_clip"] = perRun;
    // Above 1: the prefetcher delivers the range faster than dd reads it.
    benchpair::PrintPair(state, "prefetch", "dd", benchpair::Rate(static_cast<double>(bytes), seconds),
                         DdRate(clip, first, last));
}

// One play of the item, until the consumer raised its end of stream.
bool PlayThroughConsumer(benchdrive::Reader& reader, benchdrive::EngineInput& engine, const Clip& clip) {
    const u32 ends = engine.ends;
    _tagDR_PARAMS_BDAV p = PlayOf(clip);
    if (DRPlay(reader.dr, &p, nullptr) != 0) return false;
    const auto deadline = Clock::now() + kClipEnd;
    while (engine.ends == ends) {
        if (Clock::now() > deadline) return false;
        // Looks once a millisecond: finer, the looks took the cores the
        // engine is measured on.
        OS_TaskDelayMsec(1);
    }
    return true;
}

void BM_BdavConsumerClip(benchmark::State& state) {
    const Clip clip = ItemOf("00001.rpls");
    const bdav_layout::Layout rec = bdav_layout::Listing(Fixtures(), "rec");
    const auto video = static_cast<u32>(rec.One("stream", {"0", clip.name, "0", "0"}).U("pid"));
    const auto audio = static_cast<u32>(rec.One("stream", {"0", clip.name, "0", "1"}).U("pid"));
    Run run;
    benchdrive::EngineInput engine = BdavEngineInput();
    benchdrive::Reader reader;
    u64 first = 0, last = 0;
    std::string why = run.Up("bdav-consumer-bench", "rec");
    if (why.empty()) why = Window(clip, first, last);
    if (why.empty()) why = engine.Create();
    if (why.empty()) {
        benchdrive::ReaderSetup setup{DR_DISK_TYPE_BDAV, "BDAV"};
        setup.input = engine.Input();
        why = reader.Up(run.drive, setup);
    }
    if (why.empty()) why = engine.Run(video, audio);
    const u64 before = benchdrive::EngineInput::PlayedBytes();
    double seconds = 0;
    for (auto _ : state) {
        if (!why.empty()) break;
        const auto t0 = Clock::now();
        if (!PlayThroughConsumer(reader, engine, clip))
            why = "the clip's end of stream did not reach the consumer";
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    const u64 bytes = benchdrive::EngineInput::PlayedBytes() - before;
    if (reader.dr) (void)DRStop(reader.dr);
    engine.Stop();
    reader.Down();
    engine.Destroy();
    run.Down();
    if (!why.empty()) return benchlog::Fail(state, why);

    if (const std::string missing = outside::Missing("ffmpeg"); !missing.empty())
        return benchlog::Fail(state, missing);
    std::string said;
    const double ffmpegSeconds = outside::BestSeconds(
        "ffmpeg -v error -nostdin -i '" + clip.file + "' -map 0 -c copy -f null - 2>&1", &said);
    if (ffmpegSeconds <= 0) return benchlog::Fail(state, "ffmpeg failed on " + clip.file + ": " + said);
    std::error_code ec;
    const double ffmpeg = benchpair::Rate(static_cast<double>(fs::file_size(clip.file, ec)), ffmpegSeconds);

    const double rate = benchpair::Rate(static_cast<double>(bytes), seconds);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["consumer_bytes_per_second"] = rate;
    // Above 1: prefetcher and consumer play the item faster than ffmpeg
    // copies the clip, or than dd reads its range.
    benchpair::PrintPair(state, "consumer", "ffmpeg", rate, ffmpeg);
    benchpair::PrintPair(state, "consumer", "dd", rate, DdRate(clip, first, last));
}
// The engine makes the payload pool and takes it down with it; the reader
// alone then makes its own, which stays for the program's end. So the
// consumer's run comes first.
BENCHMARK(BM_BdavConsumerClip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_BdavPrefetchClip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The two-hour clip of big: the first clip of its BDAV2 directory.
constexpr u8 kTwoHourDirectory = 2;
constexpr u32 kTwoHourClip = 1;

void BM_BdavTwoHourClipLoad(benchmark::State& state) {
    Run run;
    std::string why = run.Up("bdav-two-hour-bench", "big");
    for (auto _ : state) {
        if (!why.empty()) break;
        if (BDAVClpiDBManagerLoadClip(kTwoHourDirectory, kTwoHourClip) != 0)
            why = "the two-hour clip did not load";
        state.PauseTiming();
        if (BDAVClpiDBManagerReset() != 0) why = "the clip database did not empty";
        state.ResumeTiming();
    }
    run.Down();
    if (!why.empty()) return benchlog::Fail(state, why);
    state.counters["loads_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BdavTwoHourClipLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BdavTwoHourSearchEPforPTS(benchmark::State& state) {
    const bdav_layout::Layout big = bdav_layout::Listing(Fixtures(), "big");
    const bdav_layout::Record stc = big.One("stc", {"2", "00001", "0", "0"});
    const auto start = static_cast<u32>(stc.U("start")), end = static_cast<u32>(stc.U("end"));
    Run run;
    BDAV_ClpInfo info;
    std::string why = run.Up("bdav-two-hour-bench", "big");
    if (why.empty() && (BDAVClpiDBManagerLoadClip(kTwoHourDirectory, kTwoHourClip) != 0 ||
                        info.Load(kTwoHourDirectory, kTwoHourClip) != 0 || info.SetInOut(0, start, end) != 0))
        why = "the two-hour clip did not load or refused its window";
    // Steps coprime with the entry spacing, so the searches land all over the map.
    constexpr u32 kStep = 1'000'003;
    u32 t = start;
    u64 searches = 0;
    for (auto _ : state) {
        if (!why.empty()) break;
        int atEnd = 0;
        unsigned int stream = 0, coarse = 0, fine = 0, spn = 0;
        if (info.SearchEPforPTS(t, 0, atEnd, stream, coarse, fine, spn) != 0) {
            why = "SearchEPforPTS failed at " + std::to_string(t);
            break;
        }
        benchmark::DoNotOptimize(spn);
        t = start + (t - start + kStep) % (end - start);
        ++searches;
    }
    run.Down();
    if (!why.empty()) return benchlog::Fail(state, why);
    state.counters["searches_per_second"] =
        benchmark::Counter(static_cast<double>(searches), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BdavTwoHourSearchEPforPTS);

}  // namespace

int main(int argc, char** argv) {
    benchlog::LogTail tail;
    benchlog::InstalledTail() = &tail;
    benchdrive::RunBenchmarks(argc, argv, "bdav_prefetch_bench");
    return benchlog::Finish("bdav_prefetch_bench");
}
