/*
 * Writes playlist files into directory 0 and checks what the playlist database decodes, limits and
 * refuses. A successful load yields a handle, which the getters, AddRef and Unload take; the
 * pointers the getters hand out are not freed by the tests. The fixture initializes the database
 * before each test and requires a successful uninitialize afterwards. The tests give their handles
 * back through Unload or Reset before they end.
 */
#include "core/bdav/database/bdav_playlistdb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bdav_playlist_file.h"
#include "fixtures/db_fixture.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

using namespace bdavpls;

namespace {

class BdavPlaylistDb : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(BDAVPlaylistDBInitialize(), 0); }
    void TearDown() override { EXPECT_EQ(BDAVPlaylistDBUninitialize(), 0); }

    // Writes the playlist under the given name and loads it at once. It uses EXPECT, since a fatal
    // ASSERT cannot be used in a function that returns a value; a failed load therefore still
    // returns h, which callers expecting an error ignore.
    void* Load(const std::string& name, const Playlist& p, int expected = 0) {
        root_.write("/mnt/cdrom/BDAV/PLAYLIST/" + name, File(p));
        void* h = nullptr;
        EXPECT_EQ(BDAVPlaylistDBLoad(0, name.c_str(), &h), expected) << name;
        return h;
    }

    dbfix::DiscRoot root_;
    // Members outlive TearDown, so the database is already uninitialized when this recorder is
    // destroyed. Being declared last, it goes before the disc root.
    OsLeakCheck leaks_;
};

TEST_F(BdavPlaylistDb, TheUIAppInfoDecodesItsDatesAndCutsItsTexts) {
    Playlist p;
    // 0x0B sets bits 0, 1 and 3 and leaves bit 2 clear, which gives the three flags expected as 1
    // and flag_bit_2 as 0.
    p.flags = 0x0B;
    // 0x80 is the zone flag, 0x20 the sign, the hours sit one bit up and bit 0 adds half an hour:
    // -(5 x 60 + 30) = -330 minutes.
    p.zone = 0x80 | 0x20 | (5 << 1) | 1;
    p.channel = std::string(30, 'c');
    p.channelLength = 30;  // past its 20-character field
    p.name = "Holiday film and more";
    p.nameLength = 7;
    p.detail = std::string(1200, 'd');
    // The declared length exceeds the 1200 characters of text, and the decoded text must stop at
    // 1200.
    p.detailLength = 1300;
    void* h = Load("00001.rpls", p);
    tagBDAV_PLS_UIAPP* ui = nullptr;
    ASSERT_EQ(BDAVPlaylistDBGetUIAppInfo(h, &ui), 0);
    EXPECT_EQ(ui->is_protected, 1u);
    EXPECT_EQ(ui->flag_bit_2, 0u);
    EXPECT_EQ(ui->played, 1u);
    EXPECT_EQ(ui->edited, 1u);
    EXPECT_EQ(ui->recorded.year, 2009) << "BCD 0x20 0x09";
    EXPECT_EQ(ui->recorded.month, 12);
    EXPECT_EQ(ui->recorded.day, 31);
    EXPECT_EQ(ui->recorded.second, 58);
    EXPECT_EQ(ui->recorded.timeZoneOffset, -330) << "sign, 5 hours and the half hour";
    EXPECT_EQ(ui->recorded.timeZoneFlag, 1u);
    // Dates, duration and channel number are not set above and come from the defaults of Playlist;
    // 3723 seconds is 1 h 2 min 3 s.
    EXPECT_EQ(ui->duration, 3723u);
    EXPECT_EQ(ui->channel_number, 42);
    EXPECT_EQ(std::string(ui->channel_name), std::string(20, 'c')) << "cut at its field";
    EXPECT_STREQ(ui->playlist_name, "Holiday");
    EXPECT_EQ(std::string(ui->detail).size(), 1200u);
    EXPECT_EQ(BDAVPlaylistDBUnload(h), 0);
}

