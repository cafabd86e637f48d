// The cell half of the DVD-VR navigator on records of the test's own: the
// stream mappings and trick-read rule as tables, the look-ahead and last-cell
// rules at cell and program edges, the requests the four plays hand to the
// reader, and the cell handlers' still stepping over erased stills. The
// searches, the engine and the reader are doubles that record what they are
// asked and answer from the case.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "../vrm_cells_rig.h"
#include "recorders/log_capture.h"
#include "runtime/temp_root.h"

namespace {

// ---- pure rules ------------------------------------------------------------

TEST(VrmCellRules, StreamMappingsAndTrickReadFollowTheirTables) {
    // Codings 2 and 3 share the output type 12. In the aspect table below, input 1 alone gives 3
    // and the other listed inputs fall back to 2.
    const std::vector<std::pair<u32, u32>> video{{0, 3}, {1, 0}, {2, 12}, {3, 12}};
    for (auto [in, out] : video) EXPECT_EQ(smmVideoType(in), out) << in;
    const std::vector<std::pair<u32, u32>> aspect{{0, 2}, {1, 3}, {2, 2},  {3, 2},  {4, 2},
                                                  {7, 2}, {8, 2}, {11, 2}, {13, 2}, {15, 2}};
    for (auto [in, out] : aspect) EXPECT_EQ(smmAspectRatio(in), out) << in;
    // Codings without an output type of their own, 1, 5 and 7 here, all give 26. Coding 0 is a
    // real one and gives 5.
    const std::vector<std::pair<u32, u32>> audio{{0, 5}, {1, 26}, {2, 0}, {3, 1}, {4, 2}, {5, 26}, {7, 26}};
    for (auto [in, out] : audio) EXPECT_EQ(smmAudioType(in), out) << in;
    const std::vector<std::pair<u32, u32>> dual{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {9, 0}};
    for (auto [in, out] : dual) EXPECT_EQ(smmDualMonoMode(in), out) << in;
    // The limits differ by direction. Forward, 2000 still reads everything and 2001 does not;
    // backward, -2000 already reads in trick mode while -1999 does not. A rate of -1, the backward
    // step, is a case of its own, and beyond 128000 either way the answer is 0.
    const std::vector<std::pair<i32, u32>> trick{{1000, 0},   {2000, 0},    {2001, 1},   {128000, 1},
                                                 {128001, 0}, {-1999, 0},   {-2000, 1},  {-1, 1},
                                                 {1, 0},      {-128000, 1}, {-128001, 0}};
    for (auto [in, out] : trick) EXPECT_EQ(smmTrickRead(in), out) << in;
    // These are the start offsets of a still's audio in 90 kHz ticks, chosen by the TV system
    // value. The still plays below expect them as start times.
    EXPECT_EQ(smmStillAudioOffset(0), 93003u);
    EXPECT_EQ(smmStillAudioOffset(1), 93600u);
}

TEST(VrmCellRules, AudioStreamIdsByCodingKeepOnlyTheStreamsLowBit) {
    struct Case {
        u32 stream, coding, id, sub;
    };
    // Only the low bit of the stream number counts: stream 3 with coding 4 gives 0xA0 + 1 = 0xA1,
    // and stream 2 with coding 2 gives 0xC0 + 0. Codings 1 and 6 have no stream and give zeros,
    // though the call still returns 0.
    const std::vector<Case> cases{{0, 0, 0xBD, 0x80}, {1, 0, 0xBD, 0x81}, {1, 2, 0xC1, 0},
                                  {0, 3, 0xD0, 0},    {1, 4, 0xBD, 0xA1}, {3, 4, 0xBD, 0xA1},
                                  {2, 2, 0xC0, 0},    {0, 1, 0, 0},       {0, 6, 0, 0}};
    for (const Case& c : cases) {
        // The 99s show that both outputs are written even for a coding without a stream. Otherwise
        // the old values would remain.
        u32 id = 99, sub = 99;
        EXPECT_EQ(VRM_PBM_GetAudioStreamId(c.stream, c.coding, &id, &sub), 0u);
        EXPECT_EQ(id, c.id) << c.stream << "/" << c.coding;
        EXPECT_EQ(sub, c.sub) << c.stream << "/" << c.coding;
    }
}

// ---- last cell and look-ahead ----------------------------------------------

TEST(VrmCellLookAhead, LastCellByDirectionScopeAndStill) {
    struct Case {
        const char* name;
        u32 playlist, program, scope, cell, dir, kind, still;
        u32 last;
    };
    // 3 programs of 2 cells; playlist 1 of 4 cells; still cells span 3..6.
    const std::vector<Case> cases{
        {"all programs, last cell of the last", 0, 3, 0, 2, 1, 0, 0, 1},
        {"all programs, last cell of another", 0, 2, 0, 2, 1, 0, 0, 0},
        {"one program, its last cell", 0, 2, 1, 2, 1, 0, 0, 1},
        {"one program, not its last cell", 0, 2, 1, 1, 1, 0, 0, 0},
        {"playlist, last cell", 1, 0, 0, 4, 1, 0, 0, 1},
        {"playlist, third cell", 1, 0, 0, 3, 1, 0, 0, 0},
        {"backward, cell 1 movie", 0, 2, 0, 1, 0, 0, 0, 1},
        {"backward, cell 2", 0, 2, 0, 2, 0, 0, 0, 0},
        {"backward, still cell at its first still", 0, 2, 0, 1, 0, 1, 3, 1},
        {"backward, still cell past its first still", 0, 2, 0, 1, 0, 1, 4, 0},
        {"forward, still cell at its last still", 0, 3, 0, 2, 1, 1, 6, 1},
        {"forward, still cell short of its last still", 0, 3, 0, 2, 1, 1, 5, 0},
        {"unknown cell kind", 0, 3, 0, 2, 1, 2, 6, 0},
    };
    // A still cell is last only if its cell and its still number are both at the end for the
    // direction. Going forward from cell 2 of program 3, still 6 is last and still 5 is not.
    // Backward, cell 1 ends the play even in program 2, so earlier programs are not entered.
    for (const Case& c : cases) {
        CellRig rig;
        // The still range is set for movie rows too, which shows that it has no influence unless
        // parameter 4 says the cell is a still cell.
        gCell.ucFirstSVob = 3, gCell.ucLastSVob = 6;
        CellRig::Set({{0, c.playlist},
                      {1, c.program},
                      {2, c.scope},
                      {3, c.cell},
                      {32, c.dir},
                      {4, c.kind},
                      {9, c.still}});
        EXPECT_EQ(smmIsLastCell(), c.last) << c.name;
    }
}

TEST(VrmCellLookAhead, NextCellAtCellAndProgramEdges) {
    struct Case {
        const char* name;
        u32 playlist, program, scope, cell, dir;
        u32 kind;                         // 2 when nothing follows
        // The tuple holds playlist, program and cell. Program 1, cell 2 of 2 with all programs in
        // scope must ask for {0, 2, 1}, the first cell of the next program.
        std::tuple<u32, u32, u32> asked;  // the cell looked up otherwise
    };
    const std::vector<Case> cases{
        {"next cell of the program", 0, 1, 0, 1, 1, 0, {0, 1, 2}},
        {"first cell of the next program", 0, 1, 0, 2, 1, 0, {0, 2, 1}},
        {"end of the last program", 0, 3, 0, 2, 1, 2, {}},
        {"one program ends at its last cell", 0, 1, 1, 2, 1, 2, {}},
        {"past the program's cells: the same cell", 0, 1, 0, 5, 1, 0, {0, 1, 5}},
        {"playlist next cell", 1, 0, 0, 2, 1, 0, {1, 1, 3}},
        {"playlist end", 1, 0, 0, 4, 1, 2, {}},
        {"backward at cell 1, all programs", 0, 2, 0, 1, 0, 2, {}},
        {"backward at cell 1, one program", 0, 2, 1, 1, 0, 2, {}},
        {"backward to the previous cell", 0, 2, 0, 2, 0, 0, {0, 2, 1}},
    };
    for (const Case& c : cases) {
        CellRig rig;
        CellRig::Set({{0, c.playlist}, {1, c.program}, {2, c.scope}, {3, c.cell}, {32, c.dir}});
        // The nines are neither a valid kind nor a valid detail, so an answer that was not written
        // would show.
        tagVRM_NEXT_CELL next{9, 9, 9, 9};
        ASSERT_EQ(smmGetNextCellSti(&next), 0u) << c.name;
        EXPECT_EQ(next.ulKind, c.kind) << c.name;
        if (c.kind == 2) {
            // When nothing follows, kind 2 has to be decided from the counts alone, without
            // looking up a cell that does not exist.
            EXPECT_TRUE(gStiAsked.empty()) << c.name;
        } else {
            EXPECT_EQ(gStiAsked, (std::vector<std::tuple<u32, u32, u32>>{c.asked})) << c.name;
        }
    }
}

TEST(VrmCellLookAhead, StillsWithinACellCompareAudioTypesAndStayInsideTheGroup) {
    CellRig rig;
    CellRig::StillCell(3, 6);
    // Entries are numbered from 1 and stored from 0, so entry 4 is gEnt[3]. The audio type sits in
    // the top two bits of ucType, and 2 << 6 makes it type 2.
    gEnt[3].ucType = 2 << 6;  // entry 4 has additional audio
    gEnt[3].usWord2 = 5;
    tagVRM_NEXT_CELL next{};
    ASSERT_EQ(smmGetNextCellSti(&next), 0u);
    EXPECT_EQ(next.ulKind, 1u);
    EXPECT_EQ(next.ulDetail, 2u);
    EXPECT_EQ(next.ucSAaSti, 15);  // the S_AAGI's own STI, not the still's
    // From still 4 the next one is entry 5, which has no audio, so the detail falls back from 2 to
    // 0 while the kind stays a still.
    CellRig::Set({{9, 4}});
    ASSERT_EQ(smmGetNextCellSti(&next), 0u);
    EXPECT_EQ(next.ulKind, 1u);
    EXPECT_EQ(next.ulDetail, 0u);
    CellRig::Set({{9, 5}});
    ASSERT_EQ(smmGetNextCellSti(&next), 0u);
    EXPECT_EQ(next.ulKind, 2u);
    EXPECT_TRUE(gStiAsked.empty());
    // A still number past the group is refused, not read.
    gSVog.ucSVobNs = 4;
    CellRig::Set({{9, 4}});
    EXPECT_EQ(smmGetNextCellSti(&next), 1u);
}

// ---- movie plays -----------------------------------------------------------

TEST(VrmCellMoviePlay, RequestsTheSearchedRangeIntoTheOtherContext) {
    CellRig rig;
    // Parameter 36 names the context in use. Starting from 0, the play must fill context 1 and its
    // trick table, leaving the context of the running cell untouched.
    CellRig::Set({{19, 1000}, {20, 1999}, {21, 5000}, {22, 9000}, {23, 123}, {36, 0}});
    gVob.usVobuEntNs = 2;
    // The third field is the VOBU's size in sectors, and addresses are built by adding sizes up.
    // The second entry therefore lies at 1000 + 10 = 1010, as checked below.
    gVob.psVobuEnt = new IFO_VOBU_ENT[2]{{4, 0, 10}, {5, 0, 12}};
    gVob.ulAddrOffset = 1000;
    gSti[{0, 1, 2}] = {0, 2, 0, 0};  // the next cell uses another movie STI
    ASSERT_EQ(smmMVobDrPlay(), 0u);
    ASSERT_EQ(gPlays.size(), 1u);
    const _tagDR_PARAMS_VRM& r = gPlays[0];
    EXPECT_EQ(r.stream, 0u);
    EXPECT_EQ(r.playType, 0u);
    EXPECT_EQ(r.startSector, 1000u);
    EXPECT_EQ(r.sectorExtent, 1999u);
    EXPECT_EQ(r.startTime, 5000u);
    EXPECT_EQ(r.endTime, 9000u);
    EXPECT_EQ(r.trickRead, 0u);
    EXPECT_EQ(r.seamlessGap, 0u);
    EXPECT_EQ(gPlayContexts[0], &gsSmmHandle.asCtx[1]);
    EXPECT_EQ(r.trickTable, &gsSmmHandle.asTrick[1]);
    ASSERT_EQ(gsSmmHandle.asTrick[1].usCount, 2);
    EXPECT_EQ(gsSmmHandle.asTrick[1].psEntry[1].ulAddr, 1010u);
    const tagVRM_PLAY_CONTEXT& c = gsSmmHandle.asCtx[1];
    EXPECT_EQ(c.ulCellKind, 0u);
    EXPECT_EQ(c.ulNextCellKind, 0u);
    EXPECT_EQ(c.ulRequestCode, VRM_REQ_NONE);
    EXPECT_EQ(c.lRate, 1000);
    EXPECT_EQ(c.ullCurTime, 123u);
    EXPECT_EQ(VRM_SPM_GetParam(36), 1u);
    // The end time is kept for the next play, which compares its own start with it to decide
    // whether two playlist cells join.
    EXPECT_EQ(VRM_SPM_GetParam(46), 9000u);
    EXPECT_EQ(gEngine, (std::vector<std::string>{"audio attributes 0/0/1"}));

    gSti[{0, 1, 2}] = {0, 1, 0, 0};  // the same STI
    // This play starts with parameter 36 at 1 and brings it back to 0, so successive movie plays
    // alternate between the two contexts whichever STI follows.
    ASSERT_EQ(smmMVobDrPlay(), 0u);
    EXPECT_EQ(VRM_SPM_GetParam(36), 0u);
    // The test owns the array. The pointer is cleared too, because gVob is a global that outlives
    // this test and would otherwise point to freed memory.
    delete[] gVob.psVobuEnt;
    gVob.psVobuEnt = nullptr;
}

TEST(VrmCellMoviePlay, SeamlessJoinForProgramsAndForPlaylistsThatMeetTheLastEnd) {
    struct Case {
        const char* name;
        u32 playlist;
        u32 previousEnd;  // parameter 46
        u32 gap;
        u32 p47;
    };
    // A program joins whatever parameter 46 holds. A playlist joins only if the new start, 5000,
    // equals the previous end, so 5000 joins and 4000 does not.
    const std::vector<Case> cases{{"program", 0, 0, 300, 0},
                                  {"playlist meeting the previous end", 1, 5000, 300, 1},
                                  {"playlist elsewhere", 1, 4000, 0, 0}};
    for (const Case& c : cases) {
        CellRig rig;
        gVob.usVobType = 0x0080;
        // The gap is this VOB's first SCR minus the previous one's last, 1300 - 1000 = 300. When
        // the cells join, the play also starts at 1300 rather than at the searched 5000.
        gVob.aulBlk12Tm[0] = 1300;  // this VOB's first SCR
        gVob.aulBlk12Tm[1] = 1000;  // the previous VOB's last
        // Parameter 47 begins at 7, a value that neither outcome uses, so a playlist play has to
        // write 0 or 1. For a program it is not checked.
        CellRig::Set({{0, c.playlist}, {21, 5000}, {22, 9000}, {46, c.previousEnd}, {47, 7}});
        ASSERT_EQ(smmMVobDrPlay(), 0u) << c.name;
        EXPECT_EQ(gPlays[0].seamlessGap, c.gap) << c.name;
        EXPECT_EQ(gPlays[0].startTime, c.gap ? 1300u : 5000u) << c.name;
        if (c.playlist) {
            EXPECT_EQ(VRM_SPM_GetParam(47), c.p47) << c.name;
        }
    }
}

TEST(VrmCellMoviePlay, TrickPlayReadsFirstReferencePicturesByRateAndSkips) {
    struct Case {
        u32 rate, dir;
        u32 trickFlag, skip;
        u32 trickRead, backward, vobuSkip;
    };
    // trickRead follows the signed rate, while vobuSkip takes the skip count only if trickFlag is
    // set. Row {1999, 0} has a skip of 5 but flag 0, so it expects 0. Row {1, 0} reads in trick
    // mode although its flag is 0.
    const std::vector<Case> cases{{2000, 1, 0, 0, 0, 0, 0}, {2001, 1, 1, 2, 1, 0, 2},
                                  {8000, 1, 1, 3, 1, 0, 3}, {1999, 0, 0, 5, 0, 1, 0},
                                  {2000, 0, 1, 1, 1, 1, 1}, {1, 0, 0, 0, 1, 1, 0}};
    for (const Case& c : cases) {
        CellRig rig;
        CellRig::Set({{31, c.rate}, {32, c.dir}});
        gRate.trickFlag = c.trickFlag, gRate.skipCount = c.skip;
        ASSERT_EQ(smmMVobDrTrickPlay(), 0u);
        ASSERT_EQ(gPlays.size(), 1u);
        EXPECT_EQ(gPlays[0].trickRead, c.trickRead) << c.rate << "/" << c.dir;
        EXPECT_EQ(gPlays[0].backward, c.backward) << c.rate << "/" << c.dir;
        EXPECT_EQ(gPlays[0].vobuSkip, c.vobuSkip) << c.rate << "/" << c.dir;
        // The context stores one signed rate: a backward 2000 becomes -2000. The casts come first
        // because negating the unsigned value would wrap around.
        EXPECT_EQ(gsSmmHandle.asCtx[1].lRate, c.dir ? static_cast<i32>(c.rate) : -static_cast<i32>(c.rate));
    }
}

TEST(VrmCellMoviePlay, AFailedLookAheadTellsTheHostAndReadsNothing) {
    CellRig rig;
    // The next cell is looked up before the reader is asked for anything, so a failure there
    // leaves gPlays empty and sends a single status.
    gFailLookAhead = 1;
    EXPECT_EQ(smmMVobDrPlay(), 1u);
    EXPECT_TRUE(gPlays.empty());
    EXPECT_EQ(gStatus, (std::vector<u32>{VRM_STATUS_PLAY_FAILED}));
    // Clearing the list makes sure that the status found below was sent by the trick play and not
    // left over from the normal one.
    gStatus.clear();
    EXPECT_EQ(smmMVobDrTrickPlay(), 1u);
    EXPECT_TRUE(gPlays.empty());
    EXPECT_EQ(gStatus, (std::vector<u32>{VRM_STATUS_PLAY_FAILED}));
}

TEST(VrmCellMoviePlay, DualMonoModeReachesTheOutputOnlyForDualMonoAudio) {
    struct Case {
        u32 channels, setting;
        std::vector<std::string> calls;
        u32 recorded;
    };
    // With channel value 2 the setting is ignored, the output is not called and 4 is recorded.
    // With channel value 1 the setting goes through smmDualMonoMode, so an out-of-range 4 becomes
    // 0.
    const std::vector<Case> cases{{2, 2, {}, 4}, {1, 2, {"dual mono 2"}, 2}, {1, 4, {"dual mono 0"}, 0}};
    for (const Case& c : cases) {
        CellRig rig;
        gAudio[1] = c.channels;
        CellRig::Set({{16, c.setting}});
        ASSERT_EQ(smmMVobDrPlay(), 0u);
        std::vector<std::string> dual;
        // The play also logs its audio attribute request to gEngine, so only the dual mono calls
        // are picked out for the comparison.
        for (const auto& e : gEngine)
            if (e.rfind("dual mono", 0) == 0) dual.push_back(e);
        EXPECT_EQ(dual, c.calls) << c.channels << "/" << c.setting;
        EXPECT_EQ(gsSmmHandle.asCtx[1].sMovie.ulChannelMode, c.recorded);
    }
}

// ---- plays kept inside their VRO files ------------------------------------

// The disc's three VRO files, 100, 50 and 20 sectors long (sparse).
struct VroFiles {
    VroFiles() {
        for (const auto& [name, sectors] :
             {std::pair{"VR_MOVIE.VRO", 100}, std::pair{"VR_STILL.VRO", 50}, std::pair{"VR_AUDIO.VRO", 20}}) {
            const std::filesystem::path file = root.host("/mnt/cdrom/DVD_RTAV/") + name;
            // The empty file has to exist before it can be resized. Growing it then gives the size
            // the range check needs, 100 * 2048 = 204800 bytes for the movie file, without writing
            // any data.
            TempRoot::Write(file.string(), {});
            std::filesystem::resize_file(file, sectors * 2048ull);
        }
    }
    // Members are constructed before the constructor's body runs, so the directory is ready when
    // the files are created in it.
    TempRoot root{"vrm_vro"};
};

TEST(VrmCellPlayRange, AMoviePlayPastTheFilesEndIsRefusedAndLogged) {
    struct Case {
        u32 first, last;
        bool played;
    };
    // The last sector is the file's last; one past it; an empty range (last
    // before first), which reads nothing wherever it lies.
    const Case cases[] = {{0, 99, true}, {0, 100, false}, {60, 4000000000u, false}, {300, 200, true}};
    // For movies the second number is the last sector, not a count, so 99 fits a file of 100
    // sectors and 100 does not. The huge last sector shows that the comparison survives numbers
    // whose byte offset exceeds 32 bits.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "-" + std::to_string(c.last));
        VroFiles files;
        CellRig rig;
        LogCapture log;
        CellRig::Set({{19, c.first}, {20, c.last}});
        EXPECT_EQ(smmMVobDrPlay(), c.played ? 0u : 1u);
        EXPECT_EQ(gPlays.size(), c.played ? 1u : 0u);
        // A refusal must log this line exactly once, with the file's real length in sectors. A
        // play that goes ahead must not log it.
        EXPECT_EQ(
            log.count("PlayInsideFile(): sectors " + std::to_string(c.first) + "-" + std::to_string(c.last) +
                      " lie outside /mnt/cdrom/DVD_RTAV/VR_MOVIE.VRO (100 sectors)"),
            c.played ? 0u : 1u);
    }
}

