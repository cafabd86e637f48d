// The flashing service over the update fixtures: the checks of a manifest
// (signature, device, date, the files it names), a flash whose partitions
// equal the images by sha256sum, refused updates that leave every flash file
// as it was, and power cuts at every step and at chosen bytes, after which a
// fresh start finds a whole firmware, never a mix.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fixtures/update_files.h"
#include "flash/lk.h"
#include "flash/upe.h"
#include "flash/upe_control.h"
#include "oracles/outside_programs.h"
#include "runtime/temp_root.h"
#include "sys/sys.h"
#include "sys/sys_keys_control.h"

namespace {

namespace fs = std::filesystem;
namespace uf = update_files;
using Bytes = std::vector<unsigned char>;

constexpr const char* kUsb = "/mnt/removable/usb1";

// Every file of the flash and its bytes.
using FlashFiles = std::map<std::string, Bytes>;

class Upe : public ::testing::Test, protected TempRoot {
protected:
    Upe() : TempRoot("upe") {}
    void SetUp() override {
        ASSERT_TRUE(made());
        standin::upe::Reset();
        std::string error;
        ASSERT_TRUE(uf::LoadKeys(error)) << error;
        ASSERT_TRUE(uf::InstallFactory());
        uf::Copy("usb", host(kUsb));
        ASSERT_EQ(upe_create(&instance_), UPE_OK);
    }
    void TearDown() override {
        EXPECT_EQ(upe_destroy(instance_), UPE_OK);
        EXPECT_EQ(standin::upe::LiveInstances(), 0u);
        standin::upe::Reset();
    }

    // The list the update task makes for a file-system medium.
    UPE_FILE_LIST PathList(const char* dir = kUsb) {
        UPE_FILE_LIST list{};
        list.count = 1;
        list.baseDir = dir;
        list.entries[0].kind = UPE_FILE_PATH;
        std::snprintf(list.entries[0].name, sizeof list.entries[0].name, "%s/product_software_update.dat", dir);
        return list;
    }

    int Init(const Bytes& manifest, const UPE_FILE_LIST& list, const char* device = uf::kDevice,
             const char* date = uf::kFactoryDate, const UPE_CALLBACKS* callbacks = nullptr) {
        list_ = list;
        date_ = version_ = nullptr;
        return upe_init_for_disc(instance_, &list_, manifest.data(), static_cast<u32>(manifest.size()), device, date,
                                 uf::kFactoryVersion, callbacks, &zero_, UPE_SOURCE_USB, &date_, &version_);
    }

    int Flash() {
        progress_.clear();
        return upe_software_update(instance_, this, [](void* context, int percent, int seconds) {
            static_cast<Upe*>(context)->progress_.push_back({percent, seconds});
        });
    }

    FlashFiles Files() const {
        FlashFiles files;
        for (const auto& e : fs::directory_iterator(host(LK_PARTITION_DIR)))
            files[e.path().filename().string()] = Read(e.path().string());
        return files;
    }

    void ExpectFactoryWhole() {
        const standin::upe::Boot boot = standin::upe::Reboot();
        EXPECT_TRUE(boot.whole);
        EXPECT_EQ(boot.firmware.version, uf::kFactoryVersion);
        EXPECT_EQ(boot.firmware.bank, 'a');
    }

