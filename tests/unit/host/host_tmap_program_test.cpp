// The reference host's time-map word on maps the tests' writer made: what it
// prints is what the written table says, and a damaged map with its twin or a
// missing one is reported as users would want.
#include <gtest/gtest.h>

#include "fixtures/tmap_writer.h"
#include "host_run.h"

namespace {

using tmapfix::Word;

// Runs the host's tmap word on map files built in a temporary folder and compares its lines with
// the figures written into them. One test covers two layouts, a time lookup and a map read through
// its twin; the other covers a time beyond the last entry and a map with no file at all. Every map
// is written to disk before RunHost starts, since the host gets only paths. Log messages are
// searched for in both output streams together.
bool Says(const HostRun& run, const std::string& text) {
    return (run.out + run.err).find(text) != std::string::npos;
}

// The third map is damaged but has an intact .BUP beside it, so the run must still end with status
// 0 and print the layout.
TEST(HostTmap, PrintsTheLayoutSearchPointersAndTheEntryOfATime) {
    TempDir dir;
    tmapfix::Tmap t;
    // Two angles give the two search pointers expected below, with three entries in each. The time
    // lookup answers from the first angle: entry 2 starts at 10 and ends at 10 + 12 = 22, where
    // the second angle would give 11 and 20.
    t.angles = {{Word(10, 20, 3), Word(12, 20, 4), Word(8, 20, 2)},
                {Word(11, 20, 3), Word(9, 20, 1), Word(7, 20, 5)}};
    t.units = {{0, 2}, {30, 2}, {50, 1}, {70, 1}};
    tmapfix::Tmap e;
    e.evobLayout = true;
    e.angles = {{Word(100, 30, 10), Word(200, 40, 20)}};
    const std::string angles = dir.path + "/ANGLES.MAP", evob = dir.path + "/EVOB.MAP",
                      twin = dir.path + "/TWIN.MAP";
    ASSERT_TRUE(tmapfix::WriteFile(angles, tmapfix::Build(t)));
    ASSERT_TRUE(tmapfix::WriteFile(evob, tmapfix::Build(e)));
    ASSERT_TRUE(tmapfix::WriteFile(twin, tmapfix::Damaged(e, tmapfix::Damage::kShortGeneralInformation)));
    ASSERT_TRUE(tmapfix::WriteFile(dir.path + "/TWIN.BUP", tmapfix::Build(e)));

    // The first angle's entries last 20 each, so time 25 falls in entry 2. In the other map entry
    // 1 lasts 30, and time 30 already belongs to entry 2. The expected bitrates fit size x 102400
    // / duration: 12 x 102400 / 20 = 61440 and 200 x 102400 / 40 = 512000.
    const HostRun run = RunHost({"tmap", angles, "25", "tmap", evob, "30", "tmap", twin, "quit"});
    ASSERT_EQ(run.status, 0) << run.dump();
    EXPECT_TRUE(run.inOrder(
        {"command tmap " + angles + " 25",
         "tmap " + angles + " layout interleaved-units search-pointers 2 interleaved-units 4",
         "tmap search-pointer 1 entries 3", "tmap search-pointer 2 entries 3",
         "tmap time 25 entry 2 start 10 end 22 bitrate 61440", "command tmap " + evob + " 30",
         "tmap " + evob + " layout evob-attributes search-pointers 1 interleaved-units 0",
         "tmap search-pointer 1 entries 2", "tmap time 30 entry 2 start 100 end 300 bitrate 512000",
         "tmap " + twin + " layout evob-attributes search-pointers 1 interleaved-units 0"}))
        << run.dump();
    // The layout line alone would not show that the damaged file was tried first; this message
    // does.
    EXPECT_TRUE(Says(run, "tmapLoadTMAP_GI Failed!")) << run.dump();
}

TEST(HostTmap, AMissingMapAndATimePastTheMapAreRefused) {
    TempDir dir;
    tmapfix::Tmap e;
    e.evobLayout = true;
    e.angles = {{Word(100, 30, 10), Word(200, 40, 20)}};
    const std::string evob = dir.path + "/EVOB.MAP";
    ASSERT_TRUE(tmapfix::WriteFile(evob, tmapfix::Build(e)));
    // The two entries last 30 + 40 = 70, so 71 is past the end of the last one.
    const HostRun time = RunHost({"tmap", evob, "71", "quit"});
    EXPECT_NE(time.status, 0);
    EXPECT_TRUE(Says(time, "tmap: time 71 lies in no entry of the map")) << time.dump();
    // Neither NONE.MAP nor a twin is written, so the message about both files is expected,
    // followed by the host's own line with the code.
    const HostRun run = RunHost({"tmap", dir.path + "/NONE.MAP", "quit"});
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(Says(run, "TmapdbMgrLoad: Could not open file or backup file!")) << run.dump();
    EXPECT_TRUE(Says(run, "the store refused the file (-3)")) << run.dump();
}

}  // namespace
