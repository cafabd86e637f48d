// The application interface over the real reader, consumer and stand-in
// decoder, as the adapter drives it: PLAY, STOP and the resume at the second
// the playlist had reached, NEXT into the next playlist, and the end of the
// last playable playlist heard by the host.
#include <mutex>
#include <vector>

#include "bdav_nav_rig.h"
#include "core/bdav/bdav_app.h"

namespace {

constexpr u32 kSelectPlaylist = 30;
constexpr unsigned int kTicks = 45000;

struct Status {
    u32 type;
    uintptr_t p1, p2, p3;
    bool operator==(const Status&) const = default;
};

class BdavAppPlays : public bdavnav::BdavNavRig {
protected:
    bool MakesManager() const override { return false; }

    void SetUp() override {
        BdavNavRig::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(UsrRegisterCallback(&BdavAppPlays::OnStatus, this), 0);
        ASSERT_EQ(BDAVAppInitialize(this, dr_, pe_), 0);
        started_ = true;
    }
    void TearDown() override {
        if (started_) {
            EXPECT_EQ(BDAVAppUninitialize(), 0);
        }
        (void)UsrRemoveCallback(&BdavAppPlays::OnStatus);
        BdavNavRig::TearDown();
    }

    int Command(u32 code, u32 parameter = 0) {
        return BDAVAppSendPlaybackCommand(static_cast<ZEBU_COMMAND>(code), parameter);
    }
    // Seconds into the playlist, as the host reads them.
    bool PlaysPast(u32 seconds, u32 msec = 60000) {
        return WaitUntil([&] { return BDAVAppGetPlayTime(2) >= seconds; }, msec);
    }
    std::vector<Status> Of(u32 type) {
        std::lock_guard hold(lock_);
        std::vector<Status> out;
        for (const Status& s : statuses_)
            if (s.type == type) out.push_back(s);
        return out;
    }
    std::vector<Status> All() {
        std::lock_guard hold(lock_);
        return statuses_;
    }

private:
    static i32 OnStatus(ZEBU_STATUS_EVENT* event, void* context) {
        auto* self = static_cast<BdavAppPlays*>(context);
        std::lock_guard hold(self->lock_);
        self->statuses_.push_back({event->type, event->p1, event->p2, event->p3});
        return 0;
    }

    bool started_ = false;
    std::mutex lock_;
    std::vector<Status> statuses_;
};

TEST_F(BdavAppPlays, StopAndPlayResumeAtTheSecondReached) {
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0);
    ASSERT_TRUE(PlaysPast(2)) << "00001.rpls never reached 2 s";
    ASSERT_EQ(Command(ZEBU_COMMAND_STOP), 0);
    EXPECT_EQ(BDAVAppGetPlayState(), 3u);
    bdavplays::Clear();
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY, 1), 0);
    const std::vector<bdavplays::Play> plays = bdavplays::OnStream(0);
    ASSERT_FALSE(plays.empty());
    EXPECT_EQ(plays[0].clip, "01001");
    EXPECT_EQ(plays[0].directory, 0u) << "the point's own directory, not the parameter's";
    // The reader starts at the key frame before the point: within a second.
    EXPECT_GE(plays[0].in + kTicks, 64501u + 2 * kTicks);
    EXPECT_GE(BDAVAppGetPlayTime(2), 1u);
    EXPECT_EQ(BDAVAppGetCurrentPlaylist(), 1u);
}

// The decoder runs free, so NEXT comes at once, well before the end.
TEST_F(BdavAppPlays, NextInTheOnlyChapterStartsTheNextPlaylist) {
    ASSERT_EQ(Command(ZEBU_COMMAND_PLAY), 0);  // 00001.rpls
    ASSERT_EQ(BDAVAppGetCurrentChapter(), BDAVAppGetNumberOfChapters());
    bdavplays::Clear();
    ASSERT_EQ(Command(ZEBU_COMMAND_NEXT_CHAPTER), 0);
    EXPECT_EQ(BDAVAppGetCurrentPlaylist(), 2u);
    const std::vector<bdavplays::Play> plays = bdavplays::OnStream(0);
    ASSERT_FALSE(plays.empty());
    EXPECT_EQ(plays[0].clip, "01001");
    EXPECT_EQ(plays[0].connection, 0u) << "00002.vpls from its start";
    EXPECT_EQ(plays[0].bridgeBeforeNext, 1u) << "00002.vpls's first item, bridged to its second";
    ASSERT_EQ(Command(ZEBU_COMMAND_STOP), 0);
}

TEST_F(BdavAppPlays, TheLastPlayablePlaylistEndsTheRecordings) {
    ASSERT_EQ(BDAVAppEnableProtected(1, 1), 0);
    ASSERT_EQ(Command(kSelectPlaylist, 0x00010001), 0);  // BDAV1's only playlist
    ASSERT_TRUE(WaitUntil([&] { return !Of(USR_EVENT_STOPPED).empty(); }, 120000)) << "the end never came";
    std::vector<Status> ends;
    for (const Status& s : All())
        if (s.type == USR_EVENT_SPLASH_SCREEN || s.type == USR_EVENT_STOPPED) ends.push_back(s);
    ASSERT_GE(ends.size(), 2u);
    EXPECT_EQ(ends[ends.size() - 2], (Status{USR_EVENT_SPLASH_SCREEN, 4, 0, 0}));
    EXPECT_EQ(ends.back(), (Status{USR_EVENT_STOPPED, 1, 0, 0}));
    EXPECT_EQ(BDAVAppGetPlayRate(), 0) << "nothing plays any more";
}

}  // namespace
