// The engine made ready for a VOB: the video only when it changes, the source
// format, the sub-picture stream added paused, the deadlines disarmed.
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/trickmode/trickmode.h"
#include "streams_rig.h"

namespace streams_test {
namespace {

using VobStartTest = StreamsTest;

const u8 kAc3[2] = {0x00, 0x00};

// Callers drop the result: a start is judged by the engine calls it records and the globals it
// leaves. The default sub-picture byte 0 lacks the display bit 0x80, so such a start adds no
// sub-picture stream.
int Start(const u8* video, u8 subpicture = 0) { return start_dvd(0, subpicture, nullptr, 0, kAc3, video); }

TEST_F(VobStartTest, TheVideoIsAddedOnlyWhenItsAttributesOrTheDisplayChange) {
    // 0x4C is 01 00 11 00 in binary: coding 1 in bits 7-6, TV system 0 in bits 5-4, aspect 3 in
    // bits 3-2.
    const u8 mpeg2[2] = {0x4C, 0x00};  // MPEG-2, 525/60, 16:9
    (void)Start(mpeg2);
    EXPECT_EQ(Args("PEiStreamCtrlDemuxAddVideoPS"),
              (std::vector<std::vector<u64>>{{0xE0, 0xFFFFFFFF, 0, 0, 1, 0}}))
        << "the first VOB after start-up: video_mode holds 0xFF";
    EXPECT_EQ(Args("PEiStreamCtrlSetVideoSrcFormat"), (std::vector<std::vector<u64>>{{0}}));
    // The start does not switch the mode itself: it parks the new attributes in temp_video_mode
    // and raises the flag.
    EXPECT_EQ(modify_video_mode, 1);
    EXPECT_EQ(temp_video_mode[0], 0x4C);
    // Makes the parked attributes current, so the next start has 0x4C to compare with instead of
    // 0xFF. The flag is lowered by hand, so that finding it 0 later means the second start left it
    // alone.
    change_video_mode();
    modify_video_mode = 0;

    clearAll();
    const u8 sameButUnusedBits[2] = {0x4C, 0xC3};  // byte 1 bits 7-6 and 1-0 do not count
    (void)Start(sameButUnusedBits);
    EXPECT_TRUE(navcalls::Named("PEiStreamCtrlDemuxAddVideoPS").empty());
    EXPECT_TRUE(navcalls::Named("PEiStreamCtrlSetVideoSrcFormat").empty());
    EXPECT_EQ(modify_video_mode, 0);

    // The attributes still equal the current ones, so the flag alone must bring the add. The start
    // also has to lower it, or the next one would add the video again.
    TV_Type_Changed = 1;
    (void)Start(mpeg2);
    EXPECT_EQ(navcalls::Named("PEiStreamCtrlDemuxAddVideoPS").size(), 1u) << "the display aspect changed";
    EXPECT_EQ(TV_Type_Changed.load(), 0u);
}

TEST_F(VobStartTest, VideoCodingAndSourceFormat) {
    // An empty list in added or format means that the call must not be made at all.
    struct Case {
        const char* what;
        u8 video[2];
        std::vector<std::vector<u64>> added;
        std::vector<std::vector<u64>> format;
        bool invalidResolution;
    };
    // Byte 0 bits 7-6 give the coding (0x80 is 2) and bits 5-4 the TV system (0x50 has 1 there,
    // format 2). Byte 1 bits 5-3 give the resolution: 0x18 is 3, 0x20 is 4, 0x38 is 7. From 4 up
    // the video is still added, but no source format is set.
    const Case cases[] = {
        {"MPEG-1, 525/60", {0x00, 0x00}, {{0xE0, 0xFFFFFFFF, 0, 3, 1, 0}}, {{0}}, false},
        {"MPEG-2, 625/50, resolution 3", {0x50, 0x18}, {{0xE0, 0xFFFFFFFF, 0, 0, 1, 0}}, {{2}}, false},
        {"coding 2: no video", {0x80, 0x00}, {}, {{0}}, false},
        {"resolution 4", {0x40, 0x20}, {{0xE0, 0xFFFFFFFF, 0, 0, 1, 0}}, {}, true},
        {"resolution 7", {0x40, 0x38}, {{0xE0, 0xFFFFFFFF, 0, 0, 1, 0}}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        (void)Start(c.video);
        EXPECT_EQ(Args("PEiStreamCtrlDemuxAddVideoPS"), c.added);
        EXPECT_EQ(Args("PEiStreamCtrlSetVideoSrcFormat"), c.format);
        EXPECT_EQ(log_.contains("start_dvd: Invalid PICTURE_RESOLUTION"), c.invalidResolution);
    }
    reset();
    // With the engine refusing the video, the start must log the failed call and still go on to
    // add the audio.
    navcalls::Answer("PEiStreamCtrlDemuxAddVideoPS", 1);
    (void)Start(cases[0].video);
    EXPECT_TRUE(log_.contains("src/core/dvd/hw_init:")) << log_.text();
    EXPECT_TRUE(log_.contains("PEiStreamCtrlDemuxAddVideoPS FAILED")) << log_.text();
    EXPECT_EQ(navcalls::Named("PEiStreamCtrlDemuxAddAudioPS").size(), 1u) << "the set-up goes on";
}

TEST_F(VobStartTest, ARunningEngineIsStoppedAndTheSubpictureResetThenAddedPaused) {
    const u8 video[2] = {0x40, 0x00};
    // A stream left selected by earlier playback, with several flags up, so that the start has
    // something to hide, remove and clear.
    gSPUSubStreamID = 0x27;
    gSPUStateInfo = SPU_STATE_DECODING | SPU_STATE_DISPLAY_OFF | SPU_STATE_HIDDEN;
    // State 3 makes the start stop the engine first; state 2, used further down, does not. In the
    // sub-picture byte 0x80 | 4, bit 7 asks for display and the low bits name stream 4, which
    // becomes sub-stream 0x20 + 4 = 0x24.
    navcalls::AnswerEngineState(3);
    (void)Start(video, 0x80 | 4);
    const std::vector<std::string> expected{"PEiStreamCtrlStop",
                                            "PEiStreamCtrlDemuxRemoveSubpic",
                                            "PEiConfigureHideSubPic",
                                            "PEiStreamCtrlDemuxAddSubpicPS",
                                            "PEiConfigureShowSubPic",
                                            "PEiStreamCtrlDemuxAddVideoPS",
                                            "PEiStreamCtrlSetVideoSrcFormat",
                                            "PEiStreamCtrlDemuxAddAudioPS"};
    std::vector<std::string> actions = Actions();
    // Taking the smaller size only ever shortens the list: a missing call shows as a shorter list
    // and not as an empty name added at the end.
    actions.resize(std::min(actions.size(), expected.size()));  // what play_ni asks follows
    EXPECT_EQ(actions, expected);
    // Fatal on purpose, because the next check indexes the first recorded stop.
    ASSERT_FALSE(navcalls::Named("PEiStreamCtrlStop").empty());
    EXPECT_EQ(navcalls::Named("PEiStreamCtrlStop")[0].args, (std::vector<u64>{1}));
    EXPECT_EQ(gSPUStateInfo & SPU_STATE_PAUSED, 0) << "play_ni lets the sub-picture go";
    EXPECT_EQ(Args("PEiStreamCtrlDemuxAddSubpicPS"), (std::vector<std::vector<u64>>{{0xBD, 0x24}}));
    EXPECT_EQ(gSPUStateInfo & (SPU_STATE_DISPLAY_OFF | SPU_STATE_HIDDEN), 0) << "every flag cleared first";

    reset();
    // Without the display bit the stream number 4 is ignored, and the selection ends at 0 instead
    // of 0x24.
    navcalls::AnswerEngineState(2);
    (void)Start(video, 4);
    EXPECT_TRUE(navcalls::Named("PEiStreamCtrlStop").empty());
    EXPECT_TRUE(navcalls::Named("PEiStreamCtrlDemuxAddSubpicPS").empty()) << "no display bit: none";
    EXPECT_EQ(gSPUSubStreamID, 0);
}

TEST_F(VobStartTest, DeadlinesAreDisarmedAndATitleEntersPlay) {
    struct Case {
        u16 domain;
        u32 state, after;
    };
    // Of these rows only the paused title moves to play. A title in fast forward and a menu in a
    // still keep their state.
    for (const Case c : {Case{DOMAIN_TITLE, NAV_STATE_PAUSE, NAV_STATE_PLAY},
                         Case{DOMAIN_TITLE, NAV_STATE_FAST_FORWARD, NAV_STATE_FAST_FORWARD},
                         Case{DOMAIN_VMG_MENU, NAV_STATE_STILL, NAV_STATE_STILL}}) {
        SCOPED_TRACE(c.state);
        reset();
        pgc_domain = c.domain;
        nav_state = c.state;
        // Any value other than kDeadlineDisarmed counts as armed here; 5 has no further meaning.
        for (auto* d : {&highlight_expire, &pgc_still_expire, &button_sl_expire, &cell_still_expire}) *d = 5;
        vobu_button_hl = 3;
        num_of_times = 4;
        (void)Start(nullptr);
        EXPECT_EQ(nav_state.load(), c.after);
        for (auto* d : {&highlight_expire, &pgc_still_expire, &button_sl_expire, &cell_still_expire})
            EXPECT_EQ(d->load(), kDeadlineDisarmed);
        EXPECT_EQ(vobu_button_hl + num_of_times, 0);
    }
}

TEST_F(VobStartTest, PictureSizeAndAudioModeAtTheDiscsStart) {
    // Values that dvd() must overwrite, so that the checks cannot pass on what was there before.
    P_H_SIZE = P_V_SIZE = 1;
    audio_mode[0] = 2;
    audio_mode[1] = 3;
    WAIT_NEXT_CMD = 4;
    dvd();
    EXPECT_EQ(P_H_SIZE, 720);
    EXPECT_EQ(P_V_SIZE, 480);
    // The AND of the two bytes is 0xFF only if both are 0xFF; the starting 2 and 3 would give 2.
    EXPECT_EQ(audio_mode[0] & audio_mode[1], 0xFF);
    EXPECT_EQ(WAIT_NEXT_CMD.load(), 0);
}

}  // namespace
}  // namespace streams_test
