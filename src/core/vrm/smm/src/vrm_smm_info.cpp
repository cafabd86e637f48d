// What the state machine knows of the picture on screen (play information),
// the resume position, the two still timers, the stop, the still entry-point
// change and the end-of-playback notices.
#include <cstdlib>

#include "core/vrm/dam/vrm_dam.h"
#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/smm/vrm_smm.h"
#include "core/vrm/vrm_spm.h"
#include "dr/dr_base/dr.h"
#include "os/os.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

// Times are counted in 90 kHz ticks, so one second is 90000.
constexpr u64 kTicks = 90000;

// Joins the magnitude in 31 and the direction in 32: 2000 with direction 0 gives -2000. A rate of
// 0 carries no direction.
i32 SignedRate() {
    const i32 magnitude = static_cast<i32>(VRM_SPM_GetParam(31));
    return VRM_SPM_GetParam(32) == 0 ? -magnitude : magnitude;
}

u64 StillSeconds() { return gsIfoHandle.sVmgi[IFO_VMGI_STILL_TIME]; }

// The time of a still's picture within the program or playlist, from the
// timer that is running for it; false when a timer could not be read.
bool StillTime(const tagVRM_PLAY_CONTEXT& context, i32 rate, u64* time) {
    // A silent still has no stream to supply a clock, so at normal speed its position comes from
    // the still timer; a still with sound uses the context's time as it is.
    const u64 t = context.ullCurTime;
    const bool silent = context.sStill.ulAudioType == 0;
    *time = t;
    if (rate == 1000) {
        if (!silent) return true;
        u32 left = 0;
        if (OS_TimerGetTimeMsec(gsSmmHandle.ulStillTimer, &left) != OS_OK) return false;
        // The timer gives the milliseconds left. With a still time of 10 seconds and 7400 left,
        // 7400 / 1000 is 7, so 3 seconds or 270000 ticks are added. Zero left adds nothing.
        if (left != 0) *time = t + (StillSeconds() - left / 1000) * kTicks;
        return true;
    }
    if (rate == 0) {
        // While paused, the saved remainder stands in for the running timer, with the same
        // arithmetic.
        const u32 saved = gsSmmHandle.ulStillRemainder.load();
        if (silent && saved != 0) *time = t + (StillSeconds() - saved / 1000) * kTicks;
        return true;
    }
    u32 left = 0;
    if (OS_TimerGetTimeMsec(gsSmmHandle.ulStillTrickTimer, &left) != OS_OK) return false;
    if (left == 0) return true;
    // Despite its name this is the playing time still to come, in milliseconds: the timer's
    // remainder scaled by the speed. At rate 2000 with 3500 left it is 7000, or 7 seconds. For a
    // 10 second still, forward gives t + 3 seconds, and backward, where the time runs down, t + 7
    // seconds.
    const u64 elapsed = (static_cast<u64>(std::abs(rate)) * left) / 1000;
    const u64 d = VRM_SRU_GetSVobPbTime(context.aucSti[0]);
    if (VRM_SPM_GetParam(32) == 1)
        *time = elapsed == 0 ? t : t + d - (elapsed / 1000) * kTicks;
    else
        *time = elapsed == 0 ? t + d : t + (elapsed / 1000) * kTicks;
    return true;
}

// Cells of program p; 0 for a program outside the table.
u32 PgCellCount(u32 program) {
    // Programs count from 1. The number is held against both the disc's count and the table's size
    // before it indexes the table.
    if (program == 0 || program > gsIfoHandle.ucPgNs || program > IFO_MAX_PGPL) return 0;
    return gsIfoHandle.asPgInfo[program - 1].usCellNs;
}

// Still numbers of the entry points around index i of a context's copy.
struct EpWindow {
    // `index` is the number of entry points already passed, so psEp[index] is the next one ahead.
    // A `next` or `previous` of 0 means it was not filled in.
    u32 index = 0;
    u32 count = 0;
    u32 next = 0;
    u32 previous = 0;
};

EpWindow WindowOf(const tagVRM_PLAY_CONTEXT& context) {
    EpWindow w;
    w.index = context.sStill.usEpIndex;
    w.count = context.sStill.psEp ? context.sStill.usEpCount : 0;
    if (w.index < w.count) w.next = context.sStill.psEp[w.index].ucSVobNo;
    // With index 2 and count 3, `next` comes from psEp[2] and `previous` from psEp[1]. Below index
    // 2 there is no `previous`, which matches the index test in smmHandleStillEpChange().
    if (w.index >= 2 && w.index - 1 < w.count) w.previous = context.sStill.psEp[w.index - 1].ucSVobNo;
    return w;
}

}  // namespace

