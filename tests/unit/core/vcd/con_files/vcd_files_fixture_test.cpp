// The vcdimager fixtures through the drive: every field the navigator keeps
// from their disc files against vcd-info's reading of the same image, and
// their tables of contents against cd-info's.
#include <cstdio>
#include <map>
#include <sstream>

#include "oracles/cd_info_oracle.h"
#include "vcd_files_rig.h"

namespace vcd_files_test {
namespace {

// Serves two lists: for ENTRIES the first field is the track number vcd-info prints, for
// TRACKS.SVD it is the index in brackets. The numbers are decimal as printed, so a comparison with
// disc bytes goes through Bcd.
struct VcdInfoEntry {
    u32 track, m, s, f;
};

// What vcd-info -B says of the disc files (the extended PSD set aside).
struct VcdInfo {
    // A line that vcd-info does not print leaves its field at zero, so a reading that matched
    // nothing looks like an empty disc. The caller guards against that with its checks on entries
    // and lot.
    u32 version = 0, profile = 0, psdSize = 0, maxLid = 0, segments = 0, multiplier = 0;
    u32 firstSegment[3] = {};
    std::vector<VcdInfoEntry> entries;
    std::map<u32, u32> lot;                // list ID -> the LOT's word
    std::vector<VcdInfoEntry> trackTimes;  // TRACKS.SVD: index, M, S, F
};

// Runs vcd-info once and tries each output line against the patterns below; a pattern counts when
// sscanf converts as many values as it names. The text goes into the failure message if the
// program ends with an error.
VcdInfo ReadVcdInfo(const std::string& cue) {
    VcdInfo o;
    int status = 0;
    const std::string out =
        outside::Run("vcd-info --no-banner -B --no-ext-psd -i '" + cue + "' 2>/dev/null", &status);
    EXPECT_EQ(status, 0) << out;
    std::istringstream in(out);
    std::string line, section;
    while (std::getline(in, line)) {
        u32 a = 0, b = 0, c = 0, d = 0, e = 0;
        // Remembers the heading of the disc file being listed. The version and profile patterns
        // count under INFO and the track times under TRACKS.SVD, so a similar line in another
        // file's listing cannot overwrite them.
        if (line.find("/INFO.") != std::string::npos || line.find("/ENTRIES.") != std::string::npos ||
            line.find("/TRACKS.SVD") != std::string::npos)
            section = line;
        const bool info = section.find("/INFO.") != std::string::npos;
        if (info && std::sscanf(line.c_str(), " version: 0x%x", &a) == 1) o.version = a;
        if (info && std::sscanf(line.c_str(), " system profile tag: 0x%x", &a) == 1) o.profile = a;
        if (std::sscanf(line.c_str(), " psd size: %u", &a) == 1) o.psdSize = a;
        if (std::sscanf(line.c_str(), " maximum lid: %u", &a) == 1) o.maxLid = a;
        if (std::sscanf(line.c_str(), " number of segments: %u", &a) == 1) o.segments = a;
        if (std::sscanf(line.c_str(), " offset multiplier: 0x%x", &a) == 1) o.multiplier = a;
        if (std::sscanf(line.c_str(), " first segment addr: %u:%u:%u", &a, &b, &c) == 3) {
            o.firstSegment[0] = a;
            o.firstSegment[1] = b;
            o.firstSegment[2] = c;
        }
        // The starred conversions are skipped and not counted, which leaves five: entry index,
        // track, M, S and F. The index in e is dropped, since the entries are kept in the order
        // printed.
        if (std::sscanf(line.c_str(), " ENTRY[%u]: track# %u (SEQUENCE[%*u]), LSN %*u (MSF %u:%u:%u)", &e, &a,
                        &b, &c, &d) == 5)
            o.entries.push_back({a, b, c, d});
        // The decimal offset is skipped and the hexadecimal number in parentheses kept, as that is
        // the value compared with the word in the LOT buffer.
        if (std::sscanf(line.c_str(), " LID[%u]: offset = %*u (0x%x)", &a, &b) == 2) o.lot[a] = b;
        if (section.find("TRACKS.SVD") != std::string::npos &&
            std::sscanf(line.c_str(), " track[%u]: %u:%u:%u", &e, &a, &b, &c) == 4)
            o.trackTimes.push_back({e, a, b, c});
    }
    return o;
}

struct FixtureCase {
    const char* cue;
    u32 type;
    u8 flag;
    const char* dir;
};

// Each image is read twice, first by vcd-info from the cue sheet and then by the navigator through
// the drive, and the two readings are compared field by field. A missing vcd-info fails the test
// and names the package to install.
TEST_F(VcdFilesTest, TheFixturesDiscFilesAgreeWithVcdInfo) {
    ASSERT_EQ(outside::Missing("vcd-info"), "") << outside::Install("vcdimager");
    for (const FixtureCase& c : {FixtureCase{"vcd.cue", vcd::VCD_TYPE_VCD, 1, "vcd/psd.vcd"},
                                 FixtureCase{"svcd.cue", vcd::VCD_TYPE_SVCD, 2, "svcd/psd.svd"}}) {
        SCOPED_TRACE(c.cue);
        // Without this, values left by the first image could stand in for something the second
        // load did not store.
        ClearDiscData();
        const VcdInfo o = ReadVcdInfo(Fixture(c.cue));
        // The loops below run over what vcd-info gave, so an empty reading would compare nothing
        // and still pass.
        ASSERT_FALSE(o.entries.empty());
        ASSERT_FALSE(o.lot.empty());
        Insert(Fixture(c.cue));
        ASSERT_EQ(vcd::get_vcd_info(), 1);
        EXPECT_EQ(vcd::g_vcd_ver, c.type);
        EXPECT_EQ(vcd::VERSION_FLG, c.flag);
        // The version word holds the version in its high byte and the profile in its low byte:
        // version 2 with profile 0 gives 0x0200.
        EXPECT_EQ(vcd::info_version(), o.version << 8 | o.profile);
        EXPECT_EQ(vcd::info_psd_size(), o.psdSize);
        EXPECT_EQ(vcd::info_max_list_id(), o.maxLid);
        EXPECT_EQ(vcd::info_max_segment(), o.segments);
        EXPECT_EQ(vcd::info_offset_multiplier(), o.multiplier);
        // The image keeps the address as the disc's BCD bytes, while vcd-info prints decimal.
        for (u32 i = 0; i < 3; ++i)
            EXPECT_EQ(vcd::g_info_vcd[vcd::INFO_FIRST_SEGMENT + i], Bcd(o.firstSegment[i])) << i;

        ASSERT_EQ(vcd::entry_count(), o.entries.size());
        // Entry numbers start at 1, the vector at 0. The first number past the count must give a
        // null record, which is checked after the loop.
        for (u16 n = 1; n <= o.entries.size(); ++n) {
            const VcdInfoEntry& want = o.entries[n - 1u];
            const u8* got = vcd::entry_record(n);
            ASSERT_NE(got, nullptr) << n;
            // vcd-info counts the MPEG tracks from 1; the disc's track 1 is the file system.
            EXPECT_EQ(got[0], Bcd(want.track + 1)) << n;
            EXPECT_EQ(got[1], Bcd(want.m)) << n;
            EXPECT_EQ(got[2], Bcd(want.s)) << n;
            EXPECT_EQ(got[3], Bcd(want.f)) << n;
        }
        EXPECT_EQ(vcd::entry_record(static_cast<u16>(o.entries.size() + 1)), nullptr);

        // Each list ID's word in host order, at the entry vcd-info reads it from.
        for (const auto& [lid, word] : o.lot) {
            // A list ID's word takes two bytes, so list 3 is at byte 6 of the buffer. The copy
            // through memcpy reads it from a byte buffer without alignment concerns.
            u16 got = 0;
            std::memcpy(&got, vcd::g_lot_addr + 2 * lid, sizeof got);
            EXPECT_EQ(got, word) << lid;
        }
        EXPECT_EQ(vcd::g_psd_read.load(), o.psdSize);
        const std::string psd = drive_test::ReadFile(mount() / c.dir);
        // The sizes have to agree before memcmp, which reads psd.size() bytes from both sides.
        ASSERT_EQ(psd.size(), o.psdSize);
        EXPECT_EQ(std::memcmp(vcd::g_psd_addr, psd.data(), psd.size()), 0);

        // Where vcd-info listed no TRACKS.SVD times, the count has to be 0 and the loop has
        // nothing to compare.
        EXPECT_EQ(vcd::g_tracks_svd.count, o.trackTimes.size());
        for (u32 t = 0; t < o.trackTimes.size(); ++t) {
            EXPECT_EQ(vcd::g_tracks_svd.times[t][0], Bcd(o.trackTimes[t].m)) << t;
            EXPECT_EQ(vcd::g_tracks_svd.times[t][1], Bcd(o.trackTimes[t].s)) << t;
            EXPECT_EQ(vcd::g_tracks_svd.times[t][2], Bcd(o.trackTimes[t].f)) << t;
        }
        EXPECT_EQ(vcd::check_karifo(), 0xFF) << "no karaoke sector";
        EXPECT_EQ(vcd::s_msf[0], 0x00);
        EXPECT_EQ(vcd::s_msf[1], 0x03);
        ASSERT_EQ(DriveEject(), DRIVE_OK);
    }
}

// cd-info opens the BIN named as the sheet, whatever its FILE line says.
std::string ForCdInfo(const fs::path& dir, const std::string& name) {
    const fs::path d = dir / "cd-info";
    fs::create_directories(d);
    // The sheet is copied afresh, but the image is linked once, because create_symlink fails on a
    // name that exists. The link spares a copy of the whole image.
    fs::copy_file(Fixture(name + ".cue"), d / (name + ".cue"), fs::copy_options::overwrite_existing);
    if (!fs::exists(d / (name + ".bin"))) fs::create_symlink(Fixture(name + ".bin"), d / (name + ".bin"));
    return (d / (name + ".cue")).string();
}

// Rows 0 to 2 of g_toc_info hold points A0, A1 and A2, and track n is in row 2 + n, so track 1 is
// in row 3. cd-info numbers the lead-out 170, which is looked up as point A2.
void ExpectTrackAsCdInfo(const cd_info::Track& t) {
    const u8* e = t.number == 170 ? vcd::g_toc_info[2] : vcd::g_toc_info[2 + t.number];
    EXPECT_EQ(e[1], t.number == 170 ? 0xA2 : Bcd(t.number));
    EXPECT_EQ(e[2], Bcd(t.m));
    EXPECT_EQ(e[3], Bcd(t.s));
    EXPECT_EQ(e[4], Bcd(t.f));
    if (t.number != 170) {
        // Bit 2 of the CONTROL half of byte 0 marks a data track. The lead-out is left out of this
        // check.
        EXPECT_EQ((e[0] & 4) != 0, t.type != "audio") << t.type;
    }
}

TEST_F(VcdFilesTest, TheFixturesTocAgreesWithCdInfo) {
    ASSERT_EQ(outside::Missing("cd-info"), "");
    for (const char* name : {"vcd", "svcd"}) {
        SCOPED_TRACE(name);
        ClearDiscData();
        const cd_info::Disc o = cd_info::Read(ForCdInfo(dir_, name));
        // Needed for the indexing below: the last element is the lead-out and the one before it
        // the last real track.
        ASSERT_GE(o.tracks.size(), 3u);
        Insert(Fixture(std::string(name) + ".cue"));
        ASSERT_EQ(vcd::load_cd_toc(), 0);
        for (const cd_info::Track& t : o.tracks) {
            SCOPED_TRACE(t.number);
            ExpectTrackAsCdInfo(t);
        }
        const cd_info::Track& leadOut = o.tracks.back();
        const u32 last = o.tracks[o.tracks.size() - 2].number;
        // The lead-out time is packed as BCD bytes, minutes highest: 00:17:00 is 0x001700.
        EXPECT_EQ(vcd::g_max_time, u32(Bcd(leadOut.m)) << 16 | u32(Bcd(leadOut.s)) << 8 | Bcd(leadOut.f));
        EXPECT_EQ(vcd::cd_max_tno, last);
        EXPECT_EQ(vcd::g_track_last, last);
        EXPECT_EQ(vcd::cd_max_tno_cdda, last) << "no audio tracks";
        EXPECT_EQ(vcd::g_toc_info[0][2], Bcd(o.tracks.front().number));
        EXPECT_EQ(vcd::g_toc_info[0][3], 0x20) << "CD-ROM XA, as read";
        EXPECT_EQ(vcd::check_cdrom_cdda(), 1);
        ASSERT_EQ(DriveEject(), DRIVE_OK);
    }
}

// vcd.bin's three tracks and an AUDIO track 4: the last track before the
// audio run is the last MPEG track.
TEST_F(VcdFilesTest, AVideoCdEndingInAnAudioTrack) {
    Insert(Fixture("vcd_audio.cue"));
    ASSERT_EQ(vcd::load_cd_toc(), 0);
    // The audio track still counts in the disc's last track number; the other count stops at track
    // 3, before the audio run.
    EXPECT_EQ(vcd::cd_max_tno, 4);
    EXPECT_EQ(vcd::cd_max_tno_cdda, 3);
    EXPECT_EQ(vcd::check_cdrom_cdda(), 0);
    EXPECT_EQ(vcd::g_toc_info[2 + 4][0] & 4, 0) << "track 4 is audio";
    EXPECT_NE(vcd::g_toc_info[2 + 3][0] & 4, 0);
    EXPECT_EQ(vcd::get_vcd_info(), 1) << "the same disc files as vcd.cue";
}

}  // namespace
}  // namespace vcd_files_test
