// The BDAV data path on the stand-in decoders: the writer's recorded clip on
// input 0 and an audio-only recording on input 1 reach the primary and the
// secondary decoder with the time stamps ffprobe lists; the clip's PG
// caption is drawn on the PG plane only between its time stamps; and the PG
// selection's refusals.
#include <string>

#include "bdav_capture_rig.h"
#include "oracles/outside_programs.h"
#include "recorders/log_capture.h"
#include "unit/pe/pe_consumer_bdrom/bdrom_clip.h"
#include "unit/pe/pe_consumer_bdrom/plane_readback.h"
#include "unit/pg_decode/pg_rig.h"

namespace bdavrig {
namespace {

using bdromrig::ProbePts;
using bdromrig::UnitPts;

constexpr u16 kVideoPid = 0x1011, kAudioPid = 0x1100, kPgPid = 0x1200;

// Both checks are non-fatal and an empty read also passes the second one (0 % 192 == 0), so the
// bytes come back either way. A caller that can't go on without data has to assert that itself, as
// SetUp does.
std::vector<u8> ClipBytes(const std::string& file) {
    std::vector<u8> bytes = pectest::ReadFileBytes(file);
    EXPECT_FALSE(bytes.empty()) << file << ": build the 'fixtures' target";
    EXPECT_EQ(bytes.size() % kSourcePacket, 0u);
    return bytes;
}

class BdavDataPath : public BdavConsumerTest {
protected:
    // ffprobe is required up front because the expected time stamps come from it. The rig is not
    // built here: each test calls Make with its own payload count.
    void SetUp() override {
        ASSERT_EQ(outside::Missing("ffprobe"), "");
        clip = ClipBytes(RecordedClip());
        ASSERT_FALSE(clip.empty());
    }
    std::vector<u8> clip;
};

TEST_F(BdavDataPath, AudioOfBothInputsReachesItsDecoderWithItsTimeStamps) {
    Make();
    bdvd_decode* primary = rig->OpenDecoder(bdvd_decode_primary);
    bdvd_decode* secondary = rig->OpenDecoder(bdvd_decode_secondary);
    // The rig closes the decoders it opened, but this window belongs to the test, which has to
    // close it.
    bdvd_decode_window* pip = bdvd_decode_window_open(bdvd_decode_window_pip, rig->display);
    ASSERT_NE(pip, nullptr);
    cPEConsumer_BDAV& main = rig->Consumer(0);
    cPEConsumer_BDAV& second = rig->Consumer(1);
    ASSERT_EQ(
        main.DemuxAddVideoTS(kVideoPid, PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2, primary, 0, 0, &kVideoAttributes),
        PE_SUCCESS);
    ASSERT_EQ(main.DemuxAddAudioTS(kAudioPid, PE_ISTREAMCTRL_AUDIO_TYPE_AC3, &kStereoAudio, primary, 0, 0),
              PE_SUCCESS);
    ASSERT_EQ(
        second.DemuxAddAudioTS(kAudioPid, PE_ISTREAMCTRL_AUDIO_TYPE_AC3, &kStereoAudio, secondary, 0, 0),
        PE_SUCCESS);
    // The refusal is checked again after playback, where decoder 2 must have received no video PES
    // packets.
    EXPECT_EQ(second.DemuxAddVideoTS(kVideoPid, PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2, secondary, 0, 0,
                                     &kVideoAttributes),
              PE_FAILURE)
        << "video only on the main path";
    ASSERT_EQ(bdvd_decode_start(primary, rig->window), bdvd_ok);
    ASSERT_EQ(bdvd_decode_start(secondary, pip), bdvd_ok);
    ASSERT_EQ(main.Run(), PE_SUCCESS);
    ASSERT_EQ(second.Run(), PE_SUCCESS);
    // The main path's clip, and the auxiliary audio recording beside it.
    const std::string auxiliary = RecordedClip("01005");
    // Play returns once the playback has read every byte and all payloads are free again, so the
    // decoder records can be compared without further waiting.
    rig->Play(0, clip);
    rig->Play(1, ClipBytes(auxiliary));

    // These are copies taken after playback. The checks after the removals call Decoder(1) again,
    // since the copies would still show the old PIDs.
    const auto one = standin::decode::Decoder(1), two = standin::decode::Decoder(2);
    const std::vector<u64> video = ProbePts(RecordedClip(), kVideoPid);
    ASSERT_GT(video.size(), 60u);  // 2 s of pictures at least
    EXPECT_EQ(one.video_feed.pes_pts, video);
    EXPECT_EQ(UnitPts(one.audio_feed), ProbePts(RecordedClip(), kAudioPid));
    const std::vector<u64> audio = ProbePts(auxiliary, kAudioPid);
    ASSERT_FALSE(audio.empty());
    EXPECT_EQ(UnitPts(two.audio_feed), audio);
    EXPECT_EQ(two.video_feed.pes_packets, 0u);

    ASSERT_EQ(main.DemuxRemoveAudioTS(), PE_SUCCESS);
    EXPECT_EQ(standin::decode::Decoder(1).audio.pid, 0x181F);
    EXPECT_EQ(main.m_hAudioDecoder.load(), nullptr);
    ASSERT_EQ(main.DemuxRemoveVideoTS(), PE_SUCCESS);
    EXPECT_EQ(standin::decode::Decoder(1).video.pid, 0x1FFF);
    EXPECT_EQ(main.m_hVideoDecoder.load(), nullptr);
    // The rig goes down first because its destructor closes the secondary decoder, which was
    // started on this window. TearDown's own reset then finds an empty pointer.
    rig.reset();
    bdvd_decode_window_close(pip);
}

// The caption's display set, then the empty one that takes it away: the
// plane shows the 320 x 40 bar only between them.
TEST_F(BdavDataPath, PgCaptionIsOnThePgPlaneAtItsTime) {
    const std::vector<u64> pts = ProbePts(RecordedClip(), kPgPid);
    ASSERT_GE(pts.size(), 2u);
    // PTS values count at 90 kHz, and halving them gives the 45 kHz times used below: a PTS of
    // 180000 becomes 90000, still 2 s. Halving also makes the largest 33-bit PTS fit a u32.
    const u32 show = static_cast<u32>(pts.front() / 2), hide = static_cast<u32>(pts.back() / 2);
    ASSERT_LT(show, hide);

    Make(32);
    PgRig layer;
    tag_PGInfo* pg = nullptr;
    ASSERT_EQ(layer.create(&pg), PG_STATUS_OK);
    ASSERT_EQ(PGShowHide(pg, PG_SHOW), PG_STATUS_OK);
    cPEConsumer_BDAV& c = rig->Consumer();
    ASSERT_EQ(c.DemuxAddPGTS(kPgPid, pg), PE_SUCCESS);
    int pid = 0, active = 0;
    ASSERT_EQ(c.DemuxGetPGTS(&pid, &active), PE_SUCCESS);
    EXPECT_EQ(active, 1);
    EXPECT_EQ(pid, kPgPid);
    ASSERT_EQ(c.Run(), PE_SUCCESS);
    // The whole clip is fed before any time is set, so what the plane shows depends on the time
    // stamps passed below, not on how fast the clip was read.
    rig->Play(0, clip);

    struct Step {
        const char* name;
        u32 time;
        size_t inked;
    };
    // At 45 kHz, 4500 ticks are 100 ms and 450 are 10 ms. The steps run forward in time only while
    // the caption lasts longer than 900 ticks, which matters if the clip changes. The full bar is
    // 320 * 40 = 12800 pixels.
    for (const Step& s : {Step{"before", show - 4500, 0}, Step{"shown", show + 450, 320 * 40},
                          Step{"still shown", hide - 450, 320 * 40}, Step{"hidden", hide + 450, 0}}) {
        SCOPED_TRACE(s.name);
        ASSERT_EQ(PGUpdateTimeStamp(pg, s.time, 0), PG_STATUS_OK);
        EXPECT_EQ(bdromrig::Inked(bdromrig::Plane(bdvd_dfb_ext_layer_pg, s.name)), s.inked);
    }
    // The consumer was given pg, so its selection is removed before PGDelete. The removal alone
    // must leave the PG decoder stopped, as the test makes no stop call.
    EXPECT_EQ(c.DemuxRemovePGTS(), PE_SUCCESS);
    EXPECT_EQ(PGGetState(pg), PG_STATE_STOPPED);
    ASSERT_EQ(c.DemuxGetPGTS(&pid, &active), PE_SUCCESS);
    EXPECT_EQ(active, 0);
    EXPECT_EQ(PGDelete(pg), PG_STATUS_OK);
}

TEST_F(BdavDataPath, PgSelectionRefusals) {
    Make();
    // Only a non-null address to pass as the PG handle. No PG decoder is behind it, so each call
    // using it must be refused before the handle is used.
    int decoder = 0;
    {
        LogCapture log;
        EXPECT_EQ(rig->Consumer(0).DemuxAddPGTS(kPgPid, nullptr), PE_NULL_POINTER);
        EXPECT_TRUE(log.contains("cPEConsumer_BDAV::DemuxAddPGTS - PE_NULL_POINTER!"));
    }
    EXPECT_EQ(rig->Consumer(1).DemuxAddPGTS(kPgPid, &decoder), PE_INVALID_PARAM) << "input 1";
    // The state is overwritten directly, without Reset, so that only the state check is exercised
    // and the consumer keeps what it was configured with.
    rig->Consumer(0).m_ConsumerState = 0;
    {
        LogCapture log;
        EXPECT_EQ(rig->Consumer(0).DemuxAddPGTS(kPgPid, &decoder), PE_INVALID_STATE);
        EXPECT_TRUE(log.contains("cPEConsumer_BDAV::DemuxAddPGTS - PE_INVALID_STATE!"));
    }
    EXPECT_EQ(rig->Consumer(0).DemuxRemovePGTS(), PE_INVALID_STATE);
    // The rig's destructor calls Reset only when the state is not 0. Left at 0, the consumer would
    // be deleted without it.
    rig->Consumer(0).m_ConsumerState = 2;
    EXPECT_EQ(standin::decode::Packets().size(), 0u) << "no channel was opened";
}

}  // namespace
}  // namespace bdavrig
