// bdrom_play/'s feature playlist with clips of a progressively downloaded
// virtual package: a clip the BD virtual file system never enables ends the
// playlist at its item, one it enables after a while plays once it is
// there, and a hold while the reader waits for such a clip returns.
#include "playlist_rig.h"
#include "vfs/vfs_control.h"

namespace pbcplay {
namespace {

std::string StreamOf(const char* clip) { return std::string("/mnt/cdrom/BDMV/STREAM/") + clip + ".m2ts"; }

class PlaylistVfs : public PlaylistTest {
protected:
    void SetUp() override {
        standin::vfs::Reset();
        PlaylistTest::SetUp();
    }
    void TearDown() override {
        PlaylistTest::TearDown();
        standin::vfs::Reset();
    }
};

// Started at the third item, whose clip never comes: the item cannot wait.
TEST_F(PlaylistVfs, AClipNeverEnabledEndsThePlaylistAtItsItem) {
    standin::vfs::HoldClip(StreamOf("00033"));
    ASSERT_EQ(PlayCtrlPlayPLPlayItem(1, 2), 0);
    ASSERT_TRUE(WaitForPlayCtrl(PLAYCTRL_EVENT_CLIP_UNAVAILABLE, 1, 120000)) << Story();
    EXPECT_EQ(Psr(7) & 0xFFFF, 2u);
    EXPECT_EQ(Psr(5) & 0xFFFF, 3u);
    EXPECT_TRUE(reports_.Of(Report::PlayCtrl, PLAYCTRL_EVENT_PLAYLIST_COMPLETE).empty());
    EXPECT_TRUE(ItemsBegun().empty());
    EXPECT_EQ(PlayCtrlGetState(), static_cast<u32>(PBC_STATE_STOPPED));
}

// The third item is joined after a break: the reader waits for its clip.
TEST_F(PlaylistVfs, AClipEnabledLatePlaysOnceItIsThere) {
    standin::vfs::HoldClip(StreamOf("00033"), 3);
    ASSERT_EQ(PlayCtrlPlayPLPlayItem(1, 0), 0);
    ASSERT_TRUE(WaitForPlayCtrl(PLAYCTRL_EVENT_PLAYLIST_COMPLETE, 1, 120000)) << Story();
    EXPECT_GE(standin::vfs::ClipQueries(StreamOf("00033")), 4u);
    EXPECT_EQ(ItemsBegun(), (std::vector<u32>{0, 1, 2}));
    EXPECT_TRUE(reports_.Of(Report::PlayCtrl, PLAYCTRL_EVENT_CLIP_UNAVAILABLE).empty());
}

TEST_F(PlaylistVfs, AHoldWhileTheReaderWaitsForAClipReturns) {
    standin::vfs::HoldClip(StreamOf("00033"));
    ASSERT_EQ(PlayCtrlPlayPLPlayItem(1, 0), 0);
    ASSERT_TRUE(WaitUntil([] { return standin::vfs::ClipQueries(StreamOf("00033")) >= 2; }, 120000))
        << Story();
    EXPECT_EQ(PlayCtrlHold(), 0);
    EXPECT_EQ(PlayCtrlGetState(), static_cast<u32>(PBC_STATE_HELD));
}

}  // namespace
}  // namespace pbcplay
