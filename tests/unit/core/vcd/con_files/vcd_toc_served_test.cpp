// Tables of contents served by the drive in place of the disc's: sessions,
// missing points, trailing audio tracks, numbers no BCD byte can hold and
// responses longer than the navigator's buffer.
#include "vcd_files_rig.h"

namespace vcd_files_test {
namespace {

// Takes the first list by value, so the caller's stays unchanged. Paired with Without it replaces
// a point: the old descriptor is removed and the new one added at the end.
std::vector<Descriptor> Joined(std::vector<Descriptor> a, const std::vector<Descriptor>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Removes the point in whichever session it appears and keeps the order of the rest.
std::vector<Descriptor> Without(std::vector<Descriptor> ds, u8 point) {
    std::erase_if(ds, [point](const Descriptor& d) { return d.point == point; });
    return ds;
}

struct ServedCase {
    const char* name;
    std::vector<u8> response;
    // 0 for a table of contents that was accepted, 1 for a failure. The counts are checked after a
    // failure too, since some of them may already be set.
    u8 result;
    u8 maxTno, maxTnoCdda, trackLast;
    u32 maxTime;
    const char* logged;  // "" for nothing in particular
};

// Keeps a real disc in the drive while the test serves its own responses in place of that disc's
// table.
class VcdTocServedTest : public VcdFilesTest {
protected:
    void SetUp() override {
        VcdFilesTest::SetUp();
        Insert(Fixture("vcd.cue"));
    }
    void TearDown() override {
        // A null response of length 0 withdraws the served one, so it does not outlast the test.
        DriveSetTocResponse(LOADER_TOC_FORMAT_FULL, nullptr, 0);
        VcdFilesTest::TearDown();
    }
};

TEST_F(VcdTocServedTest, ServedResponses) {
    // Four data tracks for three MPEG ones, as track 1 is the file system.
    const std::vector<u8> threeMpegTwoAudio = {kData, kData, kData, kData, kAudio, kAudio};
    std::vector<Descriptor> manyPoints = Session(1, 1, {kData, kData});
    // With the session's five descriptors this makes 205 of 11 bytes, and the four header bytes
    // bring it to 2259, beyond the 2048 that are kept. The useful descriptors come first and
    // survive the cut.
    for (int i = 0; i < 200; ++i) manyPoints.push_back({1, kData, 0xB0, 0, 0, 0});
    std::vector<Descriptor> bigNumbers = Session(1, 1, {kData, kData});
    // Index 3 is track 1, after points A0, A1 and A2. No BCD byte holds 120, yet the load succeeds
    // because the last track and the lead-out are still good.
    bigNumbers[3].pmin = 120;  // track 1 at minute 120
    // Session puts the lead-out at second 2 + 5 per track, so three tracks give 0x001700 and six
    // give 0x003200. The log prints the packed time in decimal, which is why 0x001200 appears as
    // 4608.
    const std::vector<ServedCase> cases = {
        {"one session", TocResponse(Session(1, 1, {kData, kData, kData})), 0, 3, 3, 3, 0x001700, ""},
        {"three MPEG and two audio tracks", TocResponse(Session(1, 1, threeMpegTwoAudio)), 0, 6, 4, 6,
         0x003200, ""},
        {"only audio after track 1", TocResponse(Session(1, 1, {kData, kAudio, kAudio})), 0, 3, 1, 3,
         0x001700, ""},
        {"two sessions: the first only",
         TocResponse(Joined(Session(1, 1, {kData, kData}), Session(2, 3, {kData}, 20)), 1, 2), 0, 2, 2, 2,
         0x001200, "MULTI_SESSION DISC (2 sessions)"},
        {"first session not 1", TocResponse(Session(2, 1, {kData, kData}), 2, 2), 1, 0, 0, 0, 0,
         "First Session Not Found"},
        {"no A1", TocResponse(Without(Session(1, 1, {kData, kData}), 0xA1)), 1, 0, 0, 0, 0x001200,
         "load_cd_toc() -- g_max_time=4608, cd_max_tno=0"},
        {"no A2", TocResponse(Without(Session(1, 1, {kData, kData}), 0xA2)), 1, 2, 2, 2, 0,
         "load_cd_toc() -- g_max_time=0, cd_max_tno=2"},
        {"last track 150",
         TocResponse(Joined(Without(Session(1, 1, {kData}), 0xA1), {{1, kData, 0xA1, 150, 0, 0}})), 1, 0, 0,
         150, 0x000700, "cd_max_tno=0"},
        {"lead-out minute 100",
         TocResponse(Joined(Without(Session(1, 1, {kData}), 0xA2), {{1, kData, 0xA2, 100, 0, 0}})), 1, 1, 1,
         1, 0, "g_max_time=0"},
        {"data length beyond the buffer", TocResponse(Session(1, 1, {kData, kData}), 1, 1, 5000), 0, 2, 2, 2,
         0x001200, "cut to 2048"},
        {"descriptors beyond the buffer", TocResponse(manyPoints), 0, 2, 2, 2, 0x001200, "cut to 2048"},
        {"a track at minute 120", TocResponse(bigNumbers), 0, 2, 2, 2, 0x001200, ""},
    };
    for (const ServedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The failing rows expect zeros, which the previous row's values would otherwise spoil.
        ClearDiscData();
        ASSERT_EQ(DriveSetTocResponse(LOADER_TOC_FORMAT_FULL, c.response.data(), c.response.size()),
                  DRIVE_OK);
        LogCapture log;
        EXPECT_EQ(vcd::load_cd_toc(), c.result);
        EXPECT_EQ(vcd::cd_max_tno, c.maxTno);
        EXPECT_EQ(vcd::cd_max_tno_cdda, c.maxTnoCdda);
        EXPECT_EQ(vcd::g_track_last, c.trackLast);
        EXPECT_EQ(vcd::g_max_time, c.maxTime);
        if (*c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << log.text();
        }
    }
}

TEST_F(VcdTocServedTest, EntriesHoldTheDescriptorsInBcd) {
    std::vector<Descriptor> ds = Session(1, 1, {kData, kData, kAudio});
    ds.push_back({1, kData, 0xB0, 0, 0, 0});
    // Track 12 lies beyond the last track that A1 names, but its descriptor is still stored, in
    // row 2 + 12.
    ds.push_back({1, kData, 12, 45, 59, 74});
    const std::vector<u8> r = TocResponse(ds);
    ASSERT_EQ(DriveSetTocResponse(LOADER_TOC_FORMAT_FULL, r.data(), r.size()), DRIVE_OK);
    LogCapture log;
    ASSERT_EQ(vcd::load_cd_toc(), 0);
    EXPECT_TRUE(log.contains("extra TOC info found for disc")) << log.text();
    EXPECT_TRUE(log.contains("point = 0xB0")) << log.text();
    // Byte 0 is 0x10 with the CONTROL added, so data gives 0x14 and audio 0x10. The A1 row shows
    // 0x10 because Session gives that point the CONTROL of the last track, here audio.
    const std::vector<std::vector<u8>> want = {
        {0x14, 0xA0, 0x01, 0x20, 0x00},  // first track in BCD, disc type and PFRAME as read
        {0x10, 0xA1, 0x03, 0x00, 0x00}, {0x14, 0xA2, 0x00, 0x17, 0x00}, {0x14, 0x01, 0x00, 0x02, 0x00},
        {0x14, 0x02, 0x00, 0x07, 0x00}, {0x10, 0x03, 0x00, 0x12, 0x00},
    };
    for (u32 i = 0; i < want.size(); ++i)
        EXPECT_EQ(std::vector<u8>(vcd::g_toc_info[i], vcd::g_toc_info[i] + 5), want[i]) << "entry " << i;
    EXPECT_EQ(std::vector<u8>(vcd::g_toc_info[2 + 12], vcd::g_toc_info[2 + 12] + 5),
              (std::vector<u8>{0x14, 0x12, 0x45, 0x59, 0x74}));
    EXPECT_EQ(vcd::check_cdrom_cdda(), 0);
}

TEST_F(VcdTocServedTest, AnUnreadableTocFails) {
    DriveSetTocUnreadable(1);
    LogCapture log;
    EXPECT_EQ(vcd::load_cd_toc(), 1);
    EXPECT_TRUE(log.contains("LoaderGetTOC() - FAILURE reading TOC data"));
    // The fixture's TearDown does not reset this switch. The checks above are EXPECTs, so a failed
    // one still lets the test reach this line.
    DriveSetTocUnreadable(0);
}

}  // namespace
}  // namespace vcd_files_test
