// Audio and subtitle choices through the host's commands while a recording
// plays on the real reader and engine: the decoder is given the chosen audio
// stream's PID, the choice holds across a seamless join, and streams the
// program lacks are refused.
#include "bdav_cut_recording.h"
#include "bdav_nav_rig.h"

namespace {

constexpr u16 kFirstAudioPid = 0x1100;
constexpr u16 kSecondAudioPid = 0x1101;
constexpr u32 kMainDecoder = 1;

class BdavStreamSelectPlays : public bdavnav::BdavNavRig {
protected:
    // The choices in the tests below must land while the recording still plays, the last audio
    // choice even before the join, so this rig paces the decoder.
    standin::decode::Pacing DecoderPacing() const override { return standin::decode::Pacing::Paced; }
    static u16 DecodedAudioPid() { return standin::decode::Decoder(kMainDecoder).audio.pid; }
    // Polls because the PID may reach the decoder only after the host's command has returned; a
    // single read could still see the old stream.
    static bool AudioPidBecomes(u16 pid) { return WaitUntil([&] { return DecodedAudioPid() == pid; }); }
};

TEST_F(BdavStreamSelectPlays, AudioChoiceReachesTheDecoderAndHoldsAcrossTheSeamlessJoin) {
    const bdavnav::CutRecording cut = bdavnav::CutRecording::Read();
    ASSERT_EQ(StartPlaylist(0, bdavnav::kCutPlaylist), 0);
    ASSERT_TRUE(WaitForMediaTimePast(4500)) << "never presented";
    EXPECT_EQ(DecodedAudioPid(), kFirstAudioPid) << "the first audio stream by default";

    // The host counts streams from 1.
    ASSERT_EQ(Host(ZEBU_COMMAND_AUDIO_STREAM, 2), 0);
    // The state counts from 0, so the host's 2 is held as 1.
    EXPECT_EQ(manager_->GetStateManager()->GetAudioStream(), 1u);
    EXPECT_TRUE(AudioPidBecomes(kSecondAudioPid)) << "the decoder never got the second audio stream";
    ASSERT_EQ(Host(ZEBU_COMMAND_AUDIO_STREAM, 1), 0);
    EXPECT_TRUE(AudioPidBecomes(kFirstAudioPid));
    // The values just outside the valid range of 1 to 2.
    for (unsigned int missing : {0u, 3u}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(Host(ZEBU_COMMAND_AUDIO_STREAM, missing), -6) << "the program has two audio streams";
        // Index 0 is the host's stream 1, chosen just before this loop.
        EXPECT_EQ(manager_->GetStateManager()->GetAudioStream(), 0u) << "a refused choice keeps the one before";
    }
    // The join is crossed with the second stream because a fall back to the default would go
    // unnoticed with the first.
    ASSERT_EQ(Host(ZEBU_COMMAND_AUDIO_STREAM, 2), 0);
    ASSERT_TRUE(AudioPidBecomes(kSecondAudioPid));
    ASSERT_LT(MediaTime(), cut.firstLength()) << "chosen in the first half";

    ASSERT_TRUE(WaitForEnd()) << "the playlist never ended";
    EXPECT_EQ(DecodedAudioPid(), kSecondAudioPid) << "the second half plays on with the chosen audio";
    EXPECT_EQ(manager_->GetStateManager()->GetAudioStream(), 1u);
    // One play for each half; a choice that restarted the clip would add a third.
    EXPECT_EQ(bdavplays::OnStream(0).size(), 2u) << "a stream choice keeps the reader's play";
}

// Checks the answers and the state manager's values, not what the decoder is given.
TEST_F(BdavStreamSelectPlays, SubtitleStreamAndDisplayOfTheCaptionedRecording) {
    ASSERT_EQ(StartPlaylist(0, "00001.rpls"), 0);
    ASSERT_TRUE(WaitForMediaTimePast(4500)) << "never presented";
    MediaStateManager* state = manager_->GetStateManager();
    EXPECT_EQ(Host(ZEBU_COMMAND_SUBTITLE_STREAM, 1), 0) << "its one PG stream";
    EXPECT_EQ(state->GetSubtitleStream(), 0u);
    EXPECT_EQ(Host(ZEBU_COMMAND_SUBTITLE_STREAM, 2), -6) << "one PG stream only";
    // The refused 2 would have been held as 1.
    EXPECT_EQ(state->GetSubtitleStream(), 0u);
    ASSERT_EQ(Host(ZEBU_COMMAND_SUBTITLE_DISPLAY, 1), 0);
    EXPECT_EQ(state->GetSubtitleDisplay(), 1);
    ASSERT_EQ(Host(ZEBU_COMMAND_SUBTITLE_DISPLAY, 0), 0);
    EXPECT_EQ(state->GetSubtitleDisplay(), 0);
    ASSERT_TRUE(WaitForEnd()) << "the playlist never ended";
    // One play in all: neither the subtitle choices nor the display switches made the reader start
    // the clip again.
    EXPECT_EQ(bdavplays::OnStream(0).size(), 1u);
}

}  // namespace
