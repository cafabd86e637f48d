// The BDAV commands on the writer's rec tree: what a started playlist sends
// to the reader, what the engine is told around it, and which commands a
// playlist without EP maps refuses.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "bdav_manager_fixture.h"
#include "core/media/media_event.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "unit/core/bdav/database/bdav_tree_expect.h"

namespace {

using bdav_layout::Record;
using bdavcalls::Call;
using bdavcalls::Play;

// These are the codes the manager's status events are expected to carry, compared in full with the
// other two values at 0.
constexpr u32 kStatusPlaying = 2;
constexpr u32 kStatusStopped = 3;
// A start sends the engine a Stop when it reports this state, and none when it reports 0.
constexpr i32 kEngineRunning = 3;

// Expected times, names and connections are mostly read from the tree's own listing, so the tests
// follow the data the writer made and not copied numbers.
class BdavCommandRec : public bdavmgrtest::ManagerTest {
protected:
    // `k` counts play items from 0; directory, playlist name and index together form the listing's
    // key, all as text.
    Record Item(unsigned directory, const std::string& playlist, unsigned k) {
        return disc_.listing().One("item", {std::to_string(directory), playlist, std::to_string(k)});
    }
    // The clip belongs to the loaded playlist. Once another one has been started, a pointer kept
    // from here may only be compared, not read.
    BDAVPrimaryClip* Clip(unsigned k) { return manager_->GetClipManager()->GetPrimaryClipPath()->GetClip(k); }

    bdavtree::TreeInDrive disc_{"rec"};
};

// Both directories hold a 00001.rpls whose first clip is 01001, so the directory field is what
// tells the two starts apart. The second turn starts over the playlist of the first, which is why
// the first engine call differs between them.
TEST_F(BdavCommandRec, AStartedPlaylistPlaysItsFirstClipFreshFromItsOwnDirectory) {
    ASSERT_TRUE(disc_.inserted());
    for (unsigned directory : {0u, 1u}) {
        SCOPED_TRACE(directory);
        ClearEvents();
        ASSERT_EQ(StartPlaylist(directory, "00001.rpls"), 0);
        const Record item = Item(directory, "00001.rpls", 0);
        const std::vector<Play> plays = bdavcalls::Plays();
        ASSERT_EQ(plays.size(), 1u) << "no sub path, one clip started";
        // The fields are positional: stream 0, connection 0 for a fresh start, then directory,
        // clip and times, no bridge on either side, forward, trick level 0. The last one is the
        // context the engine hands back in its events, which has to be the clip itself.
        const Play expected{0,
                            0,
                            directory,
                            "01001",
                            static_cast<u32>(item.U("in")),
                            static_cast<u32>(item.U("out")),
                            static_cast<u32>(item.U("stc")),
                            0,
                            0,
                            "",
                            0,
                            0,
                            Clip(0)};
        EXPECT_EQ(plays.at(0), expected);
        EXPECT_EQ(Statuses(), (std::vector<bdavmgrtest::Status>{{kStatusPlaying, 0, 0}}));
        EXPECT_EQ(State().GetPlaybackState(), MEDIA_PLAYBACK_PLAYING);
        const std::vector<std::string> names = bdavhost::Names();
        ASSERT_GE(names.size(), 2u);
        // Whatever played stops first: the engine, and from the second start
        // on the playlist the one before loaded.
        EXPECT_EQ(names.front(), directory == 0 ? "GetState" : "DRStopStream");
        // Resume has to come before Run, and both after all the set-up; the length check above
        // keeps `end() - 2` in range.
        EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()),
                  (std::vector<std::string>{"Resume", "Run"}));
        EXPECT_TRUE(bdavhost::Named("Stop").empty()) << "the engine was not running";
    }
}

