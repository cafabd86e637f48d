/*
 * Checks which marks of a small two-item playlist turn into playmarks, where they fall on the
 * joined media time line, and how lookup by time or index behaves at the edges. The playlist is
 * loaded into the clip manager first and the playmark manager second, because the latter reaches
 * the clips through host_.clipManager to turn a mark's clip time into media time. The last two
 * tests take away the clips or the mark table and check what is left and which failure is logged.
 */
#include "core/bdav/playback/bdav_playmark.h"

#include <gtest/gtest.h>

#include <vector>

#include "bdav_model_fixture.h"

namespace {

constexpr u32 kSecond = 45000;
constexpr u32 kIn = 0x10000;

// A mark by type, play item and seconds from that item's IN time.
struct Mark {
    u8 type;
    u16 playItem;
    u32 seconds;
};

class BdavPlaymarks : public bdavtest::ModelTest {
protected:
    // Two play items of 100 s and 200 s, their marks given as seconds on
    // their own clips (from each IN time).
    void* Playlist(std::vector<Mark> marks) {
        bdavpls::Playlist p;
        p.items = {bdavpls::PlayItem{"00001", "M2TS", 1, 0, kIn, kIn + 100 * kSecond},
                   bdavpls::PlayItem{"00002", "M2TS", 1, 0, kIn, kIn + 200 * kSecond}};
        for (const Mark& m : marks) {
            bdavpls::Mark written;
            written.type = m.type;
            written.playItem = m.playItem;
            // The table holds times on the item's own clip, so IN is added: 10 s into item 1 is
            // written as kIn + 450000 and should come back as 110 s, past the 100 s of item 0.
            written.time = kIn + m.seconds * kSecond;
            p.marks.push_back(written);
        }
        return LoadPlaylist(0, "00001.rpls", p);
    }

