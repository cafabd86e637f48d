// Where the update is found: the command file on the medium itself, or the
// newest ISO image there, mounted at the image mount directory and unmounted
// (only that) when the task ends; the command file's decryption; the checks
// the flashing service is given.
#include <dirent.h>
#include <gtest/gtest.h>
#include <utime.h>

#include "core/metanav/engine/metanav_types.h"
#include "decoder/bdvd_crypto.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "sys/sys_mount_control.h"
#include "update_rig.h"

namespace update_test {
namespace {

using Lines = std::vector<std::string>;

UpdateAppHandle* H(void* handle) { return static_cast<UpdateAppHandle*>(handle); }

void SetTime(const std::string& path, time_t seconds) {
    utimbuf t{seconds, seconds};
    ASSERT_EQ(utime(path.c_str(), &t), 0) << path;
}

Lines MountCalls() {
    Lines out;
    for (const std::string& c : standin::mounts::Calls())
        if (c.rfind("Mount(", 0) == 0 || c.rfind("Umount", 0) == 0) out.push_back(c);
    return out;
}

class SourcesTest : public ::testing::Test {
protected:
    SourcesTest() { standin::mounts::Reset(); }
    ~SourcesTest() override { standin::mounts::Reset(); }

    // Runs a USB update from `path` to its identity (or its result), declines
    // it and ends the navigator; the course of events.
    Lines RunToAnswer(const char* path) {
        void* h = rig_.Make(Medium(MEDIUM_USB_A, path));
        EXPECT_EQ(UpdateAppStartNav(h), 0);
        EXPECT_TRUE(WaitUntil([&] { return rig_.Course().size() >= 2; }, 60000));
        mountDirSeen_ = H(h)->mountDir;
        (void)UpdateAppCommandHandler(h, ZEBU_COMMAND_ACTIVATE, 1);
        (void)UpdateAppStopNav(h);
        (void)UpdateAppUnInitialize(h);
        return rig_.Course();
    }

