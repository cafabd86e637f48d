// The PlayCtrl wrappers of the AV-presentation commands (codes 16 to 36):
// pause, still and rate, stream, angle and subtitle changes, text-subtitle
// styles and base-view presentation to both eyes.
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/api/playctrl_command.h"
#include "os/os.h"
#include "util/log.h"

namespace {

// Turns each exported call into one engine command and blocks until its handler has answered,
// giving 0 on success and -1 on failure; only the style count answers differently. Most functions
// go straight to PlayCtrlWaited, which finds the engine and logs a failure under the caller's
// name. Three do some work first: starting the asynchronous picture-in-picture picks its stream
// from PSR 14, and the two text-subtitle style functions sleep until the handle's prefill flag
// clears.
constexpr u32 kTextSubtitleInput = 3;
constexpr u32 kPrefillPollMsec = 100;
constexpr u32 kSecondaryVideoPsr = 14;
constexpr u32 kAutomaticStream = 255;
constexpr u32 kAsyncPipStopped = 254;
constexpr PbcParam kAsynchronous = 1;
constexpr PbcParam kSubtitleAlignment = 4;
constexpr PbcParam kApplicationRequester = 4;
constexpr u32 kNoStyleCount = 65535;

// Style commands run against the loaded text-subtitle stream, so they wait
// until its prefill is over.
void WaitForTextSubtitlePrefill() {
    // The handle is fetched again on every pass, so the loop also ends when the engine disappears
    // during a sleep. There is no time limit: the caller's thread sleeps in 100 ms steps for as
    // long as the flag stays 1.
    for (tagPBC_HANDLE* h = PbcGetHandle(); h && h->prefillPending[kTextSubtitleInput].load() == 1;
         h = PbcGetHandle())
        OS_TaskDelayMsec(kPrefillPollMsec);
}

}  // namespace

extern "C" {

int PlayCtrlPauseOn() { return PlayCtrlWaited(__func__, PBC_CMD_PAUSE_ON); }
int PlayCtrlPauseOff() { return PlayCtrlWaited(__func__, PBC_CMD_PAUSE_OFF); }
int PlayCtrlStillOn() { return PlayCtrlWaited(__func__, PBC_CMD_STILL_ON); }
int PlayCtrlStillOff() { return PlayCtrlWaited(__func__, PBC_CMD_STILL_OFF); }
int PlayCtrlForwardPlay(u32 speed) { return PlayCtrlWaited(__func__, PBC_CMD_FORWARD_PLAY, speed); }
int PlayCtrlBackwardPlay(u32 speed) { return PlayCtrlWaited(__func__, PBC_CMD_BACKWARD_PLAY, speed); }
int PlayCtrlAudioChange(u32 stream) { return PlayCtrlWaited(__func__, PBC_CMD_AUDIO_CHANGE, stream); }

int PlayCtrlSecondaryAudioChange(u32 stream) {
    return PlayCtrlWaited(__func__, PBC_CMD_SECONDARY_AUDIO_CHANGE, stream, 0);
}

int PlayCtrlSecondaryAudioEnableDisable(u32 on) {
    return PlayCtrlWaited(__func__, PBC_CMD_SECONDARY_AUDIO_ENABLE, on);
}

int PlayCtrlSecondaryVideoChange(u32 stream) {
    // Same command as the asynchronous pair below, with 0 where they pass kAsynchronous.
    return PlayCtrlWaited(__func__, PBC_CMD_SECONDARY_VIDEO_CHANGE, stream, 0);
}

int PlayCtrlStartAsyncPiP() {
    // Checked here so that a missing engine is logged once, under this name. Otherwise
    // PlayCtrlGetPSR would log it under its own name and the PSR failure line would follow.
    if (!PlayCtrlEngineFor(__func__)) return -1;
    u32 psr14 = 0;
    if (PlayCtrlGetPSR(kSecondaryVideoPsr, &psr14) != 0) {
        AppLog("%s: failed to read PSR %u!", __func__, kSecondaryVideoPsr);
        return -1;
    }
    // A stream chosen but not running (254) is started as the automatic choice.
    u32 stream = (psr14 >> 8) & 0xFF;
    // The stream sits in bits 8 to 15: a register of 0xFE00 gives 254 and goes out as 255, while
    // 0x0200 gives 2 and goes out unchanged.
    if (stream == kAsyncPipStopped) stream = kAutomaticStream;
    // PlayCtrlGetPSR has already released registerLock, so the wait for the engine does not hold
    // it.
    return PlayCtrlWaited(__func__, PBC_CMD_SECONDARY_VIDEO_CHANGE, stream, kAsynchronous);
}

int PlayCtrlStopAsyncPiP() {
    return PlayCtrlWaited(__func__, PBC_CMD_SECONDARY_VIDEO_CHANGE, kAsyncPipStopped, kAsynchronous);
}

int PlayCtrlSecondaryVideoEnableDisable(u32 on) {
    return PlayCtrlWaited(__func__, PBC_CMD_SECONDARY_VIDEO_DISPLAY, on);
}

int PlayCtrlSubtitleChange(u32 stream) {
    return PlayCtrlWaited(__func__, PBC_CMD_SUBTITLE_CHANGE, stream, kSubtitleAlignment, 0);
}

int PlayCtrlSubtitleDisplayOn() { return PlayCtrlWaited(__func__, PBC_CMD_SUBTITLE_DISPLAY, 1); }
int PlayCtrlSubtitleDisplayOff() { return PlayCtrlWaited(__func__, PBC_CMD_SUBTITLE_DISPLAY, 0); }

int PlayCtrlPIPSubtitleChange(u32 stream) {
    return PlayCtrlWaited(__func__, PBC_CMD_PIP_SUBTITLE_CHANGE, stream);
}

int PlayCtrlPIPSubtitleValid(u32 on) { return PlayCtrlWaited(__func__, PBC_CMD_PIP_SUBTITLE_VALID, on); }

int PlayCtrlSetAlignedSubtitle(u32 mode) {
    return PlayCtrlWaited(__func__, PBC_CMD_SET_ALIGNED_SUBTITLE, mode);
}

int PlayCtrlAngleChange(u32 angle) { return PlayCtrlWaited(__func__, PBC_CMD_ANGLE_CHANGE, angle); }
int PlayCtrlIGChange(u32 stream) { return PlayCtrlWaited(__func__, PBC_CMD_IG_CHANGE, stream); }

int PlayCtrlTextSubtitleStyleChange(u32 style) {
    if (!PlayCtrlEngineFor(__func__)) return -1;
    WaitForTextSubtitlePrefill();
    return PlayCtrlWaited(__func__, PBC_CMD_TEXTST_STYLE_CHANGE, style);
}

u32 PlayCtrlGetNumberOfTextSubtitleStyles() {
    // 65535 marks a missing engine; 0 stands both for a failed command and for a stream without
    // styles.
    if (!PlayCtrlEngineFor(__func__)) return kNoStyleCount;
    WaitForTextSubtitlePrefill();
    u32 styles = 0;
    // The command carries the address of a local, so it has to be a waited one: a queued post
    // could return and end the local's life before the handler runs.
    if (PlayCtrlWaited(__func__, PBC_CMD_GET_NUM_TEXTST_STYLES, PlayCtrlPointerParam(&styles)) != 0) return 0;
    return styles;
}

int PlayCtrlVPCSetStereoVideoBB(u32 on) {
    // Only the low byte of the switch counts: 0x101 is sent as 1, 0x100 as 0.
    return PlayCtrlWaited(__func__, PBC_CMD_VIDEO_BB, on & 0xFF, kApplicationRequester);
}
}