    upe_instance* instance_ = nullptr;
    UPE_FILE_LIST list_{};
    UPE_RESERVED zero_{};
    const char* date_ = nullptr;
    const char* version_ = nullptr;
    std::vector<std::pair<int, int>> progress_;
};

TEST_F(Upe, ChecksOfTheManifestGiveTheirCodes) {
    struct Case {
        const char* name;
        const char* commandFile;
        const char* device;
        const char* date;
        int result;
    };
    const Case cases[] = {
        {"the update itself", "usb/product_software_update.dat", uf::kDevice, uf::kFactoryDate, UPE_OK},
        {"no checks asked", "usb/product_software_update.dat", nullptr, nullptr, UPE_OK},
        {"same date as installed", "usb/product_software_update.dat", uf::kDevice, uf::kDate, UPE_OK},
        {"installed is newer", "usb/product_software_update.dat", uf::kDevice, "2026-01-02", UPE_ERR_OLDER},
        {"installed date is no date", "usb/product_software_update.dat", uf::kDevice, "June 2025", UPE_ERR_OLDER},
        {"older update", "damaged/older/product_software_update.dat", uf::kDevice, uf::kFactoryDate, UPE_ERR_OLDER},
        {"older update, rollback", "damaged/older/product_software_update.dat", uf::kDevice, nullptr, UPE_OK},
        {"another device", "damaged/device/product_software_update.dat", uf::kDevice, nullptr, UPE_ERR_DEVICE},
        {"another device, ignored", "damaged/device/product_software_update.dat", nullptr, nullptr, UPE_OK},
        {"signature broken", "damaged/signature/product_software_update.dat", nullptr, nullptr, UPE_ERR_SIGNATURE},
        {"padding left on", "damaged/padding.dat", nullptr, nullptr, UPE_ERR_MANIFEST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes manifest = std::string(c.commandFile) == "damaged/padding.dat"
                                   ? uf::Decrypt(uf::Read(uf::Path(c.commandFile)))
                                   : uf::Manifest(c.commandFile);
        ASSERT_FALSE(manifest.empty());
        EXPECT_EQ(Init(manifest, PathList(), c.device, c.date), c.result);
        if (c.result == UPE_OK) {
            ASSERT_NE(date_, nullptr);
            ASSERT_NE(version_, nullptr);
            const bool older = std::string(c.commandFile).find("older") != std::string::npos;
            EXPECT_STREQ(date_, older ? uf::kOlderDate : uf::kDate);
            EXPECT_STREQ(version_, older ? uf::kOlderVersion : uf::kVersion);
        } else {
            EXPECT_EQ(date_, nullptr);
            EXPECT_EQ(upe_software_update(instance_, nullptr, nullptr), UPE_ERR_MANIFEST)
                << "a refused update is never flashed";
        }
    }
}

TEST_F(Upe, TheSignatureNeedsTheStoredKeyAndCoversEveryByte) {
    const Bytes manifest = uf::Manifest("usb/product_software_update.dat");
    ASSERT_TRUE(standin::keys::RemoveKey(UPE_KEY_MANIFEST));
    EXPECT_EQ(Init(manifest, PathList()), UPE_ERR_SIGNATURE) << "no key, no update";

    std::string error;
    ASSERT_TRUE(uf::LoadKeys(error)) << error;
    Bytes changed = manifest;
    const std::string text(changed.begin(), changed.end());
    changed[text.find("2.00.0")] = '9';  // still a readable manifest
    EXPECT_EQ(Init(changed, PathList()), UPE_ERR_SIGNATURE);
    EXPECT_EQ(Init(manifest, PathList()), UPE_OK);
}

TEST_F(Upe, AnImageMissingFromTheFilesRefusesTheUpdate) {
    fs::remove(host(std::string(kUsb) + "/rootfs.img"));
    EXPECT_EQ(Init(uf::Manifest("usb/product_software_update.dat"), PathList()), UPE_ERR_MANIFEST);
}

TEST_F(Upe, AFlashWritesTheOtherBankThenSwitchesTheBootRecord) {
    ASSERT_EQ(Init(uf::Manifest("usb/product_software_update.dat"), PathList()), UPE_OK);
    ASSERT_EQ(Flash(), UPE_OK);

    EXPECT_EQ(standin::upe::Steps(),
              (std::vector<std::string>{"write boot_b", "verify boot_b", "write kernel_b", "verify kernel_b",
                                        "write rootfs_b", "verify rootfs_b", "switch"}));
    ASSERT_FALSE(progress_.empty());
    for (std::size_t i = 1; i < progress_.size(); ++i) EXPECT_GT(progress_[i].first, progress_[i - 1].first);
    EXPECT_EQ(progress_.back().first, 100);

    const standin::upe::Boot boot = standin::upe::Reboot();
    EXPECT_TRUE(boot.whole);
    EXPECT_EQ(boot.firmware.bank, 'b');
    EXPECT_EQ(boot.firmware.version, uf::kVersion);
    EXPECT_EQ(boot.firmware.date, uf::kDate);
    EXPECT_EQ(boot.firmware.device, uf::kDevice);

    // The partitions as an outside program reads them: the images' digests.
    ASSERT_EQ(outside::Missing("sha256sum"), "");
    for (const auto& [partition, file] : uf::kImages) {
        SCOPED_TRACE(partition);
        const std::string flashed = outside::Run("sha256sum < '" + host(std::string(LK_PARTITION_DIR) + "/" +
                                                                        partition + "_b") + "'");
        const std::string image = outside::Run("sha256sum < '" + uf::Path("usb/" + file) + "'");
        EXPECT_EQ(flashed.substr(0, 64), image.substr(0, 64));
        EXPECT_EQ(Read(host(std::string(LK_PARTITION_DIR) + "/" + partition + "_a")),
                  uf::Read(uf::Path("factory/" + file)))
            << "the old bank stays for the next update to overwrite";
    }

    // The next update goes to bank a, the one not booted.
    ASSERT_EQ(Init(uf::Manifest("usb/product_software_update.dat"), PathList()), UPE_OK);
    ASSERT_EQ(Flash(), UPE_OK);
    EXPECT_EQ(standin::upe::Steps().front(), "write boot_a");
    EXPECT_EQ(standin::upe::Reboot().firmware.bank, 'a');
}

TEST_F(Upe, RefusedUpdatesLeaveEveryFlashFileAsItWas) {
    const FlashFiles before = Files();
    // Each way in which an update is refused, flashed or not.
    {
        SCOPED_TRACE("an image changed after signing");
        fs::copy_file(uf::Path("damaged/image/kernel.img"), host(std::string(kUsb) + "/kernel.img"),
                      fs::copy_options::overwrite_existing);
        ASSERT_EQ(Init(uf::Manifest("damaged/image/product_software_update.dat"), PathList()), UPE_OK);
        EXPECT_EQ(Flash(), UPE_ERR_VALIDATION);
        EXPECT_TRUE(standin::upe::Steps().empty()) << "nothing is written before every image passed";
        EXPECT_EQ(Files(), before);
        uf::Copy("usb", host(kUsb));
    }
    {
        SCOPED_TRACE("the host's validation refuses");
        UPE_CALLBACKS refusing{0, [](const char* partition, const u8*, u32, const u8*) {
                                   return std::string(partition) == "rootfs" ? 1 : 0;
                               },
                               nullptr, nullptr};
        ASSERT_EQ(Init(uf::Manifest("usb/product_software_update.dat"), PathList(), uf::kDevice, uf::kFactoryDate,
                       &refusing),
                  UPE_OK);
        EXPECT_EQ(Flash(), UPE_ERR_VALIDATION);
        EXPECT_EQ(Files(), before);
    }
    for (const char* damaged : {"damaged/signature/product_software_update.dat",
                                "damaged/device/product_software_update.dat"}) {
        SCOPED_TRACE(damaged);
        EXPECT_NE(Init(uf::Manifest(damaged), PathList()), UPE_OK);
        EXPECT_EQ(Flash(), UPE_ERR_MANIFEST);
        EXPECT_EQ(Files(), before);
    }
    ExpectFactoryWhole();
}

TEST_F(Upe, TheHostsAllocatorHoldsTheImagesThatAreWritten) {
    static int live = 0, made = 0;
    live = made = 0;
    UPE_CALLBACKS callbacks{0, upe_validate_digest,
                            [](void** p, u32 size) {
                                *p = std::malloc(size);
                                ++live;
                                ++made;
                                return *p ? 0 : 1;
                            },
                            [](void* p) {
                                --live;
                                std::free(p);
                            }};
    ASSERT_EQ(Init(uf::Manifest("usb/product_software_update.dat"), PathList(), uf::kDevice, uf::kFactoryDate,
                   &callbacks),
              UPE_OK);
    ASSERT_EQ(Flash(), UPE_OK);
    EXPECT_EQ(made, 3);
    EXPECT_EQ(live, 0);
}

TEST_F(Upe, AnArchivesMembersInMemoryAreFlashedLikeFiles) {
    // The members of update.tar as the archive walk lists them.
    const Bytes tar = uf::Read(uf::Path("update.tar"));
    UPE_FILE_LIST list{};
    for (std::size_t at = 0; at + 512 <= tar.size() && tar[at] != 0 && list.count < UPE_MAX_FILES;) {
        const std::string name(reinterpret_cast<const char*>(&tar[at]));
        const u32 size = static_cast<u32>(std::stoul(std::string(reinterpret_cast<const char*>(&tar[at + 124]), 11),
                                                     nullptr, 8));
        UPE_FILE_ENTRY& e = list.entries[list.count++];
        e.kind = UPE_FILE_MEMORY;
        std::snprintf(e.name, sizeof e.name, "update/%s", name.c_str());
        e.data = &tar[at + 512];
        e.size = size;
        at += 512 + (size + 511) / 512 * 512;
    }
    ASSERT_EQ(list.count, 4u);
    ASSERT_EQ(Init(uf::Manifest("usb/product_software_update.dat"), list), UPE_OK);
    ASSERT_EQ(Flash(), UPE_OK);
    const standin::upe::Boot boot = standin::upe::Reboot();
    EXPECT_TRUE(boot.whole);
    EXPECT_EQ(boot.firmware.version, uf::kVersion);

    list.entries[2].size -= 1;  // kernel.img, one byte short
    ASSERT_EQ(Init(uf::Manifest("usb/product_software_update.dat"), list), UPE_OK);
    EXPECT_EQ(Flash(), UPE_ERR_VALIDATION);
}

// Every step and a spread of byte counts: before the switch the old firmware
// boots whole, after it the new one.
TEST_F(Upe, APowerCutAnywhereLeavesAWholeFirmware) {
    const std::uint64_t boot = 65536, kernel = 262144, rootfs = 1049834;
    const std::uint64_t all = boot + kernel + rootfs;
    struct Cut {
        const char* name;
        int step;            // -1: by bytes
        std::uint64_t bytes;
    };
    std::vector<Cut> cuts;
    static const char* kStepNames[] = {"write boot", "verify boot", "write kernel", "verify kernel",
                                       "write rootfs", "verify rootfs", "switch"};
    for (int step = 0; step < 7; ++step) cuts.push_back({kStepNames[step], step, 0});
    for (const std::uint64_t bytes : {std::uint64_t{0}, std::uint64_t{1}, boot - 1, boot, boot + 4096,
                                      boot + kernel, all - 1, all})
        cuts.push_back({"bytes", -1, bytes});

    for (const Cut& cut : cuts) {
        SCOPED_TRACE(std::string(cut.name) + " " + std::to_string(cut.step) + "/" + std::to_string(cut.bytes));
        const FlashFiles before = Files();
        ASSERT_EQ(Init(uf::Manifest("usb/product_software_update.dat"), PathList()), UPE_OK);
        if (cut.step >= 0) standin::upe::CutPowerAtStep(static_cast<unsigned>(cut.step));
        else standin::upe::CutPowerAfterBytes(cut.bytes);
        EXPECT_EQ(Flash(), UPE_ERR_WRITE);
        EXPECT_TRUE(standin::upe::PowerIsOff());
        EXPECT_EQ(Files().at(UPE_BOOT_RECORD), before.at(UPE_BOOT_RECORD));
        ExpectFactoryWhole();
    }

    // With the power on, the same flash goes through; a cut after it changes
    // nothing.
    ASSERT_EQ(Init(uf::Manifest("usb/product_software_update.dat"), PathList()), UPE_OK);
    standin::upe::CutPowerAfterBytes(all + 1);
    ASSERT_EQ(Flash(), UPE_OK);
    const standin::upe::Boot after = standin::upe::Reboot();
    EXPECT_TRUE(after.whole);
    EXPECT_EQ(after.firmware.version, uf::kVersion);
}

TEST(UpeManifest, OnlyTheExactFormIsRead) {
    const Bytes good = update_files::Read(update_files::Path("manifest.txt"));
    ASSERT_FALSE(good.empty());
    const std::string text(good.begin(), good.end());
    standin::upe::Manifest m;
    ASSERT_TRUE(standin::upe::ParseManifest(good.data(), good.size(), m));
    EXPECT_EQ(m.device, update_files::kDevice);
    EXPECT_EQ(m.images.size(), 3u);
    EXPECT_EQ(m.images[2].file, "rootfs.img");
    EXPECT_EQ(m.images[2].size, 1049834u);
    EXPECT_EQ(m.signedLength, text.find("signature "));

    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        const std::size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return t.replace(at, from.size(), to);
    };
    const std::string imageLine = text.substr(text.find("image boot"), text.find('\n', text.find("image boot")) -
                                                                           text.find("image boot") + 1);
    std::string nine;  // with the other two, more images than a manifest may hold
    for (int i = 0; i < 7; ++i) nine += "image p" + std::to_string(i) + imageLine.substr(std::strlen("image boot"));
    const std::pair<const char*, std::string> bad[] = {
        {"other format line", replaced("metanav-update 1", "metanav-update 2")},
        {"no device", replaced("device MNV-BDP1", "device ")},
        {"date out of range", replaced("date 2026-01-01", "date 2026-13-01")},
        {"fields out of order", replaced("device MNV-BDP1\ndate 2026-01-01", "date 2026-01-01\ndevice MNV-BDP1")},
        {"a file above the folder", replaced("boot boot.img", "boot ../boot.img")},
        {"an absolute file", replaced("boot boot.img", "boot /boot.img")},
        {"a partition twice", replaced("image kernel", "image boot")},
        {"size with a leading zero", replaced(" 65536 ", " 065536 ")},
        {"size beyond 32 bits", replaced(" 65536 ", " 4294967296 ")},
        {"digest in upper case", replaced("50671a17", "50671A17")},
        {"bytes after the signature", text + "x"},
        {"no end of line at the end", text.substr(0, text.size() - 1)},
        {"carriage returns", replaced("\n", "\r\n")},
        {"no image", replaced(text.substr(text.find("image "), text.find("signature ") - text.find("image ")), "")},
        {"nine images", replaced(imageLine, nine)},
    };
    for (const auto& [name, t] : bad) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(standin::upe::ParseManifest(reinterpret_cast<const unsigned char*>(t.data()), t.size(), m));
    }
}

}  // namespace
