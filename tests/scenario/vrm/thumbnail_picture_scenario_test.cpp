// Thumbnails through the whole navigator on the real engine: a program's or
// a playlist's picture, asked for while the recording plays or while the
// navigator is stopped, is answered once with its kind, number and the
// caller's context, none of the play's data reach the capture, the picture
// is the one ffmpeg decodes from the range the thumbnail point names (the
// I-frame of the VOBU its time search stops at, or a still's video), and a
// play cut off by the capture goes on once the capture is closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/vrm/vrm_app.h"
#include "core/vrm/vrm_app_thumbnail.h"
#include "decoder/standin_graphics.h"
#include "fixtures/dvdvr_thumbnail.h"
#include "oracles/ffmpeg_psnr.h"
#include "recorders/log_capture.h"
#include "vrm_nav_rig.h"

namespace {

using vrmnav::HostEvent;

struct Case {
    const char* disc;
    bool playing;  // program 1 plays when the thumbnail is asked for
    u32 kind;      // 0 program, 1 playlist
    u32 width, height;
    dvdvr_thumbnail::Point point;  // the disc description's thumbnail pointer
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << c.disc << (c.kind == 0 ? " program " : " playlist ") << c.point.number << " at " << c.width
              << " x " << c.height << (c.playing ? " while playing" : " while stopped");
}

class Thumbnails : public vrmnav::VrmNavRig, public ::testing::WithParamInterface<Case> {
protected:
    Thumbnails() { disc_ = GetParam().disc; }

    static u64 PlayTime() {
        tagVRM_PLAY_INFO info{};
        return VRM_SMM_GetCurPlayInfo(&info) == 0 ? info.ullTime : 0;
    }
};

TEST_P(Thumbnails, AreAnsweredOnceWithTheirPointsPicture) {
    const Case c = GetParam();
    if (c.playing) {
        Send(VRM_MSG_PG_PLAY, 1);
        ASSERT_TRUE(WaitForState(VRM_SMM_STATE_PLAY));
        ASSERT_TRUE(WaitFor([] { return PlayTime() > 0; }));
    }

    std::vector<u32> argb(size_t{c.width} * c.height);
    const auto bytes = static_cast<u32>(argb.size() * 4);
    int caller = 0;
    const size_t mark = HostEvents().size();
    LogCapture log;
    const u32 asked =
        c.kind == 0
            ? VrmAppRequestProgramThumbnail(c.point.number, argb.data(), bytes, c.width, c.height, &caller)
            : VrmAppRequestPlaylistThumbnail(c.point.number, argb.data(), bytes, c.width, c.height, &caller);
    ASSERT_EQ(asked, 0u);
    const HostEvent ready{USR_EVENT_THUMBNAIL_READY, c.kind, c.point.number,
                          reinterpret_cast<uintptr_t>(&caller)};
    ASSERT_TRUE(WaitForHostEvent(ready, mark)) << "events: " << ::testing::PrintToString(HostEvents(mark));
    EXPECT_EQ(VrmAppCancelThumbnail(), 0u);
    size_t answers = 0;
    for (const HostEvent& e : HostEvents(mark))
        answers += e.type == USR_EVENT_THUMBNAIL_READY || e.type == USR_EVENT_THUMBNAIL_FAILED;
    EXPECT_EQ(answers, 1u) << "the close's stop answers nothing more";
    EXPECT_FALSE(log.contains("Buffer overflow")) << "the play's data reached the capture";

    if (c.playing) {
        const u64 closed = PlayTime();
        EXPECT_TRUE(WaitFor([&] { return PlayTime() > closed; })) << "playback goes on after the close";
    }

    const std::string ours = Scratch() + "/ours.png", theirs = Scratch() + "/theirs.png";
    std::string why;
    ASSERT_TRUE(standin::graphics::WriteArgbPng(ours, c.width, c.height, argb.data(), why)) << why;
    ASSERT_NO_THROW(
        dvdvr_thumbnail::Reference(disc_, c.point, c.width, c.height, Scratch() + "/range.mpg", theirs));
    EXPECT_GE(ffpsnr::AveragePsnr(ours, theirs), 20.0);
}

// ntsc.desc: program 1's thumbnail is cell 1 at 2 s (VOB 1), playlist 1's
// cell 2 at 1 s (VOB 2). Each time ends a VOBU exactly, so the picture is
// that VOBU's, not the next one's. pal.desc: program 1's is cell 1 (a still
// cell), still 2.
const dvdvr_thumbnail::Point kProgram1{"P", 1, 1, 2.0}, kPlaylist1{"U", 1, 2, 1.0},
    kPalProgram1{"P", 1, 1, 2};

INSTANTIATE_TEST_SUITE_P(ProgramAndPlaylist, Thumbnails,
                         ::testing::Values(Case{"ntsc", true, 0, 160, 90, kProgram1},
                                           Case{"ntsc", true, 0, 720, 480, kProgram1},
                                           Case{"ntsc", true, 1, 160, 90, kPlaylist1},
                                           Case{"ntsc", true, 1, 720, 480, kPlaylist1},
                                           Case{"ntsc", false, 1, 160, 90, kPlaylist1},
                                           Case{"pal", false, 0, 160, 90, kPalProgram1},
                                           Case{"pal", false, 0, 720, 576, kPalProgram1}));

}  // namespace
