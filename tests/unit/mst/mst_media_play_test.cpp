// A Matroska file with two text tracks (SubRip and SSA/ASS, the same cues)
// played end to end in graphics mode 9: the reader, the stand-in
// repackager, the consumer's packet channel, the real container-subtitle
// manager and the text plug-ins, on the sub-picture layer. Two plays: one
// track active first and the other from a gap in the middle, as the
// consumer's selection switches it, and the other way round; so every cue of
// each track is seen while it is the active one, with the other track's
// packets flowing through the same channel and its frames kept meanwhile.
// libass, drawing the same tracks, is the reference for when a cue has ink.
// The render attributes hold the default font (key 0) and, in another
// colour, an entry keyed with the identifier of the file's attached font,
// which the script's style names: the script track draws with that entry,
// the text track with the default.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "decoder/standin_decode.h"
#include "decoder/standin_graphics.h"
#include "oracles/ffprobe_text_packets.h"
#include "oracles/libass_reference.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "rigs/media_play_rig.h"
#include "runtime/box_fonts.h"
#include "runtime/temp_root.h"
#include "text_plugin_rig.h"

namespace {

using mediarig::Info;
using mediarig::MediaEngineRig;

constexpr int kTracks = 2;
constexpr u64 kStepMs = 100;
// A sample this close to a cue's edge may see either state: a sampling step
// and a pass each way.
constexpr u64 kSlackMs = kStepMs + 5 + 5;

struct Cue {
    u64 startMs;
    u64 endMs;
    u64 payloadBytes;  // the text records the repackager puts in its PES packet
    u64 mid() const { return (startMs + endMs) / 2; }
};

std::string File() { return std::string(METANAV_FIXTURES_DIR) + "/subtitles/cues.mkv"; }

// Track 0 is stream 1 of the file, track 1 stream 2.
std::vector<Cue> CuesOf(int track) {
    const ffmedia::TextTrack t = ffmedia::ProbeTextTrack(File(), 1 + track);
    std::vector<Cue> cues;
    for (const ffmedia::TextPacket& p : t.packets)
        cues.push_back({static_cast<u64>(p.ptsMs), static_cast<u64>(p.ptsMs) + p.durationMs,
                        ffmedia::TextPayload(t, p).size()});
    return cues;
}

// The text colours of the two entries: the default one, the attached font's.
constexpr u8 kShade[kTracks] = {255, 100};

// What the layer shows: any ink, and ink in each entry's text colour.
struct Layer {
    bool ink = false;
    std::array<bool, kTracks> colour{};
};
Layer ReadLayer() {
    Layer l;
    standin::graphics::LayerPixels pixels;
    if (!standin::graphics::ReadLayerPixels(bdvd_dfb_ext_layer_subpicture, 1, &pixels)) return l;
    std::array<u32, kTracks> text{};
    for (int i = 0; i < kTracks; ++i)
        text[i] = mst_test::Argb(mst_test::FileEntry(0, 0, mst_test::kArialPath, kShade[i]).textColour);
    for (u32 p : pixels.argb) {
        l.ink |= (p >> 24) != 0;
        for (int i = 0; i < kTracks; ++i) l.colour[i] = l.colour[i] || p == text[i];
    }
    return l;
}

// Bytes the subtitle channel has handed out or queued and not had back: the
// frames the manager keeps, of both tracks.
u64 HeldBytes() {
    u64 held = 0;
    for (const standin::decode::PacketRecord& r : standin::decode::Packets())
        if (r.open && r.divx) held += r.bytes - r.released;
    return held;
}

struct Sample {
    u64 ms;  // since the engine ran
    bool ink;
    std::array<bool, kTracks> colour;
    u64 held;
    int active;  // the track selected then
};

struct Play {
    int first = 0;
    std::vector<Sample> samples;
    u64 offset = 0;  // the play's clock starts a little after the run
    bool ok = false;
    // The sample nearest to `playMs` of the play's clock.
    const Sample* At(u64 playMs) const {
        const auto distance = [&](const Sample& s) {
            const u64 t = s.ms - offset;
            return t > playMs ? t - playMs : playMs - t;
        };
        const Sample* best = nullptr;
        for (const Sample& s : samples)
            if (s.ms >= offset && (!best || distance(s) < distance(*best))) best = &s;
        return best;
    }
};

class MstMediaPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (int track = 0; track < kTracks; ++track) cues_[track] = CuesOf(track);
        if (cues_[0].size() != 8 || cues_[1].size() != 8) return;
        // In the gap after the fourth cue (both tracks have the same times).
        switchMs_ = (cues_[0][3].endMs + cues_[0][4].startMs) / 2;
        for (int first = 0; first < kTracks; ++first) plays_[first] = PlayWithSwitch(first);
    }

    // Track `first` selected once the header has registered the tracks, the
    // other one from `switchMs_` on.
    static Play PlayWithSwitch(int first) {
        Play play;
        play.first = first;
        TempRoot root("mst_media_play");
        LinkBoxFonts();
        MediaEngineRig::Options options;
        options.subtitles = true;
        MediaEngineRig rig(options);
        if (!rig.up()) return play;
        Info header{};
        if (!rig.Header(File(), &header)) return play;
        std::vector<const _tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO*> subtitles;
        for (u32 i = 0; i < header.subStreamCount && i < PE_MEDIA_MAX_SUB_STREAMS; ++i)
            if (header.subStreams[i].kind == PE_MEDIA_SUB_STREAM_SUBTITLE)
                subtitles.push_back(&header.subStreams[i]);
        EXPECT_EQ(subtitles.size(), 2u);
        if (subtitles.size() != 2) return play;
        // As the video navigator offers the fonts: the default one first,
        // then each attached font keyed with its segment's identifier.
        PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES fonts{};
        fonts.count = 1;
        fonts.fonts[0] = mst_test::FileEntry(0, 0, mst_test::kArialPath, kShade[0]);
        for (u32 i = 0; i < header.segmentCount && i < PE_MEDIA_MAX_SEGMENTS; ++i) {
            const _tagPE_ICONFIGURE_MEDIA_SEGMENT& g = header.segments[i];
            if (g.type != PE_ICONFIGURE_MEDIA_SEGMENT_FONT) continue;
            fonts.fonts[fonts.count++] =
                mst_test::FileEntry(static_cast<u32>(g.value[0]), static_cast<u32>(g.value[0] >> 32),
                                    mst_test::kArialPath, kShade[1]);
        }
        EXPECT_EQ(fonts.count, 2u) << "the file's attached font";
        const u64 untilMs = cues_[0].back().endMs + 500;
        play.ok = rig.Play(120000, [&] {
            const u64 start = OS_GetTicks64();
            EXPECT_EQ(PEiConfigureSetSubtitleRenderAttributes(rig.pe(), &fonts), PE_SUCCESS);
            int selected = -1;
            for (u64 now = 0; now < untilMs; now = (OS_GetTicks64() - start) / 1000) {
                // As the consumer's selection does; the first call may come
                // before the play's header has registered the tracks.
                const int wanted = now < switchMs_ ? first : 1 - first;
                if (selected != wanted) {
                    const auto* s = subtitles[static_cast<size_t>(wanted)];
                    if (PEiStreamCtrlDemuxAddSubtextTS(rig.pe(), s->pesId, PE_ISTREAMCTRL_INPUT_MAIN, 0, 0,
                                                       &s->subtitle) == 0)
                        selected = wanted;
                }
                const Layer l = ReadLayer();
                play.samples.push_back({now, l.ink, l.colour, HeldBytes(), selected});
                (void)OS_TaskDelayMsec(static_cast<u32>(kStepMs));
            }
        });
        EXPECT_TRUE(play.ok) << rig.why();
        // The first cue's showing gives the clock's offset.
        size_t at = 0;
        while (at < play.samples.size() && !play.samples[at].ink) ++at;
        if (at == play.samples.size() || play.samples[at].ms < cues_[first][0].startMs) {
            ADD_FAILURE() << "play with track " << first << " first: no cue was ever shown";
            play.ok = false;
            return play;
        }
        play.offset = play.samples[at].ms - cues_[first][0].startMs;
        EXPECT_LT(play.offset, 200u) << "track " << first << " first";
        return play;
    }

    void CheckCues();
    void CheckLibass();
    static bool Near(u64 t, u64 edge) { return t + kSlackMs > edge && t < edge + kSlackMs; }

    void SetUp() override {
        ASSERT_EQ(cues_[0].size(), 8u) << "ffprobe (package ffmpeg) gave no cues";
        ASSERT_EQ(cues_[1].size(), 8u) << "ffprobe (package ffmpeg) gave no cues";
    }

    static std::array<std::vector<Cue>, kTracks> cues_;
    static std::array<Play, kTracks> plays_;
    static u64 switchMs_;
};

