/*
 * Runs clips on playlists and clip information files that each test writes for itself, and checks
 * what reaches the reader. The fixture loads a playlist into a clip manager and publishes that
 * manager through the host, where a clip looks it up when it plays. Play requests end up in a
 * recorded list that the tests compare field by field, while refusals and fallbacks are checked
 * through return values and log text. The later tests add clip information with several programs
 * or two clocks, to check which stream table and which STC sequence a point selects.
 */
#include "core/bdav/playback/bdav_clip.h"

#include <gtest/gtest.h>

#include <vector>

#include "bdav_model_fixture.h"

namespace {

using bdavcalls::Play;
using bdavpls::PlayItem;

using bdavtest::kPackets;
using bdavtest::kStep;
using bdavtest::ProgramsClip;

class BdavClips : public bdavtest::ModelTest {
protected:
    // Sub play items make the playlist virtual even when the caller did not set the flag, because
    // the file name passed on must match the kind: "00001.vpls" with sub paths, "00001.rpls"
    // without. Clip information has to be written before this call, since loading the manager also
    // preloads it.
    void* Load(unsigned directory, bdavpls::Playlist p, const std::vector<bdavpls::SubPlayItem>& subs = {}) {
        const bool isVirtual = p.isVirtual || !subs.empty();
        playlist_ = LoadPlaylist(directory, isVirtual ? "00001.vpls" : "00001.rpls", p, subs);
        clips_->Load(playlist_, static_cast<u8>(directory));
        // The host only borrows this pointer; the manager stays owned by the fixture. Without it
        // Play fails with -6.
        host_.clipManager = &*clips_;
        return playlist_;
    }
    // The order matters: first the host loses its borrowed pointer, then the manager goes, and
    // only then is the playlist it was loaded from unloaded. The base class runs last. A test that
    // never called Load has a null playlist_ and skips the unload.
    void TearDown() override {
        host_.clipManager = nullptr;
        clips_.reset();  // its guard goes before the leak check
        if (playlist_) BDAVPlaylistDBUnload(playlist_);
        bdavtest::ModelTest::TearDown();
    }
    BDAVPrimaryClip* Clip(unsigned i) { return clips_->GetPrimaryClipPath()->GetClip(i); }

