// The runtime services that act on a sound already in an effect slot:
// pause and resume, play position, stop (which frees the slot) and replay.
#include "core/bdrom/runtime/rt_internal.h"
#include "core/bdrom/runtime/rt_services.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/audio/pe_iconfig_mixer.h"
#include "pe/pe_iconfig/audio/pe_iconfig_sound.h"
#include "util/log.h"

namespace {

u32 Id(long slot) { return static_cast<u32>(slot); }

// The slot's state; false when the engine or the mixer does not answer.
bool StateOf(void* pe, long slot, u32& state) {
    return pe && PEiConfigureAMGetSoundState(pe, Id(slot), &state) == PE_SUCCESS;
}

// The engine, with the slot's state in `state`; null (logged) when either
// is missing.
void* EngineWithState(const char* function, long slot, u32& state) {
    void* pe = rt::PeHandle(function);
    if (!pe) return nullptr;
    if (StateOf(pe, slot, state)) return pe;
    AppLog("%s: Could not get the sound state on stream %ld!", function, slot);
    return nullptr;
}

// A playing sound is stopped first; a failure is only logged.
void StopIfPlaying(const char* function, void* pe, long slot) {
    u32 state = 0;
    if (StateOf(pe, slot, state) && state == PE_SOUND_STATE_PLAYING &&
        PEiConfigureAMStopSound(pe, Id(slot)) != PE_SUCCESS)
        AppLog("%s: could not stop IA stream %ld", function, slot);
}

}  // namespace

int RT_PauseIA(long slot, bool pause) {
    static const char* const kName = "RT_PauseIA";
    u32 state = 0;
    void* pe = EngineWithState(kName, slot, state);
    if (!pe) return -1;
    if (pause) {
        if (state == PE_SOUND_STATE_PAUSED) {
            AppLog("%s: stream %ld is already paused!", kName, slot);
            return -1;
        }
        if (state != PE_SOUND_STATE_PLAYING) {
            AppLog("%s: stream %ld is stopped!", kName, slot);
            return -1;
        }
        if (PEiConfigureAMPauseSound(pe, Id(slot)) != PE_SUCCESS) {
            AppLog("%s: could not pause IA stream %ld", kName, slot);
            return -1;
        }
        return 0;
    }
    if (state == PE_SOUND_STATE_PLAYING) {
        AppLog("%s: stream %ld is already playing!", kName, slot);
        return -1;
    }
    if (PEiConfigureAMPlaySound(pe, Id(slot)) != PE_SUCCESS) {
        AppLog("%s: PEiConfigureAMPlaySound failed", kName);
        return -1;
    }
    return 0;
}

int RT_GetIAPosition(long slot) {
    static const char* const kName = "RT_GetIAPosition";
    void* pe = rt::PeHandle(kName);
    if (!pe) return -1;
    u32 position = 0;
    if (PEiConfigureAMGetSoundPosition(pe, Id(slot), &position) != PE_SUCCESS) {
        AppLog("%s: could not get the position of IA stream %ld", kName, slot);
        return -1;
    }
    return static_cast<int>(position);
}

int RT_SetIAPosition(long slot, long position) {
    static const char* const kName = "RT_SetIAPosition";
    u32 state = 0;
    void* pe = EngineWithState(kName, slot, state);
    if (!pe) return -1;
    if (state == PE_SOUND_STATE_PLAYING) {
        if (PEiConfigureAMSetSoundPosition(pe, Id(slot), static_cast<u32>(position)) != PE_SUCCESS) {
            AppLog("%s: could not set IA stream position%ld", kName, slot);
            return -1;
        }
        return 0;
    }
    // Not playing: the sound is started where it stands.
    if (PEiConfigureAMPlaySound(pe, Id(slot)) != PE_SUCCESS) {
        AppLog("%s: could not play IA stream %ld", kName, slot);
        return -1;
    }
    return 0;
}

int RT_StopIASound(long slot) {
    static const char* const kName = "RT_StopIASound";
    void* pe = rt::PeHandle(kName);
    if (!pe) return -1;
    StopIfPlaying(kName, pe, slot);
    if (PEiConfigureAMCloseSound(pe, Id(slot)) != PE_SUCCESS) {
        AppLog("%s: could not close IA stream %ld", kName, slot);
        return -1;
    }
    return 0;
}

int RT_ReplayIASound(long slot, float gain) {
    static const char* const kName = "RT_ReplayIASound";
    void* pe = rt::PeHandle(kName);
    if (!pe) return -1;
    if (PEiConfigureAMSetStreamGain(pe, Id(slot), gain) != PE_SUCCESS) {
        AppLog("%s: PEiConfigureAMSetStreamGain failed", kName);
        return -1;
    }
    StopIfPlaying(kName, pe, slot);
    if (PEiConfigureAMPlaySound(pe, Id(slot)) != PE_SUCCESS) {
        AppLog("%s: PEiConfigureAMPlaySound failed", kName);
        return -1;
    }
    return 0;
}
