/*
 * Checks how clip-information files become records in the clip database, and how damaged,
 * oversized or missing ones are refused. A Clip description is turned into file bytes by File(),
 * passed on as a primary and an optional backup copy, and read back through a BDAV_ClpInfo bound
 * to the directory and clip number. The database is one shared object with a limited number of
 * entries and one fixed buffer, so loads add up until a reset or a delete. Warnings still return
 * 0, while a failed load must leave no entry behind.
 */
#include "core/bdav/database/bdav_clpinfodb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "bdav_clpi_file.h"
#include "fixtures/db_fixture.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

using namespace bdavclpi;

namespace {

// Each test gets a new, empty database, so clip numbers and buffer space used in one test do not
// count in the next.
class BdavClpiDb : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(BDAVClpiDBManagerCreate(), 0); }
    void TearDown() override { EXPECT_EQ(BDAVClpiDBManagerDelete(), 0); }

    // The byte vectors are taken by value and live until the call returns, which keeps the spans
    // valid while the database reads them. An empty optional stands for a file that could not be
    // opened.
    static int Load(u32 clip, std::optional<Bytes> primary, std::optional<Bytes> copy = std::nullopt,
                    u8 dir = 0) {
        std::optional<std::span<const u8>> p, c;
        if (primary) p = std::span<const u8>(*primary);
        if (copy) c = std::span<const u8>(*copy);
        return BDAVClpiDBManagerLoadClipFromBytes(dir, clip, p, c);
    }
    // The cast works because the clip info is the first part of the clip's whole record, so both
    // share one address. An object without a clip gives null.
    static tagBDAV_CLPI_CLIP_DATA* Bound(BDAV_ClpInfo& ci) {
        tagBDAV_CLPI_CLIP_INFO* info = nullptr;
        if (ci.GetClipInfo(&info) != 0) return nullptr;
        return reinterpret_cast<tagBDAV_CLPI_CLIP_DATA*>(info);
    }
};

// Two coarse entries over three fine ones: 0x10000 and 0x10800 fall in the first step of 0x80000
// ticks, and 0x80000 opens the second. The 3 in the last entry comes back in the top four bits of
// its fine word.
EpStream SmallMap(u16 pid = 0x1011) {
    return {pid, 1, {{{0x10000, 0x20}, {0x10800, 0x90}}, {{0x80000, 0x20100, 3}}}};
}

// Something in every segment: a bridge part, two ATC sequences, video with
// and without its extension, audio, a stream of another type, two program
// sequences (one with one group, one with a group of two and one of three
// indexes), an EP map of two streams.
Clip RichClip() {
    Clip c;
    c.appType = 2;
    // Bits 3-2 load as 2 and bits 1 and 0 as 1 each. The high nibble is set too, so a wrong mask
    // or shift would show in these fields.
    c.flags = 0xFB;  // low nibble 1011
    c.packets = 0x50000;
    c.atcs = {Atc{0, 1, {Stc{0x1001, 0, 0x10000, 0x90000}, Stc{0x1002, 0x400, 0x100000, 0x200000}}},
              Atc{0x30000, 0, {Stc{0x1003, 0x30000, 0x300000, 0x400000}}}};
    Program one{0, 0x100, {Stream{0x1011, 0x02, {0x31, 0x40}}, Stream{0x1100, 0x81, {0x31, 0x77}}}, {{0}}};
    one.declaredGroups = 1;
    // The first group has an even number of indexes and the second an odd one, so reading the
    // second correctly depends on the padding between them.
    Program two{0x30000,
                0x101,
                {Stream{0x1011, 0x1B, {0x61, 0x33, 0xC5, 0xEE}}, Stream{0x1100, 0x03, {0x62, 0}},
                 Stream{0x1200, 0x90, {}}},
                {{0, 1}, {0, 1, 2}}};
    c.programs = {one, two};
    c.epStreams = {SmallMap(), EpStream{0x1012, 2, {{{0x300000, 0x30000}}}}};
    return c;
}