    // An optional, so that TearDown can destroy the manager at a chosen moment instead of with the
    // fixture object.
    std::optional<BDAVClipManager> clips_{std::in_place};
    void* playlist_ = nullptr;
};

TEST_F(BdavClips, MediaTimeAndClipPointsAreOffsetsWithinTheClip) {
    tagBDAV_PLS_PLAYITEM item{};
    item.IN_time = 900;
    item.OUT_time = 940;
    item.connection_condition = 1;
    // Media times 10 to 50 lie over clip points 900 to 940, so the two differ by 890: 10 gives 900
    // and 50 gives 940. Both ends belong to the clip.
    BDAVPrimaryClip clip(0, nullptr, &item, 0, 10, 50);
    EXPECT_EQ(clip.MediaTimeToClipPoint(10), 900u);
    EXPECT_EQ(clip.MediaTimeToClipPoint(50), 940u);
    // One tick past the end yields 0 and a log line; 0 is the failure result in both directions.
    EXPECT_EQ(clip.MediaTimeToClipPoint(51), 0u);
    EXPECT_TRUE(log_.contains("src/core/bdav/playback/bdav_clip, "));
    EXPECT_TRUE(log_.contains(": Playlist time outside of this clip"));
    EXPECT_EQ(clip.ClipPointToMediaTime(940), 50u);
    EXPECT_EQ(clip.ClipPointToMediaTime(900), 10u);
    EXPECT_EQ(clip.ClipPointToMediaTime(941), 0u);
    EXPECT_EQ(clip.ClipPointToMediaTime(899), 0u);
    // Every read of the media time asks before the first picture of a play:
    // the line once per play request.
    EXPECT_EQ(log_.count("PTS outside of this clip"), 1u);
    (void)clip.Play(900, 940, 1, 0, 0);
    // 941 and 899 were both refused above but logged a single line. The Play call in between lets
    // the line appear again, so this third refused point brings the count to 2.
    EXPECT_EQ(clip.ClipPointToMediaTime(941), 0u);
    EXPECT_EQ(log_.count("PTS outside of this clip"), 2u);
}

TEST_F(BdavClips, APlayOutsideTheClipIsRefusedAndChangesNothing) {
    bdavpls::Playlist p;
    p.items = {PlayItem{"00001", "M2TS", 1, 0, 1000, 5000}};
    Load(0, p);
    BDAVPrimaryClip* clip = Clip(0);
    // Each request misses the item's range 1000 to 5000 by one tick, once at the end and once at
    // the start, so both limits are pinned exactly.
    EXPECT_EQ(clip->Play(1000, 5001, 1, 0, 0), -6);
    EXPECT_EQ(clip->Play(999, 5000, 1, 0, 0), -6);
    EXPECT_EQ(log_.count("Invalid start/stop time"), 2u);
    // The range is checked before anything is stored: start and end still hold their initial 0,
    // the reader got no request and the host no reset.
    EXPECT_EQ(clip->start, 0u);
    EXPECT_EQ(clip->end, 0u);
    EXPECT_TRUE(bdavcalls::Plays().empty());
    EXPECT_EQ(host_.resets, 0);

    // The exact limits are accepted. The last three arguments are fresh start, reverse and trick
    // level, which the clip keeps in its members as the checks below read them.
    EXPECT_EQ(clip->Play(1000, 5000, 0, 1, 2), 0);
    EXPECT_EQ(clip->start, 1000u);
    EXPECT_EQ(clip->end, 5000u);
    EXPECT_EQ(clip->reverse, 1);
    EXPECT_EQ(clip->trickLevel, 2);
    EXPECT_EQ(clip->freshStart, 0);
    EXPECT_EQ(host_.resets, 1) << "the position tracking starts over";
    ASSERT_EQ(bdavcalls::Plays().size(), 1u);
    EXPECT_EQ(bdavcalls::Plays()[0].context, clip) << "the clip is the play context";
}

// One play and the record it must produce. The context in the table is null because the clip
// objects exist only after the playlist is loaded; the loop fills it in.
struct RecordCase {
    unsigned clip;
    int freshStart;
    Play expected;
    bool seamless;
};

TEST_F(BdavClips, PlayRecordsCarryConnectionsAndBridgesAroundCondition3) {
    bdavpls::Playlist p;
    p.isVirtual = true;
    // The numbers in each item are the connection condition, the STC id and the in and out times.
    // Only the second item has condition 3 and names a bridge clip, "00009".
    p.items = {PlayItem{"00001", "M2TS", 1, 0, 100, 900},
               PlayItem{"00002", "M2TS", 3, 1, 200, 800, "00009", "M2TS"},
               PlayItem{"00003", "M2TS", 4, 0, 300, 700}, PlayItem{"00004", "M2TS", 5, 2, 400, 600},
               PlayItem{"00005", "M2TS", 7, 0, 500, 550}};
    Load(1, p);
    // The second field is the connection: 0 for a fresh start, whatever the item says, otherwise
    // the item's condition, with 7 turned into 9. The bridge name appears in two clips' records:
    // in that of the clip before the condition 3 item, with the flags 1 and 0, and in that of the
    // item itself, with 0 and 1. Clip 0 carries it on a fresh start too. Conditions 5 and 7 count
    // as seamless here, 1, 3 and 4 do not.
    const RecordCase cases[] = {
        {0, 1, {0, 0, 1, "00001", 100, 900, 0, 1, 0, "00009", 0, 0, nullptr}, false},
        {0, 0, {0, 1, 1, "00001", 100, 900, 0, 1, 0, "00009", 0, 0, nullptr}, false},
        {1, 0, {0, 3, 1, "00002", 200, 800, 1, 0, 1, "00009", 0, 0, nullptr}, false},
        {2, 0, {0, 4, 1, "00003", 300, 700, 0, 0, 0, "", 0, 0, nullptr}, false},
        {3, 1, {0, 0, 1, "00004", 400, 600, 2, 0, 0, "", 0, 0, nullptr}, true},
        {3, 0, {0, 5, 1, "00004", 400, 600, 2, 0, 0, "", 0, 0, nullptr}, true},
        {4, 0, {0, 9, 1, "00005", 500, 550, 0, 0, 0, "", 0, 0, nullptr}, true},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "clip " << c.clip << " fresh " << c.freshStart);
        // Empties the list so that the single record checked below belongs to this case.
        bdavcalls::Clear();
        BDAVPrimaryClip* clip = Clip(c.clip);
        ASSERT_EQ(clip->Play(clip->GetBegin(), clip->GetEnd(), c.freshStart, 0, 0), 0);
        Play expected = c.expected;
        expected.context = clip;
        ASSERT_EQ(bdavcalls::Plays().size(), 1u);
        EXPECT_EQ(bdavcalls::Plays()[0], expected);
        EXPECT_EQ(clip->IsSeamless(), c.seamless);
    }
    EXPECT_TRUE(log_.contains("Invalid connection"));
    // The clip reports the same replaced value, 9 for the stored 7, that its play record carried.
    EXPECT_EQ(Clip(4)->GetConnectionType(), 9u);
}

