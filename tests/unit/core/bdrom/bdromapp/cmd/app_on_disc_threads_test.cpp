// The BD-ROM application over the whole navigation stack on the generated
// disc hdmv_mini/: initialisation builds the databases and the module
// manager on the real data path and writes the capability registers, the
// host's commands move the disc's navigation, and un-initialisation leaves
// nothing behind, so that the stack can be built again.
#include <gtest/gtest.h>

#include "bdj/bdj_control.h"
#include "core/bdrom/bdromapp/bdromapp.h"
#include "core/bdrom/bdromapp/bdromapp_internal.h"
#include "core/bdrom/modmgr/manager/modmgr.h"
#include "core/metanav/engine/metanav_types.h"
#include "unit/core/bdrom/playctrl/playlist/playlist_rig.h"
#include "vfs/vfs_control.h"

namespace {

constexpr u32 kPsrTitle = 4, kPsrChapter = 5;

u32 PsrNow(u32 n) {
    u32 value = 0xDEADBEEF;
    (void)PbcRegGetPSR(n, &value);
    return value;
}

class AppOnDisc : public pbcplay::PlaylistTest {
protected:
    std::string Tree() const override { return pbcplay::TreePath("hdmv_mini"); }

    void SetUp() override {
        standin::bdj::Reset();
        standin::vfs::Reset();
        createPlayCtrl_ = false;
        PlaylistTest::SetUp();
        if (HasFatalFailure()) return;
        // The rig's playlist and clip databases are the application's to
        // make; they are made again for the rig's own teardown.
        ASSERT_EQ(ClpInfoMgrDelete(), 0);
        ASSERT_EQ(MPLSDelete(), 0);
    }

    void TearDown() override {
        if (bdromapp::Initialized()) {
            EXPECT_EQ(BDROMAppUnInitialize(), 0);
        }
        EXPECT_EQ(MPLSCreate(), 0);
        EXPECT_EQ(ClpInfoMgrCreate(), 0);
        PlaylistTest::TearDown();
        standin::bdj::Reset();
        standin::vfs::Reset();
    }

    i32 Init() { return BDROMAppInitialize(nullptr, dr_, pe_, 0, 0x130240); }
    size_t Stops() const { return reports_.Of(pbcplay::Report::Status, USR_EVENT_STOPPED).size(); }
};

TEST_F(AppOnDisc, CommandsDriveTheDiscAndTheStackIsBuiltAgainAfterTeardown) {
    ASSERT_EQ(Init(), 0) << log_.text();
    EXPECT_EQ(PsrNow(15), 0xAAAAu) << "every audio format with surround on the stand-in platform";
    EXPECT_EQ(PsrNow(51), 0x20000u);
    EXPECT_EQ(Init(), -1);

    ASSERT_EQ(BDROMAppStartNav(), 0);
    // First Playback plays its intro, then jumps to title 1.
    ASSERT_TRUE(WaitUntil([] { return PsrNow(kPsrTitle) == 1 && PsrNow(kPsrChapter) == 1; })) << Story();
    ASSERT_EQ(BDROMAppCommandHandler(ZEBU_COMMAND_NEXT_CHAPTER, 0), 0);
    ASSERT_TRUE(WaitUntil([] { return PsrNow(kPsrChapter) == 2; })) << Story();

    // The first stop leaves a resume point, the second ends the title; a
    // third finds no title and is not posted.
    ASSERT_EQ(BDROMAppCommandHandler(ZEBU_COMMAND_STOP, 0), 0);
    ASSERT_EQ(BDROMAppCommandHandler(ZEBU_COMMAND_STOP, 0), 0);
    EXPECT_EQ(ModMgrGetState(), static_cast<u32>(MODMGR_STATE_NO_TITLE));
    ASSERT_TRUE(WaitUntil([&] { return Stops() == 2; })) << Story();
    EXPECT_EQ(BDROMAppCommandHandler(ZEBU_COMMAND_STOP, 0), 0);
    EXPECT_EQ(Stops(), 2u);

    ASSERT_EQ(BDROMAppUnInitialize(), 0);
    EXPECT_EQ(BDROMAppCommandHandler(ZEBU_COMMAND_PLAY, 0), -1);
    ASSERT_EQ(Init(), 0) << log_.text();
    ASSERT_EQ(BDROMAppStartNav(), 0);
    ASSERT_TRUE(WaitUntil([] { return PsrNow(kPsrTitle) == 1; })) << Story();
}

// A database the stack cannot make (the playlist database is there
// already) fails the initialisation; the unwind deletes it with the rest,
// so the next attempt finds nothing in its way.
TEST_F(AppOnDisc, RealFailureUnwindsSoThatTheNextInitialisationSucceeds) {
    ASSERT_EQ(MPLSCreate(), 0);
    EXPECT_EQ(Init(), -1);
    EXPECT_TRUE(log_.contains("BDROMAppInitialize: Failed to create mpls database")) << log_.text();
    EXPECT_FALSE(bdromapp::Initialized());
    EXPECT_EQ(Init(), 0) << log_.text();
    ASSERT_EQ(BDROMAppStartNav(), 0);
    ASSERT_TRUE(WaitUntil([] { return PsrNow(kPsrTitle) == 1; })) << Story();
}

}  // namespace