// The choices are first set to values other than 0, so that finding 0 afterwards proves the start
// reset them.
TEST_F(BdavCommandRec, StartingWhileTheEngineRunsStopsItAndResetsTheStreamChoices) {
    ASSERT_TRUE(disc_.inserted());
    State().SetAudioStream(2);
    State().SetSubtitleStream(1);
    State().SetSubtitleDisplay(1);
    State().SetAuxiliaryAudioRunning(1);
    bdavhost::SetEngineState(kEngineRunning);
    ASSERT_EQ(StartPlaylist(0, "00001.rpls"), 0);
    EXPECT_EQ(bdavhost::Named("Stop"), (std::vector<Call>{{"Stop", {0}}}));
    EXPECT_EQ(State().GetAudioStream(), 0);
    EXPECT_EQ(State().GetSubtitleStream(), 0);
    EXPECT_EQ(State().GetSubtitleDisplay(), 0);
    EXPECT_EQ(State().GetAuxiliaryAudioRunning(), 0);
    EXPECT_EQ(bdavcalls::Plays().size(), 1u);
}

// A refused start shows in three ways: the result -6, one prohibited notice, and no play call sent
// to the reader.
TEST_F(BdavCommandRec, AStartThatCannotStopTheEngineIsRefusedUnrun) {
    ASSERT_TRUE(disc_.inserted());
    bdavhost::SetEngineState(kEngineRunning);
    bdavhost::Answer("Stop", -1);
    EXPECT_EQ(StartPlaylist(0, "00001.rpls"), -6);
    EXPECT_EQ(Prohibited(), 1);
    EXPECT_TRUE(bdavcalls::Plays().empty());
    EXPECT_TRUE(log_.contains("src/core/bdav/playback/bdav_command_playlist, "));
    EXPECT_TRUE(log_.contains("Failed to stop the PE"));
    EXPECT_EQ(State().GetPlaybackState(), MEDIA_PLAYBACK_STOPPED);
}

// This needs a playlist with an audio sub path, so that both inputs have something to stop and an
// idle event can be parked on input 1.
TEST_F(BdavCommandRec, StartingOverAPlaylistStopsItBeforeItsClipsGo) {
    ASSERT_TRUE(disc_.inserted());
    ASSERT_EQ(StartPlaylist(0, "00002.vpls"), 0);
    MediaClip* old = Clip(0);
    MediaClip* oldAuxiliary = manager_->GetClipManager()->GetAudioSubpath()->GetClip(0);
    ASSERT_NE(oldAuxiliary, nullptr);
    // The auxiliary clip's idle waits for its begin time, as it does on the engine.
    MediaEventManager* events = manager_->GetEventManager();
    tagPE_CONSUMER_EVENT_STREAM idle{oldAuxiliary, 1};
    ASSERT_EQ(events->NotifyPEEvent(PE_EVENT_BOS_HOLD, &idle), 0u);
    // 0xFFFFFFFF is the latest possible time, so a parked event is found whatever its clip's begin
    // time is.
    ASSERT_NE(events->GetWaitingForTime(0xFFFFFFFF, 1), nullptr);

    ClearEvents();
    bdavhost::SetEngineState(kEngineRunning);
    ASSERT_EQ(StartPlaylist(1, "00001.rpls"), 0);
    const std::vector<std::string> names = bdavhost::Names();
    // The first three calls are for input 0 and the next two for input 1. GetState then reports
    // the running engine, which brings the Stop, and the sub-picture is hidden last.
    const std::vector<std::string> stops{"DRStopStream", "Flush",    "ResumeFromIdle", "DRStopStream",
                                         "Flush",        "GetState", "Stop",           "HideSubPic"};
    ASSERT_GE(names.size(), stops.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + stops.size()), stops)
        << "both streams and the engine stop before the new playlist is set up";
    EXPECT_EQ(events->GetWaitingForTime(0xFFFFFFFF, 1), nullptr) << "the old playlist's idle event is released";

    // The engine may still report on the old clips: their records are
    // ignored, the pointers only compared (a read would be caught here).
    for (auto [context, input] : {std::pair{old, 0u}, std::pair{oldAuxiliary, 1u}}) {
        SCOPED_TRACE(input);
        tagPE_CONSUMER_EVENT_STREAM end{context, input};
        EXPECT_EQ(events->NotifyPEEvent(PE_EVENT_END_OF_STREAM, &end), 0u);
    }
    EXPECT_TRUE(log_.contains("Event of a clip no longer loaded: ignored"));
    // An end of stream taken for one of the new playlist's clips would have completed it; the
    // count of 0 shows that it was not.
    EXPECT_EQ(listener_.completed.load(), 0);
    EXPECT_EQ(bdavcalls::Plays().back().directory, 1u);
}

