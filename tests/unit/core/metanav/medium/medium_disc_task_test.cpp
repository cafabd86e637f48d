// The disc state machine on the virtual drive: power-up, tray movements by
// the engine and by hand, a drive that never gets ready, a drive that cannot
// be made or attached, power-down, and the start-up watchdog.
#include <gtest/gtest.h>

#include <cstring>

#include "medium_fixture.h"
#include "recorders/log_capture.h"
#include "sys/sys_reboot.h"
#include "util/timing_profiling.h"

namespace {

constexpr u64 kMsec = 1000;  // OS ticks

using Seq = std::vector<u32>;

class DiscTaskTest : public MediumTest {
protected:
    // Power-up with the DVD in the closed tray, up to "disc ready".
    void ReadyWithDisc() {
        ASSERT_EQ(DriveInsertDisc(Disc("dvd.iso").c_str()), DRIVE_OK);
        ASSERT_NE(MakeMedium(), nullptr);
        PowerUp();
        ASSERT_TRUE(WaitForState(DISC_STATE_READY));
        ClearEvents();
    }
    // The formats event carries what detection stored, or "not recognised"
    // when detection failed.
    void ExpectFormatsEventConsistent() {
        auto e = Last(USR_EVENT_MEDIUM_FORMATS);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->p2, MEDIUM_DISC);
        EXPECT_TRUE(e->p1 == MEDIA_FORMAT_UNKNOWN || e->p1 == medium_->records[MEDIUM_DISC].format) << e->p1;
    }
};

TEST_F(DiscTaskTest, PowerUpWithDiscInClosedTrayReportsFormats) {
    LogCapture log;
    ASSERT_EQ(DriveInsertDisc(Disc("dvd.iso").c_str()), DRIVE_OK);
    ASSERT_NE(MakeMedium(), nullptr);
    EXPECT_EQ(medium_->discState.load(), DISC_STATE_INITIAL);
    PowerUp();
    ASSERT_TRUE(WaitForState(DISC_STATE_READY));
    EXPECT_EQ(Types(), (Seq{USR_EVENT_MEDIUM_FORMATS}));
    ExpectFormatsEventConsistent();
    ASSERT_NE(nav_->Loader(), nullptr);
    DRIVE_INFO info{};
    DriveGetInfo(&info);
    EXPECT_EQ(info.started, 1u);
    EXPECT_TRUE(log.contains("DiscTask: LoaderCreate((LOADER_BUS_TYPE)0, 0) took "));
    EXPECT_TRUE(log.contains("DiscTask: Disc Ready"));
}

TEST_F(DiscTaskTest, EjectOpensAndASecondEjectWhileOpeningClosesAndReloads) {
    ReadyWithDisc();
    medium_->records[MEDIUM_DISC].format = MEDIA_FORMAT_DVD_V;
    // The eject waits until the disc task has carried it out.
    ASSERT_EQ(medium_->SendCommand(DISCMSG_EJECT), 0u);
    EXPECT_EQ(Types(), (Seq{USR_EVENT_TRAY_OPEN}));
    EXPECT_EQ(medium_->discState.load(), DISC_STATE_TRAY_OPENING);
    EXPECT_EQ(medium_->records[MEDIUM_DISC].format, 0u);

    ASSERT_EQ(medium_->SendCommand(DISCMSG_EJECT), 0u);  // still opening: taken as close
    EXPECT_EQ(Types(), (Seq{USR_EVENT_TRAY_OPEN, USR_EVENT_TRAY_CLOSING}));
    ASSERT_TRUE(WaitForState(DISC_STATE_READY));
    EXPECT_EQ(Types(), (Seq{USR_EVENT_TRAY_OPEN, USR_EVENT_TRAY_CLOSING, USR_EVENT_DISC_LOADING,
                            USR_EVENT_MEDIUM_FORMATS}));
    ExpectFormatsEventConsistent();
}

