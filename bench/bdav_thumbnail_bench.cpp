// A BDAV frame capture from request to answer on the real clock: the BDAV
// manager on the rec tree (the scenario tests' rig: real reader, consumer and
// stand-in decoder) is asked for a 160 x 90 thumbnail at the first mark of
// 00002.vpls; the capture stops playback, plays a fifteenth of a second of
// clip 01001 with the frame capture open, and the listener hears the answer.
// Beside it, in the same run, ffmpeg decoding and scaling the frame at the
// same time (`ffmpeg -ss T -i 01001.m2ts -frames:v 1 -s 160x90`). The ratio
// is printed, never asserted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bdav_nav_rig.h"
#include "bench_log.h"
#include "bench_main.h"
#include "bench_pair.h"
#include "core/bdav/playback/bdav_thumbnail.h"
#include "oracles/outside_programs.h"

namespace {

using benchlog::Fail;

constexpr u16 kWidth = 160, kHeight = 90;
constexpr u32 kTicksPerSecond = 45000;

// The rig outside a test: set up and torn down around the benchmark.
class CaptureRig : public bdavnav::BdavNavRig {
public:
    void TestBody() override {}
    using BdavNavRig::Process;
    using BdavNavRig::SetUp;
    using BdavNavRig::TearDown;
    using BdavNavRig::listener_;
};

void BM_CaptureRequestToAnswer(benchmark::State& state) {
    const std::string clip = bdav_layout::TreePath(METANAV_FIXTURES_DIR, "rec") + "/BDAV/STREAM/01001.m2ts";
    if (std::FILE* f = std::fopen(clip.c_str(), "rb")) std::fclose(f);
    else return Fail(state, "no " + clip + ": build the target fixtures");
    if (const std::string missing = outside::Missing("ffmpeg"); !missing.empty()) return Fail(state, missing);

    CaptureRig rig;
    rig.SetUp();
    if (::testing::Test::HasFailure()) return Fail(state, "the rig did not come up");
    void* handle = nullptr;
    tagBDAV_PLS_PLAYLIST* playlist = nullptr;
    tagBDAV_PLS_PLAYLIST_MARK_TABLE* marks = nullptr;
    if (BDAVPlaylistDBLoad(0, "00002.vpls", &handle) != 0 || BDAVPlaylistDBGetPlaylist(handle, &playlist) != 0 ||
        BDAVPlaylistDBGetPlaylistMarkTable(handle, &marks) != 0 || marks->number_of_marks == 0) {
        rig.TearDown();
        return Fail(state, "00002.vpls has no marks");
    }
    const tagBDAV_PLS_PLAYLIST_MARK& mark = marks->marks[0];
    const double at = static_cast<double>(mark.time_stamp - playlist->play_items[mark.play_item].IN_time) /
                      kTicksPerSecond;

    std::string said;
    const double ffmpegSeconds =
        outside::BestSeconds("ffmpeg -v error -nostdin -ss " + std::to_string(at) + " -i '" + clip +
                                 "' -frames:v 1 -s 160x90 -f rawvideo -y /dev/null 2>&1",
                             &said);

    std::vector<u32> pixels(size_t{kWidth} * kHeight);
    const tag_ZEBU_THUMBNAIL_INFO description{
        ZEBU_THUMBNAIL_MARK, pixels.data(), static_cast<u32>(pixels.size() * 4), kWidth, 0, kHeight, 0, {}};
    double seconds = 0;
    bool captured = true;
    for (auto _ : state) {
        const size_t before = rig.listener_.Thumbnails().size();
        const auto t0 = std::chrono::steady_clock::now();
        (void)rig.Process(new BDAVPlayThumbnailCommand(reinterpret_cast<uintptr_t>(&pixels), playlist, 0, &mark,
                                                       description, ZEBU_THUMBNAIL_MARK, 0),
                          false);
        if (!WaitUntil([&] { return rig.listener_.Thumbnails().size() > before; }, 30000)) {
            captured = false;
            break;
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        seconds += s;
        captured = captured && rig.listener_.Thumbnails().back().event == kBDAVThumbnailDone;
        (void)rig.Process(new BDAVCancelThumbnailCommand);
    }
    BDAVPlaylistDBUnload(handle);
    rig.TearDown();
    if (!captured) return Fail(state, "a capture was not answered with its picture");
    if (ffmpegSeconds <= 0) return Fail(state, "ffmpeg failed: " + said);
    const double n = static_cast<double>(state.iterations());
    state.counters["request_to_answer_ms"] = seconds / n * 1000;
    state.counters["ffmpeg_ms"] = ffmpegSeconds * 1000;
    // Above 1: the engine answers sooner than ffmpeg starts, seeks, decodes and scales.
    state.counters["capture_vs_ffmpeg"] = benchpair::Ratio(ffmpegSeconds, seconds / n);
}

BENCHMARK(BM_CaptureRequestToAnswer)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchlog::LogTail log;
    benchlog::InstalledTail() = &log;
    benchdrive::RunBenchmarks(argc, argv, "bdav_thumbnail_bench");
    return benchlog::Finish("bdav_thumbnail_bench");
}
