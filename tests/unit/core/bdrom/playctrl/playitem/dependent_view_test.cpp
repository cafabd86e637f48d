// The dependent view of a stereoscopic play item read with it, and the clip
// names from the playlist that reach the reader only when they are five
// digits.
#include <gtest/gtest.h>

#include "playitem_fixture.h"

namespace {

using pifix::PlaylistTest;
using namespace mplsfix;

// Two items whose dependent views lie on the extension sub path 0 (type 8),
// which holds one sub-play-item per play item; `items` of them.
File StereoPlaylist(std::size_t items) {
    File f;
    f.items.assign(2, PlayItem{});
    f.items[0].clip = "00001";
    f.items[0].in = 1000;
    f.items[0].out = 90000;
    f.items[1].clip = "00002";
    for (auto& i : f.items) {
        i.stn.pv = {video(0x1011, 6, 6)};
        i.stn.pa = {audio(0x1100, 0x81, 3, 1, "eng")};
    }
    SsTable t;
    // The dependent view has its own PID, 0x1012, beside the base view's 0x1011, and the tests use
    // it to tell the two apart.
    t.video = {{onSubPath(video(0x1012, 6, 6), 2, 0, 0), 1}};
    std::vector<SubPlayItem> dependent = {SubPlayItem{.clip = "00101", .syncItem = 0},
                                          SubPlayItem{.clip = "00102", .syncItem = 1}};
    // A count of 1 drops the sub-play-item that belongs to item 1, which leaves item 1 with a
    // stream entry but no clip behind it.
    dependent.resize(items);
    // The table is given twice, once for each play item. The sub path lies in the extension and
    // not in f.paths, so its id 0 counts within the extension.
    f.ext = std::vector<ExtEntry>{{2, 1, stnTablesSS({t, t})},
                                  {2, 2, subPathExtension({SubPath{.type = 8, .items = dependent}})}};
    return f;
}

class DependentView : public PlaylistTest {
protected:
    void SetUp() override {
        PlaylistTest::SetUp();
        // The tests that reset the doubles in a loop set this again before they start an item.
        pidoubles::script().stereoscopic = 1;
    }
};

TEST_F(DependentView, IsReadWithTheItemInForwardPlayAtNormalSpeed) {
    Load(StereoPlaylist(2));
    struct Case {
        u16 item;
        u32 time;
        const char* clip;
    };
    for (const Case& c : {Case{0, 5000, "00101"}, Case{1, 0, "00102"}}) {
        SCOPED_TRACE(c.item);
        pidoubles::Reset();
        pidoubles::script().stereoscopic = 1;
        // The index is read before the start because the start advances it. The dependent view
        // must land in the following slot of a ring of six, so a value of 5 leads to slot 0.
        const u8 before = handle_->ringIndex[1];
        ASSERT_EQ(Start(c.item, c.time), 0);
        ASSERT_EQ(rec().plays.size(), 1u);
        const auto& p = rec().plays[0];
        EXPECT_EQ(p.params.stereoscopic, 1);
        EXPECT_EQ(p.params.force2D, 0);
        EXPECT_EQ(p.params.dependentPid, 0x1012);
        EXPECT_EQ(p.dependentClip, c.clip);
        const auto* main = static_cast<tagPBC_STREAM_CONTEXT*>(p.context);
        const auto* dep = static_cast<tagPBC_STREAM_CONTEXT*>(p.params.dependentContext);
        ASSERT_EQ(dep, &handle_->streamContexts[1][(before + 1) % 6]);
        EXPECT_EQ(dep->subPath, 1u);
        EXPECT_EQ(dep->subPathType, 8);
        EXPECT_EQ(dep->subPathId, 0);
        EXPECT_EQ(dep->subPlayItem, c.item);
        // For a dependent view the two time fields carry other values: startTime holds the play
        // item it goes with and endTime the requested start. Item 0 started at 5000 gives 0 and
        // 5000.
        EXPECT_EQ(dep->startTime, c.item);  // the sync play item
        EXPECT_EQ(dep->endTime, c.time);
        EXPECT_EQ(dep->audioStream, main->audioStream);
        EXPECT_EQ(dep->playlist, main->playlist);
        EXPECT_EQ(dep->next, nullptr);
    }
}

TEST_F(DependentView, IsLeftOutOfTrickAndBackwardPlayAndTwoDimensionalOutput) {
    Load(StereoPlaylist(2));
    struct Case {
        const char* name;
        u32 backward, rate, stereoscopic;
    };
    // Each case departs from forward play at rate 1000 with stereoscopic output in one value only,
    // so each condition is shown to be enough by itself.
    for (const Case& c : {Case{"backward", 1, 1000, 1}, Case{"trick play", 0, 4000, 1},
                          Case{"two-dimensional output", 0, 1000, 0}}) {
        SCOPED_TRACE(c.name);
        pidoubles::Reset();
        pidoubles::script().stereoscopic = c.stereoscopic;
        const u8 before = handle_->ringIndex[1];
        ASSERT_EQ(PbcPLCtrlPlayPlayitem(&*handle_, 65535, 0, 50000, c.backward, c.rate, 255, 1, 1, 0, 1, 0),
                  0);
        ASSERT_EQ(rec().plays.size(), 1u);
        EXPECT_EQ(rec().plays[0].params.stereoscopic, 0);
        EXPECT_EQ(rec().plays[0].params.dependentClipName, nullptr);
        // An unchanged index shows that no context slot was taken for a view that is not read.
        EXPECT_EQ(handle_->ringIndex[1], before);
    }
}

TEST_F(DependentView, StartsAsASubPlayItemOfItsOwn) {
    Load(StereoPlaylist(2));
    // The stream number counts from one: 1 is the item's only dependent-view entry, and the 2
    // further down is already past the end.
    ASSERT_EQ(PbcPLCtrlPlaySubPlayitem(&*handle_, 0, 0, 1, PBC_KIND_DEPENDENT_VIEW, 1, 0), 0);
    ASSERT_EQ(rec().plays.size(), 1u);
    const auto& p = rec().plays[0];
    EXPECT_EQ(p.params.stream, 1u);
    EXPECT_EQ(p.clip, "00101");
    const auto& ctx = *static_cast<tagPBC_STREAM_CONTEXT*>(p.context);
    EXPECT_EQ(ctx.subPathType, 8);
    EXPECT_EQ(ctx.ssStream, 1u);
    EXPECT_EQ(ctx.secondaryVideoStream, 0u);
    // Beyond the item's dependent-view entries there is no sub path.
    pidoubles::Reset();
    EXPECT_EQ(PbcPLCtrlPlaySubPlayitem(&*handle_, 0, 0, 1, PBC_KIND_DEPENDENT_VIEW, 2, 0), -1);
    EXPECT_TRUE(log_.contains("PbcPLCtrlPlaySubPlayitem: Stream Entry error!"));
    EXPECT_TRUE(rec().plays.empty());
}

TEST_F(DependentView, ASubPathWithoutTheItemsSubPlayItemIsRefused) {
    Load(StereoPlaylist(1));
    // Item 0 still has its sub-play-item and starts normally, so the refusal below comes from the
    // missing one and not from the playlist as a whole.
    EXPECT_EQ(Start(0, 5000), 0);
    pidoubles::Reset();
    pidoubles::script().stereoscopic = 1;
    EXPECT_EQ(Start(1, 0), -1);
    // The base view is not started alone either. The whole item fails before anything reaches the
    // reader.
    EXPECT_TRUE(rec().plays.empty());
    EXPECT_TRUE(log_.contains("dependent-view sub path 0 has no sub play item 1"));
}

TEST_F(DependentView, ClipNamesThatAreNotFiveDigitsNeverReachTheReader) {
    struct Case {
        const char* name;
        std::string item, angle, subPlayItem;
        u32 angleRegister;
        bool subPath;  // started as a sub-play-item (secondary video 1)
        const char* log;
    };
    // One name is wrong in each case and the others are valid. All the wrong ones are five
    // characters long, so a check of the length would pass them. In ASCII the slash comes just
    // before 0 and the colon just after 9, which tests both ends of the digit range.
    const Case cases[] = {
        {"play item", "0A001", "00002", "00003", 1, false, "the clip of play item 0 is not a five-digit"},
        {"play item with a space", "0001 ", "00002", "00003", 1, false, "not a five-digit"},
        {"angle entry", "00001", "00:02", "00003", 2, false, "the clip of play item 0 is not a five-digit"},
        {"sub-play-item", "00001", "00002", "/0003", 1, true, "is not a five-digit name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        File f;
        f.items[0].clip = c.item;
        f.items[0].multiAngle = true;
        f.items[0].angles = {Angle{c.angle}};
        f.items[0].stn.pv = {video(0x1011, 6, 1)};
        f.items[0].stn.sv = {SecVideo{.s = onSubPath(video(0x1B00, 6, 1), 2, 0)}};
        f.paths = {SubPath{.type = 6, .items = {SubPlayItem{.clip = c.subPlayItem}}}};
        // The database is made anew so that each case starts from its own playlist only.
        ASSERT_EQ(MPLSDelete(), 0);
        ASSERT_EQ(MPLSCreate(), 0);
        Load(f);
        pidoubles::Reset();
        // The log belongs to the fixture and spans all the cases. Without clearing it, the short
        // text "not a five-digit" could match a message from the case before.
        log_.clear();
        // With 1 the item's own clip name is used and with 2 the first entry of its angle list,
        // which is how the third case reaches the bad angle name behind a valid item name.
        ASSERT_EQ(PbcRegSetPSR(3, c.angleRegister), 0);
        const int result = c.subPath
                               ? PbcPLCtrlPlaySubPlayitem(&*handle_, 0, 0, 1, PBC_KIND_SECONDARY_VIDEO, 1, 1)
                               : Start(0, 0, 0);
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(rec().plays.empty());
        EXPECT_TRUE(log_.contains(c.log)) << log_.text();
    }
}

}  // namespace
