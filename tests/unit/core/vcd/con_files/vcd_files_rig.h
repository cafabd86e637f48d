// The Video CD navigator's disc data read from the virtual drive: the
// fixture discs (with vcd-info and cd-info as oracles), directory discs made
// from their files, and table-of-contents responses served by the drive.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/vcd/pbc/pbc.h"
#include "core/vcd/disc/vcd_con.h"
#include "drive/drive_control.h"
#include "recorders/log_capture.h"
#include "oracles/outside_programs.h"
#include "unit/platform/drive/drive_fixture.h"

namespace vcd_files_test {

namespace fs = std::filesystem;

inline std::string Fixture(const std::string& name) { return std::string(METANAV_FIXTURES_DIR) + "/" + name; }

inline u8 Bcd(u32 v) { return static_cast<u8>((v / 10) << 4 | (v % 10)); }

// The drive test's started handle as the navigator's drive, the disc data
// cleared as the task clears it, and the two buffers the task makes.
class VcdFilesTest : public drive_test::DriveTest {
protected:
    void SetUp() override {
        DriveTest::SetUp();
        ClearDiscData();
        lot_.assign(vcd::kLotBytes, 0);
        psd_.assign(vcd::kPsdBytes, 0);
        vcd::g_lot_addr = lot_.data();
        vcd::g_psd_addr = psd_.data();
        vcd::tLoader = h_;
    }
    void TearDown() override {
        vcd::g_lot_addr = nullptr;
        vcd::g_psd_addr = nullptr;
        vcd::tLoader = nullptr;
        ClearDiscData();
        DriveTest::TearDown();
    }
    static void ClearDiscData() {
        std::memset(vcd::g_info_vcd, 0, sizeof vcd::g_info_vcd);
        std::memset(vcd::g_entry_vcd, 0, sizeof vcd::g_entry_vcd);
        std::memset(&vcd::g_tracks_svd, 0, sizeof vcd::g_tracks_svd);
        std::memset(vcd::g_toc_info, 0, sizeof vcd::g_toc_info);
        vcd::g_psd_read = 0;
        vcd::g_vcd_ver = 0;
        vcd::VERSION_FLG = 1;
        vcd::cd_max_tno = 0;
        vcd::cd_max_tno_cdda = 0;
        vcd::g_track_last = 0;
        vcd::g_max_time = 0;
    }
    void Insert(const std::string& path) { ASSERT_EQ(DriveInsertDisc(path.c_str()), DRIVE_OK) << path; }

    // A directory disc beside the root holding the fixture's descriptor
    // directories `from` under the names `to`; the fixture is taken out.
    fs::path TreeFrom(const std::string& cue, const std::vector<std::pair<std::string, std::string>>& dirs) {
        const fs::path tree = dir_ / "tree";
        fs::remove_all(tree);
        fs::create_directories(tree);
        Insert(Fixture(cue));
        for (const auto& [from, to] : dirs) fs::copy(mount() / from, tree / to, fs::copy_options::recursive);
        EXPECT_EQ(DriveEject(), DRIVE_OK);
        return tree;
    }

    std::vector<u8> lot_, psd_;
};

// Writes big-endian values into a file of a directory disc.
inline void PatchBe(const fs::path& file, u32 offset, u32 value, u32 bytes) {
    std::string s = drive_test::ReadFile(file);
    ASSERT_GE(s.size(), offset + bytes) << file;
    for (u32 i = 0; i < bytes; ++i) s[offset + i] = static_cast<char>(value >> (8 * (bytes - 1 - i)));
    drive_test::WriteFile(file, s);
}

// A full-TOC descriptor: session, CONTROL, POINT and P time (binary).
struct Descriptor {
    u8 session, control, point, pmin, psec, pframe;
};

// A full-TOC response with these descriptors; `lengthExtra` is added to its
// data length field.
inline std::vector<u8> TocResponse(const std::vector<Descriptor>& ds, u8 firstSession = 1, u8 lastSession = 1,
                                   int lengthExtra = 0) {
    std::vector<u8> r(4);
    for (const Descriptor& d : ds) {
        const u8 bytes[11] = {
            d.session, static_cast<u8>(0x10 | d.control), 0, d.point, 0, 0, 0, 0, d.pmin, d.psec, d.pframe};
        r.insert(r.end(), bytes, bytes + 11);
    }
    const u32 dataLength = static_cast<u32>(static_cast<int>(r.size()) - 2 + lengthExtra);
    r[0] = static_cast<u8>(dataLength >> 8);
    r[1] = static_cast<u8>(dataLength);
    r[2] = firstSession;
    r[3] = lastSession;
    return r;
}

inline constexpr u8 kData = 4;   // CONTROL of a data track
inline constexpr u8 kAudio = 0;  // CONTROL of an audio track

// Session `session` of tracks first..last of the CONTROLs given, 5 s each
// from `startMin`:00:00, the lead-out after the last.
inline std::vector<Descriptor> Session(u8 session, u8 first, const std::vector<u8>& controls,
                                       u8 startMin = 0) {
    const u8 last = static_cast<u8>(first + controls.size() - 1);
    std::vector<Descriptor> ds = {
        {session, kData, 0xA0, first, 0x20, 0},
        {session, controls.back(), 0xA1, last, 0, 0},
        {session, kData, 0xA2, startMin, static_cast<u8>(2 + 5 * controls.size()), 0},
    };
    for (u8 i = 0; i < controls.size(); ++i)
        ds.push_back(
            {session, controls[i], static_cast<u8>(first + i), startMin, static_cast<u8>(2 + 5 * i), 0});
    return ds;
}

}  // namespace vcd_files_test
