// The table of contents beyond one session: the second session of a CUE
// sheet, and responses served in place of the disc's own.
#include <cstring>

#include "drive_fixture.h"
#include "recorders/log_capture.h"

namespace drive_test {
namespace {

// Toc makes one call with a buffer of a chosen length, and WholeToc uses it twice to fetch a
// response of unknown length. The tests check both the bytes and the result code through them.
class TocTest : public DriveTest {
protected:
    std::vector<u8> Toc(u32 format, u32 index, u32 form, u32 length, int* result = nullptr) const {
        // The 0xEE filling lets a test tell bytes that the call wrote from bytes it left alone.
        std::vector<u8> b(length, 0xEE);
        const int r = LoaderGetTOC(h_, format, index, form, b.data(), length);
        if (result) *result = r;
        return b;
    }
    // The whole response as its header's length says, from `index` on.
    std::vector<u8> WholeToc(u32 format, u32 index, u32 form, int* result = nullptr) const {
        // The first two bytes hold the length, high byte first, and do not count themselves, hence
        // the + 2 below. Four descriptors of 11 bytes give a length of 46 and a response of 48
        // bytes.
        const std::vector<u8> head = Toc(format, index, form, 4, result);
        // After a failure the four bytes are no header, so they must not be taken for a length.
        if (result && *result != LOADER_SUCCESS) return {};
        return Toc(format, index, form, static_cast<u32>((head[0] << 8 | head[1]) + 2), result);
    }
    fs::path OneTrackCd() {
        WriteFile(dir_ / "a.bin", SineSectors(20, 440));
        WriteFile(dir_ / "a.cue", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
        return dir_ / "a.cue";
    }
};

// ---- sessions --------------------------------------------------------------------

constexpr u32 kGap = 11400;  // from a session's lead-out to the next session's first track

// The parts of an 11-byte full TOC descriptor that the tests compare. For a track or a lead-out,
// pm, ps and pf are its start in minutes, seconds and frames; for A0 and A1, pm is a track number.
struct Descriptor {
    u8 session, control, point, pm, ps, pf;
};

std::vector<Descriptor> Descriptors(const std::vector<u8>& toc) {
    std::vector<Descriptor> out;
    // Descriptors follow the 4-byte header. The bound leaves out an incomplete one at the end: 15
    // bytes give one descriptor, 4 bytes give none.
    for (size_t at = 4; at + 11 <= toc.size(); at += 11) {
        // Control is the low half of the second byte; the high half, the ADR, is masked away and
        // so is not compared.
        out.push_back({toc[at], static_cast<u8>(toc[at + 1] & 0x0F), toc[at + 3], toc[at + 8], toc[at + 9],
                       toc[at + 10]});
    }
    return out;
}

// Builds the descriptor expected for a position. Disc time runs 150 frames ahead of the LBA, at 75
// frames a second and 4500 a minute: LBA 500 is frame 650, or 0:08:50, and LBA 11900 is frame
// 12050, or 2:40:50.
Descriptor At(u8 session, u8 control, u8 point, u32 lba) {
    const u32 f = lba + 150;
    return {session,
            control,
            point,
            static_cast<u8>(f / 4500),
            static_cast<u8>(f / 75 % 60),
            static_cast<u8>(f % 75)};
}

// Needed for EXPECT_EQ on whole vectors of descriptors; the stream operator below lets a failure
// print them.
bool operator==(const Descriptor& a, const Descriptor& b) {
    return a.session == b.session && a.control == b.control && a.point == b.point && a.pm == b.pm &&
           a.ps == b.ps && a.pf == b.pf;
}

std::ostream& operator<<(std::ostream& o, const Descriptor& d) {
    // The casts make the bytes print as numbers and not as characters. The stream is set back to
    // decimal after the point, which is easier to read in hex (A0, A1, A2).
    return o << "{session " << int(d.session) << " control " << int(d.control) << " point " << std::hex
             << int(d.point) << std::dec << " " << int(d.pm) << ":" << int(d.ps) << ":" << int(d.pf) << "}";
}

class SessionTest : public TocTest {
protected:
    // Session 1: audio tracks 1 (300 sectors) and 2 (200); session 2: data
    // track 3 of 40 sectors, Mode 1 or Mode 2.
    fs::path TwoSessions(bool mode2) {
        audio_ = SineSectors(300, 440) + SineSectors(200, 660);
        WriteFile(dir_ / "audio.bin", audio_);
        std::string data;
        if (mode2) {
            // The first argument is the sector's place on the disc, from 11900 on, and not its
            // place in the bin, which starts at 0.
            for (u32 i = 0; i < 40; ++i) data += Mode2Sector(500 + kGap + i, 0x08, i);
        } else {
            // A MODE1/2048 bin holds nothing but user data, so data_ can be compared directly with
            // what readSectors returns.
            data = Pattern(40 * 2048, 3);
        }
        data_ = data;
        WriteFile(dir_ / "data.bin", data);
        // Track 2's index of 00:04:00 is 4 * 75 = 300 sectors into audio.bin. Track 3's index
        // starts again at zero because it counts within data.bin; the sheet itself does not
        // mention the gap between the sessions.
        WriteFile(dir_ / "two.cue", std::string("REM SESSION 01\nFILE \"audio.bin\" BINARY\n") +
                                        "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                        "  TRACK 02 AUDIO\n    INDEX 01 00:04:00\n"
                                        "REM SESSION 02\nFILE \"data.bin\" BINARY\n  TRACK 03 " +
                                        (mode2 ? "MODE2/2352" : "MODE1/2048") + "\n    INDEX 01 00:00:00\n");
        return dir_ / "two.cue";
    }
    // The bytes written by the latest TwoSessions call, kept for comparing with reads.
    std::string audio_, data_;
};

TEST_F(SessionTest, EachSessionHasItsOwnLeadInDescriptorsFromTheIndexOn) {
    for (bool mode2 : {false, true}) {
        SCOPED_TRACE(mode2 ? "Mode 2 data session" : "Mode 1 data session");
        ASSERT_EQ(DriveInsertDisc(TwoSessions(mode2).c_str()), DRIVE_OK);
        // Track 3 starts at 500 + 11400 = 11900, and the second lead-out is at 11940.
        const u32 track3 = 500 + kGap, leadOut2 = track3 + 40;
        // A0 carries the first track number in pm and the disc type in ps, A1 the last track
        // number, and A2 the lead-out. Session 1's lead-out is at its own end, 500, and not at the
        // end of the disc.
        const std::vector<Descriptor> session1 = {{1, 0, 0xA0, 1, 0x00, 0},
                                                  {1, 0, 0xA1, 2, 0, 0},
                                                  At(1, 0, 0xA2, 500),
                                                  At(1, 0, 1, 0),
                                                  At(1, 0, 2, 300)};
        // Control 4 marks a data track. The type in A0 is 0x20 for the Mode 2 session and 0 for
        // the Mode 1 one, the only difference between the two rounds.
        const std::vector<Descriptor> session2 = {{2, 4, 0xA0, 3, static_cast<u8>(mode2 ? 0x20 : 0x00), 0},
                                                  {2, 4, 0xA1, 3, 0, 0},
                                                  At(2, 4, 0xA2, leadOut2),
                                                  At(2, 4, 3, track3)};
        std::vector<Descriptor> both = session1;
        both.insert(both.end(), session2.begin(), session2.end());
        struct Case {
            u32 index;
            std::vector<Descriptor> want;
        };
        // In this form the index is the session to start from, and 0 means the same as 1. Starting
        // from 2 leaves out session 1's descriptors, yet the header still names sessions 1 and 2.
        // The sizes are 4 + 9 * 11 = 103 and 4 + 4 * 11 = 48 bytes.
        for (const Case& c : {Case{0, both}, Case{1, both}, Case{2, session2}}) {
            SCOPED_TRACE(c.index);
            int r = -1;
            const std::vector<u8> toc = WholeToc(LOADER_TOC_FORMAT_FULL, c.index, LOADER_TOC_FORM_MMC, &r);
            ASSERT_EQ(r, LOADER_SUCCESS);
            EXPECT_EQ(toc[2], 1) << "first session";
            EXPECT_EQ(toc[3], 2) << "last session";
            EXPECT_EQ(toc.size(), 4 + 11 * c.want.size());
            EXPECT_EQ(Descriptors(toc), c.want);
        }
        int r = 0;
        // A starting session past the last one is an error, not an empty table.
        Toc(LOADER_TOC_FORMAT_FULL, 3, LOADER_TOC_FORM_MMC, 4, &r);
        EXPECT_EQ(r, LOADER_INVALID_PARAMETER) << "no third session";

        // The entry form walks every session's descriptors, as the medium
        // detection reads them.
        const std::vector<u8> head = Toc(LOADER_TOC_FORMAT_FULL, 0, LOADER_TOC_FORM_ENTRIES, 4);
        // In the entry form the fourth header byte is the number of descriptors, nine here, and
        // the index picks a descriptor and not a session.
        ASSERT_EQ(head[3], both.size());
        for (u32 i = 0; i < both.size(); ++i) {
            // 15 bytes are the header and one descriptor, so Descriptors finds exactly one.
            const std::vector<u8> entry = Toc(LOADER_TOC_FORMAT_FULL, i, LOADER_TOC_FORM_ENTRIES, 15);
            EXPECT_EQ(Descriptors(entry).at(0), both[i]) << "entry " << i;
        }

        LOADER_MEDIA_DATA media{};
        ASSERT_EQ(LoaderGetMediaData(h_, &media), LOADER_SUCCESS);
        // 500 + 11400 + 40 = 11940: the size includes the gap, although the gap itself cannot be
        // read.
        EXPECT_EQ(media.sectors, leadOut2) << "readable up to the last lead-out";
    }
}

TEST_F(SessionTest, GapBetweenSessionsFailsEveryReadAndTheSessionsReadTheirBins) {
    // The Mode 1 variant is used because its bin is the same as the user data read back below.
    ASSERT_EQ(DriveInsertDisc(TwoSessions(false).c_str()), DRIVE_OK);
    std::string raw(2352 * 2, '\0');
    // Sectors 498 and 499 are the last before the lead-out, so a read that ends right at the gap
    // still succeeds.
    ASSERT_EQ(LoaderCDRead(h_, 498, 2, LOADER_CD_TYPE_CDDA, LOADER_CD_FLAGS_USER_DATA, raw.data(), 2 * 2352),
              LOADER_SUCCESS);
    EXPECT_EQ(raw, audio_.substr(498 * 2352, 2 * 2352)) << "session 1's last sectors";
    for (u32 type : {LOADER_CD_TYPE_CDDA, LOADER_CD_TYPE_MODE1}) {
        // The first, a middle and the last sector of the gap: 500, 6200 and 11899. They lie below
        // the disc's total size, so the answer is a read error and not the invalid parameter given
        // past the end.
        for (u32 sector : {500u, 500u + kGap / 2, 500u + kGap - 1}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " sector " << sector);
            EXPECT_EQ(LoaderCDRead(h_, sector, 1, type, LOADER_CD_FLAGS_USER_DATA, raw.data(), 2352),
                      LOADER_READ_ERROR);
        }
    }
    int r = -1;
    // The read covers sector 11899, in the gap, and 11900, the first of track 3; one bad sector
    // fails the whole call. readSectors returns its full 4096 bytes even then, so only r tells of
    // the failure.
    EXPECT_EQ(readSectors(500 + kGap - 1, 2, &r).size(), 2 * 2048u);
    EXPECT_EQ(r, LOADER_READ_ERROR) << "a read reaching into the gap";
    EXPECT_EQ(readSectors(500 + kGap, 40, &r), data_);
    EXPECT_EQ(r, LOADER_SUCCESS);
    EXPECT_EQ(LoaderCDRead(h_, 500 + kGap + 40, 1, LOADER_CD_TYPE_MODE1, LOADER_CD_FLAGS_USER_DATA,
                           raw.data(), 2352),
              LOADER_INVALID_PARAMETER)
        << "beyond the last lead-out";
}

TEST_F(SessionTest, SessionLinesOutOfOrderAreRefused) {
    WriteFile(dir_ / "a.bin", SineSectors(20, 440));
    // By itself this is the sheet that OneTrackCd loads, so each refusal below comes from the
    // lines put around it.
    const std::string track1 = "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
    const std::string track2 = "TRACK 02 AUDIO\nINDEX 01 00:00:10\n";
    struct Case {
        const char* name;
        std::string cue;
    };
    for (const Case& c :
         {Case{"a second session before any track", "REM SESSION 02\n" + track1},
          Case{"a session skipped", track1 + "REM SESSION 03\n" + track2},
          Case{"a session without tracks", track1 + "REM SESSION 02\nREM SESSION 03\n" + track2},
          Case{"no number", track1 + "REM SESSION\n" + track2}}) {
        SCOPED_TRACE(c.name);
        WriteFile(dir_ / "bad.cue", c.cue);
        // A new capture for each case, so that every sheet has to log its own message and cannot
        // pass on an earlier one's.
        LogCapture log;
        EXPECT_EQ(DriveInsertDisc((dir_ / "bad.cue").c_str()), DRIVE_ERR_BAD_CUE);
        EXPECT_TRUE(log.contains("bad CUE sheet")) << log.text();
    }
}

// A sheet may begin at any track number; the TOC and CD-Text go by the
// numbers it gives.
TEST_F(TocTest, SheetStartingAtTrackThreeLoadsWithFirstTrackThree) {
    std::string bin, cue = "TITLE \"Late start\"\nFILE \"late.bin\" BINARY\n";
    for (u32 n = 3; n <= 12; ++n) {
        // Ten tracks of 10 sectors each, so track n starts at (n - 3) * 10 and the lead-out is at
        // 100.
        bin += SineSectors(10, 200.0 * n);
        char line[96];
        // The index is written in seconds and frames. Track 12 starts at sector 90, which is
        // 00:01:15.
        std::snprintf(line, sizeof line,
                      "  TRACK %02u AUDIO\n    TITLE \"Song %u\"\n    INDEX 01 00:%02u:%02u\n", n, n,
                      (n - 3) * 10 / 75, (n - 3) * 10 % 75);
        cue += line;
    }
    WriteFile(dir_ / "late.bin", bin);
    WriteFile(dir_ / "late.cue", cue);
    ASSERT_EQ(DriveInsertDisc((dir_ / "late.cue").c_str()), DRIVE_OK);
    const std::vector<Descriptor> d = Descriptors(WholeToc(LOADER_TOC_FORMAT_FULL, 0, LOADER_TOC_FORM_MMC));
    // Three descriptors for A0, A1 and A2, then one for each of the ten tracks.
    ASSERT_EQ(d.size(), 13u);
    EXPECT_EQ(d[0].pm, 3) << "A0: first track";
    EXPECT_EQ(d[1].pm, 12) << "A1: last track";
    EXPECT_EQ(d[2], At(1, 0, 0xA2, 100));
    // Because three descriptors come first and the tracks start at 3, track n happens to be at
    // d[n].
    for (u32 n = 3; n <= 12; ++n) EXPECT_EQ(d[n], At(1, 0, static_cast<u8>(n), (n - 3) * 10));
    const std::vector<u8> text = WholeToc(LOADER_TOC_FORMAT_CDTEXT, 0, LOADER_TOC_FORM_MMC);
    ASSERT_GT(text.size(), 4u);
    // The size information names tracks 3 to 12.
    const u8* info = &text[text.size() - 3 * 18];
    // 0x8F is the CD-Text pack type for size information, which takes the last three packs, of 18
    // bytes each. Four header bytes come before a pack's data, so info[5] and info[6] are the
    // first and last track.
    ASSERT_EQ(info[0], 0x8F);
    EXPECT_EQ(info[4 + 1], 3);
    EXPECT_EQ(info[4 + 2], 12);
    // The 4 here skips the header of the response and not that of a pack. text[5] is the first
    // pack's track number, where 0 stands for the whole disc.
    EXPECT_EQ(text[4 + 1], 0) << "the first title pack is the disc's";
}

// ---- served responses ----------------------------------------------------------

TEST_F(TocTest, ServedResponseReplacesTheDiscsOwnForEveryIndexAndForm) {
    ASSERT_EQ(DriveInsertDisc(OneTrackCd().c_str()), DRIVE_OK);
    // The disc's own answers are taken before anything is served, to compare with once serving
    // ends.
    const std::vector<u8> ownToc = WholeToc(LOADER_TOC_FORMAT_FULL, 0, LOADER_TOC_FORM_MMC);
    const std::vector<u8> ownText = WholeToc(LOADER_TOC_FORMAT_CDTEXT, 0, LOADER_TOC_FORM_MMC);
    // An answer of no bytes at all, which leaves the caller's buffer
    // untouched; and one deliberately damaged: a length beyond the bytes, no
    // descriptors (the one still served below).
    const u8 none = 0;
    // The second answer claims 0x0800 = 2048 bytes after its length field but has only 7 in all.
    // It must be passed on as it stands, and it is the one left in place after the loops.
    for (const std::vector<u8>& served : {std::vector<u8>{}, std::vector<u8>{0x08, 0x00, 7, 3, 0xAA, 0xBB, 0xCC}})
    for (u32 format : {LOADER_TOC_FORMAT_FULL, LOADER_TOC_FORMAT_CDTEXT}) {
        SCOPED_TRACE(testing::Message() << "format " << format << ", " << served.size() << " bytes served");
        // An empty vector's data() may be null, and null means going back to the disc's own
        // answer. So no bytes at all are served through a valid pointer with length 0.
        ASSERT_EQ(DriveSetTocResponse(format, served.empty() ? &none : served.data(),
                                      static_cast<u32>(served.size())),
                  DRIVE_OK);
        struct Case {
            u32 index, form, length;
        };
        // Index 9 is beyond any table and session: a served response ignores it.
        for (const Case& c : {Case{0, LOADER_TOC_FORM_MMC, 64}, Case{9, LOADER_TOC_FORM_MMC, 64},
                              Case{0, LOADER_TOC_FORM_ENTRIES, 64}, Case{9, LOADER_TOC_FORM_ENTRIES, 64},
                              Case{0, LOADER_TOC_FORM_MMC, 5}}) {
            SCOPED_TRACE(testing::Message()
                         << "index " << c.index << " form " << c.form << " length " << c.length);
            int r = -1;
            const std::vector<u8> got = Toc(format, c.index, c.form, c.length, &r);
            ASSERT_EQ(r, LOADER_SUCCESS);
            // The shorter of the buffer and the answer is copied: 7 bytes into a buffer of 64,
            // leaving 57 of 0xEE, and 5 into a buffer of 5. With the empty answer n is 0 and the
            // whole buffer must keep its filling.
            const size_t n = std::min<size_t>(c.length, served.size());
            EXPECT_TRUE(std::equal(served.begin(), served.begin() + static_cast<long>(n), got.begin()));
            EXPECT_TRUE(std::all_of(got.begin() + static_cast<long>(n), got.end(), [](u8 b) {
                return b == 0xEE;
            })) << "nothing written past the served bytes or the length";
        }
    }
    // Null gives the disc's own again, one format at a time.
    ASSERT_EQ(DriveSetTocResponse(LOADER_TOC_FORMAT_FULL, nullptr, 0), DRIVE_OK);
    EXPECT_EQ(WholeToc(LOADER_TOC_FORMAT_FULL, 0, LOADER_TOC_FORM_MMC), ownToc);
    // The third byte of the damaged answer is 7, so clearing one format has left the other alone.
    EXPECT_EQ(Toc(LOADER_TOC_FORMAT_CDTEXT, 0, LOADER_TOC_FORM_MMC, 4)[2], 7) << "CD-Text still served";
    ASSERT_EQ(DriveSetTocResponse(LOADER_TOC_FORMAT_CDTEXT, nullptr, 0), DRIVE_OK);
    EXPECT_EQ(WholeToc(LOADER_TOC_FORMAT_CDTEXT, 0, LOADER_TOC_FORM_MMC), ownText);
}

TEST_F(TocTest, ServedResponseGoesWithClearFaultsAndResetAndYieldsToAnUnreadableToc) {
    // The third byte tells the answers apart: 9 when served, 1 in the disc's own TOC and 0 in its
    // own CD-Text.
    const u8 served[4] = {0, 2, 9, 9};
    for (int clearing = 0; clearing < 2; ++clearing) {
        SCOPED_TRACE(clearing == 0 ? "DriveClearFaults" : "DriveReset");
        ASSERT_EQ(DriveInsertDisc(OneTrackCd().c_str()), DRIVE_OK);
        ASSERT_EQ(DriveSetTocResponse(LOADER_TOC_FORMAT_FULL, served, 4), DRIVE_OK);
        ASSERT_EQ(DriveSetTocResponse(LOADER_TOC_FORMAT_CDTEXT, served, 4), DRIVE_OK);
        // An unreadable TOC wins over a served answer but does not remove it: once it is switched
        // off, the 9 is back.
        DriveSetTocUnreadable(1);
        int r = 0;
        Toc(LOADER_TOC_FORMAT_FULL, 0, LOADER_TOC_FORM_MMC, 4, &r);
        EXPECT_EQ(r, LOADER_READ_ERROR);
        DriveSetTocUnreadable(0);
        EXPECT_EQ(Toc(LOADER_TOC_FORMAT_FULL, 0, LOADER_TOC_FORM_MMC, 4)[2], 9);
        if (clearing == 0) {
            DriveClearFaults();
        } else {
            DriveReset();
            // After the reset, zero timings and a new insertion give the checks below a disc that
            // needs no waiting.
            DriveSetTimings(0, 0, 0);
            ASSERT_EQ(DriveInsertDisc(OneTrackCd().c_str()), DRIVE_OK);
        }
        EXPECT_EQ(Toc(LOADER_TOC_FORMAT_FULL, 0, LOADER_TOC_FORM_MMC, 4)[2], 1) << "the disc's own again";
        EXPECT_EQ(Toc(LOADER_TOC_FORMAT_CDTEXT, 0, LOADER_TOC_FORM_MMC, 4)[2], 0);
    }
}

TEST_F(TocTest, ServedResponseRefusesOtherFormatsAndOversizedBytes) {
    LogCapture log;
    std::vector<u8> big(65537, 0);
    EXPECT_EQ(DriveSetTocResponse(LOADER_TOC_FORMAT_FULL, big.data(), 65537), DRIVE_ERR_INVALID);
    // 65536 bytes is the largest answer accepted; one more was refused just above.
    EXPECT_EQ(DriveSetTocResponse(LOADER_TOC_FORMAT_FULL, big.data(), 65536), DRIVE_OK);
    // Four bytes would fit, so it is the format that is refused here, and the log line gives both
    // format and length.
    EXPECT_EQ(DriveSetTocResponse(3, big.data(), 4), DRIVE_ERR_INVALID);
    EXPECT_TRUE(log.contains("DriveSetTocResponse: format 3, 4 bytes refused"));
}

}  // namespace
}  // namespace drive_test