TEST_F(BdavPlaylistDb, RealAndVirtualPlaylistsReadWhatTheirKindAllows) {
    Playlist p;
    p.isVirtual = true;
    PlayItem bridge;
    // Condition 3 makes this item carry a bridge reference. The item after it is checked below,
    // because it reads correctly only if the reference was consumed at its full size.
    bridge.condition = 3;
    bridge.clip = "00003";
    bridge.stc = 2;
    p.items = {PlayItem{}, bridge, PlayItem{"00004", "M2TS", 1, 1, 5, 6}};
    p.subs = {SubPlayItem{"00005", "M2TS", 10, 20, 2, 0x56789ABC, 7}};
    p.marks = {Mark{1, 1, 900, 3, "b"}, Mark{1, 0, 500, 4, "a"}, Mark{1, 1, 100, 5, "c"}};
    void* v = Load("00002.vpls", p);
    tagBDAV_PLS_PLAYLIST* pl = nullptr;
    ASSERT_EQ(BDAVPlaylistDBGetPlaylist(v, &pl), 0);
    ASSERT_EQ(pl->number_of_play_items, 3);
    EXPECT_EQ(std::string(pl->play_items[1].bridge_clip_name, 5), "00009");
    EXPECT_EQ(pl->play_items[1].STC_id, 2);
    EXPECT_EQ(std::string(pl->play_items[2].clip_name, 5), "00004") << "the item after a bridge reference";
    EXPECT_EQ(pl->play_items[2].OUT_time, 6u);
    ASSERT_EQ(pl->number_of_sub_play_items, 1);
    EXPECT_EQ(std::string(pl->sub_play_items[0].clip_name, 5), "00005");
    EXPECT_EQ(pl->sub_play_items[0].stored[1], 7) << "its STC id";
    EXPECT_EQ(pl->sub_play_items[0].stored_16, 2) << "the play item it is synchronised with";
    EXPECT_EQ(pl->sub_play_items[0].stored_32, 0x56789ABCu) << "the time on that item's clip";
    tagBDAV_PLS_PLAYLIST_MARK_TABLE* marks = nullptr;
    ASSERT_EQ(BDAVPlaylistDBGetPlaylistMarkTable(v, &marks), 0);
    ASSERT_EQ(marks->number_of_marks, 3);
    // Marks are ordered by play item first and by time only within one item, so item 0 at 500
    // comes before item 1 at 100, although the file lists it second.
    const std::pair<u16, u32> sorted[] = {{0, 500}, {1, 100}, {1, 900}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(marks->marks[i].play_item, sorted[i].first) << i;
        EXPECT_EQ(marks->marks[i].time_stamp, sorted[i].second) << i;
    }
    EXPECT_STREQ(marks->marks[0].name, "a");
    EXPECT_EQ(marks->marks[0].flag, 1u);

    // The same bytes as a real playlist: no bridge references, no sub play
    // items, so the items after the bridge read differently.
    Playlist real = p;
    real.isVirtual = false;
    real.subs.clear();
    void* r = Load("00003.rpls", real);
    ASSERT_EQ(BDAVPlaylistDBGetPlaylist(r, &pl), 0);
    EXPECT_EQ(pl->number_of_sub_play_items, 0);
    // Without sub play items the table pointer is null, so the count has to be checked before it
    // is used.
    EXPECT_EQ(pl->sub_play_items, nullptr);
    EXPECT_EQ(std::string(pl->play_items[2].clip_name, 5), "00004");
    Playlist type2 = p;
    // Only the type differs from the first load; the description still has the sub play item and
    // STC id 2, yet neither may reach the result.
    type2.playListType = 2;
    void* t2 = Load("00004.vpls", type2);
    ASSERT_EQ(BDAVPlaylistDBGetPlaylist(t2, &pl), 0);
    EXPECT_EQ(pl->number_of_sub_play_items, 0) << "a virtual playlist not of type 1";
    EXPECT_EQ(pl->play_items[1].STC_id, 0) << "STC ids are kept for type 1 alone";
    // One reset releases all three playlists loaded here, so they need no unload of their own.
    EXPECT_EQ(BDAVPlaylistDBReset(), 0);
}

