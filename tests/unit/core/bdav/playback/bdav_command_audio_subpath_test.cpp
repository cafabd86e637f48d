// The auxiliary audio sub path beside the main path, on a playlist of the
// tests' own: one main clip of 10 s with video and audio, and a sub play item
// of 3 s that begins 2 s into it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bdav_manager_fixture.h"
#include "bdav_trick_refusals.h"
#include "fixtures/db_fixture.h"

namespace {

using bdavcalls::Call;
using bdavcalls::Play;
using bdavpls::PlayItem;
using bdavpls::SubPlayItem;

// Neither clip starts at 0, and their starts differ, so a media time, a main clip point and a sub
// clip point for the same moment are three different numbers. Media time 0 is main clip point
// 0x10000.
constexpr u32 kIn = 0x10000;
// One second of the 45 kHz clock in which the playlist's times are counted.
constexpr u32 kSecond = 45000;
constexpr u32 kSubIn = 0x1000;
constexpr u32 kSubBegins = 2 * kSecond;  // media time
// The sub path covers media time 90000 to 225000, that is 2 s to 5 s. Tests that want to be past
// it start or present at 6 s.
constexpr u32 kSubLength = 3 * kSecond;
constexpr u64 kMainAudio = 0x1100;
constexpr u64 kMainInput = 0;
constexpr u32 kPlaylistWithTimeUnits = 2;

class BdavAudioSubpath : public bdavmgrtest::TrickRefusalTest {
protected:
    void SetUp() override {
        bdavmgrtest::ManagerTest::SetUp();
        std::vector<bdavclpi::Entry> entries;
        // Ten entry points, one per kStep and 50 packets apart. The last is at packet 450, inside
        // the clip's 500 packets.
        for (u32 i = 0; i < 10; ++i) entries.push_back({kIn + i * bdavtest::kStep, i * 50, 1});
        const bdavclpi::Clip main =
            bdavtest::ClipOf(kIn, kIn + 10 * kSecond,
                             {bdavtest::ProgramOf(0, {bdavtest::Video(0x1011), bdavtest::Audio(0x1100)})},
                             {bdavclpi::EpStream{0x1011, 1, bdavclpi::Grouped(entries)}}, 500);
        root_.write("/mnt/cdrom/BDAV/CLIPINF/00001.clpi", bdavclpi::File(main));
    }

    // Starts the playlist (with the sub path unless `subs` is empty) at the media time.
    int Start(unsigned int time, bool withSub = true, u8 type = 1) {
        bdavpls::Playlist p;
        p.playListType = type;
        p.items = {PlayItem{"00001", "M2TS", 1, 0, kIn, kIn + 10 * kSecond}};
        std::vector<SubPlayItem> subs;
        // The last value ties the sub play item to a clip point of main item 0, not to a media
        // time: 0x10000 + 90000 = 155536.
        if (withSub)
            subs.push_back(SubPlayItem{"00002", "M2TS", kSubIn, kSubIn + kSubLength, 0, kIn + kSubBegins});
        const std::string name = withSub ? "00001.vpls" : "00001.rpls";
        p.isVirtual = withSub;
        p.subs = subs;
        // Written anew on each call, so a test may start several different playlists in turn.
        root_.write("/mnt/cdrom/BDAV/PLAYLIST/" + name, bdavpls::File(p));
        return Process(new BDAVStartPlaylistCommand(time, Playlist(0, name), 0));
    }
    // The stream numbers in the order the plays were requested: 0 is the main path, 1 the
    // auxiliary audio. The order is part of what the tests check.
    std::vector<u32> Streams() {
        std::vector<u32> out;
        for (const Play& p : bdavcalls::Plays()) out.push_back(p.stream);
        return out;
    }
    // Both the PID and the input must match, so that adding some other audio does not count as the
    // main audio's return.
    bool MainAudioAdded() {
        for (const Call& c : bdavcalls::Named("AddAudio"))
            if (c.args.at(0) == kMainAudio && c.args.at(1) == kMainInput) return true;
        return false;
    }
    // Places the presented position at a media time of the main clip.
    void PresentAt(unsigned int mediaTime) {
        State().SetCurrentClip(0);
        // Clip points count from the clip's IN time: a media time of 90000 becomes 155536.
        State().SetCurrentClipPoint(kIn + mediaTime);
    }