// Two bits of the first movie stream information choose the rate: zero means 30 frames, anything
// else 25. That one entry decides for all times converted here.
u32 smmFrameRate(void) { return (gsIfoHandle.asMVobSti[0][0] >> 4) & 3u ? 25u : 30u; }

// Fractions of a frame are cut off. 329535000 ticks are 3661.5 seconds, giving 1, 1, 1 and frame
// 15 at 30 frames per second, or frame 12 at 25.
void smmTimeToHmsf(u64 time, u8 out[4]) {
    const u64 seconds = time / kTicks;
    out[0] = static_cast<u8>(seconds / 3600);
    out[1] = static_cast<u8>((seconds % 3600) / 60);
    out[2] = static_cast<u8>(seconds % 60);
    out[3] = static_cast<u8>(((time % kTicks) * smmFrameRate()) / kTicks);
}

u32 VRM_SMM_GetCurPlayInfo(tagVRM_PLAY_INFO* out) {
    if (out == nullptr) return VRM_FAILED;
    const i32 rate = SignedRate();
    if (!smmTakeData()) return VRM_FAILED;
    const tagVRM_PLAY_CONTEXT& c = *VRM_SMM_GetCurContext();
    const bool still = c.ulCellKind == VRM_SMM_VOB_STILL;
    // Filled locally and copied out at the end, so a failed timer read leaves the caller's
    // structure untouched.
    tagVRM_PLAY_INFO info{};
    info.ucPlaylist = c.ucPlaylist;
    info.ucProgram = c.ucProgram;
    // The context's index counts within the cell; the offset adds the entry points before it.
    info.usEp = static_cast<u16>(c.usEpOffset + (still ? c.sStill.usEpIndex : c.sMovie.usEpIndex));
    info.ulScope = c.ulScope;
    info.ulCellKind = c.ulCellKind;
    // Still audio types run from 0 to 3, so 4 marks a movie.
    info.ulStillAudioType = still ? c.sStill.ulAudioType : 4u;
    info.lRate = rate;
    info.ulAspect = c.ulAspect;
    info.ulAudioA = still ? c.sStill.ulAudioKind : c.sMovie.ulAudioStream;
    info.ulAudioB = still ? c.sStill.aulAudioWord[0] : c.sMovie.ulChannelMode;
    info.ulSubpicStreams = still ? c.sStill.aulAudioWord[1] : c.sMovie.ulSubpicStreams;
    // For a still, aucSti[0] is the still's number and its stream information follows in [1] and
    // [2]; for a movie, [0] is the stream information itself.
    info.ucVideoSti = still ? c.aucSti[1] : c.aucSti[0];
    info.ucAudioSti = still ? c.aucSti[2] : 0;
    info.usCell = c.usCell;
    info.ucStreamNo = c.aucSti[0];
    info.usMVobType = still ? 0 : c.usMVobType;
    info.ullTime = c.ullCurTime;
    if (still && !StillTime(c, rate, &info.ullTime)) {
        (void)smmGiveData();
        return VRM_FAILED;
    }
    *out = info;
    return smmGiveData() ? VRM_OK : VRM_FAILED;
}

u32 VRM_SMM_GetResumeInfo(tagVRM_RESUME_INFO* out) {
    if (out) *out = gsSmmHandle.sResume;
    return VRM_OK;
}

