// A DVD-VR thumbnail from request to answer on the real clock, twice:
//   BM_ThumbnailRequestToAnswer: the DVD-VR consumer running on the stand-in
//     platform opens its capture for a 160 x 90 picture, is fed the ntsc
//     disc's first VOBU up to the end of its first reference picture as the
//     reader delivers a thumbnail range, gathers, checks and decodes it
//     through the graphics library, and answers; the close that follows is
//     timed with it. Beside it ffmpeg decoding and scaling the same I-frame
//     (`ffmpeg -ss 0 -i VR_MOVIE.VRO -frames:v 1 -s 160x90`).
//   BM_ThumbnailThroughTheNavigator: program 1's thumbnail asked for through
//     the application interface of the whole navigator on the real reader
//     and engine (the scenarios' rig, the navigator stopped), from the
//     request to the host's status event 77, the cancel timed with it.
//     Beside it ffmpeg on the VOBU that the thumbnail point names
//     (`ffmpeg -ss T -i VR_MOVIE.VRO -frames:v 1 -s 160x90`, T that VOBU's
//     start).
// Both ratios are printed, never asserted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "bench_log.h"
#include "bench_main.h"
#include "bench_pair.h"
#include "core/vrm/vrm_app.h"
#include "core/vrm/vrm_app_thumbnail.h"
#include "doubles/nav_engine_calls_impl.h"
#include "fixtures/dvdvr_thumbnail.h"
#include "oracles/outside_programs.h"
#include "unit/pe/pe_consumer_dvd/consumer/dvd_consumer_rig.h"
#include "vrm_nav_rig.h"