TEST_F(BdavClpiDb, EverySegmentLoadsAsTheFileDescribesIt) {
    ASSERT_EQ(Load(3, File(RichClip())), 0);
    BDAV_ClpInfo ci;
    ASSERT_EQ(ci.Load(0, 3), 0);
    tagBDAV_CLPI_CLIP_DATA* d = Bound(ci);
    ASSERT_NE(d, nullptr);

    const tagBDAV_CLPI_CLIP_INFO& info = d->clip_info;
    EXPECT_EQ(info.Clip_stream_type, 1);
    EXPECT_EQ(info.application_type, 2);
    EXPECT_EQ(info.flags_bits_3_2, 2);
    EXPECT_EQ(info.flags_bit_1, 1);
    EXPECT_EQ(info.flags_bit_0, 1);
    EXPECT_EQ(info.stored_value_1, 0x11223344u);
    EXPECT_EQ(info.stored_value_2, 0x55667788u);
    EXPECT_EQ(info.number_of_source_packets, 0x50000u);
    EXPECT_EQ(info.stored_block[127], 127);
    EXPECT_EQ(info.TS_type_info_block[0], 0xA0) << "the block's length is dropped";
    EXPECT_EQ(info.TS_type_info_block[29], 0xA0 + 29);
    EXPECT_EQ(std::string(info.previous_clip_name, 5), "00001");
    EXPECT_EQ(info.previous_clip_exit_SPN, 0x100u);
    EXPECT_EQ(std::string(info.next_clip_name, 5), "00003");
    EXPECT_EQ(info.next_clip_entry_SPN, 0x200u);

    const tagBDAV_CLPI_SEQUENCE_INFO& seq = d->sequence_info;
    ASSERT_EQ(seq.number_of_ATC_sequences, 2);
    EXPECT_EQ(seq.ATC_sequences[0].offset_STC_id, 1);
    // The two ATC sequences have two and one STC sequences, so a reader that kept a fixed count
    // would misplace the second one's start packet.
    ASSERT_EQ(seq.ATC_sequences[0].number_of_STC_sequences, 2);
    EXPECT_EQ(seq.ATC_sequences[0].STC_sequences[1].PCR_PID, 0x1002);
    EXPECT_EQ(seq.ATC_sequences[0].STC_sequences[1].SPN_STC_start, 0x400u);
    EXPECT_EQ(seq.ATC_sequences[0].STC_sequences[1].presentation_end_time, 0x200000u);
    EXPECT_EQ(seq.ATC_sequences[1].SPN_ATC_start, 0x30000u);

    const tagBDAV_CLPI_PROGRAM_INFO& prog = d->program_info;
    ASSERT_EQ(prog.number_of_program_sequences, 2);
    const tagBDAV_CLPI_PROGRAM_SEQUENCE& p0 = prog.program_sequences[0];
    EXPECT_EQ(p0.number_of_stream_groups, 1);
    EXPECT_EQ(p0.stream_groups, nullptr) << "one group reads no group data";
    EXPECT_EQ(p0.streams[0].attribute_1, 0x3140) << "video: the attribute field as read";
    EXPECT_EQ(p0.streams[0].attribute_2, 0) << "no extension without bit 0";
    EXPECT_EQ(p0.streams[1].attribute_1, 0x13) << "audio byte 0x31: 3 in bits 0-3, 1 in bits 4-7";
    const tagBDAV_CLPI_PROGRAM_SEQUENCE& p1 = prog.program_sequences[1];
    EXPECT_EQ(p1.SPN_program_sequence_start, 0x30000u);
    // Bytes 0x61 and 0x33 load as one word. Bit 0 is set in 0x33, so an extension follows; in the
    // first program's 0x40 it is clear. Of the extension bytes 0xC5 and 0xEE, the first is what
    // shows up in attribute_2.
    EXPECT_EQ(p1.streams[0].attribute_1, 0x6133);
    EXPECT_EQ(p1.streams[0].attribute_2, 0x5C) << "the extension's first byte, nibbles swapped";
    EXPECT_EQ(p1.streams[1].attribute_1, 0x26);
    EXPECT_EQ(p1.streams[2].stream_PID, 0x1200) << "a stream of another type takes no attribute bytes";
    EXPECT_EQ(p1.streams[2].stream_coding_type, 0x90);
    ASSERT_NE(p1.stream_groups, nullptr);
    EXPECT_EQ(p1.stream_groups[0].number_of_stream_indexes, 2);
    ASSERT_EQ(p1.stream_groups[1].number_of_stream_indexes, 3)
        << "the padding after an even group is skipped";
    EXPECT_EQ(p1.stream_groups[1].stream_indexes[2], 2);

    const tagBDAV_CLPI_CPI& cpi = d->cpi;
    ASSERT_EQ(cpi.CPI_type, 1u);
    ASSERT_EQ(cpi.number_of_EP_map_streams, 2);
    const tagBDAV_CLPI_EP_MAP_STREAM& s0 = cpi.EP_map_streams[0];
    EXPECT_EQ(s0.stream_PID, 0x1011);
    EXPECT_EQ(s0.EP_stream_type, 1);
    EXPECT_EQ(s0.number_of_coarse_entries, 2);
    EXPECT_EQ(s0.number_of_fine_entries, 3u);
    // The bits above the low 14 hold the index of the coarse entry's first fine entry. The first
    // group has fine entries 0 and 1, so the second starts at 2.
    EXPECT_EQ(s0.coarse[1].word0 >> 14, 2u);
    EXPECT_EQ(s0.fine[2].word >> 28, 3u) << "the fine word is kept whole";
    EXPECT_EQ(cpi.EP_map_streams[1].EP_stream_type, 2);
    EXPECT_EQ(d->clip_marks.number_of_clip_marks, 0);
    EXPECT_EQ(d->makers_private_data.number_of_entries, 0);
}

