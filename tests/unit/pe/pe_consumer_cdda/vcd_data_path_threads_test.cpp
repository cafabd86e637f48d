// Video CDs through the disc reader and the Video CD consumer on the virtual
// drive, the test in the Video CD navigator's place: a sequence track's
// pictures and audio frames reach the decoders as ffprobe lists them in
// vcdxrip's extraction, positions follow the track; an audio CD track on the
// disc plays through the sound with raw positions and no decode-done request.
#include <algorithm>
#include <cctype>
#include <optional>

#include "cd_consumer_rig.h"
#include "fixtures/media_files.h"
#include "unit/dr/dr_prefetch_vcd/dr_vcd_test_support.h"

namespace {

using namespace cdplay;

std::vector<u64> UnitPts(const sd::StreamRecord& feed) {
    std::vector<u64> out;
    for (const sd::UnitRecord& unit : feed.units) out.push_back(unit.pts);
    return out;
}
// ffprobe's frames of the file's stream of type `v` or `a`: each one's time
// in 90 kHz, or nullopt for a frame it gives none.
std::vector<std::optional<u64>> FramePts(const std::string& file, const char* stream) {
    EXPECT_EQ(outside::Missing("ffprobe"), "");
    const std::string out = outside::Run(std::string("ffprobe -v error -select_streams ") + stream +
                                         " -show_frames -show_entries frame=pts -of flat '" + file + "'");
    std::vector<std::optional<u64>> pts;
    for (const std::string& line : outside::Lines(out)) {
        const size_t at = line.find(".pts=");
        if (line.rfind("frames.frame.", 0) != 0 || at == std::string::npos) continue;
        const std::string value = line.substr(at + 5);
        pts.push_back(!value.empty() && std::isdigit(static_cast<unsigned char>(value[0]))
                          ? std::optional<u64>(std::stoull(value))
                          : std::nullopt);
    }
    return pts;
}
std::vector<u64> Known(const std::vector<std::optional<u64>>& pts) {
    std::vector<u64> out;
    for (const auto& p : pts)
        if (p) out.push_back(*p);
    return out;
}

class VcdDataPath : public CdDataPathTest {
protected:
    // As the Video CD navigator selects an MPEG track (stream ids 0xE0 and
    // 0xC0, video sync mode 1, audio sync mode 2), or an audio CD track.
    void Start(const std::string& cue, bool audioTrack, _tagPE_ISTREAMCTRL_STREAM_TYPE type = kVcd,
               _tagPE_ISTREAMCTRL_VIDEO_TYPE videoType = PE_ISTREAMCTRL_VIDEO_TYPE_MPEG1) {
        ASSERT_NO_FATAL_FAILURE(Configure(type));
        auto audio = CdAudioAttributes();
        if (audioTrack) {
            audio.rateA = 1411200;
            audio.rateB = 352800;
            ASSERT_EQ(PEiStreamCtrlDemuxAddAudioPS(pe_, 0, 0, PE_ISTREAMCTRL_INPUT_MAIN,
                                                   PE_ISTREAMCTRL_AUDIO_TYPE_LPCM_DVD, &audio, 1, 0),
                      0);
        } else {
            audio.rateA = 224000;
            audio.rateB = 56000;
            ASSERT_EQ(PEiStreamCtrlDemuxAddAudioPS(pe_, 0xC0, 255, PE_ISTREAMCTRL_INPUT_MAIN,
                                                   PE_ISTREAMCTRL_AUDIO_TYPE_MPEG1, &audio, 2, 0),
                      0);
            _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES video{};
            PEiStreamCtrlGetDefaultVideoAttributes(pe_, &video);
            ASSERT_EQ(PEiStreamCtrlDemuxAddVideoPS(pe_, 0xE0, 0xFFFFFFFF, PE_ISTREAMCTRL_INPUT_MAIN,
                                                   videoType, 1, 0, &video),
                      0);
        }
        ASSERT_NO_FATAL_FAILURE(InsertAndAttach(cue, DR_DISK_TYPE_VCD));
        ASSERT_NO_FATAL_FAILURE(Run());
        sa::ClearPlayedPcm();
    }
    void PlayThrough(u32 first, u32 last, u32 kind) {
        ASSERT_EQ(PlaySectors(first, last, 1, kind), 0);
        ASSERT_TRUE(WaitUntil([&] { return listener_.Count(PE_EVENT_END_OF_STREAM) == 1; }, 60000));
        ASSERT_TRUE(WaitUntil([] { return sd::Playback(kMainPlayback).in_flight == 0; }));
    }
};

struct Disc {
    const char* cue;
    _tagPE_ISTREAMCTRL_STREAM_TYPE type;
    _tagPE_ISTREAMCTRL_VIDEO_TYPE video;
};
void PrintTo(const Disc& d, std::ostream* os) { *os << d.cue; }

class VcdSequence : public VcdDataPath, public ::testing::WithParamInterface<Disc> {};

TEST_P(VcdSequence, ASequenceTracksPicturesAndAudioFramesAreFfprobes) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam().cue, false, GetParam().type, GetParam().video));
    const vcdtest::Tracks tracks = vcdtest::ReadTracks(drive_);
    ASSERT_GE(tracks.starts.size(), 2u);
    ASSERT_NO_FATAL_FAILURE(PlayThrough(tracks.first(2), tracks.last(2), LOADER_CD_TYPE_MODE2_FORM2));

    const vcdtest::RippedDisc ripped(Fixture(GetParam().cue));
    const std::string sequence = ripped.path("avseq01.mpg");
    const sd::DecoderRecord decoder = sd::Decoder(1);
    const auto video = FramePts(sequence, "v");
    const auto audio = FramePts(sequence, "a");
    ASSERT_GT(video.size(), 20u);
    ASSERT_GT(audio.size(), 20u);
    // Every picture, and the time of each that ffprobe gives one (it lists
    // them in presentation order, the decoder in decode order).
    EXPECT_EQ(decoder.video_feed.units.size(), video.size());
    std::vector<u64> pictures = UnitPts(decoder.video_feed);
    std::vector<u64> timed = Known(video);
    std::sort(pictures.begin(), pictures.end());
    std::sort(timed.begin(), timed.end());
    EXPECT_TRUE(std::includes(pictures.begin(), pictures.end(), timed.begin(), timed.end()))
        << ::testing::PrintToString(timed) << " within " << ::testing::PrintToString(pictures);
    EXPECT_EQ(UnitPts(decoder.audio_feed), Known(audio));
    EXPECT_EQ(decoder.audio_feed.units.size(), audio.size());

    // Positions: sectors of the track, moved back by what the decoder still
    // buffers (which varies on the real clock), never past the track.
    const std::vector<u32> positions = listener_.Positions();
    ASSERT_FALSE(positions.empty());
    for (u32 p : positions) EXPECT_LE(p, tracks.last(2));
    EXPECT_GE(positions.back(), tracks.first(2));
    ASSERT_NO_FATAL_FAILURE(StopBoth());
}

