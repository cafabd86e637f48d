// A medium object on the virtual drive, in a platform root of its own, with
// the media library's scanner created: enough to run format detection on
// discs and USB folders without the engine's tasks.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>

#include "core/metanav/medium/medium.h"
#include "core/metanav/engine/metanav.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "recorders/os_leak_check.h"
#include "streaming/filereader/scanner.h"
#include "sys/sys.h"
#include "runtime/temp_root.h"
#include "util/env.h"

namespace detect_test {

namespace fs = std::filesystem;

inline const char* const kSwitches[] = {
    "disable_bd_r_media",    "disable_bd_re_media",   "disable_vrm_playback", "disable_avchd_playback",
    "disable_bdav_playback", "disable_svcd_playback", "disable_vcd_playback",
};

inline void WriteFile(const fs::path& p, const std::string& bytes = "x") {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Files (names ending in '/' are empty directories) below `top`.
inline void MakeTree(const fs::path& top, std::initializer_list<const char*> entries) {
    fs::create_directories(top);
    for (const char* e : entries) {
        const std::string name = e;
        if (name.back() == '/')
            fs::create_directories(top / name);
        else
            WriteFile(top / name);
    }
}

// A BDMV structure below `top`, with or without AUXDATA.
inline void MakeBdmv(const fs::path& top, bool auxdata) {
    MakeTree(top, {"BDMV/index.bdmv", "BDMV/MovieObject.bdmv", "BDMV/PLAYLIST/00000.mpls",
                   "BDMV/CLIPINF/00000.clpi", "BDMV/STREAM/00000.m2ts"});
    if (auxdata) MakeTree(top, {"BDMV/AUXDATA/sound.bdmv"});
}

inline std::string Fixture(const char* name) { return std::string(METANAV_FIXTURES_DIR) + "/" + name; }

class DetectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.made());
        DriveReset();
        DriveSetTimings(0, 0, 0);
        for (const char* s : kSwitches) (void)EnvUnset(s);
        cds::Scanner::Create();
        nav_ = new cMetaNav;
        medium_ = new cMedium;
        ASSERT_NE(medium_, nullptr);
        medium_->owner = nav_;
        drive_ = LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0);
        ASSERT_NE(drive_, nullptr);
        ASSERT_EQ(LoaderStart(drive_), LOADER_SUCCESS);
        nav_->m_hLoader = drive_;
        SetPath(MEDIUM_DISC, "/mnt/cdrom");
        leaks_.emplace();  // detection leaves no allocation or open file behind
    }
    void TearDown() override {
        if (leaks_) leaks_->expectNothingLeft();
        delete medium_;
        nav_->m_hLoader = nullptr;  // the engine object would stop and destroy the handle itself
        delete nav_;
        if (drive_) LoaderDestroy(drive_);
        cds::Scanner::Destroy();
        for (const char* s : kSwitches) (void)EnvUnset(s);
        DriveReset();
    }

    void SetPath(ZEBU_MEDIUM_TYPE m, const char* path) {
        std::memset(medium_->records[m].path, 0, sizeof medium_->records[m].path);
        std::strncpy(medium_->records[m].path, path, sizeof medium_->records[m].path - 1);
    }
    static void Switch(const char* name) { ASSERT_EQ(EnvSet(name, "1"), 0); }

    // Inserts `path` as a disc (mediaType 0: the drive's choice) and detects.
    u32 DetectDisc(const std::string& path, u32 mediaType = 0, u32 layers = 0) {
        DRIVE_DISC_OPTIONS o{};
        o.mediaType = mediaType;
        o.layers = layers;
        EXPECT_EQ(DriveInsertDiscWith(path.c_str(), &o), DRIVE_OK) << path;
        medium_->records[MEDIUM_DISC].format = 0x12345678;
        EXPECT_EQ(medium_->DetectMediaFormat(MEDIUM_DISC), 0);
        return medium_->records[MEDIUM_DISC].format;
    }
    // A disc made of a tree below the test's directory.
    fs::path Tree(const char* name) { return dir_ / "discs" / name; }

    // A USB folder of slot 1 below the platform root.
    fs::path Usb() { return root_ / "mnt/removable/usba1"; }
    u32 DetectUsb() {
        fs::create_directories(Usb());
        SetPath(MEDIUM_USB_A, "/mnt/removable/usba1");
        medium_->records[MEDIUM_USB_A].format = 0x12345678;
        EXPECT_EQ(medium_->DetectMediaFormat(MEDIUM_USB_A), 0);
        return medium_->records[MEDIUM_USB_A].format;
    }

    DRIVE_INFO info() const {
        DRIVE_INFO i{};
        DriveGetInfo(&i);
        return i;
    }

    TempRoot temp_{"detect", "root"};  // the disc trees beside the root
    const fs::path dir_{temp_.dir()}, root_{temp_.root()};
    cMetaNav* nav_ = nullptr;
    cMedium* medium_ = nullptr;
    LOADER_HANDLE drive_ = nullptr;
    std::optional<OsLeakCheck> leaks_;
};

}  // namespace detect_test
