// Stills on the PAL fixture discs (still time 5 s), played by the whole
// navigator on the virtual clock: a still without audio stands for the still
// time from its picture on, a pause keeps what is left of it and the pause's
// end gives it back, and a still off ends it at once; a still with audio
// reads its picture and its audio (from VR_STILL.VRO or VR_AUDIO.VRO, as the
// audio preference says) into the two inputs, starts when both are
// prefilled and is timed by its audio; temporarily erased stills are passed
// over unless erased cells play.
#include <gtest/gtest.h>

#include <algorithm>

#include "pe/pe_consumer_vrm/cPEConsumer_VRM.h"
#include "vrm_nav_rig.h"

namespace {

using vrmnav::EngineEvent;
using vrmnav::HostEvent;
namespace sd = standin::decode;

constexpr u64 kSecond = 1000000;  // OS ticks
constexpr u64 kStillTime = 5 * kSecond;
// From a still's end to the next picture: the still-off steps and the
// decoder's start of the next one, on the virtual clock.
constexpr u64 kHandOver = kSecond / 2;

class StillPlays : public vrmnav::VrmNavRig {
protected:
    StillPlays() { disc_ = "pal"; }

    // The OS time at which the presentation of the play in context `slot`
    // started on the main input, once it has (0 when it never did).
    u64 PictureOf(u32 slot, u32 msec = 30000) {
        u64 at = 0;
        (void)WaitFor(
            [&] {
                for (const EngineEvent& e : EngineEvents(PE_EVENT_PRES_START))
                    if (e.input == 0 && reinterpret_cast<uintptr_t>(e.context) == Context(slot)) {
                        at = OS_GetTicks64();
                        return true;
                    }
                return false;
            },
            msec);
        return at;
    }
    static u64 PlayTime() {
        tagVRM_PLAY_INFO info{};
        EXPECT_EQ(VRM_SMM_GetCurPlayInfo(&info), 0u);
        return info.ullTime;
    }
};

// Program 1 opens with still 1 (no audio) and goes on to still 2.
TEST_F(StillPlays, AStillWithoutAudioStandsForTheStillTime) {
    Send(VRM_MSG_PG_PLAY, 1);
    const u64 first = PictureOf(0);
    ASSERT_NE(first, 0u);
    ASSERT_EQ(Plays().front().playType, 1u) << "a still without audio";
    // Halfway, the play information counts the still time less the whole
    // seconds left (2.5 s left of 5: 3 s).
    OS_TaskDelayMsec(2500);
    EXPECT_EQ(PlayTime(), 3u * 90000);
    const u64 next = PictureOf(1);
    ASSERT_NE(next, 0u);
    EXPECT_GE(next - first, kStillTime);
    EXPECT_LE(next - first, kStillTime + kHandOver);
}

TEST_F(StillPlays, APauseKeepsWhatIsLeftOfTheStillAndItsEndGivesItBack) {
    Send(VRM_MSG_PG_PLAY, 1);
    const u64 first = PictureOf(0);
    ASSERT_NE(first, 0u);
    OS_TaskDelayMsec(2500);
    const size_t from = HostEvents().size();
    Send(VRM_MSG_PAUSE_ON);
    ASSERT_TRUE(WaitForState(VRM_SMM_STATE_PAUSE));
    // Paused far past the still time: nothing moves on, and the time
    // stands where the pause found it.
    OS_TaskDelayMsec(7000);
    EXPECT_EQ(PictureOf(1, 0), 0u);
    EXPECT_EQ(PlayTime(), 3u * 90000);
    Send(VRM_MSG_PAUSE_OFF);
    ASSERT_TRUE(WaitForState(VRM_SMM_STATE_PLAY));
    const u64 resumed = OS_GetTicks64();
    const u64 next = PictureOf(1);
    ASSERT_NE(next, 0u);
    // About two and a half seconds were left.
    EXPECT_GE(next - resumed, 2 * kSecond);
    EXPECT_LE(next - resumed, 3 * kSecond + kHandOver);
    EXPECT_EQ(NavigatorEvents(from), (std::vector<HostEvent>{{USR_EVENT_PAUSED, 0}, {USR_EVENT_PLAYING, 0}}));
}

TEST_F(StillPlays, StillOffMovesOnAtOnce) {
    Send(VRM_MSG_PG_PLAY, 1);
    const u64 first = PictureOf(0);
    ASSERT_NE(first, 0u);
    OS_TaskDelayMsec(1000);
    const u64 off = OS_GetTicks64();
    Send(VRM_MSG_STILL_OFF);
    const u64 next = PictureOf(1);
    ASSERT_NE(next, 0u);
    EXPECT_LE(next - off, kHandOver);
    // The still's five seconds count whole once it is left.
    EXPECT_GE(PlayTime(), 5u * 90000);
}

// Program 1: still 1 (no audio), still 2 (its own audio), then a movie
// cell: each kind of cell sets up its streams again before it plays.
TEST_F(StillPlays, StreamsAreSetUpAgainBetweenStillAndMovieCells) {
    // The engine's stream additions in order: a video or an audio stream,
    // and the input an audio stream goes to.
    const auto added = [] {
        std::vector<std::string> out;
        for (const navcalls::Call& c : navcalls::Calls()) {
            if (c.name == "PEiStreamCtrlDemuxAddVideoPS") out.push_back("video");
            if (c.name == "PEiStreamCtrlDemuxAddAudioPS")
                out.push_back("audio " + std::to_string(c.args.at(2)));
        }
        return out;
    };
    Send(VRM_MSG_PG_PLAY, 1);
    ASSERT_NE(PictureOf(0), 0u);
    ASSERT_TRUE(WaitFor([&] {
        const auto a = added();
        return std::find(a.begin(), a.end(), "audio 0") != a.end();
    }));
    // Still 1 has no audio; still 2's goes to the second input; the movie's
    // video again and its audio to the main input.
    EXPECT_EQ(added(), (std::vector<std::string>{"video", "video", "audio 1", "video", "audio 0"}));
}

// Whether the navigator's current play is still `number`.
bool Showing(u32 number) {
    tagVRM_PLAY_INFO info{};
    return VRM_SMM_GetCurPlayInfo(&info) == 0 && info.ulCellKind == VRM_SMM_VOB_STILL &&
           info.ucStreamNo == number;
}

// Still off on a still with audio (still 4, from bookmark 2) moves on to
// still 5 at once, its audio cut short.
TEST_F(StillPlays, StillOffOnAStillWithAudioMovesOnAtOnce) {
    Send(VRM_MSG_PG_BM_PLAY, 1, 2);
    ASSERT_NE(PictureOf(0), 0u);
    ASSERT_TRUE(Showing(4));
    const u64 off = OS_GetTicks64();
    Send(VRM_MSG_STILL_OFF);
    ASSERT_TRUE(WaitFor([] { return Showing(5); }));
    EXPECT_LE(OS_GetTicks64() - off, 2 * kSecond) << "still 4 has 3 s of audio";
}

// Program 1: still 1, still 2 with its own audio (2 s), the movie cell,
// then stills 3 (additional audio) and 4 (both). Still 2's audio was read
// once by the look-ahead and again once its stream was added: the flushed
// first read does not end it, so the movie starts only when that audio has
// played. The still cell after the movie begins at still 3 of its group,
// whose audio type (not the group's first still's) sets its streams up.
TEST_F(StillPlays, TheStillsAfterTheMovieCellBecomeCurrent) {
    Send(VRM_MSG_PG_PLAY, 1);
    ASSERT_TRUE(WaitFor([] { return Showing(2); }, 30000));
    const u64 still2 = OS_GetTicks64();
    ASSERT_TRUE(WaitFor(
        [] {
            tagVRM_PLAY_INFO info{};
            return VRM_SMM_GetCurPlayInfo(&info) == 0 && info.ulCellKind != VRM_SMM_VOB_STILL;
        },
        30000))
        << "the movie cell after still 2";
    EXPECT_GE(OS_GetTicks64() - still2, 2 * kSecond - kHandOver) << "still 2 has 2 s of audio";
    const auto presented = [&] {
        size_t n = 0;
        for (const EngineEvent& e : EngineEvents(PE_EVENT_PRES_START)) n += e.input == 0;
        return n;
    };
    const size_t atMovie = presented();
    for (const u32 number : {3u, 4u}) {
        SCOPED_TRACE("still " + std::to_string(number));
        ASSERT_TRUE(WaitFor([&] { return Showing(number); }, 30000));
    }
    // Both stills' pictures were presented after the movie's.
    EXPECT_TRUE(WaitFor([&] { return presented() >= atMovie + 2; }, 10000));
}

// Program 1 to its end with erased cells playing: after the movie, still 3
// (its additional audio, unit 1) and still 4 (its own audio) each stand as
// long as their audio, then still 5, temporarily erased and without audio,
// for the still time; the program then stops with the end of play. Still 3's
// audio is read by the look-ahead before its stream exists and again once it
// does: neither what was left of the first read nor the second read's begin
// may end a still before its audio has played.
TEST_F(StillPlays, ProgramOnePlaysToItsEndWithErasedCellsPlaying) {
    const u64 fields = layout_.fieldsPerSecond;
    const u64 still3Audio = layout_.units.at(0).fields * kSecond / fields;
    const u64 still4Audio = layout_.stills.at(3).audioFields * kSecond / fields;
    Send(VRM_MSG_PG_PLAY, 1);
    std::vector<u64> shown;
    for (const u32 number : {3u, 4u, 5u}) {
        SCOPED_TRACE("still " + std::to_string(number));
        ASSERT_TRUE(WaitFor([&] { return Showing(number); }, 60000));
        shown.push_back(OS_GetTicks64());
    }
    ASSERT_TRUE(WaitForState(VRM_SMM_STATE_STOP, 30000)) << "still 5 is the program's last";
    shown.push_back(OS_GetTicks64());
    const u64 least[] = {still3Audio, still4Audio, kStillTime};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("still " + std::to_string(i + 3));
        // An MP2 part ends on a whole frame, up to a frame short of its
        // stored fields.
        EXPECT_GE(shown[i + 1] - shown[i], least[i] - kHandOver);
        EXPECT_LE(shown[i + 1] - shown[i], least[i] + kHandOver);
    }
    const std::vector<HostEvent> events = NavigatorEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(std::count(events.begin(), events.end(), HostEvent{USR_EVENT_STOPPED, 0}), 1);
    tagVRM_RESUME_INFO resume{};
    ASSERT_EQ(VRM_SMM_GetResumeInfo(&resume), 0u);
    EXPECT_EQ(resume.ulEndFlag, 1u) << "played to the end";
}