TEST(VrmCellPlayRange, AStillOrItsAudioPastItsFilesEndIsRefused) {
    struct Case {
        const char* what;
        u32 audioType;
        u32 stillFirst, stillCount, audioFirst, audioCount;
        size_t plays;  // before the refusal, or both
    };
    // Audio type 1 reads the still's audio from VR_STILL.VRO (parameters 27
    // and 28), type 2 from VR_AUDIO.VRO (29 and 30).
    const Case cases[] = {
        {"both inside", 1, 0, 40, 40, 10, 2},
        {"still past the end", 1, 45, 6, 0, 1, 0},
        {"audio past the end", 1, 0, 40, 41, 10, 1},
        {"added audio inside", 2, 0, 40, 0, 20, 2},
        {"added audio past the end", 2, 0, 40, 1, 20, 1},
        {"an empty count", 2, 0, 40, 90, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VroFiles files;
        CellRig rig;
        CellRig::StillCell(1, 4);
        const u32 audioFirst = c.audioType == 1 ? 27 : 29;
        CellRig::Set({{6, c.audioType},
                      {15, 0},
                      {25, c.stillFirst},
                      {26, c.stillCount},
                      {audioFirst, c.audioFirst},
                      {audioFirst + 1, c.audioCount}});
        // The still's picture goes to the reader before the audio range is checked. A refused
        // audio range therefore returns 1 with one play already made, while a refused picture
        // leaves none.
        EXPECT_EQ(smmSVobDrPlay(), c.plays == 2 ? 0u : 1u);
        EXPECT_EQ(gPlays.size(), c.plays);
    }
}

// ---- still plays -----------------------------------------------------------

TEST(VrmCellStillPlay, AudioComesFromTheFileParameter15Chooses) {
    struct Case {
        u32 audioType, pref, tv;
        u32 videoType, audioPlayType, audioStart, audioCount;
        u64 offset;
    };
    // Audio types 1 and 2 have one source each, and the preference only matters for type 3, which
    // has both: 0 takes the still's own audio (parameters 27 and 28), 1 the added audio (29 and
    // 30).
    const std::vector<Case> cases{{1, 0, 0, 2, 2, 27, 28, 93003},
                                  {2, 0, 1, 3, 3, 29, 30, 93600},
                                  {3, 1, 0, 3, 3, 29, 30, 93003},
                                  {3, 0, 1, 2, 2, 27, 28, 93600}};
    for (const Case& c : cases) {
        CellRig rig;
        CellRig::StillCell(1, 4);
        gVideo[2] = c.tv;
        // 450000 ticks are five seconds. The audio has to last as long as the still, so its end
        // time is the start offset plus this value: 93003 + 450000 = 543003 in the first row.
        gStillTime = 450000;
        CellRig::Set(
            {{6, c.audioType}, {15, c.pref}, {25, 25}, {26, 26}, {27, 27}, {28, 28}, {29, 29}, {30, 30}});
        ASSERT_EQ(smmSVobDrPlay(), 0u);
        ASSERT_EQ(gPlays.size(), 2u);
        EXPECT_EQ(gPlays[0].stream, 0u);
        EXPECT_EQ(gPlays[0].playType, c.videoType);
        EXPECT_EQ(gPlays[0].startSector, 25u);
        EXPECT_EQ(gPlays[0].sectorExtent, 26u);
        EXPECT_EQ(gPlays[1].stream, 1u);
        EXPECT_EQ(gPlays[1].playType, c.audioPlayType);
        EXPECT_EQ(gPlays[1].startSector, c.audioStart);
        EXPECT_EQ(gPlays[1].sectorExtent, c.audioCount);
        EXPECT_EQ(gPlays[1].startTime, c.offset);
        EXPECT_EQ(gPlays[1].endTime, c.offset + 450000);
        EXPECT_EQ(gPlayContexts[1], &gsSmmHandle.asCtx[1]);
        // With audio the context carries no request. The still without audio in the next test
        // carries the pending status instead.
        EXPECT_EQ(gsSmmHandle.asCtx[1].ulRequestCode, VRM_REQ_NONE);
    }
}

TEST(VrmCellStillPlay, AStillWithoutAudioCarriesThePendingStatusAndIsLastOnlyAtTheCellsLastEntry) {
    CellRig rig;
    CellRig::StillCell(5, 8);
    // With audio type 0 a single play of type 1 is made, and the 12 waiting in parameter 38 moves
    // into the context as its request code.
    CellRig::Set({{6, 0}, {38, 12}});
    ASSERT_EQ(smmSVobDrPlay(), 0u);
    ASSERT_EQ(gPlays.size(), 1u);
    EXPECT_EQ(gPlays[0].playType, 1u);
    EXPECT_EQ(gsSmmHandle.asCtx[1].ulRequestCode, 12u);
    EXPECT_EQ(gsSmmHandle.asCtx[1].sStill.ulLastStill, 0u);  // the fifth entry, the cell's first
    EXPECT_EQ(gsSmmHandle.asCtx[1].sStill.ullAudioOffset, 0u);
    // Stills run from 5 to 8 in this cell, so 8 is its last. The last-still mark follows the
    // number within the cell's range, not the count of stills shown.
    CellRig::Set({{9, 8}});
    ASSERT_EQ(smmSVobDrPlay(), 0u);
    EXPECT_EQ(gsSmmHandle.asCtx[1].sStill.ulLastStill, 1u);
}

// ---- cell start and handlers -----------------------------------------------

TEST(VrmCellStillStart, FirstStillSkipsErasedStillsOnlyWhenAskedTo) {
    struct Case {
        const char* name;
        u32 dir, showErased;
        std::vector<u8> erased;
        u32 first;
    };
    // Backward play starts at still 6, the far end of 3 to 6. With 3 and 4 erased a forward start
    // moves on to 5, unless parameter 34 asks for erased stills. If all four are erased the search
    // falls back to 3, so the cell still has a start.
    const std::vector<Case> cases{{"forward", 1, 0, {}, 3},
                                  {"backward starts at the last", 0, 0, {}, 6},
                                  {"erased first still skipped", 1, 0, {3, 4}, 5},
                                  {"erased stills shown", 1, 1, {3, 4}, 3},
                                  {"all erased: the first stays", 1, 0, {3, 4, 5, 6}, 3}};
    for (const Case& c : cases) {
        CellRig rig;
        gCell.ucCellType = 0x20, gCell.ucFirstSVob = 3, gCell.ucLastSVob = 6;
        // Still numbers count from 1 and the entries from 0. The erased bit is added with an OR so
        // that the audio type in the same byte stays as it was.
        for (u8 s : c.erased) gEnt[s - 1].ucType |= IFO_SVOB_ERASED;
        CellRig::Set({{32, c.dir}, {34, c.showErased}});
        ASSERT_EQ(VRM_SMM_CellPbInit(), 0u) << c.name;
        EXPECT_EQ(VRM_SPM_GetParam(4), 1u) << c.name;
        EXPECT_EQ(VRM_SPM_GetParam(9), c.first) << c.name;
        // The search double places still n at sector 100 + n, so this shows that the search was
        // made for the chosen still and not for the first candidate.
        EXPECT_EQ(VRM_SPM_GetParam(25), 100u + c.first) << c.name;
    }
}

TEST(VrmCellHandlers, PlayStepsThroughStillsAndEndsTheCellAtItsLast) {
    CellRig rig;
    CellRig::StillCell(3, 5, {4});
    gStillTime = 1000;
    CellRig::Set({{24, 50}, {34, 0}});
    ASSERT_EQ(smmCellPlayState(VRM_MSG_STREAM_BEGIN), 0u);
    EXPECT_EQ(VRM_SPM_GetParam(9), 5u);  // 4 is erased
    // The time moves on by the one still that was shown, 50 + 1000. The skipped still 4 adds
    // nothing.
    EXPECT_EQ(VRM_SPM_GetParam(24), 1050u);
    ASSERT_EQ(gPlays.size(), 1u);
    EXPECT_EQ(gPlays[0].startSector, 105u);
    // Still 5 is the cell's last, so this second step posts the cell's end and reads nothing.
    // Starting the next cell is left to whoever handles that message.
    ASSERT_EQ(smmCellPlayState(VRM_MSG_STREAM_BEGIN), 0u);
    EXPECT_EQ(gPosted, (std::vector<u32>{VRM_MSG_CELL_END}));
    EXPECT_EQ(VRM_SPM_GetParam(24), 1050u);  // the last still's time is not added
    EXPECT_EQ(gPlays.size(), 1u);
    EXPECT_EQ(smmCellPlayState(VRM_MSG_CELL_END), 0u);  // other ids are not acted on
    EXPECT_EQ(gPosted.size(), 1u);
}

TEST(VrmCellHandlers, TrickBackwardSubtractsStillTimesAndEndsTheCellWithoutShowingAnErasedStill) {
    CellRig rig;
    CellRig::StillCell(3, 6, {3, 4});
    gStillTime = 1000;
    CellRig::Set({{9, 6}, {24, 5000}, {32, 0}, {31, 2000}, {34, 0}});
    // Backward, the step goes from still 6 to 5 and takes the still's time off: 5000 - 1000 =
    // 4000.
    ASSERT_EQ(smmCellTrickState(VRM_MSG_STREAM_BEGIN), 0u);
    EXPECT_EQ(VRM_SPM_GetParam(9), 5u);
    EXPECT_EQ(VRM_SPM_GetParam(24), 4000u);
    ASSERT_EQ(gPlays.size(), 1u);
    EXPECT_EQ(gPlays[0].playType, 1u);
    EXPECT_TRUE(gPosted.empty());
    // Stills 4 and 3 are erased: the cell ends, and no hidden still is read.
    ASSERT_EQ(smmCellTrickState(VRM_MSG_STREAM_BEGIN), 0u);
    EXPECT_EQ(gPosted, (std::vector<u32>{VRM_MSG_CELL_END}));
    EXPECT_EQ(gPlays.size(), 1u);
    // The still number stays at 5 when no visible still is left, so it does not come to rest on an
    // erased one.
    EXPECT_EQ(VRM_SPM_GetParam(9), 5u);
}

TEST(VrmCellHandlers, MovieCellsEndAtTheirData) {
    CellRig rig;
    // A movie cell has no stills to step through, so the same message ends the cell at once in
    // both handlers.
    EXPECT_EQ(smmCellPlayState(VRM_MSG_STREAM_BEGIN), 0u);
    EXPECT_EQ(smmCellTrickState(VRM_MSG_STREAM_BEGIN), 0u);
    EXPECT_EQ(gPosted, (std::vector<u32>{VRM_MSG_CELL_END, VRM_MSG_CELL_END}));
    EXPECT_TRUE(gPlays.empty());
}

// ---- entry actions ---------------------------------------------------------

TEST(VrmCellEntry, StillEntryAddsAudioOnInputOneAndPrefillsBothInputs) {
    CellRig rig;
    CellRig::StillCell(1, 2);
    // Coding 4 gives stream 189 with substream 160 (0xBD and 0xA0) and output type 2. Channel
    // value 1 is what lets the setting 3 in parameter 16 reach the output as "dual mono 3".
    gAudio[0] = 4, gAudio[1] = 1;  // LPCM dual mono
    gStillTime = 90000;
    CellRig::Set({{6, 1}, {16, 3}, {25, 10}, {26, 2}, {27, 12}, {28, 4}});
    ASSERT_EQ(smmVobStillEntry(), 0u);
    EXPECT_EQ(VRM_SPM_GetParam(33), 0u);
    ASSERT_EQ(gPlays.size(), 2u);
    // The entry fills context 0, the current one, and leaves parameter 36 at 0, unlike a movie
    // play, which moves to the other context.
    EXPECT_EQ(gPlayContexts[0], &gsSmmHandle.asCtx[0]);
    EXPECT_EQ(gPlays[1].startTime, 93003u);
    EXPECT_EQ(gPlays[1].endTime, 93003u + 90000);
    // Both streams are set up before either input is prefilled, so that the data finds its decoder
    // ready. The audio attributes have to come before the audio stream, which is built from them.
    const std::vector<std::string> want{
        "add video 224 in 0 type 3",           "aspect 2",    "format 0",  "audio attributes 1/0/1",
        "add audio 189/160 in 1 type 2 {7,1}", "dual mono 3", "prefill 0", "prefill 1"};
    EXPECT_EQ(gEngine, want);
    EXPECT_EQ(gsSmmHandle.asCtx[0].ulContinuation, 1u);
    EXPECT_EQ(VRM_SPM_GetParam(36), 0u);
}

// ---- failures --------------------------------------------------------------

TEST(VrmCellFailures, AFailedSearchEndsTheStepWithItsLineAndReadsNothing) {
    struct Case {
        const char* name;
        // This name makes one of the recording doubles fail, so each row breaks a single search
        // and leaves the others working.
        std::string fail;
        u32 audioType;
        u32 (*step)();
        // The text is compared as it stands, so trailing spaces count, as does the missing space
        // after the colon in the still entry audio row.
        std::string line;
    };
    const std::vector<Case> cases{
        {"still search", "still", 0, [] { return VRM_SMM_StillVobPbInit(3); },
         "VRM_SMM_StillVobPbInit(): VRM_SRU_StillVobSearch() API Failed "},
        {"audio group", "saagi", 2, [] { return VRM_SMM_StillVobPbInit(3); },
         "VRM_SMM_StillVobPbInit(): VRM_IFO_UpdateSAagi() API Failed "},
        {"audio unit", "add audio", 2, [] { return VRM_SMM_StillVobPbInit(3); },
         "VRM_SMM_StillVobPbInit(): VRM_SRU_StillAddAudioSearch() API Failed "},
        {"movie audio", "audio", 0, [] { return smmMVobDrPlay(); },
         "smmMVobDrPlay(): VRM_SRU_GetAudioAttributes() API Failed "},
        {"trick audio", "audio", 0, [] { return smmMVobDrTrickPlay(); },
         "VRM_PBM_AudioSelect(): VRM_SRU_GetAudioAttributes() API Failed "},
        {"movie entry video", "video", 0, [] { return smmVobPlayEntry(); },
         "smmVobPlayEntry(): VRM_SRU_GetVideoAttributes() API Failed "},
        {"still entry video", "video", 0, [] { return smmVobStillEntry(); },
         "smmVobStillEntry(): VRM_SRU_GetVideoAttributes() API Failed "},
        {"still entry audio", "audio", 1, [] { return smmVobStillEntry(); },
         "smmVobStillEntry():VRM_SRU_GetAudioAttributes() API Failed "},
        {"next still in play", "still", 0, [] { return smmCellPlayState(VRM_MSG_STREAM_BEGIN); },
         "smmCellPlayState(): VRM_SMM_StillVobPbInit() API Failed 1"},
    };
    for (const Case& c : cases) {
        CellRig rig;
        CellRig::StillCell(3, 6);
        // Still 3 is entry gEnt[2], and its top two bits carry the audio type: 2 << 6 sends the
        // step to the additional audio searches. Parameter 6 gets the same type below for the
        // steps that read it from there.
        gEnt[2].ucType = static_cast<u8>(c.audioType << 6);
        gFail.insert(c.fail);
        CellRig::Set({{6, c.audioType}});
        LogCapture log;
        EXPECT_EQ(c.step(), 1u) << c.name;
        EXPECT_TRUE(log.contains(c.line)) << c.name << ": " << log.text();
        EXPECT_TRUE(gPlays.empty()) << c.name;
    }
}

TEST(VrmCellFailures, StepsWithoutTheirRecordsFailOrDoNothing) {
    CellRig rig;
    // The record is removed after the rig is built. Functions that need it to do their work return
    // 1, while the two handlers return 0 and post nothing, so a stray message does not end a cell.
    gsIfoHandle.psCellInfo = nullptr;
    EXPECT_EQ(VRM_SMM_CellPbInit(), 1u);
    EXPECT_EQ(smmCellPlayState(VRM_MSG_STREAM_BEGIN), 0u);
    EXPECT_EQ(smmCellTrickState(VRM_MSG_STREAM_BEGIN), 0u);
    // Without a record the answer is "not last", which is an answer and not an error code.
    EXPECT_EQ(smmIsLastCell(), 0u);
    tagVRM_NEXT_CELL next{};
    EXPECT_EQ(smmGetNextCellSti(&next), 1u);
    EXPECT_EQ(smmMVobDrPlay(), 1u);
    EXPECT_TRUE(gPlays.empty());
    EXPECT_TRUE(gPosted.empty());
}

}  // namespace
