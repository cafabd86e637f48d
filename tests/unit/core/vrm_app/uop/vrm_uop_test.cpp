// The user operations through VrmAppCommandHandler on the ntsc fixture
// disc's management information: each operation in each main state, the
// numbers and times refused before anything is posted, the skips between
// programs, still off, the audio choices and the messages posted.
#include "core/vrm/vrm_uop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../vrm_nav_doubles.h"
#include "core/vrm/dam/vrm_dam.h"
#include "core/vrm/vrm_app.h"
#include "os/os.h"
#include "recorders/log_capture.h"

namespace {

using vrmnav::gInfo;
using vrmnav::gState;
using vrmnav::Posted;
using vrmnav::TakePosted;
using Posts = std::vector<Posted>;

// Each command runs the real VrmAppCommandHandler, which sees the main state and play information
// the test put in gState and gInfo, while the counts and durations come from gsIfoHandle. What it
// sends lands in gPosted, and TakePosted empties that list, so a comparison covers just the posts
// since the previous one. The tests therefore check two things per operation: the returned code, 0
// when it was accepted, and the exact messages. Edits to gsIfoHandle through Pg and Pl last until
// TearDown assigns the saved copy back.
constexpr u32 kStates[] = {VRM_SMM_STATE_INIT, VRM_SMM_STATE_STOP, VRM_SMM_STATE_PLAY, VRM_SMM_STATE_PAUSE,
                           VRM_SMM_STATE_TRICK};
// The state's value is its bit number, so state 2 gives 4. The masks below and in the case table
// name states by number, so kAny admits all five only while their values lie in 0 to 4.
constexpr u32 Bit(u32 s) { return 1u << s; }
constexpr u32 kAny = 0x1F;
// Bits 2 to 4, 0x1C.
constexpr u32 kPlaying = Bit(2) | Bit(3) | Bit(4);

// The host's argument format: the number in the low byte, the index from bit 8 up. Packed(1, 5) is
// 0x0501. The index is an entry point, a bookmark or, for the time plays, a count of seconds.
u32 Packed(u8 number, u32 index) { return number | index << 8; }

class Uop : public vrmnav::VrmDisc {
protected:
    // Numbers start at 1 and the array at 0, so n must be at least 1. The reference points into
    // the live handle: writing through it changes what the operations check against.
    static IFO_PGPL_INFO& Pg(u8 n) { return gsIfoHandle.asPgInfo[n - 1]; }
    static IFO_PGPL_INFO& Pl(u8 n) { return gsIfoHandle.asPlInfo[n - 1]; }
    static u32 Run(u32 command, u32 argument = 0) { return VrmAppCommandHandler(command, argument); }
};

// Every operation in every main state: refused with 4 (Resume with 5)
// outside its states, posting nothing; posted once inside them.
TEST_F(Uop, EachOperationInEachMainState) {
    struct Case {
        const char* name;
        u32 command;
        u32 argument;
        // Mask of the states in which the command is accepted; in the others the result must equal
        // refused.
        u32 states;
        u32 refused;
        // Gives the play information what the operation needs besides its state, such as a still,
        // a sub-picture stream or a playlist. Backward skip needs entry point 2, because from
        // entry point 1 of program 1 it would give 5 even in an allowed state.
        std::function<void()> setup;
    };
    const std::vector<Case> cases{
        {"play from a scan", VRM_APP_PLAY, 0, kAny, 0, nullptr},
        {"program", VRM_APP_PG_PLAY, 1, kAny, 4, nullptr},
        {"program at a time", VRM_APP_PG_TIME_PLAY, Packed(1, 5), kAny, 4, nullptr},
        {"playlist", VRM_APP_PL_PLAY, 1, kAny, 4, nullptr},
        {"playlist at a time", VRM_APP_PL_TIME_PLAY, Packed(1, 5), kAny, 4, nullptr},
        {"program entry point", VRM_APP_PG_EP_PLAY, Packed(1, 1), kAny, 4, nullptr},
        {"playlist entry point", VRM_APP_PL_EP_PLAY, Packed(1, 1), kAny, 4, nullptr},
        {"forward skip", VRM_APP_FORWARD_SKIP, 0, kPlaying, 4, nullptr},
        {"backward skip", VRM_APP_BACKWARD_SKIP, 0, kPlaying, 4, [] { gInfo.usEp = 2; }},
        {"restart", VRM_APP_RESTART_EP, 0, kPlaying, 4, nullptr},
        {"forward scan", VRM_APP_FORWARD_SCAN, 2000, kPlaying, 4, nullptr},
        {"backward scan", VRM_APP_BACKWARD_SCAN, 2000, kPlaying, 4, nullptr},
        {"still off", VRM_APP_STILL_OFF, 0, Bit(2), 4, [] { gInfo.ulCellKind = 1; }},
        {"stop", VRM_APP_STOP, 0, kAny & ~Bit(0), 4, nullptr},
        {"resume", VRM_APP_RESUME, 0, Bit(1), 5, nullptr},
        {"pause on", VRM_APP_PAUSE_ON, 0, kPlaying, 4, nullptr},
        {"pause off", VRM_APP_PAUSE_OFF, 0, Bit(3), 4, nullptr},
        // The choices are counted first: nothing to count outside playback.
        {"audio", VRM_APP_AUDIO_CHOICE, 1, kPlaying, 1, nullptr},
        {"sub-picture on", VRM_APP_SUBPIC_ON, 0, kPlaying, 4, [] { gInfo.ulSubpicStreams = 1; }},
        {"sub-picture off", VRM_APP_SUBPIC_OFF, 0, kPlaying, 4, [] { gInfo.ulSubpicStreams = 1; }},
        {"repeat program", VRM_APP_REPEAT_PG, 0, Bit(2) | Bit(3), 4, nullptr},
        {"repeat all", VRM_APP_REPEAT_ALL, 0, Bit(2) | Bit(3), 4, nullptr},
        {"repeat entry point", VRM_APP_REPEAT_EP, 0, Bit(2) | Bit(3), 4, nullptr},
        {"repeat playlist", VRM_APP_REPEAT_PL, 0, Bit(2) | Bit(3), 4, [] { gInfo.ucPlaylist = 1; }},
        {"A-B", VRM_APP_REPEAT_A_TO_B, 0, Bit(2) | Bit(3), 4, nullptr},
        {"clear repeat", VRM_APP_CLEAR_REPEAT, 0, kAny, 4, nullptr},
    };
    for (const Case& c : cases) {
        for (u32 s : kStates) {
            SCOPED_TRACE(std::string(c.name) + " in state " + std::to_string(s));
            // Comes before the setup, to drop what the previous case changed, and before the state
            // is set, because it puts gState back to PLAY.
            ResetInfo();
            if (c.setup) c.setup();
            gState = s;
            // Resume has the mask Bit(1), which is 2: in state 1 the test 2 & 2 allows it, in
            // state 2 the test 2 & 4 gives 0 and the expected result is 5.
            const bool allowed = (c.states & Bit(s)) != 0;
            // Command 0 acts by state; in PLAY on a movie it does nothing.
            const bool posts = allowed && !(c.command == VRM_APP_PLAY && s == VRM_SMM_STATE_PLAY);
            EXPECT_EQ(Run(c.command, c.argument), allowed ? 0u : c.refused);
            // Only the number of messages is compared here; their contents are checked in the
            // tests further down. Taking them also empties the list for the next state.
            EXPECT_EQ(TakePosted().size(), posts ? 1u : 0u);
        }
    }
}

TEST_F(Uop, ThePreferencesAreTakenInInitOnly) {
    for (u32 s : kStates) {
        SCOPED_TRACE(s);
        gState = s;
        EXPECT_EQ(VrmAppSetOriginalAudioPreference(1), s == VRM_SMM_STATE_INIT ? 0u : 4u);
        EXPECT_EQ(VrmAppSetTemporarilyErasedCellPlaybackPreference(1), s == VRM_SMM_STATE_INIT ? 0u : 4u);
    }
    // Compared once after all the states: one message of each kind shows that the four refusing
    // states posted nothing.
    EXPECT_EQ(TakePosted(), (Posts{{VRM_MSG_ORIGINAL_AUDIO, 1, 0}, {VRM_MSG_ERASED_CELLS, 1, 0}}));
}

// Numbers of 0 and one past each count are refused with 3 and post nothing.
TEST_F(Uop, NumbersOfZeroOrPastTheCountGive3AndPostNothing) {
    // Taken from the disc, so that "one past" follows the fixture instead of a fixed number.
    const u8 programs = gsIfoHandle.ucPgNs, playlists = gsIfoHandle.ucPlNs;
    const u16 eps = Pg(1).usEpNs, plEps = Pl(1).usEpNs;
    // The bookmark counts are set to 2, which makes 3 the first number refused and 2 the last one
    // accepted.
    Pg(1).usBmNs = 2;
    Pl(1).usBmNs = 2;
    struct Case {
        const char* name;
        u32 command;
        u32 argument;
    };
    const std::vector<Case> cases{
        {"program 0", VRM_APP_PG_PLAY, 0},
        {"program past the count", VRM_APP_PG_PLAY, programs + 1u},
        {"playlist 0", VRM_APP_PL_PLAY, 0},
        {"playlist past the count", VRM_APP_PL_PLAY, playlists + 1u},
        {"time play of program 0", VRM_APP_PG_TIME_PLAY, 0},
        {"time play of a playlist past the count", VRM_APP_PL_TIME_PLAY, playlists + 1u},
        {"entry point 0", VRM_APP_PG_EP_PLAY, Packed(1, 0)},
        {"entry point past the count", VRM_APP_PG_EP_PLAY, Packed(1, eps + 1u)},
        {"entry point of program 0", VRM_APP_PG_EP_PLAY, Packed(0, 1)},
        {"playlist entry point past the count", VRM_APP_PL_EP_PLAY, Packed(1, plEps + 1u)},
        {"bookmark 0", VRM_APP_PG_BM_PLAY, Packed(1, 0)},
        {"bookmark past the count", VRM_APP_PG_BM_PLAY, Packed(1, 3)},
        {"playlist bookmark past the count", VRM_APP_PL_BM_PLAY, Packed(1, 3)},
        {"bookmark of a program past the count", VRM_APP_PG_BM_PLAY, Packed(programs + 1u, 1)},
    };
    // Has to exist before the loop, whose refused bookmark commands log the lines looked for after
    // it.
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.command, c.argument), 3u);
        EXPECT_TRUE(TakePosted().empty());
    }
    // The double space belongs to the expected text and must stay.
    EXPECT_TRUE(log.contains("Wrong  Parameters VRM_UOP_PgBmPlay line :"));
    EXPECT_TRUE(log.contains("Wrong  Parameters VRM_UOP_PlBmPlay line :"));
    // The last valid bookmark passes, so the refusals of 3 above come from the count and not from
    // the command itself.
    EXPECT_EQ(Run(VRM_APP_PG_BM_PLAY, Packed(1, 2)), 0u);
    EXPECT_EQ(TakePosted(), (Posts{{VRM_MSG_PG_BM_PLAY, 1, 2}}));
}

