// The disc directory reader: the UDF walk over images built in memory (each
// structure moved or broken in turn), the misauthored-disc signatures, and
// the whole reader on the DVD fixtures through the virtual drive, where the
// recorded LBAs must point at the files' own bytes.
#include "core/dvd/readdir/readdir.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/dvd/ifo/dvd_sector_buffer.h"
#include "core/dvd/readdir/readdir_udf.h"
#include "detect_fixture.h"
#include "recorders/log_capture.h"
#include "fixtures/udf_image.h"

namespace detect_test {
namespace {

// Fixture for the UDF walk. A test shapes the disc through the fields of img, through apply(), or
// by calling build() itself and patching sectors afterwards. The walk then runs in two steps that
// share vmg: the search for VIDEO_TS, then the listing of its files.
class UdfWalkTest : public ::testing::Test {
protected:
    // The environment outlives a test, so the variable is removed both before and after. Otherwise
    // a workaround set by one signature case would show up in the next test.
    void SetUp() override {
        (void)EnvUnset("MISAUTHORED");
        img.addStandardFiles();
    }
    void TearDown() override { (void)EnvUnset("MISAUTHORED"); }

    // Builds the image anew on each call, so sectors patched before the call are lost, while
    // settings such as files, rootName and failing survive. Damage that must reach the search
    // therefore goes into apply(), which runs after build().
    int find() {
        img.build();
        apply();
        vmg = {};
        // The filler shows which bytes of the id the search wrote.
        std::memset(discId, 0xEE, sizeof discId);
        ReaddirWalk w = img.walk(window, &inProgress);
        // Set by hand because the walk holds a pointer to this flag: a 0 found after the call can
        // then only come from the code under test.
        inProgress = 1;
        return ReaddirUdfFindVideoTs(w, vmg, discId);
    }
    // find, then list
    int list() {
        const int start = find();
        // Shifts search failures away from the listing's own results, so a test can tell which
        // step failed: a search result of -2 comes out as -102.
        if (start < 0) return -100 + start;
        // Marks the fields of each title-set record, so that a field the listing did not touch can
        // be told from one it set. vmg is not reset here, because the listing needs what the
        // search left in it.
        for (auto& v : vts) v = VTS_FILE_STRUCT{0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA};
        ReaddirWalk w = img.walk(window, &inProgress);
        return ReaddirUdfListVideoTs(w, static_cast<u32>(start), vmg, std::span(vts));
    }
    // Hook for damage to the finished sectors. It runs between build() and the search.
    virtual void apply() {}
    // Extents in the image count from the start of the partition, whereas the reader reports disc
    // addresses, so the partition start is added.
    static u32 Lba(const UdfImage::File& f) { return f.extent + UdfImage::kPartition; }

