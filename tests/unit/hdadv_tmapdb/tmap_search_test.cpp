// The searches of a bound map, on the interleaved layout (two angles whose
// units alternate) and on one without a table, as rows of the written map.
#include <vector>

#include "tmap_store.h"

namespace {

using tmapfix::Tmap;
using tmapfix::Word;

// These tests load two maps made from TwoAngles(), one with its unit table and one without, bind a
// TmapDb to each and check every search against values worked out from the entry sizes and
// durations. Entries are numbered from 1, while packs, times, units and angles start at 0. Angle()
// picks the angle that the later searches on that TmapDb work in. The two bound objects are
// fixture members, so they are destroyed only after TearDown has deleted the store.
class TmapSearchTest : public TmapStoreTest {
protected:
    // The base SetUp comes first because it creates the store that both maps load into. With its
    // units cleared the flat map runs on without gaps: packs 0-9, 10-21, 22-29 and, for the added
    // entry, 30-35. Binding the first map by a lower-case name already depends on the lookup
    // ignoring case.
    void SetUp() override {
        TmapStoreTest::SetUp();
        Tmap flat = TwoAngles();
        flat.units.clear();
        flat.angles[0].push_back(Word(6, 0, 1));  // a last entry without duration
        ASSERT_EQ(Load("/d/ANGLES.MAP", tmapfix::Build(TwoAngles())), 0);
        ASSERT_EQ(Load("/d/FLAT.MAP", tmapfix::Build(flat), DR_VIDEO_SYSTEM_50), 0);
        ASSERT_EQ(angles_.TmapDbLoad("/d/angles.map"), 0);
        ASSERT_EQ(flat_.TmapDbLoad("/d/FLAT.MAP"), 0);
    }
    // Selects the angle with in and out points that always hold.
    void Angle(TmapDb& db, u8 angle) {
        // Time 0 lies in entry 1 of either angle, so the in and out points coincide, which is not
        // backwards. A failing ASSERT leaves only this helper; the caller's loop goes on.
        ASSERT_EQ(db.TmapDbSet_InOut(DR_HDDVD_PLAYTYPE_TIME, 0, DR_HDDVD_PLAYTYPE_TIME, 0, angle), 0);
    }

