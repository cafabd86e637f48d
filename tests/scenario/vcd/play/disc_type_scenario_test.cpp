// What the disc's type changes for the host: a Super Video CD or HQ-VCD
// counts its times at half the disc's own, so the host's times are halved
// and its time searches doubled; the sector they land on is checked against
// cd-info's table of contents of the same image.
#include "vcd_engine_scenario.h"

namespace vcdscen {
namespace {

struct TypeCase {
    const char* cue;
    const char* infoId;  // vcd-info's ID of the INFO file
    u32 format;          // what the detection reports
    u32 type;            // VCD_TYPE_*
    u8 flag;             // the version flag: 2 halves the times
    u32 audioChannels;
};
std::ostream& operator<<(std::ostream& os, const TypeCase& c) { return os << c.cue; }

class DiscTypeScenario : public VcdEngineScenario, public ::testing::WithParamInterface<TypeCase> {};

// Frames in seconds as the time display rounds them: half a second up.
u32 RoundedSeconds(u32 frames) { return frames / 75 + (frames % 75 >= 38 ? 1 : 0); }

TEST_P(DiscTypeScenario, TimesAreHalvedAndSearchesDoubledOnTheDiscsOfFlagTwo) {
    const TypeCase& c = GetParam();
    const cd_info::Disc toc = cd_info::Read(Fixture(c.cue));
    ASSERT_EQ(toc.tracks.size(), 4u) << "cd-info reads three tracks and the lead-out from " << c.cue;
    ASSERT_EQ(toc.tracks.back().number, 170u);
    const VcdInfo disc = ReadVcdInfo(c.cue);
    ASSERT_EQ(disc.infoId, c.infoId) << "vcd-info reads another kind of disc from " << c.cue;
    const u32 halving = c.flag >= 2 ? 2 : 1;

    ASSERT_TRUE(InsertAndStart(c.cue, c.format));
    ASSERT_TRUE(WaitFor(ListEnded));
    EXPECT_EQ(vcd::g_vcd_ver.load(), c.type);
    EXPECT_EQ(vcd::VERSION_FLG.load(), c.flag);
    // The disc's length while its lists play: from the data track's start
    // (sector 0) to the lead-out, both ends included.
    EXPECT_EQ(engine().GetPlayTime(4), RoundedSeconds(toc.tracks.back().lsn + 1) / halving);

    // The second selection plays the disc's last sequence, cd-info's track 3.
    const u32 second = disc.lids.at(1).ofs.at(1);
    ASSERT_EQ(Command(kNumber, 2), 0u);
    ASSERT_TRUE(WaitFor([&] { return CurrentLid() == second && vcd::g_track.load() == 3; }));
    EXPECT_TRUE(WaitFor([] { return vcd::g_play_kind.load() == vcd::KIND_NORMAL; }));
    EXPECT_EQ(engine().GetNumberOfAudioStreams(), c.audioChannels);
    const u32 trackStart = toc.tracks.at(2).lsn;
    const u32 trackEnd = toc.tracks.at(3).lsn - 151;
    ASSERT_EQ(trackStart, disc.trackLsn.at(3));

    // One second in the host's time is two of the disc's on flag 2.
    size_t from = Plays().size();
    ASSERT_EQ(Command(kGotoTime, 1), 0u);
    const std::optional<Play> search = NextPlay(from);
    ASSERT_TRUE(search.has_value()) << "the time search requested nothing";
    EXPECT_EQ(*search, (Play{0, trackStart + 75 * halving, trackEnd, 5, 1, 0}));

    // Two seconds of the host's lie within the track only where they are
    // not doubled; into its last 36 frames the search is refused.
    const bool fits = trackStart + 2 * 75 * halving < trackEnd - 35;
    EXPECT_EQ(fits, halving == 1) << "the fixture's last track no longer tells the two apart";
    from = Plays().size();
    const size_t events = EventCount();
    ASSERT_EQ(Command(kGotoTime, 2), 0u);
    if (fits) {
        const std::optional<Play> later = NextPlay(from);
        ASSERT_TRUE(later.has_value());
        EXPECT_EQ(*later, (Play{0, trackStart + 2 * 75 * halving, trackEnd, 5, 1, 0}));
    } else {
        EXPECT_TRUE(WaitForEvent({USR_EVENT_PROHIBITED, 0, 0}, events));
        EXPECT_EQ(Plays().size(), from);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Discs, DiscTypeScenario,
    ::testing::Values(TypeCase{"vcd.cue", "VIDEO_CD", MEDIA_FORMAT_VCD, vcd::VCD_TYPE_VCD, 1, 3},
                      TypeCase{"svcd.cue", "SUPERVCD", MEDIA_FORMAT_SVCD, vcd::VCD_TYPE_SVCD, 2, 6},
                      // vcdimager writes an HQ-VCD's files into SVCD/: the directory gives the type.
                      TypeCase{"hqvcd.cue", "HQ-VCD  ", MEDIA_FORMAT_SVCD, vcd::VCD_TYPE_SVCD, 2, 6}),
    [](const auto& info) {
        std::string name = info.param.cue;
        return name.substr(0, name.find('.'));
    });

}  // namespace
}  // namespace vcdscen
