// Every playlist file of every writer tree loads as its listing gives it:
// flags, BCD date and time zone, duration, texts, play items with their
// bridge references, sub play items only in a virtual playlist, marks in
// sorted order, makers private data; the limits of the big tree.
#include <gtest/gtest.h>

#include "bdav_tree_expect.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

using namespace bdavtree;

namespace {

class BdavTreePlaylist : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(BDAVPlaylistDBInitialize(), 0); }
    void TearDown() override { (void)BDAVPlaylistDBUninitialize(); }
};

// Loads one playlist, holds each part against its records and unloads it again. The database must
// be initialised and the listing's disc inserted. The keys of `p` supply the arguments of the
// load: `at[0]` is the directory number and `at[1]` the file name with its extension, which tells
// real from virtual playlists.
void ExpectPlaylist(const Layout& l, const Record& p) {
    const std::string& d = p.at[0];
    const std::string& name = p.at[1];
    SCOPED_TRACE("directory " + d + " " + name);
    void* h = nullptr;
    ASSERT_EQ(BDAVPlaylistDBLoad(static_cast<unsigned char>(std::stoi(d)), name.c_str(), &h), 0);
    tagBDAV_PLS_UIAPP* ui = nullptr;
    ASSERT_EQ(BDAVPlaylistDBGetUIAppInfo(h, &ui), 0);
    EXPECT_EQ(ui->is_protected, p.U("protected"));
    EXPECT_EQ(ui->played, p.U("played"));
    EXPECT_EQ(ui->edited, p.U("edited"));
    EXPECT_EQ(ui->recorded.year, p.U("year"));
    EXPECT_EQ(ui->recorded.month, p.U("month"));
    EXPECT_EQ(ui->recorded.day, p.U("day"));
    EXPECT_EQ(ui->recorded.hour, p.U("hour"));
    EXPECT_EQ(ui->recorded.minute, p.U("minute"));
    EXPECT_EQ(ui->recorded.second, p.U("second"));
    // Read as a signed number, since zones west of the zero meridian are negative: -330 is five
    // and a half hours.
    EXPECT_EQ(ui->recorded.timeZoneOffset, p.I("zone_minutes"));
    EXPECT_EQ(ui->recorded.timeZoneFlag, p.U("zone_flag"));
    EXPECT_EQ(ui->duration, p.U("duration"));
    EXPECT_EQ(std::string(ui->channel_name), p.S("channel"));
    EXPECT_EQ(std::string(ui->playlist_name), p.S("name"));
    EXPECT_EQ(std::string(ui->detail), p.S("detail"));

    tagBDAV_PLS_PLAYLIST* pl = nullptr;
    ASSERT_EQ(BDAVPlaylistDBGetPlaylist(h, &pl), 0);
    EXPECT_EQ(pl->PlayList_type, p.U("type"));
    // Fatal, like the counts of sub play items and marks below: the loops index the loaded arrays
    // with positions from the listing.
    ASSERT_EQ(pl->number_of_play_items, p.U("items"));
    for (const Record& i : l.All("item", {d, name})) {
        const auto& it = pl->play_items[std::stoul(i.at[2])];
        SCOPED_TRACE("item " + i.at[2]);
        EXPECT_EQ(Text(it.clip_name, 5), i.S("clip"));
        EXPECT_EQ(Text(it.codec_identifier, 4), i.S("codec"));
        EXPECT_EQ(it.connection_condition, i.U("cc"));
        EXPECT_EQ(it.STC_id, i.U("stc"));
        EXPECT_EQ(it.IN_time, i.U("in"));
        EXPECT_EQ(it.OUT_time, i.U("out"));
        // The bridge fields are compared only where the listing names a bridge clip; for the other
        // items their content is left open.
        if (!i.S("bridge").empty()) {
            EXPECT_EQ(Text(it.bridge_clip_name, 5), i.S("bridge"));
            EXPECT_EQ(Text(it.bridge_codec_identifier, 4), "M2TS");
        }
    }
    ASSERT_EQ(pl->number_of_sub_play_items, p.U("subs"));
    for (const Record& s : l.All("sub", {d, name})) {
        const auto& sub = pl->sub_play_items[std::stoul(s.at[2])];
        EXPECT_EQ(Text(sub.clip_name, 5), s.S("clip"));
        EXPECT_EQ(sub.IN_time, s.U("in"));
        EXPECT_EQ(sub.OUT_time, s.U("out"));
        // The listing gives the meaning of the three `stored` fields: the STC id, the play item
        // the sub play item is synchronised with, and the time within it.
        EXPECT_EQ(sub.stored[1], s.U("stc"));
        EXPECT_EQ(sub.stored_16, s.U("sync_item"));
        EXPECT_EQ(sub.stored_32, s.U("sync_time"));
    }

    tagBDAV_PLS_PLAYLIST_MARK_TABLE* marks = nullptr;
    ASSERT_EQ(BDAVPlaylistDBGetPlaylistMarkTable(h, &marks), 0);
    ASSERT_EQ(marks->number_of_marks, p.U("marks"));
    for (const Record& m : l.All("mark", {d, name})) {
        // `at[2]` is the mark's position after sorting, not its position in the file; the listing
        // keeps the latter apart as `file_index`.
        const auto& mk = marks->marks[std::stoul(m.at[2])];
        SCOPED_TRACE("mark " + m.at[2]);
        EXPECT_EQ(mk.mark_type, m.U("type"));
        EXPECT_EQ(mk.play_item, m.U("item"));
        EXPECT_EQ(mk.time_stamp, m.U("time"));
        EXPECT_EQ(mk.thumbnail_index, m.U("thumbnail"));
        EXPECT_EQ(std::string(mk.name), m.S("name"));
    }
    tagBDAV_MAKERS_PRIVATE_DATA* makers = nullptr;
    ASSERT_EQ(BDAVPlaylistDBGetMakersPrivateData(h, &makers), 0);
    ExpectMakers(*makers, l.All("playlist_maker", {d, name}));
    EXPECT_EQ(BDAVPlaylistDBUnload(h), 0);
}