TEST_F(DiscTaskTest, TrayPushedInByHandIsClosedFormallyAfter51Ticks) {
    ASSERT_EQ(DriveInsertDisc(Disc("dvd.iso").c_str()), DRIVE_OK);
    ASSERT_EQ(DriveOpenTray(), DRIVE_OK);
    Pass(1000);
    ASSERT_NE(MakeMedium(), nullptr);
    PowerUp();
    ASSERT_TRUE(WaitForEvent(USR_EVENT_TRAY_OPEN));
    EXPECT_EQ(medium_->discState.load(), DISC_STATE_TRAY_OPEN);
    ASSERT_EQ(DriveCloseTray(), DRIVE_OK);  // a hand on the tray

    ASSERT_TRUE(WaitForState(DISC_STATE_READY, 20000));
    EXPECT_EQ(Types(), (Seq{USR_EVENT_TRAY_OPEN, USR_EVENT_TRAY_CLOSING, USR_EVENT_DISC_LOADING,
                            USR_EVENT_MEDIUM_FORMATS}));
    const u64 waited = Last(USR_EVENT_TRAY_CLOSING)->at - Last(USR_EVENT_TRAY_OPEN)->at;
    EXPECT_GE(waited, 5000 * kMsec);
    EXPECT_LE(waited, 5400 * kMsec);
}

TEST_F(DiscTaskTest, TrayPushedInWhileOpeningIsClosedFormallyAfter151Ticks) {
    ReadyWithDisc();
    ASSERT_EQ(medium_->SendCommand(DISCMSG_EJECT), 0u);
    ASSERT_EQ(DriveCloseTray(), DRIVE_OK);  // pushed back before it was out
    Pass(10000);
    EXPECT_EQ(medium_->discState.load(), DISC_STATE_TRAY_OPENING);
    ASSERT_TRUE(WaitForState(DISC_STATE_READY, 20000));
    EXPECT_EQ(Types(), (Seq{USR_EVENT_TRAY_OPEN, USR_EVENT_TRAY_CLOSING, USR_EVENT_DISC_LOADING,
                            USR_EVENT_MEDIUM_FORMATS}));
    const u64 waited = Last(USR_EVENT_TRAY_CLOSING)->at - Last(USR_EVENT_TRAY_OPEN)->at;
    EXPECT_GE(waited, 15000 * kMsec);
    EXPECT_LE(waited, 15400 * kMsec);
}

TEST_F(DiscTaskTest, TrayThatDoesNotCloseIsOpenedAgainAfter51Ticks) {
    DriveSetTimings(2000, 500, 100);  // a slow tray, so that it can be stopped while closing
    ReadyWithDisc();
    ASSERT_EQ(medium_->SendCommand(DISCMSG_EJECT), 0u);
    ASSERT_TRUE(WaitForState(DISC_STATE_TRAY_OPEN));
    ClearEvents();
    ASSERT_EQ(medium_->SendCommand(DISCMSG_EJECT), 0u);
    EXPECT_EQ(medium_->discState.load(), DISC_STATE_TRAY_CLOSING);
    ASSERT_EQ(DriveOpenTray(), DRIVE_OK);  // the drive's own button, while closing

    ASSERT_TRUE(WaitForEvent(USR_EVENT_TRAY_OPEN, 20000));
    EXPECT_EQ(Types(), (Seq{USR_EVENT_TRAY_CLOSING, USR_EVENT_TRAY_OPEN}));
    const u64 waited = Last(USR_EVENT_TRAY_OPEN)->at - Last(USR_EVENT_TRAY_CLOSING)->at;
    EXPECT_GE(waited, 5000 * kMsec);
    EXPECT_LE(waited, 5400 * kMsec);
    EXPECT_TRUE(WaitForState(DISC_STATE_TRAY_OPEN));
}

