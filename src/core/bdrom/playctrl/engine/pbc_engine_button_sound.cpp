// Button sounds: the engine's button-sound message, which plays a sound of
// the disc's sound database in the mixer, and engine command 51, which waits
// until that sound has played out before a button's commands run.
#include "core/bdrom/playctrl/engine/pbc_engine_internal.h"
#include "core/bdrom/playctrl/audiomix/playctrl_audio_mixing.h"
#include "core/bdrom/sounddb/sounddb.h"
#include "os/os.h"
#include "util/log.h"

namespace {

constexpr u8 kNoSound = 255;
constexpr u8 kMono = 1;  // channel configuration of a one-channel sound
constexpr u32 kPlaying = 1;
constexpr u32 kPollMsec = 20;
constexpr u32 kBytesPerPollPerChannel = 1920;  // 20 ms of 16-bit samples at 48 kHz
constexpr u32 kExtraPolls = 5;

struct Sound {
    u8 attributes[3];
    u8* data;
    u32 size;
};

bool ReadSound(u8 id, Sound* sound) {
    return SOUNDDBGetSoundInfo(id, sound->attributes) == 0 &&
           SOUNDDBGetSoundData(id, &sound->data, &sound->size) == 0;
}

}  // namespace

void pbcEngineCloseButtonSound(tagPBC_HANDLE* handle) {
    const i32 sound = handle->buttonSoundHandle.exchange(-1);
    if (sound == -1) return;
    (void)PlayCtrlAMStopSound(sound);
    (void)PlayCtrlAMCloseSound(sound);
}

int pbcEngineButtonSound(PbcEngine* engine, const tagPBCENGINE_MSG& msg) {
    tagPBC_HANDLE* handle = msg.handle;
    int result = 0;
    if (msg.p1 != 0) result = engine->handlers[PBC_CMD_ANIMATE_ACTIVE_BUTTON](handle, msg.p1, msg.p2, msg.p3);
    Sound sound{};
    if (!ReadSound(static_cast<u8>(msg.code & 0xFF), &sound)) return result;
    pbcEngineCloseButtonSound(handle);
    const u32 stereo = sound.attributes[0] == kMono ? 0 : 1;
    i32 opened = -1;
    if (PlayCtrlAMOpenSound(1, stereo, sound.data, sound.size, &opened) != 0) return result;
    handle->buttonSoundHandle = opened;
    if (PlayCtrlAMPlaySound(opened) != 0) AppLog("PbcEngineTask: PlayCtrlAMPlaySound failed");
    return result;
}

int pbcEngineWaitForSound(tagPBC_HANDLE* handle, PbcParam soundId, PbcParam, PbcParam) {
    const u8 id = static_cast<u8>(soundId & 0xFF);
    if (id == kNoSound) return 0;
    Sound sound{};
    if (!ReadSound(id, &sound)) return 0;
    if (handle->buttonSoundHandle == -1) return 0;
    const u32 channels = sound.attributes[0] == kMono ? 1 : 2;
    // The sound's length in polls, and a margin for the mixer's start.
    const u32 allowed = sound.size / channels / kBytesPerPollPerChannel + kExtraPolls;
    for (u32 polls = 1;; ++polls) {
        u32 state = 0;
        if (PlayCtrlAMGetSoundState(handle->buttonSoundHandle, &state) != 0) {
            AppLog("PlayCtrlAMGetSoundState: ERROR");
            return 0;
        }
        if (state != kPlaying || polls == allowed + 1) return 0;
        (void)OS_TaskDelayMsec(kPollMsec);
        if (handle->buttonSoundHandle == -1) return 0;
    }
}
