// Movie programs of the generated disc hdmvprog/ run by "HdmvModTask" over
// real playback control: a play command waits for its playlist and the
// program goes on after it (or starts again with title repeat), hand-overs
// reach the callback as events, suspend and resume keep the PSR backup, and
// a terminate stops the playlist.
#include "runtime/attached_thread.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "hdmvmod_engine_fixture.h"

namespace hdmvtest {
namespace {

using pbcplay::Report;

class HdmvEngine : public HdmvEngineTest {};

TEST_F(HdmvEngine, APlayCommandWaitsUntilItsPlaylistEndsAndTheProgramGoesOn) {
    ASSERT_EQ(HdmvModProcessMobj(kPlayAndGoOn), 0);
    ASSERT_TRUE(WaitForPlayCtrl(PLAYCTRL_EVENT_PRESENTATION_START)) << Story();
    ASSERT_NO_FATAL_FAILURE(hdmvdoubles::Sync());
    EXPECT_EQ(HdmvModGetState(), 1u);
    EXPECT_EQ(HdmvModGetNavCmdID(), 1u) << "the play command";
    EXPECT_EQ(Gpr(1), 1u);
    EXPECT_EQ(Gpr(0), 0u) << "the command after the play command waits";
    EXPECT_TRUE(events_.All().empty());

    ASSERT_NO_FATAL_FAILURE(CompletePlaylist());
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(events_.All()[0].event, HDMVMOD_EVENT_PROGRAM_END);
    EXPECT_EQ(Gpr(0), 2u);
    EXPECT_EQ(Gpr(1), 1u);
    EXPECT_EQ(HdmvModGetState(), 0u);
}

TEST_F(HdmvEngine, WithTitleRepeatTheProgramStartsAgainAtItsFirstCommand) {
    ASSERT_EQ(HdmvModProcessMobj(kPlayAndGoOn), 0);
    ASSERT_TRUE(WaitForPlayCtrl(PLAYCTRL_EVENT_PRESENTATION_START)) << Story();
    ASSERT_EQ(HdmvModSetTitleRepeat(1), 0);
    ASSERT_NO_FATAL_FAILURE(hdmvdoubles::Sync());
    EXPECT_EQ(HdmvModIsTitleRepeatOn(), 1u);

    ASSERT_NO_FATAL_FAILURE(CompletePlaylist());
    ASSERT_TRUE(WaitForPlayCtrl(PLAYCTRL_EVENT_PRESENTATION_START, 2)) << Story();
    ASSERT_NO_FATAL_FAILURE(hdmvdoubles::Sync());
    EXPECT_EQ(Gpr(1), 2u) << "the first command ran again";
    EXPECT_EQ(Gpr(0), 0u) << "the command after the play command never ran";
    EXPECT_TRUE(events_.All().empty());
    EXPECT_EQ(HdmvModGetState(), 1u);
    EXPECT_EQ(HdmvModTerminateMobj(), 0);
}

TEST_F(HdmvEngine, JumpsAndCallsReachTheCallbackAsTheirEvents) {
    const std::pair<u32, Event> cases[] = {
        {kJumpObject3, {HDMVMOD_EVENT_JUMP_OBJECT, 3}},
        {kJumpTitle2, {HDMVMOD_EVENT_JUMP_TITLE, 2}},
        {kCallObject4, {HDMVMOD_EVENT_CALL_OBJECT, 4}},
        {kCallTitle1, {HDMVMOD_EVENT_CALL_TITLE, 1}},
    };
    size_t seen = 0;
    for (const auto& [object, event] : cases) {
        ASSERT_EQ(HdmvModProcessMobj(object), 0);
        ASSERT_TRUE(WaitForEvents(++seen));
        EXPECT_EQ(events_.All().back(), event) << "object " << object;
        EXPECT_EQ(HdmvModGetState(), 1u) << "the manager has yet to end the object";
        EXPECT_EQ(HdmvModTerminateMobj(), 0);
        EXPECT_EQ(HdmvModGetState(), 0u);
    }
}

// The manager's road of a call: suspend the caller (its PSRs backed up),
// run the called object, which ends in Resume, terminate it, and resume the
// caller after its CallObject with its PSRs restored.
TEST_F(HdmvEngine, SuspendAndResumeKeepThePsrBackup) {
    // Without a backup the Resume is passed over.
    ASSERT_EQ(HdmvModProcessMobj(kResume), 0);
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(events_.All()[0].event, HDMVMOD_EVENT_PROGRAM_END);

    ASSERT_EQ(PbcRegSetPSR(4, 2), 0);  // the title
    ASSERT_EQ(PbcRegSetPSR(5, 3), 0);  // the chapter
    ASSERT_EQ(HdmvModProcessMobj(kCallBetweenWrites), 0);
    ASSERT_TRUE(WaitForEvents(2));
    EXPECT_EQ(events_.All()[1], (Event{HDMVMOD_EVENT_CALL_OBJECT, 5}));
    u32 info = 0xDEADBEEF;
    ASSERT_EQ(HdmvModSuspendMobj(&info), 0);
    EXPECT_EQ(info, 1u) << "the CallObject's index";
    EXPECT_EQ(HdmvModGetState(), 0u);
    EXPECT_EQ(PlayCtrlIsPSRBackupValid(), 1);

    ASSERT_EQ(PbcRegSetPSR(4, 1), 0);  // the called object's title
    ASSERT_EQ(HdmvModProcessMobj(kResume), 0);
    ASSERT_TRUE(WaitForEvents(3));
    EXPECT_EQ(events_.All()[2].event, HDMVMOD_EVENT_RESUME);
    EXPECT_EQ(HdmvModTerminateMobj(), 0);

    ASSERT_EQ(HdmvModResumeMobj(kCallBetweenWrites, info), 0);
    ASSERT_TRUE(WaitForEvents(4));
    EXPECT_EQ(events_.All()[3].event, HDMVMOD_EVENT_PROGRAM_END);
    EXPECT_EQ(Gpr(3), 6u) << "the program went on after its CallObject";
    EXPECT_EQ(Psr(4), 2u);
    EXPECT_EQ(Psr(5), 3u);
    EXPECT_EQ(PlayCtrlIsPSRBackupValid(), 0) << "the backup is used up";
}

TEST_F(HdmvEngine, ATerminateFromTheManagersThreadStopsThePlaylist) {
    ASSERT_EQ(HdmvModProcessMobj(kStill), 0);
    ASSERT_TRUE(WaitForPlayCtrl(PLAYCTRL_EVENT_PRESENTATION_START)) << Story();
    EXPECT_EQ(HdmvModGetState(), 1u);
    std::optional<i32> terminated;
    {
        AttachedThread manager("ModMgrTask", [&] { terminated = HdmvModTerminateMobj(); });
    }
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(WaitUntil([] { return PlayCtrlGetState() == PBC_STATE_STOPPED; })) << Story();
    const std::vector<hdmvdoubles::Step> stops = hdmvdoubles::StepsOf("stop");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_TRUE(stops[0].semaphoreHeld);
    EXPECT_EQ(HdmvModGetState(), 0u);
    EXPECT_TRUE(events_.All().empty());
}

}  // namespace
}  // namespace hdmvtest