// The tick that finds the tray closed moves the state on; an eject the disc
// task carries out at that moment (here asked for by a listener of the
// "closed" event, on the tick's own thread) must not be undone by the tick:
// otherwise the state says "loading" while the tray opens, and ten ticks
// later the tick ejects once more.
TEST_F(DiscTaskTest, EjectWhenTheTrayReportsClosedIsNotUndoneByTheTick) {
    DriveSetTimings(200, 500, 100);
    ReadyWithDisc();
    ASSERT_EQ(medium_->SendCommand(DISCMSG_EJECT), 0u);
    ASSERT_TRUE(WaitForState(DISC_STATE_TRAY_OPEN));
    u32 ejects = 0;
    OnEachEvent([&](const RecordedEvent& e) {
        if (e.type == USR_EVENT_DISC_LOADING && ejects++ == 0) {
            EXPECT_EQ(medium_->SendCommand(DISCMSG_EJECT), 0u);
        }
    });
    ClearEvents();
    ASSERT_EQ(medium_->SendCommand(DISCMSG_EJECT), 0u);  // open: taken as close
    ASSERT_TRUE(WaitForEvent(USR_EVENT_DISC_LOADING));
    Pass(3000);
    EXPECT_EQ(Types(), (Seq{USR_EVENT_TRAY_CLOSING, USR_EVENT_DISC_LOADING, USR_EVENT_TRAY_OPEN}));
    EXPECT_EQ(medium_->discState.load(), DISC_STATE_TRAY_OPEN);
    EXPECT_EQ(medium_->GetMediumInfo(MEDIUM_DISC).format, 0u);
}

TEST_F(DiscTaskTest, TrayOpenedFromTheDriveWhileLoadingIsTakenAsEject) {
    DriveSetTimings(500, 10000, 100);  // a slow spin-up keeps the disc loading
    ASSERT_EQ(DriveInsertDisc(Disc("dvd.iso").c_str()), DRIVE_OK);
    ASSERT_NE(MakeMedium(), nullptr);
    PowerUp();
    ASSERT_TRUE(WaitForState(DISC_STATE_LOADING));
    ASSERT_EQ(DriveOpenTray(), DRIVE_OK);
    ASSERT_TRUE(WaitForState(DISC_STATE_TRAY_OPEN));
    EXPECT_EQ(Types(), (Seq{USR_EVENT_TRAY_OPEN}));
}

TEST_F(DiscTaskTest, DriveThatNeverReportsReadyIsDeclaredReadyAfter451Ticks) {
    // An empty drive with the tray closed: never ready.
    ASSERT_NE(MakeMedium(), nullptr);
    const u64 start = OS_GetTicks64();
    PowerUp();
    ASSERT_TRUE(WaitForState(DISC_STATE_LOADING));
    Pass(43000);
    EXPECT_EQ(Count(USR_EVENT_MEDIUM_FORMATS), 0u);
    ASSERT_TRUE(WaitForState(DISC_STATE_READY, 5000));
    EXPECT_EQ(Types(), (Seq{USR_EVENT_MEDIUM_FORMATS}));
    const u64 took = Last(USR_EVENT_MEDIUM_FORMATS)->at - start;
    EXPECT_GE(took, 44000 * kMsec);
    EXPECT_LE(took, 45000 * kMsec);
}

class StartupProfileTest : public DiscTaskTest {
protected:
    void SetUp() override {
        profile_ = cTimingProfiling::Instance();  // the host makes it at start-up
        ASSERT_NE(profile_, nullptr);
        DiscTaskTest::SetUp();
    }
    void TearDown() override {
        profile_->phase_ = 0;
        profile_->noDiscFlag_ = 0;
        DiscTaskTest::TearDown();
    }
    // Power-up with the disc on the open tray, then the close, up to ready.
    void LoadFirstDisc() {
        profile_->firstDiscLoad_ = {};
        profile_->firstDiscReady_ = {};
        ASSERT_EQ(DriveInsertDisc(Disc("dvd.iso").c_str()), DRIVE_OK);
        ASSERT_EQ(DriveOpenTray(), DRIVE_OK);
        Pass(1000);
        ASSERT_NE(MakeMedium(), nullptr);
        PowerUp();
        ASSERT_TRUE(WaitForEvent(USR_EVENT_TRAY_OPEN));
        ASSERT_EQ(medium_->SendCommand(DISCMSG_EJECT), 0u);  // open: taken as close
        ASSERT_TRUE(WaitForState(DISC_STATE_READY));
    }
    cTimingProfiling* profile_ = nullptr;
};

