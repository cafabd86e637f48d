// Small discs made by the tests themselves, and a fixture that gives each test
// its own platform root and a started drive handle.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "drive/drive_control.h"
#include "drive/loader.h"
#include "os/os.h"
#include "oracles/outside_programs.h"
#include "sys/sys.h"
#include "runtime/temp_root.h"

namespace drive_test {

namespace fs = std::filesystem;

inline fs::path MakeTempDir(const char* tag) {
    std::string templ = (fs::temp_directory_path() / (std::string("metanav-") + tag + "-XXXXXX")).string();
    char* made = mkdtemp(templ.data());
    return made ? fs::path(made) : fs::path();
}

inline void WriteFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Deterministic bytes that differ from sector to sector.
inline std::string Pattern(size_t n, u32 seed) {
    std::string s(n, '\0');
    u32 x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s[i] = static_cast<char>(x >> 16);
    }
    return s;
}

// CD-DA: `sectors` of 16-bit stereo sine at `hz`.
inline std::string SineSectors(u32 sectors, double hz) {
    std::string s;
    s.reserve(static_cast<size_t>(sectors) * 2352);
    for (u32 i = 0; i < sectors * 588u; ++i) {
        const auto v = static_cast<int16_t>(8000 * std::sin(2 * M_PI * hz * i / 44100.0));
        for (int c = 0; c < 2; ++c) {
            s += static_cast<char>(v & 0xFF);
            s += static_cast<char>((v >> 8) & 0xFF);
        }
    }
    return s;
}

inline u8 ToBcd(u32 v) { return static_cast<u8>((v / 10) << 4 | (v % 10)); }

// A raw Mode 2 sector at `lba`: sync, header, sub-header (submode), user
// data from `seed`, zeros for EDC/ECC.
inline std::string Mode2Sector(u32 lba, u8 submode, u32 seed) {
    std::string s(2352, '\0');
    for (int i = 1; i < 11; ++i) s[i] = '\xFF';
    const u32 f = lba + 150;
    s[12] = static_cast<char>(ToBcd(f / 4500));
    s[13] = static_cast<char>(ToBcd(f / 75 % 60));
    s[14] = static_cast<char>(ToBcd(f % 75));
    s[15] = 2;
    const char sub[4] = {1, 0, static_cast<char>(submode), 0};
    for (int k = 0; k < 2; ++k) std::copy(sub, sub + 4, s.begin() + 16 + 4 * k);
    const size_t user = (submode & 0x20) ? 2324 : 2048;
    const std::string data = Pattern(user, seed);
    std::copy(data.begin(), data.end(), s.begin() + 24);
    return s;
}

// Makes an image of `tree` with genisoimage (UDF bridge when udf) or xorriso;
// empty when it did, else why not.
inline std::string MakeImage(const fs::path& tree, const fs::path& image, const std::string& label, bool udf) {
    const std::string tool = udf ? "genisoimage" : "xorriso";
    if (std::string missing = outside::Missing(tool); !missing.empty()) return missing;
    const std::string cmd = udf ? "genisoimage -quiet -udf -V '" + label + "' -o '" + image.string() + "' '" +
                                      tree.string() + "' 2>&1"
                                : "xorriso -as mkisofs -quiet -V '" + label + "' -o '" + image.string() +
                                      "' '" + tree.string() + "' 2>&1";
    int status = 0;
    const std::string said = outside::Run(cmd, &status);
    if (status != 0 || !fs::exists(image)) return tool + " could not make " + image.string() + ": " + said;
    return "";
}

// Every regular file below `tree`, by relative path.
inline std::map<std::string, std::string> FilesOf(const fs::path& tree) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(tree)) {
        if (e.is_regular_file())
            files[e.path().lexically_relative(tree).generic_string()] = ReadFile(e.path());
    }
    return files;
}

// A fresh platform root and a started handle per test; the drive's tray and
// spin-up take no time unless a test sets timings.
class DriveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.made());
        DriveReset();
        DriveSetTimings(0, 0, 0);
        h_ = LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0);
        ASSERT_NE(h_, nullptr);
        ASSERT_EQ(LoaderStart(h_), LOADER_SUCCESS);
    }
    void TearDown() override {
        if (h_) LoaderDestroy(h_);
        DriveReset();
    }
    fs::path mount() const { return root_ / "mnt/cdrom"; }
    DRIVE_INFO info() const {
        DRIVE_INFO i{};
        DriveGetInfo(&i);
        return i;
    }
    std::string readSectors(u32 sector, u32 count, int* result = nullptr) const {
        std::string out(static_cast<size_t>(count) * 2048, '\0');
        const int r = LoaderSectorRead(h_, sector, out.data(), count);
        if (result) *result = r;
        return out;
    }

    TempRoot temp_{"drive", "root"};  // the discs beside the root
    const fs::path dir_{temp_.dir()}, root_{temp_.root()};
    LOADER_HANDLE h_ = nullptr;
};

}  // namespace drive_test
