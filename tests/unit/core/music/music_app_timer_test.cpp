// The timer's trick-play clock on the virtual clock, without an engine: each
// 250 ms cycle moves the position by elapsed time and rate, clamps it at the
// start and the end, and announces the end of the file; with no duration
// known, nothing clamps or ends it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "core/music/music_app.h"
#include "music_status_recorder.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "runtime/wait_until.h"

namespace {

struct Trick {
    const char* what;
    i32 speed;
    i32 from;
    u32 duration;
    i32 next;            // the position after one cycle
    const char* logged;  // "" for nothing
};

class MusicTimerTrick : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a.mp3", "b.mp3"})
            list_.addItem(std::string("file:///mnt/removable/usba/") + name, STREAMING_MEDIA_MP3);
        app_ = std::make_unique<MusicApp>(nullptr, nullptr, nullptr, nullptr, &list_);
        ASSERT_EQ(app_->start(), 0);
    }
    void TearDown() override {
        ASSERT_EQ(app_->stop(), 0);
        app_.reset();
    }
    // Under musicSem, between two of the timer's cycles.
    template <class Do>
    auto Locked(Do&& what) {
        (void)OS_SemTakeTrack(app_->musicSem, OS_WAIT_FOREVER, __FILE__, __LINE__);
        auto result = what(*app_);
        (void)OS_SemGive(app_->musicSem);
        return result;
    }
    // A file loaded and moving at `speed` from `from`, between two cycles.
    void Moving(i32 speed, i32 from, u32 duration) {
        (void)Locked([&](MusicApp& a) {
            a.playing = true;
            a.currPlaySpeed = speed;
            a.clockMode = 0;
            a.currTime = from;
            a.mediaHeader.duration = duration;
            return 0;
        });
    }
    // The position once a cycle has moved it (or after two seconds).
    i32 NextPosition(i32 from) {
        i32 now = from;
        for (int waited = 0; waited < 2000 && now == from; waited += 10) {
            (void)OS_TaskDelayMsec(10);
            now = Locked([](MusicApp& a) { return a.currTime; });
        }
        return now;
    }

    MusicStatusRecorder events_;
    StreamingPlaylist list_;
    std::unique_ptr<MusicApp> app_;
};

TEST_F(MusicTimerTrick, EachCycleMovesThePositionByElapsedTimeAndRate) {
    const Trick rows[] = {
        {"2000 from 10000", 2000, 10000, 180000, 10500, ""},
        {"128000 from 10000", 128000, 10000, 180000, 42000, ""},
        {"-2000 from 10000", -2000, 10000, 180000, 9500, ""},
        {"-128000 below the start", -128000, 10000, 180000, 0,
         "musicTimer: TrickRate START_OF_FILE (PTS=-22000 Duration=180000)"},
        {"128000 past the end", 128000, 170000, 180000, 180000,
         "musicTimer: TrickRate END_OF_FILE (PTS=202000 Duration=180000)"},
        {"no duration: no end to clamp at", 128000, 170000, 0, 202000, ""},
    };
    for (const Trick& r : rows) {
        SCOPED_TRACE(r.what);
        LogCapture log;
        Moving(r.speed, r.from, r.duration);
        EXPECT_EQ(NextPosition(r.from), r.next);
        if (*r.logged) {
            EXPECT_EQ(log.count(r.logged), 1u) << log.text();
        }
        (void)Locked([](MusicApp& a) {
            a.currPlaySpeed = 0;  // paused: the timer leaves it
            return 0;
        });
    }
}

// Fast forward ends the file when less than a second is left, back at
// normal speed: 178600 + 500 leaves 900 ms.
TEST_F(MusicTimerTrick, FastForwardEndsTheFileNearTheEnd) {
    LogCapture log;
    Moving(2000, 178600, 180000);
    ASSERT_TRUE(WaitUntil([&] { return log.contains("Simulate DecodeDone at"); }));
    EXPECT_EQ(log.count("musicTimer: Simulate DecodeDone at 179100/180000/0 milliSecs"), 1u) << log.text();
    EXPECT_EQ(Locked([](MusicApp& a) { return a.currPlaySpeed; }), MusicApp::kNormalSpeed);
}

TEST_F(MusicTimerTrick, PausedNothingMoves) {
    Moving(0, 5000, 180000);
    (void)OS_TaskDelayMsec(1000);
    EXPECT_EQ(Locked([](MusicApp& a) { return a.currTime; }), 5000);
}

// The next item's first cycle: the decoder still shows where the previous
// item ended (3004 of 3038 ms), which must neither end the new item nor count
// as its position; the stall it carried over is not the new item's either.
TEST_F(MusicTimerTrick, ANewItemDoesNotTakeThePreviousItemsDecoderTime) {
    LogCapture log;
    const auto [ended, position, stall] = Locked([](MusicApp& a) {
        MusicApp::TimerClock clock{OS_GetTicks(), 3004, 2000, 0};
        a.playing = true;
        a.currPlaySpeed = MusicApp::kNormalSpeed;
        a.clockMode = 2;
        a.currTime = 0;
        a.mediaHeader.duration = 3038;
        a.itemStartDecoderMs = 3004;
        a.itemStarted = true;
        const bool cycleEnded = a.timerCycle(clock, OS_GetTicks());
        a.playing = false;
        return std::tuple{cycleEnded, a.currTime, clock.stallMs};
    });
    EXPECT_FALSE(ended) << log.text();
    EXPECT_EQ(position, 0);
    EXPECT_EQ(stall, 0u) << "the null decoder cannot be read: no cycle counted";
    EXPECT_FALSE(log.contains("Simulate DecodeDone"));
}

}  // namespace