TEST_F(BdavPlaylistDb, PlayItemLimits) {
    Playlist p;
    p.items.assign(255, PlayItem{});
    void* h = Load("00001.rpls", p);
    tagBDAV_PLS_PLAYLIST* pl = nullptr;
    ASSERT_EQ(BDAVPlaylistDBGetPlaylist(h, &pl), 0);
    EXPECT_EQ(pl->number_of_play_items, 255);
    // 255 play items are the most that load; one more is refused. The log then holds two lines,
    // the reason and the segment that failed.
    p.items.assign(256, PlayItem{});
    LogCapture cap;
    Load("00002.rpls", p, -6);
    EXPECT_TRUE(cap.contains("Invalid number of playitems"));
    EXPECT_TRUE(cap.contains("Failed to load PlayList"));
    Playlist subs;
    // The playlist must be virtual, since a real one reads no sub play items and would never meet
    // this limit.
    subs.isVirtual = true;
    subs.subs.assign(11, SubPlayItem{});
    Load("00003.vpls", subs, -6);
    EXPECT_TRUE(cap.contains("Invalid number of subplayitems"));
    Playlist cut;
    // A declared item count that the data does not bear out fails with -4, unlike an exceeded
    // limit, which gives -6.
    cut.declaredItems = 4;
    Load("00004.rpls", cut, -4);
    EXPECT_EQ(BDAVPlaylistDBUnload(h), 0);
}

TEST_F(BdavPlaylistDb, NamesThatLeaveTheDirectoryAreRefused) {
    // This file lies where ../../ leads from the PLAYLIST directory.
    root_.write("/mnt/cdrom/x.rpls", File(Playlist{}));
    LogCapture cap;
    // Apart from 00001.rp, these names have the 10 characters of a valid one, so a length check
    // alone would let them through. The code -6 shows a refused name, while a valid name without a
    // file gives -4.
    for (const char* name :
         {"../../x.rp", "../x.rpls.", "0000a.rpls", "00001.mpls", "00001.rp", "00001/rpls"}) {
        void* h = nullptr;
        EXPECT_EQ(BDAVPlaylistDBLoad(0, name, &h), -6) << name;
        EXPECT_EQ(h, nullptr);
    }
    EXPECT_EQ(cap.count("Invalid playlist file name"), 6u);
    Playlist p;
    // The clip name has the usual five characters and the playlist's own name is valid, so the
    // refusal must come from checking the names inside the file.
    p.items = {PlayItem{"../00", "M2TS"}};
    Load("00001.rpls", p, -6);
    EXPECT_TRUE(cap.contains("Invalid clip name"));
}

TEST_F(BdavPlaylistDb, ReferencesKeepAPlaylistUntilTheLastUnload) {
    void* a = Load("00001.rpls", Playlist{});
    void* b = Load("00001.rpls", Playlist{});
    EXPECT_NE(a, b) << "the same file loaded twice gives two records";
    // The load counts as one reference and this adds a second, so the first unload leaves the
    // record readable and the second frees it.
    ASSERT_EQ(BDAVPlaylistDBAddRef(a), 0);
    EXPECT_EQ(BDAVPlaylistDBUnload(a), 0);
    tagBDAV_PLS_UIAPP* ui = nullptr;
    EXPECT_EQ(BDAVPlaylistDBGetUIAppInfo(a, &ui), 0) << "one reference left";
    EXPECT_EQ(BDAVPlaylistDBUnload(a), 0);
    // b now holds two references, and the reset drops it all the same; the handle must not be used
    // after that.
    EXPECT_EQ(BDAVPlaylistDBAddRef(b), 0);
    EXPECT_EQ(BDAVPlaylistDBReset(), 0) << "a reset frees it regardless";
    EXPECT_EQ(BDAVPlaylistDBUnload(nullptr), -2);
    LogCapture cap;
    void* h = nullptr;
    EXPECT_EQ(BDAVPlaylistDBLoad(0, "00009.rpls", &h), -4);
    EXPECT_TRUE(cap.contains("Could not open playlist file"));
    Playlist warn;
    // Wrong type, version and character set are only logged; Load still expects 0 and a usable
    // handle.
    warn.type = "XXXX";
    warn.version = "0300";
    warn.charset = 0x11;
    void* w = Load("00005.rpls", warn);
    EXPECT_TRUE(cap.contains("Invalid type indicator"));
    EXPECT_TRUE(cap.contains("Invalid version number"));
    EXPECT_TRUE(cap.contains("Character set is not ASCII"));
    EXPECT_EQ(BDAVPlaylistDBUnload(w), 0);
}

}  // namespace
