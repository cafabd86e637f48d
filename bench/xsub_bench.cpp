// XSUB bitmap packets decoded and drawn per second: the fixtures' xsub.avi
// (eight real DXSB packets on a 720 x 576 video, played 25 times over with
// their time texts moved on by the track's length each time, 200 packets)
// through the DivX subtitle decoder and through the container-subtitle
// manager's XSUB plug-in, each onto the 1920 x 1080 sub-picture layer of
// DirectFB's dummy system. The peer, timed in the same run, is ffmpeg's xsub
// decoder drawing the same AVI over a blank picture (its overlay). This
// thread stands in for the decoder's and the manager's tasks, so that no
// wait of theirs (the decoder's 5 ms tick, the manager's pass) is timed: the
// decoder in immediate mode gets each packet, a tick that parses it and a
// tick that draws it; the manager gets each packet as PES and a pass at its
// middle. Real clock; the ratios are printed, never asserted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "decoder/bdvd_graphics.h"
#include "dst/dst_internal.h"
#include "fixtures/xsub_packet_writer.h"
#include "mst/mst.h"
#include "mst/mst_app.h"
#include "mst/mst_xsub.h"
#include "mst_track_run.h"
#include "oracles/ffmpeg_xsub_oracle.h"
#include "oracles/ffprobe_text_packets.h"
#include "oracles/outside_programs.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"

namespace {

constexpr u32 kRounds = 25;
constexpr u32 kVideoWidth = 720, kVideoHeight = 576;
// The subtitle track's PES id as the stand-in repackager gives it (stream 2).
constexpr u8 kStreamId = 0xD2;

struct Track : mstbench::TrackPes {
    std::vector<std::vector<u8>> packets;
    double ffmpegPacketsPerSecond = 0;
    std::string error;
};

Track MakeTrack() {
    Track t;
    const std::string path = std::string(METANAV_FIXTURES_DIR) + "/subtitles/xsub.avi";
    for (const char* p : {"ffprobe", "ffmpeg"})
        if (const std::string missing = outside::Missing(p); !missing.empty()) {
            t.error = missing;
            return t;
        }
    ffxsub::Track track;
    try {
        track = ffxsub::ReadTrack(path);
    } catch (const std::exception& e) {
        t.error = e.what();
        return t;
    }
    if (track.packets.empty() || track.shown.size() != track.packets.size()) {
        t.error = "ffprobe found no XSUB packets in " + path + " (build the fixtures target)";
        return t;
    }
    i64 last = 0;
    for (const ffxsub::Shown& s : track.shown) last = std::max(last, s.endMs);
    const i64 round = (last / 1000 + 1) * 1000;
    for (u32 r = 0; r < kRounds; ++r)
        for (size_t i = 0; i < track.packets.size(); ++i) {
            std::vector<u8> bytes = track.packets[i].data;
            const i64 start = track.shown[i].startMs + r * round, end = track.shown[i].endMs + r * round;
            const std::string text = xsub::DurationText(static_cast<u32>(start), static_cast<u32>(end));
            std::memcpy(bytes.data(), text.data(), text.size());
            const std::vector<u8> pes = ffmedia::TextPes(kStreamId, start, bytes);
            t.pes.insert(t.pes.end(), pes.begin(), pes.end());
            t.ends.push_back(t.pes.size());
            t.middles.push_back(static_cast<u32>((start + end) * 45 / 2));
            t.packets.push_back(std::move(bytes));
        }
    std::string said;
    const double s = outside::BestSeconds(
        "ffmpeg -v error -nostdin -i '" + path + "' -filter_complex \"color=black:s=720x576:d=" +
            std::to_string(round / 1000) + "[b];[b][0:s]overlay\" -f null - 2>&1",
        &said);
    if (s <= 0)
        t.error = "ffmpeg's overlay of " + path + " failed: " + said;
    else
        t.ffmpegPacketsPerSecond = static_cast<double>(track.packets.size()) / s;
    return t;
}

Track& TheTrack() {
    static Track t = MakeTrack();
    return t;
}

// DirectFB with the sub-picture layer as stream control brings it up.
std::string OpenLayer() {
    if (!pDfb) pDfb = bdvd_dfb_ext_open(256);
    if (pDfb && !dfb_spu_graphics_layer)
        dfb_spu_graphics_layer = bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_subpicture);
    return dfb_spu_graphics_layer ? "" : "no sub-picture layer";
}

int Stc(void*, u32* stc) {
    *stc = 0x7FFFFFFF;
    return 0;
}

