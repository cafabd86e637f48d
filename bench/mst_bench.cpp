// Text cues shown per second: the 2,000-cue track of the fixtures'
// long.mkv (SRT through the UTF-8 plug-in, ASS through the SSA/ASS one) as
// the stand-in repackager hands it out, PES packets of text records, given
// to the container-subtitle manager and framed, parsed, drawn and put on
// the sub-picture layer of DirectFB's dummy system, against libass drawing
// the same track (ffmpeg's subtitles filter over a blank 1080p picture, one
// frame a second) timed in the same run. This thread stands in for the
// manager's task, one pass at each cue's middle, so that no wait of the
// task is timed. Real clock; the ratio is printed, never asserted.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "decoder/bdvd_graphics.h"
#include "decoder/graphics_dfb_map.h"
#include "mst/mst.h"
#include "mst/mst_app.h"
#include "mst_track_run.h"
#include "oracles/ffprobe_text_packets.h"
#include "oracles/outside_programs.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"

namespace {

// fonts-dejavu-core; the platform's root is not set, so the path is used as it stands.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr u8 kStreamId = 0xBD;

struct Track : mstbench::TrackPes {
    double libassCuesPerSecond = 0;
    std::string error;
};

// `index`: ffprobe's stream index, which is also the subtitle filter's (the
// file holds no other streams).
Track MakeTrack(int index) {
    Track t;
    const std::string path = std::string(METANAV_FIXTURES_DIR) + "/subtitles/long.mkv";
    for (const char* p : {"ffprobe", "ffmpeg"})
        if (const std::string missing = outside::Missing(p); !missing.empty()) {
            t.error = missing;
            return t;
        }
    const ffmedia::TextTrack track = ffmedia::ProbeTextTrack(path, index);
    if (track.packets.empty()) {
        t.error = "ffprobe found no text packets of stream " + std::to_string(index) + " in " + path +
                  " (build the fixtures target)";
        return t;
    }
    i64 last = 0;
    for (const ffmedia::TextPacket& p : track.packets) {
        const std::vector<u8> pes = ffmedia::TextPes(kStreamId, p.ptsMs, ffmedia::TextPayload(track, p));
        t.pes.insert(t.pes.end(), pes.begin(), pes.end());
        t.ends.push_back(t.pes.size());
        t.middles.push_back(static_cast<u32>((p.ptsMs * 2 + p.durationMs) * 45 / 2));
        last = std::max<i64>(last, p.ptsMs + p.durationMs);
    }
    const long seconds = static_cast<long>(std::ceil(static_cast<double>(last) / 1000)) + 1;
    std::string said;
    const double s = outside::BestSeconds(
        "ffmpeg -v error -nostdin -f lavfi -i color=black:s=1920x1080:r=1:d=" + std::to_string(seconds) +
            " -vf subtitles='" + path + "':si=" + std::to_string(index) + " -f null - 2>&1",
        &said);
    if (s <= 0)
        t.error = "ffmpeg's subtitles filter failed on " + path + ": " + said;
    else
        t.libassCuesPerSecond = static_cast<double>(track.packets.size()) / s;
    return t;
}

Track& TheTrack(int index) {
    static Track tracks[2] = {MakeTrack(0), MakeTrack(1)};
    return tracks[index];
}

// DirectFB with the sub-picture layer as stream control brings it up, a
// font from its file, and a manager on them.
struct World {
    MST_DECODE_MANAGER* manager = nullptr;
    std::string error;
    World() {
        pDfb = bdvd_dfb_ext_open(256);
        dfb_spu_graphics_layer = pDfb ? bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_subpicture) : nullptr;
        if (!dfb_spu_graphics_layer || !std::ifstream(kFont)) {
            error = std::string("no sub-picture layer, or no font at ") + kFont + " (fonts-dejavu-core)";
            return;
        }
        PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES a{};
        a.count = 1;
        PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES& e = a.fonts[0];
        dfbmap::FontDescriptionField d{};
        d.description.flags = static_cast<DFBFontDescriptionFlags>(DFDESC_HEIGHT);
        d.description.height = 40;
        std::memcpy(e.fontDescription, d.bytes, sizeof d.bytes);
        e.textColour[0] = e.boxColour[0] = 255;
        e.boxVerticalPadding = e.boxHorizontalPadding = 4;
        e.fontType = PE_ICONFIGURE_SUBTITLE_FONT_FILE;
        e.fontLocation = kFont;
        void* m = nullptr;
        if (MSTSetSubtitleRenderAttributes(nullptr, &a) != MST_STATUS_OK ||
            MSTCreate(&m, 1920, 1080, pDfb) != MST_STATUS_OK) {
            error = "the manager was not made";
            return;
        }
        manager = static_cast<MST_DECODE_MANAGER*>(m);
    }
};

World& TheWorld() {
    static World w;
    return w;
}

// Argument 0: the SRT track (UTF-8 plug-in), 1: the ASS track (SSA/ASS plug-in).
void BM_LongTrack(benchmark::State& state) {
    const int index = static_cast<int>(state.range(0));
    Track& t = TheTrack(index);
    World& w = TheWorld();
    if (!t.error.empty() || !w.error.empty()) {
        state.SkipWithError((t.error.empty() ? w.error : t.error).c_str());
        return;
    }
    u64 cues = 0, shownAll = 0;
    double seconds = 0;
    for (auto _ : state) {
        _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES a{};
        a.subtitleType = index == 0 ? 2 : 3;
        a.subtitleValueA = 1920;
        a.subtitleValueB = 1080;
        u64 shown = 0;
        const double s = mstbench::RunTrack(w.manager, t, kStreamId, a, &shown);
        if (s < 0) {
            state.SkipWithError("the track did not go through the manager");
            return;
        }
        state.SetIterationTime(s);
        seconds += s;
        cues += t.middles.size();
        shownAll += shown;
    }
    if (shownAll == 0) {
        state.SkipWithError("no cue of the track was shown");
        return;
    }
    const double rate = seconds > 0 ? static_cast<double>(cues) / seconds : 0;
    const double ratio = t.libassCuesPerSecond > 0 ? rate / t.libassCuesPerSecond : 0;
    state.counters["cues_shown"] = static_cast<double>(shownAll) / static_cast<double>(state.iterations());
    state.counters["cues_per_second"] = rate;
    state.counters["libass_cues_per_second"] = t.libassCuesPerSecond;
    // Above 1: the manager gets through the cues faster than libass draws them.
    state.counters["mst_vs_libass"] = ratio;
    std::printf(
        "%s track: manager %.0f cues/s, libass %.0f cues/s (ratio %.2f), %zu cues, %.0f shown, %zu bytes of "
        "PES\n",
        index == 0 ? "SRT" : "ASS", rate, t.libassCuesPerSecond, ratio, t.middles.size(),
        static_cast<double>(shownAll) / static_cast<double>(state.iterations()), t.pes.size());
}
BENCHMARK(BM_LongTrack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    OS_SetClock(OS_CLOCK_REAL);
    OS_ThreadAttach("mst_bench");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