TEST_F(BdavClips, ReverseAndTrickLevelReachTheRecord) {
    bdavpls::Playlist p;
    p.items = {PlayItem{"00001", "M2TS", 1, 0, 100, 900}};
    Load(0, p);
    // The play stops at 500 although the item runs to 900, so the record must show the requested
    // end and not the item's.
    ASSERT_EQ(Clip(0)->Play(100, 500, 1, 1, 3), 0);
    const Play play = bdavcalls::Plays().at(0);
    EXPECT_EQ(play.reverse, 1u);
    EXPECT_EQ(play.trickLevel, 3u);
    EXPECT_EQ(play.directory, 0u);
    EXPECT_EQ(play.out, 500u);
}

TEST_F(BdavClips, ReaderAndManagerFailuresFailThePlay) {
    bdavpls::Playlist p;
    p.items = {PlayItem{"00001", "M2TS", 1, 0, 100, 900}};
    Load(0, p);
    // The reader's own error code does not get through: Play turns it into -6.
    bdavcalls::Fail("DRPlay", 0xFFFFFFFFu);
    EXPECT_EQ(Clip(0)->Play(100, 900, 1, 0, 0), -6);
    EXPECT_TRUE(log_.contains("DRPlay failed"));
    bdavcalls::Clear();
    // Without a manager the play parameters cannot be put together, so the play ends before the
    // reader is asked. The list was cleared just above, which makes the final empty check speak
    // for this play alone.
    host_.clipManager = nullptr;
    EXPECT_EQ(Clip(0)->Play(100, 900, 1, 0, 0), -6);
    EXPECT_TRUE(log_.contains("Failed to get clip manager"));
    EXPECT_TRUE(log_.contains("Failed to get DR params"));
    EXPECT_TRUE(bdavcalls::Plays().empty());
}

TEST_F(BdavClips, SubPathClipsPlayOnStreamOneWithoutBridges) {
    bdavpls::Playlist p;
    // The main item has condition 3 and a bridge on purpose: neither may show up in the record of
    // the sub path's clip.
    p.items = {PlayItem{"00001", "M2TS", 3, 0, 100, 900, "00009", "M2TS"}};
    const bdavpls::SubPlayItem sub{"00002", "M2TS", 1000, 3000, 0, 100, 1};
    Load(2, p, {sub});
    BDAVAuxAudioClip* aux = clips_->GetAudioSubpath()->GetClip(0);
    ASSERT_NE(aux, nullptr);
    for (int fresh : {0, 1}) {
        bdavcalls::Clear();
        ASSERT_EQ(aux->Play(1000, 3000, fresh, 0, 0), 0);
        // Stream 1 marks the auxiliary path and 2 is the directory given to Load. The connection
        // is 0 for a fresh start and 1 otherwise; the bridge flags stay 0 and the bridge name
        // empty.
        const Play expected{1, fresh ? 0u : 1u, 2, "00002", 1000, 3000, 1, 0, 0, "", 0, 0, aux};
        EXPECT_EQ(bdavcalls::Plays().at(0), expected) << "STC id: the second stored byte";
    }
    EXPECT_FALSE(aux->IsSeamless());
}

