// The button commands of an interactive-graphics activation (playback-control
// event 2): turned from the disc's big-endian layout into host-order commands
// in a buffer of the HDMV module and run there as a button program.
//
// The activation record belongs to the graphics decoder, and only the decoder
// frees it: it comes back to the decoder through
// PlayCtrlActivateButtonComplete exactly once, from the HDMV module for a
// program it took (run or dropped), from here for every other.
#include "core/bdrom/hdmvmod/hdmvmod.h"
#include "core/bdrom/modmgr/playctrl_events/modmgr_playctrl_events.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "util/log.h"

namespace modmgr {
namespace {

constexpr u32 kCommandBytes = 12;

u32 BigEndian32(const u8* p) {
    return static_cast<u32>(p[0]) << 24 | static_cast<u32>(p[1]) << 16 | static_cast<u32>(p[2]) << 8 | p[3];
}

void HandBack(tagPE_EVENT_IG_BUTTON_ACTIVATED& record) {
    if (!record.userValue) return;
    (void)PlayCtrlActivateButtonComplete(reinterpret_cast<void*>(record.userValue));
    record.userValue = 0;
}

// True when the HDMV module took the program, and with it the activation.
bool Place(const tagPE_EVENT_IG_BUTTON_ACTIVATED& record) {
    void* activation = reinterpret_cast<void*>(record.userValue);
    const u32 count = record.commands ? record.commandCount : 0;
    if (count == 0) return HdmvModProcessBobj(nullptr, 0, record.soundId, activation) == 0;
    tagMVOBJ_NAV_COMMAND* buffer = nullptr;
    if (HdmvModAllocBobjBuffer(&buffer, count) != 0) return false;
    const auto* bytes = static_cast<const u8*>(record.commands);
    for (u32 i = 0; i < count; ++i, bytes += kCommandBytes)
        buffer[i] = {BigEndian32(bytes), BigEndian32(bytes + 4), BigEndian32(bytes + 8)};
    if (HdmvModProcessBobj(buffer, count, record.soundId, activation) == 0) return true;
    (void)HdmvModFreeBobjBuffer(buffer);
    return false;
}

}  // namespace

void ButtonCommands(u32 titleType, tagPE_EVENT_IG_BUTTON_ACTIVATED* record) {
    if (!IsHdmvTitle(titleType)) {
        // No program can run them; the decoder still waits for its activation.
        if (record) HandBack(*record);
        return;
    }
    if (HdmvModGetState() != 1) {
        AppLog("PLAYCTRL_EVENT_PROCESS_BOBJ - dropping button commands!");
        if (record && record->userValue) {
            AppLog("PLAYCTRL_EVENT_PROCESS_BOBJ - hand back IG context pointer!");
            HandBack(*record);
        }
        return;
    }
    if (!record) {
        AppLog("ModMgrPlayctrlCallback: no button-command record!");
        return;
    }
    if (!Place(*record)) HandBack(*record);
}

}  // namespace modmgr