    // Checks on the way that a playmark's index is its position in the list. The division drops
    // any part of a second, so a time up to 44999 ticks late would still compare equal.
    std::vector<unsigned> Times(BDAVPlaymarkManager& marks) {
        std::vector<unsigned> out;
        for (unsigned i = 0; i < marks.GetNumberOfPlaymarks(); ++i) {
            EXPECT_EQ(marks.GetPlaymark(i)->index, i);
            out.push_back(marks.GetPlaymark(i)->GetMediaTime() / kSecond);
        }
        return out;
    }
};

struct Case {
    const char* what;
    std::vector<Mark> marks;
    std::vector<unsigned> seconds;
};

TEST_F(BdavPlaymarks, ChapterMarksBecomePlaymarksOnTheMediaTimeLine) {
    // Types 4 and 5 become playmarks, types 1 to 3 are passed over. When the first chapter is not
    // at 0 a playmark is put in front, so 30 and 90 give 0, 30, 90, while a chapter at 0 gets no
    // second one.
    const Case cases[] = {
        {"no marks: one playmark at 0", {}, {0}},
        {"only marks of types 1, 2 and 3", {{1, 0, 10}, {2, 0, 20}, {3, 1, 5}}, {0}},
        {"chapters at 0, 30 and 90 s", {{4, 0, 0}, {5, 0, 30}, {4, 0, 90}}, {0, 30, 90}},
        {"chapters at 30 and 90 s: a start playmark first", {{4, 0, 30}, {4, 0, 90}}, {0, 30, 90}},
        {"other marks between chapters", {{1, 0, 5}, {4, 0, 30}, {2, 0, 40}, {5, 1, 10}}, {0, 30, 110}},
        {"a chapter at the second item's start", {{4, 1, 0}}, {0, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BDAVClipManager clips;
        host_.clipManager = &clips;
        void* playlist = Playlist(c.marks);
        clips.Load(playlist, 0);
        BDAVPlaymarkManager marks;
        marks.Load(playlist);
        EXPECT_EQ(Times(marks), c.seconds);
        marks.Unload();
        EXPECT_EQ(marks.GetNumberOfPlaymarks(), 0u);
        clips.Unload();
        host_.clipManager = nullptr;
        BDAVPlaylistDBUnload(playlist);
    }
}

TEST_F(BdavPlaymarks, ThePlaymarkAtATimeIsTheLastNotAfterIt) {
    BDAVClipManager clips;
    host_.clipManager = &clips;
    void* playlist = Playlist({{4, 0, 30}, {4, 0, 90}});
    clips.Load(playlist, 0);
    BDAVPlaymarkManager marks;
    marks.Load(playlist);
    // The list is 0, 30 and 90 s, the 0 being the added start. The boundary is exact: tick 1349999
    // still belongs to index 0, tick 1350000 to index 1.
    const struct {
        unsigned time;
        unsigned index;
    } cases[] = {{0, 0}, {30 * kSecond - 1, 0}, {30 * kSecond, 1}, {60 * kSecond, 1}, {90 * kSecond, 2},
                 {299 * kSecond, 2}};
    for (const auto& c : cases) {
        MediaPlaymark* p = marks.GetPlaymarkAtTime(c.time);
        ASSERT_NE(p, nullptr) << c.time;
        EXPECT_EQ(p->index, c.index) << c.time;
    }
    EXPECT_EQ(marks.GetPlaymark(marks.GetNumberOfPlaymarks()), nullptr);
    EXPECT_TRUE(log_.contains("src/core/bdav/playback/bdav_playmark, "));
    EXPECT_TRUE(log_.contains(": Invalid playmark ID"));
    marks.Unload();
    clips.Unload();
    BDAVPlaylistDBUnload(playlist);
}

TEST_F(BdavPlaymarks, LookupFailuresCostTheStartPlaymarkAndReportTimeZero) {
    void* playlist = Playlist({{4, 0, 30}, {4, 0, 90}});
    {
        BDAVPlaymarkManager marks;  // no clip manager
        marks.Load(playlist);
        // Both marks resolve to 0, so the first already stands at the start and none is added: two
        // entries instead of the three a working lookup gives.
        EXPECT_EQ(Times(marks), (std::vector<unsigned>{0, 0}));
        EXPECT_TRUE(log_.contains("Failed to get clip manager interface"));
        EXPECT_EQ(marks.GetPlaymarkAtTime(0)->index, 1u) << "both report 0; the scan runs from the last";
    }
    {
        BDAVClipManager clips;  // nothing loaded
        host_.clipManager = &clips;
        BDAVPlaymarkManager marks;
        marks.Load(playlist);
        EXPECT_EQ(marks.GetNumberOfPlaymarks(), 2u);
        EXPECT_TRUE(log_.contains("Failed to get clip path interface"));
        host_.clipManager = nullptr;
    }
    {
        BDAVClipManager clips;
        host_.clipManager = &clips;
        void* other = Playlist({{4, 7, 30}});  // a play item the playlist lacks
        clips.Load(other, 0);
        BDAVPlaymarkManager marks;
        marks.Load(other);
        // The mark is kept at 0 rather than dropped, and serves as the start, so there is one
        // playmark and not two.
        EXPECT_EQ(Times(marks), (std::vector<unsigned>{0}));
        EXPECT_TRUE(log_.contains("Failed to get clip interface"));
        marks.Unload();
        clips.Unload();
        host_.clipManager = nullptr;
        BDAVPlaylistDBUnload(other);
    }
    BDAVPlaylistDBUnload(playlist);
}

// A missing table differs from an empty one: a playlist with no marks still gets its playmark at
// 0, whereas here the list stays empty and a lookup by time finds nothing.
TEST_F(BdavPlaymarks, APlaylistWithoutAMarkTableLeavesNoPlaymarks) {
    BDAVPlaymarkManager marks;
    marks.Load(nullptr);
    EXPECT_EQ(marks.GetNumberOfPlaymarks(), 0u);
    EXPECT_EQ(marks.GetPlaymarkAtTime(0), nullptr);
    EXPECT_TRUE(log_.contains("Failed to get playlist mark table"));
}

}  // namespace