    TmapDb angles_;
    TmapDb flat_;
};

// One row of a search table. What value and index hold depends on the test: a time or a pack and
// the entry found, or, for TmapDbSearch_TimefromIndex, the entry and its expected time. index is
// not compared when rc is -1.
struct Find {
    u8 angle;
    u32 value;
    i32 rc;
    u32 index;
};

TEST_F(TmapSearchTest, TimesFindTheEntryThatHoldsThem) {
    // Three entries of 20 ticks cover 0-59. Time 60, the very end, still gives entry 3, 61 is
    // refused, and 0xFFFFFFFF asks for the last entry.
    for (const Find& f :
         {Find{0, 0, 0, 1}, Find{0, 19, 0, 1}, Find{0, 20, 0, 2}, Find{0, 59, 0, 3}, Find{0, 60, 0, 3},
          Find{0, 61, -1, 0}, Find{0, 0xFFFFFFFF, 0, 3}, Find{1, 45, 0, 3}}) {
        Angle(angles_, f.angle);
        u32 index = 0;
        EXPECT_EQ(angles_.tmapdbSearch_IndexFromTime(f.value, &index), f.rc) << f.value;
        if (f.rc == 0) {
            EXPECT_EQ(index, f.index) << f.value;
        }
    }
    EXPECT_TRUE(log_.contains("tmapdbSearch_IndexFromTime: time parameter is invalid\n"));
}

TEST_F(TmapSearchTest, PackOffsetsFindTheirEntryWithinTheAnglesUnits) {
    // Offsets are packs of the whole file, not of the angle. Packs 22-49 follow angle 0's first
    // unit but do not belong to it, so 22 and 35 fail until unit 2 begins at 50. Unlike the time
    // search, the first pack past the end (58, or 77 in angle 1) is refused.
    for (const Find& f :
         {Find{0, 0, 0, 1}, Find{0, 9, 0, 1}, Find{0, 10, 0, 2}, Find{0, 21, 0, 2}, Find{0, 22, -1, 0},
          Find{0, 35, -1, 0}, Find{0, 50, 0, 3}, Find{0, 57, 0, 3}, Find{0, 58, -1, 0},
          Find{0, 0xFFFFFFFF, 0, 3}, Find{1, 29, -1, 0}, Find{1, 30, 0, 1}, Find{1, 41, 0, 2},
          Find{1, 49, 0, 2}, Find{1, 76, 0, 3}, Find{1, 77, -1, 0}}) {
        Angle(angles_, f.angle);
        u32 index = 0;
        EXPECT_EQ(angles_.TmapDbSearch_IndexFromOffset(f.value, &index), f.rc)
            << int(f.angle) << " " << f.value;
        if (f.rc == 0) {
            EXPECT_EQ(index, f.index) << int(f.angle) << " " << f.value;
        }
    }
    // Without a unit table there are no gaps: 22, refused above, is now the first pack of entry 3,
    // and the end moves to 36. The entry without duration is still found by its packs.
    for (const Find& f : {Find{0, 0, 0, 1}, Find{0, 21, 0, 2}, Find{0, 22, 0, 3}, Find{0, 35, 0, 4},
                          Find{0, 36, -1, 0}, Find{0, 0xFFFFFFFF, 0, 4}}) {
        u32 index = 0;
        EXPECT_EQ(flat_.TmapDbSearch_IndexFromOffset(f.value, &index), f.rc) << f.value;
        if (f.rc == 0) {
            EXPECT_EQ(index, f.index) << f.value;
        }
    }
    EXPECT_TRUE(log_.contains("TmapDbSearch_IndexFromOffset: poGiven parameter is invalid\n"));
}

TEST_F(TmapSearchTest, AnEntrysTimeIsTheSumOfTheDurationsBeforeIt) {
    // No angle is selected here. Entry 3 starts after two entries of 20 ticks, at 40; 0 and 4 lie
    // on either side of the valid numbers 1-3.
    for (const Find& f :
         {Find{0, 1, 0, 0}, Find{0, 2, 0, 20}, Find{0, 3, 0, 40}, Find{0, 0, -1, 0}, Find{0, 4, -1, 0}}) {
        u32 time = 99;
        EXPECT_EQ(angles_.TmapDbSearch_TimefromIndex(f.value, &time), f.rc) << f.value;
        if (f.rc == 0) {
            EXPECT_EQ(time, f.index);
        }
    }
    EXPECT_TRUE(log_.contains("TmapDbSearch_TimefromIndex: eiDesired parameter is invalid\n"));
}

// One row of expected bounds: stop is the first pack after the span, and next is the entry to
// continue with, one past the last entry when none follows.
struct Span {
    u8 angle;
    u32 index;
    tagTMAP_END_POINT end;
    u32 start, stop, unit, next;
};

TEST_F(TmapSearchTest, EntriesStartAndEndByTheirEndPoint) {
    // Entry 2 of angle 0 starts at pack 10 and has 12 packs, so it ends at 22, or at 14 when only
    // the 4 packs of its first reference are wanted. An interleaved-unit end keeps the entry's own
    // start: angle 1's entry 2 gives 41 to 50, not 30 to 50. Units are numbered across both
    // angles, which makes angle 1's second unit number 3.
    for (const Span& s :
         {Span{0, 2, TMAP_END_ENTRY, 10, 22, 0, 3}, Span{0, 2, TMAP_END_FIRST_REFERENCE, 10, 14, 0, 3},
          Span{0, 1, TMAP_END_INTERLEAVED_UNIT, 0, 22, 0, 3},
          Span{0, 3, TMAP_END_INTERLEAVED_UNIT, 50, 58, 2, 4}, Span{1, 1, TMAP_END_ENTRY, 30, 41, 1, 2},
          Span{1, 2, TMAP_END_INTERLEAVED_UNIT, 41, 50, 1, 3},
          Span{1, 3, TMAP_END_FIRST_REFERENCE, 70, 75, 3, 4}}) {
        Angle(angles_, s.angle);
        u32 start = 0, end = 0, unit = 9, next = 0;
        ASSERT_EQ(angles_.TmapDbSearch_ReadSRPfromIndex(s.index, s.end, &start, &end, &unit, &next), 0);
        EXPECT_EQ(start, s.start) << int(s.angle) << " " << s.index << " " << s.end;
        EXPECT_EQ(end, s.stop) << int(s.angle) << " " << s.index << " " << s.end;
        EXPECT_EQ(unit, s.unit) << int(s.angle) << " " << s.index;
        EXPECT_EQ(next, s.next) << int(s.angle) << " " << s.index << " " << s.end;
    }
    u32 start = 0, end = 0, unit = 9, next = 0;
    ASSERT_EQ(flat_.TmapDbSearch_ReadSRPfromIndex(3, TMAP_END_INTERLEAVED_UNIT, &start, &end, &unit, &next),
              0);
    EXPECT_EQ(start, 22u);
    EXPECT_EQ(end, 30u);  // without a table an entry is its own unit
    EXPECT_EQ(next, 4u);
    for (u32 bad : {0u, 4u})
        EXPECT_EQ(angles_.TmapDbSearch_ReadSRPfromIndex(bad, TMAP_END_ENTRY, &start, &end, &unit, &next), -1);
}

TEST_F(TmapSearchTest, InAndOutPointsAreSetByTimeOrPackAndNeverBackwards) {
    // Pack 10 opens entry 2 and time 45 falls in entry 3 (40-59), so the two ways of giving a
    // point can be mixed in one call.
    ASSERT_EQ(angles_.TmapDbSet_InOut(DR_HDDVD_PLAYTYPE_PACK, 10, DR_HDDVD_PLAYTYPE_TIME, 45, 0), 0);
    EXPECT_EQ(angles_.TmapDbGet_InIndex(), 2u);
    EXPECT_EQ(angles_.TmapDbGet_OutIndex(), 3u);
    // Three refusals: an out point before the in point, a pack that lies outside the angle's
    // units, and an angle the map does not have. The points and the angle set before must survive
    // them all.
    EXPECT_EQ(angles_.TmapDbSet_InOut(DR_HDDVD_PLAYTYPE_TIME, 45, DR_HDDVD_PLAYTYPE_TIME, 0, 0), -1);
    EXPECT_EQ(angles_.TmapDbSet_InOut(DR_HDDVD_PLAYTYPE_PACK, 22, DR_HDDVD_PLAYTYPE_PACK, 50, 0), -1);
    EXPECT_EQ(angles_.TmapDbSet_InOut(DR_HDDVD_PLAYTYPE_TIME, 0, DR_HDDVD_PLAYTYPE_TIME, 10, 2), -1);
    EXPECT_EQ(angles_.TmapDbGet_InIndex(), 2u);
    EXPECT_EQ(angles_.TmapDbGet_OutIndex(), 3u);
    EXPECT_EQ(angles_.TmapDbGet_SearchPointer(), 0);
    ASSERT_EQ(angles_.TmapDbSet_InOut(DR_HDDVD_PLAYTYPE_PACK, 41, DR_HDDVD_PLAYTYPE_PACK, 0xFFFFFFFF, 1), 0);
    EXPECT_EQ(angles_.TmapDbGet_InIndex(), 2u);
    EXPECT_EQ(angles_.TmapDbGet_OutIndex(), 3u);
    EXPECT_EQ(angles_.TmapDbGet_SearchPointer(), 1);
}

TEST_F(TmapSearchTest, TheBitRateOfAnEntryAndOfOneWithoutDuration) {
    // Entry 1 has 10 packs over 20 ticks, giving 51200. The flat map's entry 4 would divide by
    // zero and must answer 0 with a log line instead; 5 is past the last entry.
    EXPECT_EQ(angles_.TmapDbGet_Bitrate(1), 10u * 102400 / 20);
    EXPECT_EQ(flat_.TmapDbGet_Bitrate(4), 0u);
    EXPECT_TRUE(log_.contains("TmapDbGet_Bitrate: entry 4 has no duration\n"));
    EXPECT_EQ(flat_.TmapDbGet_Bitrate(5), 0u);
    u32 in = 0;
    // The result is the pack's distance from the start of the given unit: 55 - 50 = 5 in unit 2.
    // Unit 4 does not exist, unit 3 starts only at pack 70, and the flat map has no units to read.
    EXPECT_EQ(angles_.TmapDbSearch_ILVUDataRead(2, 55, &in), 0);
    EXPECT_EQ(in, 5u);
    EXPECT_EQ(angles_.TmapDbSearch_ILVUDataRead(4, 55, &in), -1);
    EXPECT_EQ(angles_.TmapDbSearch_ILVUDataRead(3, 55, &in), -1);
    EXPECT_EQ(flat_.TmapDbSearch_ILVUDataRead(0, 0, &in), -1);
}

TEST_F(TmapSearchTest, BindingIsByNameWithoutCaseAndEndsWithTheUnload) {
    char uri[kTmapNameBytes];
    angles_.TmapDbGet_ClipURI(uri);
    EXPECT_STREQ(uri, "/d/angles.map");
    EXPECT_EQ(angles_.TmapDbGet_VideoSystem(), 60u);
    EXPECT_EQ(flat_.TmapDbGet_VideoSystem(), 50u);
    EXPECT_STREQ(angles_.TmapDbGet_TmapDatabase(nullptr)->fileName, "/d/ANGLES.MAP");
    TmapDb other;
    EXPECT_EQ(other.TmapDbLoad("/d/NOT.MAP"), -5);
    EXPECT_TRUE(log_.contains("Loading Tmap (searching for reference): /d/NOT.MAP\n"));
    u32 index = 0;
    EXPECT_EQ(other.tmapdbSearch_IndexFromTime(0, &index), -1);
    EXPECT_TRUE(log_.contains("tmapdbSearch_IndexFromTime: FAILED!  (must load clip first)\n"));

    // The bound object outlives the map it was bound to. A new map is loaded before the checks so
    // that a stale binding would find plausible data there; the searches must fail all the same.
    ASSERT_EQ(TmapMgrUnload(), 0);
    ASSERT_EQ(Load("/d/NEW.MAP", tmapfix::Build(TwoAngles())), 0);  // takes the arena space of the old ones
    EXPECT_EQ(angles_.TmapDbGet_TmapDatabase(nullptr), nullptr);
    EXPECT_EQ(angles_.tmapdbSearch_IndexFromTime(0, &index), -1);
    EXPECT_EQ(angles_.TmapDbGet_Bitrate(1), 0u);
}

}  // namespace