    UdfImage img;
    std::vector<u8> window;
    u8 inProgress = 0;
    VMG_FILE_STRUCT vmg{};
    VTS_FILE_STRUCT vts[kVtsFiles]{};
    // Twice as long as the 16 characters the search writes, which leaves room to notice an
    // overrun.
    u8 discId[32];
};

TEST_F(UdfWalkTest, FindsVideoTsAndListsItsFiles) {
    ASSERT_EQ(list(), kReaddirOk);
    EXPECT_EQ(vmg.found, 1);
    const auto& f = img.files;
    EXPECT_EQ(vmg.ifoLba, Lba(f[0]));
    EXPECT_EQ(vmg.ifoLength, f[0].length);
    EXPECT_EQ(vmg.vobLba, Lba(f[1]));
    EXPECT_EQ(vmg.vobLength, f[1].length);
    EXPECT_EQ(vmg.bupLba, Lba(f[2]));
    EXPECT_EQ(vmg.bupLength, f[2].length);
    // Title set n is kept at index n - 1: f[3] and f[5] are the IFO and BUP of title set 1, f[6]
    // and f[8] those of title set 2.
    EXPECT_EQ(vts[0].ifoLba, Lba(f[3]));
    EXPECT_EQ(vts[0].ifoLength, f[3].length);
    EXPECT_EQ(vts[0].bupLba, Lba(f[5]));
    EXPECT_EQ(vts[1].ifoLba, Lba(f[6]));
    EXPECT_EQ(vts[1].bupLba, Lba(f[8]));
    EXPECT_EQ(vts[1].bupLength, f[8].length);
    // Title-set VOBs are not looked up, other records are left alone.
    EXPECT_EQ(vts[0].vobLba, 0xAAAAu);
    EXPECT_EQ(vts[2].ifoLba, 0xAAAAu);
    EXPECT_EQ(inProgress, 0);
    // Compared as 16 raw bytes because no terminator follows them; the next byte still holds the
    // filler.
    EXPECT_EQ(std::memcmp(discId, "4B2C7A1E00000000", 16), 0);
    EXPECT_EQ(discId[16], 0xEE);  // only 16 bytes are written
}

TEST_F(UdfWalkTest, SearchLeavesTheDirectoryEntryAndStaysInProgress) {
    const int start = find();
    // On success the result is the partition start, which the caller hands on to the listing.
    // Negative values are left for failures.
    EXPECT_EQ(start, static_cast<int>(UdfImage::kPartition));
    EXPECT_EQ(vmg.found, 1);
    // Between the two steps ifoLba carries the block of VIDEO_TS's File Entry, counted from the
    // partition start. The listing starts from it and later puts the address of VIDEO_TS.IFO in
    // its place, so vmg must not be cleared in between.
    EXPECT_EQ(vmg.ifoLba, UdfImage::kVideoTsFe);
    EXPECT_EQ(inProgress, 1);
}

TEST_F(UdfWalkTest, VideoTsNameIsComparedWithoutCase) {
    img.rootName = "video_ts";
    EXPECT_EQ(find(), static_cast<int>(UdfImage::kPartition));
    EXPECT_EQ(vmg.found, 1);
}

// Structures broken one at a time: the search's answer and its log.
struct Broken {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; they get the
    // image after it was built.
    void (*breakIt)(UdfImage&);
    int expected;
};

// Feeds the parameter's damage through apply(), so find() works unchanged for each case.
class UdfBrokenTest : public UdfWalkTest, public ::testing::WithParamInterface<Broken> {
    void apply() override { GetParam().breakIt(img); }
};

TEST_P(UdfBrokenTest, SearchFailsCleanly) {
    LogCapture cap;
    EXPECT_EQ(find(), GetParam().expected) << GetParam().name;
    EXPECT_EQ(vmg.found, 0);
    EXPECT_EQ(inProgress, 0) << "a failing exit clears the progress flag";
}

// The offsets follow ECMA-167. A descriptor starts with its 16-bit tag, so changing offset 0 makes
// it another kind. Byte 27 of a File Entry is the file type, 4 for a directory, and offset 168 the
// length of its extended attributes. In the root directory the parent's identifier takes 40 bytes,
// so the second one has its implementation-use length at 40 + 36 and its name at 40 + 39 = 79. A
// partition start of 0x80000000 does not fit the signed result, where it would look like a
// failure.
INSTANTIATE_TEST_SUITE_P(
    Structures, UdfBrokenTest,
    ::testing::Values(
        Broken{"anchor_unreadable", [](UdfImage& i) { i.failing.insert(256); }, kFindReadFailed},
        Broken{"sequence_unreadable", [](UdfImage& i) { i.failing.insert(UdfImage::kVds + 4); },
               kFindReadFailed},
        Broken{"sequence_off_the_disc", [](UdfImage& i) { i.le32(256, 20, 0xFFFFFFF0u); }, kFindReadFailed},
        Broken{"no_partition", [](UdfImage& i) { i.le16(UdfImage::kVds + 1, 0, 7); }, kFindNoStructure},
        Broken{"partition_start_beyond_any_result",
               [](UdfImage& i) { i.le32(UdfImage::kVds + 1, 188, 0x80000000u); }, kFindNoStructure},
        Broken{"no_file_set", [](UdfImage& i) { i.le16(UdfImage::kPartition, 0, 0); }, kFindNoStructure},
        Broken{"root_not_a_file_entry",
               [](UdfImage& i) { i.le16(UdfImage::kPartition + UdfImage::kRootFe, 0, 260); },
               kFindNoStructure},
        Broken{"root_not_a_directory",
               [](UdfImage& i) { i.sectors[UdfImage::kPartition + UdfImage::kRootFe][27] = 5; },
               kFindNoStructure},
        Broken{"root_attributes_past_the_entry",
               [](UdfImage& i) { i.le32(UdfImage::kPartition + UdfImage::kRootFe, 168, 0xFFFFFFF0u); },
               kFindNoStructure},
        Broken{"root_data_not_an_identifier",
               [](UdfImage& i) { i.le16(UdfImage::kPartition + UdfImage::kRootDir, 0, 0); },
               kFindNoStructure},
        Broken{"root_data_unreadable",
               [](UdfImage& i) { i.failing.insert(UdfImage::kPartition + UdfImage::kRootDir); },
               kFindReadFailed},
        Broken{"no_video_ts",
               [](UdfImage& i) { i.put(UdfImage::kPartition + UdfImage::kRootDir, 79, "AUDIO_TS"); },
               kFindNoStructure},
        // An implementation-use length that points past the sector.
        Broken{"name_past_the_sector",
               [](UdfImage& i) { i.le16(UdfImage::kPartition + UdfImage::kRootDir, 40 + 36, 0xFFFF); },
               kFindNoStructure}),
    [](const ::testing::TestParamInfo<Broken>& p) { return std::string(p.param.name); });

// The File Set Descriptor sits at block 7 of the partition instead of its start, so only the
// location in the Logical Volume Descriptor leads to it.
TEST_F(UdfWalkTest, FileSetIsFoundThroughTheLogicalVolume) {
    img.fileSetBlock = 7;
    EXPECT_EQ(list(), kReaddirOk);
    EXPECT_EQ(vmg.ifoLba, Lba(img.files[0]));
}

TEST_F(UdfWalkTest, FileSetOutsideThePartitionStartNeedsItsBlock) {
    img.fileSetBlock = 7;
    img.build();
    // Patched after build() and searched without find(), which would build the image again and
    // restore the field. With the block given as 0 the search looks at the partition start, where
    // this image has no file set.
    img.le32(UdfImage::kVds + 2, 252, 0);  // the logical volume no longer says where
    vmg = {};
    inProgress = 1;
    ReaddirWalk w = img.walk(window, &inProgress);
    EXPECT_EQ(ReaddirUdfFindVideoTs(w, vmg, discId), kFindNoStructure);
}

TEST_F(UdfWalkTest, RootEntryWithExtendedAttributesIsFollowed) {
    img.build();
    // The allocation descriptors of a File Entry come after its extended attributes. With 24 bytes
    // of attributes they move from offset 176 to 200, and a reader that ignored the length would
    // take attribute bytes for the directory's extent.
    img.fileEntry(UdfImage::kPartition + UdfImage::kRootFe, 4, 2048, UdfImage::kRootDir, 24);
    vmg = {};
    ReaddirWalk w = img.walk(window, &inProgress);
    EXPECT_EQ(ReaddirUdfFindVideoTs(w, vmg, discId), static_cast<int>(UdfImage::kPartition));
}

// ---- the listing ----

TEST_F(UdfWalkTest, LowerCaseNamesAndTitleSetNumbersOutOfRange) {
    img.files.clear();
    img.add("video_ts.ifo", 100);
    img.add("vts_03_0.bup", 200);
    img.add("VTS_00_0.IFO", 300);  // title set 0: no record
    img.add("VTS_A1_0.IFO", 400);  // not a number
    img.add("VTS_99_0.IFO", 500);
    // Padded to twelve characters, the length of a name like VTS_01_0.IFO, so it has to be turned
    // down by its text and not by its length.
    img.add("README.TXT  ", 600);  // not listed
    LogCapture cap;
    ASSERT_EQ(list(), kReaddirOk);
    EXPECT_EQ(vmg.ifoLength, 100u);
    EXPECT_EQ(vts[2].bupLength, 200u);
    EXPECT_EQ(vts[2].ifoLba, 0xAAAAu);
    // Title set 99 goes to index 98.
    EXPECT_EQ(vts[98].ifoLength, 500u);
    EXPECT_TRUE(cap.contains("VTS_00_0.IFO names no title set"));
    EXPECT_TRUE(cap.contains("VTS_A1_0.IFO names no title set"));
    // The refused names must not have landed in some other record either, so the remaining ones
    // are checked for the marker.
    for (u32 n = 0; n < kVtsFiles; ++n)
        if (n != 2 && n != 98) {
            EXPECT_EQ(vts[n].ifoLength, 0xAAAAu) << n;
        }
}

TEST_F(UdfWalkTest, DirectoryWithoutTheManagerFilesIsRefused) {
    img.files.clear();
    img.add("VIDEO_TS.VOB", 100);
    img.add("VTS_01_0.IFO", 200);
    // Only the manager's IFO or BUP makes the directory acceptable; its VOB and a title set's IFO
    // do not count.
    EXPECT_EQ(list(), kReaddirNoVideoTsFiles);
    EXPECT_EQ(inProgress, 1) << "result 10 leaves the progress flag";
}

TEST_F(UdfWalkTest, BackupAloneIsEnough) {
    img.files.clear();
    img.add("VIDEO_TS.BUP", 100);
    ASSERT_EQ(list(), kReaddirOk);
    EXPECT_EQ(vmg.bupLength, 100u);
}

TEST_F(UdfWalkTest, DirectoryBeyondThirtySectorsIsReadInASecondBatch) {
    img.files.clear();
    img.add("VIDEO_TS.IFO", 100);
    img.add("VTS_05_0.IFO", 500, 35 * 2048 + 100);  // in the second batch
    img.add("VTS_07_0.IFO", 700, 61 * 2048);        // past 60 sectors: never read
    // The information length covers 70 sectors, so it is not what hides the last name. Offset 35 *
    // 2048 + 100 lies in sector 35, inside the second batch of sectors 30 to 59, while sector 61
    // lies behind both batches.
    img.directoryBytes = 70 * 2048;
    ASSERT_EQ(list(), kReaddirOk);
    EXPECT_EQ(vts[4].ifoLength, 500u);
    EXPECT_EQ(vts[6].ifoLength, 0xAAAAu);
}

TEST_F(UdfWalkTest, ScanStopsAtTheInformationLength) {
    img.files.clear();
    img.add("VIDEO_TS.IFO", 100);
    img.add("VTS_05_0.IFO", 500, 1000);
    // Both names are in the same sector, so the second one is in memory after the read. It starts
    // at byte 1000, past the 900 valid bytes, and must still be ignored.
    img.directoryBytes = 900;
    ASSERT_EQ(list(), kReaddirOk);
    EXPECT_EQ(vts[4].ifoLength, 0xAAAAu);
}

TEST_F(UdfWalkTest, UnreadableDirectoryOrEntriesFailWithTwo) {
    // The sectors are VIDEO_TS's File Entry, its directory data and one among the files' File
    // Entries. The search needs none of them: had it failed, list() would return a value below
    // -100 instead of the read error.
    for (u32 bad : {UdfImage::kPartition + UdfImage::kVideoTsFe, UdfImage::kPartition + UdfImage::kVideoTsDir,
                    UdfImage::kPartition + UdfImage::kFirstFileFe + 3}) {
        img.failing = {bad};
        EXPECT_EQ(list(), kReaddirReadError) << bad;
        EXPECT_EQ(inProgress, 0) << bad;
    }
}

// A batch of File Entries that runs over an unreadable sector which holds no
// listed entry (a damaged file's data between the entries) is read again one
// listed entry at a time, so the directory is still read whole; an entry
// that cannot be read itself still fails it.
TEST_F(UdfWalkTest, FailedBatchIsReadAgainEntryByEntry) {
    img.build();
    // The block lies beyond the listed entries but within the thirty blocks of one batch, so the
    // batch read fails although each listed entry is readable.
    img.failing = {UdfImage::kPartition + UdfImage::kFirstFileFe + 20};
    ReaddirWalk w = img.walk(window, &inProgress);
    vmg = {};
    const int start = ReaddirUdfFindVideoTs(w, vmg, discId);
    ASSERT_GE(start, 0);
    // Counting starts after the search, so that only the listing's reads are compared below.
    img.reads = 0;
    for (auto& v : vts) v = VTS_FILE_STRUCT{};
    ASSERT_EQ(ReaddirUdfListVideoTs(w, static_cast<u32>(start), vmg, std::span(vts)), kReaddirOk);
    const auto& f = img.files;
    EXPECT_EQ(img.reads, 1u + 1u + 1u + f.size());  // entry, directory, the failed batch, each entry
    EXPECT_EQ(vmg.ifoLba, Lba(f[0]));
    EXPECT_EQ(vmg.bupLba, Lba(f[2]));
    EXPECT_EQ(vmg.bupLength, f[2].length);
    EXPECT_EQ(vts[0].ifoLba, Lba(f[3]));
    EXPECT_EQ(vts[1].bupLba, Lba(f[8]));
    EXPECT_EQ(vts[1].bupLength, f[8].length);
    EXPECT_EQ(inProgress, 0);

    // Now the batch and the single read of this one entry both fail. The set of failing sectors
    // outlives the rebuild in list(), and f[5] is the file the log line must name.
    img.failing.insert(UdfImage::kPartition + f[5].feBlock);
    LogCapture cap;
    EXPECT_EQ(list(), kReaddirReadError);
    EXPECT_TRUE(cap.contains("read_directory: the File Entry of VTS_01_0.BUP cannot be read"));
}

TEST_F(UdfWalkTest, MalformedDirectoryEntryIsRefused) {
    img.build();
    // Extended attributes of 5000 bytes cannot fit into a 2048-byte sector. The sector itself
    // reads well, so the result is a structure error and not a read error, and it shows up only in
    // the listing because the search does not examine this entry.
    img.le32(UdfImage::kPartition + UdfImage::kVideoTsFe, 168, 5000);
    vmg = {};
    ReaddirWalk w = img.walk(window, &inProgress);
    const int start = ReaddirUdfFindVideoTs(w, vmg, discId);
    ASSERT_GE(start, 0);
    EXPECT_EQ(ReaddirUdfListVideoTs(w, static_cast<u32>(start), vmg, std::span(vts)), kReaddirNoUdf);
}

// File Entries further out than the listed count from the lowest are not
// read; one read serves all entries of a batch.
TEST_F(UdfWalkTest, FileEntriesAreReadThirtyBlocksAtATime) {
    img.files.clear();
    for (u32 n = 1; n <= 40; ++n) {
        // Twelve characters and the terminator: "VTS_40_0.IFO" fills it exactly.
        char name[13];
        std::snprintf(name, sizeof name, "VTS_%02u_0.IFO", n);
        // The length equals the title-set number, so a mixed-up entry would show in the checks
        // below.
        img.add(name, n);
    }
    img.add("VIDEO_TS.IFO", 1000);
    img.build();
    ReaddirWalk w = img.walk(window, &inProgress);
    vmg = {};
    const int start = ReaddirUdfFindVideoTs(w, vmg, discId);
    img.reads = 0;
    ASSERT_EQ(ReaddirUdfListVideoTs(w, static_cast<u32>(start), vmg, std::span(vts)), kReaddirOk);
    // The 40 title-set files and the manager's IFO make 41 entries; at thirty blocks a batch that
    // is 30 + 11, hence two reads.
    EXPECT_EQ(img.reads, 1u + 1u + 2u);  // entry, directory, two batches of entries
    EXPECT_EQ(vts[39].ifoLength, 40u);
    EXPECT_EQ(vmg.ifoLength, 1000u);
}

// The scratch tables hold 1,191 entries: further names are left out with a
// log line, never written past the tables.
TEST_F(UdfWalkTest, NamesBeyondTheScratchTablesAreLeftOut) {
    img.files.clear();
    // Each batch is scanned on its own, so none of the identifiers may
    // straddle the end of the first one (30 sectors).
    auto at = [](u32 k) { return k < 1180 ? 0 : 30 * 2048 + 40 + 52 * (k - 1180); };
    // An identifier with a twelve-character name takes 38 + 1 + 12 = 51 bytes, padded to 52. After
    // the parent's 40 bytes, 1180 of them end at 61,400; the next would run to 61,452, across the
    // batch end at 61,440. From index 1180 on they are therefore placed by hand, starting 40 bytes
    // into the second batch.
    for (u32 n = 1; n <= 1200; ++n) img.add("VTS_01_0.IFO", n, at(n - 1));
    img.add("VIDEO_TS.IFO", 99999, at(1200));
    LogCapture cap;
    ASSERT_EQ(list(), kReaddirOk);
    EXPECT_TRUE(cap.contains("read_directory: more than 1191 files in VIDEO_TS, VIDEO_TS.IFO left out"));
    EXPECT_EQ(vmg.found, 1);             // its name was still seen
    EXPECT_EQ(vmg.ifoLength, 0u);        // but its entry was not read
    // The names all belong to title set 1, and each length is the name's position. Later entries
    // overwrite earlier ones, so the remaining length tells how many names were kept.
    EXPECT_EQ(vts[0].ifoLength, 1191u);  // the last one listed
}

// ---- misauthored discs ----

struct Signature {
    const char* name;
    const char* implementation;
    const char* logicalVolume;
    const char* volumeSet;  // 16 bytes are written: the rest zeros
    // Null means that the disc matches nothing and the variable must stay unset; message is then
    // not looked at.
    const char* expected;   // MISAUTHORED, or null
    const char* message;
};

class SignatureTest : public UdfWalkTest, public ::testing::WithParamInterface<Signature> {};

TEST_P(SignatureTest, SetsTheWorkaround) {
    const Signature& s = GetParam();
    img.implementation = s.implementation;
    img.logicalVolume = s.logicalVolume;
    // The added zeros fill the 16-byte field behind a short value such as "x". A value of 16
    // characters takes the whole field, and the zeros behind it do not matter.
    img.volumeSet = std::string(s.volumeSet) + std::string(16, '\0');
    LogCapture cap;
    // A recognised disc is still searched as usual; the signature only adds the variable and the
    // log lines.
    ASSERT_GE(find(), 0);
    const auto value = EnvGet("MISAUTHORED");
    if (!s.expected) {
        // The streamed text is evaluated only when the check fails, which is when value holds
        // something, so reading it here is valid.
        EXPECT_FALSE(value.has_value()) << *value;
        return;
    }
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, s.expected);
    EXPECT_TRUE(cap.contains(s.message)) << cap.text();
    EXPECT_TRUE(cap.contains(std::string(80, '!')));
}

// The cases with nullptr are near misses: a field one character too long, a pair that does not
// belong together, or a volume set with the right eight characters followed by more. The mummy and
// terminator cases share implementation and volume and differ only in the volume set;
// nero_other_volume shows that the volume must match as well.
INSTANTIATE_TEST_SUITE_P(
    Table, SignatureTest,
    ::testing::Values(
        Signature{"recorder", "*UDF_IMP_ID", "DVD_VOLUME", "x", "11",
                  "Found misauthored disc: ANY DVD RECORDED BY CUSTOMER RECORDER"},
        Signature{"magnum", "*MAGNUM_DVDVR_RECORD", "DVD_RECORDER", "x", "11", "CUSTOMER RECORDER"},
        Signature{"u571", "*Spruce Technologies", "U571", "x", "19", "U-571 (Korean version)"},
        Signature{"vm5000", "*Daikin U.S. Comtec Lab", "063379500", "x", "34",
                  "Found disk-specific workaround disc: VM5000"},
        // The disc's field must end where the pattern ends.
        Signature{"longer_volume", "*UDF_IMP_ID", "DVD_VOLUME2", "x", nullptr, ""},
        Signature{"longer_implementation", "*NeroX", "NOTTING HILL", "x", nullptr, ""},
        Signature{"wrong_pair", "*MEI", "AMD", "x", nullptr, ""},
        Signature{"earthlight", "*x", "V", "d232a412", "5", "Found misauthored disc: Earthlight"},
        Signature{"lagaan", "*x", "V", "2e872d60", "26", "LAGAAN DVD-9"},
        Signature{"volume_set_with_more_characters", "*x", "V", "d232a412ABCD", nullptr, ""},
        Signature{"mummy", "*AHEAD Nero", "NEW", "334E7344CCB18CBB", "16", "The Mummy Returns DVD"},
        Signature{"terminator", "*AHEAD Nero", "NEW", "335B7DF0CCA4820F", "14", "Terminator 2 DVD"},
        Signature{"nero_other_volume", "*AHEAD Nero", "NEWER", "334E7344CCB18CBB", nullptr, ""}),
    [](const ::testing::TestParamInfo<Signature>& p) { return std::string(p.param.name); });

// The standard image carries no known signature. The search must then leave the variable as it is
// instead of removing a value set beforehand.
TEST_F(UdfWalkTest, NoMatchLeavesAnEarlierWorkaround) {
    ASSERT_EQ(EnvSet("MISAUTHORED", "3"), 0);
    ASSERT_GE(find(), 0);
    EXPECT_EQ(EnvGet("MISAUTHORED").value_or(""), "3");
}

// ---- get_* helpers ----

TEST(ReaddirHelpers, TitleSetNumbers) {
    // The result is an index, one less than the number in the name. "00" gives 255, which is -1 in
    // eight bits and lies past the last title set's index of 98.
    EXPECT_EQ(get_ts_num("01"), 0);
    EXPECT_EQ(get_ts_num("10"), 9);
    EXPECT_EQ(get_ts_num("99"), 98);
    EXPECT_EQ(get_ts_num("00"), 255);
}

// ---- through the drive ----

std::vector<u8> Head(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<u8> bytes(2048);
    in.read(reinterpret_cast<char*>(bytes.data()), 2048);
    // A file shorter than a sector gives fewer bytes, and expectFileAt then compares only that
    // many.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

// Runs the whole reader on the virtual drive. read_directory takes the drive from the global
// tLoader and leaves its results in the globals video_ts and vts_file, so a test that wants to see
// an untouched record has to plant a value there first.
class ReadDirectoryTest : public DetectTest {
protected:
    void SetUp() override {
        DetectTest::SetUp();
        tLoader = drive_;
        read_in_progress = 0;
    }
    void TearDown() override {
        // Cleared before the base class tears down, so that the global does not keep pointing at
        // this fixture's drive.
        tLoader = nullptr;
        (void)EnvUnset("MISAUTHORED");
        DetectTest::TearDown();
    }
    // Replaces the disc in the drive. A failing assertion here leaves only this helper: the test
    // is marked as failed but continues.
    void insert(const std::string& path, DRIVE_DISC_OPTIONS o = {}) {
        ASSERT_EQ(DriveInsertDiscWith(path.c_str(), &o), DRIVE_OK);
    }
    // The sector at `lba` starts with the file's first bytes.
    void expectFileAt(u32 lba, const char* file) {
        const std::vector<u8> want = Head(Fixture("dvd/VIDEO_TS/") + file);
        std::vector<u8> got(2048);
        ASSERT_EQ(LoaderSectorRead(drive_, lba, got.data(), 1), LOADER_SUCCESS) << file;
        got.resize(want.size());
        EXPECT_EQ(got, want) << file << " at " << lba;
    }
    // The argument says which way the tables were filled: false for the UDF structures, true for
    // the mounted file system. With true the caller must have set vts_file[0].vobLba to 0xBBBB
    // beforehand.
    void expectDvdFixtureTables(bool fileSystem) {
        EXPECT_EQ(ReaddirIsFSUsed(), fileSystem ? 1u : 0u);
        expectFileAt(video_ts.ifoLba, "VIDEO_TS.IFO");
        expectFileAt(video_ts.bupLba, "VIDEO_TS.BUP");
        expectFileAt(video_ts.vobLba, "VIDEO_TS.VOB");
        expectFileAt(vts_file[0].ifoLba, "VTS_01_0.IFO");
        expectFileAt(vts_file[0].bupLba, "VTS_01_0.BUP");
        expectFileAt(vts_file[1].ifoLba, "VTS_02_0.IFO");
        expectFileAt(vts_file[1].bupLba, "VTS_02_0.BUP");
        if (fileSystem) {
            // Only a title set's menu VOB is looked up, and the fixture has none.
            EXPECT_EQ(vts_file[0].vobLba, 0xBBBBu);
        } else {
            EXPECT_EQ(video_ts.ifoLength, 12288u);
            EXPECT_EQ(video_ts.vobLength, 61440u);
            EXPECT_EQ(vts_file[1].bupLength, 12288u);
        }
    }
};

TEST_F(ReadDirectoryTest, UdfImageIsReadThroughItsUdfStructures) {
    insert(Fixture("dvd.iso"));
    u8 id[32];
    std::memset(id, 0xEE, sizeof id);
    ASSERT_EQ(read_directory(id, sizeof id), kReaddirOk);
    EXPECT_EQ(video_ts.found, 1);
    EXPECT_EQ(read_in_progress, 0);
    expectDvdFixtureTables(false);
    // Although the buffer has 32 bytes and its full size is passed, the id ends after 16.
    EXPECT_EQ(id[16], 0xEE);
    EXPECT_NE(id[0], 0xEE);
}

TEST_F(ReadDirectoryTest, TreeIsReadThroughTheMountedFileSystem) {
    insert(Fixture("dvd"));
    LogCapture cap;
    u8 id[32] = {};
    // Planted for expectDvdFixtureTables, which checks that a missing menu VOB leaves this field
    // alone.
    vts_file[0].vobLba = 0xBBBB;
    ASSERT_EQ(read_directory(id, sizeof id), kReaddirOk);
    EXPECT_TRUE(cap.contains("read_directory:  UDF file system does not exist, using ISO"));
    expectDvdFixtureTables(true);
}

TEST_F(ReadDirectoryTest, LowerCaseTreeUsesTheLowerCasePaths) {
    const fs::path disc = Tree("lower");
    fs::create_directories(disc / "video_ts");
    for (const auto& [from, to] :
         {std::pair{"VIDEO_TS.IFO", "video_ts.ifo"}, std::pair{"VIDEO_TS.BUP", "video_ts.bup"},
          std::pair{"VTS_01_0.IFO", "vts_01_0.ifo"}, std::pair{"VTS_01_1.VOB", "vts_01_0.vob"}})
        fs::copy_file(Fixture("dvd/VIDEO_TS/") + from, disc / "video_ts" / to);
    insert(disc.string());
    vts_file[5].ifoLba = 777;  // a title set the disc lacks keeps its record
    // A caller that does not want the disc id may pass null.
    ASSERT_EQ(read_directory(nullptr, 32), kReaddirOk);
    EXPECT_EQ(ReaddirIsFSUsed(), 1u);
    expectFileAt(video_ts.ifoLba, "VIDEO_TS.IFO");
    expectFileAt(video_ts.bupLba, "VIDEO_TS.BUP");
    expectFileAt(vts_file[0].ifoLba, "VTS_01_0.IFO");
    expectFileAt(vts_file[0].vobLba, "VTS_01_1.VOB");  // copied as the title set's menu VOB
    // A manager VOB that the tree lacks ends up as address 0, whereas a missing title set keeps
    // its old record.
    EXPECT_EQ(video_ts.vobLba, 0u);
    EXPECT_EQ(vts_file[5].ifoLba, 777u);
}

TEST_F(ReadDirectoryTest, LayerLayout) {
    const fs::path disc = Tree("layers");
    MakeTree(disc, {"VIDEO_TS/VIDEO_TS.IFO"});
    DRIVE_DISC_OPTIONS o{};
    o.mediaType = LOADER_MEDIA_DVD_R_DL;
    o.layers = 2;
    o.layer0Sectors = 1900544;  // last layer-0 sector 2,097,151
    insert(disc.string(), o);
    ASSERT_EQ(read_directory(nullptr, 32), kReaddirOk);
    EXPECT_EQ(ReaddirIsDualLayer(), 1u);
    // The data area of a DVD starts at sector 196,608 (0x30000), so the last layer-0 sector is
    // 196,608 + 1,900,544 - 1 = 2,097,151. Taking the start off again and adding 1 gives the first
    // address of layer 1.
    EXPECT_EQ(ReaddirGetLayerChangeLBA(), 1900544u);

    o.layer0Sectors = 1000;
    o.parallelTrackPath = 1;
    insert(disc.string(), o);
    ASSERT_EQ(read_directory(nullptr, 32), kReaddirOk);
    // The parallel track path gives the same kind of address: the last sector is 197,607, and
    // 197,607 - 196,608 + 1 = 1000.
    EXPECT_EQ(ReaddirGetLayerChangeLBA(), 1000u);

    // One layer: the flag goes, the last change address stays.
    insert(disc.string());
    ASSERT_EQ(read_directory(nullptr, 32), kReaddirOk);
    EXPECT_EQ(ReaddirIsDualLayer(), 0u);
    EXPECT_EQ(ReaddirGetLayerChangeLBA(), 1000u);
}

// The drive's last layer-0 sector lies before the data area (its 24 bits
// wrapped here by an oversized layer 0): the layout is not believed and the
// previous one stays, flag and address.
TEST_F(ReadDirectoryTest, LayerLayoutBeforeTheDataAreaIsKept) {
    const fs::path disc = Tree("layers");
    MakeTree(disc, {"VIDEO_TS/VIDEO_TS.IFO"});
    DRIVE_DISC_OPTIONS o{};
    o.mediaType = LOADER_MEDIA_DVD_R_DL;
    o.layers = 2;
    o.layer0Sectors = 5000;
    insert(disc.string(), o);
    ASSERT_EQ(read_directory(nullptr, 32), kReaddirOk);
    insert(disc.string());  // one layer: the flag goes, the address stays
    ASSERT_EQ(read_directory(nullptr, 32), kReaddirOk);
    // The state to be kept is now flag 0 with address 5000. As the discs below have two layers,
    // accepting one of their layouts would turn the flag to 1.
    ASSERT_EQ(ReaddirIsDualLayer(), 0u);

    // The last sector is 196,608 + layer0Sectors - 1, cut to 24 bits. For the first two cases that
    // is 16,777,216 + 1000, which leaves 1000; for the third it is 16,777,216 + 196,607, which
    // leaves 196,607.
    const struct {
        u32 layer0Sectors;
        u32 parallel;
        u32 lastSector;
    } cases[] = {
        {(1u << 24) - 196608 + 1 + 1000, 0, 1000},  // opposite track path
        {(1u << 24) - 196608 + 1 + 1000, 1, 1000},  // parallel track path
        {1u << 24, 0, 196607},                      // one before the data area
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastSector);
        o.layer0Sectors = c.layer0Sectors;
        o.parallelTrackPath = c.parallel;
        insert(disc.string(), o);
        LogCapture cap;
        ASSERT_EQ(read_directory(nullptr, 32), kReaddirOk);
        EXPECT_TRUE(cap.contains("last layer 0 sector " + std::to_string(c.lastSector) +
                                 " lies before the data area, layer layout kept"));
        EXPECT_EQ(ReaddirIsDualLayer(), 0u);
        EXPECT_EQ(ReaddirGetLayerChangeLBA(), 5000u);
    }

    o.layer0Sectors = 1;  // the first sector of the data area ends layer 0
    o.parallelTrackPath = 0;
    insert(disc.string(), o);
    ASSERT_EQ(read_directory(nullptr, 32), kReaddirOk);
    EXPECT_EQ(ReaddirIsDualLayer(), 1u);
    // The last layer-0 sector is 196,608 itself, the lowest one accepted, and 196,608 - 196,608 +
    // 1 = 1.
    EXPECT_EQ(ReaddirGetLayerChangeLBA(), 1u);
}

TEST_F(ReadDirectoryTest, LayerLayoutOfACdIsKept) {
    const fs::path disc = Tree("layers");
    MakeTree(disc, {"VIDEO_TS/VIDEO_TS.IFO"});
    DRIVE_DISC_OPTIONS o{};
    o.mediaType = LOADER_MEDIA_DVD_R_DL;
    o.layers = 2;
    o.layer0Sectors = 5000;
    o.parallelTrackPath = 1;
    insert(disc.string(), o);
    ASSERT_EQ(read_directory(nullptr, 32), kReaddirOk);
    // An audio CD has no DVD layer structure, so the query fails and the layout of the disc before
    // it stays, flag and address. The result of the read does not matter here.
    insert(Fixture("cdda.cue"));
    LogCapture cap;
    (void)read_directory(nullptr, 32);
    EXPECT_TRUE(cap.contains("readdir_GetLayerInfo, "));
    EXPECT_TRUE(cap.contains("LoaderReadDiscStruct failed"));
    EXPECT_EQ(ReaddirIsDualLayer(), 1u);
    EXPECT_EQ(ReaddirGetLayerChangeLBA(), 5000u);
}

TEST_F(ReadDirectoryTest, Failures) {
    LogCapture cap;
    tLoader = nullptr;
    EXPECT_EQ(read_directory(nullptr, 32), kReaddirNoMedium);
    EXPECT_TRUE(cap.contains("src/core/dvd/readdir, "));
    EXPECT_TRUE(cap.contains("LoaderGetMediaData failed"));
    tLoader = drive_;

    insert(Fixture("dvd.iso"));
    // Sector 256 holds the UDF anchor. An unreadable anchor ends in a read error, unlike a disc
    // without UDF structures, which is read through the mounted file system instead.
    ASSERT_EQ(DriveFailSectors(256, 1), DRIVE_OK);
    cap.clear();
    EXPECT_EQ(read_directory(nullptr, 32), kReaddirReadError);
    EXPECT_TRUE(cap.contains("read_directory() - readdir_FindVid_TS returned -2"));
    EXPECT_EQ(read_in_progress, 0);
}

TEST_F(ReadDirectoryTest, DiscWithoutVideoTsIsReportedByTheProbe) {
    const fs::path disc = Tree("none");
    MakeTree(disc, {"a.mp3"});
    insert(disc.string());
    u8 id[32] = {};
    EXPECT_EQ(ReaddirIsVidTS(drive_, id, sizeof id), 0);
    EXPECT_EQ(ReaddirIsAudTS(), 0);
    insert(Fixture("dvd.iso"));
    EXPECT_EQ(ReaddirIsVidTS(drive_, id, sizeof id), 1);
    // The plain tree has no UDF structures, so the probe too has to find VIDEO_TS through the file
    // system.
    insert(Fixture("dvd"));
    EXPECT_EQ(ReaddirIsVidTS(drive_, id, sizeof id), 1);
}

// The probe runs on the disc task while the navigator may be reading the
// directory: it keeps off the navigator's progress flag and sector buffer.
TEST_F(ReadDirectoryTest, ProbeLeavesTheNavigatorsStateAlone) {
    insert(Fixture("dvd.iso"));
    // Fills the shared buffer with a pattern and raises the flag below, as if a directory read
    // were under way; any use of either by the probe would show.
    std::memset(lbuf, 0x5A, kLbufBytes);
    read_in_progress = 1;
    u8 id[32] = {};
    EXPECT_EQ(ReaddirIsVidTS(drive_, id, sizeof id), 1);
    EXPECT_EQ(read_in_progress, 1);
    EXPECT_TRUE(std::all_of(lbuf, lbuf + kLbufBytes, [](u8 b) { return b == 0x5A; }));

    // The failing path needs its own check, because a failed search clears the progress flag it
    // was given. The probe must therefore not hand it the navigator's flag.
    ASSERT_EQ(DriveFailSectors(256, 1), DRIVE_OK);
    EXPECT_EQ(ReaddirIsVidTS(drive_, id, sizeof id), 0);
    EXPECT_EQ(read_in_progress, 1);
}

}  // namespace
}  // namespace detect_test
