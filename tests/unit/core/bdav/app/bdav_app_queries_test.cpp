// The directory, playlist and mark queries on the rec tree against its
// listing; the records the tree lacks (a mark of type 2, a mark naming a play
// item the playlist lacks, makers data of one maker twice) are made by
// changing the loaded record for the one test.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "bdav_app_fixture.h"

namespace {

using namespace bdavapptest;

// Compares the directory, playlist and mark queries with the listing of the recording tree or with
// small tables. SetUp loads directory 0 and leaves directory 1 unloaded, which the directory test
// relies on. Cases the tree does not hold are made by writing into the loaded records, reached
// through Mark() or the database call for makers data. Such a test keeps the old value, asks the
// interface, and writes the value back, because the queries read the same records.
class AppQueries : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_EQ(BDAVAppLoadDirectory(0), 0);
    }
    // The loaded mark record behind the name the interface hands out.
    static tagBDAV_PLS_PLAYLIST_MARK& Mark(u32 playlist, u32 k) {
        char* name = nullptr;
        EXPECT_EQ(BDAVAppGetMarkName(0, playlist, k, &name), 0);
        // The name is a member of the mark record, so subtracting its offset gives the record. The
        // reference is to the live record, not a copy: what a test writes through it is what the
        // queries then read.
        return *reinterpret_cast<tagBDAV_PLS_PLAYLIST_MARK*>(name - offsetof(tagBDAV_PLS_PLAYLIST_MARK, name));
    }
};

TEST_F(AppQueries, DirectoriesAnswerWithoutBeingLoaded) {
    const struct {
        unsigned char d;
        const char* name;
        int protectedMode;
        const char* pin;
        // The resume playlist is an index from 0, so 1 is 00002.vpls, while
        // BDAVAppGetCurrentPlaylist counts from 1. 0xFFFFFFFF means the directory has no resume
        // playlist, and the call still returns 0.
        u32 playlists, resume;
    } cases[] = {{0, "Evening recordings", 0, "1234", PlaylistsIn(0), 1}, {1, "Private", 1, "4321", PlaylistsIn(1), 0xFFFFFFFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.d});
        char* name = nullptr;
        ASSERT_EQ(BDAVAppGetDirectoryName(c.d, &name), 0);
        EXPECT_STREQ(name, c.name);
        // Starts at a value that no row expects, so a query that returns 0 without writing its
        // output is noticed.
        int mode = 7;
        ASSERT_EQ(BDAVAppGetDirectoryProtectedMode(c.d, &mode), 0);
        EXPECT_EQ(mode, c.protectedMode);
        unsigned char pin[4] = {};
        ASSERT_EQ(BDAVAppGetPIN(c.d, pin), 0);
        // The PIN is four characters without a terminator, so the string is built with an explicit
        // length.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(pin), 4), c.pin);
        u32 n = 0;
        ASSERT_EQ(BDAVAppGetNumberOfPlaylists(c.d, &n), 0);
        EXPECT_EQ(n, c.playlists);
        u32 resume = 7;
        ASSERT_EQ(BDAVAppGetResumePlaylist(c.d, &resume), 0);
        EXPECT_EQ(resume, c.resume) << "00002.vpls, or none";
    }
    char* name = nullptr;
    // The tree has directories 0 and 1, so 2 is the first number out of range. A null output
    // pointer gives the same code, -2.
    EXPECT_EQ(BDAVAppGetDirectoryName(2, &name), -2);
    EXPECT_EQ(BDAVAppGetDirectoryName(0, nullptr), -2);
    EXPECT_EQ(BDAVAppGetPIN(0, nullptr), -2);
}