TEST_F(BdavClips, StreamsArraysFollowTheProgramSequencesOfTheWindow) {
    // The list gives the steps at which the programs begin, and a step spans kStep ticks and
    // kPackets packets. The third clip has programs at 0, 60 and 120.
    WriteClip(0, 1, ProgramsClip({0, 100}));
    WriteClip(0, 2, ProgramsClip({0, 100}));
    WriteClip(0, 3, ProgramsClip({0, 60, 120}));
    bdavpls::Playlist p;
    // The windows pick the programs. Steps 120 to 199 of the second clip touch only the program
    // that began at 100; steps 70 to 150 of the third touch those from 60 and 120, but not the one
    // from 0.
    p.items = {PlayItem{"00001", "M2TS", 1, 0, 0, 199 * kStep},
               PlayItem{"00002", "M2TS", 1, 0, 120 * kStep, 199 * kStep},
               PlayItem{"00003", "M2TS", 1, 0, 70 * kStep, 150 * kStep}};
    Load(0, p);
    const struct {
        unsigned clip;
        unsigned point;  // steps
        unsigned spnStart;
    } cases[] = {{0, 0, 0},
                 {0, 50, 0},
                 {0, 150, 100 * kPackets},
                 {1, 150, 100 * kPackets},
                 {2, 80, 60 * kPackets},
                 {2, 130, 120 * kPackets}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "clip " << c.clip << " at step " << c.point);
        BDAVStreamsArray* a = Clip(c.clip)->GetStreams(c.point * kStep);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->GetSPNStart(), c.spnStart);
        // The expected PID rises by one per program. For clip 2 at step 130 the array starts at
        // 120 * kPackets, which divided by 60 * kPackets is 2, so the PID is 0x1013.
        EXPECT_EQ(a->GetVideoPID(0), 0x1011u + c.spnStart / (c.clip == 2 ? 60 * kPackets : 100 * kPackets));
    }
    EXPECT_FALSE(log_.contains("Failed to find streams"));
    // Before the window's first program sequence: the first array, after the warning.
    BDAVStreamsArray* early = Clip(2)->GetStreams(10 * kStep);
    ASSERT_NE(early, nullptr);
    // Step 10 lies before the window's start at 70. The fallback is the first array of the window,
    // program 60, and not the clip's program 0, which would have held that step.
    EXPECT_EQ(early->GetSPNStart(), 60 * kPackets);
    EXPECT_TRUE(log_.contains("WARNING: Failed to find streams, trying first in list"));
}

TEST_F(BdavClips, ProgramSequenceQueriesOnATwoProgramClip) {
    WriteClip(0, 1, ProgramsClip({0, 100}));
    bdavpls::Playlist p;
    p.items = {PlayItem{"00001", "M2TS", 1, 0, 0, 199 * kStep}};
    Load(0, p);
    BDAVPrimaryClip* clip = Clip(0);
    EXPECT_EQ(clip->IsLastProgramSequence(0), 1) << "the very start counts as the last";
    EXPECT_EQ(clip->IsLastProgramSequence(50 * kStep), 0);
    EXPECT_EQ(clip->IsLastProgramSequence(150 * kStep), 1);
    EXPECT_EQ(clip->GetStartTimeOfNextProgramSequence(50 * kStep), 100 * kStep);
    // With no program after this one, the result is the asked time plus 45045 and a log line, not
    // an error value. A caller cannot tell the failure from the number alone.
    EXPECT_EQ(clip->GetStartTimeOfNextProgramSequence(150 * kStep), 150 * kStep + 45045);
    EXPECT_TRUE(log_.contains(
        "GetStartTimeOfNextProgramSequence: Failed for time=" + std::to_string(150 * kStep) + "."));
}