INSTANTIATE_TEST_SUITE_P(Discs, VcdSequence,
                         ::testing::Values(Disc{"vcd.cue", 0, PE_ISTREAMCTRL_VIDEO_TYPE_MPEG1},
                                           Disc{"svcd.cue", 1, PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2}));

TEST_F(VcdDataPath, AnAudioTrackPlaysThroughTheSoundWithRawPositionsAndNoDecodeDone) {
    ASSERT_NO_FATAL_FAILURE(Start("vcd_audio.cue", true));
    const vcdtest::Tracks tracks = vcdtest::ReadTracks(drive_);
    ASSERT_EQ(tracks.starts.size(), 4u);
    const u32 first = tracks.first(4);
    const u32 last = tracks.last(4);
    ASSERT_NO_FATAL_FAILURE(PlayThrough(first, last, LOADER_CD_TYPE_CDDA));
    const std::vector<u8> pcm = BinSectors("vcd_audio.bin", 0, last - first + 1);
    ASSERT_TRUE(WaitUntil([&] { return sa::PlayedPcm(kCdSound).size() >= pcm.size(); }));
    EXPECT_TRUE(sa::PlayedPcm(kCdSound) == pcm) << "the sound did not play the audio track";
    EXPECT_EQ(sd::Playback(kMainPlayback).bytes, 0u);
    // Raw positions: each message's first sector, from the track's start on.
    const std::vector<u32> positions = listener_.Positions();
    ASSERT_GE(positions.size(), 2u);
    EXPECT_EQ(positions.front(), first);
    const u32 step = positions[1] - positions[0];
    for (size_t i = 1; i < positions.size(); ++i) EXPECT_EQ(positions[i] - positions[i - 1], step) << i;
    EXPECT_LE(positions.back(), last);

    const size_t posts = sd::Decoder(1).clip_records.size();
    ASSERT_EQ(PEiStreamCtrlRequestDecodeDoneEvent(pe_, PE_ISTREAMCTRL_INPUT_MAIN), 0);
    OS_TaskDelayMsec(100);
    EXPECT_EQ(sd::Decoder(1).clip_records.size(), posts);
    ASSERT_NO_FATAL_FAILURE(StopBoth());
}

}  // namespace
