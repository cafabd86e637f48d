// The play and terminate commands against the real playback engine: a
// playlist number above the disc format's range is refused by playback
// control itself, one of the disc plays, and a terminate stops it.
#include <memory>

#include "core/bdrom/hdmvmod/navcmd_handlers.h"
#include "navsys_opcodes.h"
#include "unit/core/bdrom/playctrl/playlist/playlist_rig.h"

namespace navsys {
namespace {

class PlayOnTheEngine : public pbcplay::PlaylistTest {
protected:
    i32 Run(NavCmdHandler handler, u32 opcode, u32 dst, u32 src = 0) {
        const tagMVOBJ_NAV_COMMAND cmd{opcode, dst, src};
        u32 status = 0;
        return handler(proc_.get(), &cmd, &status);
    }
    std::unique_ptr<tagCMDPROC_HANDLE> proc_ = std::make_unique<tagCMDPROC_HANDLE>();
    LogCapture log_;
};

TEST_F(PlayOnTheEngine, APlaylistAboveTheRangeIsRefusedByPlaybackControl) {
    proc_->state = CMDPROC_STATE_MOVIE;
    EXPECT_EQ(Run(NavCmdPlayPL, PlayOpcode(1, 0, kDstImm), 100000), -1);
    EXPECT_TRUE(log_.contains("Invalid playlist number 100000")) << log_.text();
    EXPECT_TRUE(log_.contains("NavCmdPlayPL: Failed to play playlist!")) << log_.text();
    EXPECT_EQ(Run(NavCmdPlayPLatMK, PlayOpcode(2, 2, kDstImm | kSrcImm), 0xFFFFFFFF, 0), -1);
    EXPECT_TRUE(log_.contains("Invalid playlist number 4294967295")) << log_.text();
    EXPECT_EQ(proc_->state, CMDPROC_STATE_MOVIE);
    EXPECT_EQ(proc_->haltRequested, 0u);
    EXPECT_TRUE(reports_.Of(pbcplay::Report::PlayCtrl, PLAYCTRL_EVENT_PLAYLIST_START).empty()) << Story();
}

TEST_F(PlayOnTheEngine, APlaylistOfTheDiscPlaysAndATerminateStopsIt) {
    proc_->state = CMDPROC_STATE_MOVIE;
    ASSERT_EQ(Run(NavCmdPlayPL, PlayOpcode(1, 0, kDstImm), 1), CMDPROC_STATUS_PLAYING) << log_.text();
    EXPECT_EQ(proc_->state, CMDPROC_STATE_WAITING);
    u32 psr6 = 0;
    EXPECT_EQ(PlayCtrlGetPSR(6, &psr6), 0);
    EXPECT_EQ(psr6, 1u);
    ASSERT_TRUE(WaitForPlayCtrl(PLAYCTRL_EVENT_PLAYLIST_START)) << Story();

    proc_->state = CMDPROC_STATE_BUTTON;
    EXPECT_EQ(Run(NavCmdTerminatePL, 0, 0), CMDPROC_STATUS_PL_TERMINATED) << log_.text();
    EXPECT_EQ(proc_->state, CMDPROC_STATE_WAITING);
    // The stop is carried out before the call returns.
    EXPECT_EQ(PlayCtrlGetState(), static_cast<u32>(PBC_STATE_STOPPED));
    EXPECT_TRUE(WaitForPlayCtrl(PLAYCTRL_EVENT_STOPPED)) << Story();
}

}  // namespace
}  // namespace navsys
