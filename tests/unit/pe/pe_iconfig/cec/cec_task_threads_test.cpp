// The CEC task on the real clock while the host installs and removes its
// callback and asks whether CEC is idle, the virtual TV is plugged and
// pulled, and the platform's callbacks post from threads of their own. The
// task's partners are the engine's own here.
#include <gtest/gtest.h>

#include <atomic>

#include "cec_test_support.h"
#include "decoder/standin_hdmi.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

namespace {

using namespace cec_test;

struct HostRecord {
    tagICONFIGUREHANDLE* h = nullptr;
    std::atomic<u32> inactive{0};
    std::atomic<u32> other{0};
    std::atomic<u32> misplaced{0};  // with the CEC mutex held, off the task, or with a message
};

// Another thread may hold the CEC mutex for a moment; only the task itself,
// blocked here, would keep it for the whole wait.
constexpr i32 kProbeTicks = 1000000;

void RecordingCallback(void* context, _tagCEC_EVENT_TYPE event, _tagCEC_MESSAGE* message) {
    auto* r = static_cast<HostRecord*>(context);
    char name[32] = {};
    OS_TaskNameSelf(name, sizeof name);
    bool misplaced = message != nullptr || std::strcmp(name, kCecTaskName) != 0;
    if (OS_SemTakeTrack(r->h->cecMutex, kProbeTicks, __FILE__, __LINE__) == 0)
        OS_SemGive(r->h->cecMutex);
    else
        misplaced = true;
    if (misplaced) ++r->misplaced;
    if (event == CEC_EVENT_INACTIVE)
        ++r->inactive;
    else
        ++r->other;
}

constexpr int kRounds = 150;

struct Actors {
    void* pe;
    tagICONFIGUREHANDLE* h;
    HostRecord* record;
    u32 done;  // given by each actor at its end
};

// The host: switches CEC on and off and asks whether it is idle.
u32 HostActor(void* argument) {
    auto* a = static_cast<Actors*>(argument);
    for (int i = 0; i < kRounds; ++i) {
        EXPECT_EQ(PEiConfigureInstallCECEventCallback(a->pe, i % 3 ? RecordingCallback : nullptr, a->record),
                  PE_SUCCESS);
        (void)PEiConfigureIsCECIdle(a->pe);
        (void)OS_TaskDelayMsec(1);
    }
    (void)OS_SemGive(a->done);
    return 0;
}

// The TV's cable, whose callbacks the platform runs on its own task.
u32 CableActor(void* argument) {
    auto* a = static_cast<Actors*>(argument);
    for (int i = 0; i < kRounds; ++i) {
        standin::hdmi::Plug();
        (void)OS_TaskDelayMsec(1);
        standin::hdmi::Unplug();
    }
    (void)OS_SemGive(a->done);
    return 0;
}

// The platform's callbacks raised from another context at the same time.
u32 PlatformActor(void* argument) {
    auto* a = static_cast<Actors*>(argument);
    for (int i = 0; i < kRounds; ++i) {
        peiConfigCECConnect_cb(a->h);
        peiConfigCECMessage_cb(a->h);
        peiConfigCECDisconnect_cb(a->h);
        (void)OS_TaskYield();
    }
    (void)OS_SemGive(a->done);
    return 0;
}

TEST(CecTaskThreadsTest, HostCableAndPlatformCallbacksRaceWithTheTask) {
    OsLeakCheck leaks;
    LogCapture log;  // keeps the expected overflow lines off the console
    {
        BareCec bare;
        ASSERT_TRUE(bare.Make());
        ASSERT_TRUE(bare.MakeQueues());
        ASSERT_TRUE(bare.StartTask());
        tagICONFIGUREHANDLE* h = bare.h();
        void* pe = bare.pe();
        HostRecord record;
        record.h = h;

        Actors actors{pe, h, &record, OS_SemCCreateNamed(0, 0, "actors done")};
        ASSERT_NE(actors.done, 0u);
        u32 tasks[3] = {};
        tasks[0] = OS_TaskSpawnParam("host", 100, 65536, HostActor, static_cast<void*>(&actors), 0);
        tasks[1] = OS_TaskSpawnParam("cable", 100, 65536, CableActor, static_cast<void*>(&actors), 0);
        tasks[2] = OS_TaskSpawnParam("platform", 100, 65536, PlatformActor, static_cast<void*>(&actors), 0);
        for (u32 task : tasks) ASSERT_TRUE(task != 0 && task != OS_INVALID_HANDLE);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(OS_SemTakeTrack(actors.done, OS_WAIT_FOREVER, __FILE__, __LINE__), 0);
        for (u32 task : tasks) {
            ASSERT_EQ(OS_TaskJoin(task), 0);
            (void)OS_TaskDelete(task);
        }
        (void)OS_SemDelete(actors.done);

        // Whatever the order was, CEC switched off and on again with the TV
        // on the cable ends in one more accepted cable-in, told to the host.
        ASSERT_EQ(PEiConfigureInstallCECEventCallback(pe, nullptr, nullptr), PE_SUCCESS);
        ASSERT_TRUE(WaitUntil([&] { return PEiConfigureIsCECIdle(pe) == 1; }, 10000));
        standin::hdmi::Plug();
        const u32 before = record.inactive.load();
        ASSERT_EQ(PEiConfigureInstallCECEventCallback(pe, RecordingCallback, &record), PE_SUCCESS);
        ASSERT_TRUE(WaitUntil([&] { return record.inactive.load() > before; }, 10000));
        ASSERT_TRUE(WaitUntil([&] { return PEiConfigureIsCECIdle(pe) == 1; }, 10000));
        EXPECT_EQ(StateOf(h), CEC_STATE_INACTIVE);  // the TV gives no EDID: no physical address
        EXPECT_EQ(record.misplaced.load(), 0u);
        EXPECT_EQ(record.other.load(), 0u);

        ASSERT_EQ(PEiConfigureInstallCECEventCallback(pe, nullptr, nullptr), PE_SUCCESS);
        ASSERT_TRUE(WaitUntil([&] { return PEiConfigureIsCECIdle(pe) == 1; }, 10000));
        ASSERT_TRUE(bare.StopTask());
        EXPECT_EQ(StateOf(h), CEC_STATE_UNINITIALIZED);
    }
    leaks.expectNothingLeft();
}

}  // namespace
