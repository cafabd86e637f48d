// A fresh platform root for one flash test, with file helpers for the host
// side of player paths.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flash/lk.h"
#include "runtime/temp_root.h"

using Bytes = std::vector<unsigned char>;

class FlashTest : public ::testing::Test, protected TempRoot {
protected:
    FlashTest() : TempRoot("flash") {}
    void SetUp() override { ASSERT_TRUE(made()); }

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
};