    UpdateRig rig_;
    std::string mountDirSeen_;
};

TEST_F(SourcesTest, TheCommandFileOnTheMediumIsUsedWhereItLiesAndTheMediumStaysMounted) {
    rig_.Lay("usb", kUsbPath);
    // An image beside it is not looked at.
    rig_.Lay("disc.iso", std::string(kUsbPath) + "/other.iso");
    const Lines course = RunToAnswer(kUsbPath);
    ASSERT_GE(course.size(), 2u);
    EXPECT_EQ(course[1], UpdateRig::InfoLine(UPDATE_SOURCE_FILE_SYSTEM));
    EXPECT_EQ(mountDirSeen_, kUsbPath);
    EXPECT_EQ(MountCalls(), Lines{});
}

TEST_F(SourcesTest, TheNewestImageIsMountedAndExactlyThatMountIsUndone) {
    rig_.Lay("usb-iso", kUsbPath);
    const std::string dir = rig_.Path(kUsbPath);
    SetTime(dir + "/older.iso", 1000);
    SetTime(dir + "/update.iso", 2000);
    SetTime(dir + "/x.iso.bak", 3000);
    const Lines course = RunToAnswer(kUsbPath);
    ASSERT_GE(course.size(), 2u);
    EXPECT_EQ(course[1], UpdateRig::InfoLine(UPDATE_SOURCE_FILE_SYSTEM));
    EXPECT_EQ(mountDirSeen_, "/mnt/pstor/isoimage");
    EXPECT_EQ(MountCalls(),
              (Lines{"Mount(/mnt/removable/usba/update.iso, /mnt/pstor/isoimage, iso9660, 0x1, null)",
                     "Umount2(/mnt/pstor/isoimage, 0x1)"}));
    EXPECT_TRUE(standin::mounts::Mounts().empty());
}

TEST_F(SourcesTest, AFailedMountOrNoImageIsNotFound) {
    struct Case {
        const char* name;
        bool failMount;
        const char* line;
    };
    const Case cases[] = {
        {"no image", false,
         "UpdateAppCheckAndMountISOImage() could not find an iso file in: /mnt/removable/usba  \n"},
        {"mount refused", true,
         "UpdateAppCheckAndMountISOImage() could not mount iso file: /mnt/removable/usba/update.iso  "
         "error=-1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standin::mounts::Reset();
        rig_.ClearEvents();
        std::filesystem::remove_all(rig_.Path(kUsbPath));
        std::filesystem::create_directories(rig_.Path(kUsbPath));
        if (c.failMount) {
            rig_.Lay("disc.iso", std::string(kUsbPath) + "/update.iso");
            standin::mounts::FailNext(standin::mounts::Call::Mount, EIO);
        }
        LogCapture log;
        void* h = rig_.Make(Medium(MEDIUM_USB_A, kUsbPath));
        ASSERT_EQ(UpdateAppStartNav(h), 0);
        ASSERT_TRUE(rig_.WaitFor(UpdateRig::ResultLine(12000, 0, kFactoryVersion, MEDIUM_USB_A)));
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        EXPECT_TRUE(log.contains("UpdateAppPrepare() Failed to find update files in /mnt/removable/usba\n"));
        (void)UpdateAppStopNav(h);
        (void)UpdateAppUnInitialize(h);
        // Nothing was mounted, so nothing is unmounted.
        for (const std::string& call : MountCalls())
            EXPECT_EQ(call.rfind("Umount", 0), std::string::npos) << call;
    }
}

// Which names are images, which of several is taken, and an image mount
// directory that exists already.
TEST_F(SourcesTest, ImageNamesTimesAndTheMountDirectory) {
    const std::string dir = rig_.Path(kUsbPath);
    auto layOnly = [&](std::initializer_list<std::pair<const char*, time_t>> files) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        for (const auto& [name, time] : files) {
            rig_.Lay("disc.iso", std::string(kUsbPath) + "/" + name);
            SetTime(dir + "/" + name, time);
        }
    };
    auto search = [&]() {
        standin::mounts::Reset();
        char out[256] = {};
        bool mounted = false;
        const i32 r = update::UpdateAppCheckAndMountISOImage(kUsbPath, out, sizeof out, &mounted);
        const Lines calls = MountCalls();
        standin::mounts::Reset();
        if (r != 0) return std::string("none");
        EXPECT_TRUE(mounted);
        EXPECT_STREQ(out, "/mnt/pstor/isoimage");
        return calls.empty() ? std::string("?") : calls[0];
    };
    auto mountOf = [](const char* name) {
        return std::string("Mount(/mnt/removable/usba/") + name +
               ", /mnt/pstor/isoimage, iso9660, 0x1, null)";
    };
    layOnly({{"A.ISO", 100}});
    EXPECT_EQ(search(), mountOf("A.ISO"));
    layOnly({{"b.Iso", 100}});
    EXPECT_EQ(search(), mountOf("b.Iso"));
    layOnly({{"x.iso.bak", 100}, {".iso", 200}});
    EXPECT_EQ(search(), "none");
    layOnly({{"early.iso", 100}, {"late.iso", 300}, {"middle.iso", 200}});
    EXPECT_EQ(search(), mountOf("late.iso"));
    // Equal times: the first the directory lists.
    layOnly({{"one.iso", 500}, {"two.iso", 500}, {"three.iso", 500}});
    std::string first;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d))
            if (first.empty() && std::string(e->d_name).size() > 4 && std::string(e->d_name) != "..")
                first = e->d_name;
        closedir(d);
    }
    EXPECT_EQ(search(), mountOf(first.c_str()));
    // An existing mount directory is used as it is.
    std::filesystem::create_directories(rig_.Path("/mnt/pstor/isoimage"));
    EXPECT_EQ(search(), mountOf(first.c_str()));
    char out[8];
    EXPECT_EQ(update::UpdateAppCheckAndMountISOImage(nullptr, out, sizeof out, nullptr), -3);
}