std::array<std::vector<Cue>, kTracks> MstMediaPlay::cues_;
std::array<Play, kTracks> MstMediaPlay::plays_;
u64 MstMediaPlay::switchMs_ = 0;

// Every sample away from a cue's edge and from the switch: ink inside the
// active track's cues, none between them; at each cue's middle the channel
// holds the other track's packet of the same cue too. Every cue of both
// tracks is seen inside while its track is active. Then libass over a blank
// picture, for times only: at each cue's middle both it and the plane have
// ink, between two cues neither. (One test: each play takes half a minute.)
TEST_F(MstMediaPlay, EachTrackShowsItsCuesOnTimeWhileTheOtherHoldsItsFramesAndLibassAgrees) {
    CheckCues();
    CheckLibass();
}

void MstMediaPlay::CheckCues() {
    std::array<std::vector<bool>, kTracks> seen{std::vector<bool>(8), std::vector<bool>(8)};
    for (const Play& play : plays_) {
        SCOPED_TRACE("track " + std::to_string(play.first) + " first");
        ASSERT_TRUE(play.ok);
        for (const Sample& s : play.samples) {
            if (s.ms < play.offset) continue;
            const u64 t = s.ms - play.offset;
            const int track = t < switchMs_ ? play.first : 1 - play.first;
            if (Near(t, switchMs_) || s.active != track) continue;
            bool near = false, inside = false;
            for (size_t k = 0; k < cues_[track].size(); ++k) {
                const Cue& c = cues_[track][k];
                near |= Near(t, c.startMs) || Near(t, c.endMs);
                if (t >= c.startMs && t < c.endMs) {
                    inside = true;
                    if (!Near(t, c.startMs) && !Near(t, c.endMs)) seen[track][k] = true;
                }
            }
            if (!near) {
                EXPECT_EQ(s.ink, inside) << "at " << t << " ms of the play, track " << track << " active";
                EXPECT_EQ(s.colour[track], inside)
                    << "the font entry's colour at " << t << " ms, track " << track;
                EXPECT_FALSE(s.colour[1 - track])
                    << "the other entry's colour at " << t << " ms, track " << track;
            }
        }
        for (int track : {play.first, 1 - play.first}) {
            for (const Cue& c : cues_[track]) {
                if ((track == play.first) != (c.mid() < switchMs_)) continue;
                const Sample* s = play.At(c.mid());
                ASSERT_NE(s, nullptr);
                const Cue& other = cues_[1 - track][static_cast<size_t>(&c - cues_[track].data())];
                EXPECT_GE(s->held, c.payloadBytes + other.payloadBytes)
                    << "at the middle of the cue from " << c.startMs << " ms, track " << track << " active";
            }
        }
    }
    for (int track = 0; track < kTracks; ++track)
        for (size_t k = 0; k < seen[track].size(); ++k)
            EXPECT_TRUE(seen[track][k]) << "track " << track << ", cue " << k << " never seen shown";
}

void MstMediaPlay::CheckLibass() {
    for (int track = 0; track < kTracks; ++track) {
        SCOPED_TRACE("track " + std::to_string(track));
        std::vector<u64> times;
        std::vector<bool> expected;
        for (size_t k = 0; k < cues_[track].size(); ++k) {
            times.push_back(cues_[track][k].mid());
            expected.push_back(true);
            if (k + 1 < cues_[track].size()) {
                times.push_back((cues_[track][k].endMs + cues_[track][k + 1].startMs) / 2);
                expected.push_back(false);
            }
        }
        const libassref::Answer libass = libassref::InkAt(File(), track, times);
        ASSERT_TRUE(libass.ran) << libass.said;
        for (size_t i = 0; i < times.size(); ++i) {
            EXPECT_EQ(libass.ink[i], expected[i]) << "libass at " << times[i] << " ms";
            // The play in which this track was active then.
            if (times[i] == switchMs_) continue;
            const Play& play = plays_[static_cast<size_t>(times[i] < switchMs_ ? track : 1 - track)];
            ASSERT_TRUE(play.ok);
            const Sample* s = play.At(times[i]);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->ink, libass.ink[i]) << "the plane at " << times[i] << " ms";
        }
    }
}

}  // namespace