// The play item of the two-clock clip names the first STC sequence and ends
// in the second, between two entry points.
class BdavTwoClocks : public BdavClips {
protected:
    static constexpr u32 kChangePacket = bdavtest::kSecondClockPacket;
    static constexpr u32 kOut = 199 * kStep + 500;

    // The clip information must be on disc before Load, because the manager reads it while
    // loading.
    void SetUp() override {
        BdavClips::SetUp();
        WriteClip(0, 1, bdavtest::TwoClocksClip());
        bdavpls::Playlist p;
        p.items = {PlayItem{"00001", "M2TS", 1, 0, 0, kOut}};
        Load(0, p);
    }
    // The reader's window for a play record, as its own accessor sets it.
    static std::pair<u32, u32> ReaderWindow(const Play& play) {
        // Loads the clip information afresh and applies the recorded STC id with the recorded
        // times. An id of the wrong clock would place the times in the wrong sequence, which the
        // caller notices as a window whose start lies behind its end.
        BDAV_ClpInfo reader;
        EXPECT_EQ(reader.Load(0, 1), 0);
        EXPECT_EQ(reader.SetInOut(static_cast<u8>(play.stc), play.in, play.out), 0);
        return {reader.GetSPNStart(), reader.GetSPNEnd()};
    }
};

TEST_F(BdavTwoClocks, EachPlayNamesTheSTCSequenceItIsReadFrom) {
    // The play item names STC sequence 0, yet a play that is read from the second clock must say
    // 1. Forward, the start decides; backward, the end does, since reading begins there: 0 to 150
    // steps backward gives 1, while 0 to 50 gives 0.
    const struct {
        const char* name;
        unsigned int start, end;
        int reverse;
        u32 stc;
    } cases[] = {{"the item's start", 0, kOut, 0, 0},
                 {"inside the first", 50 * kStep, kOut, 0, 0},
                 {"the second program's first entry point", 100 * kStep, kOut, 0, 1},
                 {"inside the second", 150 * kStep, kOut, 0, 1},
                 {"backward from inside the first", 0, 50 * kStep, 1, 0},
                 {"backward from inside the second", 0, 150 * kStep, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bdavcalls::Clear();
        ASSERT_EQ(Clip(0)->Play(c.start, c.end, 1, c.reverse, 0), 0);
        ASSERT_EQ(bdavcalls::Plays().size(), 1u);
        const Play play = bdavcalls::Plays()[0];
        EXPECT_EQ(play.stc, c.stc);
        const auto [first, last] = ReaderWindow(play);
        EXPECT_LE(first, last) << "the reader's window is inverted";
    }
    // At the change the reader starts with the second program's packets.
    bdavcalls::Clear();
    ASSERT_EQ(Clip(0)->Play(100 * kStep, kOut, 1, 0, 0), 0);
    EXPECT_EQ(ReaderWindow(bdavcalls::Plays().at(0)).first, 100 * kPackets);
}

TEST_F(BdavTwoClocks, BothProgramsAreFoundAtPointsOfEitherClock) {
    BDAVPrimaryClip* clip = Clip(0);
    // Step 100 already belongs to the second program, so its start is inclusive. The PIDs 0x1011
    // and 0x1012 tell the programs apart whichever clock the point is on.
    const struct {
        unsigned int point;
        u32 pid;
        u32 spnStart;
    } cases[] = {{0, 0x1011, 0}, {50 * kStep, 0x1011, 0}, {100 * kStep, 0x1012, kChangePacket},
                 {150 * kStep, 0x1012, kChangePacket}, {199 * kStep, 0x1012, kChangePacket}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.point);
        BDAVStreamsArray* a = clip->GetStreams(c.point);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->GetVideoPID(0), c.pid);
        EXPECT_EQ(a->GetSPNStart(), c.spnStart);
    }
    EXPECT_EQ(clip->IsLastProgramSequence(50 * kStep), 0);
    EXPECT_EQ(clip->IsLastProgramSequence(150 * kStep), 1);
    // The next program runs on the other clock, and its start is still found as a plain clip
    // point.
    EXPECT_EQ(clip->GetStartTimeOfNextProgramSequence(50 * kStep), 100 * kStep);
    EXPECT_FALSE(log_.contains("Failed to set in/out time"));
    EXPECT_FALSE(log_.contains("Failed to find streams"));
}