    dbfix::DiscRoot root_;
};

TEST_F(BdavAudioSubpath, AStartBeforeTheSubPathPlaysItsClipFirstFromItsBeginWithoutTheMainAudio) {
    ASSERT_EQ(Start(0), 0);
    EXPECT_EQ(Streams(), (std::vector<u32>{1, 0})) << "the auxiliary clip before the main clip";
    const Play aux = bdavcalls::Plays().at(0);
    // The start lies 2 s before the sub path, so its clip is requested whole, from IN to OUT,
    // instead of being refused.
    EXPECT_EQ(aux.in, kSubIn);
    EXPECT_EQ(aux.out, kSubIn + kSubLength);
    EXPECT_EQ(aux.connection, 0u) << "a fresh start";
    EXPECT_EQ(aux.reverse, 0u);
    EXPECT_EQ(aux.trickLevel, 0u);
    EXPECT_EQ(State().GetAuxiliaryAudioRunning(), 1);
    // Input 1 alone is resumed from idle; the main input gets no such call.
    EXPECT_EQ(bdavhost::Named("ResumeFromIdle"), (std::vector<Call>{{"ResumeFromIdle", {1}}}));
    const std::vector<Call> engine = bdavcalls::Calls();
    ASSERT_FALSE(engine.empty());
    EXPECT_EQ(engine.at(0).name, "RemoveAudio") << "the main audio leaves first";
    EXPECT_FALSE(MainAudioAdded());
    EXPECT_EQ(manager_->GetSelectionState()->auxiliaryAudioRunning, true);
}

TEST_F(BdavAudioSubpath, AStartInsideTheSubPathPlaysItFromThatPoint) {
    ASSERT_EQ(Start(kSubBegins + kSecond), 0);
    ASSERT_EQ(Streams(), (std::vector<u32>{1, 0}));
    // The start at 3 s is 1 s into the sub path: 0x1000 + 45000 = 49096 in the auxiliary clip. The
    // main clip starts at its own point for the same moment, 0x10000 + 135000 = 200536.
    EXPECT_EQ(bdavcalls::Plays().at(0).in, kSubIn + kSecond);
    EXPECT_EQ(bdavcalls::Plays().at(1).in, kIn + kSubBegins + kSecond);
}

// The design's StartPlayback returned the auxiliary start's result: a start
// past the sub path failed the whole start although the main clip played.
TEST_F(BdavAudioSubpath, AFailedAuxiliaryStartLeavesTheMainPathPlayingWithItsAudio) {
    // 6 s is 1 s past the sub path's end, so no auxiliary clip is found there. The command still
    // returns 0 and the main audio has to be present, because nothing replaces it.
    ASSERT_EQ(Start(kSubBegins + kSubLength + kSecond), 0);
    EXPECT_EQ(Streams(), (std::vector<u32>{0}));
    EXPECT_TRUE(log_.contains("Failed to get clip"));
    EXPECT_TRUE(log_.contains("src/core/bdav/playback/bdav_command, "));
    EXPECT_TRUE(log_.contains("Failed to start the audio sub path"));
    EXPECT_EQ(State().GetAuxiliaryAudioRunning(), 0);
    EXPECT_TRUE(MainAudioAdded());
    EXPECT_EQ(State().GetPlaybackState(), MEDIA_PLAYBACK_PLAYING);
    EXPECT_EQ(Prohibited(), 0);
}

TEST_F(BdavAudioSubpath, WithoutSubPathOrWithItDisabledOnlyTheMainPathPlays) {
    for (bool withSub : {false, true}) {
        SCOPED_TRACE(withSub);
        ClearEvents();
        // The two passes switch the sub path off by different means: first the playlist has none
        // while the setting allows it, then it has one while the setting forbids it.
        State().SetAuxiliaryAudioEnabled(withSub ? 0 : 1);
        ASSERT_EQ(Start(0, withSub), 0);
        EXPECT_EQ(Streams(), (std::vector<u32>{0}));
        EXPECT_EQ(State().GetAuxiliaryAudioRunning(), 0);
        EXPECT_TRUE(MainAudioAdded());
    }
}

TEST_F(BdavAudioSubpath, PauseAndResumeLeaveItPlaying) {
    ASSERT_EQ(Start(0), 0);
    for (ZEBU_COMMAND code : {ZEBU_COMMAND_PAUSE_ON, ZEBU_COMMAND_PAUSE_OFF}) {
        SCOPED_TRACE(code);
        ClearEvents();
        ASSERT_EQ(Host(code), 0);
        EXPECT_TRUE(bdavcalls::Plays().empty()) << "changed in place";
        EXPECT_TRUE(bdavhost::Named("DRStopStream").empty());
        EXPECT_EQ(State().GetAuxiliaryAudioRunning(), 1);
    }
}

TEST_F(BdavAudioSubpath, BackwardAndTrickRatesStopItAndAJumpStartsItAgain) {
    ASSERT_EQ(Start(kSubBegins), 0);
    // Backward at normal speed and forward at four times normal speed each rule out the auxiliary
    // audio. On the second pass it is already stopped, yet both streams are stopped and flushed
    // again.
    for (unsigned int rate : {1000u, 4000u}) {
        const ZEBU_COMMAND code = rate == 1000 ? ZEBU_COMMAND_BWD_PLAY : ZEBU_COMMAND_FWD_PLAY;
        SCOPED_TRACE(rate);
        PresentAt(kSubBegins + kSecond);
        ClearEvents();
        ASSERT_EQ(Host(code, rate), 0);
        EXPECT_EQ(bdavhost::Named("DRStopStream"),
                  (std::vector<Call>{{"DRStopStream", {0}}, {"DRStopStream", {1}}}));
        EXPECT_EQ(bdavhost::Named("Flush"), (std::vector<Call>{{"Flush", {0}}, {"Flush", {1}}}));
        EXPECT_EQ(Streams(), (std::vector<u32>{0})) << "only the main path restarts";
        EXPECT_EQ(State().GetAuxiliaryAudioRunning(), 0);
    }
    ClearEvents();
    ASSERT_EQ(Host(ZEBU_COMMAND_GOTO_TIME, kSubBegins + kSecond), 0);
    EXPECT_EQ(Streams(), (std::vector<u32>{1, 0})) << "forward at normal speed again";
    EXPECT_EQ(State().GetAuxiliaryAudioRunning(), 1);
}

TEST_F(BdavAudioSubpath, TheSelectCommandSwitchesBetweenTheSubPathAndTheMainAudio) {
    ASSERT_EQ(Start(kSubBegins), 0);
    PresentAt(kSubBegins + kSecond);

    ClearEvents();
    ASSERT_EQ(Process(new BDAVSelectAudioSubpathCommand(0)), 0);
    // The whole list of host calls is compared, which proves that the main stream is neither
    // stopped nor flushed by the switch.
    EXPECT_EQ(bdavhost::Calls(), (std::vector<Call>{{"DRStopStream", {1}}, {"Flush", {1}}}));
    EXPECT_EQ(State().GetAuxiliaryAudioRunning(), 0);
    EXPECT_TRUE(MainAudioAdded()) << "the main audio back at the present time";
    EXPECT_TRUE(Statuses().empty()) << "no status event";

    ClearEvents();
    ASSERT_EQ(Process(new BDAVSelectAudioSubpathCommand(0)), 0);
    // Switching off twice repeats the stop and the flush, but the main audio is not added a second
    // time: that happens only when the auxiliary audio was running.
    EXPECT_EQ(bdavhost::Calls(), (std::vector<Call>{{"DRStopStream", {1}}, {"Flush", {1}}}));
    EXPECT_FALSE(MainAudioAdded()) << "it was not running";

    ClearEvents();
    ASSERT_EQ(Process(new BDAVSelectAudioSubpathCommand(1)), 0);
    ASSERT_EQ(Streams(), (std::vector<u32>{1}));
    // Joins at the presented position, 1 s into the sub path, and not at the clip's beginning; the
    // main path is not played again.
    EXPECT_EQ(bdavcalls::Plays().at(0).in, kSubIn + kSecond);
    EXPECT_EQ(State().GetAuxiliaryAudioRunning(), 1);

    ClearEvents();
    // The setting wins over the command. Asking for "on" then acts as "off", which succeeds and
    // brings the main audio back.
    State().SetAuxiliaryAudioEnabled(0);
    ASSERT_EQ(Process(new BDAVSelectAudioSubpathCommand(1)), 0) << "the user's choice forbids it: off";
    EXPECT_TRUE(bdavcalls::Plays().empty());
    EXPECT_EQ(State().GetAuxiliaryAudioRunning(), 0);
    EXPECT_TRUE(MainAudioAdded());
}

TEST_F(BdavAudioSubpath, SwitchingOnPastTheSubPathFails) {
    ASSERT_EQ(Start(0), 0);
    PresentAt(kSubBegins + kSubLength + kSecond);
    ClearEvents();
    // Unlike a playlist start at such a point, which goes on without the sub path, the explicit
    // command has nothing else to deliver and reports -6 and a prohibited event.
    EXPECT_EQ(Process(new BDAVSelectAudioSubpathCommand(1)), -6);
    EXPECT_EQ(Prohibited(), 1);
    EXPECT_TRUE(bdavcalls::Plays().empty());
}

// The sub path's start takes the main audio out before its clip plays; a
// clip that then will not play must not leave the playlist silent.
TEST_F(BdavAudioSubpath, ASwitchOnWhoseClipWillNotPlayGivesTheMainAudioBack) {
    ASSERT_EQ(Start(0), 0);
    ASSERT_EQ(Process(new BDAVSelectAudioSubpathCommand(0)), 0);
    PresentAt(kSubBegins + kSecond);
    ClearEvents();
    // Failing here, after the sub path was found and the main audio removed, exercises the way
    // back: one RemoveAudio, then the main audio added again and stream 1 stopped.
    bdavcalls::Fail("DRPlay");
    EXPECT_NE(Process(new BDAVSelectAudioSubpathCommand(1)), 0);
    EXPECT_EQ(Prohibited(), 1);
    EXPECT_EQ(bdavcalls::Named("RemoveAudio").size(), 1u);
    EXPECT_EQ(State().GetAuxiliaryAudioRunning(), 0);
    EXPECT_TRUE(MainAudioAdded());
    EXPECT_EQ(bdavhost::Named("DRStopStream"), (std::vector<Call>{{"DRStopStream", {1}}}));
}

TEST_F(BdavAudioSubpath, APlaylistOfTimeUnitsRefusesTrickRatesAndJumpsButPausesAndSlows) {
    ASSERT_EQ(Start(0, false, kPlaylistWithTimeUnits), 0);
    // The clip information from SetUp does hold entry points, so the answer 0 comes from the
    // playlist's type. It is asserted first because the refusals below rest on it.
    ASSERT_EQ(manager_->GetClipManager()->IsEPMapAvailable(), 0);
    ExpectTrickPlayRefused();
}

}  // namespace