TEST_F(BdavClpiDb, TuMapLoadsPerAtcSequence) {
    Clip c;
    c.cpiType = 2;
    c.atcs = {Atc{0, 0, {Stc{0x1001, 0, 0, 100}}}, Atc{0x500, 1, {Stc{0x1001, 0x500, 200, 300}}}};
    // One list per ATC sequence, of different lengths; the loaded arrays are indexed by sequence
    // first and entry second.
    c.tu = {{7, {0, 0x10, 0x20}}, {9, {0x500}}};
    ASSERT_EQ(Load(1, File(c)), 0);
    BDAV_ClpInfo ci;
    ASSERT_EQ(ci.Load(0, 1), 0);
    tagBDAV_CLPI_CPI* cpi = nullptr;
    ASSERT_EQ(ci.GetCPI(&cpi), 0);
    EXPECT_EQ(cpi->CPI_type, 2u);
    EXPECT_EQ(cpi->TU_map_head, 0xABCD0001u);
    EXPECT_EQ(cpi->offset_arrival_times[1], 9u);
    ASSERT_EQ(cpi->number_of_TU_entries[0], 3u);
    EXPECT_EQ(cpi->TU_start_SPNs[0][2], 0x20u);
    EXPECT_EQ(cpi->TU_start_SPNs[1][0], 0x500u);
}

