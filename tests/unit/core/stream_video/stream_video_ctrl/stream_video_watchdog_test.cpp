// The end-of-item watchdog on the virtual clock: the time from the last
// presented picture at normal speed to the end of the item, and the events
// that do not arm it.
#include <gtest/gtest.h>

#include <vector>

#include "os/os.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "runtime/wait_until.h"
#include "unit/core/stream_video/stream_video_app/stream_video_probe.h"
#include "usrapi/usrapi.h"

namespace {

using Probe = StreamVideoAppProbe;

struct Stopped {
    std::atomic<u64> at{0};
    static i32 On(ZEBU_STATUS_EVENT* event, void* self) {
        if (event->type == USR_EVENT_STOPPED) static_cast<Stopped*>(self)->at.store(OS_GetTicks64());
        return 0;
    }
};

class StreamVideoWatchdog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(UsrInitialize(), 0);
        ASSERT_EQ(UsrRegisterCallback(&Stopped::On, &stopped_), 0);
        playlist_.emplace();
        playlist_->addItem("file:///only.mp4", STREAMING_MEDIA_MP4);
        std::string uri;
        StreamingMediaType type{};
        ASSERT_EQ(playlist_->getNextItem(&uri, &type), 0);  // the last item plays
        app_.emplace(nullptr, nullptr, nullptr, nullptr, &*playlist_);
        ASSERT_EQ(app_->start(), 0);
    }
    void TearDown() override {
        EXPECT_EQ(app_->stop(), 0);
        app_.reset();
        playlist_.reset();
        (void)UsrUninitialize();
    }
    // Presenting at `rate`; the picture at `positionMsec` of a file of
    // `durationMsec`. The milliseconds until the item ended, 0 if it did not
    // within a minute.
    u64 EndAfter(u32 container, u32 durationMsec, u32 positionMsec, i32 rate = 1000, bool started = true) {
        Probe::SetContainer(*app_, container);
        Probe::SetDuration(*app_, durationMsec * 45);
        Probe::SetRate(*app_, rate);
        Probe::SetPlayState(*app_, 2);
        Probe::SetPresentationStarted(*app_, started);
        Probe::SetPositionJump(*app_, true);
        tagPE_ISTREAMCTRL_PTS_RECORD pts{};
        pts.pts = positionMsec * 45;
        stopped_.at.store(0);
        const u64 from = OS_GetTicks64();
        (void)app_->peEvent(PE_EVENT_PTS, &pts);
        if (!WaitUntil([&] { return stopped_.at.load() != 0; }, 60000)) return 0;
        return (stopped_.at.load() - from) / 1000;
    }
    Stopped stopped_;
    std::optional<StreamingPlaylist> playlist_;
    std::optional<StreamVideoApp> app_;
};

TEST_F(StreamVideoWatchdog, TimeFromTheLastPicture) {
    struct Row {
        u32 container;
        u32 durationMsec;
        u32 positionMsec;
        u64 endMsec;
    };
    const Row rows[] = {
        {ZEBU_REPACKAGED_MEDIA_MP4, 100000, 88000, 12000},  // what is left
        {ZEBU_REPACKAGED_MEDIA_MP4, 100000, 97000, 5000},   // at least 5 s
        {ZEBU_REPACKAGED_MEDIA_MP4, 100000, 40000, 20000},  // at most 20 s
        {ZEBU_REPACKAGED_MEDIA_MKV, 100000, 40000, 5000},   // other containers: 5 s
    };
    for (const Row& row : rows) {
        const u64 took = EndAfter(row.container, row.durationMsec, row.positionMsec);
        EXPECT_GE(took, row.endMsec) << row.positionMsec;
        EXPECT_LE(took, row.endMsec + 50) << row.positionMsec;
    }
}

TEST_F(StreamVideoWatchdog, NotArmedOutsideNormalPlayOrBeforeTheFirstPicture) {
    EXPECT_EQ(EndAfter(ZEBU_REPACKAGED_MEDIA_MKV, 100000, 40000, 2000), 0u);
    EXPECT_EQ(EndAfter(ZEBU_REPACKAGED_MEDIA_MKV, 100000, 40000, 1000, false), 0u);
    // Decode done before the first picture is ignored; after it, it ends the item.
    Probe::SetPresentationStarted(*app_, false);
    (void)app_->peEvent(PE_EVENT_DECODE_DONE, nullptr);
    (void)OS_TaskDelayMsec(100);
    EXPECT_EQ(stopped_.at.load(), 0u);
    Probe::SetPresentationStarted(*app_, true);
    (void)app_->peEvent(PE_EVENT_DECODE_DONE, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return stopped_.at.load() != 0; }, 1000));
}

}  // namespace
