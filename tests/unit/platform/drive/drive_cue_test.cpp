// CUE sheets: the table of contents and CD-Text against cd-info, CD-DA and
// Mode 2 reads with flags 16 and 120, the Q sub-channel, a Video CD made by
// vcdimager, and sheets that cannot be played.
#include <cdio/cdtext.h>

#include <cstring>

#include "oracles/cd_info_oracle.h"
#include "drive_fixture.h"
#include "recorders/log_capture.h"

namespace drive_test {
namespace {

using OracleTrack = cd_info::Track;
using Oracle = cd_info::Disc;

Oracle CdInfo(const fs::path& cue) { return cd_info::Read(cue.string()); }

// The builders write a sheet and its BIN file into dir_ and return the sheet's path. Nothing is
// inserted until a test passes that path to DriveInsertDisc, so a test can also hand the same
// sheet to cd-info.
class CueTest : public DriveTest {
protected:
    void SetUp() override {
        DriveTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so a machine without cd-info
        // reports the missing tool instead of failing on empty track lists.
        ASSERT_EQ(outside::Missing("cd-info"), "");
    }

    // Two audio tracks of 300 and 200 sectors; track 2 has index 0 at 225.
    fs::path AudioCd(bool withText = true) {
        // The tone changes at sector 300, where index 1 of track 2 lies, so the pregap (225 to
        // 299) still carries the 440 Hz tone of track 1.
        bin_ = SineSectors(300, 440) + SineSectors(200, 660);
        WriteFile(dir_ / "audio.bin", bin_);
        std::string cue;
        if (withText) cue += "TITLE \"Disc Title\"\nPERFORMER \"Disc Artist\"\n";
        cue += "FILE \"audio.bin\" BINARY\n  TRACK 01 AUDIO\n";
        if (withText) cue += "    TITLE \"First\"\n    PERFORMER \"Artist One\"\n";
        cue += "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n";
        if (withText) cue += "    TITLE \"Second song with a long title\"\n    PERFORMER \"Artist Two\"\n";
        // Sheet times are minutes:seconds:frames at 75 frames a second, counted from the start of
        // the file: 00:03:00 is sector 225 and 00:04:00 is sector 300. The 150 frames before
        // sector 0 of the disc are not included.
        cue += "    INDEX 00 00:03:00\n    INDEX 01 00:04:00\n";
        WriteFile(dir_ / "audio.cue", cue);
        return dir_ / "audio.cue";
    }

    // Track 1 Mode 2 (sectors 0-19, Form 1 except 10-14 in Form 2), track 2
    // audio (sectors 20-49).
    fs::path MixedCd() {
        std::string bin;
        // The sector number is also the seed of the user data, so a test can rebuild the payload
        // of sector 11 with Pattern(2324, 11). Bit 0x20 of the submode makes Mode2Sector lay down
        // 2324 bytes of data instead of 2048.
        for (u32 lba = 0; lba < 20; ++lba)
            bin += Mode2Sector(lba, lba >= 10 && lba < 15 ? 0x20 | 0x04 : 0x08, lba);
        bin += SineSectors(30, 1000);
        bin_ = bin;
        WriteFile(dir_ / "mixed.bin", bin);
        WriteFile(dir_ / "mixed.cue",
                  "FILE \"mixed.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n"
                  "  TRACK 02 AUDIO\n    INDEX 01 00:00:20\n");
        return dir_ / "mixed.cue";
    }

    // The buffer starts as 0xEE, so bytes that the call leaves alone stand out from zeros it
    // wrote. The return code is dropped unless result is given; callers that expect a refusal must
    // pass it.
    std::vector<u8> Toc(u32 format, u32 index, u32 form, u32 length, int* result = nullptr) const {
        std::vector<u8> b(length, 0xEE);
        const int r = LoaderGetTOC(h_, format, index, form, b.data(), length);
        if (result) *result = r;
        return b;
    }
    // Asks twice: the first four bytes give the length, big-endian and not counting its own two
    // bytes, and the second call fetches exactly that much. The audio disc has five descriptors,
    // so the field holds 2 + 5 * 11 = 57 and 59 bytes are read. Neither return code is checked
    // here; the callers' checks on the size have to catch a bad answer.
    std::vector<u8> WholeToc(u32 format, u32 form = LOADER_TOC_FORM_MMC) const {
        const std::vector<u8> head = Toc(format, 0, form, 4);
        return Toc(format, 0, form, static_cast<u32>((head[0] << 8 | head[1]) + 2));
    }