TEST_F(StartupProfileTest, FirstDiscLoadAndReadyAreStampedAfterAStartUpWithoutDisc) {
    profile_->phase_ = 1;
    profile_->noDiscFlag_ = 1;
    LoadFirstDisc();
    EXPECT_NE(profile_->firstDiscLoad_.tv_sec, 0);
    const long ms = profile_->GetTimeFromFirstDiscLoadToDiscReady();
    // Tray travel, then ten ticks of loading before the drive is asked.
    EXPECT_GE(ms, 1500);
    EXPECT_LE(ms, 1700);
}

TEST_F(StartupProfileTest, NothingIsStampedOutsideThatPhase) {
    profile_->phase_ = 2;
    profile_->noDiscFlag_ = 1;
    LoadFirstDisc();
    EXPECT_EQ(profile_->firstDiscLoad_.tv_sec, 0);
    EXPECT_EQ(profile_->firstDiscReady_.tv_sec, 0);
}

struct CreateCase {
    u32 failures;
    bool made;
};

class DriveCreationTest : public DiscTaskTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(DriveCreationTest, RetriesFiftyTimesThenReportsNoDrive) {
    LogCapture log;
    ASSERT_EQ(DriveInsertDisc(Disc("dvd.iso").c_str()), DRIVE_OK);
    DriveFailCreates(GetParam().failures);
    ASSERT_NE(MakeMedium(), nullptr);
    PowerUp();
    if (GetParam().made) {
        ASSERT_TRUE(WaitForState(DISC_STATE_READY, 40000));
        EXPECT_EQ(Types(), (Seq{USR_EVENT_MEDIUM_FORMATS}));
        EXPECT_TRUE(log.contains("COULD NOT CREATE LOADER, retrying..."));
        return;
    }
    ASSERT_TRUE(WaitForEvent(USR_EVENT_MEDIUM_FORMATS, 40000));
    EXPECT_EQ(medium_->discState.load(), DISC_STATE_DRIVE_OFF);
    ASSERT_EQ(Types(), (Seq{USR_EVENT_MEDIUM_FORMATS}));
    EXPECT_EQ(Last(USR_EVENT_MEDIUM_FORMATS)->p1, 0u);
    EXPECT_EQ(nav_->Loader(), nullptr);

    // Without a drive an eject has nothing to move; it is dropped.
    ClearEvents();
    EXPECT_EQ(medium_->SendCommand(DISCMSG_EJECT), 0u);
    EXPECT_EQ(medium_->discState.load(), DISC_STATE_DRIVE_OFF);
    // Creating again from "drive off" works once the drive answers.
    ASSERT_EQ(medium_->SendCommand(DISCMSG_CREATE_DRIVE), 0u);
    ASSERT_TRUE(WaitForState(DISC_STATE_READY));
    EXPECT_EQ(Types(), (Seq{USR_EVENT_MEDIUM_FORMATS}));
}

INSTANTIATE_TEST_SUITE_P(Failures, DriveCreationTest,
                         ::testing::Values(CreateCase{49, true}, CreateCase{50, false}));

