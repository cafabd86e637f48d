// Entering TRICK: a still restarts as a still trick play at once; a movie
// changes the engine's rate and, when the reading mode changes (VOBU
// skipping before or after), restarts the reader at the position shown,
// found again by a time search so the range comes from the searches.
#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/smm/src/vrm_smm_vob_impl.h"
#include "core/vrm/smm/vrm_smm.h"
#include "core/vrm/smm/vrm_smm_streams.h"
#include "core/vrm/vrm_spm.h"
#include "os/os.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

using namespace vrmcell;

namespace {

constexpr _tagPE_ISTREAMCTRL_INPUT kMain = 0;
constexpr _tagPE_ISTREAMCTRL_INPUT kAudio = 1;
constexpr u64 kTicks = 90000;

// The default result lets a failing step log and return in one statement; a caller that needs a
// distinct code passes it, as StillTrickEntry does with VRM_CELL_INFO_FAILED.
u32 Log(const char* line, u32 result = VRM_FAILED) {
    AppLog("%s", line);
    return result;
}

// The position goes from the context on show into the player parameters, and smmSVobDrTrickPlay
// then fills the other context from those same parameters. A failing step returns at once and
// leaves the parameters written up to then as they are.
u32 StillTrickEntry(i32 r) {
    void* pe = gsVrmHandle.pvPe;
    if (r != 1000 && OS_TimerStop(gsSmmHandle.ulStillTrickTimer) != OS_OK) return VRM_FAILED;
    // The chain runs strictly left to right and ends at the first call that reports an error: both
    // streams are paused before the engine and the reader stop, and resumed only after both have
    // stopped.
    if (PEiStreamCtrlPauseStream(pe, kMain) != 0 || PEiStreamCtrlPauseStream(pe, kAudio) != 0 ||
        PEiStreamCtrlStop(pe, 1) != 0 || DRStop(gsVrmHandle.pvDr) != 0 ||
        PEiStreamCtrlResumeStream(pe, kMain) != 0 || PEiStreamCtrlResumeStream(pe, kAudio) != 0)
        return VRM_FAILED;
    if (!smmTakeData()) return VRM_FAILED;
    // c refers to the shared context itself, so every value needed further down is copied out
    // before smmGiveData() ends the hold on it.
    const tagVRM_PLAY_CONTEXT& c = *VRM_SMM_GetCurContext();
    const u32 playlist = c.ucPlaylist;
    const u8 number = playlist ? c.ucPlaylist : c.ucProgram;
    const u16 cell = c.usCell, epOffset = c.usEpOffset, svogi = c.usVobNo, epIndex = c.sStill.usEpIndex;
    const u8 still = c.aucSti[0];
    const u64 start = c.sStill.ullStartTime, offset = c.sStill.ullStillOffset;
    const bool audio = c.sStill.ulAudioType != 0;
    if (!smmGiveData()) return VRM_FAILED;
    if (!audio && OS_TimerStop(gsSmmHandle.ulStillTimer) != OS_OK) return VRM_FAILED;
    if (VRM_IFO_UpdateCellInfo(playlist ? 1u : 0u, number, cell) != IFO_OK)
        return Log("smmTrickEntry(): VRM_IFO_UpdateCellInfo() API Failed ", VRM_CELL_INFO_FAILED);
    VRM_SPM_SetParam(3, cell);
    // The SVOGI has to be loaded before parameter 11 is set, because the STI number is read from
    // the record this leaves in psSVogGi.
    if (VRM_IFO_UpdateSVogi(svogi) != IFO_OK || !gsIfoHandle.psSVogGi)
        return Log("smmTrickEntry(): VRM_IFO_UpdateSVogi() API Failed ");
    VRM_SPM_SetParam(8, svogi);
    VRM_SPM_SetParam(11, gsIfoHandle.psSVogGi->ucSVobStiNo);
    if (VRM_SMM_StillVobPbInit(still) != VRM_OK)
        return Log("smmTrickEntry(): VRM_SMM_StillVobPbInit() API Failed  ");
    VRM_SPM_SetParam(9, still);
    // Parameters 17, 18, 23 and 24 go back as the old context held them, since FillStill reads
    // them again for the new one. With 23 at 900000 and 24 at 45000, its ullCurTime comes out as
    // 945000.
    VRM_SPM_SetParam(17, epOffset);
    VRM_SPM_SetParam(18, epIndex);
    VRM_SPM_SetParam(23, start);
    VRM_SPM_SetParam(24, offset);
    for (u32 id : {41u, 42u, 39u, 40u}) VRM_SPM_SetParam(id, 0);
    // smmSVobDrTrickPlay passes this on as the new context's ulContinuation, so it must be set
    // before that call.
    VRM_SPM_SetParam(37, 1);
    // This is the slot smmSVobDrTrickPlay picks for itself, so it is worked out while parameter 33
    // still has its old value: 33 at 0 gives slot 1. Parameter 33 moves on only once the play is
    // accepted, and the prefill then gets the context that play filled.
    const u32 slot = 1u - (VRM_SPM_GetParam(33) & 1u);
    if (smmSVobDrTrickPlay() != VRM_OK) return Log("smmTrickEntry(): smmSVobDrTrickPlay() API Failed ");
    VRM_SPM_SetParam(33, slot);
    if (r == 1 || r == -1) VRM_SPM_SetParam(45, 1);
    return PEiStreamCtrlPrefillParameter(pe, &gsSmmHandle.asCtx[slot], kMain, 1) == 0 ? VRM_OK : VRM_FAILED;
}

// The step back crosses into the previous cell: load it and shift the cell's
// offsets by what it adds.
u32 ToPreviousCell(u32 playlist, u8 number) {
    const u32 cell = VRM_SPM_GetParam(3);
    // The first cell has nothing before it, so the parameters stay as they are and the step goes
    // on inside this cell.
    if (cell <= 1) return VRM_OK;
    // Parameter 5 takes the type of the cell being left, which must be read before the update
    // below replaces the cell record.
    if (gsIfoHandle.psCellInfo) VRM_SPM_SetParam(5, IFO_CELL_TYPE(gsIfoHandle.psCellInfo));
    if (VRM_IFO_UpdateCellInfo(playlist ? 1u : 0u, number, static_cast<u16>(cell - 1)) != IFO_OK) {
        AppLog(" smmUpdateToPreviousCell VRM_IFO_UpdateCellInfo() API Failed ");
        (void)VrmSendStatus(VRM_STATUS_PLAY_FAILED, 0);
        return VRM_FAILED;
    }
    VRM_SPM_SetParam(3, cell - 1);
    if (VRM_SMM_CellPbInit() != VRM_OK)
        return FailWithStatus("smmPgTrickState(): VRM_SMM_CellPbInit() API Failed ");
    const u16 eps = VRM_SRU_GetCellEpNs();
    // The loaded cell's own time and entry points are taken off, so this has to follow the load.
    // With parameter 17 at 12 and 5 entry points in the loaded cell, 17 becomes 7 and 18 becomes
    // 5.
    VRM_SPM_SetParam(23, VRM_SPM_GetParam(23) - VRM_SRU_GetCurCellPbTime());
    VRM_SPM_SetParam(17, VRM_SPM_GetParam(17) - eps);
    VRM_SPM_SetParam(24, 0);
    VRM_SPM_SetParam(18, eps);
    return VRM_OK;
}

u32 BackwardStep(u32 playlist, u8 number, u64 t) {
    const u64 rate = smmFrameRate();
    // After a first step, parameter 48 holds the time it aimed at, and further steps count from
    // there instead of from t. Parameter 45 covers an aim of 0, which 48 alone could not tell from
    // no step at all.
    const u64 u = VRM_SPM_GetParam(48) || VRM_SPM_GetParam(45) ? u64{VRM_SPM_GetParam(48)} : t;
    const u64 frames = u * rate / kTicks;
    const IFO_CELL_INFO* c = gsIfoHandle.psCellInfo;
    if (frames <= rate) {
        // Under a second in: nothing earlier to search; the range is the
        // cell's first VOBU up to its start time, which yields its first picture.
        VRM_SPM_SetParam(20, VRM_SPM_GetParam(19));
        VRM_SPM_SetParam(22, c ? c->ullStartTm : 0u);
        VRM_SPM_SetParam(21, c ? c->ullStartTm : 0u);
        VRM_SPM_SetParam(48, 0);
        VRM_SPM_SetParam(45, 1);
        return VRM_OK;
    }
    // One second back, counted in frames. At 30 frames a second, u = 900000 gives 300 frames, back
    // is 270 and the target is 0:00:09 frame 0.
    const u64 back = frames - rate;
    const u64 secs = back / rate;
    const u8 target[4] = {static_cast<u8>(secs / 3600), static_cast<u8>((secs % 3600) / 60),
                          static_cast<u8>(secs % 60), static_cast<u8>(back % rate)};
    VRM_SEARCH_RESULT res{};
    if (VRM_SRU_PgPlTimeSearch(playlist ? 1u : 0u, number, target, &res) != VRM_SRU_OK)
        return Log("smmTrickEntry(): VRM_SRU_PgPlTimeSearch() API Failed ");
    const u32 cellFirst = VRM_SPM_GetParam(19);
    // A result at or before the cell's first sector belongs to the step across the cell boundary.
    // Parameters 19 and 21 are read after this call because the range must start in whichever cell
    // is now loaded.
    if (res.u.sMovie.ulStartAddr <= cellFirst && ToPreviousCell(playlist, number) != VRM_OK)
        return VRM_FAILED;
    const u32 rangeStart = VRM_SPM_GetParam(19);
    const u32 rangeStartTime = VRM_SPM_GetParam(21);
    VRM_SPM_SetParam(20, res.u.sMovie.ulStartAddr);
    VRM_SPM_SetParam(22, res.u.sMovie.ullStartTm);
    const u64 hms = u64{target[0]} * 3600 + u64{target[1]} * 60 + target[2];
    // Worked out from the target rather than from u, so the next step starts on a whole frame: u =
    // 901000 at 30 frames a second still gives 300 frames and stores 810000.
    VRM_SPM_SetParam(48, ((hms * rate + target[3]) * kTicks) / rate);
    VRM_SPM_SetParam(45, 1);
    VRM_SPM_SetParam(19, rangeStart);
    VRM_SPM_SetParam(21, rangeStartTime);
    return VRM_OK;
}

// The rate passed in has not been set in the engine yet; here it only supplies the VOBU skip for
// the reader's request. The caller sets it once the restart has succeeded.
u32 RestartMovie(i32 r, const _tagPE_ISTREAMCTRL_PLAYRATE& rate) {
    void* pe = gsVrmHandle.pvPe;
    (void)PEiStreamCtrlPauseStream(pe, kMain);
    (void)DRStop(gsVrmHandle.pvDr);
    (void)PEiStreamCtrlStop(pe, 1);
    if (!smmTakeData()) return VRM_FAILED;
    const tagVRM_PLAY_CONTEXT& c = *VRM_SMM_GetCurContext();
    const u32 playlist = c.ucPlaylist;
    const u8 number = playlist ? c.ucPlaylist : c.ucProgram;
    const u32 scope = c.ulScope;
    const u64 t = c.ullCurTime;
    if (!smmGiveData()) return VRM_FAILED;
    u8 time[4];
    smmTimeToHmsf(t, time);
    (void)PEiStreamCtrlResumeStream(pe, kMain);
    (void)VRM_SMM_FlushMsg();
    VRM_SEARCH_RESULT res{};
    if (VRM_SRU_PgPlTimeSearch(playlist ? 1u : 0u, number, time, &res) != VRM_SRU_OK)
        return Log("smmTrickEntry(): VRM_SRU_PgPlTimeSearch() API Failed ");
    VRM_SPM_SetParam(0, playlist);
    VRM_SPM_SetParam(1, number);
    VRM_SPM_SetParam(3, res.usCell);
    VRM_SPM_SetParam(4, res.ulKind);
    VRM_SPM_SetParam(7, res.u.sMovie.usMVobiNo);
    VRM_SPM_SetParam(10, res.u.sMovie.ucMVobStiNo);
    // usEp counts through the whole program or playlist and usEpInCell within the cell, so the
    // difference is what the earlier cells hold: 9 and 2 give 7.
    VRM_SPM_SetParam(17, res.usEp - res.usEpInCell);
    VRM_SPM_SetParam(18, res.usEpInCell);
    VRM_SPM_SetParam(23, res.ullTimeToCell);
    VRM_SPM_SetParam(24, res.ullTimeInCell);
    if (!playlist) VRM_SPM_SetParam(2, scope);
    const bool forward = VRM_SPM_GetParam(32) == 1;
    if (forward) {
        VRM_SPM_SetParam(19, res.u.sMovie.ulStartAddr);
        VRM_SPM_SetParam(20, res.u.sMovie.ulEndAddr);
        VRM_SPM_SetParam(21, res.u.sMovie.ullStartTm);
        VRM_SPM_SetParam(22, res.u.sMovie.ullEndTm);
    } else {
        // The range starts at the found cell's start: parameters 19 and 21
        // may already hold the next cell's, loaded ahead while this one played.
        const u64 cellStart = gsIfoHandle.psCellInfo ? gsIfoHandle.psCellInfo->ullStartTm : 0u;
        u32 sector = 0;
        if (VRM_SRU_VobTimeSearch(cellStart, &sector) != VRM_SRU_OK)
            return Log("smmTrickEntry(): VRM_SRU_PgPlTimeSearch() API Failed ");
        VRM_SPM_SetParam(19, sector);
        VRM_SPM_SetParam(21, cellStart);
        // Playing backward, the range ends where the VOBU on show starts. Only the single step,
        // -1, needs an earlier end, and BackwardStep may also move the start into the previous
        // cell.
        if (r != -1) {
            VRM_SPM_SetParam(20, res.u.sMovie.ulStartAddr);
            VRM_SPM_SetParam(22, res.u.sMovie.ullStartTm);
        } else if (BackwardStep(playlist, number, t) != VRM_OK) {
            return VRM_FAILED;
        }
    }
    VRM_SPM_SetParam(39, 0);
    VRM_SPM_SetParam(40, 0);
    // With the old play stopped there is no need to alternate: the trick table, the context and
    // parameter 33 all use slot 0. They must agree, because the request points at the table of the
    // slot it is given.
    VRM_SPM_SetParam(33, 0);
    if (RebuildTrickTable(0) != VRM_OK) return Log("smmTrickEntry(): OS_MemAlloc() API Failed ");
    const u16 eps = VRM_SRU_GetCellEpNs();
    MovieAudio audio{};
    if (!ChooseMovieAudio("VRM_PBM_AudioSelect(): VRM_SRU_GetAudioAttributes() API Failed ", &audio))
        return VRM_FAILED;
    tagVRM_PLAY_CONTEXT* ctx = &gsSmmHandle.asCtx[0];
    if (!smmTakeData()) return VRM_FAILED;
    // The position is the time up to the cell plus the time inside it, so the context starts at
    // the place the search found rather than at the cell's start.
    FillMovie(ctx, {r, VRM_SPM_GetParam(38), 1, 0, u64{VRM_SPM_GetParam(24)} + VRM_SPM_GetParam(23), audio});
    tagVRM_NEXT_CELL next{};
    if (smmGetNextCellSti(&next) != VRM_OK) {
        (void)smmGiveData();
        return FailWithStatus("smmTrickEntry(): smmGetNextCellSti() API Failed ");
    }
    MovieLookAhead(ctx, next);
    if (!CopyMovieEntryPoints(ctx, eps)) {
        (void)smmGiveData();
        return Log("smmTrickEntry(): OS_MemAlloc() API Failed ");
    }
    if (!smmGiveData()) return VRM_FAILED;
    _tagDR_PARAMS_VRM req{};
    MovieRequest(&req, 0);
    req.trickRead = smmTrickRead(r);
    req.vobuSkip = rate.trickFlag ? rate.skipCount : 0u;
    req.backward = forward ? 0u : 1u;
    if (PlayInsideFile(&req, ctx) != 0) return VRM_FAILED;
    return PEiStreamCtrlPrefillParameter(pe, ctx, kMain, 1) == 0 ? VRM_OK : VRM_FAILED;
}

}  // namespace

