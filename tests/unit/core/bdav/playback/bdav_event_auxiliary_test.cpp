#include <gtest/gtest.h>

#include <optional>

#include "bdav_event_fixture.h"

namespace bdavevttest {
namespace {

using bdavpls::PlayItem;
using bdavtest::ProgramsClip;

constexpr unsigned int kSecond = 45000;

class BdavEventAuxiliary : public EventTest {
protected:
    // The main clip of one program (audio 0x1100) over 199 steps; the first
    // auxiliary clip plays at media [20, 40) steps; a second one, when
    // given, begins `gap` ticks after the first ends.
    void WithSubPath(std::optional<unsigned int> gap) {
        for (unsigned n = 1; n <= 3; ++n) WriteClip(0, n, ProgramsClip({0}));
        bdavpls::Playlist p;
        p.items = {PlayItem{"00001", "M2TS", 1, 0, 0, 199 * kStep}};
        std::vector<bdavpls::SubPlayItem> subs{{"00002", "M2TS", 0, 20 * kStep, 0, 20 * kStep}};
        if (gap) subs.push_back({"00003", "M2TS", 0, 10 * kStep, 0, 40 * kStep + *gap});
        Load(p, subs);
        ASSERT_EQ(AuxClip(0).GetMediaBegin(), 20 * kStep);
        bdavcalls::Clear();
    }
    unsigned int BeginOf(BDAVAuxAudioClip& clip) { return clip.ClipPointToMediaTime(clip.GetBegin()); }
    std::vector<bdavcalls::Call> AudioAdds() {
        Settle();
        return bdavcalls::Named("AddAudio");
    }
    // How often a posted idle event has run: each flushes input 1.
    std::size_t IdlesRun() {
        Settle();
        std::size_t n = 0;
        for (const bdavcalls::Call& c : bdavhost::Calls()) n += c.name == "Flush" && c.args == std::vector<u64>{1} ? 1 : 0;
        return n;
    }
};

TEST_F(BdavEventAuxiliary, AnIdleOfTheAuxiliaryInputWaitsForItsBeginTime) {
    WithSubPath(std::nullopt);
    EXPECT_EQ(Idle(AuxClip(0), 1), 0u);
    const unsigned int due = BeginOf(AuxClip(0));
    EXPECT_EQ(Events().GetWaitingForTime(due - 1, 1), nullptr);
    EXPECT_NE(Events().GetWaitingForTime(due, 1), nullptr);
    Position(&Clip(0), 19 * kStep);
    EXPECT_EQ(IdlesRun(), 0u);
    EXPECT_EQ(manager_->flag.value, -1) << "not released yet";
    // The position reaches the begin: released to run on the messenger
    // task (flush, select, resume input 1), the main audio counted out.
    Position(&Clip(0), 20 * kStep);
    EXPECT_EQ(Events().GetWaitingForTime(kNone, 1), nullptr);
    EXPECT_EQ(manager_->flag.value, 1);
    EXPECT_EQ(IdlesRun(), 1u);
    // Later positions find nothing parked.
    Position(&Clip(0), 30 * kStep);
    EXPECT_EQ(IdlesRun(), 1u);
}

TEST_F(BdavEventAuxiliary, IdleEventsOfOtherInputsAreTheFrameworks) {
    WithSubPath(std::nullopt);
    Clip(0).freshStart = 0;  // a continuation before its decode done
    EXPECT_EQ(Idle(Clip(0), 0), 0u);
    EXPECT_NE(Events().GetWaitingForDone(0), nullptr);
    EXPECT_EQ(Events().GetWaitingForTime(kNone, 0), nullptr);
    EXPECT_EQ(Events().GetWaitingForTime(kNone, 1), nullptr);
}

TEST_F(BdavEventAuxiliary, ASecondParkedIdleReleasesTheFirstAndAStopReleasesTheLast) {
    WithSubPath(kSecond / 2);
    EXPECT_EQ(Idle(AuxClip(0), 1), 0u);
    EXPECT_EQ(Idle(AuxClip(1), 1), 0u);
    EXPECT_TRUE(log_.contains("Idle event already waiting for its time on input 1: released"));
    EXPECT_EQ(Events().GetWaitingForTime(BeginOf(AuxClip(1)) - 1, 1), nullptr);
    Events().ReleaseWaitingEvents();
    Position(&Clip(0), 100 * kStep);
    EXPECT_EQ(IdlesRun(), 0u);
    EXPECT_EQ(manager_->flag.value, -1);
    // The leak check at the end sees both events gone.
}

TEST_F(BdavEventAuxiliary, TheAuxiliaryDecodeDoneGivesTheMainAudioBackUnlessTheNextClipFollowsWithinASecond) {
    const struct {
        const char* name;
        std::optional<unsigned int> gap;
        bool handBack;
    } cases[] = {{"next clip 0.5 s later", kSecond / 2, false},
                 {"next clip 1 s later", kSecond, false},
                 {"next clip 2 s later", 2 * kSecond, true},
                 {"no next clip", std::nullopt, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        WithSubPath(c.gap);
        if (c.gap) {
            ASSERT_EQ(Idle(AuxClip(1), 1), 0u);
        }
        manager_->flag.value = 1;
        EXPECT_EQ(DecodeDone(AuxClip(0), 1), 0u);
        EXPECT_EQ(manager_->flag.value, 0) << "the auxiliary audio has ended";
        EXPECT_EQ(Events().GetReceivedDone(1), 1);
        const auto adds = AudioAdds();
        if (c.handBack) {
            ASSERT_EQ(adds.size(), 1u);
            EXPECT_EQ(adds[0].args.at(0), 0x1100u) << "the main path's audio at the clip's end";
        } else {
            EXPECT_TRUE(adds.empty());
        }
        EXPECT_TRUE(Commands().empty()) << "no restart, no stop";
    }
}

// A playlist started since freed the clips the posted events name: when
// they run they touch neither the clips nor the engine.
TEST_F(BdavEventAuxiliary, EventsPostedBeforeTheirPlaylistWasUnloadedAreDroppedWhenTheyRun) {
    WithSubPath(std::nullopt);
    MediaClip* main = &Clip(0);
    MediaClip* auxiliary = &AuxClip(0);
    clips_->Unload();
    bdavhost::Reset();
    for (MediaEventPE* event : {static_cast<MediaEventPE*>(new MediaEventBOS(main, 0)),
                                static_cast<MediaEventPE*>(new BDAVEventIDLE(auxiliary, 1)),
                                static_cast<MediaEventPE*>(new BDAVEventDecodeDone(main, 0)),
                                static_cast<MediaEventPE*>(new BDAVEventDecodeDone(auxiliary, 1))}) {
        event->AddReference();
        EXPECT_TRUE(event->Post());
        event->DropReference();
    }
    EXPECT_TRUE(Commands().empty()) << "no stop, no restart";
    EXPECT_TRUE(bdavhost::Calls().empty()) << "no flush, resume or stream choice";
    EXPECT_TRUE(bdavcalls::Plays().empty()) << "no next clip queued";
    EXPECT_EQ(log_.count("Event of a clip no longer loaded: dropped"), 4u);
}

TEST_F(BdavEventAuxiliary, WithoutTheStateManagerTheAuxiliaryEventsAreNotHandedOn) {
    WithSubPath(std::nullopt);
    manager_->hasFlag = false;
    EXPECT_EQ(DecodeDone(AuxClip(0), 1), 0x80000001u);
    EXPECT_TRUE(log_.contains("Failed to get state manager"));
    EXPECT_EQ(Events().GetReceivedDone(1), 0);
    // A released idle still goes on; only the flag cannot be set.
    EXPECT_EQ(Idle(AuxClip(0), 1), 0u);
    Position(&Clip(0), 25 * kStep);
    EXPECT_EQ(IdlesRun(), 1u);
    EXPECT_EQ(manager_->flag.value, -1);
}

class BdavEventLastClip : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        WriteClip(0, 1, ProgramsClip({0, 100}));
        bdavpls::Playlist p;
        p.items = {PlayItem{"00001", "M2TS", 1, 0, 0, 199 * kStep}};
        Load(p);
    }
};

TEST_F(BdavEventLastClip, TheLastDecodeDoneGoesOnAtTheNextProgramSequence) {
    const struct {
        const char* name;
        unsigned int point;
        unsigned int lastPlayStart;  // where the clip's last play began
        int reverse;
        Sent expected;
    } cases[] = {{"in the first program", 50 * kStep, 0, 0, {kGoToTime, 100 * kStep}},
                 {"in the last program", 150 * kStep, 0, 0, {kStop, 0}},
                 {"backward", 50 * kStep, 0, 1, {kGoToTime, 0}},
                 // The restart to the next program presented nothing: the
                 // position never reached its start. Another would repeat it.
                 {"after a restart that presented nothing", 50 * kStep, 100 * kStep, 0, {kStop, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        State().SetCurrentClip(0);
        State().SetCurrentClipPoint(c.point);
        Clip(0).start = c.lastPlayStart;
        Clip(0).reverse = c.reverse;
        EXPECT_EQ(DecodeDone(Clip(0), 0), 0u);
        EXPECT_EQ(Commands(), (std::vector<Sent>{c.expected}));
        EXPECT_EQ(log_.contains("does not move playback on"), c.lastPlayStart != 0);
    }
}

class BdavEventProgramOutOfReach : public EventTest {
protected:
    // A second clock that starts behind the first: the second program's
    // first entry point (step 90 of its clock, packet 10000) lies before
    // positions late in the first program.
    static bdavclpi::Clip ClockBehindClip() {
        std::vector<bdavclpi::Entry> second;
        for (unsigned j = 0; j < 100; ++j) second.push_back({(90 + j) * kStep, (100 + j) * bdavtest::kPackets, 1});
        bdavclpi::Clip c = bdavtest::ClipOf(
            0, 100 * kStep,
            {bdavtest::ProgramOf(0, {bdavtest::Video(0x1011)}),
             bdavtest::ProgramOf(100 * bdavtest::kPackets, {bdavtest::Video(0x1012)})},
            {bdavtest::EntriesOf(0x1011, 0, 100), {0x1012, 1, bdavclpi::Grouped(second)}},
            200 * bdavtest::kPackets);
        c.atcs = {bdavclpi::Atc{0, 0,
                                {bdavclpi::Stc{0x1011, 0, 0, 100 * kStep},
                                 bdavclpi::Stc{0x1012, 100 * bdavtest::kPackets, 90 * kStep, 190 * kStep}}}};
        return c;
    }
};

// The last decode done outside the last program, where a restart at the
// next program could not move playback on: behind the position (it would
// play the end of the first program again, and again), or, for a next
// program without video, one second on and past the item's end (nothing
// there to play). The clip ends instead.
TEST_F(BdavEventProgramOutOfReach, ANextProgramPlaybackCannotMoveOnToEndsTheClip) {
    const bdavclpi::Clip radioAfter = bdavtest::ClipOf(
        0, 200 * kStep,
        {bdavtest::ProgramOf(0, {bdavtest::Video(0x1011)}),
         bdavtest::ProgramOf(100 * bdavtest::kPackets, {bdavtest::Audio(0x1100)})},
        {bdavtest::EntriesOf(0x1011, 0, 100)}, 200 * bdavtest::kPackets);
    const struct {
        const char* name;
        bdavclpi::Clip clip;
        unsigned int out, point, next;
    } cases[] = {{"behind the position", ClockBehindClip(), 189 * kStep, 95 * kStep, 90 * kStep},
                 {"past the item's end", radioAfter, 90 * kStep, 89 * kStep + 100, 89 * kStep + 100 + 45045}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        WriteClip(0, 1, c.clip);
        bdavpls::Playlist p;
        p.items = {PlayItem{"00001", "M2TS", 1, 0, 0, c.out}};
        Load(p);
        State().SetCurrentClip(0);
        State().SetCurrentClipPoint(c.point);
        ASSERT_EQ(Clip(0).IsLastProgramSequence(c.point), 0);
        ASSERT_EQ(Clip(0).GetStartTimeOfNextProgramSequence(c.point), c.next);
        EXPECT_EQ(DecodeDone(Clip(0), 0), 0u);
        EXPECT_EQ(Commands(), (std::vector<Sent>{{kStop, 0}}));
        EXPECT_EQ(log_.count("does not move playback on"), 1u);
        log_.clear();
    }
}

}  // namespace
}  // namespace bdavevttest
