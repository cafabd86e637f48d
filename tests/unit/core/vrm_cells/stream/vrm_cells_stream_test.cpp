// Decode done and still off: the repeat notices, the stop at the end of the
// last cell by repeat mode and direction, a scan that reaches a program's end,
// the stream set-ups between movie and still cells, and contexts that are not
// the navigator's own. The state machine's neighbours are recorded.
#include <gtest/gtest.h>

#include "../vrm_cells_rig.h"
#include "core/vrm/dam/vrm_dam.h"
#include "core/vrm/vrm_ifo_state.h"

namespace {

// StreamRig puts both of these answers back to no repeat and normal play, so a test sets them only
// after it has constructed its rig.
u32 gRepeat = VRM_DAM_REPEAT_NONE;
u32 gMain = VRM_SMM_STATE_PLAY;
std::vector<std::string> gSmm;  // the state machine's calls, in order

}  // namespace

// Changes are logged for any variable, but only the main one is stored. A later VRM_SMM_GetState
// within the same tested call therefore sees the new main state, while other variables read back
// as 0.
u32 VRM_SMM_StateChange(u32 variable, u32 value) {
    gSmm.push_back("state " + std::to_string(variable) + "=" + std::to_string(value));
    if (variable == VRM_SMM_VAR_MAIN) gMain = value;
    return 0;
}
u32 VRM_SMM_GetState(u32 variable) { return variable == VRM_SMM_VAR_MAIN ? gMain : 0u; }
u32 VRM_SMM_FlushMsg(void) {
    gSmm.push_back("flush");
    return 1;
}
u32 VRM_DAM_GetRepeatMode(void) { return gRepeat; }
u32 smmSendEndStatusEvent(u32 request) {
    gSmm.push_back("end status " + std::to_string(request));
    return 0;
}
u32 smmHandleStillEpChange(void) {
    gSmm.push_back("still ep change");
    return 0;
}
// Stream control and reader calls go to gEngine while state machine calls go to gSmm. The order of
// calls is therefore checked within each list, not between the two.
i32 PEiStreamCtrlPauseStream(void*, _tagPE_ISTREAMCTRL_INPUT input) {
    gEngine.push_back("pause " + std::to_string(input));
    return 0;
}
i32 PEiStreamCtrlResumeStream(void*, _tagPE_ISTREAMCTRL_INPUT input) {
    gEngine.push_back("resume " + std::to_string(input));
    return 0;
}
i32 PEiStreamCtrlStop(void*, u32 mode) {
    gEngine.push_back("stop " + std::to_string(mode));
    return 0;
}
i32 DRStop(void*) {
    gEngine.push_back("reader stop");
    return 0;
}
// Whatever time is asked for, the answer is a movie cell numbered 2 with the sectors 700 and 900.
// Those numbers come back in the trick entry tests as parameter 3 and as the start and extent of
// the play.
extern "C" u32 VRM_SRU_PgPlTimeSearch(u32 kind, u8 number, const u8 time[4], VRM_SEARCH_RESULT* out) {
    gSmm.push_back("time search " + std::to_string(kind) + "/" + std::to_string(number) + " " +
                   std::to_string(time[0]) + ":" + std::to_string(time[1]) + ":" + std::to_string(time[2]) +
                   ":" + std::to_string(time[3]));
    *out = {};
    out->usCell = 2;
    out->ulKind = 0;
    out->u.sMovie = {1, 1, 270000, 540000, 700, 900};
    return 0;
}
// The program and cell numbers are ignored and gCell is handed out again, so fields that a test
// has set on gCell survive a cell change made by the tested code.
extern "C" u32 VRM_IFO_UpdateCellInfo(u32, u8, u16) {
    gsIfoHandle.psCellInfo = &gCell;
    return 0;
}
extern "C" int OS_TimerStop(u32) {
    gSmm.push_back("timer stop");
    return 0;
}

