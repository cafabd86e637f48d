// The interactive sounds of the effect slots 2 to 9: open in a free slot,
// play, stop, position, state and close.
#include "core/bdrom/playctrl/audiomix/playctrl_audio_mixing.h"
#include "core/bdrom/playctrl/audiomix/playctrl_audio_mixing_internal.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/audio/pe_iconfig_sound.h"
#include "util/log.h"

namespace {

// A free slot, reserved for the caller (who releases it); 0 when none is free.
u32 takeFreeSlot(void* pe) {
    // The lowest free slot wins. Slots start at 2, which leaves 0 usable as the answer for none.
    for (u32 slot = kPeSoundFirst; slot <= kPeSoundLast; ++slot) {
        // The first look skips busy slots without touching their bits. The reservation is tried
        // only on a slot that read closed, and when it fails the bit belongs to another opener, so
        // there is nothing to release.
        if (!amSlotClosed(pe, slot) || !amReserveSlot(slot)) continue;
        // Another opener may have opened this slot and given its bit back between the first look
        // and the reservation, so only a look made with the bit held counts. The slot is returned
        // with its bit still set.
        if (amSlotClosed(pe, slot)) return slot;
        // Without this the bit would stay set and later scans would pass over the slot even after
        // its sound is closed.
        amReleaseSlot(slot);
    }
    return 0;
}

// The checks of a call on one sound, in their order: the sound id, the
// output pointer of a getter, the engine. Null, with the call's result in
// *refused, when one fails.
void* soundCallEngine(const char* function, i32 soundId, int* refused, bool getter = false,
                      const void* out = nullptr) {
    *refused = -1;
    // The sound id comes before the pointer here, unlike in the level calls: id 12 with a null
    // position gives -1, not -2.
    if (!amSoundIdValid(function, soundId)) return nullptr;
    if (getter && !out) {
        *refused = amNullPointer(function);
        return nullptr;
    }
    // *refused is still -1, which becomes the result when there is no engine.
    return amPresentationEngine(function);
}

}  // namespace

int PlayCtrlAMOpenSound(u32 /*unused*/, u32 stereo, const void* data, u32 size, i32* soundId) {
    static const char* const kName = "PlayCtrlAMOpenSound";
    if (!data || !soundId) return amNullPointer(kName);
    void* pe = amPresentationEngine(kName);
    if (!pe) return -1;
    // The slot's bit is held from here until amReleaseSlot below; a return added in between would
    // have to release it.
    const u32 slot = takeFreeSlot(pe);
    if (slot == 0) {
        AppLog("PlayCtrlAMOpenSound: NO AVAILABLE EFFECT AUDIO STREAMS!");
        return -1;
    }
    // Only stereo 1 gives two channels; 0 and 2 both give one.
    const _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG config{
        const_cast<void*>(data), size, 16, 48000, static_cast<u8>(stereo == 1 ? 2 : 1), 0, 0};
    const u32 opened = PEiConfigureAMOpenSound(pe, &config, slot);
    // Released after the open call has returned but before its status is tested, so success and
    // failure both give the bit back. Any earlier, another opener could still read the slot as
    // closed and take it.
    amReleaseSlot(slot);
    if (opened != PE_SUCCESS) {
        AppLog("PlayCtrlAMOpenSound: Could not open the iaudio stream!");
        return -1;
    }
    *soundId = static_cast<i32>(slot);
    return 0;
}

// Touches no reservation bit: the slot can be taken again as soon as the mixer reports it closed.
int PlayCtrlAMCloseSound(i32 soundId) {
    int refused = 0;
    void* pe = soundCallEngine("PlayCtrlAMCloseSound", soundId, &refused);
    return pe ? amResult(PEiConfigureAMCloseSound(pe, static_cast<u32>(soundId))) : refused;
}

int PlayCtrlAMPlaySound(i32 soundId) {
    int refused = 0;
    void* pe = soundCallEngine("PlayCtrlAMPlaySound", soundId, &refused);
    return pe ? amResult(PEiConfigureAMPlaySound(pe, static_cast<u32>(soundId))) : refused;
}

int PlayCtrlAMStopSound(i32 soundId) {
    int refused = 0;
    void* pe = soundCallEngine("PlayCtrlAMStopSound", soundId, &refused);
    return pe ? amResult(PEiConfigureAMStopSound(pe, static_cast<u32>(soundId))) : refused;
}

int PlayCtrlAMSetSoundPosition(i32 soundId, u32 position) {
    int refused = 0;
    void* pe = soundCallEngine("PlayCtrlAMSetSoundPosition", soundId, &refused);
    return pe ? amResult(PEiConfigureAMSetSoundPosition(pe, static_cast<u32>(soundId), position)) : refused;
}

int PlayCtrlAMGetSoundPosition(i32 soundId, u32* position) {
    int refused = 0;
    void* pe = soundCallEngine("PlayCtrlAMGetSoundPosition", soundId, &refused, true, position);
    return pe ? amResult(PEiConfigureAMGetSoundPosition(pe, static_cast<u32>(soundId), position)) : refused;
}

int PlayCtrlAMGetSoundState(i32 soundId, u32* playing) {
    int refused = 0;
    void* pe = soundCallEngine("PlayCtrlAMGetSoundState", soundId, &refused, true, playing);
    if (!pe) return refused;
    u32 state = PE_SOUND_STATE_CLOSED;
    // A failing mixer call writes 0 as well as returning -1; a call refused by the checks above
    // leaves *playing as it was.
    if (PEiConfigureAMGetSoundState(pe, static_cast<u32>(soundId), &state) != PE_SUCCESS) {
        *playing = 0;
        return -1;
    }
    *playing = state == PE_SOUND_STATE_PLAYING ? 1 : 0;
    return 0;
}
