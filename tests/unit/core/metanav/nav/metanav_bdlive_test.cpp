#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "nav_fixture.h"

namespace {

using Strings = std::vector<std::string>;

class BDLiveStorage : public NavTest {
protected:
    // Items 27 to 29 are cleared before the base fixture goes down, so that a value set here does
    // not reach a later test; one test below depends on item 29 being unset.
    void TearDown() override {
        for (int item : {27, 28, 29}) SysInfoSet(item, nullptr);
        NavTest::TearDown();
    }
    // Creates the mapped path one prefix at a time, because mkdir makes a single level. For a
    // mapped path /r/mnt it makes /r and then /r/mnt; starting at 1 skips the empty prefix before
    // a leading slash. The result is dropped, so levels that already exist do no harm.
    void MakeDir(const char* playerPath) {
        const std::string full = SysMappedPath(playerPath);
        for (size_t at = 1; at <= full.size(); ++at)
            if (at == full.size() || full[at] == '/') (void)mkdir(full.substr(0, at).c_str(), 0755);
    }
};

TEST_F(BDLiveStorage, MovingToTheDeviceThatHoldsItDoesNothingUnlessForced) {
    EXPECT_EQ(engine().LocalSetBDLiveStorageDevice(MEDIUM_INTERNAL, 0), 0u);
    EXPECT_TRUE(standin::vfs::Calls().empty());
    EXPECT_EQ(engine().LocalSetBDLiveStorageDevice(MEDIUM_INTERNAL, 1), 0u);
    const Strings calls = standin::vfs::Calls();
    ASSERT_FALSE(calls.empty());
    // rfind with position 0 is a prefix test: this call must come first and carry 2, while the
    // path after it is left open.
    EXPECT_EQ(calls[0].rfind("PrepareLocalStorageMountPoint(2, ", 0), 0u);
}

TEST_F(BDLiveStorage, ARemovableMediumGetsTheStorageAndItsThroughputIsMeasured) {
    SetRecord(MEDIUM_USB_B, MEDIA_FORMAT_NONE, "/mnt/removable/usbb", "/dev/sdb1");
    EXPECT_EQ(engine().LocalSetBDLiveStorageDevice(MEDIUM_USB_B, 0), 0u);
    EXPECT_EQ(engine().m_BDLiveDevice.load(), MEDIUM_USB_B);
    // Comparing the whole list fixes the order, mount point before measurement, and shows that a
    // removable medium causes no SyncToMounts call. Device and path are those of the record set
    // above.
    EXPECT_EQ(standin::vfs::Calls(), (Strings{"PrepareLocalStorageMountPoint(1, /mnt/removable/usbb)",
                                              "ThroughputTestRun(/dev/sdb1, /mnt/removable/usbb, vfat)"}));
}

TEST_F(BDLiveStorage, InternalStorageIsMeasuredOnThePersistentStorageTheHostNames) {
    SetRecord(MEDIUM_INTERNAL, MEDIA_FORMAT_NONE, "/mnt/pstor");
    // Starting from USB A makes this a real change; from the initial internal setting an unforced
    // call would do nothing.
    engine().m_BDLiveDevice = MEDIUM_USB_A;
    MakeDir("/mnt/pstor");
    // The three items come back as the three arguments of ThroughputTestRun below, in the order
    // 27, 28, 29.
    SysInfoSet(27, "/dev/mtdblock3");
    SysInfoSet(28, "/mnt/pstor");
    SysInfoSet(29, "ext3");
    EXPECT_EQ(engine().LocalSetBDLiveStorageDevice(MEDIUM_INTERNAL, 0), 0u);
    EXPECT_EQ(engine().m_BDLiveDevice.load(), MEDIUM_INTERNAL);
    EXPECT_EQ(
        standin::vfs::Calls(),
        (Strings{"PrepareLocalStorageMountPoint(2, /mnt/pstor)", "SyncToMounts(/mnt/pstor/bd_vfs/lstor)",
                 "ThroughputTestRun(/dev/mtdblock3, /mnt/pstor, ext3)", "ThroughputTestGetResult()"}));
    EXPECT_FALSE(log_.contains("ThroughputTestRun() FAILURE"));
}

TEST_F(BDLiveStorage, MissingPersistentStorageInformationIsLoggedAndNotMeasured) {
    engine().m_BDLiveDevice = MEDIUM_USB_A;
    // Item 29 stays unset, so the information is incomplete: the move itself still succeeds, and
    // just the measurement is dropped.
    SysInfoSet(27, "/dev/mtdblock3");
    SysInfoSet(28, "/mnt/pstor");
    EXPECT_EQ(engine().LocalSetBDLiveStorageDevice(MEDIUM_NONE, 0), 0u);
    EXPECT_EQ(engine().m_BDLiveDevice.load(), MEDIUM_INTERNAL);  // anything not removable is internal
    EXPECT_TRUE(log_.contains("LocalSetBDLiveStorageDevice: Could not get persistent storage info"));
    for (const auto& call : standin::vfs::Calls()) EXPECT_EQ(call.find("ThroughputTest"), std::string::npos);
}

TEST_F(BDLiveStorage, ABdRomNavigationIsStoppedBeforeTheStorageMoves) {
    ASSERT_EQ(Start(MEDIA_FORMAT_BDROM), 0u);
    navtest::ClearJournal();
    EXPECT_EQ(engine().LocalSetBDLiveStorageDevice(MEDIUM_USB_A, 0), 0u);
    EXPECT_EQ(navtest::JournalOf("stop").size(), 1u);
    EXPECT_EQ(engine().m_ActiveFormat.load(), MEDIA_FORMAT_NONE);

    ASSERT_EQ(Start(MEDIA_FORMAT_DVD_V), 0u);
    navtest::ClearJournal();
    // The storage is on USB A by now, so the target has to be another medium; otherwise the call
    // would return early and prove nothing about the DVD navigator being left running.
    EXPECT_EQ(engine().LocalSetBDLiveStorageDevice(MEDIUM_USB_B, 0), 0u);
    EXPECT_TRUE(navtest::JournalOf("stop").empty());
}

TEST_F(BDLiveStorage, TheInformationNamesTheLocalStorageOfTheMedium) {
    SetRecord(MEDIUM_USB_A, MEDIA_FORMAT_NONE, "/mnt/removable/usba");
    MakeDir("/mnt/removable/usba/BUDA");
    MakeDir("/mnt/pstor/bd_vfs/lstor");
    ZEBU_BDLIVE_STORAGE_INFO info{};
    ASSERT_EQ(engine().GetBDLiveStorageInfo(MEDIUM_USB_A, &info), 0u);
    EXPECT_STREQ(info.path, "/mnt/removable/usba/BUDA");
    EXPECT_GT(info.totalSpace, 0u);
    EXPECT_LE(info.freeSpace, info.totalSpace);
    ASSERT_EQ(engine().GetBDLiveStorageInfo(MEDIUM_INTERNAL, &info), 0u);
    EXPECT_STREQ(info.path, "/mnt/pstor/bd_vfs/lstor");
    EXPECT_EQ(engine().GetBDLiveStorageInfo(MEDIUM_INTERNAL, nullptr), 1u);
    EXPECT_TRUE(log_.contains("GetBDLiveStorageInfo: Invalid parameter(s)"));
}

TEST_F(BDLiveStorage, TheHostsRequestsFailCleanlyWithoutTheCommandTask) {
    EXPECT_EQ(engine().SetBDLiveStorageDevice(MEDIUM_USB_A, 0), 1u);
    EXPECT_TRUE(log_.contains("SetBDLiveStorageDevice() -- SendLocalCommand Failed"));
    EXPECT_EQ(engine().StopNav(), 1u);
    EXPECT_TRUE(log_.contains("StopNav() -- SendLocalCommand Failed"));
    EXPECT_EQ(engine().NotifyMediumStateChange(MEDIUM_USB_A), 1u);
    EXPECT_TRUE(log_.contains("NotifyMediumStateChange() -- SendLocalCommand Failed"));
    EXPECT_EQ(engine().m_BDLiveDevice.load(), MEDIUM_INTERNAL);
}

TEST_F(BDLiveStorage, TheDeviceIsReadBackIntoTheHostsWord) {
    // Begins with a value other than the expected one, so the comparison proves that the word was
    // written.
    ZEBU_MEDIUM_TYPE device = MEDIUM_NONE;
    EXPECT_EQ(engine().GetBDLiveStorageDevice(&device), 0u);
    EXPECT_EQ(device, MEDIUM_INTERNAL);
    EXPECT_EQ(engine().GetBDLiveStorageDevice(nullptr), 1u);
    EXPECT_TRUE(log_.contains("GetBDLiveStorageDevice: Invalid parameter(s)"));
}

}  // namespace
