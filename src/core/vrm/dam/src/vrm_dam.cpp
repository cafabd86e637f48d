// The repeat mode and the A-B section, set by the host's operations on
// "VRMThread" and acted on when the navigator reports an end.
#include "core/vrm/dam/vrm_dam.h"

#include "core/vrm/pbm/vrm_pbm.h"
#include "os/os.h"
#include "util/log.h"

VRM_DAM_RECORD gsDamRecord{};

namespace {

// Zeroes the record (an atomic is not assigned with the rest).
void Reset() {
    VRM_DAM_RECORD& r = gsDamRecord;
    r.ulTimer = 0;
    r.ulMode.store(0);
    r.ucPlaylist = r.ucProgram = 0;
    r.usEp = 0;
    r.ulStillAtA = 0;
    r.ullA = r.ullAStillTime = r.ullB = 0;
    r.usACell = r.usBCell = 0;
    r.ucAStill = r.ucBStill = 0;
}

constexpr u64 kTicksPerMsec = 90;

bool MovieSection() { return gsDamRecord.ulMode == VRM_DAM_REPEAT_AB && gsDamRecord.ulStillAtA == 0; }

// Milliseconds of presentation from `from` to `to`; a point already passed
// (a position past B, or B before A) arms for 0 rather than for a negative
// time wrapped into weeks.
u32 Remaining(u64 from, u64 to) { return to > from ? static_cast<u32>((to - from) / kTicksPerMsec) : 0u; }

bool Arm(u32 msec) { return OS_TimerSetMsec(gsDamRecord.ulTimer, msec) == OS_OK; }

void ArmOrLog(u32 msec, const char* who) {
    if (!Arm(msec)) AppLog("%s(): OS_TimerSetMsec() API Failed ", who);
}

tagVRM_PLAY_INFO PlayInfo() {
    tagVRM_PLAY_INFO info{};
    (void)VRM_SMM_GetCurPlayInfo(&info);
    return info;
}

// Replays the stored program or playlist from a 90 kHz time.
u32 PlayFrom(u64 time) {
    u8 hmsf[4];
    smmTimeToHmsf(time, hmsf);
    return gsDamRecord.ucPlaylist != 0 ? VRM_PBM_PlTimePlay(gsDamRecord.ucPlaylist, hmsf)
                                       : VRM_PBM_PgTimePlay(gsDamRecord.ucProgram, hmsf);
}

u32 EpPlay() {
    return gsDamRecord.ucPlaylist != 0 ? VRM_PBM_PlEpPlay(gsDamRecord.ucPlaylist, gsDamRecord.usEp)
                                       : VRM_PBM_PgEpPlay(gsDamRecord.ucProgram, gsDamRecord.usEp);
}

u32 CancelA() {
    gsDamRecord.ulMode = VRM_DAM_REPEAT_NONE;
    return VrmSendStatus(22, 0) == 0 ? 0u : 1u;
}

u32 SetA(const tagVRM_PLAY_INFO& info) {
    gsDamRecord.ulMode = VRM_DAM_REPEAT_A_SET;
    gsDamRecord.ucPlaylist = info.ucPlaylist;
    gsDamRecord.ucProgram = info.ucProgram;
    gsDamRecord.ulStillAtA = info.ulCellKind;
    if (info.ulCellKind == VRM_SMM_VOB_MOVIE) {
        gsDamRecord.ullA = info.ullTime;
    } else {
        gsDamRecord.ullAStillTime = info.ullTime;
        gsDamRecord.usACell = info.usCell;
        gsDamRecord.ucAStill = info.ucStreamNo;
    }
    (void)VrmSendStatus(20, 0);
    return 0;
}

u32 SetB(const tagVRM_PLAY_INFO& info) {
    u32 replay;
    if (info.ulCellKind == VRM_SMM_VOB_MOVIE) {
        gsDamRecord.ullB = info.ullTime;
        replay = PlayFrom(gsDamRecord.ullA);
        ArmOrLog(Remaining(gsDamRecord.ullA, info.ullTime), "VRM_DAM_RepeatAToB");
    } else {
        gsDamRecord.usBCell = info.usCell;
        gsDamRecord.ucBStill = info.ucStreamNo;
        replay = damPlayFromRepeatPoint();
    }
    gsDamRecord.ulMode = VRM_DAM_REPEAT_AB;
    (void)VrmSendStatus(21, replay);
    return 0;
}

u32 SlowFactor(u32 rate) {
    switch (rate) {
        case 500:
            return 2;
        case 250:
            return 4;
        case 125:
            return 8;
        case 62:
            return 16;
        default:
            return 0;
    }
}

}  // namespace

u32 VRM_DAM_Init(void) {
    if (OS_TimerCreate(&gsDamRecord.ulTimer, damRepeatTimerCallback) != OS_OK) return 1;
    gsDamRecord.ulMode = VRM_DAM_REPEAT_NONE;
    gsVrmHandle.ulDamInit.store(1);
    return 0;
}

u32 VRM_DAM_Deinit(void) {
    if (gsVrmHandle.ulDamInit.load() == 0) {
        AppLog("VRM_DAM_Deinit(): DAM Module is NOT INTIALISED ");
        return 0;
    }
    const bool deleted = OS_TimerDelete(gsDamRecord.ulTimer) == OS_OK;
    Reset();
    gsVrmHandle.ulDamInit.store(0);
    return deleted ? 0u : 1u;
}

// A module that is not running repeats nothing, whatever its zeroed record says.
u32 VRM_DAM_GetRepeatMode(void) {
    return gsVrmHandle.ulDamInit.load() != 0 ? gsDamRecord.ulMode.load() : u32{VRM_DAM_REPEAT_NONE};
}

