// Discs whose descriptor directories are renamed or patched copies of the
// fixtures', played by the whole engine: what the detection and the start
// make of them, as the host sees it. The format the detection reports, the
// first play (LID 1's segment with playback control, track 2 without), the
// playback-control query, the disc's total time (halved for HQ-VCD and
// Super Video CD) and the audio channels of a track (3 on a Video CD, 6
// otherwise); without playback control the tracks follow in order.
#include "pbc_scenario.h"
#include "vcd_oracle.h"

namespace pbcscen {
namespace {

struct TreeCase {
    const char* name;
    const char* cue;
    u32 format;  // the detection's
    std::vector<std::pair<std::string, std::string>> dirs;
    const char* file;  // patched, below the copy; null for none
    u32 offset, value, bytes;
    bool lists;   // plays with playback control
    u8 pbcOn;     // VcdAppIsPBCOn
    bool halved;  // the disc's times
    u32 audio;    // channels while a track plays
};

std::ostream& operator<<(std::ostream& os, const TreeCase& c) { return os << c.name; }

// The disc's total time as the host's play-time query gives it (to the
// lead-out and its first frame, rounded to seconds, from the data track with
// lists, else from track 2), halved on the discs whose times count double.
u32 TotalSeconds(const VcdItems& d, bool lists, bool halved) {
    const u32 frames = d.trackLsn.back() + 1 - (lists ? 0 : d.trackLsn.at(1));
    const u32 seconds = frames / 75 + (frames % 75 >= 38 ? 1 : 0);
    return halved ? seconds / 2 : seconds;
}

class TreeDiscScenario : public PbcScenario, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(TreeDiscScenario, DetectionAndStartReportTheDiscAsItsFilesSay) {
    const TreeCase& c = GetParam();
    const VcdItems disc = ReadItems(c.cue);
    ASSERT_FALSE(disc.trackLsn.empty());
    ASSERT_TRUE(Insert(c.cue, c.format));
    const fs::path tree = CopyDirs(c.dirs);
    if (c.file) {
        ASSERT_NO_FATAL_FAILURE(PatchBe(tree / c.file, c.offset, c.value, c.bytes));
    }
    ASSERT_TRUE(Bind());
    ASSERT_TRUE(Start(c.format));

    const auto first = WaitForPlay(0);
    ASSERT_TRUE(first) << "nothing played: " << ::testing::PrintToString(Events());
    EXPECT_EQ((Range{first->start, first->end}), c.lists ? SegmentItem(disc, 1) : TrackItem(disc, 2));
    // Until the request returns the navigator has not started (its time
    // display shows nothing).
    ASSERT_TRUE(WaitFor([] { return vcd::pbc_mode.load() != vcd::MODE_NOT_STARTED; }));
    EXPECT_EQ(VcdAppIsPBCOn(), c.pbcOn);
    EXPECT_EQ(VcdAppGetPlayTime(4), TotalSeconds(disc, c.lists, c.halved));
    EXPECT_TRUE(HasEvent({2, 0, 0})) << "the start reports playing";

    if (c.lists) {
        // LID 1's first selection plays track 2.
        ASSERT_TRUE(WaitFor([] { return vcd::pbc_mode.load() == vcd::MODE_LIST_END; }));
        ASSERT_EQ(Command(ZEBU_COMMAND_NUMBER, 1), 0u);
        ASSERT_TRUE(WaitForPlay(1));
        EXPECT_EQ(Ranges(1), (std::vector<Range>{TrackItem(disc, 2)}));
    }
    ASSERT_TRUE(
        WaitFor([] { return vcd::g_play_kind.load() == vcd::KIND_NORMAL && vcd::g_track.load() == 2; }));
    u32 channels = 0;
    EXPECT_EQ(VcdAppGetNumberOfAudio(&channels), 0);
    EXPECT_EQ(channels, c.audio);
    if (!c.lists) {
        // Track 3 follows, then the disc has ended.
        ASSERT_TRUE(WaitForPlay(1)) << ::testing::PrintToString(Events());
        EXPECT_EQ(Ranges(), (std::vector<Range>{TrackItem(disc, 2), TrackItem(disc, 3)}));
        EXPECT_TRUE(WaitFor([&] { return HasEvent({3, 2, 0}); })) << ::testing::PrintToString(Events());
    }
    EXPECT_FALSE(HasEvent({0, 0, 0})) << "nothing was refused";
}

constexpr u32 kVcd = MEDIA_FORMAT_VCD, kSvcd = MEDIA_FORMAT_SVCD;

INSTANTIATE_TEST_SUITE_P(
    Trees, TreeDiscScenario,
    ::testing::Values(
        // The Super Video CD directory with a blank; no TRACKS.SVD at the
        // fixed path, the INFO version 1.0 gives flag 2.
        TreeCase{
            "SvcdWithABlank", "svcd.cue", kSvcd, {{"svcd", "svcd "}}, nullptr, 0, 0, 0, true, 1, true, 6},
        // Named so, a Video CD's files make an HQ-VCD.
        TreeCase{"HqVcd", "vcd.cue", kVcd, {{"vcd", "hqvcd"}}, nullptr, 0, 0, 0, true, 1, true, 6},
        // The probes' order decides.
        TreeCase{"VcdBeforeSvcd",
                 "vcd.cue",
                 kVcd,
                 {{"vcd", "vcd"}, {"vcd", "svcd"}},
                 nullptr,
                 0,
                 0,
                 0,
                 true,
                 1,
                 false,
                 3},
        // A 2.0 disc without a PSD, and the counts that cannot be kept:
        // without playback control.
        TreeCase{"PsdSize0", "vcd.cue", kVcd, {{"vcd", "vcd"}}, "vcd/info.vcd", 44, 0, 4, false, 0, false, 3},
        TreeCase{"PsdSizeAboveTheBuffer",
                 "vcd.cue",
                 kVcd,
                 {{"vcd", "vcd"}},
                 "vcd/info.vcd",
                 44,
                 600000,
                 4,
                 false,
                 0,
                 false,
                 3},
        TreeCase{"MaxListIdAboveTheLot",
                 "vcd.cue",
                 kVcd,
                 {{"vcd", "vcd"}},
                 "vcd/info.vcd",
                 52,
                 40000,
                 2,
                 false,
                 0,
                 false,
                 3},
        // Counts cut to what the images hold: the lists play.
        TreeCase{"EntriesAboveTheImage",
                 "vcd.cue",
                 kVcd,
                 {{"vcd", "vcd"}},
                 "vcd/entries.vcd",
                 10,
                 600,
                 2,
                 true,
                 1,
                 false,
                 3},
        TreeCase{"MaxSegmentAboveTheInfo",
                 "vcd.cue",
                 kVcd,
                 {{"vcd", "vcd"}},
                 "vcd/info.vcd",
                 54,
                 3000,
                 2,
                 true,
                 1,
                 false,
                 3},
        TreeCase{"TracksSvd7420",
                 "svcd.cue",
                 kSvcd,
                 {{"svcd", "svcd"}},
                 "svcd/tracks.svd",
                 8,
                 0x7420,
                 2,
                 true,
                 1,
                 true,
                 6},
        // A Super Video CD without a PSD plays without control, as every
        // other kind does: its tracks follow one another.
        TreeCase{"SvcdPsdSize0",
                 "svcd.cue",
                 kSvcd,
                 {{"svcd", "svcd"}},
                 "svcd/info.svd",
                 44,
                 0,
                 4,
                 false,
                 0,
                 true,
                 6}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pbcscen
