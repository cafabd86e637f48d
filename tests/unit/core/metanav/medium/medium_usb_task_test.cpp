// The USB task: mount and unmount notices fill and clear the slot records,
// WiFi notices become status events, and notices that cannot be used are
// skipped without stopping the task.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "recorders/log_capture.h"
#include "medium_fixture.h"

namespace {

using Seq = std::vector<u32>;

struct SlotCase {
    const char* path;
    ZEBU_MEDIUM_TYPE medium;
};

class SlotOfPathTest : public ::testing::TestWithParam<SlotCase> {};

TEST_P(SlotOfPathTest, FirstListedNameFoundInThePathPicksTheSlot) {
    EXPECT_EQ(cMedium_GetUSBMediumType(GetParam().path), GetParam().medium);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SlotOfPathTest,
    ::testing::Values(SlotCase{"/mnt/removable/usba", MEDIUM_USB_A},
                      SlotCase{"/mnt/removable/usbb1", MEDIUM_USB_B}, SlotCase{"usbc", MEDIUM_USB_C},
                      SlotCase{"/media/usbd/part2", MEDIUM_USB_D},
                      SlotCase{"/mnt/removable/mmcblk0p1", MEDIUM_MEMORY_CARD},
                      // "usba" is tried before "usbb", wherever each stands in the path.
                      SlotCase{"/mnt/usbb/usba", MEDIUM_USB_A}, SlotCase{"/mnt/usbd_mmc", MEDIUM_USB_D},
                      SlotCase{"/mnt/removable/USBA", MEDIUM_NONE}, SlotCase{"/mnt/sda1", MEDIUM_NONE},
                      SlotCase{"", MEDIUM_NONE}, SlotCase{nullptr, MEDIUM_NONE}));

class UsbTaskTest : public MediumTest {
protected:
    void SetUp() override {
        MediumTest::SetUp();
        ASSERT_NE(MakeMedium(), nullptr);
    }
};

class MountTest : public UsbTaskTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(MountTest, MountFillsTheSlotAndReportsArrivalThenFormats) {
    const SlotCase c = GetParam();
    ASSERT_EQ(NtfyPostMount("/dev/sdb1", c.path), NTFY_OK);
    ASSERT_TRUE(WaitForEvent(USR_EVENT_MEDIUM_FORMATS));
    const auto events = Events();
    ASSERT_EQ(Types(), (Seq{USR_EVENT_MEDIUM_MOUNTED, USR_EVENT_MEDIUM_FORMATS}));
    EXPECT_EQ(events[0].p1, c.medium);
    EXPECT_EQ(events[1].p2, c.medium);
    const ZEBU_MEDIUM_INFO r = medium_->GetMediumInfo(c.medium);
    EXPECT_EQ(r.type, c.medium);
    EXPECT_STREQ(r.path, c.path);
    EXPECT_STREQ(r.device, "/dev/sdb1");
    EXPECT_TRUE(events[1].p1 == MEDIA_FORMAT_UNKNOWN || events[1].p1 == r.format) << events[1].p1;