TEST_F(BdavClpiDb, WarningsLeaveTheLoadGoing) {
    struct Case {
        const char* name;
        void (*change)(Clip&);
        const char* line;
    };
    const Case cases[] = {
        {"type", [](Clip& c) { c.type = "XXXX"; }, "Invalid clpi type_indicator!"},
        {"version", [](Clip& c) { c.version = "0200"; }, "Invalid clpi version_number!"},
        {"codec", [](Clip& c) { c.appType = 2, c.codecNext = "MPEG"; },
         "Invalid clpi Clip_codec_identifier!"},
    };
    // The number moves on with each case, because a clip that is already loaded would not be read
    // again and its warning would not appear.
    u32 clip = 1;
    for (const Case& k : cases) {
        Clip c;
        c.epStreams = {SmallMap()};
        k.change(c);
        LogCapture cap;
        EXPECT_EQ(Load(clip++, File(c)), 0) << k.name;
        EXPECT_EQ(cap.count(k.line), 1u) << k.name;
        // The expected text stops before the line number, so edits to the source do not break the
        // check.
        EXPECT_TRUE(cap.contains("*** WARNING - src/core/bdav/database/bdav_clpinfodb(line ")) << k.name;
    }
}

TEST_F(BdavClpiDb, InvalidContentIsRefused) {
    struct Case {
        const char* name;
        void (*change)(Clip&);
        int code;
        const char* line;
    };
    // -6 marks content that was read and found invalid; -4 marks data that ends too early, as with
    // 20 declared streams in a file that describes one.
    const Case cases[] = {
        {"CPI type 3", [](Clip& c) { c.cpiType = 3; }, -6, "Invalid CPI type!"},
        {"33 EP-map streams", [](Clip& c) { c.epStreams.assign(33, SmallMap()); }, -6,
         "Too many EP map streams!"},
        {"a group larger than its program",
         [](Clip& c) {
             // The first group lists stream 0 twice, which makes it longer than the program's
             // stream list.
             c.programs[0].groups = {{0, 0}, {0}};
         },
         -6, "Too many stream indexes"},
        {"EP streams declared past the file", [](Clip& c) { c.declaredEpStreams = 20; }, -4,
         "Failed to read the clpi file!"},
        {"a cut TU map", [](Clip& c) { c.cpiType = 2, c.tu = {}; }, -4, "Failed to read the clpi file!"},
    };
    u32 clip = 1;
    for (const Case& k : cases) {
        Clip c;
        c.epStreams = {SmallMap()};
        k.change(c);
        LogCapture cap;
        EXPECT_EQ(Load(clip, File(c)), k.code) << k.name;
        EXPECT_TRUE(cap.contains(k.line)) << k.name;
        // The group case fails in ProgramInfo, segment 2; the others fail in the CPI, segment 3.
        EXPECT_TRUE(cap.contains("Failed to load clpi data (segment 3)!") ||
                    cap.contains("Failed to load clpi data (segment 2)!"))
            << k.name;
        BDAV_ClpInfo ci;
        // Binding fails with -6, as for a clip that was not loaded, so the segments read before
        // the failure must have been dropped.
        EXPECT_EQ(ci.Load(0, clip), -6) << k.name << ": nothing half-loaded";
        ++clip;
    }
}

TEST_F(BdavClpiDb, CoarseEntriesThatReferenceNoFineEntryAreRefused) {
    Clip c;
    c.epStreams = {SmallMap()};
    // File() fills in where each segment starts, which gives the patch below its address.
    Layout l;
    Bytes file = File(c, &l);
    // The second coarse entry's fine index, past the three fine entries.
    const std::size_t coarse1 = l.starts[3] + 6 + 2 + 12 + 4 + 8;
    // Writes 7 as the fine index above the low 14 bits, while valid indexes are 0 to 2. The low
    // six bits of the last byte are kept, enough for this entry's coarse time of 0x80000 / 0x80000
    // = 1, so the index alone is wrong.
    dbfix::setBe32(file, coarse1, 7u << 14 | (file[coarse1 + 3] & 0x3F));
    LogCapture cap;
    EXPECT_EQ(Load(1, file), -6);
    EXPECT_TRUE(cap.contains("a coarse entry references no fine entry"));
}

