// The checks every interactive-audio call makes before it reaches the mixer.
#include "core/bdrom/playctrl/pbc_handle.h"
#include "core/bdrom/playctrl/playctrl_audio_mixing_internal.h"
#include "pe/pe_iconfig/pe_iconfig_sound.h"
#include "util/log.h"

void* amPresentationEngine(const char* function) {
    // A handle without its presentation engine is one still being made or
    // taken down: no engine either way.
    tagPBC_HANDLE* handle = PbcGetHandle();
    if (handle && handle->peHandle) return handle->peHandle;
    AppLog("%s: playback control engine not created!", function);
    return nullptr;
}

bool amSoundIdValid(const char* function, i32 soundId) {
    if (soundId >= static_cast<i32>(kPeSoundFirst) && soundId <= static_cast<i32>(kPeSoundLast)) return true;
    AppLog("%s: INVALID IAUDIO_ID!", function);
    return false;
}

int amNullPointer(const char* function) {
    AppLog("%s: PLAYCTRL_NULL_POINTER!", function);
    return -2;
}

bool amMixerInput(const char* function, u32 selector, i32 soundId, u32* input) {
    switch (selector) {
        case 1:
            if (!amSoundIdValid(function, soundId)) return false;
            *input = static_cast<u32>(soundId);
            return true;
        case 2:
            *input = 10;
            return true;
        case 4:
            *input = 1;
            return true;
        default:
            *input = 0;
            return true;
    }
}