void Report(benchmark::State& state, const char* what, u64 packets, u64 drawn, double seconds,
            const Track& t) {
    const double rate = seconds > 0 ? static_cast<double>(packets) / seconds : 0;
    const double ratio = t.ffmpegPacketsPerSecond > 0 ? rate / t.ffmpegPacketsPerSecond : 0;
    state.counters["packets_drawn"] = static_cast<double>(drawn) / static_cast<double>(state.iterations());
    state.counters["packets_per_second"] = rate;
    state.counters["ffmpeg_packets_per_second"] = t.ffmpegPacketsPerSecond;
    // Above 1: the packets go through faster than ffmpeg decodes and overlays them.
    state.counters["vs_ffmpeg"] = ratio;
    std::printf("%s: %.0f packets/s, ffmpeg %.1f packets/s (ratio %.2f), %zu packets, %.0f drawn\n", what,
                rate, t.ffmpegPacketsPerSecond, ratio, t.packets.size(),
                static_cast<double>(drawn) / static_cast<double>(state.iterations()));
}

// The decoder's parse and draw of every packet, in immediate mode.
void BM_Dst(benchmark::State& state) {
    Track& t = TheTrack();
    const std::string layer = OpenLayer();
    if (!t.error.empty() || !layer.empty()) {
        state.SkipWithError((t.error.empty() ? layer : t.error).c_str());
        return;
    }
    if (DSTRenderInit() != DST_SUCCESS) {
        state.SkipWithError("the decoder's renderer was not set up");
        return;
    }
    // The context holds the 40-slot ring: 10 MiB, zeroed as the decoder makes it.
    std::unique_ptr<DST_CONTEXT, decltype(&std::free)> ctx(
        static_cast<DST_CONTEXT*>(std::calloc(1, sizeof(DST_CONTEXT))), &std::free);
    ctx->marker = DST_MARKER;
    ctx->state = DST_STATE_CLOSED;
    DST_OPEN_SETTINGS settings{1, 1, &Stc, nullptr, 0, kVideoWidth, kVideoHeight};
    if (DSTProcessEvent(ctx.get(), DST_EVENT_OPEN, reinterpret_cast<uintptr_t>(&settings), 0) !=
        DST_SUCCESS) {
        state.SkipWithError("the decoder did not open");
        (void)DSTRenderUninit();
        return;
    }
    u64 packets = 0, drawn = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (const std::vector<u8>& p : t.packets) {
            DST_CDB_DATA data{p.data(), static_cast<u32>(p.size())};
            (void)DSTProcessEvent(ctx.get(), DST_EVENT_ADD_DATA, reinterpret_cast<uintptr_t>(&data), 0);
            (void)DSTProcessEvent(ctx.get(), DST_EVENT_TICK, 0, 0);
            const bool parsed = ctx->decode.tickState == DST_TICK_WAIT_START;
            (void)DSTProcessEvent(ctx.get(), DST_EVENT_TICK, 0, 0);
            if (parsed && ctx->decode.tickState == DST_TICK_IDLE) ++drawn;
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        seconds += s;
        packets += t.packets.size();
    }
    (void)DSTProcessEvent(ctx.get(), DST_EVENT_CLOSE, 0, 0);
    (void)DSTRenderUninit();
    if (drawn == 0) {
        state.SkipWithError("no packet was drawn");
        return;
    }
    Report(state, "DivX subtitle decoder", packets, drawn, seconds, t);
}
BENCHMARK(BM_Dst)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The manager's framing, the plug-in's parse and render, and the manager's blit.
void BM_MstPlugin(benchmark::State& state) {
    Track& t = TheTrack();
    const std::string layer = OpenLayer();
    if (!t.error.empty() || !layer.empty()) {
        state.SkipWithError((t.error.empty() ? layer : t.error).c_str());
        return;
    }
    void* made = nullptr;
    if (MSTCreate(&made, 1920, 1080, pDfb) != MST_STATUS_OK) {
        state.SkipWithError("the manager was not made");
        return;
    }
    auto* m = static_cast<MST_DECODE_MANAGER*>(made);
    u64 packets = 0, shown = 0;
    double seconds = 0;
    for (auto _ : state) {
        _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES a{};
        a.subtitleType = kMstXsubWithoutAlpha;
        a.subtitleValueA = kVideoWidth;
        a.subtitleValueB = kVideoHeight;
        u64 once = 0;
        const double s = mstbench::RunTrack(m, t, kStreamId, a, &once);
        shown += once;
        if (s < 0) {
            state.SkipWithError("the track did not go through the manager");
            (void)MSTDelete(m);
            return;
        }
        state.SetIterationTime(s);
        seconds += s;
        packets += t.middles.size();
    }
    (void)MSTDelete(m);
    if (shown == 0) {
        state.SkipWithError("no packet of the track was shown");
        return;
    }
    Report(state, "container-subtitle manager, XSUB plug-in", packets, shown, seconds, t);
}
BENCHMARK(BM_MstPlugin)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    OS_SetClock(OS_CLOCK_REAL);
    OS_ThreadAttach("xsub_bench");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