// Stopping the reader is the first step of replacing a playlist. When it fails, nothing has been
// unloaded yet, so the old clip pointer is still valid, and HideSubPic, which follows the stops,
// is not reached.
TEST_F(BdavCommandRec, AStartThatCannotStopThePlaylistBeforeIsRefusedAndKeepsIt) {
    ASSERT_TRUE(disc_.inserted());
    ASSERT_EQ(StartPlaylist(0, "00001.rpls"), 0);
    BDAVPrimaryClip* old = Clip(0);
    ClearEvents();
    bdavhost::Answer("DRStopStream", -1);
    EXPECT_EQ(StartPlaylist(1, "00001.rpls"), -6);
    EXPECT_EQ(Prohibited(), 1);
    EXPECT_TRUE(bdavcalls::Plays().empty());
    EXPECT_TRUE(log_.contains("Failed to stop the DR"));
    EXPECT_EQ(Clip(0), old) << "the playlist before stays loaded";
    EXPECT_TRUE(bdavhost::Named("HideSubPic").empty());
}

// The first clip goes out with connection 0 because it starts fresh; only the clip that continues
// it carries the connection and bridge given in the listing.
TEST_F(BdavCommandRec, AClipsStartAfterAStartedPlaylistFollowsTheListing) {
    ASSERT_TRUE(disc_.inserted());
    ASSERT_EQ(StartPlaylist(0, "00002.vpls"), 0);
    const Record first = Item(0, "00002.vpls", 0);
    ASSERT_FALSE(bdavcalls::Plays().empty());
    EXPECT_EQ(bdavcalls::Plays().back().clip, first.S("clip"));
    EXPECT_EQ(bdavcalls::Plays().back().in, first.U("in"));
    EXPECT_EQ(bdavcalls::Plays().back().connection, 0u) << "a fresh start";
    ClearEvents();
    // The second clip is played directly, standing in for the engine event that would queue it, so
    // the test depends on the clip's own choice of connection.
    ASSERT_EQ(Clip(1)->Play(Clip(1)->GetBegin(), Clip(1)->GetEnd(), 0, 0, 0), 0)
        << "the next clip's continuation";
    const Record second = Item(0, "00002.vpls", 1);
    EXPECT_EQ(bdavcalls::Plays().at(0).connection, second.U("cc"));
    EXPECT_EQ(bdavcalls::Plays().at(0).bridgeBeforeThis, 1u);
    EXPECT_EQ(bdavcalls::Plays().at(0).bridge, second.S("bridge"));
}

TEST_F(BdavCommandRec, APlaylistWithEpMapsTakesTrickRatesWithARestart) {
    ASSERT_TRUE(disc_.inserted());
    ASSERT_EQ(StartPlaylist(0, "00001.rpls"), 0);
    // The rate change relies on EP maps, so their presence is checked first; otherwise a refusal
    // would look like a fault in the command.
    ASSERT_NE(manager_->GetClipManager()->IsEPMapAvailable(), 0);
    ClearEvents();
    ASSERT_EQ(Host(ZEBU_COMMAND_FWD_PLAY, 4000), 0);
    ASSERT_EQ(bdavcalls::Plays().size(), 1u);
    // Only a level other than 0 is required, since the level chosen for a rate is not this test's
    // subject. The new play call itself is the restart.
    EXPECT_NE(bdavcalls::Plays().at(0).trickLevel, 0u);
    EXPECT_EQ(bdavhost::Named("DRStopStream"),
              (std::vector<Call>{{"DRStopStream", {0}}, {"DRStopStream", {1}}}));
}