// The time is checked in 90 kHz against the duration: the exact duration is
// accepted, one frame more is not; frames count 25 a second on 625/50
// material and 30 otherwise.
TEST_F(Uop, ATimePlayUpToTheExactDuration) {
    Pg(1).ullTotalDuration = 10 * 90000;
    // The bytes are hours, minutes, seconds and frames. Ten seconds are 900000 ticks, equal to the
    // duration; one frame at 30 a second adds 3000 and goes past it.
    const u8 exact[4] = {0, 0, 10, 0}, oneMore[4] = {0, 0, 10, 1};
    EXPECT_EQ(VRM_UOP_PgTimePlay(1, exact), 0u);
    // The time is posted as one word with the hours in the low byte, so the seconds start at bit
    // 16.
    EXPECT_EQ(TakePosted(), (Posts{{VRM_MSG_PG_TIME_PLAY, 1, 10u << 16}}));
    EXPECT_EQ(VRM_UOP_PgTimePlay(1, oneMore), 3u);
    // A missing time gives the same code as one that is too late.
    EXPECT_EQ(VRM_UOP_PgTimePlay(1, nullptr), 3u);
    EXPECT_TRUE(TakePosted().empty());
}

TEST_F(Uop, FramesCount25ASecondOn625LineMaterial) {
    // One second and one frame: 93000 at 30 frames, 93600 at 25.
    Pl(1).ullTotalDuration = 93000;
    const u8 t[4] = {0, 0, 1, 1};
    EXPECT_EQ(VRM_UOP_PlTimePlay(1, t), 0u);
    // This bit in the first byte of the first movie stream information switches the count to 25
    // frames. The same time now comes to 93600, past the duration of 93000.
    gsIfoHandle.asMVobSti[0][0] |= 0x10;
    EXPECT_EQ(VRM_UOP_PlTimePlay(1, t), 3u);
    // A whole second has no frames to convert and still fits exactly, so the refusal before it
    // came from the frame alone.
    Pl(1).ullTotalDuration = 90000;
    const u8 second[4] = {0, 0, 1, 0};
    EXPECT_EQ(VRM_UOP_PlTimePlay(1, second), 0u);
    // The frame number sits in the top byte: one second and one frame are 1 << 16 and 1 << 24.
    EXPECT_EQ(TakePosted(),
              (Posts{{VRM_MSG_PL_TIME_PLAY, 1, 1u << 16 | 1u << 24}, {VRM_MSG_PL_TIME_PLAY, 1, 1u << 16}}));
}

