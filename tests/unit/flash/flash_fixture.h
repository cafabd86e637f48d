// A fresh platform root for one flash test, removed (and the root reset)
// afterwards, with file helpers for the host side of player paths.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "flash/lk.h"
#include "sys/sys.h"

using Bytes = std::vector<unsigned char>;

class FlashTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/metanav_flash_XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        root_ = made;
        SysSetRootDir(root_.c_str());
    }
    void TearDown() override {
        SysSetRootDir("");
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    std::string host(const std::string& playerPath) const { return root_ + playerPath; }

    static void Write(const std::string& path, const Bytes& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static Bytes Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Writes the bytes to a player file and updates the partition from it.
    int Store(const char* partition, const Bytes& bytes, const char* file = "/mnt/pstor/image.bin") {
        Write(host(file), bytes);
        return LKUpdatePartition(file, partition, 0);
    }
    // The first n bytes of the partition as LKReadPartition gives them; the
    // buffer starts as 0xA5 so that missing zero-filling shows.
    Bytes Load(const char* partition, u32 n, int* result = nullptr) {
        Bytes out(n, 0xA5);
        const int r = LKReadPartition(partition, out.data(), n);
        if (result) *result = r;
        return out;
    }

    std::string root_;
};
