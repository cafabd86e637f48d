// The five state variables, the matrix of main-state changes and the actions
// that run on them.
#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/smm/vrm_smm.h"
#include "core/vrm/vrm_spm.h"
#include "os/os.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

// Row: the state now; column: the state asked for.
const u32 kVrmSmmMatrix[VRM_SMM_STATE_COUNT][VRM_SMM_STATE_COUNT] = {
    {0, 0, 1, 0, 0},  // INIT
    {1, 0, 1, 0, 0},  // STOP
    {0, 1, 1, 1, 1},  // PLAY
    {0, 1, 1, 0, 1},  // PAUSE
    {0, 1, 1, 1, 1},  // TRICK
};

namespace {

// A still's audio plays on the second input.
constexpr _tagPE_ISTREAMCTRL_INPUT kStillAudioInput = 1;

using Action = u32 (*)();
// A null member means there is nothing to run. A nonzero answer from either action stops the state
// change and goes back to its caller.
struct Actions {
    Action entry;
    Action exit;
};

// Looked up at each call, not bound at start-up, so the cell half's actions
// are found wherever they are defined.
Actions MainActions(u32 state) {
    switch (state) {
        case VRM_SMM_STATE_INIT:
            return {smmInitEntry, nullptr};
        case VRM_SMM_STATE_STOP:
            return {smmStopEntry, nullptr};
        case VRM_SMM_STATE_PLAY:
            return {smmPlayEntry, nullptr};
        case VRM_SMM_STATE_PAUSE:
            return {smmPauseEntry, smmPauseExit};
        case VRM_SMM_STATE_TRICK:
            return {smmTrickEntry, smmTrickExit};
        default:
            return {nullptr, nullptr};
    }
}

// A kind other than movie or still gets no actions, so a change to it only stores the value.
Actions VobActions(u32 kind) {
    switch (kind) {
        case VRM_SMM_VOB_MOVIE:
            return {smmVobPlayEntry, nullptr};
        case VRM_SMM_VOB_STILL:
            return {smmVobStillEntry, smmVobStillExit};
        default:
            return {nullptr, nullptr};
    }
}

// Writes one variable under the state semaphore. While that semaphore is 0, before Init makes it
// or after the teardown, nothing is stored and the answer is VRM_FAILED.
u32 Store(u32 variable, u32 value) {
    const u32 sem = gsSmmHandle.ulStateSem;
    if (sem == 0 || OS_SemTakeTrack(sem, OS_WAIT_FOREVER, __FILE__, __LINE__) != OS_OK) return VRM_FAILED;
    gsSmmHandle.aulState[variable].store(value);
    return OS_SemGive(sem) == OS_OK ? VRM_OK : VRM_FAILED;
}

void* Pe() { return gsVrmHandle.pvPe; }

// The still fields of the current context, read under the data semaphore.
bool ReadCurrent(u32* kind, u32* audioType) {
    // Both fields are copied in one hold, so they belong to the same moment, and the semaphore is
    // free again before the caller turns to the engine or a timer.
    if (!smmTakeData()) return false;
    const tagVRM_PLAY_CONTEXT* context = VRM_SMM_GetCurContext();
    *kind = context->ulCellKind;
    *audioType = context->sStill.ulAudioType;
    return smmGiveData();
}

// What the stop entry and the trick exit keep for a later resume.
void SaveResumePosition() {
    // The whole record is cleared, stop marker and end flag included, so a caller that wants
    // either one set must do it after this call.
    gsSmmHandle.sResume = {};
    tagVRM_PLAY_INFO info{};
    (void)VRM_SMM_GetCurPlayInfo(&info);
    // The playlist sits in the low byte and the program in the next: playlist 2, program 5 gives
    // 0x0502.
    gsSmmHandle.sResume.ulPosition = info.ucPlaylist | (static_cast<u32>(info.ucProgram) << 8);
    gsSmmHandle.sResume.ullTime = info.ullTime;
    gsSmmHandle.sResume.ulScope = info.ulScope;
}

}  // namespace

// Waits without limit, so a holder must give the semaphore back before it calls anything that
// takes it. False means it is not held, and the contexts must then be left alone.
bool smmTakeData(void) {
    const u32 sem = gsVrmHandle.ulDataSem.load();
    return sem != 0 && OS_SemTakeTrack(sem, OS_WAIT_FOREVER, __FILE__, __LINE__) == OS_OK;
}

bool smmGiveData(void) {
    const u32 sem = gsVrmHandle.ulDataSem.load();
    return sem != 0 && OS_SemGive(sem) == OS_OK;
}

// Bit 0 of parameter 33 picks the current context and its inverse the other: with 33 at 1,
// asCtx[1] is current and asCtx[0] the other. Neither function takes the data semaphore; that is
// left to whoever reads the fields.
tagVRM_PLAY_CONTEXT* VRM_SMM_GetCurContext(void) { return &gsSmmHandle.asCtx[VRM_SPM_GetParam(33) & 1u]; }
tagVRM_PLAY_CONTEXT* smmGetOtherContext(void) { return &gsSmmHandle.asCtx[(VRM_SPM_GetParam(33) & 1u) ^ 1u]; }

