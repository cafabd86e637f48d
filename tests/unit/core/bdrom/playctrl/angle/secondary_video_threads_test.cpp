// The asynchronous picture-in-picture of the pip disc started, stopped and
// started again through the secondary video change while its feature plays
// through the real reader, the consumers and the paced stand-in decoders:
// the secondary decoder presents the stream's pictures only while it runs.
#include <algorithm>
#include <string>
#include <vector>

#include "unit/core/bdrom/playctrl/playlist/engine_calls_log.h"
#include "unit/core/bdrom/playctrl/playlist/playlist_rig.h"

namespace pbcplay {
namespace {

constexpr u32 kAsyncPip = 2;
constexpr u32 kStopped = 254;
constexpr u16 kSecondaryVideoPid = 0x1B00;
constexpr u32 kSecondaryDecoder = 2;

class AsynchronousPip : public PlaylistTest {
protected:
    std::string Tree() const override { return TreePath("pip"); }

    static u32 Video(u32 psr14) { return psr14 >> 8 & 0xFF; }
    static size_t Presented() { return sd::Decoder(kSecondaryDecoder).video_feed.presented.size(); }
    static u64 Fed() { return sd::Decoder(kSecondaryDecoder).video_feed.bytes; }
    size_t Changes() const {
        return reports_.Of(Report::PlayCtrl, PLAYCTRL_EVENT_SECONDARY_VIDEO_CHANGE).size();
    }
    std::vector<DrPlayCall> SubPathPlays() const {
        std::vector<DrPlayCall> out;
        for (const DrPlayCall& c : DrPlayCalls())
            if (c.stream == 1) out.push_back(c);
        return out;
    }
    // Whether the secondary decoder presents pictures: more within a second.
    bool PresentsPictures() {
        const size_t before = Presented();
        return WaitUntil([&] { return Presented() > before + 2; }, 1000);
    }
};

// On this disc the item's secondary audio lies on the synchronous sub path,
// so its begin of stream has reader stream 1 read that one while the
// asynchronous stream waits: the first start only lets the waiting stream
// go; a start after a stop, and a restart, have its clip read anew on
// reader stream 1. By the stop, input 1 holds the synchronous sub path's
// next item at its begin of stream (it waits for a decode done that the
// stop takes away): each start must still get pictures to the secondary
// decoder, not only reading.
TEST_F(AsynchronousPip, StartsStopsAndStartsAgain) {
    // The asynchronous secondary video asked for: the item's start marks it
    // due (254), its begin of stream chooses it as the one waiting.
    ASSERT_EQ(PbcRegSetPSR(14, 0xC0000000 | kAsyncPip << 8 | 0xFF), 0);
    ClearDrPlayCalls();
    ASSERT_EQ(PlayCtrlPlayPLPlayItem(1, 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return !ItemsBegun().empty() && !SubPathPlays().empty(); }, 60000))
        << Story();
    EXPECT_EQ(Video(Psr(14)), kStopped);

    const size_t changes = Changes();
    ASSERT_EQ(PlayCtrlStartAsyncPiP(), 0);
    EXPECT_EQ(Video(Psr(14)), kAsyncPip);
    ASSERT_EQ(Changes(), changes + 1);
    EXPECT_EQ(reports_.Of(Report::PlayCtrl, PLAYCTRL_EVENT_SECONDARY_VIDEO_CHANGE).back().value, kAsyncPip);
    EXPECT_TRUE(PresentsPictures()) << "first start\n" << Story();

    // Stopped: reader stream 1 and the secondary decoder are emptied.
    ASSERT_EQ(PlayCtrlStopAsyncPiP(), 0);
    EXPECT_EQ(Video(Psr(14)), kStopped);
    EXPECT_EQ(Changes(), changes + 1) << "a stop raises no change event";
    const u64 fed = Fed();
    EXPECT_FALSE(PresentsPictures()) << Story();
    EXPECT_EQ(Fed(), fed) << "nothing more is read for it";

    // Started again (254 goes out as the automatic choice): its clip is read
    // from its sub-play-item's IN time for the secondary decoder.
    tagSUBPATH_db* subPath = nullptr;
    ASSERT_EQ(MPLSGetSubPath(1, &subPath), 0);
    ASSERT_EQ(subPath->SubPath_type, 6u);
    const u32 in = subPath->SubPlayItem[0].SubPlayItem_IN_time;
    const size_t plays = SubPathPlays().size();
    ASSERT_EQ(PlayCtrlStartAsyncPiP(), 0);
    EXPECT_EQ(Video(Psr(14)), kAsyncPip);
    EXPECT_EQ(Changes(), changes + 2);
    ASSERT_EQ(SubPathPlays().size(), plays + 1) << Story();
    EXPECT_EQ(SubPathPlays().back().clip, "00053");
    EXPECT_EQ(SubPathPlays().back().inTime, in);
    EXPECT_EQ(sd::Decoder(kSecondaryDecoder).video.pid, kSecondaryVideoPid);
    EXPECT_TRUE(sd::Decoder(kSecondaryDecoder).video_selected);
    EXPECT_TRUE(PresentsPictures()) << "started after the stop\n" << Story();

    // The running asynchronous stream asked for again starts over: its
    // pictures come again from the clip's beginning.
    const std::vector<u32> before = sd::Decoder(kSecondaryDecoder).video_feed.presented;
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(PlayCtrlSecondaryVideoChange(kAsyncPip), 0);
    ASSERT_EQ(SubPathPlays().size(), plays + 2) << Story();
    EXPECT_EQ(SubPathPlays().back().clip, "00053");
    EXPECT_EQ(SubPathPlays().back().inTime, in);
    EXPECT_EQ(Changes(), changes + 2) << "the stream did not change";
    EXPECT_TRUE(PresentsPictures()) << "restarted\n" << Story();
    const std::vector<u32> after = sd::Decoder(kSecondaryDecoder).video_feed.presented;
    ASSERT_GT(after.size(), before.size());
    EXPECT_LT(*std::min_element(after.begin() + before.size(), after.end()), before.back())
        << "presented from the beginning again";
}

}  // namespace
}  // namespace pbcplay