// The maker's command file decrypts to the manifest it signed; short and
// badly padded files, and no key.
TEST_F(SourcesTest, TheCommandFile) {
    std::string error;
    const std::vector<unsigned char> manifest = update_files::Read(update_files::Path("manifest.txt"));
    ASSERT_FALSE(manifest.empty());
    // The key as the key service hands it over.
    u8 key[16] = {};
    SysKeyService* keys = SysKeyServiceCreate();
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(SysKeyServiceGetUpdateKey(keys, key), 0);
    auto decrypt = [&](const std::string& fixture, u32 kind, std::vector<unsigned char>* out) {
        UpdateAppFileList list{};
        list.count = 1;
        const std::vector<unsigned char> bytes = update_files::Read(update_files::Path(fixture));
        list.entries[0].kind = kind;
        if (kind == UPE_FILE_PATH) {
            rig_.Lay(fixture, "/mnt/removable/usba/product_software_update.dat");
            std::snprintf(list.entries[0].name, sizeof list.entries[0].name, "%s",
                          "/mnt/removable/usba/product_software_update.dat");
        } else {
            std::snprintf(list.entries[0].name, sizeof list.entries[0].name, "product_software_update.dat");
            list.entries[0].data = bytes.data();
            list.entries[0].size = static_cast<u32>(bytes.size());
        }
        u8* buffer = nullptr;
        u32 length = 0;
        u32 allocated = 0;
        const i32 r =
            update::UpdateAppGetDecryptedUpdateCommandFile(key, &buffer, &length, &allocated, &list);
        if (r == 0) {
            out->assign(buffer, buffer + length);
            bdvd_crypto_alloc_free(buffer);
        } else {
            EXPECT_EQ(buffer, nullptr);
            EXPECT_EQ(length, 0u);
        }
        return r;
    };
    for (const u32 kind : {UPE_FILE_PATH, UPE_FILE_MEMORY}) {
        SCOPED_TRACE(kind);
        std::vector<unsigned char> plain;
        EXPECT_EQ(decrypt("usb/product_software_update.dat", kind, &plain), 0);
        EXPECT_EQ(plain, manifest);
        EXPECT_EQ(decrypt("damaged/short.dat", kind, &plain), 101);
        // Inconsistent padding keeps the whole length: the bytes as `openssl enc -d -nopad` gives them.
        const std::string oracle = outside::Run(
            "openssl enc -d -aes-128-cbc -nopad -K " + KeyHex(SYS_KEY_UPDATE_COMMAND) + " -iv " +
            ReadText(update_files::Path("iv.txt")) + " -in " + update_files::Path("damaged/padding.dat"));
        ASSERT_EQ(decrypt("damaged/padding.dat", kind, &plain), 0);
        EXPECT_EQ(std::string(plain.begin(), plain.end()), oracle);
        EXPECT_EQ(plain.size(), update_files::Read(update_files::Path("damaged/padding.dat")).size());
    }
    UpdateAppFileList none{};
    u8* buffer = nullptr;
    u32 length = 0;
    LogCapture log;
    EXPECT_EQ(update::UpdateAppGetDecryptedUpdateCommandFile(key, &buffer, &length, nullptr, &none), 101);
    EXPECT_TRUE(log.contains("Could not find product_software_update.dat\n"));
    SysKeyServiceDestroy(keys);

    // With no key stored the preparation fails with the key service's 13.
    ASSERT_TRUE(standin::keys::RemoveKey(SYS_KEY_UPDATE_COMMAND));
    rig_.Lay("usb", kUsbPath);
    void* h = rig_.Make(Medium(MEDIUM_USB_A, kUsbPath));
    ASSERT_EQ(UpdateAppStartNav(h), 0);
    EXPECT_TRUE(rig_.WaitFor(UpdateRig::ResultLine(999, 0, kFactoryVersion, MEDIUM_USB_A)));
    EXPECT_TRUE(log.contains("UpdateAppPrepare() key retrieval failed\n"));
    (void)UpdateAppStopNav(h);
    (void)UpdateAppUnInitialize(h);
}

