// Cell and program advance while a program or a playlist plays or scans.
// The end of playback is only marked in the current context here; the
// decode-done handler acts on it once that play's data has been shown.
#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/smm/vrm_smm.h"
#include "core/vrm/vrm_spm.h"
#include "util/log.h"

namespace {

// Each handler's lines for the four steps of a cell start.
struct Texts {
    // The tables below fill these by position, so the order of the four must not change.
    const char* cellInfo;
    const char* cellInit;
    const char* movie;
    const char* still;
};

constexpr Texts kPgPlay{"smmPgPlayState(): VRM_IFO_UpdateCellInfo() API Failed ",
                        "smmPgPlayState(): VRM_SMM_CellPbInit() API Failed ",
                        "smmPgPlayState(): smmMVobDrPlay() API Failed ",
                        "smmPgPlayState():smmSVobDrPlay() API Failed "};
constexpr Texts kPgSetPlay{"smmPgSetPlayState(): VRM_IFO_UpdateCellInfo() API Failed ",
                           "smmPgSetPlayState(): VRM_SMM_CellPbInit() API Failed ",
                           "smmPgSetPlayState(): smmMVobDrPlay() API Failed ",
                           "smmPgSetPlayState(): smmSVobDrPlay() API Failed "};
constexpr Texts kPlPlay{"smmPlPlayState():VRM_IFO_UpdateCellInfo() API Failed ",
                        "smmPlPlayState():VRM_SMM_CellPbInit() API Failed ",
                        "smmPlPlayState():smmMVobDrPlay() API Failed ",
                        "smmPlPlayState():smmSVobDrPlay() API Failed "};
constexpr Texts kPgTrick{"smmPgTrickState(): VRM_IFO_UpdateCellInfo() API Failed ",
                         "smmPgTrickState(): VRM_SMM_CellPbInit() API Failed ",
                         "smmPgTrickState():smmMVobDrTrickPlay() API Failed ",
                         "smmPgTrickState(): smmSVobDrTrickPlay() API Failed "};
constexpr Texts kPgSetTrick{"smmPgSetTrickState():VRM_IFO_UpdateCellInfo() API Failed ",
                            "smmPgSetTrickState(): VRM_SMM_CellPbInit() API Failed ",
                            "smmPgSetTrickState():smmMVobDrPlay() API Failed ",
                            "smmPgSetTrickState(): smmSVobDrPlay() API Failed "};
constexpr Texts kPlTrick{"smmPlTrickState(): VRM_IFO_UpdateCellInfo() API Failed ",
                         "smmPlTrickState():VRM_SMM_CellPbInit() API Failed ",
                         "smmPlTrickState():smmMVobDrTrickPlay() API Failed ",
                         "smmPlTrickState(): smmSVobDrTrickPlay() API Failed "};

// Logs the line and reports the failed play. The caller's result is returned only if the status
// went out; otherwise it becomes VRM_FAILED, so VRM_CELL_INFO_FAILED can be lost here.
u32 Fail(const char* line, u32 result) {
    AppLog("%s", line);
    return VrmSendStatus(VRM_STATUS_PLAY_FAILED, 0) == 0 ? result : VRM_FAILED;
}

u32 Domain() { return gsSmmHandle.aulState[VRM_SMM_VAR_DOMAIN].load(); }
// The playlist number is in parameter 0, the program number in 1.
u8 Number(u32 domain) { return static_cast<u8>(VRM_SPM_GetParam(domain == VRM_SMM_DOMAIN_PL ? 0 : 1)); }

// A number outside the tables has 0 cells, which makes the next-cell tests treat playback as
// finished.
u32 CellCount(u32 domain, u32 number) {
    if (number == 0 || number > IFO_MAX_PGPL) return 0;
    if (domain == VRM_SMM_DOMAIN_PL)
        return number <= gsIfoHandle.ucPlNs ? gsIfoHandle.asPlInfo[number - 1].usCellNs : 0;
    return number <= gsIfoHandle.ucPgNs ? gsIfoHandle.asPgInfo[number - 1].usCellNs : 0;
}

// 0 movie, 1 still; anything else for a cell whose record is missing.
u32 CurrentCellKind() {
    const IFO_CELL_INFO* cell = gsIfoHandle.psCellInfo;
    // 0xFF matches neither kind, so RequestCell() then issues no request.
    return cell ? IFO_CELL_TYPE(cell) : 0xFFu;
}

bool Forward() { return VRM_SPM_GetParam(32) != 0; }

// Entry points of the new cell already passed when it is entered forward.
u32 EntryPointsPassed() {
    // Answers 0 or 1, looking at the cell's first entry point alone. It needs the new cell's
    // record and its parameters, so it runs after LoadCell().
    const u32 n = VRM_SRU_GetCellEpNs();
    const IFO_CELL_INFO* cell = gsIfoHandle.psCellInfo;
    if (cell == nullptr || n == 0) return 0;
    if (IFO_CELL_TYPE(cell) == IFO_CELL_MOVIE) {
        if (cell->psMovieEp == nullptr) return 0;
        // With a cell start of 180000 in parameter 21, a first entry point at 180000 counts as
        // passed and one at 270000 does not.
        return static_cast<u64>(VRM_SPM_GetParam(21)) >= cell->psMovieEp[0].ullTime ? 1 : 0;
    }
    const u32 first = cell->ucFirstSVob;
    const IFO_SVOGI* group = gsIfoHandle.psSVogGi;
    // A still number outside its group counts as nothing passed.
    if (group == nullptr || group->psEnt == nullptr || first == 0 || first > group->ucSVobNs) return 0;
    const bool erased = (group->psEnt[first - 1].ucType & IFO_SVOB_ERASED) != 0;
    // A hidden first still is not shown on entry, so its entry point does not count as passed.
    if (erased && VRM_SPM_GetParam(IFO_ERASED_PREF) != 1) return 0;
    if (cell->psStillEp == nullptr) return 0;
    return first >= cell->psStillEp[0].ucSVobNo ? 1 : 0;
}

// Steps 1-2 of a cell start: the record and the cell's initialisation.
u32 LoadCell(const Texts& texts, u32 domain, u8 number, u16 cell) {
    // Parameter 3 moves on only when the record has been loaded. VRM_SMM_CellPbInit() then works
    // from that record, which fixes the order of the steps.
    if (VRM_IFO_UpdateCellInfo(domain, number, cell) != IFO_OK)
        return Fail(texts.cellInfo, VRM_CELL_INFO_FAILED);
    VRM_SPM_SetParam(3, cell);
    if (VRM_SMM_CellPbInit() != VRM_OK) return Fail(texts.cellInit, VRM_FAILED);
    return VRM_OK;
}

enum class Requests { Normal, Trick };

// Step 4: the VOB kind (without its actions) and the cell's first request.
u32 RequestCell(const Texts& texts, Requests requests, bool clearStillHandshake) {
    // Expects a cell prepared by LoadCell(). The VOB kind is set first, then the request matching
    // the kind and speed is issued; a cell of neither kind returns VRM_OK without one.
    const u32 kind = CurrentCellKind();
    if (kind == IFO_CELL_MOVIE) {
        if (smmSetVobKindDirect(VRM_SMM_VOB_MOVIE) != VRM_OK) return VRM_FAILED;
        const u32 r = requests == Requests::Trick ? smmMVobDrTrickPlay() : smmMVobDrPlay();
        return r == VRM_OK ? VRM_OK : Fail(texts.movie, VRM_FAILED);
    }
    if (kind == IFO_CELL_STILL) {
        if (smmSetVobKindDirect(VRM_SMM_VOB_STILL) != VRM_OK) return VRM_FAILED;
        // Parameters 41 and 42 are cleared only when a program starts out of a scan, the one
        // caller that passes true.
        if (clearStillHandshake) {
            VRM_SPM_SetParam(41, 0);
            VRM_SPM_SetParam(42, 0);
        }
        if (requests == Requests::Trick) VRM_SPM_SetParam(37, 0);
        const u32 r = requests == Requests::Trick ? smmSVobDrTrickPlay() : smmSVobDrPlay();
        return r == VRM_OK ? VRM_OK : Fail(texts.still, VRM_FAILED);
    }
    return VRM_OK;
}

// Marks the current context's end of play.
u32 MarkEnd(u32 requestCode, int endMarker, bool clearStreams) {
    // The request code is one that smmSendEndStatusEvent() switches on. An endMarker of -1 leaves
    // the context's marker as it is, while 0 and 1 are written to it.
    if (!smmTakeData()) return VRM_FAILED;
    tagVRM_PLAY_CONTEXT* context = VRM_SMM_GetCurContext();
    context->ulRequestCode = requestCode;
    if (endMarker >= 0) context->ulEndMarker = static_cast<u32>(endMarker);
    if (clearStreams) context->ulStreamsChanged = 0;
    return smmGiveData() ? VRM_OK : VRM_FAILED;
}

// The ended cell's part of the position, before the next cell is loaded.
void LeaveCellForward() {
    // The calls below take no arguments and describe the current cell, so this has to run before
    // LoadCell() replaces the record. Parameter 23 is the time before the cell, 24 the time inside
    // it and 17 the entry points before it: 900000 plus a cell of 450000 gives 1350000, and 24
    // starts again at 0.
    VRM_SPM_SetParam(5, CurrentCellKind());
    VRM_SPM_SetParam(23, VRM_SPM_GetParam(23) + VRM_SRU_GetCurCellPbTime());
    VRM_SPM_SetParam(24, 0);
    VRM_SPM_SetParam(17, VRM_SPM_GetParam(17) + VRM_SRU_GetCellEpNs());
}

u32 NextCellInPlay(const Texts& texts) {
    const u32 domain = Domain();
    const u8 number = Number(domain);
    const u32 c = VRM_SPM_GetParam(3);
    // Cells count from 1, so in a program of 4 cells the end is reached when c is 4.
    if (c + 1 > CellCount(domain, number)) {
        // A program's end is also posted, since smmPgSetPlayState() must still choose between the
        // next program and stopping. A playlist has no successor, so marking its end is enough.
        if (domain == VRM_SMM_DOMAIN_PG) {
            (void)VRM_SMM_PostMsg(VRM_MSG_SRC_SMM, VRM_MSG_PG_END);
            return MarkEnd(VRM_REQ_PG_LAST_CELL, 0, false);
        }
        return MarkEnd(VRM_REQ_PL_END, -1, true);
    }
    LeaveCellForward();
    // The test relies on VRM_OK being zero; any other result goes straight back to the caller.
    if (const u32 r = LoadCell(texts, domain, number, static_cast<u16>(c + 1))) return r;
    VRM_SPM_SetParam(18, EntryPointsPassed());
    return RequestCell(texts, Requests::Normal, false);
}

u32 NextCellInTrick(const Texts& texts) {
    const u32 domain = Domain();
    const u8 number = Number(domain);
    const u32 c = VRM_SPM_GetParam(3);
    const bool forward = Forward();
    const u32 count = CellCount(domain, number);
    // Going back from cell 1 gives 0, which is the end. The subtraction is unsigned, so from 0 it
    // would wrap and be caught as above the count.
    const u32 n = forward ? c + 1 : c - 1;
    if (n == 0 || n > count) {
        if (domain == VRM_SMM_DOMAIN_PG) {
            (void)VRM_SMM_PostMsg(VRM_MSG_SRC_SMM, VRM_MSG_PG_END);
            return MarkEnd(VRM_REQ_PG_LAST_CELL, -1, false);
        }
        return MarkEnd(VRM_REQ_PL_END, -1, true);
    }
    VRM_SPM_SetParam(5, CurrentCellKind());
    // Forward, the cell being left is added, so this comes before the load. Backward, the cell
    // being entered is subtracted, so that waits until after it.
    if (forward) {
        VRM_SPM_SetParam(23, VRM_SPM_GetParam(23) + VRM_SRU_GetCurCellPbTime());
        VRM_SPM_SetParam(24, 0);
        VRM_SPM_SetParam(17, VRM_SPM_GetParam(17) + VRM_SRU_GetCellEpNs());
    }
    if (const u32 r = LoadCell(texts, domain, number, static_cast<u16>(n))) return r;
    if (!forward) {
        const u64 d = VRM_SRU_GetCurCellPbTime();
        // If the cell being left starts at 1500000 and the one entered lasts 600000, parameter 23
        // becomes 900000.
        VRM_SPM_SetParam(23, VRM_SPM_GetParam(23) - d);
        VRM_SPM_SetParam(17, VRM_SPM_GetParam(17) - VRM_SRU_GetCellEpNs());
        // A still cell is entered backward at its last still, already in parameter 9. In a cell of
        // 600000 whose last still lasts 450000, the offset is 150000, where that still begins. A
        // movie cell starts from 0.
        VRM_SPM_SetParam(24, CurrentCellKind() == IFO_CELL_STILL
                                 ? d - VRM_SRU_GetSVobPbTime(static_cast<u8>(VRM_SPM_GetParam(9)))
                                 : 0);
    }
    // Entered from its end, the cell has all its entry points behind the position.
    VRM_SPM_SetParam(18, forward ? EntryPointsPassed() : VRM_SRU_GetCellEpNs());
    return RequestCell(texts, Requests::Trick, false);
}

// Program q from its first cell, at normal speed.
u32 StartProgram(const Texts& texts, u32 q, bool fromTrick) {
    // The kind of the old cell is saved before its record is replaced, and the position is reset
    // to the program's start. These parameters change even if the load then fails.
    VRM_SPM_SetParam(5, CurrentCellKind());
    VRM_SPM_SetParam(1, q);
    VRM_SPM_SetParam(3, 1);
    VRM_SPM_SetParam(23, 0);
    VRM_SPM_SetParam(24, 0);
    VRM_SPM_SetParam(17, 0);
    if (const u32 r = LoadCell(texts, VRM_SMM_DOMAIN_PG, static_cast<u8>(q), 1)) return r;
    if (fromTrick) {
        VRM_SPM_SetParam(39, 1);
        VRM_SPM_SetParam(40, 0);
    }
    VRM_SPM_SetParam(18, EntryPointsPassed());
    // A scan also ends in a normal request here; `fromTrick` just adds the clearing of 41 and 42
    // for a still.
    return RequestCell(texts, Requests::Normal, fromTrick);
}

}  // namespace