// A context and its trick table share an index. A pointer that is not one of the two contexts
// gives null.
VRM_TRICK_TABLE* smmGetTrickTable(const tagVRM_PLAY_CONTEXT* context) {
    for (u32 i = 0; i < 2; ++i)
        if (context == &gsSmmHandle.asCtx[i]) return &gsSmmHandle.asTrick[i];
    return nullptr;
}

// Sets the VOB kind without the exit and entry actions that VRM_SMM_StateChange would run for it.
u32 smmSetVobKindDirect(u32 kind) { return Store(VRM_SMM_VAR_VOB, kind); }

// Runs the old state's exit, then the new one's entry, and stores the value last, so a failed
// action leaves the old value in place. TRICK to PLAY, for example, runs smmTrickExit, which sets
// the stop marker, then smmPlayEntry, which finds it and restores the rate. An unknown variable is
// ignored with VRM_OK.
u32 VRM_SMM_StateChange(u32 variable, u32 value) {
    if (variable >= VRM_SMM_VAR_COUNT) return VRM_OK;
    const u32 current = gsSmmHandle.aulState[variable].load();
    switch (variable) {
        case VRM_SMM_VAR_MAIN: {
            // Both indexes are checked before the matrix is read. INIT to PLAY passes, while INIT
            // to STOP and PAUSE to PAUSE are denied before any action runs.
            if (value >= VRM_SMM_STATE_COUNT || current >= VRM_SMM_STATE_COUNT ||
                !kVrmSmmMatrix[current][value]) {
                AppLog("VRM_SMM_StateChange(): Operation Denied ");
                return VRM_DENIED;
            }
            // Staying in a state skips its exit: a new rate during TRICK must not stop the play as
            // smmTrickExit does.
            if (value != current)
                if (const Action exit = MainActions(current).exit)
                    if (const u32 r = exit()) return r;
            // PLAY -> PLAY and TRICK -> TRICK run the entry again: a new play
            // or a new rate.
            if (const Action entry = MainActions(value).entry)
                if (const u32 r = entry()) return r;
            // Loaded again because the actions have run since `current` was read. If the value is
            // already there, as on PLAY to PLAY, nothing is written.
            if (gsSmmHandle.aulState[VRM_SMM_VAR_MAIN].load() == value) return VRM_OK;
            return Store(variable, value);
        }
        case VRM_SMM_VAR_DOMAIN:
        case VRM_SMM_VAR_SPARE:
            return Store(variable, value);
        case VRM_SMM_VAR_CELL:
            if (const u32 r = smmCellPbEntry()) return r;
            return Store(variable, value);
        case VRM_SMM_VAR_VOB:
            // Unlike the main state, the exit runs even when the kind stays the same: going from
            // still to still stops the old still's timer before the next still's entry.
            if (const Action exit = VobActions(current).exit)
                if (const u32 r = exit()) return r;
            if (const Action entry = VobActions(value).entry)
                if (const u32 r = entry()) return r;
            return Store(variable, value);
        default:
            return VRM_OK;
    }
}

// A missing semaphore or an unknown variable reads as 0, and a failed take or give as 1.
u32 VRM_SMM_GetState(u32 variable) {
    const u32 sem = gsSmmHandle.ulStateSem;
    if (sem == 0 || variable >= VRM_SMM_VAR_COUNT) return 0;
    if (OS_SemTakeTrack(sem, OS_WAIT_FOREVER, __FILE__, __LINE__) != OS_OK) return 1;
    const u32 value = gsSmmHandle.aulState[variable].load();
    return OS_SemGive(sem) == OS_OK ? value : 1;
}

u32 smmInitEntry(void) {
    gsSmmHandle.sResume = {};
    return VRM_OK;
}

// The input is paused first so the position is saved while the stream is held. The resume at the
// end undoes that pause once the play has been stopped.
u32 smmStopEntry(void) {
    if (PEiStreamCtrlPauseStream(Pe(), PE_ISTREAMCTRL_INPUT_MAIN) != 0) {
        AppLog("smmStopEntry(): PEiStreamCtrlPauseStream() API Failed ");
        return VRM_FAILED;
    }
    SaveResumePosition();
    if (VRM_SMM_Stop(0) != VRM_OK) {
        AppLog("smmStopEntry(): VRM_SMM_Stop() API Failed ");
        return VRM_FAILED;
    }
    if (PEiStreamCtrlResumeStream(Pe(), PE_ISTREAMCTRL_INPUT_MAIN) != 0) {
        AppLog("smmStopEntry(): PEiStreamCtrlResumeStream() API Failed ");
        return VRM_FAILED;
    }
    // Stored directly, so the still's exit action does not run here.
    gsSmmHandle.aulState[VRM_SMM_VAR_VOB].store(VRM_SMM_VOB_MOVIE);
    return VRM_OK;
}