// The checks the flashing service is given, over the damaged updates: the
// installed date goes with every course unless rollback is allowed, the
// device name unless it is to be ignored.
TEST_F(SourcesTest, ChecksByRollbackAndDeviceName) {
    struct Case {
        const char* folder;
        int rollback;
        int ignoreDevice;
        u32 result;  // 0: the update's identity came
    };
    const Case cases[] = {
        {"usb", 0, 0, 0},
        {"damaged/older", 0, 0, 13000},
        {"damaged/older", 1, 0, 0},
        {"damaged/device", 0, 0, 18000},
        {"damaged/device", 0, 1, 0},
        {"damaged/signature", 0, 0, 17000},
        {"damaged/signature", 1, 1, 17000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " rollback " + std::to_string(c.rollback) + " ignore " +
                     std::to_string(c.ignoreDevice));
        rig_.ClearEvents();
        std::filesystem::remove_all(rig_.Path(kUsbPath));
        rig_.Lay("usb", kUsbPath);
        rig_.Lay(std::string(c.folder), kUsbPath);
        void* h = rig_.Make(Medium(MEDIUM_USB_A, kUsbPath), nullptr, c.rollback, c.ignoreDevice);
        ASSERT_EQ(UpdateAppStartNav(h), 0);
        ASSERT_TRUE(WaitUntil([&] { return rig_.Course().size() >= 2; }, 60000));
        const std::string second = rig_.Course()[1];
        if (c.result == 0)
            EXPECT_EQ(second.rfind("65/1 ", 0), 0u) << second;
        else
            EXPECT_EQ(second, UpdateRig::ResultLine(c.result, 0, kFactoryVersion, MEDIUM_USB_A));
        (void)UpdateAppStopNav(h);
        (void)UpdateAppUnInitialize(h);
        EXPECT_EQ(UpdateRig::BootVersion(), kFactoryVersion);
    }
}

// A changed image passes the checks but fails validation: nothing is written.
TEST_F(SourcesTest, AChangedImageIsNotFlashed) {
    rig_.Lay("usb", kUsbPath);
    rig_.Lay("damaged/image", kUsbPath);
    void* h = rig_.Make(Medium(MEDIUM_USB_A, kUsbPath));
    ASSERT_EQ(UpdateAppStartNav(h), 0);
    ASSERT_TRUE(rig_.WaitFor(UpdateRig::InfoLine(UPDATE_SOURCE_FILE_SYSTEM)));
    (void)UpdateAppCommandHandler(h, ZEBU_COMMAND_ACTIVATE, 0);
    EXPECT_TRUE(rig_.WaitFor(UpdateRig::ResultLine(3000, 0, kFactoryVersion, MEDIUM_USB_A)));
    (void)UpdateAppStopNav(h);
    (void)UpdateAppUnInitialize(h);
    EXPECT_EQ(UpdateRig::BootVersion(), kFactoryVersion);
    for (const std::string& step : standin::upe::Steps())
        EXPECT_EQ(step.rfind("write", 0), std::string::npos) << step;
}

// The flash writes the images as they are: each partition's digest is the
// image's sha256sum.
TEST_F(SourcesTest, TheFlashedPartitionsAreTheImages) {
    rig_.Lay("usb", kUsbPath);
    void* h = rig_.Make(Medium(MEDIUM_USB_A, kUsbPath));
    ASSERT_EQ(UpdateAppStartNav(h), 0);
    ASSERT_TRUE(rig_.WaitFor(UpdateRig::InfoLine(UPDATE_SOURCE_FILE_SYSTEM)));
    (void)UpdateAppCommandHandler(h, ZEBU_COMMAND_ACTIVATE, 0);
    ASSERT_TRUE(rig_.WaitFor(UpdateRig::ResultLine(0, 0, kUpdateVersion, MEDIUM_USB_A)));
    (void)UpdateAppStopNav(h);
    (void)UpdateAppUnInitialize(h);
    const standin::upe::Boot boot = standin::upe::Reboot();
    ASSERT_TRUE(boot.whole);
    ASSERT_EQ(boot.firmware.partitions.size(), 3u);
    for (const standin::upe::Partition& p : boot.firmware.partitions) {
        const std::string sum = outside::Run("sha256sum " + update_files::Path("usb/" + p.name + ".img"));
        EXPECT_EQ(sum.substr(0, 64), p.sha256) << p.name;
    }
}

}  // namespace
}  // namespace update_test