u32 smmPgSetPlayState(void) {
    // A nonzero scope limits playback to one program, so the end is marked even if others follow.
    if (VRM_SPM_GetParam(2) != 0) return MarkEnd(VRM_REQ_ONE_PG_END, 1, true);
    const u32 q = VRM_SPM_GetParam(1) + 1;
    // In the last program, say 5 of 5, q is 6 and all programs have ended.
    if (q > gsIfoHandle.ucPgNs) return MarkEnd(VRM_REQ_ALL_PG_END, 1, true);
    return StartProgram(kPgSetPlay, q, false);
}

u32 smmPgSetTrickState(void) {
    // The scope ends the scan only when going forward; backward, the program is started again
    // instead.
    if (VRM_SPM_GetParam(2) != 0 && Forward()) return MarkEnd(VRM_REQ_ONE_PG_END, 1, true);
    // Backward enters the same program again at its first cell.
    const u32 q = VRM_SPM_GetParam(1) + (Forward() ? 1 : 0);
    if (q == 0 || q > gsIfoHandle.ucPgNs) return MarkEnd(VRM_REQ_ALL_PG_END, 1, true);
    return StartProgram(kPgSetTrick, q, true);
}

// Program ends and cell ends are handled here, and the rest goes down to the still stepping.
// Because the ends arrive as messages, a cell end can post a program end that comes through this
// function again.
u32 smmPgPlayState(u32 id) {
    if (id == VRM_MSG_PG_END) return smmPgSetPlayState();
    if (id == VRM_MSG_CELL_END) return NextCellInPlay(kPgPlay);
    return smmCellPlayState(id);
}

// VRM_MSG_PG_END needs no case: NextCellInPlay() marks a playlist's end without posting, and
// smmCellPlayState() ignores messages other than a stream's begin.
u32 smmPlPlayState(u32 id) {
    if (id == VRM_MSG_CELL_END) return NextCellInPlay(kPlPlay);
    return smmCellPlayState(id);
}

// Works like smmPgPlayState(), but the next cell may lie on either side. Once a program has ended,
// smmPgSetTrickState() leaves the scan's requests for normal ones.
u32 smmPgTrickState(u32 id) {
    if (id == VRM_MSG_PG_END) return smmPgSetTrickState();
    if (id == VRM_MSG_CELL_END) return NextCellInTrick(kPgTrick);
    return smmCellTrickState(id);
}

u32 smmPlTrickState(u32 id) {
    if (id == VRM_MSG_CELL_END) return NextCellInTrick(kPlTrick);
    return smmCellTrickState(id);
}
