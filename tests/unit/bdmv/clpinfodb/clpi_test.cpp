/*
 * Loads clip information files into the clip database and reads them back through ClpInfo handles.
 * The writer builds a file from a ClipSpec, a test may damage its bytes, and the loader takes it
 * with or without a twin copy; the checks then compare codes, log lines and stored fields. The
 * database is one shared state: it must be created before a load, a loaded clip number is not
 * parsed again, and unload empties it for reuse. In these tests -1 stands for no database or a
 * full table, -3 for a load that failed, and -5 for a handle asking for a clip that is not loaded.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bdmv/clpinfodb/clpinfodb.h"
#include "fixtures/clpi_writer.h"
#include "fixtures/db_fixture.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "util/env.h"

using namespace clpi_writer;

namespace {

using File = std::vector<u8>;

// The span refers to the by-value parameter, which lives until the call has returned. Without a
// twin the loader is given nullopt, meaning no backup copy, and not an empty file.
int Load(u32 clip, const File& main, std::optional<File> twin = std::nullopt) {
    std::optional<std::span<const u8>> t;
    if (twin) t = std::span<const u8>(*twin);
    return ClpInfoMgrLoadFromBytes(clip, std::span<const u8>(main), t);
}

// A main file that does not open, with the twin there to replace it.
int LoadTwinOnly(u32 clip, const File& twin) {
    return ClpInfoMgrLoadFromBytes(clip, std::nullopt, std::span<const u8>(twin));
}

// Three points that the writer lays out as two coarse entries: the third point starts the second
// one, which therefore refers to fine entry 2. Other tests rely on this, for instance by searching
// for SPN 0x20000 and expecting coarse entry 1.
EpMapSpec SmallMap(u16 pid = 0x1011) {
    return {pid, 1, {{0x10000, 100}, {0x20000, 1000, true}, {0x80000, 0x20000}}};
}

ClipSpec PlainClip() {
    ClipSpec s;
    s.epMaps = {SmallMap()};
    return s;
}

// A clip with something in every part: ATC delta entries, fonts, two ATC
// sequences (the first with its STC ids starting at 1), a stream of every
// kind including one of an unknown coding type, two EP maps and extension
// data with extents, a CPI_SS, a down-mix block and an unknown block.
ClipSpec RichClip() {
    ClipSpec s;
    s.clipStreamType = 1;
    s.appType = 6;
    s.recordingRate = 0x00BEBC20;
    s.packets = 0x50000;
    s.atcDelta = true;
    s.deltas = {{0x12345678, "00009M2TS"}};
    s.fonts = {"00001", "00002"};
    s.atcs = {
        AtcSpec{0, 1, {StcSpec{0x1001, 0, 0x10000, 0x90000}, StcSpec{0x1002, 0x40080, 0x100000, 0x200000}}},
        AtcSpec{0x60000, 0, {StcSpec{0x1003, 0x60000, 0x300000, 0x400000}}}};
    // The length counts the coding type byte as well as what follows it, so 5 covers type 0x07 and
    // the four tail bytes.
    StreamSpec unknown{0x1300, 0x07};
    unknown.length = 5;
    unknown.tail = {0xAA, 0xBB, 0xCC, 0xDD};
    s.programs = {{StreamSpec{0x1011, 0x1B, {0x61, 0x32, 0, 0}},
                   StreamSpec{0x1100, 0x81, {0x31, 'e', 'n', 'g'}}, unknown,
                   StreamSpec{0x1200, 0x90, {'j', 'p', 'n', 0}},
                   StreamSpec{0x1800, 0x92, {0x01, 'f', 'r', 'a'}, "ISRCTEXTSUB1"}}};
    // The second map has a single point and comes last, so its fine entry ends the CPI section;
    // raising its fine count by one then asks for bytes beyond the section.
    s.epMaps = {SmallMap(0x1011), EpMapSpec{0x1100, 3, {{0x10000, 50}}}};
    s.ext = true;
    s.extEntries = {ExtSpec{1, 2, {1, 2, 3, 4}}, ExtSpec{2, 4, ExtentBytes({100, 200, 300})},
                    ExtSpec{2, 6, CpiBytes({EpMapSpec{0x1012, 1, {{0x10000, 7}, {0x20000, 70}}}})},
                    ExtSpec{3, 9, {0}}};
    return s;
}

class ClpiDb : public ::testing::Test {
protected:
    // The three variables change how clips are loaded, so values inherited from the shell are
    // removed before each test.
    void SetUp() override {
        for (const char* v : {"MISAUTHORED", "panasonic_3d_workaround", "disney_3d_workaround"})
            ASSERT_EQ(EnvUnset(v), 0);
        ASSERT_EQ(ClpInfoMgrCreate(), 0);
    }
    // The database is deleted before the leak check, since whatever it still holds would be
    // reported. The variables are cleared here too, because a test may have set one.
    void TearDown() override {
        EXPECT_EQ(ClpInfoMgrDelete(), 0);
        for (const char* v : {"MISAUTHORED", "panasonic_3d_workaround", "disney_3d_workaround"})
            EXPECT_EQ(EnvUnset(v), 0);
        leaks_.expectNothingLeft();
    }
    // As a member it is constructed before SetUp runs, so what the create call acquires is within
    // its view.
    OsLeakCheck leaks_;
};

// Does not use the fixture, because it needs the state before the first create.
TEST(ClpiLifeCycle, CreateTwiceUnloadAndDeleteWithoutCreate) {
    OsLeakCheck leaks;
    LogCapture cap;
    EXPECT_EQ(ClpInfoMgrUnload(), -1);
    EXPECT_TRUE(cap.contains("ClpInfoMgrUnload: Database not created!"));
    EXPECT_EQ(ClpInfoMgrLoadFromBytes(1, Build(PlainClip()), std::nullopt), -1);
    EXPECT_TRUE(cap.contains("ClpInfoMgrLoad: Database not created!"));
    EXPECT_EQ(ClpInfoMgrDelete(), -1);
    EXPECT_TRUE(cap.contains("ClpInfoMgrDelete: Database doesn't exist!"));

    ASSERT_EQ(ClpInfoMgrCreate(), 0);
    ASSERT_EQ(Load(4, Build(PlainClip())), 0);
    EXPECT_EQ(ClpInfoMgrCreate(), -1);
    EXPECT_TRUE(cap.contains("ClpInfoMgrCreate: Database already created!"));
    ClpInfo ci{};
    EXPECT_EQ(ci.ClpInfoLoad(4, -1), 0) << "the first handle and its clips survive the second create";
    EXPECT_EQ(ClpInfoMgrDelete(), 0);
    // The handle outlives the database but does not keep it alive: the code is -1 for no database,
    // not -5 for an unknown clip.
    EXPECT_EQ(ci.ClpInfoLoad(4, -1), -1);
    leaks.expectNothingLeft();
}

TEST_F(ClpiDb, EveryPartOfARichClipLoads) {
    LogCapture cap;
    ASSERT_EQ(Load(5, Build(RichClip())), 0) << cap.text();
    ClpInfo ci{};
    ASSERT_EQ(ci.ClpInfoLoad(5, -1), 0);

    tagCLIPINFO_db* info = nullptr;
    ASSERT_EQ(ci.ClpInfoGet_ClipInfo(&info), 0);
    EXPECT_EQ(info->Clip_stream_type, 1);
    EXPECT_EQ(info->application_type, 6);
    EXPECT_EQ(ci.ClpInfoGet_ubAppType(), 6);
    EXPECT_EQ(info->is_ATC_delta, 1u);
    EXPECT_EQ(info->TS_recording_rate, 0x00BEBC20u);
    EXPECT_EQ(info->number_of_source_packets, 0x50000u);
    EXPECT_EQ(info->validity_flags, 0x80);
    // The identifier is a fixed field of four characters, so the length is given explicitly and no
    // terminator is relied on.
    EXPECT_EQ(std::string(info->format_identifier, 4), "HDMV");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(info->stream_format_name), 16), "stream-format-nm");
    ASSERT_EQ(info->number_of_ATC_delta_entries, 1);
    EXPECT_EQ(info->ATC_delta_entries[0].ATC_delta, 0x12345678u);
    EXPECT_EQ(std::string(info->ATC_delta_entries[0].following_clip_file_name, 5), "00009");
    EXPECT_EQ(std::string(info->ATC_delta_entries[0].clip_codec_identifier, 4), "M2TS");
    u8 fonts = 0;
    u8* names = nullptr;
    ASSERT_EQ(ci.ClpInfoGet_FontInfo(&fonts, &names), 0);
    ASSERT_EQ(fonts, 2);
    // Font names are packed five characters each with nothing between them, so the second name
    // starts at byte 5.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(names), 10), "0000100002");
    unsigned size = 0, num = 0;
    ASSERT_EQ(ci.ClpInfoGet_ClipSize(&size), 0);
    // The clip size is the number of source packets, not a number of bytes.
    EXPECT_EQ(size, 0x50000u);
    ASSERT_EQ(ci.ClpInfoGet_ClipNum(&num), 0);
    EXPECT_EQ(num, 5u);

    tagSEQUENCEINFO_db* seq = nullptr;
    ASSERT_EQ(ci.ClpInfoGet_SequenceInfo(&seq), 0);
    ASSERT_EQ(seq->number_of_ATC_sequences, 2);
    const ClpiAtcSequence& atc0 = seq->ATC_sequences[0];
    // With offset 1 and two sequences the valid indices are 1 and 2, so a loop from 0 up to the
    // count would read the empty record and miss the last one.
    EXPECT_EQ(atc0.offset_STC_id, 1);
    ASSERT_EQ(atc0.number_of_STC_sequences, 2);
    // Stored by STC id: the record below the offset is there and empty.
    EXPECT_EQ(atc0.STC_sequences[0].PCR_PID, 0);
    EXPECT_EQ(atc0.STC_sequences[1].PCR_PID, 0x1001);
    EXPECT_EQ(atc0.STC_sequences[2].PCR_PID, 0x1002);
    EXPECT_EQ(atc0.STC_sequences[2].SPN_STC_start, 0x40080u);
    EXPECT_EQ(atc0.STC_sequences[2].presentation_start_time, 0x100000u);
    EXPECT_EQ(atc0.STC_sequences[2].presentation_end_time, 0x200000u);
    EXPECT_EQ(seq->ATC_sequences[1].SPN_ATC_start, 0x60000u);
    // This sequence has offset 0, so its first record is at index 0.
    EXPECT_EQ(seq->ATC_sequences[1].STC_sequences[0].PCR_PID, 0x1003);

    tagPROGRAMINFO_db* prog = nullptr;
    ASSERT_EQ(ci.ClpInfoGet_ProgramInfo(&prog), 0);
    ASSERT_EQ(prog->number_of_program_sequences, 1);
    const ClpiProgramSequence& ps = prog->program_sequences[0];
    EXPECT_EQ(ps.program_map_PID, 0x0100);
    ASSERT_EQ(ps.number_of_streams_in_ps, 5);
    const ClpiStreamCodingInfo& video = ps.streams[0].coding_info;
    // The writer's bytes 0x61 and 0x32 are taken apart by halves: 6 is the format, 1 the frame
    // rate and 3 the aspect ratio, while the low half of the second byte gives oc_flag the value
    // 2.
    EXPECT_EQ(video.stream_coding_type, 0x1B);
    EXPECT_EQ(video.video_format, 6);
    EXPECT_EQ(video.frame_rate, 1);
    EXPECT_EQ(video.aspect_ratio, 3);
    EXPECT_EQ(video.oc_flag, 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(video.ISRC), 12), "ISRC00000001");
    // Audio has no fields of its own for these values; its 0x31 is split into the same two halves
    // and stored in the video fields.
    const ClpiStreamCodingInfo& audio = ps.streams[1].coding_info;
    EXPECT_EQ(audio.video_format, 3);  // audio_presentation_type
    EXPECT_EQ(audio.frame_rate, 1);    // sampling_frequency
    EXPECT_EQ(std::string(audio.language_code, 3), "eng");
    // The unknown kind is skipped by its length; the streams after it are whole.
    EXPECT_EQ(ps.streams[2].stream_PID, 0x1300);
    EXPECT_EQ(ps.streams[2].coding_info.stream_coding_type, 0x07);
    EXPECT_EQ(ps.streams[3].stream_PID, 0x1200);
    EXPECT_EQ(std::string(ps.streams[3].coding_info.language_code, 3), "jpn");
    EXPECT_EQ(ps.streams[4].stream_PID, 0x1800);
    EXPECT_EQ(ps.streams[4].coding_info.character_code, 1);
    EXPECT_EQ(std::string(ps.streams[4].coding_info.language_code, 3), "fra");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ps.streams[4].coding_info.ISRC), 12), "ISRCTEXTSUB1");

    tagEP_MAP* ep = nullptr;
    ASSERT_EQ(ci.ClpInfoGet_EPMap(&ep), 0);
    ASSERT_EQ(ep->number_of_stream_PID_entries, 2);
    const tagSTREAM_PID_ENTRY& e0 = ep->stream_PID_entries[0];
    EXPECT_EQ(e0.stream_PID, 0x1011);
    EXPECT_EQ(e0.EP_stream_type, 1);
    EXPECT_EQ(e0.number_of_EP_coarse_entries, 2);
    EXPECT_EQ(e0.number_of_EP_fine_entries, 3u);
    // The fine table is addressed from the start of the PID's own block: a 4-byte address field
    // plus two coarse entries of 8 bytes make 20.
    EXPECT_EQ(e0.EP_fine_table_start_address, 4u + 8 * 2);
    // The upper 18 bits of a coarse entry's first word are the index of its first fine entry; the
    // third point is fine entry 2.
    EXPECT_EQ(e0.coarse[1].word0 >> 14, 2u);
    // The top bit of a fine entry carries the flag that SmallMap sets on its second point.
    EXPECT_EQ(e0.fine[1].word >> 31, 1u);
    EXPECT_EQ(ep->stream_PID_entries[1].stream_PID, 0x1100);
    EXPECT_EQ(ep->stream_PID_entries[1].EP_stream_type, 3);
    EXPECT_EQ(ci.ClpInfoIsEPMapped(), 1);

    tagEXTENT_START_POINT_db* ext = nullptr;
    ASSERT_EQ(ci.ClpInfoGet_ExtentStartPointInfo(&ext), 0);
    ASSERT_EQ(ext->number_of_extent_start_points, 3u);
    EXPECT_EQ(ext->SPN_extent_start[2], 300u);
    // The down-mix block is recognised, the unknown one logged, and the clip loads.
    EXPECT_TRUE(cap.contains("clpinfoLoadExtensionData:"));
    EXPECT_TRUE(cap.contains(
        "Error loading extension data! msg=Extension Data IDs do not match any known values id1=3 id2=9"));
    // The pair 1 and 2 is the down-mix block. It must not be reported as unknown although nothing
    // from it is read back here.
    EXPECT_FALSE(cap.contains("id1=1 id2=2"));
}

TEST_F(ClpiDb, ClipAlreadyLoadedIsNotReadAgain) {
    ASSERT_EQ(Load(7, Build(PlainClip())), 0);
    // These bytes could not pass the header check, so a result of 0 shows that the second load
    // returned before parsing them.
    const File garbage(100, 0xEE);
    EXPECT_EQ(Load(7, garbage), 0);
    ClpInfo ci{};
    ASSERT_EQ(ci.ClpInfoLoad(7, -1), 0);
    EXPECT_EQ(ci.ClpInfoIsEPMapped(), 1);
}

TEST_F(ClpiDb, HeaderTypeAndVersionRule) {
    struct Case {
        const char* type;
        const char* version;
        int code;
        std::vector<const char*> lines;
    };
    const std::vector<Case> cases{
        {"HDMV", "0089", 0, {}},
        {"HDMV", "0240", 0, {}},
        {"HDMV",
         "0088",
         -3,
         {"ClpInfoLoad: Version Number Invalid!", "version number:  88", "ClpInfoMgrLoadMainData Failed!",
          "ClpInfoMgrLoad:  No BACKUP!"}},
        {"MPLS", "0200", -3, {"ClpInfoLoad: Invalid type indicator!"}},
    };
    // Each case takes a new clip number, because a number that has loaded would be answered
    // without reading the next file.
    u32 clip = 10;
    for (const Case& c : cases) {
        ClipSpec s = PlainClip();
        s.type = c.type;
        s.version = c.version;
        LogCapture cap;
        EXPECT_EQ(Load(clip, Build(s)), c.code) << c.version;
        for (const char* line : c.lines) EXPECT_TRUE(cap.contains(line)) << line << "\n" << cap.text();
        ClpInfo ci{};
        EXPECT_EQ(ci.ClpInfoLoad(clip, -1), c.code == 0 ? 0 : -5);
        ++clip;
    }
    LogCapture cap;
    // Six bytes are too few for the 8-byte header, yet the loader returns the same -3 as for wrong
    // contents; the log line tells them apart.
    EXPECT_EQ(Load(20, File{'H', 'D', 'M', 'V', '0', '2'}), -3);
    EXPECT_TRUE(cap.contains("ClpInfoLoad: Failed to read type indicator!"));
}

// One row per (section, damage): the section under test is laid out last so
// that the file can end exactly at it, one byte short of it, or with its
// count raised by one record it does not hold.
enum class Damage { Exact, OneShort, StartPastEnd, CountOver };

// One damage to one section and the expected load code. stepLine is checked only for a failing
// load, so rows that expect 0 leave it empty.
struct SectionCase {
    const char* name;
    Section section;
    Damage damage;
    std::size_t countAt;  // offset of the count byte in the section (CountOver)
    u8 setTo;             // the count written there; 0: one more than it was
    int code;
    const char* stepLine;
};

class ClpiSection : public ClpiDb, public ::testing::WithParamInterface<SectionCase> {};

File Damaged(const SectionCase& c, const ClipSpec& base) {
    ClipSpec s = base;
    // Moves the section under test to the end of the order, so that cutting the file there removes
    // bytes of this section and of no other. ClipInfo is not moved; cutting it short also drops
    // the sections behind it.
    std::vector<Section> order;
    for (Section x : s.order)
        if (x != c.section) order.push_back(x);
    if (c.section != Section::ClipInfo) order.push_back(c.section);
    s.order = order;
    Layout layout;
    File f = Build(s, &layout);
    const auto [start, end] = layout.at.at(c.section);
    switch (c.damage) {
        case Damage::Exact:
            f.resize(end);
            break;
        case Damage::OneShort:
            // Removes the last byte of the section's last record while its length and counts still
            // claim it.
            f.resize(end - 1);
            break;
        case Damage::StartPastEnd: {
            // Positions in the file header of the 4-byte big-endian start address of each section.
            static const std::map<Section, std::size_t> kAddressAt{
                {Section::Sequence, 8}, {Section::Program, 12}, {Section::Cpi, 16}, {Section::Ext, 24}};
            // One byte beyond the end, so the address is wrong even for a reader that accepts a
            // start exactly at the end. The loop stores the high byte first: the shifts are 24,
            // 16, 8 and 0.
            const u32 past = static_cast<u32>(f.size() + 1);
            for (int i = 0; i < 4; ++i)
                f[kAddressAt.at(c.section) + i] = static_cast<u8>(past >> (24 - 8 * i));
            break;
        }
        case Damage::CountOver:
            // Raising a count by one is enough where the section ends the file, since the extra
            // record has no bytes left. A fixed 255 is used where bytes behind the records could
            // still be taken for one more.
            f[start + c.countAt] = c.setTo ? c.setTo : static_cast<u8>(f[start + c.countAt] + 1);
            // ClipInfo stays followed by the other sections, so its counts are
            // raised beyond everything the file holds.
            if (c.section != Section::ClipInfo) f.resize(end);
            break;
    }
    return f;
}

TEST_P(ClpiSection, FailsItsStepAndLeavesTheDatabaseAsItWas) {
    const SectionCase& c = GetParam();
    ClipSpec base = RichClip();
    // Loaded before the damaged clip, to show afterwards that the failure did not disturb what was
    // already stored.
    ASSERT_EQ(Load(99, Build(PlainClip())), 0);
    LogCapture cap;
    EXPECT_EQ(Load(1, Damaged(c, base)), c.code) << cap.text();
    ClpInfo ci{};
    EXPECT_EQ(ci.ClpInfoLoad(1, -1), c.code == 0 ? 0 : -5);
    if (c.code != 0) {
        EXPECT_TRUE(cap.contains(c.stepLine)) << cap.text();
        EXPECT_TRUE(cap.contains("ClpInfoMgrLoad:  No BACKUP!"));
    }
    // The clip loaded before is untouched and a later load reuses the slot.
    ASSERT_EQ(ci.ClpInfoLoad(99, -1), 0);
    unsigned coarse = 0;
    // Looks into the EP map of clip 99 and not just its presence: SPN 0x20000 belongs to the
    // second coarse entry of SmallMap, hence 1.
    EXPECT_EQ(ci.ClpInfoSearch_CoarseForSPN(0, 1, 0x20000, &coarse), 0);
    EXPECT_EQ(coarse, 1u);
    EXPECT_EQ(Load(2, Build(PlainClip())), 0);
    EXPECT_EQ(ci.ClpInfoLoad(2, -1), 0);
}

// Count bytes: ClipInfo's font count follows 20 + 128 + 32 bytes, the ATC
// delta entry and its reserved byte; SequenceInfo's and ProgramInfo's count
// is byte 5, the second ATC sequence's STC count follows the first sequence
// (6 + 2 x 14 bytes) and its SPN; the CPI's PID-entry count is byte 7 and the
// low byte of the second PID entry's fine count byte 8 + 12 + 7; the
// extension entries' count byte 11.
constexpr std::size_t kFontCountAt = 20 + 128 + 32 + 2 + 14 + 1;
// Byte 181: one reserved byte follows the 180 bytes of fixed fields. These offsets fit the layout
// of RichClip, so adding a delta entry, a sequence or a PID there means changing them too.
constexpr std::size_t kAtcDeltaCountAt = 20 + 128 + 32 + 1;
// Byte 44: 6 bytes of section head, 6 + 28 for the first ATC sequence with its two STC records,
// then the 4-byte SPN of the second.
constexpr std::size_t kSecondAtcStcCountAt = 6 + 6 + 2 * 14 + 4;
// Byte 27: the second 12-byte PID entry starts at 20, and the low byte of its fine count is 7
// bytes further on.
constexpr std::size_t kLastPidFineCountAt = 8 + 12 + 7;

// Exact rows load although the file ends with the section's last byte, so bounds checks must
// accept a read that ends right at the end. The rows that fail each name the step of their own
// section, which shows that the sections before it were read without error.
INSTANTIATE_TEST_SUITE_P(
    Sections, ClpiSection,
    ::testing::Values(
        SectionCase{"ClipInfoOneShort", Section::ClipInfo, Damage::OneShort, 0, 0, -3,
                    "ClpInfoMgrLoadClipInfo Failed!"},
        SectionCase{"ClipInfoFontsOver", Section::ClipInfo, Damage::CountOver, kFontCountAt, 255, -3,
                    "ClpInfoMgrLoadClipInfo Failed!"},
        SectionCase{"ClipInfoDeltasOver", Section::ClipInfo, Damage::CountOver, kAtcDeltaCountAt, 255, -3,
                    "ClpInfoMgrLoadClipInfo Failed!"},
        SectionCase{"SequenceExact", Section::Sequence, Damage::Exact, 0, 0, 0, ""},
        SectionCase{"SequenceOneShort", Section::Sequence, Damage::OneShort, 0, 0, -3,
                    "ClpInfoMgrLoadSequenceInfo Failed!"},
        SectionCase{"SequencePastEnd", Section::Sequence, Damage::StartPastEnd, 0, 0, -3,
                    "ClpInfoMgrLoadSequenceInfo Failed!"},
        SectionCase{"SequenceAtcOver", Section::Sequence, Damage::CountOver, 5, 0, -3,
                    "ClpInfoMgrLoadSequenceInfo Failed!"},
        SectionCase{"SequenceStcOver", Section::Sequence, Damage::CountOver, kSecondAtcStcCountAt, 0, -3,
                    "ClpInfoMgrLoadSequenceInfo Failed!"},
        SectionCase{"ProgramExact", Section::Program, Damage::Exact, 0, 0, 0, ""},
        SectionCase{"ProgramOneShort", Section::Program, Damage::OneShort, 0, 0, -3,
                    "ClpInfoMgrLoadProgramInfo Failed!"},
        SectionCase{"ProgramPastEnd", Section::Program, Damage::StartPastEnd, 0, 0, -3,
                    "ClpInfoMgrLoadProgramInfo Failed!"},
        SectionCase{"ProgramSequencesOver", Section::Program, Damage::CountOver, 5, 0, -3,
                    "ClpInfoMgrLoadProgramInfo Failed!"},
        SectionCase{"ProgramStreamsOver", Section::Program, Damage::CountOver, 12, 0, -3,
                    "ClpInfoMgrLoadProgramInfo Failed!"},
        SectionCase{"CpiExact", Section::Cpi, Damage::Exact, 0, 0, 0, ""},
        SectionCase{"CpiOneShort", Section::Cpi, Damage::OneShort, 0, 0, -3, "ClpInfoMgrLoadCPI Failed!"},
        SectionCase{"CpiPastEnd", Section::Cpi, Damage::StartPastEnd, 0, 0, -3, "ClpInfoMgrLoadCPI Failed!"},
        SectionCase{"CpiPidEntriesOver", Section::Cpi, Damage::CountOver, 7, 255, -3,
                    "ClpInfoMgrLoadCPI Failed!"},
        SectionCase{"CpiFineEntriesOver", Section::Cpi, Damage::CountOver, kLastPidFineCountAt, 0, -3,
                    "ClpInfoMgrLoadCPI Failed!"},
        SectionCase{"ExtExact", Section::Ext, Damage::Exact, 0, 0, 0, ""},
        SectionCase{"ExtPastEnd", Section::Ext, Damage::StartPastEnd, 0, 0, -3,
                    "ClpInfoMgrLoadExtensionData Failed!"},
        SectionCase{"ExtEntriesOver", Section::Ext, Damage::CountOver, 11, 255, -3,
                    "ClpInfoMgrLoadExtensionData Failed!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClpiDb, DamagedExtensionBlocksAreLoggedAndTheClipStillLoads) {
    ClipSpec s = PlainClip();
    s.ext = true;
    File shortExtents = ExtentBytes({1, 2});
    shortExtents[7] = 200;  // 200 extents announced, 2 present
    // The second block announces a length of 9 and ends right after that length field.
    s.extEntries = {ExtSpec{2, 4, shortExtents}, ExtSpec{2, 6, {0, 0, 0, 9}}};
    LogCapture cap;
    ASSERT_EQ(Load(3, Build(s)), 0) << cap.text();
    EXPECT_TRUE(cap.contains("msg=Load extent start points id1=2 id2=4"));
    EXPECT_TRUE(cap.contains("msg=Load CPI_SS id1=2 id2=6"));
    ClpInfo ci{};
    ASSERT_EQ(ci.ClpInfoLoad(3, 1), 0);
    tagEXTENT_START_POINT_db* ext = nullptr;
    ASSERT_EQ(ci.ClpInfoGet_ExtentStartPointInfo(&ext), 0);
    // The block that announced 200 extents leaves the count at 0, so a caller does not walk
    // entries that were not read.
    EXPECT_EQ(ext->number_of_extent_start_points, 0u);
}

TEST_F(ClpiDb, OldStereoscopicDiscsNumberTheirBlocksSixAndSeven) {
    ClipSpec s = PlainClip();
    s.ext = true;
    // Extents under the pair 1 and 6, which counts as unknown unless the workaround is on.
    s.extEntries = {ExtSpec{1, 6, ExtentBytes({11, 22})}, ExtSpec{1, 7, {0}}};
    {
        LogCapture cap;
        ASSERT_EQ(Load(1, Build(s)), 0);
        EXPECT_TRUE(cap.contains("msg=Extension Data IDs do not match any known values id1=1 id2=6"));
    }
    ASSERT_EQ(EnvSet("disney_3d_workaround", "1"), 0);
    LogCapture cap;
    // A different clip number from the load above: clip 1 is already stored and would not be read
    // again under the new setting.
    ASSERT_EQ(Load(2, Build(s)), 0);
    EXPECT_TRUE(cap.contains("WARNING: old 3d disc workaround.. using old extension id numbers!"));
    EXPECT_FALSE(cap.contains("Error loading extension data")) << "(x, 7) is ProgramInfo SS, read as nothing";
    ClpInfo ci{};
    ASSERT_EQ(ci.ClpInfoLoad(2, -1), 0);
    tagEXTENT_START_POINT_db* ext = nullptr;
    ASSERT_EQ(ci.ClpInfoGet_ExtentStartPointInfo(&ext), 0);
    ASSERT_EQ(ext->number_of_extent_start_points, 2u);
    EXPECT_EQ(ext->SPN_extent_start[1], 22u);
}

TEST_F(ClpiDb, BackupCopyRecoversOneDamagedSection) {
    // Main and twin differ in what they say, so the test sees which copy
    // each section came from.
    ClipSpec mainSpec = RichClip(), twinSpec = RichClip();
    // Sequence 0 of RichClip has STC offset 1, so this first record is found at index 1 after
    // loading.
    twinSpec.atcs[0].stcs[0].pcr = 0x0BAD;
    twinSpec.programs[0][0].pid = 0x0BAD;
    twinSpec.packets = 0x0BAD;
    Layout layout;
    File damagedSeq = Build(mainSpec, &layout);
    damagedSeq[layout.at[Section::Sequence].first + 5] = 200;  // ATC count beyond the bytes
    File damagedClipInfo = Build(mainSpec, &layout);
    damagedClipInfo[layout.at[Section::ClipInfo].first + 20 + 128 + 32 + 1] = 200;  // ATC delta count
    const File twin = Build(twinSpec);

    {
        LogCapture cap;
        // The retry is made per section: the sequence step falls back to the twin, while the
        // program step starts from the main file again. A clip can therefore hold parts of both
        // copies.
        ASSERT_EQ(Load(1, damagedSeq, twin), 0) << cap.text();
        EXPECT_TRUE(cap.contains("ClpInfoMgrLoadSequenceInfo Failed!"));
        EXPECT_FALSE(cap.contains("BACKUP Failed"));
        ClpInfo ci{};
        ASSERT_EQ(ci.ClpInfoLoad(1, -1), 0);
        tagSEQUENCEINFO_db* seq = nullptr;
        tagPROGRAMINFO_db* prog = nullptr;
        ASSERT_EQ(ci.ClpInfoGet_SequenceInfo(&seq), 0);
        ASSERT_EQ(ci.ClpInfoGet_ProgramInfo(&prog), 0);
        EXPECT_EQ(seq->ATC_sequences[0].STC_sequences[1].PCR_PID, 0x0BAD) << "from the twin";
        EXPECT_EQ(prog->program_sequences[0].streams[0].stream_PID, 0x1011)
            << "the next step reads the main file";
    }
    {
        ClpInfo ci{};
        ASSERT_EQ(Load(2, damagedClipInfo, twin), 0);
        ASSERT_EQ(ci.ClpInfoLoad(2, -1), 0);
        unsigned packets = 0;
        ASSERT_EQ(ci.ClpInfoGet_ClipSize(&packets), 0);
        // The twin's packet count shows that ClipInfo as a whole came from the twin, though its
        // damage was in the delta count behind that field.
        EXPECT_EQ(packets, 0x0BADu);
    }
    {
        LogCapture cap;
        EXPECT_EQ(Load(3, damagedSeq, damagedSeq), -3);
        EXPECT_TRUE(cap.contains("ClpInfoMgrLoadSequenceInfo BACKUP Failed!"));
    }
    {
        LogCapture cap;
        EXPECT_EQ(LoadTwinOnly(4, twin), 0) << "a main file that does not open is read from the twin";
        // The twin takes the place of the main file here, so there is no second copy to retry from
        // and the log says "No BACKUP!" instead of reporting a failed backup.
        EXPECT_EQ(LoadTwinOnly(5, damagedSeq), -3);
        EXPECT_TRUE(cap.contains("ClpInfoMgrLoad:  No BACKUP!"));
        EXPECT_EQ(ClpInfoMgrLoadFromBytes(6, std::nullopt, std::nullopt), -3);
        EXPECT_TRUE(cap.contains("ClpInfoMgrLoad: Could not open ClipInfo file!"));
    }
}

TEST_F(ClpiDb, EpMapsWhoseCoarseEntriesLeaveTheFineTableAreRefused) {
    // Coarse entries are rewritten after the writer laid them out: word 0 of
    // coarse entry k sits at the PID's block + 4 + 8 k.
    struct Case {
        const char* name;
        u32 coarse1Ref;
    };
    ClipSpec s;
    // Two groups of two points: coarse entry 0 starts at fine entry 0 and coarse entry 1 at fine
    // entry 2.
    s.epMaps = {
        EpMapSpec{0x1011, 1, {{0x10000, 100}, {0x20000, 200}, {0x80000, 0x20000}, {0x90000, 0x20100}}}};
    s.order = {Section::Sequence, Section::Program, Section::Mark, Section::Cpi};
    Layout layout;
    const File good = Build(s, &layout);
    const std::size_t cpi = layout.at[Section::Cpi].first;
    // From the section start: 6 bytes to the reserved byte, 2 for it and the PID count, 12 for the
    // one PID entry, 4 for the fine table address and 8 for coarse entry 0, which makes 32. This
    // holds for a map with one PID.
    const std::size_t coarse1 = cpi + 6 + 2 + 12 + 4 + 8;
    const auto word = [](const File& f, std::size_t at) {
        return u32{f[at]} << 24 | u32{f[at + 1]} << 16 | u32{f[at + 2]} << 8 | f[at + 3];
    };
    // Guards the offset above: if the writer's layout changes, the test stops here instead of
    // damaging some other field.
    ASSERT_EQ(word(good, coarse1) >> 14, 2u) << "the writer's layout";
    u32 clip = 1;
    // The fine table has entries 0 to 3, so 4 is the first index past it and 0x3FFFF the largest
    // that 18 bits hold. 0 lies inside the table but repeats the start of the group before, and
    // the starts have to increase.
    for (const Case& c :
         {Case{"PastTheFineTable", 4}, Case{"FarPastIt", 0x3FFFF}, Case{"NotAfterTheGroupBefore", 0}}) {
        File bad = good;
        // Replaces the upper 18 bits and keeps the lower 14, so the time part of the entry stays
        // as written. Reference 4 becomes 4 << 14 = 0x10000.
        const u32 w = (word(bad, coarse1) & 0x3FFF) | c.coarse1Ref << 14;
        for (int i = 0; i < 4; ++i) bad[coarse1 + i] = static_cast<u8>(w >> (24 - 8 * i));
        LogCapture cap;
        EXPECT_EQ(Load(clip, bad), -3) << c.name;
        EXPECT_TRUE(cap.contains("ClpInfoMgrLoadCPI Failed!")) << c.name;
        EXPECT_TRUE(cap.contains("coarse entry 1 refers to fine entry")) << c.name;
        // The same clip number is used again: a failed load must not leave an entry that a later
        // load would take as already loaded.
        EXPECT_EQ(Load(clip, bad, good), 0) << c.name << ": the twin's EP map is whole";
        ++clip;
    }
}

TEST_F(ClpiDb, ClipWithoutEpMapAndStreamOfUnknownKind) {
    ClipSpec s = PlainClip();
    s.cpi = false;
    ASSERT_EQ(Load(1, Build(s)), 0);
    ClpInfo ci{};
    ASSERT_EQ(ci.ClpInfoLoad(1, -1), 0);
    EXPECT_EQ(ci.ClpInfoIsEPMapped(), 0);
    tagEP_MAP* ep = nullptr;
    // A clip without a CPI still hands out a map, with no PID entries in it; asking for its coarse
    // table is what fails.
    ASSERT_EQ(ci.ClpInfoGet_EPMap(&ep), 0);
    EXPECT_EQ(ep->number_of_stream_PID_entries, 0);
    tagCOARSEINFO* coarse = nullptr;
    unsigned n = 0;
    EXPECT_EQ(ci.ClpInfoGet_EPMapCoarse(nullptr, &coarse, &n), -1);

    // A length of 0 cannot hold the coding type it counts.
    ClipSpec zero = PlainClip();
    StreamSpec bad{0x1400, 0x07};
    bad.length = 0;
    // A well-formed stream follows the bad one, so the failure comes from the zero length and not
    // from the end of the section.
    zero.programs = {{bad, StreamSpec{0x1011, 0x1B}}};
    LogCapture cap;
    EXPECT_EQ(Load(2, Build(zero)), -3);
    EXPECT_TRUE(cap.contains("ClpInfoMgrLoadProgramInfo Failed!"));
}

TEST_F(ClpiDb, WorkaroundThirteenRelabelsClipOnesSecondStream) {
    ClipSpec s = PlainClip();
    s.programs = {{StreamSpec{0x1011, 0x1B}, StreamSpec{0x1100, 0x81, {0x31, 'e', 'n', 'g'}}}};
    const File f = Build(s);
    ASSERT_EQ(EnvSet("MISAUTHORED", "13"), 0);
    ASSERT_EQ(Load(1, Build(PlainClip())), 0) << "a clip 1 without a second stream is left alone";
    // Without the unload, clip 1 would count as loaded and the second file would not be read.
    ASSERT_EQ(ClpInfoMgrUnload(), 0);
    ASSERT_EQ(Load(1, f), 0);
    // Clip 2 is loaded from the same bytes, so the difference checked below comes from the clip
    // number alone.
    ASSERT_EQ(Load(2, f), 0);
    ClpInfo ci{};
    tagPROGRAMINFO_db* prog = nullptr;
    ASSERT_EQ(ci.ClpInfoLoad(1, -1), 0);
    ASSERT_EQ(ci.ClpInfoGet_ProgramInfo(&prog), 0);
    // The second stream was written as 0x81 and is changed to 0x86; the first stream keeps its
    // type.
    EXPECT_EQ(prog->program_sequences[0].streams[1].coding_info.stream_coding_type, 0x86);
    EXPECT_EQ(prog->program_sequences[0].streams[0].coding_info.stream_coding_type, 0x1B);
    ASSERT_EQ(ci.ClpInfoLoad(2, -1), 0);
    ASSERT_EQ(ci.ClpInfoGet_ProgramInfo(&prog), 0);
    EXPECT_EQ(prog->program_sequences[0].streams[1].coding_info.stream_coding_type, 0x81);
}

TEST_F(ClpiDb, At1254ClipsTheNextLoadFailsUntilAnUnload) {
    const File f = Build(PlainClip());
    // Numbers 0 to 1253 fill the table, so 1253 below is a clip that is already loaded.
    for (u32 n = 0; n < 1254; ++n) ASSERT_EQ(Load(n, f), 0) << n;
    LogCapture cap;
    EXPECT_EQ(Load(5000, f), -1);
    EXPECT_TRUE(cap.contains("ClpInfoMgrLoad: Maximum number of entries already loaded!"));
    EXPECT_EQ(Load(1253, f), -1) << "the table-full test comes before the search";
    ClpInfo ci{};
    // Reading stays possible with a full table; the limit concerns loads.
    EXPECT_EQ(ci.ClpInfoLoad(1253, -1), 0);
    ASSERT_EQ(ClpInfoMgrUnload(), 0);
    EXPECT_EQ(ci.ClpInfoLoad(1253, -1), -5);
    EXPECT_EQ(Load(5000, f), 0);
    EXPECT_EQ(ci.ClpInfoLoad(5000, -1), 0);
}

// One PID with the largest tables the fields can count: 65535 coarse and
// 262143 fine entries, about 1.5 MB of the 2.5 MB arena.
ClipSpec BigClip() {
    EpMapSpec big{0x1011, 1, {}};
    // The last value opens a new coarse entry at each multiple of 4 below 262140, which makes
    // 262140 / 4 = 65535 of them. The final group starts at 262136 and takes the 7 points that
    // remain. At 8 bytes per coarse and 4 per fine entry the tables need 524280 + 1048572 =
    // 1572852 bytes.
    for (u32 k = 0; k < 262143; ++k) big.points.push_back({k << 8, k, false, 0, k % 4 == 0 && k < 262140});
    ClipSpec s;
    s.epMaps = {big};
    return s;
}

TEST_F(ClpiDb, ExhaustedArenaFailsTheClipAndKeepsTheEarlierOnes) {
    const File f = Build(BigClip());
    ASSERT_EQ(Load(1, f), 0);
    LogCapture cap;
    // Two such clips need about 3.1 MB, so the second cannot fit in the arena beside the first.
    EXPECT_EQ(Load(2, f), -3);
    EXPECT_TRUE(cap.contains("clpinfoGetBuffer: Out of buffer space!"));
    EXPECT_TRUE(cap.contains("Buffer allocation failed!"));
    ClpInfo ci{};
    EXPECT_EQ(ci.ClpInfoLoad(1, -1), 0);
    EXPECT_EQ(ci.ClpInfoLoad(2, -1), -5);
    tagCOARSEINFO* coarse = nullptr;
    unsigned n = 0;
    // The handle still refers to clip 1, since the failed request for clip 2 did not change it,
    // and its table is complete.
    ASSERT_EQ(ci.ClpInfoGet_EPMapCoarse(nullptr, &coarse, &n), 0);
    EXPECT_EQ(n, 65535u);
    ASSERT_EQ(ClpInfoMgrUnload(), 0);
    EXPECT_EQ(Load(2, f), 0) << "an unload gives the whole arena back";
}

TEST_F(ClpiDb, FailedLoadsGiveTheirArenaSpaceBack) {
    // The big map with its second coarse entry naming the first fine entry
    // again: refused once both tables have taken their space.
    Layout layout;
    const File good = Build(BigClip(), &layout);
    File bad = good;
    const std::size_t coarse1 = layout.at[Section::Cpi].first + 6 + 2 + 12 + 4 + 8;
    // The reference takes the first 18 bits of the entry: two whole bytes and the top two bits of
    // the third. Clearing them makes coarse entry 1 refer to fine entry 0, like coarse entry 0.
    for (int i = 0; i < 2; ++i) bad[coarse1 + i] = 0;
    bad[coarse1 + 2] &= 0x3F;
    const File small = Build(PlainClip());
    ASSERT_EQ(Load(1, small), 0);
    // Each attempt takes about 1.5 MB before it is refused. If the space were kept, the second
    // attempt would already run out of the 2.5 MB and log that instead of the bad reference.
    for (u32 clip = 2; clip < 6; ++clip) {
        LogCapture cap;
        EXPECT_EQ(Load(clip, bad), -3) << clip;
        EXPECT_TRUE(cap.contains("coarse entry 1 refers to fine entry 0")) << cap.text();
        EXPECT_FALSE(cap.contains("Out of buffer space")) << clip;
    }
    // Nor does a clip whose files do not open, though its entry was taken
    // first: more of them than the arena holds entries.
    for (u32 clip = 6; clip < 20006; ++clip)
        ASSERT_EQ(ClpInfoMgrLoadFromBytes(clip, std::nullopt, std::nullopt), -3) << clip;
    // Needs most of the arena, and a free table entry after 20000 failed loads against a limit of
    // 1254, so neither may have been used up.
    EXPECT_EQ(Load(6, good), 0) << "the failed loads left the arena as they found it";
    ClpInfo ci{};
    EXPECT_EQ(ci.ClpInfoLoad(1, -1), 0);
    EXPECT_EQ(ci.ClpInfoLoad(2, -1), -5);
    EXPECT_EQ(ci.ClpInfoLoad(6, -1), 0);
}

TEST_F(ClpiDb, LoadsFromTheDiscThroughTheOsLayer) {
    dbfix::DiscRoot root;
    root.write("/mnt/cdrom/BDMV/CLIPINF/00005.clpi", Build(PlainClip()));
    // Clip 6 exists in the backup directory only, so its load has to go through the twin.
    root.write("/mnt/cdrom/BDMV/BACKUP/CLIPINF/00006.clpi", Build(PlainClip()));
    EXPECT_EQ(ClpInfoMgrLoad(5, "/mnt/cdrom/BDMV/CLIPINF/", "/mnt/cdrom/BDMV/BACKUP/CLIPINF/"), 0);
    EXPECT_EQ(ClpInfoMgrLoad(6, "/mnt/cdrom/BDMV/CLIPINF/", "/mnt/cdrom/BDMV/BACKUP/CLIPINF/"), 0);
    LogCapture cap;
    EXPECT_EQ(ClpInfoMgrLoad(7, "/mnt/cdrom/BDMV/CLIPINF/", "/mnt/cdrom/BDMV/BACKUP/CLIPINF/"), -3);
    EXPECT_TRUE(cap.contains("ClpInfoMgrLoad: Could not open ClipInfo file!"));
    // The directory has 16 + 40 + 1 = 57 characters, more than the 53 a path can take. Clip 5 is
    // already loaded at this point, yet the result is -3: the paths are built before the search
    // for a loaded clip.
    const std::string longDir = "/mnt/cdrom/BDMV/" + std::string(40, 'x') + "/";
    EXPECT_EQ(ClpInfoMgrLoad(5, longDir.c_str(), "/mnt/cdrom/BDMV/BACKUP/CLIPINF/"), -3);
    EXPECT_EQ(ClpInfoMgrLoad(5, nullptr, nullptr), -3);
    ClpInfo ci{};
    // The refused calls did not remove the clip loaded from the disc.
    EXPECT_EQ(ci.ClpInfoLoad(5, -1), 0);
    EXPECT_EQ(ci.ClpInfoLoad(6, -1), 0);
}

}  // namespace
