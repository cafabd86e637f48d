// Cell and program advance in play and trick, the entry points passed at a
// cell's start, the failures of a cell start, and the end-of-playback
// notices by request code and repeat mode. The reader's records, the cell
// half and the status sender are doubles; what is posted is recorded.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/vrm/dam/vrm_dam.h"
#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/vrm_sru.h"
#include "doubles/nav_engine_calls_impl.h"
#include "doubles/next_symbol.h"
#include "recorders/log_capture.h"
#include "rigs/vrm_smm_rig.h"

namespace {

// Drives the program and playlist handlers of the playback state machine one message at a time and
// checks what they call, post, report and leave in the registers. The handlers run for real, while
// the functions they call are replaced here by doubles that share the globals below: some steer a
// double's answer, others collect what it was asked. PgPlRig resets most of that state, so each
// case builds a rig first, then sets its position and answers, calls a handler and compares.
std::vector<std::string> gCalls;  // cell loads, plays and cell-handler calls, in order
// Source and id of each message that was held back instead of being queued.
std::vector<std::pair<u32, u32>> gPosted;
// Type and first parameter of each status record; the other parameters are dropped, so no test
// here can check them.
std::vector<std::pair<u32, uintptr_t>> gEvents;
// Keys are the full recorded names, arguments included, such as "cell 0/1/2"; a name that is
// absent succeeds with 0.
std::map<std::string, u32> gFail;  // call name -> result
u32 gRepeatMode = VRM_DAM_REPEAT_NONE;
u16 gEpNs = 0;
u64 gCellTime = 0;
u64 gStillTime = 0;

IFO_CELL_INFO gCell{};
IFO_MOVIE_EP gMovieEp{};
IFO_STILL_EP gStillEp{};
IFO_SVOB_ENT gSVobEnt[4]{};
IFO_SVOGI gSVog{};
std::map<std::tuple<u32, u32, u32>, u8> gCellTypes;  // (domain, number, cell) -> type byte; movie otherwise

// The call is recorded before its result is looked up, so a call told to fail still shows up in
// gCalls.
u32 Result(const std::string& name) {
    gCalls.push_back(name);
    const auto it = gFail.find(name);
    return it == gFail.end() ? 0 : it->second;
}

}  // namespace

// Only the user's exit message goes on to the next definition of this symbol; everything else is
// recorded and answered with 0, so a handler's post never triggers a second handler. The lookup
// uses the mangled name, which encodes the parameter type and must change along with the
// signature.
u32 VRM_SMM_PostMsg(const tagVRM_MSG* msg) {
    if (msg->source == VRM_MSG_SRC_UOP && msg->id == VRM_MSG_EXIT) {
        static const auto real = NextSymbol<u32 (*)(const tagVRM_MSG*)>("_Z15VRM_SMM_PostMsgPK10tagVRM_MSG");
        return real(msg);
    }
    gPosted.emplace_back(msg->source, msg->id);
    return 0;
}
// A failing load returns before gCell or the handle is touched, so the previous cell stays
// current. A successful one changes the type byte only: all cells share gCell, and the entry point
// pointers and first still that a test put there survive the load.
extern "C" u32 VRM_IFO_UpdateCellInfo(u32 type, u8 number, u16 cell) {
    const u32 r =
        Result("cell " + std::to_string(type) + "/" + std::to_string(number) + "/" + std::to_string(cell));
    if (r) return r;
    const auto it = gCellTypes.find({type, number, cell});
    gCell.ucCellType = it == gCellTypes.end() ? 0 : it->second;
    gsIfoHandle.psCellInfo = &gCell;
    return 0;
}
u32 VRM_SMM_CellPbInit(void) { return Result("VRM_SMM_CellPbInit"); }
u32 smmMVobDrPlay(void) { return Result("smmMVobDrPlay"); }
u32 smmMVobDrTrickPlay(void) { return Result("smmMVobDrTrickPlay"); }
u32 smmSVobDrPlay(void) { return Result("smmSVobDrPlay"); }
u32 smmSVobDrTrickPlay(void) { return Result("smmSVobDrTrickPlay"); }
u32 smmCellPlayState(u32 id) { return Result("smmCellPlayState " + std::to_string(id)); }
u32 smmCellTrickState(u32 id) { return Result("smmCellTrickState " + std::to_string(id)); }
u32 VrmUsrSendVRMEvent(ZEBU_STATUS_EVENT* record) {
    gEvents.emplace_back(record->type, record->p1);
    return 0;
}
u32 VRM_DAM_GetRepeatMode(void) { return gRepeatMode; }
// This and the two time doubles give the same answer for whichever cell or still is current, so a
// test must set the values that fit the cell being left or entered before it calls the handler.
extern "C" u16 VRM_SRU_GetCellEpNs(void) { return gEpNs; }
extern "C" u64 VRM_SRU_GetCurCellPbTime(void) { return gCellTime; }
extern "C" u64 VRM_SRU_GetSVobPbTime(u8) { return gStillTime; }

