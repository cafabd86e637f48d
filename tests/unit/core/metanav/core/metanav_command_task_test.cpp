// The command task and its one-deep queue.
#include <gtest/gtest.h>

#include <atomic>

#include "core/metanav/engine/metanav.h"
#include "recorders/log_capture.h"
#include "engine/metanav_env.h"
#include "recording_nav.h"

namespace {

class MetaNavCommandTask : public MetaNavTest {};

struct HostCall {
    cMetaNav* engine;
    ZEBU_COMMAND command;
    std::atomic<u32> result{99};
};

u32 HostThread(void* arg) {
    auto* call = static_cast<HostCall*>(arg);
    call->result = call->engine->CommandHandler(call->command, 0);
    return 0;
}

// While the task is held (a standby waiting for the box to wake) the queue
// takes one record; a further asynchronous command fails at once.
TEST_F(MetaNavCommandTask, FullQueueRefusesAsynchronousCommands) {
    auto record = RecordingNav::Install(*engine());
    engine()->m_PowerState = 3;
    HostCall standby{engine(), ZEBU_COMMAND_STANDBY};
    const u32 host = OS_TaskSpawnParam("HostStandby", 128, 0x10000, HostThread, &standby, 0);
    ASSERT_NE(host, OS_INVALID_HANDLE);
    ASSERT_TRUE(WaitUntil([] { return standin::powerdev::StandbyWaiting(); }));
    EXPECT_EQ(standby.result.load(), 99u);  // still waiting with the task

    LogCapture log;
    EXPECT_EQ(engine()->CommandHandler(ZEBU_COMMAND_PAUSE_ON, 0), 0u);
    EXPECT_EQ(engine()->CommandHandler(ZEBU_COMMAND_PAUSE_OFF, 0), 1u);
    EXPECT_TRUE(log.contains("src/core/metanav/metanav::SendLocalCommand() -- Failed Writing to Q"));

    standin::powerdev::Wake(POWER_EVENT_TIMER);
    ASSERT_EQ(OS_TaskJoin(host), 0);
    OS_TaskDelete(host);
    EXPECT_EQ(standby.result.load(), 0u);
    ASSERT_EQ(DrainCommandTask(*engine()), 0u);
    EXPECT_EQ(record->Commands(), (std::vector<std::pair<u32, u32>>{{ZEBU_COMMAND_PAUSE_ON, 0}}));
}

TEST_F(MetaNavCommandTask, UnknownLocalCommandStillReleasesItsWaiter) {
    for (u32 code : {7u, 8u, 0xFFFFu})
        EXPECT_EQ(
            engine()->SendLocalCommand(static_cast<cMetaNav::tagSIMPLECMD>(code), 1, 0, 0, 0, 0, nullptr, 0),
            0u)
            << code;
}

TEST_F(MetaNavCommandTask, SplashCommandSendsItsEvent) {
    ASSERT_EQ(engine()->SendLocalCommand(cMetaNav::SIMPLECMD_SPLASH, 1, 0, 0, 0, 0, nullptr, 0), 0u);
    const auto events = env_.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, USR_EVENT_SPLASH_SCREEN);
    EXPECT_EQ(events[0].p1, 1u);
}

TEST(MetaNavSendLocalCommand, WithoutAQueueFails) {
    MetaNavEnv env;
    ASSERT_EQ(env.Up({.initialize = false}), 0u);
    LogCapture log;
    EXPECT_EQ(env.engine()->SendLocalCommand(cMetaNav::SIMPLECMD_STOP_NAV, 1, 0, 0, 0, 0, nullptr, 0), 1u);
    EXPECT_EQ(env.engine()->CommandHandler(ZEBU_COMMAND_NEXT_CHAPTER, 0), 1u);
    EXPECT_TRUE(log.contains("src/core/metanav/metanav::SendLocalCommand() -- Q handle is null"));
    env.Down();
    env.ExpectNothingLeft();
}

TEST(MetaNavObject, PresentationEngineCountNeverGoesBelowZero) {
    cMetaNav e;
    EXPECT_EQ(e.ReleasePE(), 1u);
    EXPECT_EQ(cMetaNav::m_PERefCount.load(), 0u);
    EXPECT_EQ(e.AcquirePE(), cMetaNav::m_PE);
    EXPECT_EQ(e.AcquirePE(), cMetaNav::m_PE);
    EXPECT_EQ(e.ReleasePE(), 0u);
    EXPECT_EQ(e.ReleasePE(), 0u);
    EXPECT_EQ(e.ReleasePE(), 1u);
    EXPECT_EQ(cMetaNav::m_PERefCount.load(), 0u);
    // A new engine starts counting afresh.
    (void)e.AcquirePE();
    cMetaNav other;
    EXPECT_EQ(cMetaNav::m_PERefCount.load(), 0u);
}

TEST(MetaNavObject, MediumRecordWithoutAMediumIsEmpty) {
    cMetaNav e;
    const ZEBU_MEDIUM_INFO info = e.GetAvailableMediumInfo(MEDIUM_DISC);
    EXPECT_EQ(info.type, MEDIUM_NONE);
    EXPECT_EQ(info.format, 0u);
    EXPECT_EQ(info.path[0], '\0');
    EXPECT_EQ(info.device[0], '\0');
}

TEST(MetaNavObject, StartsDrowsyOnlyWhenForcedToFullPowerWithoutStandby) {
    {
        MetaNavEnv env;
        ASSERT_EQ(env.Up({.initialize = false}), 0u);
        EXPECT_EQ(env.engine()->m_PowerState.load(), 0u);
    }
    {
        MetaNavEnv env;
        ASSERT_EQ(env.Up({.env = {{"FORCE_BOOTUP_TO_FULLPOWER_NO_STANDBY", ""}}, .initialize = false}), 0u);
        EXPECT_EQ(env.engine()->m_PowerState.load(), 4u);
    }
}

}  // namespace
