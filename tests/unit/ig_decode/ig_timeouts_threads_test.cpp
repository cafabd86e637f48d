// The user time-out on the real clock: its expiry runs on "IGMessengerTask",
// so the host's timers keep firing while a closing pop-up plays its
// out-effects, and it ends with code 8.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "ig_scene.h"
#include "os/os.h"

namespace {

// The navigator's side: IgEvents, and where and when code 8 came.
struct Probe {
    static u32 Callback(void* context, u32 code, void* data) {
        auto* self = static_cast<Probe*>(context);
        if (code == IG_EVENT_USER_TIMEOUT) {
            char name[32] = {};
            OS_TaskNameSelf(name, sizeof name);
            self->onMessenger = std::strcmp(name, "IGMessengerTask") == 0;
            self->ticksAtEnd = self->ticks.load();
        }
        return IgEvents::Callback(self->events, code, data);
    }
    static u32 Tick(void* context) {
        ++static_cast<Probe*>(context)->ticks;
        return 0;
    }
    IgEvents* events = nullptr;
    std::atomic<u32> ticks{0};
    std::atomic<u32> ticksAtEnd{0};
    std::atomic<bool> onMessenger{false};
};

bool Within(u32 milliseconds, IgEvents& events, u32 code) {
    for (u32 waited = 0; waited <= milliseconds; waited += 10) {
        for (u32 c : events.codes())
            if (c == code) return true;
        OS_TaskDelayMsec(10);
    }
    return false;
}

TEST(IgUserTimeoutTask, PopupClosesOffTheTimerThread) {
    IgScene scene("popup");
    ASSERT_NE(scene.ig, nullptr);
    tag_IGInfo* ig = scene.ig;
    Probe probe;
    probe.events = &scene.events;
    ASSERT_EQ(IGAttachEvent(ig, &probe, &Probe::Callback), IG_STATUS_OK);
    tag_InteractiveCompositionSegment* ics = scene.load(0);
    ics->userTimeoutDuration = 9000;  // 100 ms
    scene.install(ics);
    ASSERT_GT(ig->activePage->outEffects.effectCount, 0) << "half a second of out-effects";
    ig->popupOn = 1;

    u32 timer = 0;
    ASSERT_EQ(OS_TimerCreateParam(&timer, &Probe::Tick, &probe), 0);
    ASSERT_EQ(OS_TimerSetRepeatMsec(timer, 10), 0);
    IGTakeLock(ig->icsLock);
    IGStartUserTimeout(ig);
    OS_SemGive(ig->icsLock);

    const bool ended = Within(5000, scene.events, IG_EVENT_USER_TIMEOUT);
    (void)OS_TimerStop(timer);
    EXPECT_EQ(OS_TimerDelete(timer), 0);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(probe.onMessenger);
    // 100 ms before the expiry and 500 ms of effects after it: on the timer
    // thread the effects would have held the other timer back.
    EXPECT_GE(probe.ticksAtEnd.load(), 30u);
    EXPECT_EQ(scene.events.codes(),
              (std::vector<u32>{IG_EVENT_ACTIVATE_PAGE, IG_EVENT_ICS_INVALID, IG_EVENT_USER_TIMEOUT}));
    IGTakeLock(ig->icsLock);
    EXPECT_EQ(ig->activePage, nullptr);
    EXPECT_EQ(ig->popupOn, 0);
    OS_SemGive(ig->icsLock);
}

}  // namespace
