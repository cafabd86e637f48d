// A folder tree below a private platform root, so that tests name it with the
// player's own paths ("/mnt/removable/usb/...") and the scanner maps them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "streaming/filereader/scanner.h"
#include "temp_root.h"
#include "util/env.h"

class MediaTree {
public:
    std::string host(const std::string& path) const { return root_.host(path); }
    // Creates an empty file and every folder above it.
    void file(const std::string& path) const {
        std::filesystem::create_directories(std::filesystem::path(host(path)).parent_path());
        std::ofstream(host(path)).put('x');
    }
    void dir(const std::string& path) const { std::filesystem::create_directories(host(path)); }
    // An entry that stat cannot follow.
    void danglingLink(const std::string& path) const {
        std::filesystem::create_directories(std::filesystem::path(host(path)).parent_path());
        std::filesystem::create_symlink(host(path) + ".missing", host(path));
    }

private:
    TempRoot root_{"scan"};
};

// Present while it lives (whatever its value), with the scanner's masks
// recomputed on both ends.
class ScannerSwitch {
public:
    explicit ScannerSwitch(const char* name, const char* value = "") : name_(name) {
        EXPECT_EQ(EnvSet(name, value), 0);
        cds::Scanner::Create();
    }
    ~ScannerSwitch() {
        EXPECT_EQ(EnvUnset(name_), 0);
        cds::Scanner::Create();
    }
    ScannerSwitch(const ScannerSwitch&) = delete;
    ScannerSwitch& operator=(const ScannerSwitch&) = delete;

private:
    const char* name_;
};
