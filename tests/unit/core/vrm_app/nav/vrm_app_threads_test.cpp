// The DVD-VR adapter on the ntsc fixture disc with the whole navigator
// behind it ("VRMThread", the repeat timer) and the reader and engine
// recorded: an engine-task thread sends the host's commands (plays, skips,
// pauses, A-B presses that arm and stop the timer, repeats, stops) while a
// host thread asks every query the adapter answers. Nothing waits for ever,
// and everything the two threads share is read under the navigator's locks
// or atomically.
#include <gtest/gtest.h>

#include <atomic>

#include "core/metanav/adapters/medianav_vrm.h"
#include "core/metanav/facade/metanav_facade_types.h"
#include "core/vrm/dam/vrm_dam.h"
#include "doubles/nav_engine_calls_impl.h"
#include "fixtures/dvdvr_drive.h"
#include "os/os.h"
#include "usrapi/usrapi.h"

namespace {

std::atomic<u32> gEvents{0};
i32 Count(ZEBU_STATUS_EVENT*, void*) {
    ++gEvents;
    return 0;
}

struct Commands {
    cMediaNav_VRM* nav;
    std::atomic<bool> done{false};
    static u32 Run(void* self) {
        auto* c = static_cast<Commands*>(self);
        constexpr std::pair<ZEBU_COMMAND, u32> kRound[] = {
            {ZEBU_COMMAND_PLAY, 0},          {ZEBU_COMMAND_REPEAT, 5},       {ZEBU_COMMAND_REPEAT, 5},
            {ZEBU_COMMAND_PAUSE_ON, 0},      {ZEBU_COMMAND_PAUSE_OFF, 0},    {ZEBU_COMMAND_FWD_PLAY, 500},
            {ZEBU_COMMAND_PLAY, 0},          {ZEBU_COMMAND_NEXT_CHAPTER, 0}, {ZEBU_COMMAND_REPEAT, 2},
            {ZEBU_COMMAND_PLAY_PLAYLIST, 1}, {ZEBU_COMMAND_REPEAT, 3},       {ZEBU_COMMAND_REPEAT, 5},
            {ZEBU_COMMAND_STOP, 0},          {ZEBU_COMMAND_RESUME, 0},       {ZEBU_COMMAND_REPEAT, 0},
        };
        for (int round = 0; round < 12; ++round)
            for (const auto& [command, parameter] : kRound) {
                (void)c->nav->NavCommandHandler(command, parameter);
                OS_TaskDelayMsec(2);
            }
        c->done.store(true);
        return 0;
    }
};

void AskEverything(cMediaNav_VRM& nav) {
    tagZEBU_VRM_INFO program{1, 0, 1, 0, 1};
    tagZEBU_CREATION_TIME_INFO created{1, 1};
    tagZEBU_DATE_TIME when{};
    tagZEBU_AUDIO_ATTR attr{};
    u8 text[256]{};
    u32 out = 0;
    for (u32 id : {2u, 3u, 5u, 6u, 7u, 9u, 10u, 11u, 15u, 28u, 29u, 30u, 47u, 53u, 56u, 62u, 65u})
        (void)nav.NavGet(static_cast<_tagNAVGET>(id), &out, nullptr, id == 5 ? 0 : 1);
    (void)nav.NavGet(NAVGET_PRIMARY_AUDIO_ATTRIBUTES, &out, &attr, 1);
    for (u32 id : {48u, 49u, 59u, 60u})
        (void)nav.NavGet(static_cast<_tagNAVGET>(id), &out, nullptr, reinterpret_cast<uintptr_t>(&program));
    (void)nav.NavGet(NAVGET_PROGRAM_PRIMARY_TEXT, &out, text, reinterpret_cast<uintptr_t>(&program));
    (void)nav.NavGet(NAVGET_PLAYLIST_CREATION_TIME, &out, &when, reinterpret_cast<uintptr_t>(&created));
}

TEST(VrmAppThreads, HostQueriesBesideTheCommandsTheTaskAndTheRepeatTimer) {
    DiscInDrive disc("ntsc");
    ASSERT_EQ(UsrInitialize(), 0);
    ASSERT_EQ(UsrRegisterCallback(&Count, nullptr), 0);
    navcalls::Record();
    navcalls::RecordHookups();
    int dr = 0, pe = 0;
    {
        cMediaNav_VRM nav(nullptr, &dr, &pe);
        ASSERT_EQ(nav.IsAlive(), 1u);
        Commands commands{&nav};
        const u32 task = OS_TaskSpawnParam("VrmHostCommands", 100, 65536, &Commands::Run, &commands);
        ASSERT_NE(task, static_cast<u32>(-1));
        u32 asked = 0;
        while (!commands.done.load()) {
            AskEverything(nav);
            ++asked;
            OS_TaskDelayMsec(1);
        }
        OS_TaskJoin(task);
        OS_TaskDelete(task);
        EXPECT_GT(asked, 0u);
        EXPECT_EQ(nav.NavStop(), 0u);
    }
    EXPECT_EQ(gsVrmHandle.ulDamInit.load(), 0u);
    EXPECT_GT(gEvents.load(), 0u);
    navcalls::PassThrough();
    (void)UsrRemoveCallback(&Count);
    (void)UsrUninitialize();
}

}  // namespace
