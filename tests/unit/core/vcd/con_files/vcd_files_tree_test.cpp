// Directory discs made from the fixtures' descriptor files, renamed and
// patched: the type detection, the version flag, the downgrade to play
// without playback control and the bounds on the counts the disc gives.
#include <algorithm>
#include <functional>

#include "vcd_files_rig.h"

namespace vcd_files_test {
namespace {

using drive_test::ReadFile;
using drive_test::WriteFile;

// Reads the whole file and writes back its first bytes; a file that is already shorter keeps its
// length.
void Truncate(const fs::path& file, size_t size) { WriteFile(file, ReadFile(file).substr(0, size)); }

// One directory disc and what the load should make of it. The last two fields have defaults, so a
// row names them when its patch changes that count.
struct TreeCase {
    const char* name;
    const char* cue;
    std::vector<std::pair<std::string, std::string>> dirs;  // fixture directory -> tree directory
    std::function<void(const fs::path& tree)> patch;
    // 1 is a load with playback control, 0 a disc that loads but plays without it, and -1 a load
    // that failed.
    i32 result;
    u32 type;
    u8 flag;
    // The load can change this word in memory: the fixture's 0x0200 reads 0x01F1 in the rows whose
    // LOT or PSD cannot be used, whereas a disc patched to 1.1 keeps its 0x0101.
    u16 version;  // the INFO version word afterwards
    // Tells whether the LOT buffer was written. It is true for a missing or short PSD as well,
    // because the LOT has been read by the time the PSD fails.
    bool opensLot;
    const char* logged;  // "" for nothing in particular
    u16 entries = 0;     // 0: as the fixture has them
    u16 maxSegment = 0;  // 0: as the fixture has it
};

// Runs the full load on each tree and checks the result, the type and flag, the version word, the
// log and which buffers were filled.
TEST_F(VcdFilesTest, DirectoryDiscsGiveTypeFlagAndPlaybackControl) {
    const auto none = [](const fs::path&) {};
    // The patches use big-endian offsets: in INFO the version is at 8, the PSD size at 44, the
    // highest list ID at 52 and the highest segment at 54; in ENTRIES the count is at 10. Too many
    // entries or segments are cut to the limit and playback control stays, while a list ID above
    // 32768 or a PSD above 524288 bytes gives it up.
    const std::vector<TreeCase> cases = {
        {"svcd with a blank",
         "svcd.cue",
         {{"svcd", "svcd "}},
         none,
         1,
         vcd::VCD_TYPE_SVCD,
         2,
         0x0100,
         true,
         "Failed to load tracks.svd!"},
        {"hqvcd", "vcd.cue", {{"vcd", "hqvcd"}}, none, 1, vcd::VCD_TYPE_HQVCD, 2, 0x0200, true, ""},
        // The svcd copy holds no info.svd: taking it would fail the load.
        {"vcd before svcd",
         "vcd.cue",
         {{"vcd", "vcd"}, {"vcd", "svcd"}},
         none,
         1,
         vcd::VCD_TYPE_VCD,
         1,
         0x0200,
         true,
         ""},
        {"psd size 0",
         "vcd.cue",
         {{"vcd", "vcd"}},
         [](const fs::path& t) { PatchBe(t / "vcd/info.vcd", 44, 0, 4); },
         0,
         vcd::VCD_TYPE_VCD,
         1,
         0x01F1,
         false,
         ""},
        {"tracks.svd 0x7420",
         "svcd.cue",
         {{"svcd", "svcd"}},
         [](const fs::path& t) { PatchBe(t / "svcd/tracks.svd", 8, 0x7420, 2); },
         1,
         vcd::VCD_TYPE_SVCD,
         2,
         0x0100,
         true,
         ""},
        // Neither TRACKS.SVD nor INFO says 1.0: a disc of flag 1 that is no 2.0 disc.
        {"tracks.svd 0x0200",
         "svcd.cue",
         {{"svcd", "svcd"}},
         [](const fs::path& t) { PatchBe(t / "svcd/tracks.svd", 8, 0x0200, 2); },
         0,
         vcd::VCD_TYPE_SVCD,
         1,
         0x0100,
         false,
         ""},
        // A PSD whose highest list ID is 0 holds no list: as no PSD, on
        // every kind of disc.
        {"max list ID 0",
         "vcd.cue",
         {{"vcd", "vcd"}},
         [](const fs::path& t) { PatchBe(t / "vcd/info.vcd", 52, 0, 2); },
         0,
         vcd::VCD_TYPE_VCD,
         1,
         0x01F1,
         false,
         ""},
        {"svcd max list ID 0",
         "svcd.cue",
         {{"svcd", "svcd"}},
         [](const fs::path& t) { PatchBe(t / "svcd/info.svd", 52, 0, 2); },
         0,
         vcd::VCD_TYPE_SVCD,
         2,
         0x01F1,
         false,
         ""},
        {"hqvcd max list ID 0",
         "vcd.cue",
         {{"vcd", "hqvcd"}},
         [](const fs::path& t) { PatchBe(t / "hqvcd/info.vcd", 52, 0, 2); },
         0,
         vcd::VCD_TYPE_HQVCD,
         2,
         0x01F1,
         false,
         ""},
        {"version 1.1",
         "vcd.cue",
         {{"vcd", "vcd"}},
         [](const fs::path& t) { PatchBe(t / "vcd/info.vcd", 8, 0x0101, 2); },
         0,
         vcd::VCD_TYPE_VCD,
         1,
         0x0101,
         false,
         ""},
        {"entries 600",
         "vcd.cue",
         {{"vcd", "vcd"}},
         [](const fs::path& t) { PatchBe(t / "vcd/entries.vcd", 10, 600, 2); },
         1,
         vcd::VCD_TYPE_VCD,
         1,
         0x0200,
         true,
         "600 entries cut to the 509",
         509},
        {"max list ID 40000",
         "vcd.cue",
         {{"vcd", "vcd"}},
         [](const fs::path& t) { PatchBe(t / "vcd/info.vcd", 52, 40000, 2); },
         0,
         vcd::VCD_TYPE_VCD,
         1,
         0x01F1,
         false,
         "maximum list ID 40000 above 32768"},
        {"psd size 600000",
         "vcd.cue",
         {{"vcd", "vcd"}},
         [](const fs::path& t) { PatchBe(t / "vcd/info.vcd", 44, 600000, 4); },
         0,
         vcd::VCD_TYPE_VCD,
         1,
         0x01F1,
         false,
         "PSD size 600000 above 524288"},
        {"max segment 3000",
         "vcd.cue",
         {{"vcd", "vcd"}},
         [](const fs::path& t) { PatchBe(t / "vcd/info.vcd", 54, 3000, 2); },
         1,
         vcd::VCD_TYPE_VCD,
         1,
         0x0200,
         true,
         "maximum segment number 3000 cut to 1980",
         0,
         1980},
        {"no lot",
         "vcd.cue",
         {{"vcd", "vcd"}},
         [](const fs::path& t) { fs::remove(t / "vcd/lot.vcd"); },
         0,
         vcd::VCD_TYPE_VCD,
         1,
         0x01F1,
         false,
         "load_vcd_lot: Failed file open!"},
        {"no psd",
         "vcd.cue",
         {{"vcd", "vcd"}},
         [](const fs::path& t) { fs::remove(t / "vcd/psd.vcd"); },
         0,
         vcd::VCD_TYPE_VCD,
         1,
         0x01F1,
         true,
         "load_vcd_psd: Failed file open!"},
        {"short psd",
         "vcd.cue",
         {{"vcd", "vcd"}},
         [](const fs::path& t) { Truncate(t / "vcd/psd.vcd", 10); },
         0,
         vcd::VCD_TYPE_VCD,
         1,
         0x01F1,
         true,
         "load_vcd_psd: Failed file read!"},
        {"no info",
         "vcd.cue",
         {{"vcd", "vcd"}},
         [](const fs::path& t) { fs::remove(t / "vcd/info.vcd"); },
         -1,
         vcd::VCD_TYPE_VCD,
         1,
         0,
         false,
         "load_vcd_info_entry: info.svd Failed file open!"},
        {"short entries",
         "vcd.cue",
         {{"vcd", "vcd"}},
         [](const fs::path& t) { Truncate(t / "vcd/entries.vcd", 100); },
         -1,
         vcd::VCD_TYPE_VCD,
         1,
         0x0200,
         false,
         "load_vcd_info_entry: entries.svd - Failed file read!"},
        {"no descriptor directory",
         "vcd.cue",
         {{"vcd", "vcdx"}},
         none,
         -1,
         vcd::VCD_TYPE_UNKNOWN,
         1,
         0,
         false,
         "VCD type is UNKNOWN"},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearDiscData();
        // TreeFrom removes the previous case's tree, and inserts and ejects the fixture itself, so
        // the drive is free for the patched tree. The patch comes before that insertion so that
        // the load meets the changed files.
        const fs::path tree = TreeFrom(c.cue, c.dirs);
        c.patch(tree);
        Insert(tree.string());
        // ClearDiscData does not touch this buffer, so it is filled with a marker byte here; a
        // byte that differs afterwards shows that the LOT was read.
        std::fill(lot_.begin(), lot_.end(), 0xAA);
        // Made after the tree is ready and anew for each case, so a message from an earlier load
        // cannot satisfy this one.
        LogCapture log;
        EXPECT_EQ(vcd::get_vcd_info(), c.result);
        EXPECT_EQ(vcd::g_vcd_ver, c.type);
        EXPECT_EQ(vcd::VERSION_FLG, c.flag);
        EXPECT_EQ(vcd::info_version(), c.version);
        // An empty string starts with its terminator, so such a row skips the log check.
        if (*c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << log.text();
        }
        // The PSD is kept only with playback control, and then whole.
        EXPECT_EQ(vcd::g_psd_read.load(), c.result == 1 ? vcd::info_psd_size() : 0u);
        // The comparison above would also hold with both sizes 0, so a load with playback control
        // has to show some bytes.
        if (c.result == 1) {
            EXPECT_GT(vcd::g_psd_read.load(), 0u);
        }
        const bool lotRead = std::any_of(lot_.begin(), lot_.end(), [](u8 b) { return b != 0xAA; });
        EXPECT_EQ(lotRead, c.opensLot);
        if (c.entries) {
            EXPECT_EQ(vcd::entry_count(), c.entries);
        }
        // The accessor has to return the cut number, 1980 for the 3000 on the disc, and not just
        // log it.
        if (c.maxSegment) {
            EXPECT_EQ(vcd::info_max_segment(), c.maxSegment);
        }
        ASSERT_EQ(DriveEject(), DRIVE_OK);
    }
}

// An ENTRIES count the image cannot hold: the entries past the 509th are not
// there to be asked for.
TEST_F(VcdFilesTest, EntriesBeyondTheImageIndexNothing) {
    const fs::path tree = TreeFrom("vcd.cue", {{"vcd", "vcd"}});
    // The count is two bytes at offset 10, so the records start at 12, and 509 records of four
    // bytes end at 12 + 2036 = 2048.
    PatchBe(tree / "vcd/entries.vcd", 10, 0xFFFF, 2);
    Insert(tree.string());
    ASSERT_EQ(vcd::get_vcd_info(), 1);
    // Checks both sides of the limit, then the number that the disc itself claims to have.
    EXPECT_NE(vcd::entry_record(509), nullptr);
    EXPECT_EQ(vcd::entry_record(510), nullptr);
    EXPECT_EQ(vcd::entry_record(0xFFFF), nullptr);
}

// Where one track's bit lies in the INFO image. Byte 0 stands for a track number outside the map,
// for which the image must stay as it was.
struct MapCase {
    u8 track, value;
    u32 byte;  // 0: nothing changes
    u8 bit;
};

TEST(VcdPalFlags, SetMapValueTouchesOnlyTheTracksBit) {
    // Track 2 has the lowest bit of byte 30, with eight tracks to a byte. Track 99 is 97 bits on,
    // 12 bytes and 1 bit, so byte 42 and mask 0x02. Tracks 0, 1 and 100 have no bit.
    const std::vector<MapCase> cases = {
        {2, 1, 30, 0x01}, {9, 1, 30, 0x80}, {10, 1, 31, 0x01}, {99, 1, 42, 0x02},
        {1, 1, 0, 0},     {100, 1, 0, 0},   {0, 1, 0, 0},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.track));
        // Setting a bit in an image of zeros and clearing it in an image of ones shows a stray
        // change in either direction.
        for (const u8 background : {u8{0x00}, u8{0xFF}}) {
            std::fill(std::begin(vcd::g_info_vcd), std::end(vcd::g_info_vcd), background);
            const u8 set = c.value, clear = 0;
            vcd::set_map_value(c.track, background ? clear : set);
            for (u32 i = 0; i < vcd::kImageBytes; ++i) {
                // The exclusive or gives the one changed byte for both backgrounds: 0x00 becomes
                // 0x01 and 0xFF becomes 0xFE for mask 0x01.
                const u8 want = i == c.byte && c.byte ? static_cast<u8>(background ^ c.bit) : background;
                ASSERT_EQ(vcd::g_info_vcd[i], want) << "byte " << i;
            }
        }
    }
    // This test has no fixture to clear the shared image, so it leaves it zeroed itself.
    std::fill(std::begin(vcd::g_info_vcd), std::end(vcd::g_info_vcd), 0);
}

}  // namespace
}  // namespace vcd_files_test