TEST_F(BdavClips, ASingleProgramClipHasNoNextProgram) {
    WriteClip(0, 1, ProgramsClip({0}));
    bdavpls::Playlist p;
    p.items = {PlayItem{"00001", "M2TS", 1, 0, 0, 199 * kStep}};
    Load(0, p);
    // With a single program each point lies in the last one, and asking for the next gives the
    // time plus 45045, as at the end of a clip with two programs.
    EXPECT_EQ(Clip(0)->IsLastProgramSequence(20 * kStep), 1);
    EXPECT_EQ(Clip(0)->GetStartTimeOfNextProgramSequence(20 * kStep), 20 * kStep + 45045);
    EXPECT_TRUE(log_.contains("Failed for time="));
}

TEST_F(BdavClips, AClipWithoutItsClipInformationStillPlays) {
    bdavpls::Playlist p;
    p.items = {PlayItem{"00001", "M2TS", 1, 0, 100, 900}};
    // No clip information was written here, so the preload fails but the loading goes on. Queries
    // then take their fallbacks, a null stream array and "last program", and a play still reaches
    // the reader because it does not depend on the stream tables.
    Load(0, p);
    EXPECT_TRUE(log_.contains("Failed to preload clip info"));
    EXPECT_TRUE(log_.contains("Failed to load clip info interface"));
    EXPECT_EQ(Clip(0)->GetStreams(100), nullptr);
    EXPECT_TRUE(log_.contains("Failed to set in/out time"));
    EXPECT_EQ(Clip(0)->IsLastProgramSequence(0), 1);
    EXPECT_EQ(Clip(0)->Play(100, 900, 1, 0, 0), 0);
    EXPECT_EQ(bdavcalls::Plays().size(), 1u);
}

TEST_F(BdavClips, ThumbnailClipsLeaveTheClipDatabaseToThePlaylist) {
    WriteClip(0, 1, ProgramsClip({0}));
    bdavpls::Playlist p;
    p.items = {PlayItem{"00001", "M2TS", 1, 0, 0, 199 * kStep}};
    Load(0, p);
    // Makes sure the clip information is in use before the thumbnail clips come and go in the
    // inner scope.
    ASSERT_NE(Clip(0)->GetStreams(0), nullptr);
    {
        BDAVThumbnailClip stored(0x1234, ZEBU_THUMBNAIL_MARK, 2);
        EXPECT_EQ(stored.GetContext(), 0x1234u);
        EXPECT_EQ(stored.GetRequestIndex(), 2);
        tagBDAV_PLS_PLAYLIST* list = nullptr;
        ASSERT_EQ(BDAVPlaylistDBGetPlaylist(playlist_, &list), 0);
        // The item number 0x10000 has 0 in its low 16 bits, which is the index expected below. The
        // last two arguments are the span to capture; they do not narrow the clip, whose end stays
        // that of the play item at step 199.
        BDAVThumbnailClip capture(0x99, ZEBU_THUMBNAIL_PLAYLIST, 1, &list->play_items[0], 0x10000, 0,
                                  50 * kStep, 50 * kStep + 3000);
        EXPECT_EQ(capture.index, 0u) << "the low 16 bits of the play item number";
        EXPECT_EQ(capture.path, nullptr);
        EXPECT_EQ(capture.LoadPrograms(), 0);
        EXPECT_EQ(capture.GetEnd(), 199 * kStep) << "the play item's range";
        ASSERT_NE(capture.GetStreams(50 * kStep), nullptr);
    }
    // Both thumbnail clips are destroyed by now. Had either taken the shared clip information down
    // with it, this load and the main clip's stream query would fail.
    BDAV_ClpInfo info;
    EXPECT_EQ(info.Load(0, 1), 0) << "the playing playlist's clip information is still loaded";
    BDAVStreamsArray* a = Clip(0)->GetStreams(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetVideoPID(0), 0x1011u);
    EXPECT_FALSE(log_.contains("Failed to preload clip info"));
}

}  // namespace
