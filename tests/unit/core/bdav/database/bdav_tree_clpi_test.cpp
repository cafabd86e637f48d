// The clip information of every writer tree loads as its listing gives it:
// clip info with the bridge part, ATC and STC sequences, program sequences
// with attribute nibbles and stream groups, EP maps entry by entry, TU maps;
// the synthetic maps of the big tree, the 201st clip and a full buffer.
#include <gtest/gtest.h>

#include <cmath>

#include "bdav_tree_expect.h"
#include "recorders/log_capture.h"

using namespace bdavtree;

namespace {

class BdavTreeClpi : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(BDAVClpiDBManagerCreate(), 0); }
    void TearDown() override { (void)BDAVClpiDBManagerDelete(); }
};

int LoadClip(const Record& c) {
    return BDAVClpiDBManagerLoadClip(static_cast<unsigned char>(std::stoi(c.at[0])), std::stoul(c.at[1]));
}

TEST_F(BdavTreeClpi, EveryClipLoadsAsListed) {
    const std::pair<const char*, std::string> discs[] = {
        {"rec", ""}, {"rec", TreePath("rec") + ".iso"}, {"gap", ""}};
    for (const auto& [tree, image] : discs) {
        TreeInDrive disc(tree, image);
        for (const Record& c : disc.listing().All("clip")) {
            SCOPED_TRACE(std::string(tree) + (image.empty() ? " " : " image ") + c.at[0] + "/" + c.at[1]);
            ASSERT_EQ(LoadClip(c), 0);
            ExpectClip(disc.listing(), std::stoi(c.at[0]), c.at[1]);
        }
        ASSERT_EQ(BDAVClpiDBManagerReset(), 0);
    }
}

// The shapes the prefetcher and the clip model need, named so that a change
// of the rec description that drops one fails here.
TEST_F(BdavTreeClpi, TheRecTreeHoldsEveryShape) {
    TreeInDrive disc("rec");
    const Layout& l = disc.listing();
    const Record bridge = l.One("clip", {"0", "01003"});
    EXPECT_EQ(bridge.U("app"), 2u);
    EXPECT_EQ(bridge.U("atcs"), 2u);
    const Record change = l.One("clip", {"0", "01004"});
    EXPECT_EQ(change.U("programs"), 2u);
    EXPECT_EQ(change.U("ep_streams"), 2u);
    EXPECT_EQ(l.One("atc", {"0", "01004", "0"}).U("stcs"), 2u);
    // A program change inside one STC sequence, on one EP-map stream.
    const Record same = l.One("clip", {"0", "01008"});
    EXPECT_EQ(same.U("programs"), 2u);
    EXPECT_EQ(same.U("ep_streams"), 1u);
    EXPECT_EQ(l.One("atc", {"0", "01008", "0"}).U("stcs"), 1u);
    EXPECT_EQ(l.One("ep_stream", {"0", "01005", "0"}).U("type"), 3u) << "audio only";
    EXPECT_EQ(l.One("clip", {"0", "01007"}).U("cpi"), 2u) << "a TU map";
    EXPECT_EQ(l.One("stream", {"0", "01001", "0", "2"}).U("coding"), 0x90u) << "PG";
    EXPECT_EQ(l.One("program", {"0", "01001", "0"}).U("groups"), 2u);
    // The same clip number in BDAV1 is another recording.
    EXPECT_NE(l.One("clip", {"1", "01001"}).U("packets"), l.One("clip", {"0", "01001"}).U("packets"));
}

// The big tree's synthetic maps (a key frame every `interval` seconds at
// `rate` bytes a second from 1.4 s): entry k at 63000 + k x interval x 45000
// ticks (the map drops the low 8 bits) and packet k x interval x rate / 192.
TEST_F(BdavTreeClpi, SyntheticMapsHoldTheirEntries) {
    TreeInDrive disc("big");
    const Record c = disc.listing().One("clip", {"2", "00001"});
    ASSERT_EQ(LoadClip(c), 0);
    BDAV_ClpInfo ci;
    ASSERT_EQ(ci.Load(2, 1), 0);
    tagBDAV_CLPI_CPI* cpi = nullptr;
    ASSERT_EQ(ci.GetCPI(&cpi), 0);
    const auto& s = cpi->EP_map_streams[0];
    const Record e = disc.listing().One("ep_stream", {"2", "00001", "0"});
    ASSERT_EQ(s.number_of_fine_entries, e.U("fine"));
    EXPECT_EQ(s.number_of_fine_entries, 14400u) << "two hours";
    ASSERT_EQ(s.number_of_coarse_entries, e.U("coarse"));
    const double interval = std::stod(c.S("interval"));
    const double rate = static_cast<double>(c.U("rate"));
    unsigned g = 0;
    for (unsigned k = 0; k < s.number_of_fine_entries; ++k) {
        while (g + 1 < s.number_of_coarse_entries && ClpiWordsFirstFine(s.coarse[g + 1].word0) <= k) ++g;
        const double t = k * interval;
        ASSERT_EQ(ClpiWordsTime(s.coarse[g].word0, s.fine[k].word),
                  (63000 + std::llround(t * 45000)) & ~0xFFll)
            << k;
        ASSERT_EQ(ClpiWordsSpn(s.coarse[g].word1, s.fine[k].word), static_cast<u32>(t * rate / 192)) << k;
    }
}

TEST_F(BdavTreeClpi, TheDatabaseHolds200Clips) {
    TreeInDrive disc("big");
    const auto clips = disc.listing().All("clip", {"0"});
    ASSERT_EQ(clips.size(), 201u);
    for (std::size_t k = 0; k < 200; ++k) ASSERT_EQ(LoadClip(clips[k]), 0) << k;
    LogCapture cap;
    EXPECT_EQ(LoadClip(clips[200]), -6);
    EXPECT_TRUE(cap.contains("Clip information database is full!"));
    ExpectClip(disc.listing(), 0, clips[199].at[1]);
}

TEST_F(BdavTreeClpi, TwoHourMapsFillTheBuffer) {
    TreeInDrive disc("big");
    const auto clips = disc.listing().All("clip", {"2"});
    std::size_t loaded = 0;
    LogCapture cap;
    for (const Record& c : clips) {
        const int rc = LoadClip(c);
        if (rc != 0) {
            EXPECT_EQ(rc, -3);
            break;
        }
        ++loaded;
    }
    EXPECT_GT(loaded, 10u);
    EXPECT_LT(loaded, clips.size()) << "the buffer must run full before the last clip";
    EXPECT_TRUE(cap.contains("Clip information database memory buffer is full!"));
    ExpectClip(disc.listing(), 2, clips[loaded - 1].at[1]);
    ASSERT_EQ(BDAVClpiDBManagerReset(), 0);
    EXPECT_EQ(LoadClip(clips[loaded]), 0) << "a reset makes room";
}

}  // namespace
