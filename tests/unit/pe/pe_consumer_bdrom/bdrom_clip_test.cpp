// A generated disc's clip (H.264 video, two AC-3 streams, PG) played through
// the main BD-ROM consumer into the stand-in decoders, as the disc reader
// hands it over: the decoders receive exactly the selected PIDs, with the
// time stamps ffprobe lists for them; a removed stream's decoder is left on
// a PID that carries nothing.
#include "bdrom_clip.h"

namespace bdromrig {
namespace {

using standin::decode::Decoder;

TEST_F(BdromClipTest, SelectedPidsReachTheDecodersWithTheirTimeStamps) {
    Make({.payloads = 32});
    cPEConsumer_BDROM& c = rig->Consumer();
    bdvd_decode* primary = rig->OpenDecoder(1);
    bdvd_decode* secondary = rig->OpenDecoder(2);
    SelectVideoAndAudio(primary);
    ASSERT_EQ(
        c.DemuxAddSecondaryAudioTS(kFrenchPid, PE_ISTREAMCTRL_AUDIO_TYPE_AC3, &kStereoAudio, secondary, 0, 0),
        PE_SUCCESS);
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