TEST_F(Uop, TheHostsSecondsBecomeHoursMinutesAndSeconds) {
    // Must be longer than the 3725 seconds asked for, or the command would be refused with 3.
    Pg(2).ullTotalDuration = 5000ull * 90000;
    EXPECT_EQ(Run(VRM_APP_PG_TIME_PLAY, Packed(2, 3725)), 0u);
    // 3725 seconds are 1 hour (3600), 2 minutes (120) and 5 seconds, posted with the hours in the
    // low byte.
    EXPECT_EQ(TakePosted(), (Posts{{VRM_MSG_PG_TIME_PLAY, 2, 1 | 2 << 8 | 5 << 16}}));
}

// Skips between entry points of all programs: program 2 has none.
TEST_F(Uop, SkipsPassOverAProgramWithoutEntryPoints) {
    Pg(1).usEpNs = 6;
    Pg(2).usEpNs = 0;
    Pg(3).usEpNs = 2;
    struct Case {
        const char* name;
        u8 program;
        u16 ep;
        // 0 while all programs play, 1 while a single one does. With 1 a skip must not leave the
        // program.
        u32 scope;
        u32 command;
        u32 result;
        Posts posted;
    };
    // Forward skips post message 10; backward skips and restart post 11. The second field is 8 for
    // programs, where the playlist test below expects 9, and the third is the target in the format
    // of Packed. The case at the last entry point of program 3 relies on that being the disc's
    // last program.
    const std::vector<Case> cases{
        {"on within the program", 1, 2, 0, VRM_APP_FORWARD_SKIP, 0, {{10, 8, Packed(1, 3)}}},
        {"from the last of program 1 to program 3",
         1,
         6,
         0,
         VRM_APP_FORWARD_SKIP,
         0,
         {{10, 8, Packed(3, 1)}}},
        {"from the last of the last program", 3, 2, 0, VRM_APP_FORWARD_SKIP, 5, {}},
        {"out of a single program", 1, 6, 1, VRM_APP_FORWARD_SKIP, 5, {}},
        {"back within the program", 1, 3, 0, VRM_APP_BACKWARD_SKIP, 0, {{11, 8, Packed(1, 2)}}},
        {"back from 1 of program 3 to the last of 1",
         3,
         1,
         0,
         VRM_APP_BACKWARD_SKIP,
         0,
         {{11, 8, Packed(1, 6)}}},
        {"back before the first of program 3", 3, 0, 0, VRM_APP_BACKWARD_SKIP, 0, {{11, 8, Packed(1, 6)}}},
        {"back from 1 of program 1", 1, 1, 0, VRM_APP_BACKWARD_SKIP, 5, {}},
        {"restart", 3, 2, 0, VRM_APP_RESTART_EP, 0, {{11, 8, Packed(3, 2)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing resets the play information between cases, so all three fields are written each
        // time. ucPlaylist stays 0 from SetUp, which keeps the skips among programs.
        gInfo.ucProgram = c.program;
        gInfo.usEp = c.ep;
        gInfo.ulScope = c.scope;
        EXPECT_EQ(Run(c.command), c.result);
        EXPECT_EQ(TakePosted(), c.posted);
    }
}

TEST_F(Uop, BackwardSkipInASingleProgramStaysInIt) {
    Pg(1).usEpNs = 6;
    Pg(3).usEpNs = 2;
    // Here the single program is given by parameter 2 while gInfo.ulScope stays 0. With all
    // programs playing, a backward skip from entry point 1 of program 3 goes to an earlier
    // program, as the table above shows.
    VRM_SPM_SetParam(2, 1);
    gInfo.ucProgram = 3;
    EXPECT_EQ(Run(VRM_APP_BACKWARD_SKIP), 5u);
    EXPECT_TRUE(TakePosted().empty());
}

TEST_F(Uop, SkipsInAPlaylistStopAtItsFirstAndLastEntryPoints) {
    Pl(1).usEpNs = 3;
    // ucProgram is still 1 from SetUp; a playlist number other than 0 takes precedence over it.
    gInfo.ucPlaylist = 1;
    struct Case {
        u16 ep;
        u32 command;
        u32 result;
        Posts posted;
    };
    const std::vector<Case> cases{
        {1, VRM_APP_FORWARD_SKIP, 0, {{10, 9, Packed(1, 2)}}},
        {3, VRM_APP_FORWARD_SKIP, 5, {}},
        {2, VRM_APP_BACKWARD_SKIP, 0, {{11, 9, Packed(1, 1)}}},
        {1, VRM_APP_BACKWARD_SKIP, 5, {}},
        // Before the first entry point nothing lies behind either.
        {0, VRM_APP_BACKWARD_SKIP, 5, {}},
        {2, VRM_APP_RESTART_EP, 0, {{11, 9, Packed(1, 2)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + " at " + std::to_string(c.ep));
        gInfo.usEp = c.ep;
        EXPECT_EQ(Run(c.command), c.result);
        EXPECT_EQ(TakePosted(), c.posted);
    }
}

// The kind of cell comes from gInfo, the cell number and the last-still mark from the navigator's
// context. Both must agree on the last still of the last cell before the operation is refused on a
// still.
TEST_F(Uop, StillOffNeedsAStillThatIsNotTheLastOfTheLastCell) {
    tagVRM_PLAY_CONTEXT& ctx = *VRM_SMM_GetCurContext();
    ctx = {};
    ctx.ucProgram = 1;
    ctx.ulCellKind = VRM_SMM_VOB_STILL;
    EXPECT_EQ(Run(VRM_APP_STILL_OFF), 5u);  // a movie on screen
    gInfo.ulCellKind = 1;
    // Cells count from 1, so the count is also the number of the last cell.
    ctx.usCell = Pg(1).usCellNs;
    ctx.sStill.ulLastStill = 1;
    EXPECT_EQ(Run(VRM_APP_STILL_OFF), 5u);
    // Counts as an earlier cell only if program 1 has more than one.
    ctx.usCell = 1;
    EXPECT_EQ(Run(VRM_APP_STILL_OFF), 0u);  // the last still of an earlier cell
    ctx.usCell = Pg(1).usCellNs;
    ctx.sStill.ulLastStill = 0;
    EXPECT_EQ(Run(VRM_APP_STILL_OFF), 0u);
    EXPECT_EQ(TakePosted(), (Posts{{VRM_MSG_STILL_OFF, 0, 0}, {VRM_MSG_STILL_OFF, 0, 0}}));
    // TearDown restores only gsIfoHandle, so the context is cleared here to keep the still out of
    // later tests.
    ctx = {};
}

TEST_F(Uop, AudioStreamsAndSubPicturesAreCheckedAgainstWhatPlays) {
    // Stream information 1 of the ntsc disc has one audio stream.
    EXPECT_EQ(VRM_UOP_AudioSelect(1, 4), 3u);
    // Streams count from 0: with one stream, 0 is valid and 1 above is past the count. The 4 is
    // passed on unchanged as the channel mode.
    EXPECT_EQ(VRM_UOP_AudioSelect(0, 4), 0u);
    gInfo.ulCellKind = 1;
    // The same choice that was accepted for a movie is refused with 5 on a still.
    EXPECT_EQ(VRM_UOP_AudioSelect(0, 4), 5u);
    gInfo.ulCellKind = 0;
    // ResetInfo leaves ulSubpicStreams at 0, so there is no sub-picture to switch on or off.
    EXPECT_EQ(Run(VRM_APP_SUBPIC_ON), 5u);
    EXPECT_EQ(Run(VRM_APP_SUBPIC_OFF), 5u);
    EXPECT_EQ(TakePosted(), (Posts{{VRM_MSG_AUDIO_SELECT, 0, 4}}));
}

// Choices counted from 1 over the streams the host is offered: a dual-mono
// stream gives three (channel modes 0 to 2). The first stream of the ntsc
// disc's second stream information is dual mono; its VOB type leaves the
// second stream unused.
TEST_F(Uop, AudioChoicesMapToAStreamAndAChannelMode) {
    gInfo.ucVideoSti = 2;
    gInfo.usMVobType = 2u << 11;
    u8 count = 0;
    VRM_AUDIO_RECORDS records{};
    ASSERT_EQ(VrmAppGetAudioStreamInformation(&count, records), 0u);
    ASSERT_EQ(records[0][1], 1u);
    ASSERT_EQ(count, 3u);
    // Choice c becomes channel mode c - 1 of stream 0, so choice 3 posts mode 2.
    for (u32 c : {1u, 2u, 3u}) EXPECT_EQ(Run(VRM_APP_AUDIO_CHOICE, c), 0u) << c;
    // One past the count of 3; the choice is refused with 1, not with the 3 that other numbers
    // get.
    EXPECT_EQ(Run(VRM_APP_AUDIO_CHOICE, 4), 1u);
    EXPECT_EQ(TakePosted(), (Posts{{19, 0, 0}, {19, 0, 1}, {19, 0, 2}}));
    // Stereo: choice 1 is the whole stream, 0 none.
    gInfo.ucVideoSti = 1;
    ASSERT_EQ(VrmAppGetAudioStreamInformation(&count, records), 0u);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(Run(VRM_APP_AUDIO_CHOICE, 1), 0u);
    EXPECT_EQ(Run(VRM_APP_AUDIO_CHOICE, 0), 1u);
    // The same choice 1 that selected mode 0 on the dual-mono stream selects mode 4 here, so a
    // choice has a meaning only together with the current stream.
    EXPECT_EQ(TakePosted(), (Posts{{19, 0, 4}}));
}

TEST_F(Uop, RepeatKindsByWhatPlays) {
    Pg(1).usEpNs = 2;
    Pg(2).usEpNs = 0;
    struct Case {
        const char* name;
        u8 playlist;
        u8 program;
        u32 scope;
        // 0 repeats all, 1 the program, 2 the playlist and 3 the entry point; other values give 7.
        u32 kind;
        u32 result;
    };
    const std::vector<Case> cases{
        {"all while all programs play", 0, 1, 0, 0, 0},
        {"all while one program plays", 0, 1, 1, 0, 5},
        {"all in a playlist", 1, 0, 0, 0, 5},
        {"the program", 0, 1, 1, 1, 0},
        {"the program in a playlist", 1, 0, 0, 1, 5},
        {"the playlist", 1, 0, 0, 2, 0},
        {"the playlist while programs play", 0, 1, 0, 2, 5},
        {"the entry point", 0, 1, 0, 3, 0},
        {"the entry point of a program without any", 0, 2, 0, 3, 5},
        {"an unknown kind", 0, 1, 0, 4, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gInfo.ucPlaylist = c.playlist;
        gInfo.ucProgram = c.program;
        gInfo.ulScope = c.scope;
        EXPECT_EQ(VRM_UOP_Repeat(c.kind), c.result);
    }
    // Four of the ten cases are accepted, and the posts stand in their order. A message from a
    // refused case would show up here as an extra entry.
    EXPECT_EQ(TakePosted(), (Posts{{VRM_MSG_REPEAT_ALL, 0, 0},
                                   {VRM_MSG_REPEAT_PG, 0, 0},
                                   {VRM_MSG_REPEAT_PL, 0, 0},
                                   {VRM_MSG_REPEAT_EP, 0, 0}}));
}

TEST_F(Uop, PlayInInitStartsAllProgramsAndReportsIt) {
    gState = VRM_SMM_STATE_INIT;
    EXPECT_EQ(Run(VRM_APP_PLAY), 0u);
    EXPECT_EQ(TakePosted(), (Posts{{VRM_MSG_PG_SET_PLAY, 0, 0}}));
    // gStatus is not emptied by TakePosted, so the start from STOP below brings it to 2 events.
    EXPECT_EQ(vrmnav::gStatus, (std::vector<vrmnav::Status>{{31, 0}}));
    gState = VRM_SMM_STATE_STOP;
    EXPECT_EQ(Run(VRM_APP_PLAY), 0u);
    EXPECT_EQ(TakePosted(), (Posts{{VRM_MSG_RESUME, 0, 0}}));
    EXPECT_EQ(vrmnav::gStatus.size(), 2u);
    // In PLAY on a still it leaves the still; on a movie nothing.
    gState = VRM_SMM_STATE_PLAY;
    gInfo.ulCellKind = 1;
    EXPECT_EQ(Run(VRM_APP_PLAY), 0u);
    EXPECT_EQ(TakePosted(), (Posts{{VRM_MSG_STILL_OFF, 0, 0}}));
}

TEST_F(Uop, CommandsFrom28OnDoNothing) {
    // The result is 0 as for an accepted command, so the host cannot tell an unknown number from
    // the return value.
    for (u32 c : {28u, 29u, 1000u}) EXPECT_EQ(Run(c, 1), 0u);
    EXPECT_TRUE(TakePosted().empty());
}

TEST_F(Uop, APostTheNavigatorRefusesIsAFailure) {
    // The double returns this value before it records anything, so the 1 below is the failed send
    // and not a refused program number. SetUp sets it back to 0.
    vrmnav::gSendResult = 1;
    EXPECT_EQ(Run(VRM_APP_PG_PLAY, 1), 1u);
}

}  // namespace
