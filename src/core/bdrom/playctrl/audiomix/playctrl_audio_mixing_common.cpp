// The checks every interactive-audio call makes before it reaches the mixer,
// and the effect-slot reservation that every sound opener shares.
#include <atomic>

#include "core/bdrom/playctrl/engine/pbc_handle.h"
#include "core/bdrom/playctrl/audiomix/playctrl_audio_mixing_internal.h"
#include "pe/pe_iconfig/audio/pe_iconfig_sound.h"
#include "util/log.h"

namespace {

// Bit n: slot n is reserved by an opener that has not yet opened it.
std::atomic<u32> g_slotsBeingOpened{0};

}  // namespace

bool amReserveSlot(u32 slot) {
    const u32 bit = 1u << slot;
    return (g_slotsBeingOpened.fetch_or(bit) & bit) == 0;
}

void amReleaseSlot(u32 slot) { g_slotsBeingOpened.fetch_and(~(1u << slot)); }

bool amSlotClosed(void* pe, u32 slot) {
    u32 state = PE_SOUND_STATE_PLAYING;
    return PEiConfigureAMGetSoundState(pe, slot, &state) == PE_SUCCESS && state == PE_SOUND_STATE_CLOSED;
}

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
