// Movie objects started by an HDMV program's jump or call, over the movie
// objects of a generated disc (hdmv_mini holds five), and the title repeat by
// title type. The HDMV module's calls are recorded (config_doubles.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config_doubles.h"
#include "core/bdrom/modmgr/manager/modmgr.h"
#include "core/bdrom/movieobjdb/movieobjdb.h"
#include "drive/drive_control.h"
#include "recorders/log_capture.h"
#include "rigs/modmgr_handle_fixture.h"
#include "runtime/temp_root.h"

namespace {

using Calls = std::vector<std::string>;

// Checks what starting a movie object does to the HDMV module's calls and to the module manager's
// records, and how title repeat depends on the title type. The StartObj fixture loads a real movie
// object database from the generated disc, then clears the call list and sets the title and
// suspend values the doubles report. Tests call ModMgrStartObj and compare the exact calls, the
// current object and the suspended record. The RepeatTitle tests need no disc and build their own
// module manager handle.
std::string Fixture(const std::string& disc) { return std::string(METANAV_FIXTURES_DIR) + "/bdmv/" + disc; }

class StartObj : public ::testing::Test {
protected:
    void SetUp() override {
        cfgdoubles::Reset();
        DriveReset();
        // A failed ASSERT in SetUp keeps the test body from running, so missing fixtures show up
        // as this message and not as odd results later.
        ASSERT_TRUE(std::filesystem::is_directory(Fixture("hdmv_mini"))) << "made by the fixtures target";
        ASSERT_EQ(DriveInsertDisc(Fixture("hdmv_mini").c_str()), DRIVE_OK);
        ASSERT_EQ(MvObjCreate(), 0);
        ASSERT_EQ(MvObjLoad(), 0);
        // Five objects make ids 0 to 4 valid, which the tests for unknown ids rely on when they
        // use 5.
        ASSERT_EQ(*MvObjGetNumberOfMvObjs(), 5);
        mm_->current.titleType = MODMGR_TITLE_HDMV_MOVIE;
        // The running object is 2, while the tests start 3 or 4, so a changed reference can be
        // told from an untouched one.
        mm_->current.objectRef[0] = 2;
        cfgdoubles::Reset();  // the load above is not the test's
        // These two must follow the Reset, which sets both values back to 0.
        cfgdoubles::SetTitle(1);
        cfgdoubles::SetSuspendInfo(0xA5A5);
    }
    void TearDown() override {
        (void)MvObjDelete();
        (void)DriveEject();
    }
    // Declared ahead of mm_, so it is constructed first and destroyed last.
    TempRoot root_{"modmgr_start_obj"};
    ModMgrHandle mm_{MODMGR_TITLE_HDMV_MOVIE, MODMGR_STATE_TITLE_ACTIVE};
};

TEST_F(StartObj, JumpEndsTheRunningObjectAndRunsTheNewOne) {
    EXPECT_EQ(ModMgrStartObj(4, false), 0);
    // The whole list is compared, so this checks the order and also that nothing is suspended on a
    // jump.
    EXPECT_EQ(cfgdoubles::Calls(), (Calls{"HdmvModTerminateMobj()", "HdmvModProcessMobj(4)"}));
    EXPECT_EQ(mm_->current.objectRef[0], 4u);
    EXPECT_EQ(mm_->suspended.valid, 0u);
}

TEST_F(StartObj, CallSuspendsTheTitleForItsResume) {
    EXPECT_EQ(ModMgrStartObj(3, true), 0);
    EXPECT_EQ(cfgdoubles::Calls(), (Calls{"HdmvModSuspendMobj()", "HdmvModProcessMobj(3)"}));
    EXPECT_EQ(mm_->suspended.valid, 1u);
    EXPECT_EQ(mm_->suspended.titleNumber, 1u);
    EXPECT_EQ(mm_->suspended.titleType, u32{MODMGR_TITLE_HDMV_MOVIE});
    EXPECT_EQ(mm_->suspended.objectRef, 2u);  // the object that was left
    // The value set in SetUp comes back through HdmvModSuspendMobj's out parameter, which shows
    // that it is kept for the resume.
    EXPECT_EQ(mm_->suspended.suspendInfo, 0xA5A5u);
    EXPECT_EQ(mm_->current.objectRef[0], 3u);
}

// An id the database does not hold still leaves the running object, but
// starts nothing.
TEST_F(StartObj, ObjectBeyondTheTableLeavesTheRunningOneAndStartsNothing) {
    struct Row {
        u32 id;
        bool call;
        const char* leave;
    };
    // 5 is the first id past the table and 0xFFFF lies far beyond it. In the call row the suspend
    // itself succeeds, yet the suspended record must stay invalid because no new object was
    // started.
    for (const Row& row : {Row{5, false, "HdmvModTerminateMobj()"}, Row{5, true, "HdmvModSuspendMobj()"},
                           Row{0xFFFF, false, "HdmvModTerminateMobj()"}}) {
        cfgdoubles::Reset();
        LogCapture log;
        EXPECT_EQ(ModMgrStartObj(row.id, row.call), -1) << row.id;
        EXPECT_EQ(cfgdoubles::Calls(), (Calls{row.leave})) << row.id;
        EXPECT_TRUE(log.contains("ModMgrStartObj: invalid mobj_id!")) << log.text();
        EXPECT_EQ(mm_->current.objectRef[0], 2u);
        EXPECT_EQ(mm_->suspended.valid, 0u);
    }
}

TEST_F(StartObj, NoMovieObjectDatabaseCountsAsAnUnknownObject) {
    // Id 0 is valid while the database is loaded, so the refusal below can only come from the
    // missing database.
    ASSERT_EQ(MvObjDelete(), 0);
    LogCapture log;
    EXPECT_EQ(ModMgrStartObj(0, false), -1);
    EXPECT_EQ(cfgdoubles::Calls(), (Calls{"HdmvModTerminateMobj()"}));
    EXPECT_TRUE(log.contains("ModMgrStartObj: invalid mobj_id!")) << log.text();
}

TEST_F(StartObj, FailedStepStopsTheStartAndChangesNoRecord) {
    struct Row {
        bool call;
        const char* failing;
        const char* line;
        Calls calls;
    };
    // The failing text must equal the noted call, argument included, so "HdmvModProcessMobj(3)"
    // goes with the id 3 passed in the loop. The last column ends at the failing call, as nothing
    // may follow it.
    const Row rows[] = {
        {false,
         "HdmvModTerminateMobj()",
         "ModMgrStartObj: Failed to terminate HDMV mobj!",
         {"HdmvModTerminateMobj()"}},
        {true,
         "HdmvModSuspendMobj()",
         "ModMgrStartObj: Failed to suspend HDMV mobj!",
         {"HdmvModSuspendMobj()"}},
        {false,
         "HdmvModProcessMobj(3)",
         "ModMgrStartObj: Failed to process HDMV mobj!",
         {"HdmvModTerminateMobj()", "HdmvModProcessMobj(3)"}},
        {true,
         "HdmvModProcessMobj(3)",
         "ModMgrStartObj: Failed to process HDMV mobj!",
         {"HdmvModSuspendMobj()", "HdmvModProcessMobj(3)"}},
    };
    // The rows share one module manager. This works because each row must leave object 2 current
    // and the suspended record invalid, which is the state the next row starts from.
    for (const Row& row : rows) {
        cfgdoubles::Reset();
        cfgdoubles::Fail(row.failing);
        LogCapture log;
        EXPECT_EQ(ModMgrStartObj(3, row.call), -1) << row.failing;
        EXPECT_EQ(cfgdoubles::Calls(), row.calls) << row.failing;
        EXPECT_TRUE(log.contains(row.line)) << log.text();
        EXPECT_EQ(mm_->current.objectRef[0], 2u);
        EXPECT_EQ(mm_->suspended.valid, 0u);
    }
}

TEST(RepeatTitle, ByTitleType) {
    struct Row {
        u32 titleType;
        i32 result;
        u32 bdjTitleRepeat;
        Calls calls;
    };
    // A title type leads to one of three results: -1 without a title, 0 for the movie types and 1
    // for the interactive types, where nothing is called or changed. HDMV movies hand the repeat
    // to the HDMV module, while BD-J movies keep it in bdjTitleRepeat.
    const Row rows[] = {
        {MODMGR_TITLE_NONE, -1, 0, {}},
        {MODMGR_TITLE_HDMV_MOVIE, 0, 0, {"HdmvModSetTitleRepeat(1)"}},
        {MODMGR_TITLE_HDMV_INTERACTIVE, 1, 0, {}},
        {MODMGR_TITLE_BDJ_MOVIE, 0, 1, {}},
        {MODMGR_TITLE_BDJ_INTERACTIVE, 1, 0, {}},
    };
    for (const Row& row : rows) {
        cfgdoubles::Reset();
        // A new handle for each row keeps a repeat flag set by one title type from showing up in
        // the next.
        ModMgrHandle mm(row.titleType, MODMGR_STATE_TITLE_ACTIVE);
        EXPECT_EQ(ModMgrUOPRepeatTitle(1), row.result) << row.titleType;
        EXPECT_EQ(mm->bdjTitleRepeat, row.bdjTitleRepeat) << row.titleType;
        EXPECT_EQ(cfgdoubles::Calls(), row.calls) << row.titleType;
    }
}

TEST(RepeatTitle, OffClearsABDJMovieTitlesRepeat) {
    ModMgrHandle mm(MODMGR_TITLE_BDJ_MOVIE, MODMGR_STATE_TITLE_ACTIVE);
    // The flag is switched on first, so the 0 checked below is a real change and not the starting
    // value.
    ASSERT_EQ(ModMgrUOPRepeatTitle(1), 0);
    EXPECT_EQ(ModMgrUOPRepeatTitle(0), 0);
    EXPECT_EQ(mm->bdjTitleRepeat, 0u);
}

TEST(RepeatTitle, HdmvModuleRefusalFails) {
    cfgdoubles::Reset();
    // The argument in the text has to be the 0 passed below; a failure set for
    // "HdmvModSetTitleRepeat(1)" would not apply.
    cfgdoubles::Fail("HdmvModSetTitleRepeat(0)");
    ModMgrHandle mm(MODMGR_TITLE_HDMV_MOVIE, MODMGR_STATE_TITLE_ACTIVE);
    LogCapture log;
    EXPECT_EQ(ModMgrUOPRepeatTitle(0), -1);
    EXPECT_TRUE(log.contains("ModMgrUOPRepeatTitle: Failed to set repeat mode!")) << log.text();
}

TEST(RepeatTitle, WithoutModuleManagerFails) { EXPECT_EQ(ModMgrUOPRepeatTitle(1), -1); }

}  // namespace
