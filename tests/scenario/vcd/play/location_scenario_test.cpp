// A location saved while a list plays and the start at it: the record the
// host keeps, the records it is refused, and the resume through StartNav.
#include <cstring>

#include "vcd_engine_scenario.h"

namespace vcdscen {
namespace {

using LocationScenario = VcdEngineScenario;

u32 FromBcd(u8 b) { return (b >> 4) * 10u + (b & 0xFu); }

TEST_F(LocationScenario, ALocationSavedInAListResumesThereWithinASecondThroughTheStart) {
    const VcdInfo disc = ReadVcdInfo("vcd.cue");
    const u32 lid = disc.lids.at(1).ofs.at(1);
    const Range track = RangeOf(disc, disc.lids.at(lid).items.at(0));
    ASSERT_TRUE(Insert("vcd.cue", MEDIA_FORMAT_VCD));

    vcd::tagNAV_VCD_LOCATION record{};
    // Not started yet: the navigator has no location to give.
    EXPECT_EQ(VcdAppGetLocation(&record, sizeof record), -1);
    EXPECT_EQ(engine().GetLocation(&record, sizeof record), u32{NAVGET_NOTHING_TO_REPORT});

    ASSERT_TRUE(Start(MEDIA_FORMAT_VCD));
    ASSERT_TRUE(WaitFor(ListEnded));
    ASSERT_EQ(Command(kNumber, 2), 0u);
    // Well into the list's sequence, a second after its start.
    ASSERT_TRUE(WaitFor([&] {
        return CurrentLid() == lid && vcd::play_position() != 0 &&
               vcd::ulCurrentPESector.load() >= track.start + 75;
    }));
    EXPECT_EQ(engine().GetLocationHandleSize(MEDIA_FORMAT_VCD), 16u);
    // A record one byte short is refused and left as it was.
    vcd::tagNAV_VCD_LOCATION shortRecord{};
    std::memset(&shortRecord, 0xA5, sizeof shortRecord);
    const vcd::tagNAV_VCD_LOCATION untouched = shortRecord;
    EXPECT_EQ(VcdAppGetLocation(&shortRecord, 15), -3);
    EXPECT_EQ(engine().GetLocation(&shortRecord, 15), u32{NAVGET_FAILED});
    EXPECT_EQ(std::memcmp(&shortRecord, &untouched, sizeof shortRecord), 0);

    ASSERT_EQ(engine().GetLocation(&record, sizeof record), u32{NAVGET_OK});
    EXPECT_EQ(record.size, 16u);
    EXPECT_EQ(record.pbcOn, 1u);
    EXPECT_EQ(record.scene, lid);
    EXPECT_EQ(record.track, 3u);
    EXPECT_EQ(FromBcd(record.playTime[0]), 3u);
    // The disc time of the play position, inside the list's sequence.
    const u32 frames =
        FromBcd(record.playTime[1]) * 4500 + FromBcd(record.playTime[2]) * 75 + FromBcd(record.playTime[3]);
    ASSERT_GE(frames - 150, track.start + 75);
    ASSERT_LE(frames - 150, track.end);

    ASSERT_EQ(engine().StopNav(), 0u);
    ASSERT_TRUE(WaitFor([&] { return engine().m_ActiveFormat.load() == 0; }));
    // The navigator is gone: no location is left to give.
    vcd::tagNAV_VCD_LOCATION gone{};
    EXPECT_EQ(VcdAppGetLocation(&gone, sizeof gone), -1);
    vcd::tagNAV_VCD_LOCATION saved = record;
    const u64 startedAt = OS_GetTicks64();
    ASSERT_TRUE(Start(MEDIA_FORMAT_VCD, &saved));
    // The disc time is searched to its whole second; the sequence plays on to its end.
    const u32 resumeAt = frames / 75 * 75 - 150;
    const Play resumed{0, resumeAt, track.end, 5, 1, 0};
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<Play> plays = Plays();
        return std::find(plays.begin(), plays.end(), resumed) != plays.end();
    })) << ::testing::PrintToString(Plays());
    EXPECT_LE(OS_GetTicks64() - startedAt, 1000000u) << "the resume took more than a second";
    EXPECT_TRUE(WaitFor([&] { return CurrentLid() == lid && vcd::g_track.load() == 3; }));
    EXPECT_EQ(Plays().back(), resumed);

    // The resumed list is the current one: its end takes its own next link,
    // the end list, and nothing else plays.
    const std::optional<u32> next = disc.lids.at(lid).next;
    ASSERT_TRUE(next.has_value());
    ASSERT_EQ(disc.lids.at(*next).type, "end");
    const size_t plays = Plays().size();
    ASSERT_TRUE(WaitForEvent({USR_EVENT_STOPPED, 2, 0}, 0, 30000)) << ::testing::PrintToString(Events());
    EXPECT_EQ(Plays().size(), plays) << ::testing::PrintToString(Plays());
}

}  // namespace
}  // namespace vcdscen
