// A generated disc's clip (H.264 video, two AC-3 streams, PG) played through
// the main BD-ROM consumer into the stand-in decoders, as the disc reader
// hands it over: the decoders receive exactly the selected PIDs, with the
// time stamps ffprobe lists for them; a removed stream's decoder is left on
// a PID that carries nothing.
#include <optional>
#include <sstream>

#include "bdrom_consumer_rig.h"
#include "support/outside_programs.h"

namespace bdromrig {
namespace {

using standin::decode::Decoder;

constexpr int kVideoPid = 0x1011, kEnglishPid = 0x1100, kFrenchPid = 0x1101;

std::string ClipPath() { return std::string(METANAV_FIXTURES_DIR) + "/bdmv/hdmv/BDMV/STREAM/00001.m2ts"; }

// The PTS (90 kHz) of every packet of the stream with this PID, in file order.
std::vector<u64> ProbePts(const std::string& file, int pid) {
    std::ostringstream select;
    select << "i:0x" << std::hex << pid;
    const std::string out =
        outside::Run("ffprobe -v error -select_streams " + select.str() +
                     " -show_packets -show_entries packet=pts -of csv=p=0 '" + file + "' 2>/dev/null");
    std::vector<u64> pts;
    for (const std::string& line : outside::Lines(out))
        if (!line.empty() && line != "N/A") pts.push_back(std::stoull(line));
    return pts;
}

std::vector<u64> UnitPts(const standin::decode::StreamRecord& feed) {
    std::vector<u64> pts;
    for (const auto& u : feed.units) pts.push_back(u.pts);
    return pts;
}

class BdromClipTest : public BdromConsumerTest {
protected:
    void SetUp() override {
        ASSERT_EQ(outside::Missing("ffprobe"), "");
        clip = pectest::ReadFileBytes(ClipPath());
        ASSERT_FALSE(clip.empty()) << ClipPath() << ": build the 'fixtures' target";
        ASSERT_EQ(clip.size() % kSourcePacket, 0u);
    }
    // Plays the clip through input 0 and waits until the playback has read all of it.
    void Play() {
        const u64 before = rig->PlaybackRecord().bytes;
        rig->SendStream(0, clip);
        ASSERT_TRUE(rig->WaitFor([&] { return rig->PlaybackRecord().bytes >= before + clip.size(); }, 60000));
        ASSERT_TRUE(rig->WaitFor([&] { return rig->PayloadsInUse() == 0; }));
    }
    std::vector<u8> clip;
};

TEST_F(BdromClipTest, SelectedPidsReachTheDecodersWithTheirTimeStamps) {
    Make({.payloads = 32});
    cPEConsumer_BDROM& c = rig->Consumer();
    bdvd_decode* primary = rig->OpenDecoder(1);
    bdvd_decode* secondary = rig->OpenDecoder(2);
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES video{};
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES audio{
        PE_ISTREAMCTRL_AUDIO_FS_48000, PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(c.DemuxAddVideoTS(kVideoPid, PE_ISTREAMCTRL_VIDEO_TYPE_AVC, primary, 0, 0, &video), PE_SUCCESS);
    ASSERT_EQ(c.DemuxAddAudioTS(kEnglishPid, PE_ISTREAMCTRL_AUDIO_TYPE_AC3, &audio, primary, 0, 0),
              PE_SUCCESS);
    ASSERT_EQ(c.DemuxAddSecondaryAudioTS(kFrenchPid, PE_ISTREAMCTRL_AUDIO_TYPE_AC3, &audio, secondary, 0, 0),
              PE_SUCCESS);
    ASSERT_EQ(bdvd_decode_start(primary, rig->window), bdvd_ok);
    ASSERT_EQ(bdvd_decode_start(secondary, rig->PipWindow()), bdvd_ok);
    ASSERT_EQ(c.Run(), PE_SUCCESS);
    Play();

    const auto one = Decoder(1), two = Decoder(2);
    // A 4-second clip: 96 pictures.
    ASSERT_EQ(ProbePts(ClipPath(), kVideoPid).size(), 96u);
    EXPECT_EQ(one.video_feed.pes_pts, ProbePts(ClipPath(), kVideoPid));
    EXPECT_EQ(UnitPts(one.audio_feed), ProbePts(ClipPath(), kEnglishPid));
    EXPECT_EQ(UnitPts(two.audio_feed), ProbePts(ClipPath(), kFrenchPid));
    EXPECT_EQ(two.video_feed.pes_packets, 0u);

    // The removed audio: the clip played again feeds its decoder nothing.
    ASSERT_EQ(c.DemuxRemoveAudioTS(), PE_SUCCESS);
    EXPECT_EQ(Decoder(1).audio.pid, 0x181F);
    Play();
    const auto after = Decoder(1);
    EXPECT_EQ(after.audio_feed.pes_packets, one.audio_feed.pes_packets);
    EXPECT_EQ(after.video_feed.pes_packets, 2 * one.video_feed.pes_packets);
}

}  // namespace
}  // namespace bdromrig