// The new rate is worked out first because RestartMovie needs its skip count, but the engine is
// given it last, so a failed restart returns before PEiStreamCtrlSetRate().
u32 smmTrickEntry(void) {
    const i32 r = smmSignedRate();
    if (!smmTakeData()) return VRM_FAILED;
    const bool still = VRM_SMM_GetCurContext()->ulCellKind == VRM_SMM_VOB_STILL;
    if (!smmGiveData()) return VRM_FAILED;
    if (still) return StillTrickEntry(r);
    void* pe = gsVrmHandle.pvPe;
    _tagPE_ISTREAMCTRL_PLAYRATE before{}, after{};
    if (PEiStreamCtrlGetRate(pe, &before) != 0) return VRM_FAILED;
    if (PEiStreamCtrlConfigPlayRateParam(pe, static_cast<u32>(r < 0 ? -r : r), r < 0 ? 1u : 0u, &after) != 0)
        return VRM_FAILED;
    if ((before.trickFlag == 1 || after.trickFlag == 1) && RestartMovie(r, after) != VRM_OK)
        return VRM_FAILED;
    if (PEiStreamCtrlSetRate(pe, &after) != 0) return VRM_FAILED;
    // Going from one skipping rate to another sends no status. Otherwise the status carries
    // direction and size apart: -8000 is sent as VRM_STATUS_PRES_BWD_SCAN with 8000.
    if (before.trickFlag == 1 && after.trickFlag == 1) return VRM_OK;
    const u32 code = r < 0 ? VRM_STATUS_PRES_BWD_SCAN : VRM_STATUS_PRES_FWD_SCAN;
    return VrmSendStatus(code, static_cast<u32>(r < 0 ? -r : r)) == 0 ? VRM_OK : VRM_FAILED;
}
