// The streams a play sets up in the engine, and the audio channel selection.
#include "play_rig.h"

namespace vcd_play_test {
namespace {

// Checks which streams cd_set_req adds to the engine for a kind of track and a content byte, and
// how update_audio_stream moves between the six audio channel selections. Both work on
// current_audio_stream: a change stores the new selection there, and the next cd_set_req picks its
// audio stream from it. The tests set the shared flags and the selection by hand, then compare the
// recorded calls in order.
struct ContentCase {
    u8 content;
    u32 video;
    u32 still;
    u32 noAudio;
};

// Bits 2 to 4 of the byte choose the video in these rows: 1 or 5 give a still on 0xE1, 2 or 6 a
// still on 0xE2, other values motion on 0xE0. A still whose low two bits are 0 has no audio. So
// 0x15 has 5 in the middle and 1 below: a still on 0xE1 with audio.
TEST_F(PlayTest, TheContentByteChoosesTheVideoStreamAndWhetherThereIsAudio) {
    const ContentCase cases[] = {
        {0x00, 0xE0, 0, 0},  // tracks and entry points
        {0x18, 0xE2, 1, 1}, {0x19, 0xE2, 1, 0}, {0x08, 0xE2, 1, 1}, {0x04, 0xE1, 1, 1},
        {0x15, 0xE1, 1, 0}, {0x0D, 0xE0, 0, 0}, {0x1E, 0xE0, 0, 0}, {0x21, 0xE0, 0, 0},
    };
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.content));
        navcd::Clear();
        // The still flag starts at the opposite of the expected value, so a call that left it
        // alone would fail.
        vcd::fIsStillPic = 1 - c.still;
        vcd::fTrackNoAudio = 1;
        vcd::cd_set_req(2, c.content);
        Lines expected;
        if (!c.noAudio) expected.push_back("DualMono 2");
        // The audio stream is added even for a still without audio; just the DualMono call is left
        // out.
        expected.push_back(MpegAudioLine(0xC0));
        expected.push_back(VideoLine(c.video));
        EXPECT_EQ(Calls(), expected);
        EXPECT_EQ(vcd::fIsStillPic.load(), c.still);
        EXPECT_EQ(vcd::fTrackNoAudio.load(), c.noAudio);
    }
}

TEST_F(PlayTest, AnAudioCdTrackHasOnlyItsPcmStream) {
    vcd::fIsStillPic = 1;
    vcd::fTrackNoAudio = 1;
    vcd::current_audio_stream = 6;
    // The content byte would mean a silent still on an MPEG track; here it is ignored and both
    // flags are cleared.
    vcd::cd_set_req(1, 0x18);
    EXPECT_EQ(Calls(), (Lines{"DualMono 1", AudioLine(0, 0, 2, 1)}));
    EXPECT_EQ(vcd::fIsStillPic.load(), 0u);
    EXPECT_EQ(vcd::fTrackNoAudio.load(), 0u);

    navcd::Clear();
    // Track kinds other than 1 and 2 set up nothing.
    vcd::cd_set_req(0, 0x18);
    vcd::cd_set_req(3, 0x18);
    EXPECT_EQ(Calls(), Lines{});
}

TEST_F(PlayTest, FailedStreamAdditionsAreLoggedAndTheOtherStreamStillComes) {
    LogCapture log;
    navcd::Answer("AddAudio", -1, 1);
    vcd::cd_set_req(2, 0);
    navcd::Answer("AddVideo", -1, 1);
    vcd::cd_set_req(2, 0);
    navcd::Answer("AddAudio", static_cast<i32>(0x80000002u), 1);
    vcd::cd_set_req(1, 0);
    // Both MPEG setups tried their video, the first one after its audio had failed; the audio CD
    // setup adds none.
    EXPECT_EQ(navcd::Starting("AddVideo").size(), 2u);
    EXPECT_EQ(log.count("cd_set_req - demux add audio ps FAILED"), 1u);
    EXPECT_EQ(log.count("cd_set_req - demux add video ps FAILED"), 1u);
    EXPECT_TRUE(log.contains("cd_set_req(): ERROR: PEiStreamCtrlSetAudioType Failed."));
}

struct ChannelCase {
    u8 from;
    u8 to;
    Lines calls;
};

// Selections 1 to 3 use stream 0xC0 and 4 to 6 use 0xC1. Within a group the dual-mono modes are 2,
// 0 and 1 in that order, so 2 to 5 keeps mode 0 but needs the other stream, and 5 to 6 changes the
// mode alone. Choosing the current selection again makes no call.
TEST_F(PlayTest, AChannelChangeSetsTheDualMonoModeAndAddsTheOtherGroupsStream) {
    const ChannelCase cases[] = {
        {2, 5, {"DualMono 0", MpegAudioLine(0xC1)}},
        {5, 6, {"DualMono 1"}},
        {6, 4, {"DualMono 2"}},
        {4, 1, {"DualMono 2", MpegAudioLine(0xC0)}},
        {1, 3, {"DualMono 1"}},
        {3, 2, {"DualMono 0"}},
        {3, 3, {}},
    };
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        navcd::Clear();
        vcd::current_audio_stream = c.from;
        vcd::update_audio_stream(c.to);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(vcd::current_audio_stream, c.to);
    }
}

TEST_F(PlayTest, AFailedChannelStreamIsLoggedAndTheSelectionKept) {
    LogCapture log;
    vcd::current_audio_stream = 2;
    navcd::Answer("AddAudio", -1);
    vcd::update_audio_stream(4);
    EXPECT_EQ(vcd::current_audio_stream, 4);
    EXPECT_TRUE(log.contains("update_audio_stream - demux add audio ps FAILED"));
    // The next play sets up the selected group's stream.
    navcd::Clear();
    navcd::Answer("AddAudio", 0);
    vcd::cd_set_req(2, 0);
    EXPECT_EQ(navcd::Starting("AddAudio"), Lines{MpegAudioLine(0xC1)});
}

}  // namespace
}  // namespace vcd_play_test
