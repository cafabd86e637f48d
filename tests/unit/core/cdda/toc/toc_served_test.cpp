// Full-TOC responses made by the tests: the session walk that keeps the
// audio session, and damaged responses that fail the parse or are cut to
// the image.
#include <algorithm>

#include "toc_rig.h"

namespace cdda_toc_test {
namespace {

// Appending keeps session order, so where two sessions hold the same POINT the later session's
// descriptor comes last.
std::vector<Descriptor> Joined(std::vector<Descriptor> a, const std::vector<Descriptor>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

constexpr u8 kData = 4;  // CONTROL of a data track

// Session `session` of data tracks first..last, its A0 giving Mode 2/XA.
std::vector<Descriptor> DataSession(u8 first, u8 last, u8 session) {
    std::vector<Descriptor> ds = AudioSession(first, last, session, kData);
    ds[0].psec = 0x20;
    // PMIN is a time for the tracks and the lead-out, which move 10 minutes on, but a track number
    // in A0 and A1, which must stay as it is. DataSession(3, 3, 2) has track 3 at 10:02:00 and its
    // lead-out at 10:04:00, so the track is still 2 s long.
    for (Descriptor& d : ds) d.pmin = static_cast<u8>(d.pmin + (d.point >= 0xA0 && d.point != 0xA2 ? 0 : 10));
    return ds;
}

class TocServedTest : public TocTest {
protected:
    void SetUp() override {
        TocTest::SetUp();
        Insert(Fixture("cdda.cue"));
    }
    // What the record answers after a refused parse: the start sector is 0, and the end sector is
    // 0 - 1 wrapped around in a u32.
    static void ExpectNoPlayableTrack() {
        EXPECT_EQ(CddaAppGetNumberOfTracks(), 0u);
        EXPECT_EQ(CddaAppGetChapterTotalTime(1), 0u);
        EXPECT_EQ(cddaTrackStartSector(1), 0u);
        EXPECT_EQ(cddaTrackEndSector(1), 0xFFFFFFFFu);
    }
    // Checks the lengths asked for, not the bytes served, over the calls since the last
    // ResetTocDouble; a response larger than the image must not lead to a larger read.
    static void ExpectReadsWithinImage() {
        for (const TocCall& c : TocCalls()) EXPECT_LE(c.length, kCddaImageBytes) << "format " << c.format;
    }
};

struct SessionCase {
    const char* name;
    std::vector<Descriptor> descriptors;
    u8 lastSession;
    u32 entries;  // descriptors kept
    u8 first, last;
    u32 lastTrackSeconds;  // length of the last track, from the kept lead-out
};

TEST_F(TocServedTest, TheSessionWalkKeepsTheAudioSession) {
    const std::vector<SessionCase> cases = {
        {"one audio session", AudioSession(1, 3), 1, 6, 1, 3, 2},
        {"audio then data: session 1 only", Joined(AudioSession(1, 2), DataSession(3, 3, 2)), 2, 5, 1, 2, 2},
        {"audio then two data sessions",
         Joined(Joined(AudioSession(1, 2), DataSession(3, 3, 2)), DataSession(4, 5, 3)), 3, 5, 1, 2, 2},
        // Later descriptors of a POINT override the earlier ones.
        {"data only: every session", Joined(DataSession(1, 2, 1), DataSession(3, 3, 2)), 2, 9, 3, 3, 2},
        {"data then audio: the last session", Joined(DataSession(1, 1, 1), AudioSession(2, 3, 2)), 2, 5, 2, 3,
         2},
    };
    for (const SessionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the call list as well, so that calls[0] below is the first call of this case.
        ResetTocDouble();
        ServeToc(LOADER_TOC_FORMAT_FULL, TocResponse(c.descriptors, 1, c.lastSession), Served::Sessions);
        ASSERT_EQ(cddaRetrieveCddaTOC(), 0);
        EXPECT_EQ(CddaAppControl.toc.entryCount, c.entries);
        // The four header bytes and 11 for each descriptor kept: 6 entries give 70.
        EXPECT_EQ(CddaAppControl.toc.size, 4 + 11 * c.entries);
        ASSERT_EQ(cddaParseCddaTOC(), 0);
        EXPECT_EQ(CddaAppControl.toc.firstTrack, c.first);
        // The number of tracks is the number of the last one, not a count from the first: the
        // session of tracks 2 and 3 answers 3.
        EXPECT_EQ(CddaAppGetNumberOfTracks(), c.last);
        EXPECT_EQ(CddaAppGetChapterTotalTime(c.last), c.lastTrackSeconds);
        EXPECT_EQ(CddaAppGetChapterTotalTime(c.last + 1u), 0u);
        // The header, then each session from the last down as far as the walk went.
        const std::vector<TocCall> calls = TocCalls();
        // Fatal, as the indexing below would run past the end of a shorter list.
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls[0].index, 0u);
        EXPECT_EQ(calls[1].index, c.lastSession);
    }
}

TEST_F(TocServedTest, AFirstSessionOtherThanOneStopsTheRetrieval) {
    // Header and descriptors agree on session 2 and are otherwise well formed, so the missing
    // session 1 is the one thing to refuse.
    ServeToc(LOADER_TOC_FORMAT_FULL, TocResponse(AudioSession(1, 2, 2), 2, 2));
    LogCapture log;
    EXPECT_EQ(cddaRetrieveCddaTOC(), -3);
    EXPECT_TRUE(log.contains("cddaRetrieveCddaTOC(): ERROR: First session was not found."));
}

struct DamagedCase {
    const char* name;
    std::vector<Descriptor> descriptors;
    i32 parse;
    const char* logged;  // in the parse's refusal
};

// A session with `filler` descriptors of an unsupported POINT between the
// tracks and the lead-out, so that the lead-out is descriptor 4 + filler.
std::vector<Descriptor> LeadOutAfter(u32 filler) {
    // The order is A0, A1, A2, track 1, track 2. The lead-out is copied before the erase shifts
    // the tracks into its place; four descriptors then stand before the filler.
    std::vector<Descriptor> ds = AudioSession(1, 2);
    const Descriptor leadOut = ds[2];
    ds.erase(ds.begin() + 2);
    for (u32 i = 0; i < filler; ++i) ds.push_back({1, 0, 0xB0, 0, 0, 0});
    ds.push_back(leadOut);
    return ds;
}

std::vector<Descriptor> Without(std::vector<Descriptor> ds, u8 point) {
    ds.erase(std::remove_if(ds.begin(), ds.end(), [point](const Descriptor& d) { return d.point == point; }),
             ds.end());
    return ds;
}

// For A0 and A1 PMIN is the first or last track number, so this is how the cases get a track range
// out of bounds; for other POINTs it would change the minutes.
std::vector<Descriptor> WithPmin(std::vector<Descriptor> ds, u8 point, u8 pmin) {
    for (Descriptor& d : ds)
        if (d.point == point) d.pmin = pmin;
    return ds;
}

// Moves a track or the lead-out within minute 0. With PSEC 4 track 3 starts at 00:04:00, exactly
// where track 2 does, which leaves track 2 without a sector.
std::vector<Descriptor> WithPsec(std::vector<Descriptor> ds, u8 point, u8 psec) {
    for (Descriptor& d : ds)
        if (d.point == point) d.psec = psec;
    return ds;
}

TEST_F(TocServedTest, DamagedResponsesFailTheParseOrAreCutToTheImage) {
    constexpr u32 kImageEntries = (kCddaImageBytes - 4) / 11;  // 185
    // The first two cases lie on either side of the image's end. 180 fillers make 185 descriptors,
    // 2039 bytes, with the lead-out as number 184 from 0; one more filler makes 2050 bytes, and
    // the lead-out falls outside the 2048 kept.
    const std::vector<DamagedCase> cases = {
        {"lead-out the image's last descriptor", LeadOutAfter(kImageEntries - 5), 0, ""},
        {"lead-out past the image", LeadOutAfter(kImageEntries - 4), -1, "Lead-out"},
        {"no A0", Without(AudioSession(1, 3), 0xA0), -1, "First or last track"},
        {"no A1", Without(AudioSession(1, 3), 0xA1), -1, "First or last track"},
        {"no A2", Without(AudioSession(1, 3), 0xA2), -1, "Lead-out"},
        {"first above last", WithPmin(WithPmin(AudioSession(1, 3), 0xA0, 3), 0xA1, 2), -1,
         "not within 1 to 99"},
        {"first track 0", WithPmin(AudioSession(1, 3), 0xA0, 0), -1, "not within 1 to 99"},
        {"last track 100", WithPmin(AudioSession(1, 3), 0xA1, 100), -1, "not within 1 to 99"},
        {"a track's descriptor missing", Without(AudioSession(1, 3), 2), -1, "Descriptor of track 2 missing"},
        {"no descriptors", {}, -1, "First or last track"},
        {"lead-out at 00:00:00", WithPsec(AudioSession(1, 3), 0xA2, 0), -1, "Track 3 ends before it starts"},
        {"track 3 where track 2 starts", WithPsec(AudioSession(1, 3), 3, 4), -1,
         "Track 2 ends before it starts"},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetTocDouble();
        const std::vector<u8> response = TocResponse(c.descriptors);
        ServeToc(LOADER_TOC_FORMAT_FULL, response);
        // Started before the retrieval because the cut is logged there and the refusal only by the
        // parse.
        LogCapture log;
        // The retrieval succeeds in every case, even without descriptors: damage inside the
        // response is left for the parse to find.
        ASSERT_EQ(cddaRetrieveCddaTOC(), 0);
        ExpectReadsWithinImage();
        // Holds both ways: the message must appear for the one oversized response and be absent
        // for the others.
        EXPECT_EQ(log.contains("cut to 2048"), response.size() > kCddaImageBytes);
        EXPECT_LE(CddaAppControl.toc.entryCount, kImageEntries);
        EXPECT_EQ(cddaParseCddaTOC(), c.parse);
        if (c.parse == 0) {
            // The one case that parses has tracks 1 and 2, the second from 00:04:00 to the
            // lead-out at 00:06:00.
            EXPECT_EQ(CddaAppGetNumberOfTracks(), 2u);
            EXPECT_EQ(CddaAppGetChapterTotalTime(2), 2u);
        } else {
            EXPECT_TRUE(log.contains("cddaParseCddaTOC(): ERROR: ")) << log.text();
            EXPECT_TRUE(log.contains(c.logged)) << log.text();
            // The record is not cleared between the cases, so the two tracks of the first case
            // must not show through after a later refusal.
            ExpectNoPlayableTrack();
        }
    }
}

TEST_F(TocServedTest, ATrackEndingInThePregapIsRefusedAndLeavesNoTrack) {
    // Track 2 starts at 00:02:00, so track 1 has no sector of its own.
    std::vector<Descriptor> ds = AudioSession(1, 2);
    // Descriptors 0 to 2 are A0, A1 and A2, so 3 and 4 are the two tracks.
    ds[3].psec = 1;  // track 1 at 00:01:00, in the pre-gap: sector 0
    // 2 s are 150 frames, less the 150 of the pre-gap gives sector 0, the same as track 1.
    ds[4].psec = 2;
    ds[4].pframe = 0;
    ServeToc(LOADER_TOC_FORMAT_FULL, TocResponse(ds));
    ASSERT_EQ(cddaRetrieveCddaTOC(), 0);
    LogCapture log;
    EXPECT_EQ(cddaParseCddaTOC(), -1);
    EXPECT_TRUE(log.contains("Track 1 ends before it starts"));
    EXPECT_EQ(CddaAppGetNumberOfTracks(), 0u);
    EXPECT_EQ(cddaTrackEndSector(1), 0xFFFFFFFFu);
    // Track 2 alone would be a valid 4 s, from 00:02:00 to 00:06:00; it reads 0 because one bad
    // track refuses the whole TOC.
    EXPECT_EQ(CddaAppGetChapterTotalTime(2), 0u);
}

}  // namespace
}  // namespace cdda_toc_test
