// The effect slot a runtime play service opens its sound in: handed out in
// rotation after the last one, and reserved with playback control's own
// opens so that a BD-J sound and a button sound never take one slot.
#include <atomic>

#include "core/bdrom/modmgr/manager/modmgr.h"
#include "core/bdrom/playctrl/audiomix/playctrl_audio_mixing_internal.h"
#include "core/bdrom/runtime/rt_internal.h"
#include "pe/pe_iconfig/audio/pe_iconfig_sound.h"
#include "util/log.h"

namespace {

// The slot handed out last; the search starts after it (slot 3 first).
std::atomic<int> lastEffectsChannel{static_cast<int>(kPeSoundFirst)};

bool TakeIfFree(void* pe, u32 slot) {
    if (!amSlotClosed(pe, slot) || !amReserveSlot(slot)) return false;
    if (amSlotClosed(pe, slot)) return true;
    amReleaseSlot(slot);
    return false;
}

}  // namespace

void* rt::PeHandle(const char* function) {
    void* pe = ModMgrGetPEHandle();
    if (!pe) AppLog("%s: Invalid PE handle", function);
    return pe;
}

int rt::findEffectsChannel() {
    void* pe = PeHandle("findEffectsChannel");
    if (!pe) return -1;
    const u32 last = static_cast<u32>(lastEffectsChannel.load());
    for (u32 step = 1; step <= kPeSoundLast - kPeSoundFirst + 1; ++step) {
        const u32 slot = kPeSoundFirst + (last - kPeSoundFirst + step) % (kPeSoundLast - kPeSoundFirst + 1);
        if (!TakeIfFree(pe, slot)) continue;
        lastEffectsChannel.store(static_cast<int>(slot));
        return static_cast<int>(slot);
    }
    return 0;
}

void rt::ReleaseChannel(int slot) { amReleaseSlot(static_cast<u32>(slot)); }
