// The BD-ROM data path from the disc to the decoders: the feature clip of
// bdrom_play/ (video, two audio streams, PG and an in-mux IG menu) read by
// the BD-ROM reader on stream 0 and played by the main consumer. The
// stand-in decoders receive the selected PIDs with the time stamps ffprobe
// lists, and a removed stream's decoder is pointed at the empty PID.
#include "bdrom_clip.h"
#include "rigs/bdrom_reader_rig.h"

namespace bdromrig {
namespace {

using standin::decode::Decoder;

constexpr u32 kFeatureClip = 31;

class BdromReaderPath : public bdromtest::BdromReaderTest {
protected:
    BdromReaderPath() { collect_[0] = false; }  // the consumer reads stream 0
    std::string Tree() const override { return bdromtest::TreePath("bdrom_play"); }

    // A consumer on stream 0 that uses the reader's payload pool.
    RigSetup ConsumerSetup() {
        RigSetup setup{.ownPool = false};
        setup.inputStreams[0] = streams_[0]->get();
        return setup;
    }
    // The feature clip read whole (the reader may leave out part of an edge
    // unit), until its end of stream reached the consumer and every payload
    // is back.
    void PlayFeature(BdromConsumerRig& rig) {
        ASSERT_EQ(Play({.clip = kFeatureClip}), 0);
        const u64 size = std::filesystem::file_size(ClipFile(kFeatureClip));
        ASSERT_TRUE(
            WaitUntil([&] { return Idle(0) && !rig.Events().Of(PE_EVENT_END_OF_STREAM).empty(); }, 60000));
        EXPECT_GE(rig.PlaybackRecord().bytes + 2 * 32 * kSourcePacket, size);  // two aligned units at most
    }
};

TEST_F(BdromReaderPath, FeatureClipReachesTheDecodersWithItsTimeStamps) {
    ASSERT_EQ(outside::Missing("ffprobe"), "");
    BdromConsumerRig rig(ConsumerSetup());
    cPEConsumer_BDROM& c = rig.Consumer();
    bdvd_decode* primary = rig.OpenDecoder(1);
    bdvd_decode* secondary = rig.OpenDecoder(2);
    ASSERT_EQ(c.DemuxAddVideoTS(kVideoPid, PE_ISTREAMCTRL_VIDEO_TYPE_AVC, primary, 0, 0, &kVideoAttributes),
              PE_SUCCESS);
    ASSERT_EQ(c.DemuxAddAudioTS(kEnglishPid, PE_ISTREAMCTRL_AUDIO_TYPE_AC3, &kStereoAudio, primary, 0, 0),
              PE_SUCCESS);
    ASSERT_EQ(
        c.DemuxAddSecondaryAudioTS(kFrenchPid, PE_ISTREAMCTRL_AUDIO_TYPE_AC3, &kStereoAudio, secondary, 0, 0),
        PE_SUCCESS);
    ASSERT_EQ(bdvd_decode_start(primary, rig.window), bdvd_ok);
    ASSERT_EQ(bdvd_decode_start(secondary, rig.PipWindow()), bdvd_ok);
    ASSERT_EQ(c.Run(), PE_SUCCESS);
    PlayFeature(rig);

    const std::string file = ClipFile(kFeatureClip);
    const auto one = Decoder(1), two = Decoder(2);
    const std::vector<u64> video = ProbePts(file, kVideoPid);
    ASSERT_GT(video.size(), 100u) << file;  // 7 s of pictures
    EXPECT_EQ(one.video_feed.pes_pts, video);
    EXPECT_EQ(UnitPts(one.audio_feed), ProbePts(file, kEnglishPid));
    EXPECT_EQ(UnitPts(two.audio_feed), ProbePts(file, kFrenchPid));
    EXPECT_EQ(two.video_feed.pes_packets, 0u);

    ASSERT_EQ(c.DemuxRemoveAudioTS(), PE_SUCCESS);
    EXPECT_EQ(Decoder(1).audio.pid, 0x181F);
}

}  // namespace
}  // namespace bdromrig