    // Contents of the BIN file written by the latest builder call, the expected data for raw
    // reads: sector n starts at byte n * 2352. Calling another builder replaces it, so compare
    // before building a second disc.
    std::string bin_;
};

TEST_F(CueTest, FullTableOfContentsAgreesWithCdInfo) {
    // Both sheets are built before the first pass, so bin_ belongs to the mixed disc throughout
    // and can't be used for the audio pass. The pair covers both disc types tested below, plain
    // audio and XA.
    for (const fs::path& cue : {AudioCd(), MixedCd()}) {
        SCOPED_TRACE(cue.string());
        ASSERT_EQ(DriveInsertDisc(cue.c_str()), DRIVE_OK);
        const Oracle o = CdInfo(cue);
        // The lead-out counts as a track in this list, so two is the least a playable disc gives,
        // and the lookup of the last real track at size() - 2 needs them.
        ASSERT_GE(o.tracks.size(), 2u);
        const std::vector<u8> toc = WholeToc(LOADER_TOC_FORMAT_FULL);
        ASSERT_EQ((toc.size() - 4) % 11, 0u);
        EXPECT_EQ(toc[2], 1);  // first and last session
        EXPECT_EQ(toc[3], 1);
        std::map<u32, const u8*> byPoint;
        // The descriptors are indexed by their point byte, at offset 3. The map holds pointers
        // into toc, which must therefore not be resized while byPoint is in use.
        for (size_t at = 4; at < toc.size(); at += 11) byPoint[toc[at + 3]] = &toc[at];
        EXPECT_EQ(byPoint.size(), o.tracks.size() + 2);  // A0 and A1 besides
        for (const OracleTrack& t : o.tracks) {
            SCOPED_TRACE(t.number);
            // cd-info numbers the lead-out 170, while the full table of contents lists it under
            // point 0xA2.
            const u32 point = t.number == 170 ? 0xA2 : t.number;
            // Must stay ahead of the lookup: operator[] on an absent point would insert a null
            // pointer, and the next lines would read through it.
            ASSERT_TRUE(byPoint.count(point));
            const u8* d = byPoint[point];
            // Bytes 8 to 10 are the start as minute, second and frame, including the 150-frame
            // offset. Track 2 of the audio disc starts at sector 300, so it reads 450 frames, or
            // 0, 6, 0.
            EXPECT_EQ(d[8], t.m);
            EXPECT_EQ(d[9], t.s);
            EXPECT_EQ(d[10], t.f);
            EXPECT_EQ(d[1] >> 4, 1);  // ADR 1
            // The control bit 0x4 marks a data track and is compared for real tracks only; the
            // lead-out has no such type to compare with.
            if (t.number != 170) {
                EXPECT_EQ((d[1] & 0x4) != 0, t.type != "audio") << t.type;
            }
        }
        // Points A0 and A1 hold no time: their byte 8 is the first and the last track number. The
        // lead-out is the last element of the list, hence size() - 2 for the last track.
        EXPECT_EQ(byPoint[0xA0][8], o.tracks.front().number);
        EXPECT_EQ(byPoint[0xA1][8], o.tracks[o.tracks.size() - 2].number);
        const bool xa = o.tracks.front().type == "XA";
        EXPECT_EQ(byPoint[0xA0][9], xa ? 0x20 : 0x00);
        int r = 0;
        // In this form the index is a session number, so 2 asks for a session the disc lacks. In
        // the entry form the same argument counts descriptors from 0.
        Toc(LOADER_TOC_FORMAT_FULL, 2, LOADER_TOC_FORM_MMC, 4, &r);
        EXPECT_EQ(r, LOADER_INVALID_PARAMETER) << "one session only";
    }
}

// The entry form read entry by entry, as the medium detection walks it.
TEST_F(CueTest, EntryFormGivesOneFifteenByteEntryPerIndex) {
    ASSERT_EQ(DriveInsertDisc(AudioCd().c_str()), DRIVE_OK);
    const std::vector<u8> mmc = WholeToc(LOADER_TOC_FORMAT_FULL);
    const std::vector<u8> head = Toc(LOADER_TOC_FORMAT_FULL, 0, LOADER_TOC_FORM_ENTRIES, 4);
    // Byte 3 is the number of entries in this form, where the MMC form has the last session there.
    // The audio disc gives 5: A0, A1, A2 and two tracks.
    const u32 n = head[3];
    ASSERT_EQ(n, (mmc.size() - 4) / 11);
    bool audio = false;
    for (u32 i = 0; i < n; ++i) {
        const std::vector<u8> e = Toc(LOADER_TOC_FORMAT_FULL, i, LOADER_TOC_FORM_ENTRIES, 15);
        // An entry is a 4-byte header and one 11-byte descriptor, which must equal the matching
        // slice of the MMC answer. For i = 2 that slice is bytes 26 to 36.
        EXPECT_EQ(std::vector<u8>(e.begin() + 4, e.end()),
                  std::vector<u8>(mmc.begin() + 4 + 11 * i, mmc.begin() + 15 + 11 * i));
        EXPECT_EQ(e[3], n);
        // With the header in front, e[5] is the descriptor's control byte and e[13] its byte 9. On
        // this disc the tracks and the lead-out start at seconds 2, 6 and 8, so they can't match
        // by a zero second; the A0 entry does, with disc type 0 and no data bits.
        if (e[13] == 0 && !(e[5] & 0x0C)) audio = true;
    }
    EXPECT_TRUE(audio);
    int r = 0;
    // Entries run from 0 to n - 1, so n is the first index to be refused.
    Toc(LOADER_TOC_FORMAT_FULL, n, LOADER_TOC_FORM_ENTRIES, 15, &r);
    EXPECT_EQ(r, LOADER_INVALID_PARAMETER);
    Toc(3, 0, LOADER_TOC_FORM_MMC, 4, &r);
    EXPECT_EQ(r, LOADER_INVALID_PARAMETER);
    Toc(LOADER_TOC_FORMAT_FULL, 0, 1, 4, &r);
    EXPECT_EQ(r, LOADER_INVALID_PARAMETER);
    // A short allocation length cuts the response and writes nothing more.
    const std::vector<u8> cut = Toc(LOADER_TOC_FORMAT_FULL, 0, LOADER_TOC_FORM_MMC, 4);
    EXPECT_EQ(std::vector<u8>(cut.begin(), cut.end()), std::vector<u8>(mmc.begin(), mmc.begin() + 4));
}

// The packs decode with libcdio's CD-Text reader to what cd-info reads from
// the sheet, and carry a valid CRC and a running sequence number.
TEST_F(CueTest, CdTextPacksDecodeToTheSheetsText) {
    const fs::path cue = AudioCd();
    ASSERT_EQ(DriveInsertDisc(cue.c_str()), DRIVE_OK);
    std::vector<u8> text = WholeToc(LOADER_TOC_FORMAT_CDTEXT);
    ASSERT_GT(text.size(), 4u);
    ASSERT_EQ((text.size() - 4) % 18, 0u);
    const size_t packs = (text.size() - 4) / 18;
    ASSERT_LE(packs, 113u);
    for (size_t i = 0; i < packs; ++i) {
        const u8* p = &text[4 + 18 * i];
        // The sequence number is a single byte; the limit on the number of packs checked above
        // keeps it from wrapping.
        EXPECT_EQ(p[2], i);
        // CRC-16 (x^16 + x^12 + x^5 + 1) over 16 bytes, inverted.
        u16 crc = 0;
        // Bits are taken highest first from a start value of 0. The x^16 term falls out of the
        // 16-bit register, which leaves 0x1021 as the constant to fold in.
        for (int k = 0; k < 16; ++k) {
            crc ^= static_cast<u16>(p[k] << 8);
            for (int b = 0; b < 8; ++b) crc = static_cast<u16>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
        }
        // The cast on ~crc is needed because the operand is widened to int first: for 0x1234 the
        // plain result would be negative and never equal the stored 0xEDCB.
        EXPECT_EQ(static_cast<u16>(~crc), static_cast<u16>(p[16] << 8 | p[17])) << "pack " << i;
    }
    const Oracle o = CdInfo(cue);
    ASSERT_FALSE(o.text.empty());
    cdtext_t* decoded = cdtext_init();
    // libcdio gets the packs alone, without the 4-byte header of the drive's answer.
    ASSERT_EQ(cdtext_data_init(decoded, text.data() + 4, text.size() - 4), 0);
    for (const auto& [key, value] : o.text) {
        SCOPED_TRACE(key);
        // A key is a track number, a space and a field name. From "2 TITLE" stoul stops at the
        // space and gives 2, and the rest after the space is the field; a field other than TITLE
        // is looked up as the performer.
        const u32 track = static_cast<u32>(std::stoul(key));
        const std::string field = key.substr(key.find(' ') + 1);
        const cdtext_field_t f = field == "TITLE" ? CDTEXT_FIELD_TITLE : CDTEXT_FIELD_PERFORMER;
        const char* got = cdtext_get_const(decoded, f, static_cast<track_t>(track));
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(std::string(got), value);
    }
    cdtext_destroy(decoded);
}

TEST_F(CueTest, SheetWithoutTextAnswersAnEmptyCdText) {
    ASSERT_EQ(DriveInsertDisc(AudioCd(false).c_str()), DRIVE_OK);
    // The buffer was filled with 0xEE, so four zeros prove that the call succeeded in writing an
    // empty header rather than leaving the buffer alone.
    EXPECT_EQ(Toc(LOADER_TOC_FORMAT_CDTEXT, 1, 2, 4), (std::vector<u8>{0, 0, 0, 0}));
}

TEST_F(CueTest, CddaReadsReturnTheBinBytes) {
    ASSERT_EQ(DriveInsertDisc(AudioCd().c_str()), DRIVE_OK);
    std::string buf(8 * 2352, '\0');
    // Sectors 296 to 303 straddle the start of track 2 at 300, so one read has to run across the
    // track boundary.
    ASSERT_EQ(LoaderCDRead(h_, 296, 8, LOADER_CD_TYPE_CDDA, 16, buf.data(), static_cast<u32>(buf.size())),
              LOADER_SUCCESS);
    EXPECT_EQ(buf, bin_.substr(296 * 2352, 8 * 2352));
    // Count 0 fills the buffer, to the lead-out at most.
    std::string three(3 * 2352 + 100, '\0');
    // The buffer of 7156 bytes has room for three whole sectors (7056 bytes). The 100 bytes left
    // over must stay zero, since no partial sector may be delivered.
    ASSERT_EQ(LoaderCDRead(h_, 10, 0, LOADER_CD_TYPE_CDDA, 16, three.data(), static_cast<u32>(three.size())),
              LOADER_SUCCESS);
    EXPECT_EQ(three.substr(0, 3 * 2352), bin_.substr(10 * 2352, 3 * 2352));
    EXPECT_EQ(three.substr(3 * 2352), std::string(100, '\0'));
    // The buffer could take eight sectors but the disc ends after sector 499, so two arrive. Flags
    // 120 give the same 2352 bytes per audio sector as flags 16.
    ASSERT_EQ(LoaderCDRead(h_, 498, 0, LOADER_CD_TYPE_CDDA, 120, buf.data(), static_cast<u32>(buf.size())),
              LOADER_SUCCESS);
    EXPECT_EQ(buf.substr(0, 2 * 2352), bin_.substr(498 * 2352));

    struct Bad {
        u32 sector, count, type, flags, size;
        int expected;
    };
    // Asking an audio sector for data is a read error. A buffer too small for the count, a range
    // that runs past sector 499, and an unknown type or flag value are parameter errors. The sizes
    // stay below that of buf, so a call that wrongly succeeds still can't overrun it.
    for (const Bad b : {Bad{0, 1, LOADER_CD_TYPE_MODE1, 16, 2352, LOADER_READ_ERROR},
                        Bad{0, 1, LOADER_CD_TYPE_MODE2_FORM1, 16, 2352, LOADER_READ_ERROR},
                        Bad{0, 2, LOADER_CD_TYPE_CDDA, 16, 2352, LOADER_INVALID_PARAMETER},
                        Bad{499, 2, LOADER_CD_TYPE_CDDA, 16, 2 * 2352, LOADER_INVALID_PARAMETER},
                        Bad{500, 1, LOADER_CD_TYPE_CDDA, 16, 2352, LOADER_INVALID_PARAMETER},
                        Bad{0, 1, 6, 16, 2352, LOADER_INVALID_PARAMETER},
                        Bad{0, 1, LOADER_CD_TYPE_CDDA, 0xF8, 2352, LOADER_INVALID_PARAMETER}}) {
        EXPECT_EQ(LoaderCDRead(h_, b.sector, b.count, b.type, b.flags, buf.data(), b.size), b.expected)
            << "sector " << b.sector << " type " << b.type;
    }
    EXPECT_EQ(LoaderSectorRead(h_, 0, buf.data(), 1), LOADER_READ_ERROR) << "audio has no 2048-byte data";
}

// A data read of an audio sector is refused, as a drive refuses it, but the
// medium read fine: the log gives the drive's answer, not a read error. A
// sector that cannot be read is still a read error on the same disc.
TEST_F(CueTest, ADataReadOfAudioIsTheDrivesAnswerAndAnUnreadableSectorAReadError) {
    ASSERT_EQ(DriveInsertDisc(AudioCd().c_str()), DRIVE_OK);
    std::string buf(2560, '\0');
    {
        // This capture ends with the block, so the real read error provoked further down can't
        // show up among the error lines that must be empty here.
        LogCapture log;
        // The Video CD probe's question.
        EXPECT_EQ(LoaderCDRead(h_, 150, 1, LOADER_CD_TYPE_MODE2_FORM1, 16, buf.data(), 2560),
                  LOADER_READ_ERROR);
        EXPECT_EQ(LoaderCDRead(h_, 20, 1, LOADER_CD_TYPE_MODE1, 16, buf.data(), 2560), LOADER_READ_ERROR);
        EXPECT_TRUE(log.contains("LoaderCDRead: sector 150 is an audio sector")) << log.text();
        EXPECT_EQ(log.errorLines(), std::vector<std::string>{}) << log.text();
    }
    ASSERT_EQ(DriveFailSectors(150, 1), DRIVE_OK);
    LogCapture log;
    // Read as CD-DA, the type that fits the sector, so the injected fault is the one reason left
    // for the failure.
    EXPECT_EQ(LoaderCDRead(h_, 150, 1, LOADER_CD_TYPE_CDDA, 16, buf.data(), 2560), LOADER_READ_ERROR);
    EXPECT_TRUE(log.contains("LoaderCDRead: read error, sector 150, 1 sectors")) << log.text();
    DriveClearFaults();
}

TEST_F(CueTest, ModeTwoReadsWithFlagsSixteenAndOneHundredTwenty) {
    ASSERT_EQ(DriveInsertDisc(MixedCd().c_str()), DRIVE_OK);
    std::string buf(4 * 2352, '\0');
    // Form 1, user data only: the 2048 bytes after the sub-header.
    ASSERT_EQ(LoaderCDRead(h_, 3, 2, LOADER_CD_TYPE_MODE2_FORM1, 16, buf.data(), 4096), LOADER_SUCCESS);
    // User data starts at byte 24 of the raw sector, after 12 bytes of sync, 4 of header and 8 of
    // sub-header.
    EXPECT_EQ(buf.substr(0, 2048), bin_.substr(3 * 2352 + 24, 2048));
    EXPECT_EQ(buf.substr(2048, 2048), bin_.substr(4 * 2352 + 24, 2048));
    // Form 2 with header, sub-header, data and EDC: the sector less its sync.
    ASSERT_EQ(LoaderCDRead(h_, 10, 3, LOADER_CD_TYPE_MODE2_FORM2, 120, buf.data(), 3 * 2340), LOADER_SUCCESS);
    for (u32 i = 0; i < 3; ++i) {
        const std::string got = buf.substr(i * 2340, 2340);
        // Without the 12 sync bytes 2340 remain: 4 header, 8 sub-header, 2324 data and 4 EDC.
        // Offsets in the result are thus 12 lower than in the BIN file, which puts the submode of
        // raw byte 18 at 6 and the data of raw byte 24 at 12.
        EXPECT_EQ(got, bin_.substr((10 + i) * 2352 + 12, 2340));
        EXPECT_EQ(static_cast<u8>(got[6]), 0x24) << "submode at offset 6";
        EXPECT_EQ(got.substr(12, 2324), Pattern(2324, 10 + i));
    }
    ASSERT_EQ(LoaderCDRead(h_, 11, 1, LOADER_CD_TYPE_MODE2_FORM2, 16, buf.data(), 2324), LOADER_SUCCESS);
    EXPECT_EQ(buf.substr(0, 2324), Pattern(2324, 11));
    // The formless Mode 2 type returns everything after the header, so the sub-header at raw byte
    // 16 is part of the 2336 bytes.
    ASSERT_EQ(LoaderCDRead(h_, 0, 1, LOADER_CD_TYPE_MODE2, 16, buf.data(), 2336), LOADER_SUCCESS);
    EXPECT_EQ(buf.substr(0, 2336), bin_.substr(16, 2336));
    // Wrong form, data read of audio, audio read of data.
    EXPECT_EQ(LoaderCDRead(h_, 12, 1, LOADER_CD_TYPE_MODE2_FORM1, 16, buf.data(), 2048), LOADER_READ_ERROR);
    // One unsuitable sector fails the whole request: 9 is Form 1 but 10 is Form 2. The next read
    // does the same at the change from data sector 19 to audio sector 20.
    EXPECT_EQ(LoaderCDRead(h_, 9, 2, LOADER_CD_TYPE_MODE2_FORM1, 16, buf.data(), 4096), LOADER_READ_ERROR);
    EXPECT_EQ(LoaderCDRead(h_, 19, 2, LOADER_CD_TYPE_MODE2, 16, buf.data(), 2 * 2336), LOADER_READ_ERROR);
    EXPECT_EQ(LoaderCDRead(h_, 5, 1, LOADER_CD_TYPE_CDDA, 16, buf.data(), 2352), LOADER_READ_ERROR);
    EXPECT_EQ(LoaderCDRead(h_, 5, 1, LOADER_CD_TYPE_MODE2_FORM1, 16, buf.data(), 2047),
              LOADER_INVALID_PARAMETER);
    // 2048-byte reads take Form 1 sectors only.
    int r = 0;
    EXPECT_EQ(readSectors(8, 2, &r), bin_.substr(8 * 2352 + 24, 2048) + bin_.substr(9 * 2352 + 24, 2048));
    EXPECT_EQ(r, LOADER_SUCCESS);
    readSectors(9, 2, &r);
    EXPECT_EQ(r, LOADER_READ_ERROR);
}

// Q data of the last sector read: track, index, absolute and relative time.
TEST_F(CueTest, SubChannelFollowsTheReadPosition) {
    ASSERT_EQ(DriveInsertDisc(AudioCd().c_str()), DRIVE_OK);
    u8 q[12];
    EXPECT_EQ(LoaderReadSubChannel(h_, 1, 1, 1, 0, q, 12), LOADER_NO_DATA);
    std::string buf(8 * 2352, '\0');
    struct Case {
        u32 first;  // eight sectors read from here
        u8 track, index;
        u8 abs[3], rel[3];
        i32 relLba;
    };
    // Sector 237 lies in track 2's pregap (index 0 from 225, index 1 at 300).
    for (const Case c :
         {Case{230, 2, 0, {0, 5, 12}, {0, 0, 63}, -63}, Case{392, 2, 1, {0, 7, 24}, {0, 1, 24}, 99},
          Case{0, 1, 1, {0, 2, 7}, {0, 0, 7}, 7}}) {
        SCOPED_TRACE(c.first);
        ASSERT_EQ(
            LoaderCDRead(h_, c.first, 8, LOADER_CD_TYPE_CDDA, 16, buf.data(), static_cast<u32>(buf.size())),
            LOADER_SUCCESS);
        ASSERT_EQ(LoaderReadSubChannel(h_, 1, 1, 1, 0, q, 12), LOADER_SUCCESS);
        EXPECT_EQ(q[0], 1);
        EXPECT_EQ(q[1], 0x10);
        EXPECT_EQ(q[2], c.track);
        EXPECT_EQ(q[3], c.index);
        // Each time fills four bytes, at 4 and at 8, and the first byte of each is left
        // uncompared.
        EXPECT_EQ(std::vector<u8>(q + 5, q + 8), std::vector<u8>(c.abs, c.abs + 3));
        EXPECT_EQ(std::vector<u8>(q + 9, q + 12), std::vector<u8>(c.rel, c.rel + 3));
        // Asks again with 0 for sector numbers instead of minutes, with no disc read in between,
        // so both answers describe the same position.
        ASSERT_EQ(LoaderReadSubChannel(h_, 0, 1, 1, 0, q, 12), LOADER_SUCCESS);
        // The relative sector is a signed big-endian number: -63 arrives as FF FF FF C1. The
        // absolute one carries no 150-frame offset, so it is simply the last sector read.
        EXPECT_EQ(static_cast<i32>(q[8] << 24 | q[9] << 16 | q[10] << 8 | q[11]), c.relLba);
        EXPECT_EQ(static_cast<u32>(q[4] << 24 | q[5] << 16 | q[6] << 8 | q[7]), c.first + 7);
    }
    EXPECT_EQ(LoaderReadSubChannel(h_, 1, 1, 2, 0, q, 12), LOADER_INVALID_PARAMETER);
    DriveSetNoSubChannel(1);
    EXPECT_EQ(LoaderReadSubChannel(h_, 1, 1, 1, 0, q, 12), LOADER_NO_DATA);
    // Has to be switched back before the new disc goes in, or the last no-data answer would come
    // from this setting and say nothing about the position.
    DriveSetNoSubChannel(0);
    // A new disc has no position until it is read.
    ASSERT_EQ(DriveInsertDisc(AudioCd().c_str()), DRIVE_OK);
    EXPECT_EQ(LoaderReadSubChannel(h_, 1, 1, 1, 0, q, 12), LOADER_NO_DATA);
}

TEST_F(CueTest, SheetsThatCannotBePlayedAreRefusedWithALogLine) {
    WriteFile(dir_ / "ok.bin", SineSectors(10, 440));
    // The length is given because the text begins with a zero byte; without it the string would
    // end there and be empty.
    WriteFile(dir_ / "junk.cue", std::string("\x00\x01\x02garbage", 10));
    struct Case {
        const char* name;
        std::string text;
        int expected;
        const char* logged;
    };
    // A well-formed sheet whose data file is absent or too short gives DRIVE_ERR_MISSING_BIN;
    // faults in the sheet itself give DRIVE_ERR_BAD_CUE. In "short", track 2 starts at sector 75
    // while ok.bin has 10. In "wave" the named file doesn't exist either, yet the file type
    // decides the answer.
    const std::vector<Case> cases = {
        {"missing", "FILE \"nothere.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", DRIVE_ERR_MISSING_BIN,
         "cannot be read"},
        {"short",
         "FILE \"ok.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:01:00\n",
         DRIVE_ERR_MISSING_BIN, "too short"},
        {"notrack", "FILE \"ok.bin\" BINARY\n", DRIVE_ERR_BAD_CUE, "no TRACK"},
        {"unknown", "FILE \"ok.bin\" BINARY\nTRACK 01 AUDIO\nPLAY now\n", DRIVE_ERR_BAD_CUE,
         "unknown command"},
        {"msf", "FILE \"ok.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:61:00\n", DRIVE_ERR_BAD_CUE,
         "bad INDEX"},
        {"wave", "FILE \"ok.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", DRIVE_ERR_BAD_CUE,
         "only BINARY"},
        {"gap", "FILE \"ok.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 03 AUDIO\n",
         DRIVE_ERR_BAD_CUE, "follow"},
        {"noindex", "FILE \"ok.bin\" BINARY\nTRACK 01 AUDIO\n", DRIVE_ERR_BAD_CUE, "no INDEX 01"},
        {"mode", "FILE \"ok.bin\" BINARY\nTRACK 01 CDG\nINDEX 01 00:00:00\n", DRIVE_ERR_BAD_CUE,
         "unsupported track mode"},
        {"quote", "FILE \"ok.bin BINARY\n", DRIVE_ERR_BAD_CUE, "quotes"},
        {"back",
         "FILE \"ok.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:05\nTRACK 02 AUDIO\nINDEX 01 00:00:02\n",
         DRIVE_ERR_BAD_CUE, "starts before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = dir_ / (std::string(c.name) + ".cue");
        WriteFile(p, c.text);
        // A new capture for each sheet, so the expected words can't come from an earlier case.
        LogCapture log;
        EXPECT_EQ(DriveInsertDisc(p.c_str()), c.expected);
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
        EXPECT_EQ(info().kind, DRIVE_DISC_NONE);
    }
    LogCapture log;
    EXPECT_EQ(DriveInsertDisc((dir_ / "junk.cue").c_str()), DRIVE_ERR_BAD_CUE);
    EXPECT_TRUE(log.contains("not a CUE sheet"));
}

// A Video CD authored by vcdimager: the Video CD probe's read of sector 150,
// the files of its ISO 9660 track, their LBAs and the XA disc type.
TEST_F(CueTest, VideoCdFromVcdimager) {
    for (const char* tool : {"vcdimager", "ffmpeg"}) ASSERT_EQ(outside::Missing(tool), "");
    int status = 0;
    // The steps are joined by && so that a failure of either tool reaches status, and their error
    // output is merged in to be shown by the assertion that follows.
    const std::string said =
        outside::Run("cd '" + dir_.string() +
                         "' && ffmpeg -v error -f lavfi -i testsrc=size=352x288:rate=25 -t 1 "
                         "-target pal-vcd -an clip.mpg 2>&1 && vcdimager -t vcd2 -l TESTVCD -c vcd.cue -b "
                         "vcd.bin clip.mpg "
                         "2>&1",
                     &status);
    ASSERT_TRUE(status == 0 && fs::exists(dir_ / "vcd.cue")) << "could not author the Video CD:\n" << said;
    const fs::path cue = dir_ / "vcd.cue";
    ASSERT_EQ(DriveInsertDisc(cue.c_str()), DRIVE_OK);

    std::string buf(2560, '\0');
    ASSERT_EQ(LoaderCDRead(h_, 150, 1, LOADER_CD_TYPE_MODE2_FORM1, 16, buf.data(), 2560), LOADER_SUCCESS);
    EXPECT_EQ(buf.substr(0, 8), "VIDEO_CD");
    // A plain ISO 9660 volume: names as Linux mounts them by default.
    const fs::path info = mount() / "vcd/info.vcd";
    ASSERT_TRUE(fs::exists(info));
    // The file seen through the mount and the raw sector read must be the same bytes, which ties
    // the mounted tree to the disc's layout.
    EXPECT_EQ(ReadFile(info).substr(0, 2048), buf.substr(0, 2048));
    u32 file = 0, lba = 0;
    ASSERT_EQ(OS_FileOpen("/mnt/cdrom/vcd/info.vcd", &file), 0);
    ASSERT_EQ(OS_FileGetLBA(file, &lba), 0);
    OS_FileClose(file);
    EXPECT_EQ(lba, 150u);
    // Names appear in lower case only; the upper-case spelling stored on the disc must not exist
    // beside it.
    EXPECT_TRUE(fs::exists(mount() / "mpegav"));
    EXPECT_FALSE(fs::exists(mount() / "MPEGAV"));

    const Oracle o = CdInfo(cue);
    ASSERT_EQ(o.tracks.size(), 3u);  // data track, MPEG track, lead-out
    const std::vector<u8> toc = WholeToc(LOADER_TOC_FORMAT_FULL);
    // Reads byte 9 of the first descriptor directly, which relies on A0 coming first in the
    // answer.
    EXPECT_EQ(toc[4 + 9], 0x20) << "CD-ROM XA";
    for (size_t at = 4; at < toc.size(); at += 11) {
        if (toc[at + 3] == 2) {
            // A minute is 60 * 75 = 4500 frames. Taking off the 150-frame offset gives the sector
            // number cd-info prints, so 0:06:00 would be 450 - 150 = 300.
            EXPECT_EQ(toc[at + 8] * 4500u + toc[at + 9] * 75u + toc[at + 10] - 150u, o.tracks[1].lsn);
        }
    }
    // The MPEG track: Form 2 sectors with a sub-header.
    std::string form2(2340, '\0');
    ASSERT_EQ(LoaderCDRead(h_, o.tracks[1].lsn + 200, 1, LOADER_CD_TYPE_MODE2_FORM2, 120, form2.data(), 2340),
              LOADER_SUCCESS);
    EXPECT_TRUE(form2[6] & 0x20);
    // Qualified because the local path named info hides the fixture's method in this test.
    EXPECT_STREQ(DriveTest::info().volumeLabel, "TESTVCD");
}

}  // namespace
}  // namespace drive_test