// Each segment of the primary damaged in turn, with a copy laid out
// differently (its segments start elsewhere): the clip loads whole, the
// damaged segment from the copy at the copy's own addresses.
TEST_F(BdavClpiDb, DamagedSegmentsLoadFromTheCopy) {
    const Clip c = RichClip();
    Layout l;
    const Bytes good = File(c, &l);
    // ClipInfo lies at its fixed place; the copy's later segments start 16
    // bytes later than the primary's.
    const std::size_t clipInfoEnd = 40 + ClipInfoSegment(c).size();
    // The 16 filler bytes shift what follows, so a loader that used the primary's addresses on the
    // copy would read the wrong bytes.
    Bytes copy(good.begin(), good.begin() + clipInfoEnd);
    copy.insert(copy.end(), 16, 0xEE);
    copy.insert(copy.end(), good.begin() + clipInfoEnd, good.end());
    // The start addresses are stored from byte 4 on, four bytes each: segments 1, 2 and 3 at 8, 12
    // and 16. Each is raised by the size of the filler.
    for (std::size_t k = 1; k < 4; ++k) dbfix::setBe32(copy, 4 + 4 * k, l.starts[k] + 16);

    struct Case {
        const char* name;
        std::size_t at;
    };
    const Case cases[] = {{"ClipInfo", 0}, {"SequenceInfo", 1}, {"ProgramInfo", 2}, {"CPI", 3}};
    u32 clip = 1;
    for (const Case& k : cases) {
        // A segment start beyond the file fails its seek.
        Bytes primary = good;
        // ClipInfo has a fixed place at byte 40 and no address to spoil, so the file is cut 100
        // bytes into it. That removes the later segments as well, and they too have to come from
        // the copy.
        if (k.at == 0)
            primary.resize(40 + 100);
        else
            dbfix::setBe32(primary, 4 + 4 * k.at, 0x7FFFFFF0);
        LogCapture cap;
        ASSERT_EQ(Load(clip, primary, copy), 0) << k.name;
        BDAV_ClpInfo ci;
        ASSERT_EQ(ci.Load(0, clip), 0) << k.name;
        tagBDAV_CLPI_CLIP_DATA* d = Bound(ci);
        // One value from each of the four segments, chosen late in its data or dependent on
        // earlier counts, so a segment read from a wrong place is likely to show.
        EXPECT_EQ(d->clip_info.next_clip_entry_SPN, 0x200u) << k.name;
        EXPECT_EQ(d->sequence_info.ATC_sequences[1].SPN_ATC_start, 0x30000u) << k.name;
        EXPECT_EQ(d->program_info.program_sequences[1].stream_groups[1].number_of_stream_indexes, 3)
            << k.name;
        EXPECT_EQ(d->cpi.EP_map_streams[0].number_of_fine_entries, 3u) << k.name;
        ++clip;
    }

    LogCapture cap;
    EXPECT_EQ(Load(clip, std::nullopt, copy), 0) << "a missing primary: the copy";
    EXPECT_TRUE(cap.contains("Failed to open the specified clip information file ((primary))"));
    ++clip;

    Bytes badCopy = copy;
    // Byte 16 is 4 + 4 x 3, the start address of the CPI. With it spoiled in both files there is
    // no good source left for that segment.
    dbfix::setBe32(badCopy, 16, 0x7FFFFFF0);
    Bytes badPrimary = good;
    dbfix::setBe32(badPrimary, 16, 0x7FFFFFF0);
    // Clearing drops the lines of the load before, so the checks below see this failure's
    // messages.
    cap.clear();
    EXPECT_EQ(Load(clip, badPrimary, badCopy), -4) << "both copies damaged";
    EXPECT_TRUE(cap.contains("Failed to seek to the start of the CPI() data segment!"));
    EXPECT_TRUE(cap.contains("Failed to load clpi data (segment 3)!"));
    BDAV_ClpInfo ci;
    EXPECT_EQ(ci.Load(0, clip), -6);

    cap.clear();
    EXPECT_EQ(Load(clip, std::nullopt, std::nullopt), -4);
    // Twenty bytes end before ClipInfo's place at byte 40, and there is no copy to turn to.
    EXPECT_EQ(Load(clip, Bytes(20, 0), std::nullopt), -4);
    EXPECT_TRUE(cap.contains("Failed to load main clpi data!"));
}

