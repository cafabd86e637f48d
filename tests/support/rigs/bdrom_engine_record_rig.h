// The BD-ROM reader rig on the "bdrom_play" disc with playlist 1 loaded, a
// playback-control handle that owns the reader, and the engine stood in for
// by its record with a queue and no task: the reader's events go to the
// engine's handler, and the test reads what is posted from the queue.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/engine/pbc_engine.h"
#include "core/bdrom/playctrl/engine/pbc_engine_internal.h"
#include "rigs/bdrom_reader_rig.h"
#include "rigs/playctrl_handle_fixture.h"
#include "vfs/vfs_control.h"

namespace bdromtest {

class BdromEngineRecordTest : public BdromReaderTest {
protected:
    std::string Tree() const override { return TreePath("bdrom_play"); }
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

}  // namespace bdromtest