// The saved position is used once: it is copied and cleared before playback is tried, so a failed
// attempt loses it too.
u32 VRM_SMM_ResumePlayback(void) {
    // Read before playback starts and written back afterwards, so the earlier speed and direction
    // hold whatever the start sets.
    const i32 rate = SignedRate();
    const tagVRM_RESUME_INFO saved = gsSmmHandle.sResume;
    gsSmmHandle.sResume = {};
    u8 time[4];
    smmTimeToHmsf(saved.ullTime, time);
    // The low byte is the playlist and the next one the program: 0x0300 means playlist 0, so
    // program 3 is resumed.
    const u8 playlist = static_cast<u8>(saved.ulPosition & 0xFF);
    const u8 program = static_cast<u8>((saved.ulPosition >> 8) & 0xFF);
    if (playlist != 0) {
        if (VRM_PBM_PlTimePlay(playlist, time) != VRM_OK) {
            AppLog("VRM_SMM_ResumePlayback(): VRM_PBM_PlTimePlay() API Failed  ");
            return VRM_FAILED;
        }
    } else {
        if (VRM_PBM_PgTimePlay(program, time) != VRM_OK) {
            AppLog("VRM_SMM_ResumePlayback(): VRM_PBM_PgTimePlay() API Failed  ");
            return VRM_FAILED;
        }
        // The scope matters only to programs: smmPgSetPlayState() reads it to decide whether to
        // stop after one.
        VRM_SPM_SetParam(2, saved.ulScope);
    }
    VRM_SPM_SetParam(32, rate >= 0 ? 1 : 0);
    VRM_SPM_SetParam(31, static_cast<u32>(std::abs(rate)));
    return VRM_OK;
}

u32 VRM_SMM_Stop(u32 mode) {
    if (!smmTakeData()) return VRM_FAILED;
    const tagVRM_PLAY_CONTEXT* c = VRM_SMM_GetCurContext();
    // Both values are copied so that the contexts are not held while the timers, the player and
    // the reader are stopped.
    const u32 kind = c->ulCellKind;
    const u32 audioType = c->sStill.ulAudioType;
    if (!smmGiveData()) return VRM_FAILED;
    if (kind == VRM_SMM_VOB_STILL) {
        // One timer at most runs for a still: the trick timer while scanning, the still timer for
        // a silent still at normal speed. A still with sound has none to stop.
        const bool trick = gsSmmHandle.aulState[VRM_SMM_VAR_MAIN].load() == VRM_SMM_STATE_TRICK;
        if (trick) {
            if (OS_TimerStop(gsSmmHandle.ulStillTrickTimer) != OS_OK) return VRM_FAILED;
        } else if (audioType == 0) {
            if (OS_TimerStop(gsSmmHandle.ulStillTimer) != OS_OK) return VRM_FAILED;
        }
    }
    if (PEiStreamCtrlStop(gsVrmHandle.pvPe, mode) != 0) return VRM_FAILED;
    if (DRStop(gsVrmHandle.pvDr) != 0) return VRM_FAILED;
    VRM_SPM_SetParam(32, 1);
    VRM_SPM_SetParam(31, 0);
    VRM_SPM_SetParam(41, 0);
    VRM_SPM_SetParam(42, 0);
    // Set last, so a stop that failed on the way leaves the marker as it was.
    gsSmmHandle.sResume.ulStopMarker = VRM_STOP_MARKER_STOPPED;
    return VRM_OK;
}

u32 VRM_SMM_StartStillTimer(void) {
    AppLog("VRM_SMM_StartStillTimer(): Called ");
    return OS_TimerSetMsec(gsSmmHandle.ulStillTimer, static_cast<u32>(1000 * StillSeconds())) == OS_OK
               ? VRM_OK
               : VRM_FAILED;
}

u32 VRM_SMM_StartStillTrickTimer(void) {
    AppLog("VRM_SMM_StartStillTrickTimer(): Called ");
    const i32 rate = SignedRate();
    const u64 d = VRM_SRU_GetSVobPbTime(static_cast<u8>(VRM_SPM_GetParam(9)));
    // Rates 1 and -1 mean single steps. Parameter 45 is the permission for one step; it is used up
    // here once the short timer is set, so further calls do nothing until it is 1 again.
    if (rate == 1 || rate == -1) {
        // A frame step advances one still, once per step.
        if (VRM_SPM_GetParam(45) != 1) return VRM_OK;
        if (OS_TimerSetMsec(gsSmmHandle.ulStillTrickTimer, 5) != OS_OK) return VRM_FAILED;
        VRM_SPM_SetParam(45, 0);
        return VRM_OK;
    }
    if (rate == 0) return VRM_OK;  // a paused trick has no still to advance
    // Dividing ticks by 90 gives milliseconds. A 10 second still (900000 ticks) at rate 2000 gives
    // 10000 * 1000 / 2000 = 5000 ms. The zero rate has returned above, so the division is valid.
    const u64 period = ((d / 90) * 1000) / static_cast<u64>(std::abs(rate));
    return OS_TimerSetMsec(gsSmmHandle.ulStillTrickTimer, static_cast<u32>(period)) == OS_OK ? VRM_OK
                                                                                             : VRM_FAILED;
}