TEST_F(BdavClpiDb, EntriesAreCountedPerDirectoryAndClip) {
    Clip c;
    c.epStreams = {SmallMap()};
    const Bytes file = File(c);
    ASSERT_EQ(Load(7, file, std::nullopt, 0), 0);
    // No bytes are given at all, so success here shows that the entry was found before a read was
    // tried.
    EXPECT_EQ(Load(7, std::nullopt, std::nullopt, 0), 0) << "a loaded clip is not read again";
    EXPECT_EQ(Load(7, file, std::nullopt, 2), 0) << "the same number in another directory";
    // Clips 100 to 297 are 198 entries; with clip 7 in directories 0 and 2 that makes 200.
    for (u32 clip = 100; clip < 298; ++clip) ASSERT_EQ(Load(clip, file), 0) << clip;
    LogCapture cap;
    // The same call returned 0 while there was room. The check for a full database therefore comes
    // before the search for an entry that is already there.
    EXPECT_EQ(Load(7, file, std::nullopt, 0), -6) << "full: also a clip among the 200";
    EXPECT_TRUE(cap.contains("Clip information database is full!"));
    // A reset empties the database without deleting it, so loads work again without another
    // create.
    EXPECT_EQ(BDAVClpiDBManagerReset(), 0);
    BDAV_ClpInfo ci;
    EXPECT_EQ(ci.Load(0, 7), -6);
    EXPECT_EQ(Load(7, file), 0);
}

TEST_F(BdavClpiDb, NamesOutsideTheDirectoriesAreRefused) {
    Clip c;
    c.epStreams = {SmallMap()};
    const Bytes file = File(c);
    LogCapture cap;
    // File names have five digits, so 99999 is the highest number that fits.
    EXPECT_EQ(Load(100000, file), -6) << "six digits";
    EXPECT_EQ(Load(1, file, std::nullopt, 5), -2) << "no directory BDAV5";
    EXPECT_EQ(BDAVClpiDBManagerLoadClip(0, 0xFFFFFFFFu), -6);
    // Both bad clip numbers write this line; the bad directory writes its own and returns -2
    // instead of -6.
    EXPECT_EQ(cap.count("Invalid clip number"), 2u);
    EXPECT_TRUE(cap.contains("Invalid BDAV directory number (5)!"));
}

// The buffer holds 0x280000 bytes: EP maps of 65535 coarse and 262143 fine
// entries take 1.5 MiB each, so the second clip cannot fit; the failed load
// gives its space back, and a reset makes room.
TEST_F(BdavClpiDb, AFullBufferFailsTheLoadAndGivesItsSpaceBack) {
    Clip big;
    std::vector<CoarseGroup> groups(65535);
    u32 spn = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // The first 65534 groups get four entries each, 262136 together, and the last takes the
        // remaining 7 to reach 262143.
        const std::size_t n = g < 65535 - 1 ? 4 : 262143 - 4 * (65535 - 1);
        for (std::size_t i = 0; i < n; ++i) groups[g].push_back({static_cast<u32>(g) << 19, spn++});
    }
    big.epStreams = {EpStream{0x1011, 1, groups}};
    const Bytes file = File(big);
    // The map needs 65535 x 8 + 262143 x 4 = 1572852 bytes, which leaves 1048588 of the 2621440 in
    // the buffer, too few for a second one.
    ASSERT_EQ(Load(1, file), 0);
    LogCapture cap;
    EXPECT_EQ(Load(2, file), -3);
    EXPECT_TRUE(cap.contains("Clip information database memory buffer is full!"));
    EXPECT_TRUE(cap.contains("Failed to allocate buffer!"));
    Clip small;
    small.epStreams = {SmallMap()};
    // Thirty small clips follow the failed load. Had it kept the part it had already taken, there
    // could be too little left for them.
    for (u32 clip = 10; clip < 40; ++clip) EXPECT_EQ(Load(clip, File(small)), 0) << "space given back";
    EXPECT_EQ(BDAVClpiDBManagerReset(), 0);
    // The file refused above loads now, so the lack of space was the reason and not its content.
    EXPECT_EQ(Load(2, file), 0);
}

