// The module manager's queries of its own handle and of the player status
// registers: state, title type rules, and the stream, angle, title and play
// item numbers as bit fields of their registers.
#include "core/bdrom/modmgr/queries/modmgr_queries_internal.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"

namespace {

constexpr u32 kPsrPrimaryAudio = 1;
constexpr u32 kPsrPGTextST = 2;
constexpr u32 kPsrAngle = 3;
constexpr u32 kPsrTitle = 4;
constexpr u32 kPsrPlayItem = 7;
constexpr u32 kPsrTextSTUserStyle = 12;
constexpr u32 kPsrSecondaryStreams = 14;

constexpr u32 kNoSecondaryVideoChosen = 254;  // asynchronous PiP chosen, not running
constexpr u32 kNoSecondaryVideo = 255;

// A register field, or 0 without a module manager.
u32 Field(const char* fn, u32 psr, u32 shift, u32 mask) {
    if (!modmgr::Created(fn)) return 0;
    return modmgr::Psr(psr) >> shift & mask;
}

}  // namespace

namespace modmgr {

u32 Psr(u32 n) {
    u32 value = 0;
    if (PlayCtrlGetPSR(n, &value) != 0) return 0;
    return value;
}

}  // namespace modmgr

extern "C" {

u32 ModMgrGetLocationHandleSize(void) { return kModMgrLocationSize; }

void* ModMgrGetPEHandle(void) {
    // The BD-J runtime services take null for "no module manager": no line.
    tagMODMGR_HANDLE* h = modmgr::Read(hModMgr);
    return h ? modmgr::Read(h->peHandle) : nullptr;
}

u32 ModMgrGetPrevTitleNumber(void) { return modmgr::Read(lastStartedTitle); }

u32 ModMgrGetState(void) {
    tagMODMGR_HANDLE* h = modmgr::Created("ModMgrGetState");
    return h ? modmgr::Read(h->state) : MODMGR_STATE_NO_TITLE;
}

u32 ModMgrIsTimeDisplayProhibited(void) {
    tagMODMGR_HANDLE* h = modmgr::Read(hModMgr);
    if (!h) return 1;
    const u32 type = modmgr::Read(h->titleType);
    return type == MODMGR_TITLE_HDMV_MOVIE || type == MODMGR_TITLE_BDJ_MOVIE ? 0 : 1;
}

u32 ModMgrIsPGTextSTDisplayProhibited(void) {
    tagMODMGR_HANDLE* h = modmgr::Created("ModMgrIsPGTextSTDisplayProhibited");
    if (!h) return 1;
    return modmgr::Read(h->titleType) == MODMGR_TITLE_NONE ? 1 : 0;
}

u32 ModMgrGetPGTextSTDisplayState(void) {
    return Field("ModMgrGetPGTextSTDisplayState", kPsrPGTextST, 31, 1);
}
u32 ModMgrGetCurrentPGTextST(void) { return Field("ModMgrGetCurrentPGTextST", kPsrPGTextST, 0, 0xFFF); }
u32 ModMgrGetCurrentPipPGTextST(void) {
    return Field("ModMgrGetCurrentPipPGTextST", kPsrPGTextST, 16, 0xFFF);
}
u32 ModMgrGetCurrentTextSTUserStyle(void) {
    return Field("ModMgrGetCurrentTextSTUserStyle", kPsrTextSTUserStyle, 0, 0xFF);
}
u32 ModMgrGetCurrentAudio(void) { return Field("ModMgrGetCurrentAudio", kPsrPrimaryAudio, 0, 0xFF); }
u32 ModMgrGetCurrentAngle(void) { return Field("ModMgrGetCurrentAngle", kPsrAngle, 0, 0xFF); }
u32 ModMgrGetTitle(void) { return Field("ModMgrGetTitle", kPsrTitle, 0, 0xFFFF); }
u32 ModMgrGetPlayItem(void) { return Field("ModMgrGetPlayItem", kPsrPlayItem, 0, 0xFFFF); }
u32 ModMgrGetCurrentSecondaryAudio(void) {
    return Field("ModMgrGetCurrentSecondaryAudio", kPsrSecondaryStreams, 0, 0xFF);
}
u32 ModMgrGetCurrentSecondaryVideo(void) {
    return Field("ModMgrGetCurrentSecondaryVideo", kPsrSecondaryStreams, 8, 0xFF);
}

u32 ModMgrIsSecondaryVideoOn(void) {
    if (!modmgr::Created("ModMgrIsSecondaryVideoOn")) return 0;
    // One read: the stream number and its display flag belong together.
    const u32 psr = modmgr::Psr(kPsrSecondaryStreams);
    const u32 stream = psr >> 8 & 0xFF;
    if (stream == kNoSecondaryVideoChosen || stream == kNoSecondaryVideo) return 0;
    return psr >> 31;
}

u32 ModMgrIsSecondaryAudioOn(void) {
    if (!modmgr::Created("ModMgrIsSecondaryAudioOn")) return 0;
    const u32 psr = modmgr::Psr(kPsrSecondaryStreams);
    if ((psr & 0xFF) > PlayCtrlGetNumberOfSecondaryAudio()) return 0;
    return psr >> 30 & 1;
}

u32 ModMgrIsPipPGTextSTValid(void) {
    if (!modmgr::Created("ModMgrIsPipPGTextSTValid")) return 0;
    return ModMgrIsSecondaryVideoOn() == 1 ? modmgr::Psr(kPsrPGTextST) >> 30 & 1 : 0;
}
}