TEST_F(AppQueries, PlaylistFieldsFollowTheListing) {
    for (u32 p = 0; p < PlaylistsIn(0); ++p) {
        const auto& l = disc_.listing();
        // The table gives the file name at an index, and the playlist's own record is keyed by
        // that name. This also checks that the interface numbers playlists in table order.
        const std::string file = l.One("table", {"0", std::to_string(p)}).S("name");
        SCOPED_TRACE(file);
        const bdav_layout::Record r = l.One("playlist", {"0", file});
        u32 duration = 0, channel = 0, marks = 0;
        int played = 7, edited = 7, prot = 7;
        ASSERT_EQ(BDAVAppGetPlaylistDuration(0, p, &duration), 0);
        EXPECT_EQ(duration, r.U("duration"));
        ASSERT_EQ(BDAVAppGetPlaylistPlayed(0, p, &played), 0);
        EXPECT_EQ(played, static_cast<int>(r.U("played")));
        ASSERT_EQ(BDAVAppGetPlaylistEdited(0, p, &edited), 0);
        EXPECT_EQ(edited, static_cast<int>(r.U("edited")));
        ASSERT_EQ(BDAVAppGetPlaylistProtectedMode(0, p, &prot), 0);
        EXPECT_EQ(prot, static_cast<int>(r.U("protected")));
        ASSERT_EQ(BDAVAppGetNumberOfMarks(0, p, &marks), 0);
        EXPECT_EQ(marks, r.U("marks"));
        char *name = nullptr, *channelName = nullptr, *detail = nullptr;
        ASSERT_EQ(BDAVAppGetPlaylistName(0, p, &name), 0);
        EXPECT_EQ(name, r.S("name"));
        ASSERT_EQ(BDAVAppGetRecordedChannelName(0, p, &channelName), 0);
        EXPECT_EQ(channelName, r.S("channel"));
        ASSERT_EQ(BDAVAppGetPlaylistDetail(0, p, &detail), 0);
        EXPECT_EQ(std::string(detail), r.S("detail"));
        ASSERT_EQ(BDAVAppGetRecordedChannelNumber(0, p, &channel), 0);
        tagZEBU_DATE_TIME t{};
        ASSERT_EQ(BDAVAppGetPlaylistRecordTime(0, p, &t), 0);
        EXPECT_EQ(t.year, r.U("year"));
        EXPECT_EQ(t.month, r.U("month"));
        EXPECT_EQ(t.second, r.U("second"));
        // The offset is in minutes and can be negative, so it is read as signed and narrowed to
        // the field's 16 bits.
        EXPECT_EQ(t.timeZoneOffset, static_cast<i16>(r.I("zone_minutes")));
        EXPECT_EQ(t.timeZoneFlag, r.U("zone_flag"));
    }
    unsigned char charset = 0;
    unsigned short maker = 0;
    EXPECT_EQ(BDAVAppGetCharSet(0, 0, &charset), 0);
    EXPECT_EQ(BDAVAppGetPlaylistMakerID(0, 0, &maker), 0);
    EXPECT_EQ(BDAVAppGetPlaylistMakerModelCode(0, 0, &maker), 0);
    EXPECT_EQ(BDAVAppGetPlaylistDuration(0, 0, nullptr), -2);
}

