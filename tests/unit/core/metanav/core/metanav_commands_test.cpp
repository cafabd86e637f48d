// Host commands: what the engine keeps, what reaches the navigator, and the
// queue they go through.
#include <gtest/gtest.h>

#include "core/metanav/engine/metanav.h"
#include "core_doubles.h"
#include "recorders/log_capture.h"
#include "engine/metanav_env.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/audio/pe_iconfig_mute.h"
#include "recording_nav.h"

namespace {

// Sends host commands through CommandHandler and checks the engine's own state together with what
// a recording navigator saw. A command may still be queued when CommandHandler returns, so tests
// call DrainCommandTask before they look at results, except where the point is that the call
// itself waited. The record that Install returns belongs to the test and stays readable after the
// engine has deleted the navigator. Medium changes go through SendLocalCommand instead, and a
// parameterised fixture at the end covers resuming a paused drive.
class MetaNavCommands : public MetaNavTest {};

TEST_F(MetaNavCommands, CodesOutsideTheTableAreRefusedAndNotPosted) {
    auto record = RecordingNav::Install(*engine());
    for (u32 code : {73u, 100u, 0xFFFFFFFFu}) {
        LogCapture log;
        EXPECT_EQ(engine()->CommandHandler(static_cast<ZEBU_COMMAND>(code), 1), 1u) << code;
        EXPECT_TRUE(log.contains("cMetaNav::CommandHandler: Invalid command")) << code;
    }
    // The drain runs although nothing should be queued: a refused code that had been posted by
    // mistake would reach the record here, before the check that it is empty.
    ASSERT_EQ(DrainCommandTask(*engine()), 0u);
    EXPECT_TRUE(record->Commands().empty());
}

// Every code the engine does not keep reaches the navigator with its
// parameter, in the order sent; the kept ones never do.
TEST_F(MetaNavCommands, NavigatorGetsEveryCodeTheEngineDoesNotKeep) {
    auto record = RecordingNav::Install(*engine());
    // Play and the power toggle are listed although a navigator can receive them, because their
    // path depends on the power state and on what is playing.
    // PlayWhileNavigatingReachesTheNavigator covers play in state 1.
    const std::vector<u32> kept = {
        ZEBU_COMMAND_POWER_TOGGLE,  ZEBU_COMMAND_STANDBY, ZEBU_COMMAND_DARK, ZEBU_COMMAND_PLAY,
        ZEBU_COMMAND_EJECT,         ZEBU_COMMAND_ZOOM,    ZEBU_COMMAND_MUTE, ZEBU_COMMAND_TEMP_ERASED_CELLS,
        ZEBU_COMMAND_ORIGINAL_AUDIO};
    std::vector<std::pair<u32, u32>> expected;
    for (u32 code = 0; code <= kZebuCommandLast; ++code) {
        if (std::find(kept.begin(), kept.end(), code) != kept.end()) continue;
        // The parameter differs for each code and is never 0, so a lost or mixed-up parameter
        // shows: code 0 carries 1, code 5 carries 16.
        ASSERT_EQ(engine()->CommandHandler(static_cast<ZEBU_COMMAND>(code), code * 3 + 1), 0u) << code;
        ASSERT_EQ(DrainCommandTask(*engine()), 0u);
        expected.emplace_back(code, code * 3 + 1);
    }
    EXPECT_EQ(record->Commands(), expected);
}

TEST_F(MetaNavCommands, EngineCodesAreNotPassedOn) {
    auto record = RecordingNav::Install(*engine());
    // Just the kept codes that need no particular power state; power, play and eject set
    // m_PowerState first and have their own tests.
    for (ZEBU_COMMAND code : {ZEBU_COMMAND_ZOOM, ZEBU_COMMAND_MUTE, ZEBU_COMMAND_TEMP_ERASED_CELLS,
                              ZEBU_COMMAND_ORIGINAL_AUDIO}) {
        EXPECT_EQ(engine()->CommandHandler(code, 0), 0u) << code;
        ASSERT_EQ(DrainCommandTask(*engine()), 0u);
        EXPECT_FALSE(record->Saw(code)) << code;
    }
}

TEST_F(MetaNavCommands, WithoutAnAdapterOtherCodesDoNothing) {
    // The capture starts before the send, so it covers both the posting and the run on the command
    // task.
    LogCapture log;
    EXPECT_EQ(engine()->CommandHandler(ZEBU_COMMAND_NEXT_CHAPTER, 0), 0u);
    ASSERT_EQ(DrainCommandTask(*engine()), 0u);
    EXPECT_FALSE(log.contains("ERROR"));
}

TEST_F(MetaNavCommands, MuteTogglesAllOutputsAndReportsTheNewState) {
    // Starts at 2, which is neither mute state, so the check for 0 below also proves that the
    // getter wrote the value.
    u32 muted = 2;
    ASSERT_EQ(PEiConfigureAMGetMute(cMetaNav::m_PE, 4, &muted), 0u);
    ASSERT_EQ(muted, 0u);

    ASSERT_EQ(engine()->CommandHandler(ZEBU_COMMAND_MUTE, 0), 0u);
    ASSERT_EQ(DrainCommandTask(*engine()), 0u);
    ASSERT_EQ(PEiConfigureAMGetMute(cMetaNav::m_PE, 4, &muted), 0u);
    EXPECT_EQ(muted, 1u);

    ASSERT_EQ(engine()->CommandHandler(ZEBU_COMMAND_MUTE, 0), 0u);
    ASSERT_EQ(DrainCommandTask(*engine()), 0u);
    ASSERT_EQ(PEiConfigureAMGetMute(cMetaNav::m_PE, 4, &muted), 0u);
    EXPECT_EQ(muted, 0u);

    // Other events may arrive in between, so just the mute events are collected. Their p1 values
    // must be 1 then 0, one report per toggle and in that order.
    std::vector<uintptr_t> reported;
    for (const auto& ev : env_.Events())
        if (ev.type == USR_EVENT_MUTE) reported.push_back(ev.p1);
    EXPECT_EQ(reported, (std::vector<uintptr_t>{1, 0}));
}

// Play and eject wake a drowsy player: a synchronous power toggle, with 8 as
// its parameter for an eject; neither then reaches the navigator.
TEST_F(MetaNavCommands, PlayAndEjectWhileDrowsyOnlyPowerUp) {
    for (ZEBU_COMMAND code : {ZEBU_COMMAND_PLAY, ZEBU_COMMAND_EJECT}) {
        auto record = RecordingNav::Install(*engine());
        engine()->m_PowerState = 4;
        // Requests of the previous round are dropped, so that front() below is the first one this
        // command caused.
        standin::powerdev::ClearRequests();
        EXPECT_EQ(engine()->CommandHandler(code, 0), 0u) << code;
        // Synchronous: the power-up has run when the call returns.
        EXPECT_EQ(engine()->m_PowerState.load(), 1u) << code;
        const auto requests = standin::powerdev::Requests();
        ASSERT_FALSE(requests.empty()) << code;
        // The first request is checked rather than the whole list, because a power-up also sends
        // the wake mask afterwards.
        EXPECT_EQ(requests.front().request, POWER_GO_ACTIVE) << code;
        EXPECT_EQ(requests.front().argument, code == ZEBU_COMMAND_EJECT ? POWER_ACTIVE_FOR_EJECT : 0u)
            << code;
        ASSERT_EQ(DrainCommandTask(*engine()), 0u);
        EXPECT_FALSE(record->Saw(code)) << code;
        // The next start of this loop installs a fresh adapter over a stopped engine.
        if (cMediaNav* nav = engine()->m_MediaNav.exchange(nullptr)) delete nav;
        // The navigator was detached and deleted by hand above, without the engine's own stop, so
        // the active format has to be reset by hand too.
        engine()->m_ActiveFormat = MEDIA_FORMAT_NONE;
    }
}

TEST_F(MetaNavCommands, PlayWhileNavigatingReachesTheNavigator) {
    auto record = RecordingNav::Install(*engine());
    engine()->m_PowerState = 1;
    EXPECT_EQ(engine()->CommandHandler(ZEBU_COMMAND_PLAY, 7), 0u);
    ASSERT_EQ(DrainCommandTask(*engine()), 0u);
    EXPECT_EQ(record->Commands(), (std::vector<std::pair<u32, u32>>{{ZEBU_COMMAND_PLAY, 7}}));
}

TEST_F(MetaNavCommands, SynchronousPowerCommandsReturnAfterTheTaskRanThem) {
    // Dark is accepted from state 4 as well as from 2; from 0, 1 and 3 it changes nothing, as the
    // table in the power tests shows.
    engine()->m_PowerState = 4;
    EXPECT_EQ(engine()->CommandHandler(ZEBU_COMMAND_DARK, 0), 0u);
    // No drain: the dark command itself waited.
    EXPECT_EQ(engine()->m_PowerState.load(), 3u);
    EXPECT_EQ(env_.CountEvents(USR_EVENT_DARK), 1u);
}

TEST_F(MetaNavCommands, EjectStopsDiscNavigationBeforeTheTrayMoves) {
    auto record = RecordingNav::Install(*engine(), MEDIA_FORMAT_DVD_V, MEDIUM_DISC);
    // BD-Live storage is placed on the disc as well, so that its move back to the internal medium
    // can be seen after the eject.
    engine()->m_BDLiveDevice = MEDIUM_DISC;
    engine()->m_PowerState = 1;
    ASSERT_EQ(engine()->CommandHandler(ZEBU_COMMAND_EJECT, 0), 0u);
    ASSERT_EQ(DrainCommandTask(*engine()), 0u);
    EXPECT_EQ(record->deleted, 1);
    EXPECT_FALSE(record->Saw(ZEBU_COMMAND_EJECT));
    EXPECT_EQ(engine()->m_ActiveFormat.load(), static_cast<u32>(MEDIA_FORMAT_NONE));
    EXPECT_EQ(engine()->m_BDLiveDevice.load(), static_cast<u32>(MEDIUM_INTERNAL));
}

TEST_F(MetaNavCommands, EjectLeavesOtherMediaPlaying) {
    // The same eject as above, but the navigator plays from USB: neither the navigator nor the
    // active medium may change.
    auto record = RecordingNav::Install(*engine(), MEDIA_FORMAT_MUSIC, MEDIUM_USB_A);
    engine()->m_PowerState = 1;
    ASSERT_EQ(engine()->CommandHandler(ZEBU_COMMAND_EJECT, 0), 0u);
    ASSERT_EQ(DrainCommandTask(*engine()), 0u);
    EXPECT_EQ(record->deleted, 0);
    EXPECT_EQ(engine()->m_ActiveMedium.load(), static_cast<u32>(MEDIUM_USB_A));
}

// A medium that went away: BD-Live storage on it comes home, and navigation
// on it stops; a change of another medium touches neither.
TEST_F(MetaNavCommands, MediumChangeFollowsTheMediumThatWent) {
    auto record = RecordingNav::Install(*engine(), MEDIA_FORMAT_MUSIC, MEDIUM_USB_A);
    engine()->m_BDLiveDevice = MEDIUM_USB_A;
    // Precondition: no format is recorded for the medium, so the change sent next is about a
    // medium that is gone.
    ASSERT_EQ(engine()->GetAvailableMediumInfo(MEDIUM_USB_B).format, 0u);
    ASSERT_EQ(
        engine()->SendLocalCommand(cMetaNav::SIMPLECMD_MEDIUM_CHANGE, 1, MEDIUM_USB_B, 0, 0, 0, nullptr, 0),
        0u);
    // No drain comes before these checks, so they rely on SendLocalCommand returning after the
    // command task has handled the change.
    EXPECT_EQ(record->deleted, 0);
    EXPECT_EQ(engine()->m_BDLiveDevice.load(), static_cast<u32>(MEDIUM_USB_A));

    ASSERT_EQ(engine()->GetAvailableMediumInfo(MEDIUM_USB_A).format, 0u);
    ASSERT_EQ(
        engine()->SendLocalCommand(cMetaNav::SIMPLECMD_MEDIUM_CHANGE, 1, MEDIUM_USB_A, 0, 0, 0, nullptr, 0),
        0u);
    EXPECT_EQ(record->deleted, 1);
    EXPECT_EQ(engine()->m_MediaNav.load(), nullptr);
    EXPECT_EQ(engine()->m_BDLiveDevice.load(), static_cast<u32>(MEDIUM_INTERNAL));
}

// A navigator command spins a paused drive up first, but only when the disc
// plays and the presentation engine's rate is still or single-step.
struct SpinUpCase {
    // Becomes the suffix of the test name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    // What the scripted rate query returns; when it is a failure, the rate beside it must not be
    // used.
    i32 rateResult;
    u32 rate;
    ZEBU_MEDIUM_TYPE medium;
    bool resumes;
};

class MetaNavSpinUp : public MetaNavCommands, public ::testing::WithParamInterface<SpinUpCase> {
protected:
    void SetUp() override {
        // The doubles are reset before the engine comes up and, in TearDown, after it has gone
        // down, so never underneath a running engine.
        coretest::Reset();
        MetaNavCommands::SetUp();
    }
    void TearDown() override {
        MetaNavCommands::TearDown();
        coretest::Reset();
    }
};

TEST_P(MetaNavSpinUp, DriveResumedBeforeTheNavigatorHearsTheCommand) {
    const SpinUpCase& c = GetParam();
    ASSERT_TRUE(env_.PowerUp());
    // The loader may appear some time after power-up, so the test waits for it before scripting
    // the rate.
    ASSERT_TRUE(WaitUntil([&] { return engine()->Loader() != nullptr; }));
    auto record = RecordingNav::Install(*engine(), MEDIA_FORMAT_DVD_V, c.medium);
    _tagPE_ISTREAMCTRL_PLAYRATE rate{};
    rate.rate = c.rate;
    faults::ScriptStreamRate(c.rateResult, rate);
    // Resumes are compared as a difference, so those made during power-up do not count.
    const u32 before = coretest::LoaderResumes();
    ASSERT_EQ(engine()->CommandHandler(ZEBU_COMMAND_NEXT_CHAPTER, 0), 0u);
    ASSERT_EQ(DrainCommandTask(*engine()), 0u);
    EXPECT_EQ(coretest::LoaderResumes() - before, c.resumes ? 1u : 0u);
    // The navigator gets the command in every case, whether or not the drive was resumed and even
    // when the rate query failed.
    EXPECT_EQ(record->Commands(), (std::vector<std::pair<u32, u32>>{{ZEBU_COMMAND_NEXT_CHAPTER, 0}}));
}

// Rate 2 is the first value past single-step (1) and must not resume. RateUnknown pairs a failed
// query with rate 0 on a disc: if the result were ignored, that 0 would read as still and cause a
// resume.
INSTANTIATE_TEST_SUITE_P(Table, MetaNavSpinUp,
                         ::testing::Values(SpinUpCase{"StillOnDisc", 0, 0, MEDIUM_DISC, true},
                                           SpinUpCase{"SingleStepOnDisc", 0, 1, MEDIUM_DISC, true},
                                           SpinUpCase{"RateTwoOnDisc", 0, 2, MEDIUM_DISC, false},
                                           SpinUpCase{"NormalSpeedOnDisc", 0, 1000, MEDIUM_DISC, false},
                                           SpinUpCase{"StillOnUsb", 0, 0, MEDIUM_USB_A, false},
                                           SpinUpCase{"RateUnknown", static_cast<i32>(PE_FAILURE), 0,
                                                      MEDIUM_DISC, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