namespace {

using benchlog::Fail;

constexpr u32 kSector = 2048;
constexpr int kFirstPictureSectors = 14;  // the first VOBU's first reference picture ends at sector 13
constexpr u16 kWidth = 160, kHeight = 90;

std::string Movie() { return std::string(METANAV_FIXTURES_DIR) + "/dvdvr/ntsc/DVD_RTAV/VR_MOVIE.VRO"; }

std::vector<std::vector<u8>> FirstPictureSectors() {
    std::ifstream in(Movie(), std::ios::binary);
    std::vector<std::vector<u8>> sectors;
    for (int i = 0; i < kFirstPictureSectors && in; ++i) {
        std::vector<u8> s(kSector);
        in.read(reinterpret_cast<char*>(s.data()), kSector);
        if (in.gcount() == kSector) sectors.push_back(std::move(s));
    }
    return sectors;
}

size_t Answers(const dvdrig::DvdConsumerRig& rig) {
    size_t n = 0;
    for (const auto& r : rig.fixture->events.All())
        n += r.event == PE_EVENT_THUMBNAIL_DONE || r.event == PE_EVENT_THUMBNAIL_FAILED;
    return n;
}

void BM_ThumbnailRequestToAnswer(benchmark::State& state) {
    const std::vector<std::vector<u8>> sectors = FirstPictureSectors();
    if (sectors.size() != kFirstPictureSectors) return Fail(state, "no " + Movie() + ": build the target fixtures");
    if (const std::string missing = outside::Missing("ffmpeg"); !missing.empty()) return Fail(state, missing);
    std::string said;
    const double ffmpegSeconds = outside::BestSeconds("ffmpeg -v error -nostdin -ss 0 -i '" + Movie() +
                                                          "' -frames:v 1 -s 160x90 -f rawvideo -y /dev/null 2>&1",
                                                      &said);
    if (ffmpegSeconds <= 0) return Fail(state, "ffmpeg failed: " + said);

    pDfb = bdvd_dfb_ext_open(256);
    if (!pDfb) return Fail(state, "no DirectFB");
    double seconds = 0;
    bool decoded = true;
    {
        dvdrig::DvdConsumerRig rig({.family = dvdrig::Family::Vrm});
        cPEConsumer_VRM& vrm = *rig.vrm;
        if (vrm.Run() != PE_SUCCESS) return Fail(state, "the consumer did not run");
        std::vector<u32> picture(size_t{kWidth} * kHeight);
        _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE image{picture.data(), static_cast<u32>(picture.size() * 4), kWidth,
                                                 kHeight};
        int context = 0;
        for (auto _ : state) {
            const size_t before = Answers(rig);
            const auto t0 = std::chrono::steady_clock::now();
            (void)vrm.OpenCaptureVideoPS(0xE0, -1, PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2, &image);
            rig.SendMarker(true, false, &context);
            for (const auto& s : sectors) rig.SendData(s);
            rig.SendMarker(false, true, &context);
            while (Answers(rig) == before) OS_TaskDelayMsec(1);
            (void)vrm.CloseCaptureVideoPS();
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            state.SetIterationTime(s);
            seconds += s;
            decoded = decoded && rig.fixture->events.All()[before].event == PE_EVENT_THUMBNAIL_DONE;
            while (Answers(rig) < before + 2) OS_TaskDelayMsec(1);  // the close's own answer
        }
    }
    bdvd_dfb_ext_close();
    pDfb = nullptr;
    if (!decoded) return Fail(state, "a picture did not decode");
    const double n = static_cast<double>(state.iterations());
    state.counters["request_to_answer_ms"] = seconds / n * 1000;
    state.counters["ffmpeg_ms"] = ffmpegSeconds * 1000;
    // Above 1: the engine answers sooner than ffmpeg starts, decodes and scales.
    state.counters["thumbnail_vs_ffmpeg"] = benchpair::Ratio(ffmpegSeconds, seconds / n);
}

BENCHMARK(BM_ThumbnailRequestToAnswer)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// ntsc.desc: program 1's thumbnail pointer, cell 1 at 2 s.
const dvdvr_thumbnail::Point kProgram1{"P", 1, 1, 2.0};

// The scenarios' whole navigator, set up and taken down outside a test.
class NavigatorRig : public vrmnav::VrmNavRig {
public:
    void TestBody() override {}
    bool Up() {
        SetUp();
        return !HasFailure();
    }
    void Down() { TearDown(); }
    using VrmNavRig::HostEvents;
};

// Seconds from VR_MOVIE.VRO's first picture to the start of the VOBU that
// holds the point's picture; the point must lie in the file's first VOB, where
// the file's times are the VOB's.
double VobuStartSeconds(const dvdvr_layout::Layout& layout, const dvdvr_thumbnail::Point& point) {
    const dvdvr_layout::Vobu found = dvdvr_thumbnail::VobuOf(layout, point);
    if (found.vob != 1) throw std::runtime_error("the thumbnail point is not in the first VOB");
    u64 fields = 0;
    for (const dvdvr_layout::Vobu& v : layout.vobusOf(found.vob)) {
        if (v.sector == found.sector) break;
        fields += v.fields;
    }
    return static_cast<double>(fields) / layout.fieldsPerSecond;
}

void BM_ThumbnailThroughTheNavigator(benchmark::State& state) {
    if (const std::string missing = outside::Missing("ffmpeg"); !missing.empty()) return Fail(state, missing);
    double seek = 0;
    try {
        seek = VobuStartSeconds(dvdvr_layout::Read("ntsc"), kProgram1);
    } catch (const std::exception& e) {
        return Fail(state, std::string(e.what()) + ": build the target fixtures");
    }
    std::string said;
    const double ffmpegSeconds =
        outside::BestSeconds("ffmpeg -v error -nostdin -ss " + std::to_string(seek) + " -i '" + Movie() +
                                 "' -frames:v 1 -s 160x90 -f rawvideo -y /dev/null 2>&1",
                             &said);
    if (ffmpegSeconds <= 0) return Fail(state, "ffmpeg failed: " + said);

    NavigatorRig rig;
    if (!rig.Up()) {
        rig.Down();
        return Fail(state, "the navigator did not start on the ntsc disc");
    }
    std::vector<u32> picture(size_t{kWidth} * kHeight);
    int context = 0;
    const auto answered = [&](size_t from) {
        for (const vrmnav::HostEvent& e : rig.HostEvents(from))
            if ((e.type == USR_EVENT_THUMBNAIL_READY || e.type == USR_EVENT_THUMBNAIL_FAILED) &&
                e.p3 == reinterpret_cast<uintptr_t>(&context))
                return e.type;
        return 0u;
    };
    double seconds = 0;
    std::string why;
    for (auto _ : state) {
        const size_t from = rig.HostEvents().size();
        const auto t0 = std::chrono::steady_clock::now();
        if (VrmAppRequestProgramThumbnail(kProgram1.number, picture.data(),
                                          static_cast<u32>(picture.size() * 4), kWidth, kHeight,
                                          &context) != 0) {
            why = "the request was refused";
            break;
        }
        if (!WaitUntil([&] { return answered(from) != 0; }, 10000)) {
            why = "no answer within 10 s";
            break;
        }
        (void)VrmAppCancelThumbnail();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        seconds += s;
        if (answered(from) != USR_EVENT_THUMBNAIL_READY) {
            why = "a thumbnail failed";
            break;
        }
    }
    rig.Down();
    if (!why.empty()) return Fail(state, why);
    const double n = static_cast<double>(state.iterations());
    state.counters["request_to_answer_ms"] = seconds / n * 1000;
    state.counters["ffmpeg_ms"] = ffmpegSeconds * 1000;
    // Above 1: the navigator answers sooner than ffmpeg seeks, decodes and scales.
    state.counters["thumbnail_vs_ffmpeg"] = benchpair::Ratio(ffmpegSeconds, seconds / n);
}

BENCHMARK(BM_ThumbnailThroughTheNavigator)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchlog::LogTail log;
    benchlog::InstalledTail() = &log;
    benchdrive::RunBenchmarks(argc, argv, "vrm_thumbnail_bench");
    return benchlog::Finish("vrm_thumbnail_bench");
}