TEST_F(AppQueries, MarkTimesCountFromThePlaylistsStart) {
    const struct {
        const char* name;
        u32 playlist, mark;
        // Null leaves the record as loaded.
        void (*change)(tagBDAV_PLS_PLAYLIST_MARK&);
        int result;
        // Whole seconds from the start of the playlist, not of the play item: the mark in the
        // second item stands 1 s into it, and the 4 s of the first item make it 5. In the last row
        // 77 is the value set before the call, so a failing query must leave the output alone.
        u32 seconds;
    } cases[] = {
        {"Start, at IN", 0, 0, nullptr, 0, 0},
        {"Weather, 2 s into the item", 0, 1, nullptr, 0, 2},
        {"second play item: the first item's 4 s before it", 1, 1, nullptr, 0, 5},
        {"type 2 gives 0 whatever its stamp", 0, 1, [](tagBDAV_PLS_PLAYLIST_MARK& m) { m.mark_type = 2; }, 0, 0},
        {"a play item the playlist lacks", 0, 1, [](tagBDAV_PLS_PLAYLIST_MARK& m) { m.play_item = 1; }, -6, 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tagBDAV_PLS_PLAYLIST_MARK& m = Mark(c.playlist, c.mark);
        // The copy is taken before the change and written back after the checks, so the next row,
        // which may use the same mark, starts from the record as loaded.
        const tagBDAV_PLS_PLAYLIST_MARK kept = m;
        if (c.change) c.change(m);
        u32 seconds = 77;
        EXPECT_EQ(BDAVAppGetMarkTime(0, c.playlist, c.mark, &seconds), c.result);
        EXPECT_EQ(seconds, c.seconds);
        m = kept;
    }
    EXPECT_TRUE(log_.contains("Mark has invalid playitem ID"));
}

TEST_F(AppQueries, MarkFieldsAndTheMakerInformationAsRead) {
    tagBDAV_PLS_PLAYLIST_MARK& m = Mark(0, 1);
    const tagBDAV_PLS_PLAYLIST_MARK kept = m;
    const unsigned char bytes[4] = {0x12, 0x34, 0x56, 0x78};
    std::memcpy(m.maker_information, bytes, 4);
    // 135100 ticks are a little over 3 s; the extra 100 show that the answer is cut to whole
    // seconds.
    m.duration = 3 * 45000 + 100;
    m.maker_ID = 0x0105;
    u32 info = 0, type = 0, duration = 0;
    unsigned short maker = 0;
    ASSERT_EQ(BDAVAppGetMarkMakerInfo(0, 0, 1, &info), 0);
    // Compared as memory and not as a number, so the check holds for either byte order of the
    // machine and fails if the query swaps the bytes.
    EXPECT_EQ(std::memcmp(&info, bytes, 4), 0) << "the four bytes in the order read";
    ASSERT_EQ(BDAVAppGetMarkType(0, 0, 1, &type), 0);
    EXPECT_EQ(type, 1u);
    ASSERT_EQ(BDAVAppGetMarkDuration(0, 0, 1, &duration), 0);
    EXPECT_EQ(duration, 3u);
    ASSERT_EQ(BDAVAppGetMarkMakerID(0, 0, 1, &maker), 0);
    EXPECT_EQ(maker, 0x0105);
    char* name = nullptr;
    ASSERT_EQ(BDAVAppGetMarkName(0, 0, 1, &name), 0);
    EXPECT_STREQ(name, "Weather");
    EXPECT_EQ(BDAVAppGetMarkType(0, 0, 1, nullptr), -2);
    // Puts back all the fields changed above in one assignment.
    m = kept;
}

TEST_F(AppQueries, MakersPrivateDataAnswersTheLastEntryOfThatMaker) {
    tagBDAV_MAKERS_PRIVATE_DATA* record = nullptr;
    ASSERT_EQ(BDAVInfoDBGetMakersPrivateData(0, &record), 0);
    const auto text = [](u32 length, void* data) { return std::string(static_cast<char*>(data), length); };
    const struct {
        const char* name;
        u32 maker;
        // Written over the ID of the second entry for the length of one row. 0x0101 repeats the
        // first entry's ID, and the answer must then be "more", the second entry's data, and not
        // "maker data".
        u16 secondEntryId;
        int result;
        std::string data;
    } cases[] = {
        {"the first maker", 0x0101, 0x0103, 0, "maker data"},
        {"the second maker", 0x0103, 0x0103, 0, "more"},
        {"one maker twice: the second wins", 0x0101, 0x0101, 0, "more"},
        {"no such maker", 0x0999, 0x0103, -6, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const u16 kept = record->maker_ID[1];
        record->maker_ID[1] = c.secondEntryId;
        u32 length = 0;
        void* data = nullptr;
        EXPECT_EQ(BDAVAppGetMakerPrivateBDAVData(0, c.maker, &length, &data), c.result);
        // Length and data are turned into text only after a success; on failure the comparison is
        // between two empty strings and the pointer is not touched.
        EXPECT_EQ(c.result == 0 ? text(length, data) : "", c.data);
        record->maker_ID[1] = kept;
    }
    u32 length = 0;
    void* data = nullptr;
    ASSERT_EQ(BDAVAppGetMakerPrivatePlaylistData(0, 0, 0x0105, &length, &data), 0);
    EXPECT_EQ(text(length, data), "playlist data");
    // A playlist without data of that maker gives -6, as an unknown maker does for the directory;
    // a null output pointer gives -2.
    EXPECT_EQ(BDAVAppGetMakerPrivatePlaylistData(0, 1, 0x0105, &length, &data), -6) << "00002.vpls has none";
    EXPECT_EQ(BDAVAppGetMakerPrivateBDAVData(0, 0x0101, nullptr, &data), -2);
    EXPECT_TRUE(log_.contains("Failed to find makers private data"));
}

}  // namespace