// pal_erased with erased cells playing: four stills without audio back to
// back, each current for the still time.
class StillsBackToBack : public StillPlays {
protected:
    StillsBackToBack() { disc_ = "pal_erased"; }
};

TEST_F(StillsBackToBack, EachStandsItsTime) {
    Send(VRM_MSG_PG_PLAY, 1);
    std::vector<u64> shown;
    for (const dvdvr_layout::Still& still : layout_.stills) {
        SCOPED_TRACE("still " + std::to_string(still.number));
        ASSERT_TRUE(WaitFor([&] { return Showing(still.number); }, 30000));
        shown.push_back(OS_GetTicks64());
    }
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_GE(shown[i] - shown[i - 1], kStillTime - kHandOver) << "still " << i + 1;
        EXPECT_LE(shown[i] - shown[i - 1], kStillTime + kHandOver) << "still " << i + 1;
    }
    EXPECT_TRUE(WaitForState(VRM_SMM_STATE_STOP));
}

// Program 1's bookmark 2 is still 4, a still with its own audio (3 s) and
// additional audio (unit 2 of audio group 1, 2 s): the preference chooses.
struct StillAudio {
    const char* name;
    u32 preference;  // system parameter 15
    u64 playType;    // 2 its own audio, 3 additional audio
    const char* file;
    u64 seconds;
};
void PrintTo(const StillAudio& c, std::ostream* os) { *os << c.name; }