namespace {

// The CellRig base is constructed first, then this constructor clears the state that belongs to
// the doubles above. Anything a test writes to gRepeat, gMain, gSmm or sResume before this point
// is lost.
struct StreamRig : CellRig {
    StreamRig() {
        gRepeat = VRM_DAM_REPEAT_NONE;
        gMain = VRM_SMM_STATE_PLAY;
        gSmm.clear();
        gsSmmHandle.sResume = {};
    }
    // Returns a reference into the navigator's own array, not a copy. The tested functions tell
    // their contexts from foreign ones, so a test has to pass the address of one of these entries.
    static tagVRM_PLAY_CONTEXT& Ctx(u32 i) { return gsSmmHandle.asCtx[i]; }
};

using Posts = std::vector<std::tuple<u32, u32, uintptr_t>>;
using Strings = std::vector<std::string>;

TEST(VrmDecodeDone, AStillWithoutAudioIsLeftToItsTimer) {
    StreamRig rig;
    StreamRig::Ctx(0).ulCellKind = VRM_SMM_VOB_STILL;
    // Audio type 0 is what leaves this still to its timer. The end marker is set as well, to show
    // that even then no notice is posted and no state changes.
    StreamRig::Ctx(0).sStill.ulAudioType = 0;
    StreamRig::Ctx(0).ulEndMarker = 1;
    EXPECT_EQ(smmHandleVobDecodeDone(&StreamRig::Ctx(0)), 0u);
    EXPECT_TRUE(gPostedAll.empty());
    EXPECT_TRUE(gSmm.empty());
}

TEST(VrmDecodeDone, TheLastMovieCellStopsForwardWithoutRepeat) {
    struct Case {
        const char* name;
        u32 repeat, dir;
        bool stops;
    };
    // Having only the A point set counts as no repeat here, so that row stops like the first.
    // Backward play and repeat all leave the state alone.
    const std::vector<Case> cases{{"no repeat, forward", VRM_DAM_REPEAT_NONE, 1, true},
                                  {"A point set, forward", VRM_DAM_REPEAT_A_SET, 1, true},
                                  {"no repeat, backward", VRM_DAM_REPEAT_NONE, 0, false},
                                  {"repeat all", VRM_DAM_REPEAT_ALL, 1, false}};
    for (const Case& c : cases) {
        StreamRig rig;
        gRepeat = c.repeat;
        CellRig::Set({{32, c.dir}});
        // Context 1 is the one that has finished. The usEpIndex values differ between the
        // contexts, 1 here and 3 in context 0, so the posted 1 shows that the finished context was
        // read.
        tagVRM_PLAY_CONTEXT& d = StreamRig::Ctx(1);
        d.ulCellKind = VRM_SMM_VOB_MOVIE;
        d.ulEndMarker = 1;
        d.ulNextCellKind = 2;
        d.ulRequestCode = VRM_REQ_ALL_PG_END;
        d.usCell = 4;
        d.sMovie.usEpIndex = 1;
        StreamRig::Ctx(0).sMovie.usEpIndex = 3;
        ASSERT_EQ(smmHandleVobDecodeDone(&d), 0u) << c.name;
        // Both notices are expected in all four cases, the cell number 4 first and then the index
        // 1, whether or not the play stops.
        EXPECT_EQ(gPostedAll, (Posts{{3, 41, 4}, {3, 40, 1}})) << c.name;
        if (c.stops) {
            // The state has to change before the end status goes out. The status number varies
            // with the request code: 27 for VRM_REQ_ALL_PG_END here, 25 for VRM_REQ_PG_LAST_CELL
            // and 34 for VRM_REQ_NONE in other tests.
            EXPECT_EQ(gSmm, (Strings{"state 0=1", "end status 27"})) << c.name;
            EXPECT_EQ(gStatus, (std::vector<u32>{VRM_STATUS_STOPPED})) << c.name;
            EXPECT_EQ(gsSmmHandle.sResume.ulEndFlag, 1u) << c.name;
        } else {
            EXPECT_EQ(gSmm, (Strings{"end status 27"})) << c.name;
            EXPECT_TRUE(gStatus.empty()) << c.name;
            EXPECT_EQ(gsSmmHandle.sResume.ulEndFlag, 0u) << c.name;
        }
    }
}

TEST(VrmDecodeDone, AScanThatReachesAProgramsEndPlaysTheNextAtNormalSpeed) {
    struct Case {
        u8 program;
        u32 dir;
        bool switches;
        u32 next;
    };
    // With five programs, a forward scan ending program 3 goes on to 4, and one ending program 5
    // has nowhere to go and only reports its end status. A backward scan that reaches the start of
    // program 3 plays program 3 again.
    const std::vector<Case> cases{{3, 1, true, 4}, {5, 1, false, 0}, {3, 0, true, 3}};
    for (const Case& c : cases) {
        StreamRig rig;
        gsIfoHandle.ucPgNs = 5;
        // The rig leaves the main state at play, so the scan has to be set up here for the switch
        // to normal speed to be reached.
        gMain = VRM_SMM_STATE_TRICK;
        CellRig::Set({{31, 8000}, {32, c.dir}});
        tagVRM_PLAY_CONTEXT& d = StreamRig::Ctx(1);
        d.ulCellKind = VRM_SMM_VOB_MOVIE;
        d.ulRequestCode = VRM_REQ_PG_LAST_CELL;
        d.ucProgram = c.program;
        d.ulNextCellKind = 2;
        ASSERT_EQ(smmHandleVobDecodeDone(&d), 0u);
        if (c.switches) {
            EXPECT_EQ(gSmm, (Strings{"state 0=2", "flush"})) << int{c.program};
            // Only the last post is examined, so notices posted ahead of the program change do not
            // matter to this test.
            EXPECT_EQ(std::get<1>(gPostedAll.back()), VRM_MSG_NEXT_PG_PLAY);
            EXPECT_EQ(std::get<2>(gPostedAll.back()), c.next);
            EXPECT_EQ(gStatus, (std::vector<u32>{VRM_STATUS_PRES_TIME}));
            // The scan ran at 8000, eight times normal. Both the rate and the direction are put
            // back, so even the backward case goes on forward at 1000.
            EXPECT_EQ(VRM_SPM_GetParam(31), 1000u);
            EXPECT_EQ(VRM_SPM_GetParam(32), 1u);
        } else {
            EXPECT_EQ(gSmm, (Strings{"end status 25"})) << int{c.program};
            EXPECT_TRUE(gStatus.empty());
        }
    }
}

TEST(VrmDecodeDone, AMovieBeforeAStillSetsUpTheStillsStreams) {
    StreamRig rig;
    tagVRM_PLAY_CONTEXT& d = StreamRig::Ctx(1);
    d.ulCellKind = VRM_SMM_VOB_MOVIE;
    d.ulNextCellKind = 1;
    d.ulRequestCode = VRM_REQ_NONE;
    // The two STIs differ on purpose. With next audio type 2 the audio attributes must be asked
    // for with 5, the additional audio's STI, and the 5 at the end of "audio attributes 1/1/5"
    // shows it.
    d.aucSti[2] = 2;  // the next still's S_VOB_STI
    d.aucSti[3] = 5;  // and its S_AA_STI
    d.sMovie.ulNextStillAudioType = 2;
    gAudio[0] = 2, gAudio[1] = 2;  // MPEG-1 stereo
    ASSERT_EQ(smmHandleVobDecodeDone(&d), 0u);
    // Audio coding 2 gives stream 192 (0xC0) and output type 0, and the channel value 2 ends the
    // braces. Both streams have to be added before their inputs resume, and the still is switched
    // off last.
    const Strings want{"add video 224 in 0 type 3",
                       "aspect 2",
                       "format 0",
                       "audio attributes 1/1/5",
                       "add audio 192/0 in 1 type 0 {7,2}",
                       "resume from idle 1",
                       "flush 1",
                       "resume from idle 0",
                       "still off"};
    EXPECT_EQ(gEngine, want);
    EXPECT_EQ(StreamRig::Ctx(0).sStill.ulAudioKind, 1u);
    EXPECT_EQ(gSmm, (Strings{"end status 34"}));
}

TEST(VrmDecodeDone, ContextsThatAreNotTheNavigatorsAreIgnored) {
    StreamRig rig;
    // This context is well formed and has its end marker set, so only its address outside the
    // navigator's array can be the reason for ignoring it.
    tagVRM_PLAY_CONTEXT stranger{};
    stranger.ulEndMarker = 1;
    EXPECT_EQ(smmHandleVobDecodeDone(nullptr), 0u);
    EXPECT_EQ(smmHandleVobDecodeDone(&stranger), 0u);
    // The refusal shows in the return value here, whereas smmHandleVobDecodeDone answers 0 for
    // foreign contexts and for null.
    EXPECT_EQ(smmUpdateSVogAttributes(&stranger), 1u);
    EXPECT_TRUE(gPostedAll.empty());
    EXPECT_TRUE(gSmm.empty());
    EXPECT_TRUE(gEngine.empty());
}

// ---- still off -------------------------------------------------------------

TEST(VrmStillOff, ALastStillWithAudioEndedByTheUserEndsThePlay) {
    StreamRig rig;
    tagVRM_PLAY_CONTEXT& cur = StreamRig::Ctx(0);
    cur.ulCellKind = VRM_SMM_VOB_STILL;
    cur.sStill.ulAudioType = 1;
    // The last still, the end marker and the absence of a request together make this the end of
    // the whole play. Because the still has audio, input 1 must be stopped and flushed as well.
    cur.sStill.ulLastStill = 1;
    cur.ulEndMarker = 1;
    cur.ulRequestCode = VRM_REQ_NONE;
    // The call answers VRM_NOT_TAKEN although it has stopped the play and told the host, so this
    // return value does not mean that nothing was done.
    EXPECT_EQ(VRM_SMM_StillOff(), VRM_NOT_TAKEN);
    EXPECT_EQ(gEngine, (Strings{"stop stream 1", "flush 1"}));
    EXPECT_EQ(gSmm, (Strings{"state 0=1", "end status 34"}));
    EXPECT_EQ(gStatus, (std::vector<u32>{VRM_STATUS_STOPPED}));
}

TEST(VrmStillOff, AStillBeforeAMovieCellInAScanKeepsTheScanRate) {
    StreamRig rig;
    gMain = VRM_SMM_STATE_TRICK;
    CellRig::Set({{31, 2000}, {32, 1}, {40, 1}});
    tagVRM_PLAY_CONTEXT& cur = StreamRig::Ctx(0);
    cur.ulCellKind = VRM_SMM_VOB_STILL;
    cur.ulNextCellKind = 0;
    cur.ulRequestCode = VRM_REQ_NONE;
    cur.aucSti[0] = 3;
    cur.usMVobType = 1 << 8;  // the next movie STI
    // The double's still duration has to turn up in the context's current time, which is checked
    // as 500 below.
    gStillTime = 500;
    ASSERT_EQ(VRM_SMM_StillOff(), 0u);
    // The fixed indexes below need at least three entries. The calls between the third and the
    // last are left unchecked.
    ASSERT_GE(gEngine.size(), 3u);
    // The scan rate of 2000 is applied before the movie's video stream is added, so the stream
    // does not start at another speed.
    EXPECT_EQ(gEngine[0], "rate param 2000/0");
    EXPECT_EQ(gEngine[1], "set rate 2000");
    EXPECT_EQ(gEngine[2], "add video 224 in 0 type 3");
    EXPECT_EQ(gEngine.back(), "still off");
    EXPECT_EQ(gSmm, (Strings{"timer stop", "still ep change"}));
    EXPECT_EQ(cur.ullCurTime, 500u);
    EXPECT_EQ(gPostedAll, (Posts{{1, 41, 0}, {3, 42, 3}}));
    EXPECT_EQ(VRM_SPM_GetParam(40), 0u);
}

// ---- trick entry -----------------------------------------------------------

TEST(VrmTrickEntry, OnlyAChangeOfReadingModeRestartsTheReader) {
    struct Case {
        const char* name;
        u32 oldFlag, newFlag, rate;
        bool restarts;
        std::vector<u32> status;
    };
    // A set new flag restarts the reader even if the old flag was set too: 8x to 16x needs a new
    // skip of 16000 / 8000 = 2. That row expects no status, since the forward scan was already
    // under way.
    const std::vector<Case> cases{{"1x to 2x", 0, 0, 2000, false, {VRM_STATUS_PRES_FWD_SCAN}},
                                  {"8x to 16x", 1, 1, 16000, true, {}},
                                  {"2x to 8x", 0, 1, 8000, true, {VRM_STATUS_PRES_FWD_SCAN}}};
    for (const Case& c : cases) {
        StreamRig rig;
        // gRate holds the reading mode in force on entry, and gNewTrickFlag is the mode answered
        // for the new rate.
        gRate.trickFlag = c.oldFlag;
        gNewTrickFlag = c.newFlag;
        CellRig::Set({{31, c.rate}, {32, 1}});
        StreamRig::Ctx(0).ulCellKind = VRM_SMM_VOB_MOVIE;
        StreamRig::Ctx(0).ucProgram = 1;
        // At 90000 ticks a second this is 5535000 ticks. The half second becomes 15 frames, which
        // gives the search time 0:1:1:15 expected below.
        StreamRig::Ctx(0).ullCurTime = 90000 * 61 + 45000;  // 00:01:01 and half a second
        ASSERT_EQ(smmTrickEntry(), 0u) << c.name;
        EXPECT_EQ(gStatus, c.status) << c.name;
        if (!c.restarts) {
            EXPECT_TRUE(gPlays.empty()) << c.name;
            EXPECT_EQ(gEngine, (Strings{"rate param " + std::to_string(c.rate) + "/0",
                                        "set rate " + std::to_string(c.rate)}))
                << c.name;
            // Without a restart there is no search and no play, so the remaining expectations do
            // not apply.
            continue;
        }
        EXPECT_EQ(gSmm, (Strings{"flush", "time search 0/1 0:1:1:15"})) << c.name;
        ASSERT_EQ(gPlays.size(), 1u) << c.name;
        EXPECT_EQ(gPlays[0].startSector, 700u) << c.name;
        EXPECT_EQ(gPlays[0].sectorExtent, 900u) << c.name;
        EXPECT_EQ(gPlays[0].trickRead, 1u) << c.name;
        EXPECT_EQ(gPlays[0].vobuSkip, c.rate / 8000) << c.name;
        EXPECT_EQ(gPlayContexts[0], &StreamRig::Ctx(0)) << c.name;
        EXPECT_EQ(StreamRig::Ctx(0).lRate, static_cast<i32>(c.rate)) << c.name;
        EXPECT_EQ(VRM_SPM_GetParam(3), 2u) << c.name;
        EXPECT_EQ(gEngine.back(), "set rate " + std::to_string(c.rate)) << c.name;
    }
}

TEST(VrmTrickEntry, ABackwardStepUnderASecondIntoTheProgramStaysInItsFirstCell) {
    StreamRig rig;
    gNewTrickFlag = 1;
    gCell.ullStartTm = 1234;
    // The cell's first sector is searched in its VOB (one without a VOBU
    // map starts its cell at its own address); parameter 19 may hold the
    // next cell's, loaded ahead.
    gVob.ulAddrOffset = 40;
    gIfoState.mVobStiNs = 1;
    CellRig::Set({{31, 1}, {32, 0}, {19, 900}, {3, 1}});
    StreamRig::Ctx(0).ulCellKind = VRM_SMM_VOB_MOVIE;
    StreamRig::Ctx(0).ucProgram = 1;
    // 45000 ticks are half a second, so no whole second is left to search for.
    StreamRig::Ctx(0).ullCurTime = 45000;
    ASSERT_EQ(smmTrickEntry(), 0u);
    ASSERT_EQ(gPlays.size(), 1u);
    // The play starts at the VOB's own address, 40, and not at the 900 left in parameter 19. The
    // extent is the same sector, and the end time is the cell's start, 1234.
    EXPECT_EQ(gPlays[0].startSector, 40u);
    EXPECT_EQ(gPlays[0].sectorExtent, 40u);
    EXPECT_EQ(gPlays[0].endTime, 1234u);
    EXPECT_EQ(gPlays[0].backward, 1u);
    EXPECT_EQ(gPlays[0].trickRead, 1u);
    EXPECT_EQ(VRM_SPM_GetParam(45), 1u);
    EXPECT_EQ(VRM_SPM_GetParam(48), 0u);
    EXPECT_EQ(VRM_SPM_GetParam(3), 2u);  // the time search's cell, no step to another
    // gIfoState is a global that outlives the rig, so the count is put back for the tests that
    // follow.
    gIfoState.mVobStiNs = 0;
}

TEST(VrmTrickEntry, AStillRestartsAsAStillTrickPlayAtOnce) {
    StreamRig rig;
    CellRig::StillCell(1, 3);
    CellRig::Set({{31, 2000}, {32, 1}, {33, 0}});
    tagVRM_PLAY_CONTEXT& cur = StreamRig::Ctx(0);
    cur.ulCellKind = VRM_SMM_VOB_STILL;
    cur.aucSti[0] = 2;
    cur.usCell = 1;
    cur.ucProgram = 1;
    // The still has audio, yet a single play is expected below: a still under trick play reads its
    // picture only.
    cur.sStill.ulAudioType = 1;
    cur.sStill.ullStillOffset = 777;
    ASSERT_EQ(smmTrickEntry(), 0u);
    EXPECT_EQ(VRM_SPM_GetParam(33), 1u);
    EXPECT_EQ(VRM_SPM_GetParam(9), 2u);
    // The offset comes from the context that was showing the still, so the time position carries
    // on from there into the restarted play.
    EXPECT_EQ(VRM_SPM_GetParam(24), 777u);
    EXPECT_EQ(VRM_SPM_GetParam(37), 1u);
    ASSERT_EQ(gPlays.size(), 1u);
    EXPECT_EQ(gPlays[0].playType, 1u);
    EXPECT_EQ(gPlayContexts[0], &StreamRig::Ctx(1));
    EXPECT_EQ(gEngine.back(), "prefill 0");
}

}  // namespace