TEST_F(DiscTaskTest, DriveThatCannotBeAttachedLeavesNoSenderWaiting) {
    LogCapture log;
    ASSERT_EQ(DriveInsertDisc(Disc("dvd.iso").c_str()), DRIVE_OK);
    ASSERT_NE(MakeMedium(/*withReader=*/false), nullptr);
    PowerUp();
    ASSERT_TRUE(WaitUntil([&] { return log.contains("Could not attach loader to DR"); }));
    // Both synchronous messages come back although nothing is carried out.
    EXPECT_EQ(medium_->SendCommand(DISCMSG_EJECT), 0u);
    EXPECT_EQ(medium_->SendCommand(DISCMSG_POWER_DOWN), 0u);
    Pass(2000);
    EXPECT_TRUE(Types().empty());
    DRIVE_INFO info{};
    DriveGetInfo(&info);
    EXPECT_EQ(info.tray, static_cast<u32>(LOADER_TRAY_CLOSED));
}

TEST_F(DiscTaskTest, MessagesTheStateRefusesAreDroppedAndReleaseTheirSender) {
    ASSERT_NE(MakeMedium(), nullptr);
    // Before the first power-up: eject and power-down are refused.
    EXPECT_EQ(medium_->SendCommand(DISCMSG_EJECT), 0u);
    EXPECT_EQ(medium_->SendCommand(DISCMSG_POWER_DOWN), 0u);
    EXPECT_EQ(medium_->discState.load(), DISC_STATE_INITIAL);
    EXPECT_EQ(nav_->Loader(), nullptr);

    ASSERT_EQ(DriveInsertDisc(Disc("dvd.iso").c_str()), DRIVE_OK);
    PowerUp();
    ASSERT_TRUE(WaitForState(DISC_STATE_READY));
    ClearEvents();
    // With the disc ready a close, a second disc-ready and a second create do nothing.
    EXPECT_EQ(medium_->SendCommand(DISCMSG_CLOSE_TRAY), 0u);
    EXPECT_EQ(medium_->SendCommand(DISCMSG_DISC_READY), 0u);
    EXPECT_EQ(medium_->SendCommand(DISCMSG_CREATE_DRIVE), 0u);
    Pass(1000);
    EXPECT_TRUE(Types().empty());
    EXPECT_EQ(medium_->discState.load(), DISC_STATE_READY);
}

TEST_F(DiscTaskTest, PowerDownDestroysTheDriveAndForgetsUsbMediaInPortOrder) {
    ReadyWithDisc();
    ASSERT_EQ(NtfyPostMount("/dev/sdc1", "/mnt/removable/usbc"), NTFY_OK);
    ASSERT_EQ(NtfyPostMount("/dev/sda1", "/mnt/removable/usba"), NTFY_OK);
    ASSERT_TRUE(WaitUntil([&] { return Count(USR_EVENT_MEDIUM_FORMATS) == 2; }));
    ClearEvents();

    ASSERT_EQ(medium_->SendCommand(DISCMSG_POWER_DOWN), 0u);  // returns once done
    const auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, USR_EVENT_MEDIUM_REMOVED);
    EXPECT_EQ(events[0].p1, MEDIUM_USB_A);
    EXPECT_EQ(events[1].type, USR_EVENT_MEDIUM_REMOVED);
    EXPECT_EQ(events[1].p1, MEDIUM_USB_C);
    for (u32 slot : {MEDIUM_USB_A, MEDIUM_USB_C}) {
        const ZEBU_MEDIUM_INFO r = medium_->GetMediumInfo(static_cast<ZEBU_MEDIUM_TYPE>(slot));
        EXPECT_STREQ(r.path, "");
        EXPECT_STREQ(r.device, "");
        EXPECT_EQ(r.format, 0u);
    }
    EXPECT_STREQ(medium_->GetMediumInfo(MEDIUM_INTERNAL).path, "/mnt/pstor");
    EXPECT_EQ(medium_->discState.load(), DISC_STATE_DRIVE_OFF);
    EXPECT_EQ(nav_->Loader(), nullptr);
    DRIVE_INFO info{};
    DriveGetInfo(&info);
    EXPECT_EQ(info.handles, 0u);

    // Power-up again: the drive is made anew and the disc found again.
    ClearEvents();
    PowerUp();
    ASSERT_TRUE(WaitForState(DISC_STATE_READY));
    EXPECT_EQ(Types(), (Seq{USR_EVENT_MEDIUM_FORMATS}));
}