u32 smmPlayEntry(void) {
    // Set by smmTrickExit: the engine still has the scan's rate, so it is put back to 1000,
    // forward. The marker moves on only after both calls succeed, so a failed attempt is repeated
    // at the next entry.
    if (gsSmmHandle.sResume.ulStopMarker == VRM_STOP_MARKER_TRICK_ENDED) {
        _tagPE_ISTREAMCTRL_PLAYRATE rate{};
        if (PEiStreamCtrlConfigPlayRateParam(Pe(), 1000, 0, &rate) != 0) return VRM_FAILED;
        if (PEiStreamCtrlSetRate(Pe(), &rate) != 0) return VRM_FAILED;
        gsSmmHandle.sResume.ulStopMarker = VRM_STOP_MARKER_RATE_RESTORED;
    }
    if (VRM_SPM_GetParam(35) == 1 && PEiConfigureShowSubPic(Pe()) != 0) return VRM_FAILED;
    // Parameter 32 holds the direction, 1 being forward, and 31 the speed: 1000 is normal, and
    // smmPauseEntry writes 0.
    VRM_SPM_SetParam(32, 1);
    VRM_SPM_SetParam(31, 1000);
    return VRM_OK;
}

u32 smmPauseEntry(void) {
    u32 kind = 0, audioType = 0;
    if (!ReadCurrent(&kind, &audioType)) return VRM_FAILED;
    bool ok = true;
    if (kind == VRM_SMM_VOB_MOVIE) {
        ok = PEiStreamCtrlPauseStream(Pe(), PE_ISTREAMCTRL_INPUT_MAIN) == 0;
    } else if (kind == VRM_SMM_VOB_STILL) {
        // A silent still has no stream to pause; its timer decides when it ends. The time left is
        // kept and the timer stopped, so with 3000 ms to go smmPauseExit sets it to 3000 again.
        if (audioType == 0) {
            u32 remainder = 0;
            ok = OS_TimerGetTimeMsec(gsSmmHandle.ulStillTimer, &remainder) == OS_OK;
            gsSmmHandle.ulStillRemainder.store(remainder);
            ok = ok && OS_TimerStop(gsSmmHandle.ulStillTimer) == OS_OK;
        } else {
            ok = PEiStreamCtrlPauseStream(Pe(), kStillAudioInput) == 0;
        }
    }
    if (!ok) return VRM_FAILED;
    VRM_SPM_SetParam(32, 1);
    VRM_SPM_SetParam(31, 0);
    return VRM_OK;
}

u32 smmPauseExit(void) {
    // The pause was entered from a scan, whose exit had already stopped the play. Lifting the
    // pause would not bring it back, so playback is started again instead.
    if (gsSmmHandle.sResume.ulStopMarker == VRM_STOP_MARKER_TRICK_ENDED) {
        if (VRM_SMM_ResumePlayback() != VRM_OK) {
            AppLog("smmPlayEntry(): VRM_SMM_ResumePlayback() API Failed  ");
            return VRM_FAILED;
        }
        return VRM_OK;
    }
    u32 kind = 0, audioType = 0;
    if (!ReadCurrent(&kind, &audioType)) return VRM_FAILED;
    // Stays 0, which counts as success, when the cell is neither movie nor still.
    int r = 0;
    if (kind == VRM_SMM_VOB_MOVIE)
        r = PEiStreamCtrlResumeStream(Pe(), PE_ISTREAMCTRL_INPUT_MAIN);
    else if (kind == VRM_SMM_VOB_STILL)
        r = audioType == 0 ? OS_TimerSetMsec(gsSmmHandle.ulStillTimer, gsSmmHandle.ulStillRemainder.load())
                           : PEiStreamCtrlResumeStream(Pe(), kStillAudioInput);
    return r == 0 ? VRM_OK : VRM_FAILED;
}

u32 smmTrickExit(void) {
    VRM_SPM_SetParam(45, 0);
    VRM_SPM_SetParam(48, 0);
    if (PEiStreamCtrlPauseStream(Pe(), PE_ISTREAMCTRL_INPUT_MAIN) != 0) return VRM_FAILED;
    SaveResumePosition();
    if (VRM_SMM_Stop(1) != VRM_OK) {
        AppLog("smmTrickExit(): VRM_SMM_Stop() API Failed  ");
        return VRM_FAILED;
    }
    // Comes after SaveResumePosition, which would wipe it. smmPlayEntry and smmPauseExit both look
    // for this marker.
    gsSmmHandle.sResume.ulStopMarker = VRM_STOP_MARKER_TRICK_ENDED;
    return PEiStreamCtrlResumeStream(Pe(), PE_ISTREAMCTRL_INPUT_MAIN) == 0 ? VRM_OK : VRM_FAILED;
}

u32 smmCellPbEntry(void) { return VRM_SMM_CellPbInit(); }

u32 smmVobStillExit(void) {
    u32 kind = 0, audioType = 0;
    if (!ReadCurrent(&kind, &audioType)) return VRM_FAILED;
    // Only a silent still runs on the timer, so with audio there is nothing to stop.
    if (audioType != 0) return VRM_OK;
    return OS_TimerStop(gsSmmHandle.ulStillTimer) == OS_OK ? VRM_OK : VRM_FAILED;
}