TEST_F(BdavTreePlaylist, EveryPlaylistLoadsAsListed) {
    // Declared before the discs, so it is destroyed last, when each disc has been ejected and each
    // playlist that passed has been unloaded.
    OsLeakCheck leaks;
    const std::pair<const char*, std::string> discs[] = {
        {"rec", ""}, {"rec", TreePath("rec") + ".iso"}, {"gap", ""}, {"damaged", ""}, {"big", ""}};
    for (const auto& [tree, image] : discs) {
        TreeInDrive disc(tree, image);
        SCOPED_TRACE(std::string(tree) + (image.empty() ? "" : " image"));
        // Called without keys, `All` gives the playlists of all directories of the tree, so a
        // playlist added to a tree is covered without a change here.
        for (const Record& p : disc.listing().All("playlist")) {
            // The big tree's second directory holds the playlist of 256 items.
            if (p.U("items") > kBdavPlayItemsMax) continue;
            ExpectPlaylist(disc.listing(), p);
        }
    }
}

// The worked examples and the shapes only some playlists have, named so that
// a change of the rec description that drops one fails here.
TEST_F(BdavTreePlaylist, TheRecTreeHoldsEveryShape) {
    // No playlist is loaded here: the expectations are on the listing alone. They keep the test
    // above meaningful, because it would still pass if the tree lost its only bridge or its only
    // sub play item.
    TreeInDrive disc("rec");
    const Layout& l = disc.listing();
    const Record news = l.One("playlist", {"0", "00001.rpls"});
    EXPECT_EQ(news.U("year"), 2009u);
    // Negative and not a whole number of hours, so a loader that drops the sign or the half hour
    // fails on this playlist.
    EXPECT_EQ(news.I("zone_minutes"), -330);
    const auto marks = l.All("mark", {"0", "00001.rpls"});
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].U("file_index"), 1u) << "the file's second mark sorts first";
    EXPECT_EQ(l.One("item", {"0", "00002.vpls", "1"}).S("bridge"), "01003");
    EXPECT_EQ(l.One("playlist", {"0", "00002.vpls"}).U("subs"), 1u);
    EXPECT_EQ(l.One("item", {"0", "00006.rpls", "0"}).S("codec"), "DVSD");
    EXPECT_EQ(l.One("playlist", {"1", "00001.rpls"}).U("protected"), 1u);
    EXPECT_EQ(news.U("makers"), 1u);
}

TEST_F(BdavTreePlaylist, TheLimitsOfTheBigTree) {
    TreeInDrive disc("big");
    // The largest list that loads: 255 items pass in full here, and 256 are refused below, which
    // fixes the limit from both sides.
    ExpectPlaylist(disc.listing(), disc.listing().One("playlist", {"0", "00200.rpls"}));
    EXPECT_EQ(disc.listing().One("playlist", {"0", "00200.rpls"}).U("items"), 255u);
    LogCapture cap;
    void* h = nullptr;
    EXPECT_EQ(BDAVPlaylistDBLoad(1, "00201.rpls", &h), -6) << "256 play items";
    EXPECT_TRUE(cap.contains("Invalid number of playitems"));
    EXPECT_TRUE(cap.contains("Failed to load PlayList"));
    // A refused load leaves the handle null, so the caller has nothing to unload.
    EXPECT_EQ(h, nullptr);
}

// A playlist-table name that would leave the disc is never opened.
TEST_F(BdavTreePlaylist, ANameOutsideTheDirectoryIsRefused) {
    TreeInDrive disc("damaged");
    // The name is taken from the table of directory 2, where a player would find it, and passed on
    // unchanged.
    const std::string name = disc.listing().One("table", {"2", "1"}).S("name");
    // It has 10 characters, as many as "00001.rpls", so its length does not give it away: the
    // refusal has to come from its form.
    ASSERT_EQ(name, "../../xxxx");
    LogCapture cap;
    void* h = nullptr;
    EXPECT_EQ(BDAVPlaylistDBLoad(2, name.c_str(), &h), -6);
    EXPECT_TRUE(cap.contains("Invalid playlist file name"));
}

}  // namespace
