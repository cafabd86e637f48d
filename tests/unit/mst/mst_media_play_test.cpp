// A Matroska file with two text tracks played end to end in graphics mode 9:
// the reader, the stand-in repackager, the consumer's packet channel, the
// real container-subtitle manager and the text plug-ins, on the sub-picture
// layer. Each track in turn is the active one; its cues must be on the layer
// when ffprobe says they are, and nothing between them, while the other
// track's packets flow through the same channel and its frames are kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "decoder/standin_graphics.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "rigs/media_play_rig.h"
#include "runtime/box_fonts.h"
#include "runtime/temp_root.h"
#include "text_plugin_rig.h"

namespace {

using mediarig::Info;
using mediarig::MediaEngineRig;

struct Cue {
    u64 startMs;
    u64 endMs;
};

// The cues of one stream of the file, from ffprobe's packets.
std::vector<Cue> ProbeCues(const std::string& path, int streamIndex) {
    const std::string command = "ffprobe -v error -select_streams " + std::to_string(streamIndex) +
                                " -show_entries packet=pts_time,duration_time -of csv=p=0 '" + path + "'";
    std::vector<Cue> cues;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return cues;
    double pts = 0, duration = 0;
    while (std::fscanf(pipe, "%lf,%lf", &pts, &duration) == 2)
        cues.push_back({static_cast<u64>(pts * 1000 + 0.5), static_cast<u64>((pts + duration) * 1000 + 0.5)});
    ::pclose(pipe);
    return cues;
}

bool Ink() {
    standin::graphics::LayerPixels pixels;
    if (!standin::graphics::ReadLayerPixels(bdvd_dfb_ext_layer_subpicture, 1, &pixels)) return false;
    for (u32 p : pixels.argb)
        if (p >> 24) return true;
    return false;
}

// The layer's state every pass from the engine's run to `untilMs`.
struct Sample {
    u64 ms;
    bool ink;
};

TEST(MstMediaPlay, TheTextTrackOfAMatroskaFileShowsItsCuesOnTime) {
    const std::string file = std::string(METANAV_FIXTURES_DIR) + "/subtitles/cues.mkv";
    TempRoot root("mst_media_play");
    LinkBoxFonts();
    PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES fonts{};
    fonts.count = 1;
    fonts.fonts[0] = mst_test::FileEntry(0, 0, mst_test::kArialPath, 255);
    for (int track : {0, 1}) {
        SCOPED_TRACE("subtitle track " + std::to_string(track));
        const std::vector<Cue> cues = ProbeCues(file, 1 + track);
        ASSERT_EQ(cues.size(), 8u) << "ffprobe (package ffmpeg) gave no cues";
        MediaEngineRig::Options options;
        options.subtitles = true;
        MediaEngineRig rig(options);
        ASSERT_TRUE(rig.up());
        Info header{};
        ASSERT_TRUE(rig.Header(file, &header));
        std::vector<const _tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO*> subtitles;
        for (u32 i = 0; i < header.subStreamCount && i < PE_MEDIA_MAX_SUB_STREAMS; ++i)
            if (header.subStreams[i].kind == PE_MEDIA_SUB_STREAM_SUBTITLE)
                subtitles.push_back(&header.subStreams[i]);
        ASSERT_EQ(subtitles.size(), 2u);
        const auto* chosen = subtitles[track];
        std::vector<Sample> samples;
        const u64 untilMs = cues.back().endMs + 500;
        ASSERT_TRUE(rig.Play(120000, [&] {
            const u64 start = OS_GetTicks64();
            // As the consumer's selection does once the play's header has
            // registered the tracks.
            EXPECT_EQ(PEiConfigureSetSubtitleRenderAttributes(rig.pe(), &fonts), PE_SUCCESS);
            bool active = false;
            for (u64 now = 0; now < untilMs; now = (OS_GetTicks64() - start) / 1000) {
                if (!active)
                    active =
                        PEiStreamCtrlDemuxAddSubtextTS(rig.pe(), chosen->pesId, PE_ISTREAMCTRL_INPUT_MAIN, 0,
                                                       0, &chosen->subtitle) == 0;
                samples.push_back({now, Ink()});
                (void)OS_TaskDelayMsec(50);
            }
        })) << rig.why();
        // The play's clock starts with the first picture, a little after the
        // run: the first cue's showing gives the offset.
        size_t first = 0;
        while (first < samples.size() && !samples[first].ink) ++first;
        ASSERT_LT(first, samples.size()) << "no cue was ever shown";
        ASSERT_GE(samples[first].ms, cues[0].startMs);
        const u64 offset = samples[first].ms - cues[0].startMs;
        EXPECT_LT(offset, 200u);
        // Every sample away from a cue's edge by more than a sampling step
        // and a pass: ink inside the cues, none between them.
        constexpr u64 kSlack = 50 + 5 + 5;
        for (const Sample& s : samples) {
            if (s.ms < offset) continue;
            const u64 t = s.ms - offset;
            bool near = false, inside = false;
            for (const Cue& c : cues) {
                near |= (t + kSlack > c.startMs && t < c.startMs + kSlack) ||
                        (t + kSlack > c.endMs && t < c.endMs + kSlack);
                inside |= t >= c.startMs && t < c.endMs;
            }
            if (!near) {
                EXPECT_EQ(s.ink, inside) << "at " << t << " ms of the play";
            }
        }
    }
}

}  // namespace
