// The application interface's start and end and its host commands, each
// turned into the user operation it names.
#include "core/vrm/vrm_app.h"

#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/smm/vrm_smm.h"
#include "core/vrm/vrm_uop.h"

namespace {

constexpr u32 kStartedOrStopped = 31;
constexpr u32 kWholeStream = 4;

u8 Number(u32 argument) { return static_cast<u8>(argument & 0xFF); }
u16 Index(u32 argument) { return static_cast<u16>((argument >> 8) & 0xFFFF); }

// Seconds in bits 8 and up as {hours, minutes, seconds, 0}.
void Time(u32 argument, u8 out[4]) {
    const u32 s = argument >> 8;
    out[0] = static_cast<u8>(s / 3600);
    out[1] = static_cast<u8>((s % 3600) / 60);
    out[2] = static_cast<u8>(s % 60);
    out[3] = 0;
}

u32 Started(u32 r) {
    if (r == VRM_UOP_OK) (void)VrmSendStatus(kStartedOrStopped, 0);
    return r;
}

u32 PlayByState() {
    switch (VRM_SMM_GetState(VRM_SMM_VAR_MAIN)) {
        case VRM_SMM_STATE_INIT:
            return Started(VRM_UOP_PgSetPlay());
        case VRM_SMM_STATE_STOP:
            return Started(VRM_UOP_Resume());
        case VRM_SMM_STATE_PLAY: {
            tagVRM_PLAYBACK_INFO info{};
            if (VrmAppGetCurrentPlaybackInformation(&info) != 0 || info.ulCellKind != 1) return VRM_UOP_OK;
            return VRM_UOP_StillOff();
        }
        case VRM_SMM_STATE_PAUSE:
            return VRM_UOP_PauseOff();
        case VRM_SMM_STATE_TRICK:
            return VRM_UOP_Play();
        default:
            return VRM_UOP_OK;
    }
}

// The host numbers audio choices from 1: a dual-mono stream offers its left
// and right channels and both, any other stream itself. Index 1 and 2 are
// the two whole streams, 3-6 and 7-10 the channel modes of stream 0 and 1.
u32 AudioChoice(u32 choice) {
    u8 n = 0;
    VRM_AUDIO_RECORDS records{};
    if (VrmAppGetAudioStreamInformation(&n, records) != 0) return VRM_UOP_FAILED;
    const bool d0 = records[0][1] == 1, d1 = records[1][1] == 1;
    u32 index;
    if (n < 3 && choice < 3) {
        index = choice;
    } else if (n == 3 && choice < 4) {
        index = choice + 2;
    } else if (n == 4 && choice < 5) {
        if (d0) {
            if (choice == 4) return VRM_UOP_AudioSelect(1, kWholeStream);
            index = choice + 2;
        } else if (d1) {
            if (choice < 2) return VRM_UOP_AudioSelect(0, kWholeStream);
            index = choice + 5;
        } else {
            return VRM_UOP_AudioSelect(0, kWholeStream);
        }
    } else if (n == 6 && choice < 7) {
        index = choice + 2;
    } else {
        return VRM_UOP_FAILED;
    }
    if (index == 0 || index > 10) return VRM_UOP_FAILED;
    if (index <= 2) return VRM_UOP_AudioSelect(index - 1, kWholeStream);
    return index <= 6 ? VRM_UOP_AudioSelect(0, index - 3) : VRM_UOP_AudioSelect(1, index - 7);
}

}  // namespace

u32 VrmAppInitialize(const u32 params[3], void* dr, void* pe) { return VRM_UOP_Init(params, dr, pe); }
u32 VrmAppUnInitialize(void) { return VRM_UOP_Deinit(); }
u32 VrmAppPgSetPlay(void) { return VRM_UOP_PgSetPlay(); }
u32 VrmAppSetTemporarilyErasedCellPlaybackPreference(u32 value) {
    return VRM_UOP_PlayTemporarilyErasedCells(value);
}
u32 VrmAppSetOriginalAudioPreference(u32 value) { return VRM_UOP_SelectOrginalAudioStream(value); }
u32 VrmAppCancelThumbnail(void) { return VRM_UOP_CancelThumbnail(); }

u32 VrmAppCommandHandler(u32 command, u32 argument) {
    u8 time[4];
    switch (command) {
        case VRM_APP_PLAY:
            return PlayByState();
        case VRM_APP_PG_PLAY:
            return VRM_UOP_PgPlay(Number(argument));
        case VRM_APP_PG_TIME_PLAY:
            Time(argument, time);
            return VRM_UOP_PgTimePlay(Number(argument), time);
        case VRM_APP_PL_PLAY:
            return VRM_UOP_PlPlay(Number(argument));
        case VRM_APP_PL_TIME_PLAY:
            Time(argument, time);
            return VRM_UOP_PlTimePlay(Number(argument), time);
        case VRM_APP_PG_EP_PLAY:
            return VRM_UOP_PgEpPlay(Number(argument), Index(argument));
        case VRM_APP_PL_EP_PLAY:
            return VRM_UOP_PlEpPlay(Number(argument), Index(argument));
        case VRM_APP_PG_BM_PLAY:
            return VRM_UOP_PgBmPlay(Number(argument), Index(argument));
        case VRM_APP_PL_BM_PLAY:
            return VRM_UOP_PlBmPlay(Number(argument), Index(argument));
        case VRM_APP_FORWARD_SKIP:
            return VRM_UOP_ForwardSkip();
        case VRM_APP_BACKWARD_SKIP:
            return VRM_UOP_BackwardSkip();
        case VRM_APP_RESTART_EP:
            return VRM_UOP_RestartEP();
        case VRM_APP_FORWARD_SCAN:
            return VRM_UOP_ForwardScan(argument);
        case VRM_APP_BACKWARD_SCAN:
            return VRM_UOP_BackwardScan(argument);
        case VRM_APP_STILL_OFF:
            return VRM_UOP_StillOff();
        case VRM_APP_STOP:
            return VRM_UOP_Stop();
        case VRM_APP_RESUME:
            return VRM_UOP_Resume();
        case VRM_APP_PAUSE_ON:
            return VRM_UOP_PauseOn();
        case VRM_APP_PAUSE_OFF:
            return VRM_UOP_PauseOff();
        case VRM_APP_AUDIO_CHOICE:
            return AudioChoice(argument);
        case VRM_APP_SUBPIC_ON:
            return VRM_UOP_SubPictureOn();
        case VRM_APP_SUBPIC_OFF:
            return VRM_UOP_SubPictureOff();
        case VRM_APP_REPEAT_PG:
            return VRM_UOP_Repeat(1);
        case VRM_APP_REPEAT_PL:
            return VRM_UOP_Repeat(2);
        case VRM_APP_REPEAT_ALL:
            return VRM_UOP_Repeat(0);
        case VRM_APP_REPEAT_EP:
            return VRM_UOP_Repeat(3);
        case VRM_APP_REPEAT_A_TO_B:
            return VRM_UOP_RepeatAToB();
        case VRM_APP_CLEAR_REPEAT:
            return VRM_UOP_ClearRepeat();
        default:
            return VRM_UOP_OK;
    }
}
