// Ending a playback channel while its buffer-done callback runs: stop and
// close return only after the call in progress has returned, no call starts
// once the channel is stopped, and a stop made from the callback itself does
// not wait for itself. The engine deletes the callback's context right after.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "decode_harness.h"
#include "recorders/os_leak_check.h"

using namespace harness;

namespace {

// A callback that waits through the OS for a while, as the engine's posting
// to its event queue may, and tells whether it is inside.
struct SlowCallback {
    u32 entered = OS_SemCCreateNamed(0, 0, "test callback entered");
    std::atomic<int> calls{0};
    std::atomic<int> inside{0};
    std::atomic<bool> stopFromInside{false};
    std::atomic<int> stopResult{-1};
    bdvd_playback* playback = nullptr;
    ~SlowCallback() { OS_SemDelete(entered); }

    static void Done(void* context) {
        auto* self = static_cast<SlowCallback*>(context);
        self->inside = 1;
        ++self->calls;
        OS_SemGive(self->entered);
        if (self->stopFromInside) self->stopResult = bdvd_playback_stop(self->playback);
        OS_TaskDelayMsec(100);
        self->inside = 0;
    }
    bool waitEntered() { return OS_SemTakeTrack(entered, 1000000, __FILE__, __LINE__) == 0; }
};

class PlaybackEnd : public ::testing::Test {
protected:
    void SetUp() override {
        platform_ = std::make_unique<Platform>(Pacing::Free);
        const bdvd_playback_open_settings s{{0, 0}, 4, bdvd_playback_stream_type_elementary};
        p_ = bdvd_playback_open(1, &s);
        ASSERT_NE(p_, nullptr);
        cb_.playback = p_;
        const bdvd_playback_callback record{&SlowCallback::Done, &cb_};
        ASSERT_EQ(bdvd_playback_start(p_, &record), bdvd_ok);
    }
    void TearDown() override {
        if (p_) {
            EXPECT_EQ(bdvd_playback_close(p_), bdvd_ok);
        }
        platform_.reset();
        leaks_.expectNothingLeft();
    }
    bdvd_result add() { return bdvd_playback_add_buffer(p_, bytes_.data(), static_cast<u32>(bytes_.size())); }

    SlowCallback cb_;  // before the count: its semaphore outlives TearDown
    OsLeakCheck leaks_;
    std::unique_ptr<Platform> platform_;
    bdvd_playback* p_ = nullptr;
    std::vector<u8> bytes_ = std::vector<u8>(1024, 0);
};

TEST_F(PlaybackEnd, StopWaitsForTheCallInProgressAndNoCallStartsUntilTheNextStart) {
    ASSERT_EQ(add(), bdvd_ok);
    ASSERT_TRUE(cb_.waitEntered());
    EXPECT_EQ(bdvd_playback_stop(p_), bdvd_ok);
    EXPECT_EQ(cb_.inside.load(), 0) << "stop returned while the callback ran";
    EXPECT_FALSE(standin::decode::Playback(1).started);

    // Stopped: buffers given now stay, and a flush's notice is held back.
    const int calls = cb_.calls.load();
    ASSERT_EQ(add(), bdvd_ok);
    ASSERT_EQ(add(), bdvd_ok);
    ASSERT_EQ(bdvd_playback_flush(p_), bdvd_ok);
    OS_TaskDelayMsec(500);
    EXPECT_EQ(cb_.calls.load(), calls);

    // The next start delivers it, with both dropped buffers counted.
    const bdvd_playback_callback record{&SlowCallback::Done, &cb_};
    ASSERT_EQ(bdvd_playback_start(p_, &record), bdvd_ok);
    ASSERT_TRUE(cb_.waitEntered());
    OS_TaskDelayMsec(200);
    EXPECT_EQ(cb_.calls.load(), calls + 1);
    bdvd_buffer_done_info info{};
    ASSERT_EQ(bdvd_playback_check_buffers(p_, &info), bdvd_ok);
    EXPECT_EQ(info.done_count, 3u);  // the first buffer, never checked, and the two flushed
}

TEST_F(PlaybackEnd, CloseWaitsForTheCallInProgress) {
    ASSERT_EQ(add(), bdvd_ok);
    ASSERT_TRUE(cb_.waitEntered());
    EXPECT_EQ(bdvd_playback_close(p_), bdvd_ok);
    p_ = nullptr;
    EXPECT_EQ(cb_.inside.load(), 0) << "close returned while the callback ran";
}

TEST_F(PlaybackEnd, StopFromTheCallbackItselfDoesNotWaitForItself) {
    cb_.stopFromInside = true;
    ASSERT_EQ(add(), bdvd_ok);
    ASSERT_TRUE(cb_.waitEntered());
    OS_TaskDelayMsec(300);
    EXPECT_EQ(cb_.stopResult.load(), bdvd_ok);
    EXPECT_EQ(cb_.inside.load(), 0);
    EXPECT_FALSE(standin::decode::Playback(1).started);
    // And no further call: the channel is stopped.
    cb_.stopFromInside = false;
    ASSERT_EQ(add(), bdvd_ok);
    OS_TaskDelayMsec(300);
    EXPECT_EQ(cb_.calls.load(), 1);
}

}  // namespace
