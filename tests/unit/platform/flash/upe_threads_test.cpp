// The flashing service while other threads watch it and pull the power: the
// boot record as another thread reads it is the old firmware or the new one,
// and wherever a cut from outside lands, a fresh start finds one of them whole.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <memory>

#include "fixtures/update_files.h"
#include "flash/upe.h"
#include "flash/upe_control.h"
#include "os/os.h"
#include "runtime/attached_thread.h"
#include "runtime/temp_root.h"

namespace {

namespace uf = update_files;

TEST(UpeThreads, ACutFromAnotherThreadLeavesAWholeFirmware) {
    TempRoot root("upe_threads");
    standin::upe::Reset();
    std::string error;
    ASSERT_TRUE(uf::LoadKeys(error)) << error;
    ASSERT_TRUE(uf::InstallFactory());
    uf::Copy("usb", root.host("/mnt/removable/usb1"));
    const auto manifest = uf::Manifest("usb/product_software_update.dat");
    UPE_FILE_LIST list{};
    list.count = 1;
    list.baseDir = "/mnt/removable/usb1";
    UPE_RESERVED zero{};

    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        upe_instance* instance = nullptr;
        ASSERT_EQ(upe_create(&instance), UPE_OK);
        const char* date = nullptr;
        const char* version = nullptr;
        ASSERT_EQ(upe_init_for_disc(instance, &list, manifest.data(), static_cast<u32>(manifest.size()),
                                    uf::kDevice, nullptr, uf::kFactoryVersion, nullptr, &zero, UPE_SOURCE_USB,
                                    &date, &version),
                  UPE_OK);
        std::atomic<bool> done{false};
        std::atomic<int> progressCalls{0};
        int result = -1;
        auto flasher = std::make_unique<AttachedThread>("flasher", [&] {
            result = upe_software_update(instance, &progressCalls, [](void* context, int, int) {
                ++*static_cast<std::atomic<int>*>(context);
            });
            done = true;
        });
        // Watch the record and pull the power once the flash has made some
        // progress (in the last round never).
        bool cut = false;
        while (!done) {
            const standin::upe::Firmware seen = standin::upe::Installed();
            EXPECT_TRUE(seen.present);
            EXPECT_TRUE(seen.version == uf::kFactoryVersion || seen.version == uf::kVersion) << seen.version;
            (void)standin::upe::Steps();
            if (!cut && round < 5 && progressCalls > round * 15) {
                standin::upe::CutPowerAfterBytes(0);
                cut = true;
            }
            (void)OS_TaskDelayMsec(1);
        }
        flasher.reset();
        EXPECT_TRUE(result == UPE_OK || result == UPE_ERR_WRITE) << result;
        const standin::upe::Boot boot = standin::upe::Reboot();
        EXPECT_TRUE(boot.whole);
        // A failed call may still have switched: the power went after the rename.
        if (result == UPE_OK) {
            EXPECT_EQ(boot.firmware.version, uf::kVersion);
        }
        EXPECT_EQ(upe_destroy(instance), UPE_OK);
    }
    EXPECT_EQ(standin::upe::LiveInstances(), 0u);
    standin::upe::Reset();
}

}  // namespace