u32 VRM_DAM_SetRepeat(u32 mode) {
    const tagVRM_PLAY_INFO info = PlayInfo();
    switch (mode) {
        case VRM_DAM_REPEAT_PG:
            gsDamRecord.ucPlaylist = info.ucPlaylist;
            gsDamRecord.ucProgram = info.ucProgram;
            break;
        case VRM_DAM_REPEAT_PL:
            gsDamRecord.ucPlaylist = info.ucPlaylist;
            break;
        case VRM_DAM_REPEAT_EP:
            gsDamRecord.ucPlaylist = info.ucPlaylist;
            gsDamRecord.ucProgram = info.ucProgram;
            gsDamRecord.usEp = info.usEp;
            gsDamRecord.ulStillAtA = info.ulCellKind;
            break;
        default:
            break;
    }
    gsDamRecord.ulMode = mode;
    return 0;
}

u32 VRM_DAM_ClearRepeat(void) {
    bool failed = MovieSection() && OS_TimerStop(gsDamRecord.ulTimer) != OS_OK;
    gsDamRecord.ulMode = VRM_DAM_REPEAT_NONE;
    if (VrmSendStatus(22, 0) != 0) failed = true;
    return failed ? 1u : 0u;
}

u32 VRM_DAM_RepeatAToB(void) {
    if (gsDamRecord.ulMode == VRM_DAM_REPEAT_AB) {
        (void)VRM_DAM_ClearRepeat();
        return 0;
    }
    const tagVRM_PLAY_INFO info = PlayInfo();
    return gsDamRecord.ulMode == VRM_DAM_REPEAT_A_SET ? SetB(info) : SetA(info);
}

u32 VRM_DAM_Pause(u32 on) {
    if (!MovieSection()) return 0;
    if (on == 1) return OS_TimerStop(gsDamRecord.ulTimer) == OS_OK ? 0u : 1u;
    if (on != 0) return 0;
    return Arm(Remaining(PlayInfo().ullTime, gsDamRecord.ullB)) ? 0u : 1u;
}

u32 VRM_DAM_SlowFwd(u32 rate) {
    const u32 factor = SlowFactor(rate);
    if (factor == 0) return 1;
    // Outside a running section in movie VOBs there is no B to count towards.
    if (!MovieSection()) return 0;
    (void)OS_TimerStop(gsDamRecord.ulTimer);
    return Arm(Remaining(PlayInfo().ullTime, gsDamRecord.ullB) * factor) ? 0u : 1u;
}

u32 damPlayFromRepeatPoint(void) { return PlayFrom(gsDamRecord.ullAStillTime); }

u32 VRM_DAM_HandleRepeat(const tagVRM_MSG* msg) {
    if (msg == nullptr) return 0;
    const u32 mode = VRM_DAM_GetRepeatMode();
    switch (msg->id) {
        case VRM_MSG_DAM_ALL_END:
            return mode == VRM_DAM_REPEAT_ALL ? VRM_PBM_PgSetPlay() : 0u;
        case VRM_MSG_DAM_PG_END:
            if (mode == VRM_DAM_REPEAT_PG) {
                (void)VRM_SMM_FlushMsg();
                return VRM_PBM_PgPlay(gsDamRecord.ucProgram);
            }
            if (mode == VRM_DAM_REPEAT_EP) return VRM_PBM_PgEpPlay(gsDamRecord.ucProgram, gsDamRecord.usEp);
            if (mode == VRM_DAM_REPEAT_A_SET) return CancelA();
            return 0;
        case VRM_MSG_DAM_PL_END:
            if (mode == VRM_DAM_REPEAT_PL) return VRM_PBM_PlPlay(gsDamRecord.ucPlaylist);
            if (mode == VRM_DAM_REPEAT_EP) return VRM_PBM_PlEpPlay(gsDamRecord.ucPlaylist, gsDamRecord.usEp);
            return 0;
        case VRM_MSG_DAM_EP:
            return mode == VRM_DAM_REPEAT_EP && msg->a1 == gsDamRecord.usEp ? EpPlay() : 0u;
        case VRM_MSG_DAM_CELL:
            // An A point does not survive a change between movie and still.
            if (mode != VRM_DAM_REPEAT_A_SET) return 0;
            return PlayInfo().ulCellKind != gsDamRecord.ulStillAtA ? VRM_DAM_ClearRepeat() : 0u;
        case VRM_MSG_DAM_STILL: {
            if (mode != VRM_DAM_REPEAT_AB || gsDamRecord.ulStillAtA == 0) return 0;
            const tagVRM_PLAY_INFO info = PlayInfo();
            return info.usCell == gsDamRecord.usBCell && msg->a1 >= gsDamRecord.ucBStill
                       ? damPlayFromRepeatPoint()
                       : 0u;
        }
        case VRM_MSG_DAM_AB_TIMEOUT:
            // A timer message queued before the section was cleared finds
            // none: it neither replays nor re-arms.
            if (!MovieSection()) return 0;
            // B at or before A leaves nothing to repeat: jumping back would
            // re-arm for 0 and replay A without end.
            if (Remaining(gsDamRecord.ullA, gsDamRecord.ullB) == 0) return VRM_DAM_ClearRepeat();
            (void)PlayFrom(gsDamRecord.ullA);
            ArmOrLog(Remaining(gsDamRecord.ullA, gsDamRecord.ullB), "VRM_DAM_HandleRepeat");
            return 0;
        default:
            return 0;
    }
}

u32 damRepeatTimerCallback(void) {
    // The timer's thread must never wait on the navigator's queue.
    (void)VRM_SMM_PostMsg(VRM_MSG_SRC_DAM, VRM_MSG_DAM_AB_TIMEOUT);
    return 0;
}
