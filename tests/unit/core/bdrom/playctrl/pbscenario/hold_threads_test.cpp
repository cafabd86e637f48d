// A hold while the reader waits for a clip the BD virtual file system has
// not enabled yet, through the real BD-ROM prefetcher on a generated disc:
// the reader's stop waits for that command, which gives up waiting only
// once an abort is pending, so the hold must raise the guard first.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "runtime/attached_thread.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "rigs/bdrom_engine_record_rig.h"
#include "runtime/wait_until.h"

namespace {

// Play item 1 of playlist 1 on the disc is clip 00032.
const std::string kClip = "/mnt/cdrom/BDMV/STREAM/00032.m2ts";

class HoldWhileAClipWaits : public bdromtest::BdromEngineRecordTest {
protected:
    void TearDown() override {
        standin::vfs::HoldClip(kClip, 0);
        BdromEngineRecordTest::TearDown();
    }
};

TEST_F(HoldWhileAClipWaits, TheHoldReturnsAndThePrefetchersCommandIsAborted) {
    standin::vfs::HoldClip(kClip);
    tagPBC_HANDLE& h = **handle_;
    h.abortPending = 0;
    h.engineState = PBC_STATE_PLAYING;
    ASSERT_EQ(PbcRegSetPSR(7, 1), 0);
    ASSERT_EQ(PbcRegSetPSR(8, 0x2000), 0);
    tagPBC_STREAM_CONTEXT context{};
    context.playItem = 1;
    context.connection = 1;  // a connected item: playback can wait for its clip
    ASSERT_EQ(Play({.clip = 32, .connection = 1}, reinterpret_cast<uintptr_t>(&context)), 0);
    ASSERT_TRUE(WaitUntil([] { return standin::vfs::ClipQueries(kClip) >= 2; }))
        << "the reader does not wait";

    std::atomic<bool> done{false};
    int result = 1;
    auto hold = std::make_unique<AttachedThread>("hold caller", [&] {
        result = PbcPbScenarioHold(&h, 0, 0, 0);
        done = true;
    });
    const bool returned = WaitUntil([&] { return done.load(); }, 5000);
    if (!returned) standin::vfs::HoldClip(kClip, 0);  // lets a stuck stop end, so the thread can be joined
    hold.reset();
    ASSERT_TRUE(returned) << "the hold waited for the clip";

    EXPECT_EQ(result, 0);
    EXPECT_EQ(h.engineState, PBC_STATE_HELD);
    EXPECT_EQ(h.heldPlayItem, 1u);
    EXPECT_EQ(h.heldTime, 0x2000u);
    EXPECT_TRUE(log_.contains("PbcEngineDRCallback: ABORTED "));
    tagPBCENGINE_MSG posted{};
    ASSERT_EQ(OS_MsgQReceive(engine_.queue, &posted, sizeof posted, OS_NO_WAIT), 0);
    EXPECT_EQ(posted.type, PBCENGINE_MSGTYPE_ABORT_COMPLETE);
}

}  // namespace
