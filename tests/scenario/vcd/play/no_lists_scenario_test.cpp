// Discs without playback-control lists, of every kind the fixtures have: a
// Video CD 1.1, a Video CD 2.0 and a Super Video CD without a PSD. Each
// plays its MPEG tracks in order without control, whatever its version
// would allow with lists, tells the host so, and refuses the PBC key the same
// way; the second track follows the first by itself, as a chapter change.
#include "vcd_engine_scenario.h"

namespace vcdscen {
namespace {

constexpr u32 kPbcKey = 24;  // the host's playback-control switch

struct NoListsCase {
    const char* cue;
    u32 format;
    u32 type;  // VCD_TYPE_*
};
std::ostream& operator<<(std::ostream& os, const NoListsCase& c) { return os << c.cue; }

class NoListsScenario : public VcdEngineScenario, public ::testing::WithParamInterface<NoListsCase> {};

TEST_P(NoListsScenario, PlaysTrackByTrackWithoutControlAndRefusesThePbcKey) {
    const NoListsCase& c = GetParam();
    const cd_info::Disc toc = cd_info::Read(Fixture(c.cue));
    ASSERT_GE(toc.tracks.size(), 4u) << "cd-info reads no two MPEG tracks from " << c.cue;
    const u32 second = toc.tracks[1].lsn, third = toc.tracks[2].lsn;
    ASSERT_TRUE(Insert(c.cue, c.format, true));
    ASSERT_TRUE(Start(c.format));

    // The first MPEG track, from its start to 151 frames before the next.
    const std::optional<Play> first = NextPlay(0);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, (Play{0, second, third - 151, 5, 1, 0}));
    // Once the disc is loaded the answer is the control in force.
    ASSERT_TRUE(WaitFor([] { return vcd::pbc_mode.load() != vcd::MODE_NOT_STARTED; }));
    EXPECT_EQ(vcd::g_vcd_ver.load(), c.type);
    EXPECT_EQ(engine().IsPBCOn(), 0u);
    EXPECT_EQ(engine().GetNumberOfChapters(), u32(toc.tracks.size() - 2));

    const size_t events = EventCount();
    ASSERT_EQ(Command(kPbcKey), 0u);
    EXPECT_TRUE(WaitForEvent({USR_EVENT_PROHIBITED, 0, 0}, events)) << ::testing::PrintToString(Events(events));
    EXPECT_EQ(engine().IsPBCOn(), 0u);

    // The next track by itself, without control; the refused key stopped nothing.
    const std::optional<Play> next = NextPlay(1, 30000);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->start, third);
    EXPECT_TRUE(WaitForEvent({USR_EVENT_CHAPTER_CHANGE, 0, 2}, events)) << ::testing::PrintToString(Events(events));
    EXPECT_EQ(engine().GetCurrentChapter(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Discs, NoListsScenario,
    ::testing::Values(NoListsCase{"vcd11.cue", MEDIA_FORMAT_VCD, vcd::VCD_TYPE_VCD},
                      NoListsCase{"vcd20_nolists.cue", MEDIA_FORMAT_VCD, vcd::VCD_TYPE_VCD},
                      NoListsCase{"svcd_nolists.cue", MEDIA_FORMAT_SVCD, vcd::VCD_TYPE_SVCD}),
    [](const auto& info) {
        std::string name = info.param.cue;
        return name.substr(0, name.find('.'));
    });

}  // namespace
}  // namespace vcdscen