// Runs without the fixture, because it has to see the calls before a create and after a delete.
TEST(BdavClpiDbLife, CreateTwiceAndLoadWithoutDatabase) {
    // Declared first and so destroyed last, after the log capture and the clip object below.
    OsLeakCheck leaks;
    LogCapture cap;
    EXPECT_EQ(BDAVClpiDBManagerLoadClip(0, 1), -5);
    EXPECT_TRUE(cap.contains("Clip information database doesn't exist!"));
    ASSERT_EQ(BDAVClpiDBManagerCreate(), 0);
    // The second create must leave the first database in place: the single delete that follows
    // still succeeds.
    EXPECT_EQ(BDAVClpiDBManagerCreate(), -6);
    EXPECT_TRUE(cap.contains("Clip information database already exists!"));
    EXPECT_EQ(BDAVClpiDBManagerDelete(), 0);
    EXPECT_EQ(BDAVClpiDBManagerReset(), -5);
    BDAV_ClpInfo ci;
    // Without a database Load gives -5; with one that lacks the clip it gives -6.
    EXPECT_EQ(ci.Load(0, 1), -5);
    EXPECT_TRUE(cap.contains("Clipinfo database not initialized"));
}

TEST_F(BdavClpiDb, ClipsAreReadFromTheirDirectory) {
    dbfix::DiscRoot root;
    Clip c;
    c.epStreams = {SmallMap()};
    // The packet count differs in each file and so tells which one was read.
    c.packets = 0x1111;
    root.write("/mnt/cdrom/BDAV/CLIPINF/00007.clpi", File(c));
    c.packets = 0x2222;
    root.write("/mnt/cdrom/BDAV2/CLIPINF/00007.clpi", File(c));
    c.packets = 0x3333;
    // BDAV1 has no file in its main CLIPINF directory, so its clip has to come from the backup
    // path. Directory 0 is plain BDAV, without a number.
    root.write("/mnt/cdrom/BDAV1/BACKUP/CLIPINF/00007.clpi", File(c));
    const std::pair<u8, u32> expected[] = {{0, 0x1111}, {2, 0x2222}, {1, 0x3333}};
    for (const auto& [dir, packets] : expected) {
        ASSERT_EQ(BDAVClpiDBManagerLoadClip(dir, 7), 0) << int{dir};
        BDAV_ClpInfo ci;
        ASSERT_EQ(ci.Load(dir, 7), 0);
        tagBDAV_CLPI_CLIP_INFO* info = nullptr;
        ASSERT_EQ(ci.GetClipInfo(&info), 0);
        EXPECT_EQ(info->number_of_source_packets, packets) << int{dir};
    }
    LogCapture cap;
    // Directory 3 has neither file. The load fails with -4 after trying both, and the log names
    // each path, with clip 7 written as 00007.
    EXPECT_EQ(BDAVClpiDBManagerLoadClip(3, 7), -4);
    EXPECT_TRUE(cap.contains(
        "Failed to open the specified clip information file (/mnt/cdrom/BDAV3/CLIPINF/00007.clpi)"));
    EXPECT_TRUE(cap.contains("(/mnt/cdrom/BDAV3/BACKUP/CLIPINF/00007.clpi)"));
}

}  // namespace