TEST_F(BdavCommandRec, StopStopsBothStreamsThenTheEngine) {
    ASSERT_TRUE(disc_.inserted());
    ASSERT_EQ(StartPlaylist(0, "00001.rpls"), 0);
    ClearEvents();
    ASSERT_EQ(Host(ZEBU_COMMAND_STOP), 0);
    // The whole list is compared, so an extra or moved call fails the test. Unlike a start, the
    // stop command sends Stop without asking for the engine's state, and only input 0 gets
    // ResumeFromIdle.
    const std::vector<Call> expected{
        {"DRStopStream", {0}},
        {"Flush", {0}},
        {"ResumeFromIdle", {0}},
        {"DRStopStream", {1}},
        {"Flush", {1}},
        {"VideoPlaneVisible", {1, 0}},
        {"ConfigPlayRateParam", {1000, 0}},
        {"Resume", {}},
        {"Stop", {0}},
    };
    EXPECT_EQ(bdavhost::Calls(), expected);
    EXPECT_EQ(Statuses(), (std::vector<bdavmgrtest::Status>{{kStatusStopped, 0, 0}}));
    EXPECT_EQ(State().GetPlaybackState(), MEDIA_PLAYBACK_STOPPED);
}

TEST_F(BdavCommandRec, AFailedAuxiliaryStopIsTheStopsResultAndAFailedEngineStopOnlyALine) {
    ASSERT_TRUE(disc_.inserted());
    ASSERT_EQ(StartPlaylist(0, "00001.rpls"), 0);
    ClearEvents();
    bdavhost::Answer("Stop", -1);
    EXPECT_EQ(Host(ZEBU_COMMAND_STOP), 0) << "the engine's stop failing is logged only";
    EXPECT_TRUE(log_.contains("Failed to stop the PE"));
    // This start succeeds because an engine in state 0 is not sent a Stop, so the failing answer
    // set above does not matter here.
    ASSERT_EQ(StartPlaylist(0, "00001.rpls"), 0);
    ClearEvents();
    // Answers are kept by name, so this one applies to a flush of either input.
    bdavhost::Answer("Flush", -1);
    EXPECT_EQ(Host(ZEBU_COMMAND_STOP), -6);
    EXPECT_EQ(Prohibited(), 1);
    EXPECT_TRUE(log_.contains("Failed to flush the PE"));
}

// With 3 chapters, for example, the commands 1 to 3 reach playmarks 0 to 2, while 0 and 4 are
// refused.
TEST_F(BdavCommandRec, GoToChapterCountsFromOne) {
    ASSERT_TRUE(disc_.inserted());
    ASSERT_EQ(StartPlaylist(0, "00001.rpls"), 0);
    const unsigned int chapters = manager_->GetPlaymarkManager()->GetNumberOfPlaymarks();
    ASSERT_GE(chapters, 1u);
    ClearEvents();
    ASSERT_EQ(Host(ZEBU_COMMAND_GOTO_CHAPTER, 1), 0) << log_.text();
    ASSERT_EQ(bdavcalls::Plays().size(), 1u);
    EXPECT_EQ(bdavcalls::Plays().at(0).in, Item(0, "00001.rpls", 0).U("in")) << "chapter 1 is playmark 0";
    EXPECT_EQ(Statuses(), (std::vector<bdavmgrtest::Status>{{kStatusPlaying, 0, 0}}));
    // These are the nearest values outside the range on either side; 0 also checks that counting
    // from one does not wrap below the first playmark.
    for (unsigned int chapter : {0u, chapters + 1}) {
        SCOPED_TRACE(chapter);
        // Clearing on each turn keeps the prohibited count at 1 instead of adding up.
        ClearEvents();
        EXPECT_EQ(Host(ZEBU_COMMAND_GOTO_CHAPTER, chapter), -6) << "no such playmark";
        EXPECT_EQ(Prohibited(), 1);
        EXPECT_TRUE(bdavcalls::Plays().empty());
    }
}

}  // namespace
