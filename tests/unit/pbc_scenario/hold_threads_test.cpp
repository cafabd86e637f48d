// A hold while the reader waits for a clip the BD virtual file system has
// not enabled yet, through the real BD-ROM prefetcher on a generated disc:
// the reader's stop waits for that command, which gives up waiting only
// once an abort is pending, so the hold must raise the guard first.
//
// The engine is stood in for by its record with a queue and no task.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/pbc_commands.h"
#include "core/bdrom/playctrl/pbc_engine.h"
#include "core/bdrom/playctrl/pbc_engine_internal.h"
#include "support/bdrom_reader_rig.h"
#include "support/playctrl_handle_fixture.h"
#include "support/wait_until.h"
#include "vfs/vfs_control.h"

namespace {

// Play item 1 of playlist 1 on the disc is clip 00032.
const std::string kClip = "/mnt/cdrom/BDMV/STREAM/00032.m2ts";

class HoldWhileAClipWaits : public bdromtest::BdromReaderTest {
protected:
    std::string Tree() const override { return bdromtest::TreePath("bdrom_play"); }
    void SetUp() override {
        standin::vfs::Reset();
        ASSERT_NO_FATAL_FAILURE(BdromReaderTest::SetUp());
        ASSERT_EQ(MPLSCreate(), 0);
        ASSERT_EQ(MPLSLoad(1, "/mnt/cdrom/BDMV/PLAYLIST/", "/mnt/cdrom/BDMV/BACKUP/PLAYLIST/"), 0);
        handle_.emplace();
        (*handle_)->drHandle = h_;
        (*handle_)->abortSafe = OS_SemBCreate(0, 1);
        ASSERT_NE((*handle_)->abortSafe, 0u);
        engine_.queue = OS_MsgQCreate(kPbcEngineQueueDepth, sizeof(tagPBCENGINE_MSG), 0);
        ASSERT_NE(engine_.queue, 0u);
        pbcEngineSet(&engine_);
        ASSERT_EQ(DRAttachEventHandler(h_, PbcEngineDRCallback, &**handle_), 0);
    }
    void TearDown() override {
        standin::vfs::HoldClip(kClip, 0);
        if (h_) (void)DRStop(h_);
        pbcEngineSet(nullptr);
        if (engine_.queue) (void)OS_MsgQDelete(engine_.queue);
        if (handle_) (void)OS_SemDelete((*handle_)->abortSafe);
        handle_.reset();
        EXPECT_EQ(MPLSDelete(), 0);
        standin::vfs::Reset();
        BdromReaderTest::TearDown();
    }
    std::optional<PlayCtrlHandle> handle_;
    PbcEngine engine_{};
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
    ASSERT_TRUE(WaitUntil([] { return standin::vfs::ClipQueries(kClip) >= 2; })) << "the reader does not wait";

    std::atomic<bool> done{false};
    int result = 1;
    std::thread hold([&] {
        result = PbcPbScenarioHold(&h, 0, 0, 0);
        done = true;
    });
    const bool returned = WaitUntil([&] { return done.load(); }, 5000);
    if (!returned) standin::vfs::HoldClip(kClip, 0);  // lets a stuck stop end, so the thread can be joined
    hold.join();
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
