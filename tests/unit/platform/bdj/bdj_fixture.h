// What the BD-J module stand-in's tests share: a platform root holding the
// object files of a disc, and the module reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bdj/bdj.h"
#include "bdj/bdj_control.h"
#include "recorders/os_leak_check.h"
#include "runtime/temp_root.h"

inline std::string ObjectPath(const std::string& name) { return "/mnt/cdrom/BDMV/BDJO/" + name + ".bdjo"; }

// A temporary folder that, unlike TempRoot, leaves the platform root alone.
class Folder {
public:
    explicit Folder(const char* tag) {
        std::string pattern = std::string("/tmp/metanav_") + tag + "_XXXXXX";
        if (mkdtemp(pattern.data())) dir_ = pattern;
        EXPECT_FALSE(dir_.empty());
    }
    ~Folder() {
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    const std::string& dir() const { return dir_; }
    std::string Write(const std::string& file, const std::string& text) const {
        const std::string path = dir_ + "/" + file;
        std::ofstream(path) << text;
        return path;
    }

private:
    std::string dir_;
};

class BdjStandin : public ::testing::Test {
protected:
    void SetUp() override {
        standin::bdj::Reset();
        Make(ObjectPath("00001"));
        Make(ObjectPath("00002"));
    }
    void TearDown() override { standin::bdj::Reset(); }

    void Make(const std::string& playerPath) {
        std::filesystem::create_directories(std::filesystem::path(root_.host(playerPath)).parent_path());
        std::ofstream(root_.host(playerPath)) << "BDJO0200";
    }
    // Opens the module with `callback` registered.
    void Open(BDJ_CALLBACK callback = nullptr) {
        ASSERT_EQ(BDJ_OpenBDJModule(&handle_, BDJ_MOD_THREAD_PRIORITY_LEVEL, nullptr), 0);
        ASSERT_EQ(BDJ_SetBDJCallback(handle_, callback), 0);
    }
    static std::vector<standin::bdj::Step> Script(const std::string& text) {
        std::vector<standin::bdj::Step> steps;
        std::string error;
        EXPECT_TRUE(standin::bdj::ParseScript(text, steps, error)) << error;
        return steps;
    }

    OsLeakCheck leaks_;
    TempRoot root_{"bdj_standin"};
    BDJ_HANDLE handle_ = BDJ_NO_HANDLE;
};
