// What the runtime-service tests share: a generated disc in the stand-in
// drive with its index, playlist and sound databases loaded as a disc
// insertion loads them; sound images in the sound.bdmv layout; the
// presentation engine the services get from the module manager (a double,
// rt_pe_double_impl.h); and sox's reading of raw samples.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/bdrom/indexdb/indexdb.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/sounddb/sounddb.h"
#include "drive/drive_control.h"
#include "oracles/outside_programs.h"
#include "sys/sys.h"
#include "runtime/temp_root.h"

// The engine ModMgrGetPEHandle answers in these tests (null: none).
extern std::atomic<void*> g_rtPe;

namespace rtfix {

using Bytes = std::vector<u8>;

inline std::string FixturePath(const std::string& tree) {
    return std::string(METANAV_FIXTURES_DIR) + "/bdmv/" + tree;
}

// A generated disc inserted and its databases loaded; all undone at the end.
class LoadedDisc {
public:
    explicit LoadedDisc(const std::string& tree) {
        EXPECT_EQ(DriveInsertDisc(FixturePath(tree).c_str()), DRIVE_OK) << tree;
        EXPECT_EQ(IndexCreate(), 0);
        EXPECT_EQ(MPLSCreate(), 0);
        EXPECT_EQ(SOUNDDBCreate(), 0);
        EXPECT_EQ(IndexLoad("/mnt/cdrom/BDMV/index.bdmv", "/mnt/cdrom/BDMV/BACKUP/index.bdmv"), 0);
        soundLoaded_ = SOUNDDBLoad() == 0;
    }
    ~LoadedDisc() {
        EXPECT_EQ(SOUNDDBDelete(), 0);
        EXPECT_EQ(MPLSDelete(), 0);
        EXPECT_EQ(IndexDelete(), 0);
        EXPECT_EQ(DriveEject(), DRIVE_OK);
    }
    bool soundLoaded() const { return soundLoaded_; }

private:
    TempRoot root_{"bdj_rt"};
    bool soundLoaded_ = false;
};

// One sound of an image: channel configuration (1 mono, 3 stereo) and its
// sample bytes.
struct Sound {
    u8 configuration = 3;
    u32 bytes = 0;
    u8 seed = 0;  // sample byte i is seed + i * 7 + i / 251
};

inline u8 SampleByte(const Sound& s, u32 i) { return static_cast<u8>(s.seed + i * 7 + i / 251); }

inline Bytes Samples(const Sound& s) {
    Bytes b(s.bytes);
    for (u32 i = 0; i < s.bytes; ++i) b[i] = SampleByte(s, i);
    return b;
}

inline void Put32(Bytes& b, u32 v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<u8>(v >> shift));
}

// An image in the sound.bdmv layout, version "0200" unless given.
inline Bytes SoundImage(const std::vector<Sound>& sounds, const std::string& version = "0200") {
    const std::string head = "BCLK" + version;
    Bytes b(head.begin(), head.end());
    const u32 dataStart = static_cast<u32>(46 + 10 * sounds.size() + 2);
    Put32(b, dataStart);
    Put32(b, 0);
    b.resize(40, 0);
    Put32(b, static_cast<u32>(2 + 10 * sounds.size()));
    b.push_back(0);
    b.push_back(static_cast<u8>(sounds.size()));
    u32 start = 0;
    for (const Sound& s : sounds) {
        b.push_back(static_cast<u8>(s.configuration << 4 | 1));
        b.push_back(0x40);
        Put32(b, start);
        Put32(b, s.bytes);
        start += s.bytes;
    }
    b.resize(dataStart, 0);
    for (const Sound& s : sounds) {
        const Bytes samples = Samples(s);
        b.insert(b.end(), samples.begin(), samples.end());
    }
    return b;
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// The length in seconds sox gives raw 16-bit big-endian 48 kHz samples of
// `channels` channels; NaN (with the test failed, naming the package) when
// sox does not run.
inline double SoxSeconds(const Bytes& samples, int channels) {
    char path[] = "/tmp/metanav_rt_raw_XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    if (fd < 0) return NAN;
    close(fd);
    WriteFile(path, samples);
    int status = -1;
    const std::string out = outside::Run("sox -t raw -r 48000 -b 16 -e signed -B -c " + std::to_string(channels) +
                                             " " + path + " -n stat 2>&1",
                                         &status);
    std::remove(path);
    EXPECT_EQ(status, 0) << outside::Missing("sox") << "\n" << out;
    const auto at = out.find("Length (seconds):");
    EXPECT_NE(at, std::string::npos) << out;
    if (status != 0 || at == std::string::npos) return NAN;
    return std::strtod(out.c_str() + at + 17, nullptr);
}

}  // namespace rtfix
