// The rec tree's EP maps held against ffprobe: every key frame ffprobe finds
// in a clip's stream file is an entry of its map (packet = byte position /
// 192, 45 kHz time = PTS / 2), and within the window of its STC sequence
// `SearchEPforPTS` and `SearchEPforSPN` find that entry; also over the
// bridge clip's two ATC sequences and the clip whose program changes.
#include <gtest/gtest.h>

#include "bdav_tree_expect.h"
#include "oracles/ffprobe_key_frames.h"
#include "oracles/outside_programs.h"

using namespace bdavtree;

namespace {

struct Entry {
    u32 time, spn;
    unsigned stream, fine;
};

class BdavTreeEpSearch : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(BDAVClpiDBManagerCreate(), 0); }
    void TearDown() override { (void)BDAVClpiDBManagerDelete(); }
};

TEST_F(BdavTreeEpSearch, EveryKeyFrameIsFoundInItsWindow) {
    ASSERT_EQ(outside::Missing("ffprobe"), "");
    TreeInDrive disc("rec");
    const Layout& l = disc.listing();
    // Video clips with an EP map: one stream, two ATC sequences, two STC
    // sequences on two EP-map streams, two programs in one STC sequence, and
    // BDAV1's clip of the same number.
    const std::pair<int, const char*> clips[] = {{0, "01001"}, {0, "01002"}, {0, "01003"},
                                                 {0, "01004"}, {0, "01008"}, {1, "01001"}};
    for (const auto& [d, name] : clips) {
        SCOPED_TRACE(Dir(d) + "/" + name);
        const Record clip = l.One("clip", {Dir(d), name});
        const auto keys = ffprobe::KeyFrames(TreePath("rec") + "/" + clip.S("stream"));
        ASSERT_TRUE(keys && !keys->empty());
        std::vector<Entry> entries;
        for (const Record& e : l.All("ep", {Dir(d), name}))
            entries.push_back({static_cast<u32>(e.U("time")) & ~0xFFu, static_cast<u32>(e.U("spn")),
                               static_cast<unsigned>(std::stoul(e.at[2])),
                               static_cast<unsigned>(std::stoul(e.at[3]))});
        ASSERT_EQ(entries.size(), keys->size()) << "one entry per key frame";
        for (std::size_t i = 0; i < keys->size(); ++i) {
            EXPECT_EQ(entries[i].time, (*keys)[i].time45) << i;
            EXPECT_EQ(entries[i].spn, (*keys)[i].spn) << i;
        }

        ASSERT_EQ(BDAVClpiDBManagerLoadClip(static_cast<unsigned char>(d), std::stoul(name)), 0);
        BDAV_ClpInfo ci;
        ASSERT_EQ(ci.Load(static_cast<unsigned char>(d), std::stoul(name)), 0);
        for (const Record& a : l.All("atc", {Dir(d), name})) {
            const auto stcs = l.All("stc", {Dir(d), name, a.at[2]});
            const u32 atcEnd = [&] {
                const auto next = l.All("atc", {Dir(d), name, std::to_string(std::stoul(a.at[2]) + 1)});
                return next.empty() ? static_cast<u32>(clip.U("packets"))
                                    : static_cast<u32>(next[0].U("spn"));
            }();
            for (std::size_t s = 0; s < stcs.size(); ++s) {
                const u32 from = static_cast<u32>(stcs[s].U("spn"));
                const u32 to = s + 1 < stcs.size() ? static_cast<u32>(stcs[s + 1].U("spn")) : atcEnd;
                const auto stcId = static_cast<unsigned char>(a.U("offset_stc") + s);
                SCOPED_TRACE("STC id " + std::to_string(stcId));
                ASSERT_EQ(ci.SetInOut(stcId, static_cast<u32>(stcs[s].U("start")),
                                      static_cast<u32>(stcs[s].U("end"))),
                          0);
                for (const Entry& e : entries) {
                    if (e.spn < from || e.spn >= to) continue;
                    int atEnd = 1;
                    unsigned int stream = 99, coarse = 0, fine = 0, spn = 0;
                    ASSERT_EQ(ci.SearchEPforPTS(e.time, 0, atEnd, stream, coarse, fine, spn), 0) << e.spn;
                    EXPECT_EQ(spn, e.spn) << "by time";
                    EXPECT_EQ(stream, e.stream) << e.spn;
                    EXPECT_EQ(fine, e.fine) << e.spn;
                    long co = -1, fi = -1, st = -1;
                    ASSERT_EQ(ci.SearchEPforSPN(e.spn, co, fi, st), 0) << e.spn;
                    EXPECT_EQ(fi, static_cast<long>(e.fine)) << "by packet " << e.spn;
                    EXPECT_EQ(st, static_cast<long>(e.stream)) << e.spn;
                }
            }
        }
    }
}

}  // namespace