    ClearEvents();
    ASSERT_EQ(NtfyPostUnmount("/dev/sdb1", c.path), NTFY_OK);
    ASSERT_TRUE(WaitForEvent(USR_EVENT_MEDIUM_REMOVED));
    EXPECT_EQ(Types(), (Seq{USR_EVENT_MEDIUM_REMOVED}));
    EXPECT_EQ(Last(USR_EVENT_MEDIUM_REMOVED)->p1, c.medium);
    const ZEBU_MEDIUM_INFO gone = medium_->GetMediumInfo(c.medium);
    EXPECT_EQ(gone.type, c.medium);
    EXPECT_STREQ(gone.path, "");
    EXPECT_STREQ(gone.device, "");
    EXPECT_EQ(gone.format, 0u);
}

INSTANTIATE_TEST_SUITE_P(Slots, MountTest,
                         ::testing::Values(SlotCase{"/mnt/removable/usba", MEDIUM_USB_A},
                                           SlotCase{"/mnt/removable/usbd", MEDIUM_USB_D},
                                           SlotCase{"/mnt/removable/mmcblk0p1", MEDIUM_MEMORY_CARD}));

TEST_F(UsbTaskTest, LongPathAndDeviceAreCutTo49Characters) {
    const std::string path = "/mnt/removable/usbb/" + std::string(60, 'p');
    const std::string device = "/dev/" + std::string(60, 'd');
    ASSERT_EQ(NtfyPostMount(device.c_str(), path.c_str()), NTFY_OK);
    ASSERT_TRUE(WaitForEvent(USR_EVENT_MEDIUM_FORMATS));
    const ZEBU_MEDIUM_INFO r = medium_->GetMediumInfo(MEDIUM_USB_B);
    EXPECT_EQ(std::string(r.path), path.substr(0, 49));
    EXPECT_EQ(std::string(r.device), device.substr(0, 49));
}

TEST_F(UsbTaskTest, WifiNoticesCarryTheInterfaceName) {
    LogCapture log;
    ASSERT_EQ(NtfyPostWifi(1, "wlan0"), NTFY_OK);
    ASSERT_EQ(NtfyPostWifi(0, "wlan0"), NTFY_OK);
    ASSERT_TRUE(WaitForEvent(USR_EVENT_WIFI_DISAPPEARED));
    const auto events = Events();
    ASSERT_EQ(Types(), (Seq{USR_EVENT_WIFI_APPEARED, USR_EVENT_WIFI_DISAPPEARED}));
    for (const auto& e : events) {
        EXPECT_EQ(e.text, "wlan0");
        EXPECT_EQ(e.p2, 6u);  // the name's length with its terminator
    }
    EXPECT_TRUE(log.contains("USBTask(): WiFi[wlan0] INSERTED"));
    EXPECT_TRUE(log.contains("USBTask(): WiFi[wlan0] REMOVED"));
}

TEST_F(UsbTaskTest, NoticesThatCannotBeUsedAreSkippedAndTheTaskGoesOn) {
    LogCapture log;
    ASSERT_EQ(NtfyPostMount("/dev/sda1", "/mnt/removable/sda1"), NTFY_OK);  // no slot of ours
    ASSERT_EQ(NtfyPostUnmount("/dev/sda1", "/mnt/removable/sda1"), NTFY_OK);
    ASSERT_EQ(NtfyPost(NTFY_TYPE_MOUNT, 0, nullptr), NTFY_OK);  // no path
    ASSERT_EQ(NtfyPost(NTFY_TYPE_UNMOUNT, 0, nullptr), NTFY_OK);
    const char* odd[] = {"x", "/mnt/removable/usba"};
    ASSERT_EQ(NtfyPost(9, 2, odd), NTFY_OK);  // a type nobody knows
    ASSERT_EQ(NtfyPostMount("/dev/sdc1", "/mnt/removable/usbc"), NTFY_OK);

    ASSERT_TRUE(WaitForEvent(USR_EVENT_MEDIUM_FORMATS));
    EXPECT_EQ(Types(), (Seq{USR_EVENT_MEDIUM_MOUNTED, USR_EVENT_MEDIUM_FORMATS}));
    EXPECT_EQ(Last(USR_EVENT_MEDIUM_MOUNTED)->p1, MEDIUM_USB_C);
    for (u32 slot = MEDIUM_USB_A; slot <= MEDIUM_MEMORY_CARD; ++slot) {
        if (slot == MEDIUM_USB_C) continue;
        EXPECT_STREQ(medium_->GetMediumInfo(static_cast<ZEBU_MEDIUM_TYPE>(slot)).path, "") << slot;
    }
    EXPECT_TRUE(log.contains("USBTask(): -- Received Invalid umount message"));
    EXPECT_NE(medium_->usbTask, 0u);
}

TEST_F(UsbTaskTest, DestroyingTheMediumEndsTheTaskAndLeavesNoNotice) {
    ASSERT_EQ(NtfyPostMount("/dev/sda1", "/mnt/removable/usba"), NTFY_OK);
    ASSERT_TRUE(WaitForEvent(USR_EVENT_MEDIUM_FORMATS));
    DestroyMedium();
    EXPECT_EQ(NtfyPending(), 0u);
}

// A power-down while a freshly mounted stick is examined forgets it (event
// 69); the end of the examination then reports no formats for it and leaves
// no format in its emptied record. A later mount of the slot works as ever.
TEST_F(UsbTaskTest, PowerDownWhileAMountIsExaminedLeavesNoFormatsBehind) {
    PowerUp();  // no disc: the drive waits with its tray closed
    ASSERT_TRUE(WaitForState(DISC_STATE_LOADING));
    bool poweredDown = false;
    OnEachEvent([&](const RecordedEvent& e) {
        if (e.type == USR_EVENT_MEDIUM_MOUNTED && !poweredDown) {
            poweredDown = true;
            EXPECT_EQ(medium_->SendCommand(DISCMSG_POWER_DOWN), 0u);  // before detection runs
        }
    });
    ASSERT_EQ(NtfyPostMount("/dev/sda1", "/mnt/removable/usba"), NTFY_OK);
    ASSERT_EQ(NtfyPostWifi(1, "wlan0"), NTFY_OK);  // marks the end of the mount's handling
    ASSERT_TRUE(WaitForEvent(USR_EVENT_WIFI_APPEARED));
    EXPECT_EQ(Types(), (Seq{USR_EVENT_MEDIUM_MOUNTED, USR_EVENT_MEDIUM_REMOVED, USR_EVENT_WIFI_APPEARED}));
    const ZEBU_MEDIUM_INFO gone = medium_->GetMediumInfo(MEDIUM_USB_A);
    EXPECT_STREQ(gone.path, "");
    EXPECT_STREQ(gone.device, "");
    EXPECT_EQ(gone.format, 0u);

    ClearEvents();
    ASSERT_EQ(NtfyPostMount("/dev/sda1", "/mnt/removable/usba"), NTFY_OK);
    ASSERT_TRUE(WaitForEvent(USR_EVENT_MEDIUM_FORMATS));
    EXPECT_EQ(Types(), (Seq{USR_EVENT_MEDIUM_MOUNTED, USR_EVENT_MEDIUM_FORMATS}));
    EXPECT_STREQ(medium_->GetMediumInfo(MEDIUM_USB_A).path, "/mnt/removable/usba");
    EXPECT_NE(medium_->GetMediumInfo(MEDIUM_USB_A).format, 0u);
}

// Detection stores through the record lock: a record without a path takes no
// format, and the path copy is terminated even for a full 50-byte field.
TEST_F(UsbTaskTest, RecordAccessorsKeepEmptyRecordsEmpty) {
    medium_->StoreRecordFormat(MEDIUM_USB_B, MEDIA_FORMAT_UPDATE);
    EXPECT_EQ(medium_->GetMediumInfo(MEDIUM_USB_B).format, 0u);
    medium_->StoreRecordFormat(MEDIUM_DISC, MEDIA_FORMAT_DVD_V);
    EXPECT_EQ(medium_->GetMediumInfo(MEDIUM_DISC).format, static_cast<u32>(MEDIA_FORMAT_DVD_V));

    std::memset(medium_->records[MEDIUM_USB_C].path, 'p', sizeof medium_->records[MEDIUM_USB_C].path);
    char path[kMediumTextSize + 1];
    medium_->CopyRecordPath(MEDIUM_USB_C, path);
    EXPECT_EQ(std::string(path), std::string(kMediumTextSize, 'p'));
    medium_->CopyRecordPath(MEDIUM_NONE, path);
    EXPECT_STREQ(path, "");
}

// An object whose USB task had already ended (here: the host sent an empty
// notice) leaves its own empty notice queued when it goes. The next object
// drops it and keeps the real notices, in order.
TEST_F(UsbTaskTest, NextObjectIsNotEndedByTheEmptyNoticeOfTheLastOne) {
    ASSERT_EQ(NtfyPost(NTFY_TYPE_NONE, 0, nullptr), NTFY_OK);
    ASSERT_TRUE(WaitUntil([] { return NtfyPending() == 0; }));
    DestroyMedium();
    ASSERT_EQ(NtfyPending(), 1u);  // nobody took the destructor's notice
    ASSERT_EQ(NtfyPostMount("/dev/sda1", "/mnt/removable/usba"), NTFY_OK);  // queued behind it

    ASSERT_NE(MakeMedium(/*withReader=*/false), nullptr);
    ASSERT_EQ(NtfyPostMount("/dev/sdb1", "/mnt/removable/usbb"), NTFY_OK);
    ASSERT_TRUE(WaitUntil([&] { return Count(USR_EVENT_MEDIUM_FORMATS) == 2; }));
    const auto events = Events();
    ASSERT_EQ(Types(), (Seq{USR_EVENT_MEDIUM_MOUNTED, USR_EVENT_MEDIUM_FORMATS, USR_EVENT_MEDIUM_MOUNTED,
                            USR_EVENT_MEDIUM_FORMATS}));
    EXPECT_EQ(events[0].p1, MEDIUM_USB_A);
    EXPECT_EQ(events[2].p1, MEDIUM_USB_B);
    EXPECT_EQ(NtfyPending(), 0u);
}

}  // namespace
