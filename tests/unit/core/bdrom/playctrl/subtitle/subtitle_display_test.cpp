// Subtitle display on and off, which acts on the plane only while the video
// fills the output, and the text-subtitle user styles.
#include "subtitle_fixture.h"

namespace {

using namespace subfix;

// Runs the display, style and style-count command handlers directly on the fixture's handle, with
// the recording doubles standing in for the subtitle plane and the decoder. Each test scripts what
// the doubles answer, calls a handler through Run, then compares the recorded calls, the PSR
// values, the raised events and the log. Restart must come before a case's script settings,
// because it puts the defaults back.
class SubtitleDisplay : public SubtitleTest {};

TEST_F(SubtitleDisplay, ThePlaneFollowsOnlyWhileTheVideoIsFullScreen) {
    struct Case {
        const char* what;
        u32 state;
        int fullScreenStatus;
        u32 fullScreen;
        bool before;
        PbcParam on;
        const char* call;
        std::vector<Event> events;
    } cases[] = {
        {"on, full screen",
         PBC_STATE_PLAYING,
         0,
         1,
         false,
         1,
         "ShowSubPic",
         {{PLAYCTRL_EVENT_SUBTITLE_ON, kNoData}}},
        {"off, full screen",
         PBC_STATE_PAUSED,
         0,
         1,
         true,
         0,
         "HideSubPic",
         {{PLAYCTRL_EVENT_SUBTITLE_OFF, kNoData}}},
        {"on, scaled video",
         PBC_STATE_PLAYING,
         0,
         0,
         false,
         1,
         "DisableForcedSubPics",
         {{PLAYCTRL_EVENT_SUBTITLE_ON, kNoData}}},
        {"off, scaled video",
         PBC_STATE_STOPPED,
         0,
         0,
         true,
         0,
         "DisableForcedSubPics",
         {{PLAYCTRL_EVENT_SUBTITLE_OFF, kNoData}}},
        {"on, the full-screen test fails",
         PBC_STATE_PLAYING,
         -1,
         1,
         false,
         1,
         "DisableForcedSubPics",
         {{PLAYCTRL_EVENT_SUBTITLE_ON, kNoData}}},
        {"on again", PBC_STATE_HELD, 0, 1, true, 1, "ShowSubPic", {}},
    };
    // The PSR changes whatever the video size; only the plane call differs. "On, scaled video"
    // takes PSR 2 from 0x00040001 to 0x80040001, yet calls DisableForcedSubPics instead of
    // ShowSubPic.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        h()->engineState = c.state;
        script().fullScreenStatus = c.fullScreenStatus;
        script().fullScreen = c.fullScreen;
        SetPsr(kPsrSubtitle, Psr2(1, 4, c.before));
        EXPECT_EQ(Run(PbcAvPresSubtitleDisplay, c.on), 0);
        // Comparing the whole list also proves that no second plane call was made.
        EXPECT_EQ(Names(), std::vector<std::string>{c.call});
        EXPECT_EQ(Psr(kPsrSubtitle), Psr2(1, 4, c.on == 1));
        // "On again" expects no event: the plane is shown once more, but the display bit did not
        // change.
        EXPECT_EQ(events_, c.events);
    }
    // Restart leaves the log alone, so the line from the failing case is still there after the
    // loop.
    EXPECT_TRUE(log_.contains("PbcAvPresSubtitleDisplay(): PlayCtrlVPCIsVideoFullScreen failed!"));
    EXPECT_EQ(PbcAvPresSubtitleDisplay(nullptr, 1, 0, 0), -2);
}

class TextSubtitleStyle : public SubtitleTest {};

TEST_F(TextSubtitleStyle, TheStyleTheDecoderTakesIsKeptInPsr12) {
    // Starting from 1 makes the 2 below proof of a write.
    SetPsr(12, 1);
    EXPECT_EQ(Run(PbcAvPresTextSTStyleChange, 2), 0);
    EXPECT_EQ(CallsOf("SetTextSTUserStyle"), (std::vector<Call>{{"SetTextSTUserStyle", {2}}}));
    EXPECT_EQ(Psr(12), 2u);

    script().styleStatus = 1;  // a style the stream does not have
    EXPECT_EQ(Run(PbcAvPresTextSTStyleChange, 7), -1);
    EXPECT_EQ(Psr(12), 2u);
    EXPECT_TRUE(log_.contains("PbcAvPresTextSTStyleChange: Failed to set user style!"));
    EXPECT_EQ(PbcAvPresTextSTStyleChange(nullptr, 1, 0, 0), -2);
}

TEST_F(TextSubtitleStyle, TheStyleCountIsZeroWhenTheDecoderCannotTell) {
    // 99 is neither expected answer, so a handler that wrote nothing would be caught.
    u32 count = 99;
    script().styleCount = 2;
    EXPECT_EQ(Run(PbcAvPresGetNumTextSTStyles, reinterpret_cast<PbcParam>(&count)), 0);
    EXPECT_EQ(count, 2u);
    script().styleCountStatus = 1;
    EXPECT_EQ(Run(PbcAvPresGetNumTextSTStyles, reinterpret_cast<PbcParam>(&count)), 0);
    // The failing double leaves count untouched, so this 0 was written by the handler over the
    // earlier 2.
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(Run(PbcAvPresGetNumTextSTStyles, 0), -2);
}

}  // namespace