class StillAudioPlays : public StillPlays, public ::testing::WithParamInterface<StillAudio> {
protected:
    StillAudioPlays() { stillAudio_ = GetParam().preference; }
};

TEST_P(StillAudioPlays, BothInputsAreReadAndTheStillIsTimedByItsAudio) {
    const StillAudio& c = GetParam();
    const dvdvr_layout::Still& still = layout_.stills.at(3);
    const dvdvr_layout::Unit& unit = layout_.units.at(1);
    Send(VRM_MSG_PG_BM_PLAY, 1, 2);
    const u64 first = PictureOf(0);
    ASSERT_NE(first, 0u);
    const std::vector<vrmnav::Play> plays = Plays();
    ASSERT_GE(plays.size(), 2u);
    // The picture into the main input, the audio into the second, both
    // for context 0; the audio from the still audio offset (625/50: 93600).
    EXPECT_EQ(plays[0].stream, 0u);
    EXPECT_EQ(plays[0].playType, c.playType);
    EXPECT_EQ(plays[0].startSector, still.videoSector);
    EXPECT_EQ(plays[0].sectorExtent, still.videoSectors);
    EXPECT_EQ(plays[1].stream, 1u);
    EXPECT_EQ(plays[1].playType, c.playType);
    EXPECT_EQ(plays[1].context, plays[0].context);
    EXPECT_EQ(plays[1].startTime, 93600u);
    EXPECT_EQ(plays[1].endTime, 93600u + c.seconds * 90000);
    if (std::string(c.file) == "VR_STILL.VRO") {
        EXPECT_EQ(plays[1].startSector, still.videoSector + still.videoSectors);
        EXPECT_EQ(plays[1].sectorExtent, still.audioSectors);
    } else {
        EXPECT_EQ(plays[1].startSector, unit.sector);
        EXPECT_EQ(plays[1].sectorExtent, unit.sectors);
    }
    // Both inputs were prefilled before the picture was shown.
    std::vector<u32> prefilled;
    for (const EngineEvent& e : EngineEvents()) {
        if (e.event == PE_EVENT_PRES_START) break;
        if (e.event == PE_EVENT_ASYNC_PREFILL && reinterpret_cast<uintptr_t>(e.context) == Context(0))
            prefilled.push_back(e.input);
    }
    std::sort(prefilled.begin(), prefilled.end());
    EXPECT_EQ(prefilled, (std::vector<u32>{0, 1}));
    // While the picture stands, the decoder reports the audio of the
    // second input with it, moving on as the audio plays: the navigator
    // times the still by it.
    OS_TaskDelayMsec(1000);
    const sd::DecoderRecord d = sd::Decoder(1);
    ASSERT_FALSE(d.video_feed.presented.empty());
    const u32 picture = d.video_feed.presented.back();
    std::vector<u32> second;
    for (const sd::EventRecord& e : d.events)
        if (e.event == bdvd_decode_event_pts && e.delivered && e.data1 == picture &&
            e.report.pts_2 != 0xFFFFFFFFu)
            second.push_back(e.report.pts_2);
    ASSERT_GE(second.size(), 10u);
    EXPECT_TRUE(std::is_sorted(second.begin(), second.end()));
    EXPECT_GE(second.back() - second.front(), 45000u / 2) << "half a second of audio at least";
}