namespace {

using Strings = std::vector<std::string>;
using Posts = std::vector<std::pair<u32, u32>>;

// Two programs of two and one cells, one playlist of two cells; cell 2 of
// program 1 and of the playlist is a still cell.
struct PgPlRig : SmmRig {
    // The entry point and still group globals are not reset here, so a test that points gCell or
    // the handle at them has to fill them itself.
    PgPlRig() {
        gsIfoHandle.ucPgNs = 2;
        gsIfoHandle.asPgInfo[0].usCellNs = 2;
        gsIfoHandle.asPgInfo[1].usCellNs = 1;
        gsIfoHandle.ucPlNs = 1;
        gsIfoHandle.asPlInfo[0].usCellNs = 2;
        gCellTypes = {{{0, 1, 2}, 0x20}, {{1, 1, 2}, 0x20}};
        gCell = {};
        gsIfoHandle.psCellInfo = &gCell;
        gCalls.clear();
        gPosted.clear();
        gEvents.clear();
        gFail.clear();
        gEpNs = 0;
        gCellTime = 0;
        gStillTime = 0;
        gRepeatMode = VRM_DAM_REPEAT_NONE;
        Current().ulRequestCode = VRM_REQ_NONE;
        // 7 is a marker that differs from the 0 and 1 the handlers store, so an untouched field
        // can be told from one that was written.
        Current().ulEndMarker = 7;
        Current().ulStreamsChanged = 7;
    }
    // The handle outlives the rig, so its pointers to this file's globals and its counts are
    // cleared for whatever runs next.
    ~PgPlRig() {
        gsIfoHandle.psCellInfo = nullptr;
        gsIfoHandle.psSVogGi = nullptr;
        gsIfoHandle.ucPgNs = 0;
        gsIfoHandle.ucPlNs = 0;
    }
    // A program number goes to SPM 1; a playlist number goes to SPM 0 with SPM 1 zeroed, which is
    // why playlist rows expect 0 as their program. Position totals such as SPM 17, 23 and 24 are
    // left alone, so calls to At within one test carry them on.
    static void At(u32 main, u32 domain, u32 number, u32 cell, u32 forward = 1, u32 scope = 0) {
        SetMain(main);
        gsSmmHandle.aulState[VRM_SMM_VAR_DOMAIN].store(domain);
        VRM_SPM_SetParam(domain ? 0 : 1, number);
        if (domain) VRM_SPM_SetParam(1, 0);
        VRM_SPM_SetParam(2, scope);
        VRM_SPM_SetParam(3, cell);
        VRM_SPM_SetParam(32, forward);
    }
};

// Where a handler is called: main state, domain, program or playlist, cell,
// direction and scope.
struct Where {
    u32 main, domain, number, cell, forward, scope;
};
// What the context and the register file hold afterwards.
struct After {
    u32 request;    // the current context's request code
    u32 endMarker;  // 7: untouched
    u32 streams;    // 7: untouched
    u32 cell;       // SPM 3
    u32 pg;         // SPM 1
};
// One handler call: the starting point, the message id, and everything expected from it. Calls and
// posts are compared as whole lists, so an extra or reordered one fails the row.
struct Step {
    const char* what;
    Where at;
    u32 id;
    Strings calls;
    Posts posted;
    After after;
};

// A cell started: its load, its set-up and its play (smm<play>).
Strings Cell(const std::string& cell, const std::string& play) {
    // For example "0/1/2" with "SVobDrPlay" gives "cell 0/1/2", "VRM_SMM_CellPbInit",
    // "smmSVobDrPlay", in the order the handler must make them.
    return {"cell " + cell, "VRM_SMM_CellPbInit", "smm" + play};
}
// Nothing but the position changed.
After Kept(u32 cell, u32 pg) { return {VRM_REQ_NONE, 7, 7, cell, pg}; }

TEST(VrmSmmPgPl, AdvanceTable) {
    enum : u32 { P = VRM_SMM_STATE_PLAY, T = VRM_SMM_STATE_TRICK, PG = 0, PL = 1, FWD = 1, BWD = 0 };
    // A program ends in two steps: 40 on its last cell stores request 25 and posts {1, 38} with
    // the position unchanged, and only 38 then loads 0/2/1 or ends playback with 26 or 27. A
    // playlist stores 28 at once and posts nothing. In trick, 40 starts the next cell with the
    // trick calls, but 38 starts a program with the normal play calls, and backwards it restarts
    // the same program.
    const Step rows[] = {
        {"next cell of a program", {P, PG, 1, 1, FWD, 0}, 40, Cell("0/1/2", "SVobDrPlay"), {}, Kept(2, 1)},
        {"last cell of a program", {P, PG, 1, 2, FWD, 0}, 40, {}, {{1, 38}}, {25, 0, 7, 2, 1}},
        {"next program", {P, PG, 1, 2, FWD, 0}, 38, Cell("0/2/1", "MVobDrPlay"), {}, Kept(1, 2)},
        {"last program", {P, PG, 2, 1, FWD, 0}, 38, {}, {}, {27, 1, 0, 1, 2}},
        {"one program ends", {P, PG, 1, 2, FWD, 1}, 38, {}, {}, {26, 1, 0, 2, 1}},
        {"next cell of a playlist", {P, PL, 1, 1, FWD, 0}, 40, Cell("1/1/2", "SVobDrPlay"), {}, Kept(2, 0)},
        {"last cell of a playlist", {P, PL, 1, 2, FWD, 0}, 40, {}, {}, {28, 7, 0, 2, 0}},
        {"38 in a playlist: to the cell", {P, PL, 1, 1, FWD, 0}, 38, {"smmCellPlayState 38"}, {}, Kept(1, 0)},
        {"41 goes to the cell", {P, PG, 1, 1, FWD, 0}, 41, {"smmCellPlayState 41"}, {}, Kept(1, 1)},
        {"trick: next cell", {T, PG, 1, 1, FWD, 0}, 40, Cell("0/1/2", "SVobDrTrickPlay"), {}, Kept(2, 1)},
        {"trick: previous cell", {T, PG, 1, 2, BWD, 0}, 40, Cell("0/1/1", "MVobDrTrickPlay"), {}, Kept(1, 1)},
        {"trick: back through cell 1", {T, PG, 1, 1, BWD, 0}, 40, {}, {{1, 38}}, {25, 7, 7, 1, 1}},
        {"trick: same program again", {T, PG, 2, 1, BWD, 0}, 38, Cell("0/2/1", "MVobDrPlay"), {}, Kept(1, 2)},
        {"trick: next program", {T, PG, 1, 2, FWD, 0}, 38, Cell("0/2/1", "MVobDrPlay"), {}, Kept(1, 2)},
        {"trick: one program forward", {T, PG, 1, 2, FWD, 1}, 38, {}, {}, {26, 1, 0, 2, 1}},
        {"trick: one program back", {T, PG, 1, 1, BWD, 1}, 38, Cell("0/1/1", "MVobDrPlay"), {}, Kept(1, 1)},
        {"trick: past the last program", {T, PG, 2, 1, FWD, 0}, 38, {}, {}, {27, 1, 0, 1, 2}},
        {"trick: playlist back through cell 1", {T, PL, 1, 1, BWD, 0}, 40, {}, {}, {28, 7, 0, 1, 0}},
        {"trick: PL 1, cell 2", {T, PL, 1, 1, FWD, 0}, 40, Cell("1/1/2", "SVobDrTrickPlay"), {}, Kept(2, 0)},
        {"trick: 41 to the cell", {T, PG, 1, 1, FWD, 0}, 41, {"smmCellTrickState 41"}, {}, Kept(1, 1)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh rig for each row, since calls, posts and context fields would otherwise carry
        // over from the row before.
        PgPlRig rig;
        const Where& at = row.at;
        PgPlRig::At(at.main, at.domain, at.number, at.cell, at.forward, at.scope);
        u32 r = 0;
        if (at.main == P)
            r = at.domain == PG ? smmPgPlayState(row.id) : smmPlPlayState(row.id);
        else
            r = at.domain == PG ? smmPgTrickState(row.id) : smmPlTrickState(row.id);
        EXPECT_EQ(r, 0u);
        EXPECT_EQ(gCalls, row.calls);
        EXPECT_EQ(gPosted, row.posted);
        EXPECT_EQ(SmmRig::Current().ulRequestCode, row.after.request);
        EXPECT_EQ(SmmRig::Current().ulEndMarker, row.after.endMarker);
        EXPECT_EQ(SmmRig::Current().ulStreamsChanged, row.after.streams);
        EXPECT_EQ(VRM_SPM_GetParam(3), row.after.cell);
        EXPECT_EQ(VRM_SPM_GetParam(1), row.after.pg);
        // Even the rows that end playback only store a request code; telling the host is left to
        // smmSendEndStatusEvent, tested below.
        EXPECT_TRUE(gEvents.empty());
    }
}

// The three stages share one rig on purpose: each starts from the totals the one before it left in
// the registers.
TEST(VrmSmmPgPl, PositionKeptAcrossCells) {
    PgPlRig rig;
    // Forward: the ended cell's time and entry points are added.
    PgPlRig::At(VRM_SMM_STATE_PLAY, 0, 1, 1);
    VRM_SPM_SetParam(23, 1000);
    VRM_SPM_SetParam(24, 55);
    VRM_SPM_SetParam(17, 2);
    gCellTime = 9000;
    gEpNs = 3;
    ASSERT_EQ(smmPgPlayState(VRM_MSG_CELL_END), 0u);
    // 1000 + 9000 for the time and, below, 2 + 3 for the entry points; the offset of 55 within the
    // ended cell is dropped.
    EXPECT_EQ(VRM_SPM_GetParam(23), 10000u);
    EXPECT_EQ(VRM_SPM_GetParam(24), 0u);
    EXPECT_EQ(VRM_SPM_GetParam(17), 5u);
    EXPECT_EQ(VRM_SPM_GetParam(5), 0u);  // the ended cell was a movie
    EXPECT_EQ(gsSmmHandle.aulState[VRM_SMM_VAR_VOB].load(), VRM_SMM_VOB_STILL);

    // Backward in trick onto a still cell: its time and entry points come off,
    // and the offset is that of its last still.
    PgPlRig::At(VRM_SMM_STATE_TRICK, 0, 1, 2, 0);
    // Cell 1 was a movie in the first stage and becomes a still here, so that going back enters a
    // still cell.
    gCellTypes[{0, 1, 1}] = 0x20;
    gCellTime = 4000;
    gStillTime = 900;
    gEpNs = 2;
    ASSERT_EQ(smmPgTrickState(VRM_MSG_CELL_END), 0u);
    // 10000 - 4000 for the time and 5 - 2 for the entry points. The offset is the cell's length
    // less its last still, 4000 - 900 = 3100.
    EXPECT_EQ(VRM_SPM_GetParam(23), 6000u);
    EXPECT_EQ(VRM_SPM_GetParam(17), 3u);
    EXPECT_EQ(VRM_SPM_GetParam(24), 3100u);
    EXPECT_EQ(VRM_SPM_GetParam(18), 2u);  // entered backward: all passed
    EXPECT_EQ(VRM_SPM_GetParam(37), 0u);

    // A new program in trick starts with the begin-of-stream hand-shake.
    PgPlRig::At(VRM_SMM_STATE_TRICK, 0, 1, 2, 1);
    gCellTypes = {{{0, 2, 1}, 0x20}};
    // Non-zero beforehand, so the zeros expected below prove that the start cleared them; SPM 23
    // and 17 likewise still hold 6000 and 3.
    VRM_SPM_SetParam(41, 3);
    VRM_SPM_SetParam(42, 3);
    ASSERT_EQ(smmPgTrickState(VRM_MSG_PG_END), 0u);
    EXPECT_EQ(VRM_SPM_GetParam(39), 1u);
    EXPECT_EQ(VRM_SPM_GetParam(40), 0u);
    EXPECT_EQ(VRM_SPM_GetParam(41), 0u);
    EXPECT_EQ(VRM_SPM_GetParam(42), 0u);
    EXPECT_EQ(VRM_SPM_GetParam(23), 0u);
    EXPECT_EQ(VRM_SPM_GetParam(17), 0u);
    EXPECT_EQ(gCalls.back(), "smmSVobDrPlay");
}

// A movie row compares spm21 with firstEpTime, a still row firstStill with epStill; want is the
// passed count expected in SPM 18 after the cell starts.
struct Passed {
    const char* what;
    u8 cellType;
    u16 eps;
    u32 spm21;
    u64 firstEpTime;
    u8 firstStill;
    u8 epStill;
    bool erased;
    u32 erasedPref;
    u32 want;
};

TEST(VrmSmmPgPl, EntryPointsPassedAtACellsStart) {
    // An entry point exactly at the start counts as passed: 5000 against 5000 gives 1, 4999 gives
    // 0. In the 64-bit row, an entry time cut to 32 bits would become 0 and wrongly count as
    // passed. Still 9 lies beyond the group's four entries, so it gives 0 although 9 is greater
    // than 3.
    const Passed rows[] = {
        {"movie without entry points", 0x00, 0, 5000, 0, 0, 0, false, 0, 0},
        {"movie starting on its entry point", 0x00, 2, 5000, 5000, 0, 0, false, 0, 1},
        {"movie starting before it", 0x00, 2, 4999, 5000, 0, 0, false, 0, 0},
        {"movie: 64-bit entry time", 0x00, 1, 0xFFFFFFFF, 0x100000000ull, 0, 0, false, 0, 0},
        {"still at its entry point", 0x20, 1, 0, 0, 3, 3, false, 0, 1},
        {"still before it", 0x20, 1, 0, 0, 2, 3, false, 0, 0},
        {"erased first still, hidden", 0x20, 1, 0, 0, 3, 3, true, 0, 0},
        {"erased first still, played", 0x20, 1, 0, 0, 3, 3, true, 1, 1},
        {"first still outside its group", 0x20, 1, 0, 0, 9, 3, false, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PgPlRig rig;
        PgPlRig::At(VRM_SMM_STATE_PLAY, 0, 1, 1);
        gCellTypes = {{{0, 1, 2}, row.cellType}};
        gEpNs = row.eps;
        gMovieEp.ullTime = row.firstEpTime;
        gStillEp.ucSVobNo = row.epStill;
        // Set after the rig is built, because its constructor empties gCell.
        gCell.psMovieEp = &gMovieEp;
        gCell.psStillEp = &gStillEp;
        gCell.ucFirstSVob = row.firstStill;
        // The entries are globals, so an erased mark from an earlier row has to be removed.
        for (auto& e : gSVobEnt) e.ucType = 0;
        // The range check keeps the row with still 9 from writing past the four entries.
        if (row.firstStill >= 1 && row.firstStill <= 4 && row.erased)
            gSVobEnt[row.firstStill - 1].ucType = IFO_SVOB_ERASED;
        gSVog = {4, 1, 0, gSVobEnt};
        gsIfoHandle.psSVogGi = &gSVog;
        VRM_SPM_SetParam(21, row.spm21);
        VRM_SPM_SetParam(IFO_ERASED_PREF, row.erasedPref);
        ASSERT_EQ(smmPgPlayState(VRM_MSG_CELL_END), 0u);
        EXPECT_EQ(VRM_SPM_GetParam(18), row.want);
    }
}

struct CellFailure {
    const char* fails;
    u32 result;
    const char* line;
};

// A failed load returns 2 and a failed set-up or play returns 1, though each double answers 1. In
// every case the host gets exactly one failure notice and the main state stays at play.
TEST(VrmSmmPgPl, AFailingCellStartTellsTheHost) {
    const CellFailure rows[] = {
        {"cell 0/1/2", 2, "smmPgPlayState(): VRM_IFO_UpdateCellInfo() API Failed "},
        {"VRM_SMM_CellPbInit", 1, "smmPgPlayState(): VRM_SMM_CellPbInit() API Failed "},
        {"smmSVobDrPlay", 1, "smmPgPlayState():smmSVobDrPlay() API Failed "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fails);
        PgPlRig rig;
        PgPlRig::At(VRM_SMM_STATE_PLAY, 0, 1, 1);
        gFail[row.fails] = 1;
        LogCapture log;
        EXPECT_EQ(smmPgPlayState(VRM_MSG_CELL_END), row.result);
        EXPECT_TRUE(log.contains(row.line));
        EXPECT_EQ(gEvents, (std::vector<std::pair<u32, uintptr_t>>{{VRM_STATUS_PLAY_FAILED, 0}}));
        EXPECT_EQ(SmmRig::Main(), VRM_SMM_STATE_PLAY);
    }
}

// posted is what the state machine is sent, events what the host is told; the two are decided
// separately.
struct EndStatus {
    u32 code;
    u32 repeat;
    u32 forward;
    Posts posted;
    std::vector<u32> events;
};

TEST(VrmSmmPgPl, EndStatusByRequestAndRepeat) {
    // The post depends on the code alone: 27 gives 37, 25 and 26 give 38, 28 gives 39, and 34
    // gives none. The host's notice also depends on the mode: 26 is held back while a program
    // repeats, and 28 while a playlist repeats or when running backwards.
    const EndStatus rows[] = {
        {27, VRM_DAM_REPEAT_NONE, 1, {{3, 37}}, {27}},
        {27, VRM_DAM_REPEAT_ALL, 1, {{3, 37}}, {27}},  // whatever the repeat
        {25, VRM_DAM_REPEAT_NONE, 1, {{3, 38}}, {}},   // never reaches the host
        {26, VRM_DAM_REPEAT_NONE, 1, {{3, 38}}, {26}},
        {26, VRM_DAM_REPEAT_A_SET, 1, {{3, 38}}, {26}},
        {26, VRM_DAM_REPEAT_PG, 1, {{3, 38}}, {}},
        {28, VRM_DAM_REPEAT_NONE, 1, {{3, 39}}, {28}},
        {28, VRM_DAM_REPEAT_NONE, 0, {{3, 39}}, {}},
        {28, VRM_DAM_REPEAT_PL, 1, {{3, 39}}, {}},
        {34, VRM_DAM_REPEAT_NONE, 1, {}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.code << " repeat " << row.repeat << " forward " << row.forward);
        PgPlRig rig;
        gRepeatMode = row.repeat;
        VRM_SPM_SetParam(32, row.forward);
        EXPECT_EQ(smmSendEndStatusEvent(row.code), 0u);
        EXPECT_EQ(gPosted, row.posted);
        std::vector<u32> events;
        for (const auto& e : gEvents) events.push_back(e.first);
        EXPECT_EQ(events, row.events);
    }
}

}  // namespace
