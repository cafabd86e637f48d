// A fresh folder in /tmp for one test, made the platform's root directory
// while the object lives, so that the player's fixed paths ("/mnt/pstor",
// "/mnt/cdrom") land there; removed, and the root setting cleared, when it
// goes. A test that keeps a disc or other files beside the player's paths
// puts the root in a subfolder of its own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sys/sys.h"

class TempRoot {
public:
    // `tag` names the folder; `below`, when given, is the root's subfolder.
    explicit TempRoot(const std::string& tag = "test", const std::string& below = "") {
        std::string pattern = "/tmp/metanav_" + tag + "_XXXXXX";
        if (mkdtemp(pattern.data())) dir_ = pattern;
        EXPECT_TRUE(made()) << "no temporary folder for " << tag;
        root_ = below.empty() ? dir_ : dir_ + "/" + below;
        std::error_code ignored;
        if (made() && !below.empty()) std::filesystem::create_directories(root_, ignored);
        SysSetRootDir(root_.c_str());
    }
    ~TempRoot() {
        SysSetRootDir("");
        std::error_code ignored;
        if (made()) std::filesystem::remove_all(dir_, ignored);
    }
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    bool made() const { return !dir_.empty(); }
    // The whole folder, the root and what lies beside it.
    const std::string& dir() const { return dir_; }
    // The platform's root directory.
    const std::string& root() const { return root_; }
    // Where a path of the player ("/mnt/pstor/ps") lies on this machine.
    std::string host(const std::string& playerPath) const { return root_ + playerPath; }

    static std::vector<unsigned char> Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Makes the folders on the way.
    static void Write(const std::string& path, const std::vector<unsigned char>& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

private:
    std::string dir_;
    std::string root_;
};