// The still's audio (3 s of its own) ends it: the second input is done with
// it only when that audio has played, on the audio's own clip, while the
// host's time moves on with the audio; the picture's clip is not the audio's.
TEST_F(StillPlays, AStillWithAudioIsDoneWhenItsAudioHasPlayed) {
    Send(VRM_MSG_PG_BM_PLAY, 1, 2);
    const u64 picture = PictureOf(0);
    ASSERT_NE(picture, 0u);
    const auto audioDone = [&] {
        for (const EngineEvent& e : EngineEvents(PE_EVENT_DECODE_DONE))
            if (e.input == 1 && reinterpret_cast<uintptr_t>(e.context) == Context(0)) return true;
        return false;
    };
    OS_TaskDelayMsec(1000);
    EXPECT_FALSE(audioDone()) << "done a second into 3 s of audio";
    const u64 early = PlayTime();
    OS_TaskDelayMsec(1000);
    EXPECT_GT(PlayTime(), early) << "the host's time follows the still's audio";
    ASSERT_TRUE(WaitFor(audioDone, 30000));
    EXPECT_GE(OS_GetTicks64() - picture, 2 * kSecond);
    // The audio's clip completed under the second input's own id.
    bool secondInputClip = false;
    for (const sd::EventRecord& e : sd::Decoder(1).events)
        if (e.event == bdvd_decode_event_clip_complete && e.data2 > cPEConsumer_VRM::kSecondInputClipIds)
            secondInputClip = true;
    EXPECT_TRUE(secondInputClip);
}

INSTANTIATE_TEST_SUITE_P(Preference, StillAudioPlays,
                         ::testing::Values(StillAudio{"OwnAudio", 0, 2, "VR_STILL.VRO", 3},
                                           StillAudio{"AdditionalAudio", 1, 3, "VR_AUDIO.VRO", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// pal_erased: one still cell of four stills, the first and the third
// temporarily erased.
struct Erased {
    const char* name;
    u32 erasedCells;  // system parameter 34
    std::vector<u32> stills;
};
void PrintTo(const Erased& c, std::ostream* os) { *os << c.name; }

class ErasedStills : public StillPlays, public ::testing::WithParamInterface<Erased> {
protected:
    ErasedStills() {
        disc_ = "pal_erased";
        erasedCells_ = GetParam().erasedCells;
    }
};

TEST_P(ErasedStills, AreReadOnlyWhenErasedCellsPlay) {
    const Erased& c = GetParam();
    // The still number of each picture the reader was asked for.
    const auto read = [&] {
        std::vector<u32> out;
        for (const vrmnav::Play& p : Plays())
            for (const dvdvr_layout::Still& s : layout_.stills)
                if (p.stream == 0 && p.startSector == s.videoSector) out.push_back(s.number);
        return out;
    };
    Send(VRM_MSG_PG_PLAY, 1);
    ASSERT_NE(PictureOf(0), 0u);
    // Each still's play is asked for as the one before it begins.
    ASSERT_TRUE(WaitFor([&] { return read().size() >= c.stills.size(); }));
    OS_TaskDelayMsec(1000);
    EXPECT_EQ(read(), c.stills);
}

INSTANTIATE_TEST_SUITE_P(Disc, ErasedStills,
                         ::testing::Values(Erased{"Skipped", 0, {2, 4}}, Erased{"Played", 1, {1, 2, 3, 4}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