struct RebootRecorder {
    RebootRecorder() { SysSetRebootHook(&RebootRecorder::Hook, this); }
    ~RebootRecorder() { SysSetRebootHook(nullptr, nullptr); }
    std::mutex m;
    std::vector<std::string> commands;
    static int Hook(const char* command, void* context) {
        auto* self = static_cast<RebootRecorder*>(context);
        std::lock_guard lock(self->m);
        self->commands.emplace_back(command);
        return -1;  // as if the restart could not be started
    }
    size_t count() {
        std::lock_guard lock(m);
        return commands.size();
    }
};

TEST_F(DiscTaskTest, WatchdogRestartsABoxWhoseDriveWasNeverMadeAndStopsOnceItIs) {
    LogCapture log;
    RebootRecorder reboots;
    ASSERT_NE(MakeMedium(), nullptr);
    ASSERT_EQ(medium_->SendCommand(DISCMSG_POWER_UP), 0u);  // the create message never comes
    Pass(29000);
    EXPECT_EQ(reboots.count(), 0u);
    Pass(1500);
    ASSERT_EQ(reboots.count(), 1u);
    EXPECT_EQ(reboots.commands[0], "reboot -f");
    EXPECT_TRUE(
        log.contains("StartLoaderReadyTimer() -- Running in invalid state 7, DiscTask does not Initialized"));
    EXPECT_TRUE(log.contains("StartLoaderReadyTimer: system call for reboot failed"));

    ASSERT_EQ(medium_->SendCommand(DISCMSG_CREATE_DRIVE), 0u);
    ASSERT_TRUE(WaitForState(DISC_STATE_READY, 60000));
    // A second power-up message is refused, so nothing arms the watchdog again.
    ASSERT_EQ(medium_->SendCommand(DISCMSG_POWER_UP), 0u);
    Pass(65000);
    EXPECT_EQ(reboots.count(), 1u);
}

TEST(MediumObjectTest, ConstructedMediumHasItsFixedRecordsAndSendsNothing) {
    OsLeakCheck leaks;
    LogCapture log;
    {
        cMedium* m = new cMedium();
        ASSERT_NE(m, nullptr);
        for (u32 i = 0; i < kMediumSlots; ++i) EXPECT_EQ(m->records[i].type, i);
        const ZEBU_MEDIUM_INFO disc = m->GetMediumInfo(MEDIUM_DISC);
        EXPECT_STREQ(disc.path, "/mnt/cdrom");
        EXPECT_EQ(disc.format, 0u);
        EXPECT_STREQ(m->GetMediumInfo(MEDIUM_INTERNAL).path, "/mnt/pstor");
        EXPECT_STREQ(m->GetMediumInfo(MEDIUM_USB_A).path, "");
        for (u32 beyond : {8u, 9u, 0xFFFFFFFFu}) {
            const ZEBU_MEDIUM_INFO none = m->GetMediumInfo(static_cast<ZEBU_MEDIUM_TYPE>(beyond));
            EXPECT_EQ(none.type, MEDIUM_NONE);
            EXPECT_STREQ(none.path, "");
            EXPECT_EQ(none.format, 0u);
        }
        for (u32 f : m->layerFormats) EXPECT_EQ(f, MEDIA_FORMAT_NOTHING_FOUND);
        // Without a queue nothing is sent and nothing waits.
        EXPECT_EQ(m->SendCommand(DISCMSG_EJECT), 0u);
        EXPECT_EQ(m->Initialize(nullptr), -1);
        EXPECT_TRUE(log.contains("Initialize(): -- No reference to Metanav!"));
        delete m;
    }
    leaks.expectNothingLeft();
}

}  // namespace
