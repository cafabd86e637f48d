// Sub paths of generated playlists played end to end: the interactive-
// graphics and text-subtitle sub paths of bdrom_play/ are preloaded on
// inputs 2 and 3 before the main path's decoding runs, and the picture-in-
// picture playlist of pip/ is refused while the video is not full screen and
// otherwise reports its secondary streams' availability to the host.
#include "core/bdrom/playctrl/videopos/playctrl_vpc.h"
#include "engine_calls_log.h"
#include "playlist_rig.h"

namespace pbcplay {
namespace {

class SubPathPreload : public PlaylistTest {
protected:
    // When the input reached the end of its first stream; 0 never.
    u64 FirstEnd(u32 input) const {
        for (const Report& r : reports_.Of(Report::Pe, PE_EVENT_END_OF_STREAM))
            if (r.input == input) return r.at;
        return 0;
    }
    u64 FirstMainBegin() const {
        for (const Report& r : reports_.Of(Report::Pe, PE_EVENT_BEG_OF_STREAM))
            if (r.input == 0) return r.at;
        return 0;
    }
    // The position of the reader's first command on the stream; -1 none.
    int FirstPlayOn(u32 stream) const {
        const std::vector<DrPlayCall> calls = DrPlayCalls();
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].stream == stream) return static_cast<int>(i);
        return -1;
    }
    // The sub path's clip was read whole (its end reached the input) before
    // the main path's first item was even handed to the reader, and so
    // before its decoding ran.
    void ExpectPreloaded(u32 input) {
        const int sub = FirstPlayOn(input);
        const int main = FirstPlayOn(0);
        ASSERT_GE(sub, 0) << Story();
        ASSERT_GE(main, 0) << Story();
        EXPECT_LT(sub, main);
        const u64 end = FirstEnd(input);
        ASSERT_NE(end, 0u) << Story();
        EXPECT_LE(end, DrPlayCalls()[static_cast<size_t>(main)].at);
        EXPECT_LE(end, FirstMainBegin());
    }
};

// Playlist 00002's pop-up menu is an asynchronous IG sub path.
TEST_F(SubPathPreload, AnInteractiveGraphicsSubPathIsLoadedBeforeTheItemRuns) {
    ClearDrPlayCalls();
    ASSERT_EQ(PlayCtrlPlayPLPlayItem(2, 0), 0);
    ASSERT_TRUE(WaitForPlayCtrl(PLAYCTRL_EVENT_PLAYLIST_COMPLETE, 1, 120000)) << Story();
    ExpectPreloaded(2);
    // The host hears the clip loading begin and end around the preload.
    const auto loading = reports_.Of(Report::Status, 15);
    const auto loaded = reports_.Of(Report::Status, 16);
    ASSERT_FALSE(loading.empty());
    ASSERT_FALSE(loaded.empty());
    EXPECT_LE(loading.front().at, loaded.back().at);
}

// With the text subtitles chosen (PSR 2 names stream 2, every language
// renderable), playlist 00001's sub path goes to input 3 first.
TEST_F(SubPathPreload, ATextSubtitleSubPathIsLoadedBeforeTheItemRuns) {
    ASSERT_EQ(PbcRegSetPSR(30, 0x10000), 0);
    ASSERT_EQ(PbcRegSetPSR(2, 0x80000002), 0);
    ClearDrPlayCalls();
    ASSERT_EQ(PlayCtrlPlayPLPlayItem(1, 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return FirstMainBegin() != 0; }, 60000)) << Story();
    EXPECT_EQ(Psr(2) & 0xFFF, 2u);
    ExpectPreloaded(3);
}

class PictureInPicture : public PlaylistTest {
protected:
    std::string Tree() const override { return TreePath("pip"); }
};

TEST_F(PictureInPicture, APlaylistWithSecondaryVideoWaitsForFullScreenVideo) {
    ASSERT_EQ(PlayCtrlVPCSetFullScreenMode(0), 0);
    ClearDrPlayCalls();
    EXPECT_EQ(PlayCtrlPlayPLPlayItem(1, 0), -5);
    EXPECT_EQ(PlayCtrlGetState(), static_cast<u32>(PBC_STATE_STOPPED));
    EXPECT_TRUE(DrPlayCalls().empty());
    EXPECT_TRUE(reports_.Of(Report::PlayCtrl, PLAYCTRL_EVENT_PLAYLIST_START).empty());

    ASSERT_EQ(PlayCtrlVPCSetFullScreenMode(1), 0);
    EXPECT_EQ(PlayCtrlPlayPLPlayItem(1, 0), 0);
}

// Secondary video and audio shown (PSR 14 bits 31 and 30): both are there
// from the start; the synchronous sub path's audio ends after 2 s while
// the asynchronous video stream stays.
TEST_F(PictureInPicture, TheHostHearsWhichSecondaryStreamsAreThere) {
    ASSERT_EQ(PbcRegSetPSR(14, 0xC0000101), 0);
    ASSERT_EQ(PlayCtrlPlayPLPlayItem(1, 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return !reports_.Of(Report::Status, 73).empty(); }, 60000)) << Story();
    const auto video = reports_.Of(Report::Status, 70);
    const auto audio = reports_.Of(Report::Status, 72);
    ASSERT_FALSE(video.empty()) << Story();
    ASSERT_FALSE(audio.empty()) << Story();
    EXPECT_LT(audio.front().at, reports_.Of(Report::Status, 73).front().at);
    EXPECT_TRUE(reports_.Of(Report::Status, 71).empty());
}

}  // namespace
}  // namespace pbcplay
