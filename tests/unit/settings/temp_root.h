// A fresh platform root directory for one test, removed (and the root reset)
// afterwards, with helpers for the database file below it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kdb/kdb.h"
#include "sys/sys.h"

class TempRoot {
public:
    TempRoot() {
        char pattern[] = "/tmp/metanav_settings_XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        dir_ = made ? made : "";
        SysSetRootDir(dir_.c_str());
    }
    ~TempRoot() {
        SysSetRootDir("");
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    std::string host(const std::string& playerPath) const { return dir_ + playerPath; }
    std::string db() const { return host(KDB_DATABASE_PATH); }

    static std::vector<unsigned char> Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Write(const std::string& path, const std::vector<unsigned char>& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Files next to the database whose names start with "keys.db.bad.".
    std::vector<std::string> asideFiles() const {
        std::vector<std::string> names;
        const auto dir = std::filesystem::path(db()).parent_path();
        if (!std::filesystem::exists(dir)) return names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("keys.db.bad.", 0) == 0) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Makes the next database write fail: the temporary file's place is taken by a directory.
    void blockWrites() const { std::filesystem::create_directories(db() + ".tmp"); }
    void unblockWrites() const { std::filesystem::remove(db() + ".tmp"); }

private:
    std::string dir_;
};
