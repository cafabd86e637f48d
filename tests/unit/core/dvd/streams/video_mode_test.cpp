// The video mode taking effect: the display's aspect handling chosen from
// what the picture permits and the display prefers, the source aspect, and
// event 58.
#include "streams_rig.h"

namespace streams_test {
namespace {

using VideoModeTest = StreamsTest;

// SPRM 14 gives the display's preference and the low two bits of the first attribute byte limit
// it. The event reports the aspect in effect to the host.
TEST_F(VideoModeTest, AspectChoice) {
    struct Case {
        const char* what;
        u8 video;     // first attribute byte: aspect bits 3-2, permitted modes 1-0
        u16 display;  // SPRM 14
        u8 setting;   // the display aspect setting
        u64 code;     // PEiConfigureSetAspectRatio
        u64 source;   // PEiStreamCtrlSetVideoSrcAspectRatio
        uintptr_t reported;
    };
    // 0x0E has aspect bits 3 and mode bits 2, so letterbox (code 1) is used even when pan-scan
    // (code 0) is preferred. The stored setting counts only for 4:3 pictures, wide displays and
    // pictures that permit neither mode. A setting of 7 reaches the engine as 3, while the event
    // still carries 7.
    const Case cases[] = {
        {"16:9 letterbox only, pan-scan preferred", 0x0E, 0x0100, 3, 1, 3, 1},
        {"16:9 letterbox only, letterbox preferred", 0x0E, 0x0200, 3, 1, 3, 1},
        {"16:9 both, letterbox preferred", 0x0C, 0x0200, 3, 1, 3, 1},
        {"16:9 pan-scan only, letterbox preferred", 0x0D, 0x0200, 3, 0, 3, 0},
        {"16:9 both, pan-scan preferred", 0x0C, 0x0100, 4, 0, 3, 0},
        {"16:9 on a wide display: the setting", 0x0C, 0x0C00, 4, 4, 3, 4},
        {"16:9 neither permitted: the setting", 0x0F, 0x0100, 1, 1, 3, 1},
        {"4:3: the setting", 0x00, 0x0200, 0, 0, 2, 0},
        {"4:3, setting 2", 0x01, 0x0100, 2, 2, 2, 2},
        {"a setting outside the codes: wide, reported as stored", 0x00, 0x0100, 7, 3, 2, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        temp_video_mode[0] = c.video;
        temp_video_mode[1] = 0x00;
        sprm[14] = c.display;
        dvd_system_params.aspect_ratio = c.setting;
        change_video_mode();
        EXPECT_EQ(video_mode[0], c.video);
        EXPECT_EQ(Args("PEiConfigureSetAspectRatio"), (std::vector<std::vector<u64>>{{c.code, 1}}));
        EXPECT_EQ(Args("PEiStreamCtrlSetVideoSrcAspectRatio"), (std::vector<std::vector<u64>>{{c.source}}));
        EXPECT_EQ(events(), (std::vector<Event>{{USR_EVENT_VIDEO_SETUP, c.reported}}));
    }
}

TEST_F(VideoModeTest, ResolutionThreeOnlyTakesTheModeAndAFailureGoesOn) {
    temp_video_mode[0] = 0x0C;
    // 0x18 sets bits 4-3 to 3, the resolution that takes the early way out: the mode is stored,
    // but no engine call or event follows.
    temp_video_mode[1] = 0x18;
    zoom_on = 1;
    P_H_SIZE = 722;
    P_V_SIZE = 483;
    change_video_mode();
    EXPECT_EQ(video_mode[0], 0x0C);
    EXPECT_EQ(video_mode[1], 0x18);
    // The picture position is a quarter of each size, rounded down: 722 gives 180 and 483 gives
    // 120. Neither size divides evenly, so the rounding is checked too.
    EXPECT_EQ(LX, 180);
    EXPECT_EQ(LY, 120);
    EXPECT_EQ(zoom_on, 0);
    EXPECT_TRUE(Actions().empty());
    EXPECT_TRUE(events().empty());

    reset();
    temp_video_mode[0] = 0x0C;
    sprm[14] = 0x0100;
    // A non-zero answer makes the first engine call fail. The source aspect must still be set and
    // the event still sent, with the pan-scan code 0 that was chosen.
    navcalls::Answer("PEiConfigureSetAspectRatio", 1);
    change_video_mode();
    EXPECT_TRUE(log_.contains("PEiConfigureSetAspectRatio() -- FAILED")) << log_.text();
    EXPECT_EQ(Args("PEiStreamCtrlSetVideoSrcAspectRatio"), (std::vector<std::vector<u64>>{{3}}));
    EXPECT_EQ(events(), (std::vector<Event>{{USR_EVENT_VIDEO_SETUP, 0}}));
}

}  // namespace
}  // namespace streams_test
