// Synchronous disc messages from several host tasks at once, while the poll
// timer sends its own, and an object destroyed with the poll still running.
#include <gtest/gtest.h>

#include <atomic>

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

}  // namespace
