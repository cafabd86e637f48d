// The subtitle display switches: subtitles shown or not, the secondary
// video shown or not, and whether the secondary video's own subtitles then
// replace the main ones. When the last two change which subtitles are to be
// presented, the other stream is presented at once.
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/avpres/pbc_avpres.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc_subtitle_rule.h"
#include "util/log.h"

namespace {

constexpr u32 kPsrSubtitle = 2;
constexpr u32 kPsrSecondaryVideo = 14;
constexpr u32 kSubtitleDisplayOn = 1u << 31;    // PSR 2
constexpr u32 kPipSubtitleOn = 1u << 30;        // PSR 2
constexpr u32 kSecondaryVideoShown = 1u << 31;  // PSR 14

// Sets or clears the bit under the lock; whether it changed.
bool WriteBit(tagPBC_HANDLE* handle, u32 psr, u32 bit, bool on) {
    PbcRegisterLock lock{*handle};
    u32 value = 0;
    (void)PbcRegGetPSR(psr, &value);
    (void)PbcRegSetPSR(psr, on ? value | bit : value & ~bit);
    return ((value & bit) != 0) != on;
}

// The main subtitle in force, 4095 for an item without subtitles.
u32 MainSubtitle(u32 psr2) {
    u32 psr7 = 0;
    tagPLAYITEM_db* item = nullptr;
    if (PbcRegGetPSR(7, &psr7) != 0 || MPLSGetPlayItem(static_cast<u16>(psr7 & 0xFFFF), &item) != 0 ||
        !item || item->STN_table.number_of_PG_textST_stream_entries == 0)
        return kPbcNoSubtitleStream;
    return psr2 & kPbcNoSubtitleStream;
}

// While a playlist plays, the switch of a bit that decides between the main
// and the PiP subtitles presents the other one when the answer changed.
// Stopped or held, the bit is only recorded: the next play-item start
// chooses by it.
int SwitchPipBit(tagPBC_HANDLE* handle, const char* fn, u32 psr, u32 bit, PbcParam on, bool updatePip) {
    if (!handle) {
        AppLog("%s: NULL handle!", fn);
        return -2;
    }
    const u32 state = handle->engineState.load();
    const bool playing = state == PBC_STATE_PLAYING || state == PBC_STATE_PAUSED;
    const u32 before = playing ? PbcAvPresIsPipSTValid(handle) : 0;
    (void)WriteBit(handle, psr, bit, on == 1);
    if (!playing) return 0;
    if (updatePip) (void)PbcPLCtrlUpdatePIP(handle, 1);
    const u32 after = PbcAvPresIsPipSTValid(handle);
    if (after == before) return 0;
    u32 psr2 = 0;
    (void)PbcRegGetPSR(kPsrSubtitle, &psr2);
    const u32 stream = after ? (psr2 >> 16) & kPbcNoSubtitleStream : MainSubtitle(psr2);
    if (pbcAvPresSubtitlePresentationChange(handle, after, stream) != 0)
        AppLog("%s: Failed to change subtitle presentation", fn);
    return 0;
}

}  // namespace

int PbcAvPresSecondaryVideoDisplay(tagPBC_HANDLE* handle, PbcParam on, PbcParam, PbcParam) {
    return SwitchPipBit(handle, "PbcAvPresSecondaryVideoDisplay", kPsrSecondaryVideo, kSecondaryVideoShown,
                        on, true);
}

int PbcAvPresPIPSubtitleValid(tagPBC_HANDLE* handle, PbcParam on, PbcParam, PbcParam) {
    return SwitchPipBit(handle, "PbcAvPresPIPSubtitleValid", kPsrSubtitle, kPipSubtitleOn, on, false);
}

int PbcAvPresSubtitleDisplay(tagPBC_HANDLE* handle, PbcParam on, PbcParam, PbcParam) {
    static constexpr const char* fn = "PbcAvPresSubtitleDisplay";
    if (!handle) {
        AppLog("%s: NULL handle!", fn);
        return -2;
    }
    const bool changed = WriteBit(handle, kPsrSubtitle, kSubtitleDisplayOn, on == 1);
    // Shows or hides the plane as the bit now says while the video fills
    // the output; only forced subtitles are turned off while it does not.
    PbcApplySubtitleDisplayRule(handle, fn);
    if (changed)
        (void)PbcRaiseEvent(handle, on == 1 ? PLAYCTRL_EVENT_SUBTITLE_ON : PLAYCTRL_EVENT_SUBTITLE_OFF,
                            nullptr);
    return 0;
}
