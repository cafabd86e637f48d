// The first handler of every message the navigator's task takes: the host's
// user operations run here, repeat notices go to the repeat unit, and the
// navigator's own events are left to the state machine (6).
#include <cstring>

#include "core/vrm/dam/vrm_dam.h"
#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/vrm_spm.h"
#include "os/os.h"
#include "util/log.h"

namespace {

// With no repeat set there is nothing to clear and the repeat unit isn't called. The result is
// dropped, so a failed clear does not hold up the play that follows.
void ClearRepeat() {
    if (VRM_DAM_GetRepeatMode() != VRM_DAM_REPEAT_NONE) (void)VRM_DAM_ClearRepeat();
}

// A new play makes what waits behind it stale: the engine's and repeat
// events are dropped, the host's later operations stay queued.
void Flush() { (void)VRM_SMM_FlushMsg(); }

// A play that fails after the host was told its operation was accepted would
// otherwise leave it waiting: it hears of the failure.
u32 Play(u32 result) {
    // Only a failure sends a status here; a play that starts returns VRM_OK without one. The
    // result goes back to the caller in both cases.
    if (result != VRM_OK) (void)VrmSendStatus(VRM_STATUS_PLAY_FAILED, 0);
    return result;
}

// The status goes out whether the operation worked or not, with the result as its argument, so the
// receiver must look at the argument and not take the code alone as success.
u32 Report(u32 code, u32 result) {
    (void)VrmSendStatus(code, result);
    return result;
}

u32 Scan(i32 rate) {
    if (VRM_DAM_GetRepeatMode() != VRM_DAM_REPEAT_NONE) {
        // With a repeat set, these four slow forward rates keep it and are passed to the repeat
        // unit. Any other rate, such as 2000 or -500, drops the repeat.
        if (rate == 62 || rate == 125 || rate == 250 || rate == 500) {
            if (VRM_DAM_SlowFwd(static_cast<u32>(rate)) != 0)
                AppLog("VRM_DAM_SlowFWD(): Failed to increase repeat time remaining");
        } else {
            (void)VRM_DAM_ClearRepeat();
        }
    }
    Flush();
    // No status is sent here: VRM_PBM_Trick leaves a code in parameter 38 where one is due, and
    // the presentation start sends it.
    return VRM_PBM_Trick(rate);
}

u32 Skip(const tagVRM_MSG& m, u32 pending) {
    ClearRepeat();
    Flush();
    const u8 number = static_cast<u8>(m.a2 & 0xFF);
    // a2 packs two values: bits 0 to 7 hold the program or playlist number, bits 8 to 23 the entry
    // point. 0x0502 gives number 2 and entry point 5.
    const u16 ep = static_cast<u16>((m.a2 >> 8) & 0xFFFF);
    const u32 r = m.a1 == VRM_MSG_PL_EP_PLAY ? VRM_PBM_PlEpPlay(number, ep) : VRM_PBM_PgEpPlay(number, ep);
    // This has to follow the play, which stores its own 1 or 2 in parameter 38 and would overwrite
    // the skip's 3 or 4.
    VRM_SPM_SetParam(38, pending);
    return Play(r);
}

u32 Thumbnail(const tagVRM_MSG& m, bool playlist) {
    // The message owns the request it points to. It is released below whatever the play returns,
    // so the sender must allocate it for OS_MemFree and not touch it after posting. A null pointer
    // is still handed to the play call.
    auto* request = reinterpret_cast<tagVRM_THUMBNAIL_REQUEST*>(m.a1);
    const u32 r = playlist ? VRM_PBM_PlayPlThumbnail(request) : VRM_PBM_PlayPgThumbnail(request);
    if (request != nullptr) OS_MemFree(request);
    return r;
}

u32 HandleUop(const tagVRM_MSG& m) {
    const u8 number = static_cast<u8>(m.a1 & 0xFF);
    u8 time[4];
    // The four time bytes are taken from a2 in memory order, not by shifting, so the sender must
    // have stored them the same way. Only the two time plays use them.
    std::memcpy(time, &m.a2, sizeof time);
    switch (m.id) {
        case VRM_MSG_PLAY: {
            ClearRepeat();
            Flush();
            (void)VRM_SMM_StateChange(VRM_SMM_VAR_MAIN, VRM_SMM_STATE_PLAY);
            const u32 r = VRM_SMM_ResumePlayback();
            // Forward at the normal rate, in the form VRM_PBM_Trick uses: 32 is the direction, 31
            // the magnitude.
            VRM_SPM_SetParam(32, 1);
            VRM_SPM_SetParam(31, 1000);
            return Play(r);
        }
        case VRM_MSG_PG_SET_PLAY:
            ClearRepeat();
            Flush();
            // Parameter 2 is the scope that VRM_PBM_Resume restores: 0 plays the whole program
            // set, 1 a single program. Playlist plays leave it alone.
            VRM_SPM_SetParam(2, 0);
            return Play(VRM_PBM_PgSetPlay());
        case VRM_MSG_PG_PLAY:
            ClearRepeat();
            Flush();
            VRM_SPM_SetParam(2, 1);
            return Play(VRM_PBM_PgPlay(number));
        case VRM_MSG_PL_PLAY:
            ClearRepeat();
            Flush();
            return Play(VRM_PBM_PlPlay(number));
        case VRM_MSG_PG_TIME_PLAY:
            ClearRepeat();
            Flush();
            VRM_SPM_SetParam(2, 1);
            return Play(VRM_PBM_PgTimePlay(number, time));
        case VRM_MSG_PL_TIME_PLAY:
            ClearRepeat();
            Flush();
            return Play(VRM_PBM_PlTimePlay(number, time));
        case VRM_MSG_FORWARD_SCAN:
        case VRM_MSG_BACKWARD_SCAN:
            // The sign of the rate gives the direction, not the message id. Going through u32
            // keeps the low 32 bits, so 0xFFFFF830 becomes -2000.
            return Scan(static_cast<i32>(static_cast<u32>(m.a1)));
        case VRM_MSG_PG_EP_PLAY:
            ClearRepeat();
            Flush();
            VRM_SPM_SetParam(2, 1);
            return Play(VRM_PBM_PgEpPlay(number, static_cast<u16>(m.a2)));
        case VRM_MSG_PL_EP_PLAY:
            ClearRepeat();
            Flush();
            return Play(VRM_PBM_PlEpPlay(number, static_cast<u16>(m.a2)));
        case VRM_MSG_FORWARD_SKIP:
            return Skip(m, 3);
        case VRM_MSG_BACKWARD_SKIP:
            return Skip(m, 4);
        case VRM_MSG_PG_BM_PLAY:
            ClearRepeat();
            Flush();
            VRM_SPM_SetParam(2, 1);
            return Play(VRM_PBM_PgBmPlay(number, static_cast<u16>(m.a2)));
        case VRM_MSG_PL_BM_PLAY:
            ClearRepeat();
            Flush();
            return Play(VRM_PBM_PlBmPlay(number, static_cast<u16>(m.a2)));
        case VRM_MSG_PAUSE_ON:
            (void)VRM_DAM_Pause(1);
            return Report(VRM_STATUS_PAUSE_ON, VRM_PBM_Pause(1));
        case VRM_MSG_PAUSE_OFF:
            (void)VRM_DAM_Pause(0);
            return Report(VRM_STATUS_PAUSE_OFF, VRM_PBM_Pause(0));
        case VRM_MSG_STILL_OFF:
            return Report(VRM_STATUS_STILL_OFF, VRM_PBM_StillOff());
        // A stop works in two stages: the first takes a running play to STOP, a second one from
        // STOP to INIT. The state is therefore read after the call to choose between the two
        // statuses.
        case VRM_MSG_STOP: {
            ClearRepeat();
            const u32 r = VRM_PBM_Stop();
            if (r == VRM_OK) (void)VrmSendStatus(VRM_STATUS_STOP_NOTICE, 1);
            const bool stopped = VRM_SMM_GetState(VRM_SMM_VAR_MAIN) == VRM_SMM_STATE_STOP;
            return Report(stopped ? VRM_STATUS_STOPPED : VRM_STATUS_STOPPED_INIT, r);
        }
        case VRM_MSG_RESUME:
            return Report(VRM_STATUS_RESUME, VRM_PBM_Resume());
        case VRM_MSG_AUDIO_SELECT:
            return Report(VRM_STATUS_AUDIO_SELECT, VRM_PBM_AudioSelect(static_cast<u32>(m.a1), m.a2));
        case VRM_MSG_SUBPIC_ON:
            return Report(VRM_STATUS_SUBPIC_ON, VRM_PBM_SubPicture(1));
        case VRM_MSG_SUBPIC_OFF:
            return Report(VRM_STATUS_SUBPIC_OFF, VRM_PBM_SubPicture(0));
        case VRM_MSG_NEXT_PG_PLAY:
            ClearRepeat();
            Flush();
            // Unlike VRM_MSG_PG_PLAY this leaves parameter 2 as it is, so moving to the next
            // program keeps the scope, whole set or single program.
            return Play(VRM_PBM_PgPlay(number));
        case VRM_MSG_REPEAT_ALL:
            return Report(VRM_STATUS_REPEAT_ALL, VRM_DAM_SetRepeat(VRM_DAM_REPEAT_ALL));
        case VRM_MSG_REPEAT_PG:
            return Report(VRM_STATUS_REPEAT_PG, VRM_DAM_SetRepeat(VRM_DAM_REPEAT_PG));
        case VRM_MSG_REPEAT_PL:
            return Report(VRM_STATUS_REPEAT_PL, VRM_DAM_SetRepeat(VRM_DAM_REPEAT_PL));
        case VRM_MSG_REPEAT_EP:
            return Report(VRM_STATUS_REPEAT_EP, VRM_DAM_SetRepeat(VRM_DAM_REPEAT_EP));
        case VRM_MSG_REPEAT_A_TO_B:
            return VRM_DAM_RepeatAToB();
        case VRM_MSG_CLEAR_REPEAT:
            return VRM_DAM_ClearRepeat();
        case VRM_MSG_ORIGINAL_AUDIO:
            // Stored inverted: 0 prefers the original audio, 1 the additional one.
            // pbmUpdateSearchInfo reads it for stills that carry both.
            VRM_SPM_SetParam(15, m.a1 == 1 ? 0 : 1);
            return VRM_OK;
        case VRM_MSG_ERASED_CELLS:
            return VRM_PBM_SetVobPbPref(static_cast<u32>(m.a1));
        case VRM_MSG_PG_THUMBNAIL:
            return Thumbnail(m, false);
        case VRM_MSG_PL_THUMBNAIL:
            return Thumbnail(m, true);
        case VRM_MSG_EXIT:
            gsVrmHandle.ulThreadRun.store(0);
            return VRM_OK;
        // An unknown host operation counts as handled, so it is not offered on as VRM_NOT_TAKEN.
        default:
            return VRM_OK;
    }
}

}  // namespace

u32 VRM_MSM_HandleMessage(const tagVRM_MSG* msg) {
    if (msg == nullptr) return VRM_NOT_TAKEN;
    if (msg->source == VRM_MSG_SRC_DAM) return VRM_DAM_HandleRepeat(msg);
    if (msg->source != VRM_MSG_SRC_UOP) return VRM_NOT_TAKEN;
    return HandleUop(*msg);
}