// Called with one context on screen and the other prepared for the following still. It reports an
// entry point crossed between them, carries the index over and then flips 33.
u32 smmHandleStillEpChange(void) {
    if (!smmTakeData()) return VRM_FAILED;
    tagVRM_PLAY_CONTEXT& current = *VRM_SMM_GetCurContext();
    tagVRM_PLAY_CONTEXT& other = *smmGetOtherContext();
    bool track = current.ulNextCellKind != 0;
    EpWindow w;
    if (track) {
        // At 0 the following still belongs to the same cell, so the current context's entry points
        // apply. At 1 it opens another cell, whose entry points are in the other context; after a
        // program's last cell in scope 0 there is nothing to track.
        if (current.sStill.ulLastStill == 0) {
            w = WindowOf(current);
        } else if (current.sStill.ulLastStill == 1) {
            if (current.ulScope == 0 && current.usCell == PgCellCount(current.ucProgram))
                track = false;
            else
                w = WindowOf(other);
        }
    }
    if (track) {
        const u32 s = other.aucSti[0];
        if (VRM_SPM_GetParam(32) == 1) {
            // With index 1, count 3 and psEp[1] at still 4, moving to still 5 posts the offset
            // plus 2 and raises the index to 2. At most one entry point is reported per change.
            if (w.count > 0 && w.index < w.count && w.next <= s) {
                (void)VRM_SMM_PostMsg(VRM_MSG_SRC_DAM, VRM_MSG_DAM_EP, current.usEpOffset + w.index + 1);
                ++w.index;
            }
        } else if (w.count > 0 && w.index > 1 && w.previous == s) {
            (void)VRM_SMM_PostMsg(VRM_MSG_SRC_DAM, VRM_MSG_DAM_EP, current.usEpOffset + w.index - 1);
            --w.index;
        }
        // Stored in the other context, the one holding the still that is now being entered.
        other.sStill.usEpIndex = static_cast<u16>(w.index);
    }
    if (!smmGiveData()) return VRM_FAILED;
    // The flip happens even when no entry point was tracked, and after the contexts have been
    // given back.
    VRM_SPM_SetParam(33, VRM_SPM_GetParam(33) ^ 1u);
    return VRM_OK;
}

u32 smmSendEndStatusEvent(u32 requestCode) {
    // The A_SET mode still counts as not repeating, so the end notices go out as usual.
    const auto repeating = [] {
        const u32 mode = VRM_DAM_GetRepeatMode();
        return mode != VRM_DAM_REPEAT_NONE && mode != VRM_DAM_REPEAT_A_SET;
    };
    switch (requestCode) {
        case VRM_REQ_ALL_PG_END:
            (void)VRM_SMM_PostMsg(VRM_MSG_SRC_DAM, VRM_MSG_DAM_ALL_END);
            return VrmSendStatus(VRM_STATUS_LAST_PG_END) == 0 ? VRM_OK : VRM_FAILED;
        case VRM_REQ_PG_LAST_CELL:
        case VRM_REQ_ONE_PG_END:
            (void)VRM_SMM_PostMsg(VRM_MSG_SRC_DAM, VRM_MSG_DAM_PG_END);
            // The message to VRM_MSG_SRC_DAM is posted in each case; the outside status is held
            // back while repeating, and always for a program's last cell, whose end is settled by
            // the program handlers.
            if (repeating() || requestCode == VRM_REQ_PG_LAST_CELL) return VRM_OK;
            return VrmSendStatus(VRM_STATUS_ONE_PG_END) == 0 ? VRM_OK : VRM_FAILED;
        case VRM_REQ_PL_END:
            (void)VRM_SMM_PostMsg(VRM_MSG_SRC_DAM, VRM_MSG_DAM_PL_END);
            // A playlist that runs out backward sends no status either.
            if (repeating() || VRM_SPM_GetParam(32) == 0) return VRM_OK;
            return VrmSendStatus(VRM_STATUS_PL_END) == 0 ? VRM_OK : VRM_FAILED;
        default:
            return VRM_OK;
    }
}

u32 VRM_SMM_SetVideoFormat(u32 flag) {
    return PEiStreamCtrlSetVideoSrcFormat(gsVrmHandle.pvPe, flag ? 2u : 0u) == 0 ? VRM_OK : VRM_FAILED;
}
