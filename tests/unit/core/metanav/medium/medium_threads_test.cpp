// Synchronous disc messages from several host tasks at once, while the poll
// timer sends its own; an object destroyed while a poll tick waits for the
// disc task; mounts racing a power-down.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "medium_fixture.h"

namespace {

struct Sender {
    cMedium* medium;
    u32 rounds;
    std::atomic<u32> failures{0};
    static u32 Run(void* self) {
        auto* s = static_cast<Sender*>(self);
        for (u32 i = 0; i < s->rounds; ++i)
            if (s->medium->SendCommand(DISCMSG_EJECT) != 0) s->failures++;
        return 0;
    }
};

TEST_F(MediumTest, EjectsFromSeveralTasksAllReturnAndTheObjectGoesCleanly) {
    DriveSetTimings(50, 50, 10);
    ASSERT_EQ(DriveInsertDisc(Disc("dvd.iso").c_str()), DRIVE_OK);
    ASSERT_NE(MakeMedium(), nullptr);
    PowerUp();
    ASSERT_TRUE(WaitForState(DISC_STATE_READY, 20000));

    Sender a{medium_, 6}, b{medium_, 7};
    const u32 ta = OS_TaskSpawnParam("EjectA", 128, 0x10000, &Sender::Run, &a, 0);
    const u32 tb = OS_TaskSpawnParam("EjectB", 128, 0x10000, &Sender::Run, &b, 0);
    ASSERT_NE(ta, OS_INVALID_HANDLE);
    ASSERT_NE(tb, OS_INVALID_HANDLE);
    EXPECT_EQ(OS_TaskJoin(ta), 0);
    EXPECT_EQ(OS_TaskJoin(tb), 0);
    OS_TaskDelete(ta);
    OS_TaskDelete(tb);
    EXPECT_EQ(a.failures.load() + b.failures.load(), 0u);

    // Thirteen toggles leave the tray on its way out; the poll is armed.
    const u32 state = medium_->discState.load();
    EXPECT_TRUE(state == DISC_STATE_TRAY_OPENING || state == DISC_STATE_TRAY_OPEN) << state;
    EXPECT_EQ(medium_->SendCommand(DISCMSG_POWER_DOWN), 0u);
    EXPECT_EQ(medium_->discState.load(), DISC_STATE_DRIVE_OFF);
    PowerUp();
    ASSERT_TRUE(WaitUntil([&] { return medium_->discState.load() != DISC_STATE_DRIVE_OFF; }));
    DestroyMedium();  // while the poll timer runs
}

// The disc task is held up in a listener of its "tray opening" event while
// the poll finds the tray pushed back in and sends its eject: the tick waits
// in SendCommand for the disc task. The object is destroyed meanwhile. Its
// timers go first: the delete waits for that tick, the disc task carries out
// the tick's eject once the listener returns, and only then is it told to
// exit, so that nobody is left waiting.
TEST_F(MediumTest, DestroyedWhileAPollTickWaitsForTheDiscTask) {
    DriveSetTimings(50, 50, 10);
    ASSERT_EQ(DriveInsertDisc(Disc("dvd.iso").c_str()), DRIVE_OK);
    ASSERT_NE(MakeMedium(), nullptr);
    PowerUp();
    ASSERT_TRUE(WaitForState(DISC_STATE_READY, 20000));
    ClearEvents();
    // The listener holds the disc task until the destruction has begun, however
    // long the 51 ticks take on a busy machine (the limit only ends a test that
    // failed before it got there); then a little longer, so that the delete is
    // most likely waiting for the tick already when it lets go.
    std::atomic<bool> held{false}, destroying{false}, released{false};
    OnEachEvent([&](const RecordedEvent& e) {
        if (e.type != USR_EVENT_TRAY_OPEN || held.exchange(true)) return;
        (void)WaitUntil([&] { return destroying.load(); }, 120000);
        OS_TaskDelayMsec(200);
        released = true;
    });

    Sender ejector{medium_, 1};
    const u32 task = OS_TaskSpawnParam("Ejector", 128, 0x10000, &Sender::Run, &ejector, 0);
    ASSERT_NE(task, OS_INVALID_HANDLE);
    ASSERT_TRUE(WaitForState(DISC_STATE_TRAY_OPEN));
    ASSERT_EQ(DriveCloseTray(), DRIVE_OK);  // a hand pushes the tray back
    // After 51 ticks with the tray closed the tick posts its eject, which
    // waits in the queue, and waits for the answer. The object goes at once:
    // on the virtual clock no time may pass while a timer callback waits with
    // its timer still armed (the layer then keeps waking the timer thread).
    ASSERT_TRUE(WaitUntil([&] { return OS_MsgQNumMsgs(medium_->commandQueue) == 1; }, 60000));
    ASSERT_EQ(medium_->tickCounter.load(), 51u);
    ASSERT_FALSE(released.load());

    destroying = true;
    DestroyMedium();
    EXPECT_TRUE(released.load());
    // The tick's eject was carried out (a close, the tray being open) before the task ended.
    EXPECT_EQ(Types(), (std::vector<u32>{USR_EVENT_TRAY_OPEN, USR_EVENT_TRAY_CLOSING}));
    EXPECT_EQ(OS_TaskJoin(task), 0);
    OS_TaskDelete(task);
    EXPECT_EQ(ejector.failures.load(), 0u);
}

// Mounts of one stick race power-downs. Whatever the order, a record is
// either forgotten (no path, device or format) or fully there (path and the
// formats found), and no formats are reported for a stick after the event
// that forgot it.
TEST_F(MediumTest, MountsRacingPowerDownsLeaveConsistentRecords) {
    constexpr u32 kRounds = 20;
    ASSERT_NE(MakeMedium(), nullptr);
    PowerUp();  // no disc: the tray stays closed
    ASSERT_TRUE(WaitForState(DISC_STATE_LOADING));
    for (u32 round = 0; round < kRounds; ++round) {
        ClearEvents();
        ASSERT_EQ(NtfyPostMount("/dev/sda1", "/mnt/removable/usba"), NTFY_OK);
        OS_TaskDelay((round % 5) * 150);  // ticks: moves the power-down across the mount
        ASSERT_EQ(medium_->SendCommand(DISCMSG_POWER_DOWN), 0u);
        ASSERT_EQ(NtfyPostWifi(1, "wlan0"), NTFY_OK);  // the mount has been handled once this comes
        ASSERT_TRUE(WaitForEvent(USR_EVENT_WIFI_APPEARED));

        std::vector<u32> slot;  // the stick's events, in order
        for (const auto& e : Events())
            if ((e.type == USR_EVENT_MEDIUM_MOUNTED || e.type == USR_EVENT_MEDIUM_REMOVED)
                    ? e.p1 == MEDIUM_USB_A
                    : e.type == USR_EVENT_MEDIUM_FORMATS && e.p2 == MEDIUM_USB_A)
                slot.push_back(e.type);
        const ZEBU_MEDIUM_INFO r = medium_->GetMediumInfo(MEDIUM_USB_A);
        if (r.path[0]) {
            // The power-down came first: the mount stands.
            EXPECT_STREQ(r.path, "/mnt/removable/usba") << round;
            EXPECT_NE(r.format, 0u) << round;
            EXPECT_EQ(slot, (std::vector<u32>{USR_EVENT_MEDIUM_MOUNTED, USR_EVENT_MEDIUM_FORMATS})) << round;
            ASSERT_EQ(NtfyPostUnmount("/dev/sda1", "/mnt/removable/usba"), NTFY_OK);
            ASSERT_TRUE(WaitUntil([&] { return medium_->GetMediumInfo(MEDIUM_USB_A).path[0] == 0; }));
        } else {
            EXPECT_STREQ(r.device, "") << round;
            EXPECT_EQ(r.format, 0u) << round;
            // Forgotten before its formats were reported, or after.
            EXPECT_TRUE(slot == (std::vector<u32>{USR_EVENT_MEDIUM_MOUNTED, USR_EVENT_MEDIUM_REMOVED}) ||
                        slot == (std::vector<u32>{USR_EVENT_MEDIUM_MOUNTED, USR_EVENT_MEDIUM_FORMATS,
                                                  USR_EVENT_MEDIUM_REMOVED}))
                << round << ": " << ::testing::PrintToString(slot);
        }
        ASSERT_EQ(medium_->SendCommand(DISCMSG_CREATE_DRIVE), 0u);
        ASSERT_TRUE(WaitUntil([&] { return medium_->discState.load() != DISC_STATE_DRIVE_OFF; }));
    }
}

}  // namespace
