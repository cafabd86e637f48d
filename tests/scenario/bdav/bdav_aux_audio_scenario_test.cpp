// The auxiliary audio sub path of the edited playlist on the real reader and
// engine: its clip is asked for at the start on the second reader stream, its
// audio replaces the main audio only from its begin on the main path's time
// line, and the main audio is given back at its end.
#include "bdav_nav_rig.h"

namespace {

// 00002.vpls synchronises 01005 with 0.5 s of its first item (45 kHz).
constexpr unsigned int kAuxBegin = 22500;
constexpr _tagPE_ISTREAMCTRL_INPUT kAuxiliaryInput = PE_ISTREAMCTRL_INPUT_PG;

struct Sample {
    unsigned int time;
    bool parked;  // the sub path's idle event waits for its begin
    int auxRunning;
};

// Paced: the sub path's decoder presents on the same clock as the main path's.
class BdavAuxAudioPlays : public bdavnav::BdavNavRig {
protected:
    standin::decode::Pacing DecoderPacing() const override { return standin::decode::Pacing::Paced; }

    // The media time, whether the sub path's idle is parked and its running
    // flag, as a host polls them, each change once, until the end of playback.
    std::vector<Sample> SamplesToEnd() {
        std::vector<Sample> seen;
        MediaEventManager* events = manager_->GetEventManager();
        EXPECT_TRUE(WaitUntil(
            [&] {
                // The time last: it is no earlier than the changes read before it.
                const bool parked = events->GetWaitingForTime(~0u, kAuxiliaryInput) != nullptr;
                const int running = manager_->GetStateManager()->GetAuxiliaryAudioRunning();
                const Sample now{MediaTime(), parked, running};
                if (seen.empty() || seen.back().time != now.time || seen.back().parked != now.parked ||
                    seen.back().auxRunning != now.auxRunning)
                    seen.push_back(now);
                return listener_.completed.load() >= 1;
            },
            120000))
            << "the listener never heard the end of playback";
        return seen;
    }
};

TEST_F(BdavAuxAudioPlays, SubPathWaitsForItsBeginAndGivesTheMainAudioBackAtItsEnd) {
    ASSERT_EQ(StartPlaylist(0, "00002.vpls"), 0);
    const std::vector<Sample> samples = SamplesToEnd();

    // Asked for at the start, before the main clip, on the second stream.
    const std::vector<bdavplays::Play> all = bdavplays::All();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0].stream, 1u) << "the sub path starts first";
    EXPECT_EQ(all[0].clip, "01005");
    EXPECT_EQ(all[0].reverse, 0u);
    EXPECT_EQ(all[0].trickLevel, 0u);
    EXPECT_EQ(bdavplays::OnStream(1).size(), 1u);

    // Parked while the main path is before the begin, let go once there.
    const auto parked = std::ranges::find_if(samples, [](const Sample& s) { return s.parked; });
    ASSERT_NE(parked, samples.end()) << "the sub path's idle was never parked";
    for (const Sample& s : samples) {
        if (s.parked) {
            EXPECT_LT(s.time, kAuxBegin) << "still parked past the begin";
        }
    }
    const auto released = std::find_if(parked, samples.end(), [](const Sample& s) { return !s.parked; });
    ASSERT_NE(released, samples.end()) << "never let go";
    EXPECT_GE(released->time, kAuxBegin - 1502) << "let go more than a picture before its begin";
    EXPECT_LT(released->time, kAuxBegin + 4500) << "let go well after its begin";

    // The main audio is out while the sub path's plays, and back once its
    // clip is done: off for the rest of the playlist.
    EXPECT_NE(samples.front().auxRunning, 0);
    const auto off = std::ranges::find_if(samples, [](const Sample& s) { return s.auxRunning == 0; });
    ASSERT_NE(off, samples.end()) << "the main audio was never given back";
    EXPECT_GT(off->time, kAuxBegin);
    EXPECT_TRUE(std::none_of(off, samples.end(), [](const Sample& s) { return s.auxRunning != 0; }))
        << "the auxiliary audio ran a second time";
    EXPECT_TRUE(standin::decode::Decoder(1).audio_selected) << "the main audio is selected again";
}

TEST_F(BdavAuxAudioPlays, SubPathSwitchedOffBeforeTheStartLeavesTheMainAudio) {
    manager_->GetStateManager()->SetAuxiliaryAudioEnabled(0);
    ASSERT_EQ(StartPlaylist(0, "00002.vpls"), 0);
    const std::vector<Sample> samples = SamplesToEnd();
    EXPECT_TRUE(bdavplays::OnStream(1).empty()) << "the disabled sub path was asked for";
    EXPECT_TRUE(std::ranges::none_of(samples, [](const Sample& s) { return s.auxRunning != 0; }));
    EXPECT_EQ(bdavplays::OnStream(0).size(), 2u);
}

}  // namespace
