// The play location: a snapshot of the running HDMV movie title (its record,
// the command its movie object is at, the registers and the playlist time)
// that the host keeps as an opaque block, and the replay of such a block.
// The block comes back from the host, possibly from an earlier run or
// another disc, so everything it names is checked against the disc before
// anything is stopped or played; and the registers that hold the player's
// settings and capabilities keep their current values.
#include <array>

#include "core/bdrom/hdmvmod/hdmvmod.h"
#include "core/bdrom/modmgr/manager/modmgr_internal.h"
#include "core/bdrom/movieobjdb/movieobjdb.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace {

constexpr u32 kPsrIGStream = 0, kPsrPGTextSTStream = 2, kPsrTitle = 4, kPsrPlaylist = 6, kPsrPlayItem = 7;
constexpr u32 kTicksPerSecond = 45000;
constexpr u32 kHighestPlaylist = 99999;
constexpr u32 kSplashScreenOn = 6;

// The parental level, the player's capabilities and the user's languages
// and country: what the user or the player set since the block was taken
// stands over what the block holds.
constexpr std::array<bool, kPbcPsrCount> KeptRegisters() {
    std::array<bool, kPbcPsrCount> kept{};
    for (u32 n : {13u, 15u, 16u, 17u, 18u, 19u, 23u, 24u, 29u, 30u, 31u}) kept[n] = true;
    for (u32 n = 48; n <= 61; ++n) kept[n] = true;
    return kept;
}
constexpr std::array<bool, kPbcPsrCount> kKept = KeptRegisters();

// Whether the disc has what the block names; false with a line naming what
// is out of range.
bool OnTheDisc(const tagMODMGR_LOCATION& location) {
    static constexpr const char* fn = "ModMgrUOPPlayLocation";
    if (!modmgr::IndexEntryOf(location.titleNumber)) {
        AppLog("%s: title %u out of range!", fn, location.titleNumber);
        return false;
    }
    const u32 object = location.objectRef[0];
    const u16* objects = MvObjGetNumberOfMvObjs();
    if (!objects || object >= *objects) {
        AppLog("%s: movie object %u out of range!", fn, object);
        return false;
    }
    const u16* commands = MvObjGetNumberOfNavCmds(object);
    if (!commands || location.navCmdId >= *commands) {
        AppLog("%s: command index %u out of range!", fn, location.navCmdId);
        return false;
    }
    const u32 playlist = location.psr[kPsrPlaylist];
    u16 items = 0;
    if (playlist > kHighestPlaylist || MPLSGetNumberOfPlayItemsInPL(playlist, &items) != 0) {
        AppLog("%s: playlist %u out of range!", fn, playlist);
        return false;
    }
    if (location.psr[kPsrPlayItem] >= items) {
        AppLog("%s: play item %u out of range!", fn, location.psr[kPsrPlayItem]);
        return false;
    }
    return true;
}

// Ends the running HDMV object; the streams of the title being replayed
// switch to the block's at once, another title's stream control stops.
// False when the object could not be ended.
bool LeaveHdmvTitle(const tagMODMGR_HANDLE& h, const tagMODMGR_LOCATION& location) {
    const bool terminated = HdmvModTerminateMobj() == 0;
    if (!terminated) AppLog("ModMgrUOPPlayLocation: Failed to terminate HDMV mobj!");
    if (location.psr[kPsrTitle] == ModMgrGetTitle()) {
        (void)PlayCtrlSubtitleChange(location.psr[kPsrPGTextSTStream] & 0xFFF);
        (void)PlayCtrlIGChange(location.psr[kPsrIGStream] & 0xFF);
    } else {
        (void)PEiStreamCtrlStop(h.peHandle, 0);
    }
    return terminated;
}

void RestoreRegisters(const tagMODMGR_LOCATION& location) {
    for (u32 n = 0; n < kPbcPsrCount; ++n)
        if (!kKept[n]) (void)PlayCtrlSetPSR(n, location.psr[n]);
    (void)PlayCtrlLoadAllGPR(location.gpr, sizeof location.gpr);
}

}  // namespace

extern "C" {

i32 ModMgrGetLocation(tagMODMGR_LOCATION* location, u32 size) {
    static constexpr const char* fn = "ModMgrGetLocation";
    if (!location) {
        AppLog("%s: NULL pointer!", fn);
        return -2;
    }
    tagMODMGR_HANDLE* h = modmgr::Created(fn);
    if (!h) return -1;
    if (size < kModMgrLocationSize) {
        AppLog("%s: Invalid size!", fn);
        return -1;
    }
    u32 title = kModMgrTopMenu;
    (void)PlayCtrlGetPSR(kPsrTitle, &title);
    if (modmgr::Read(h->titleType) != MODMGR_TITLE_HDMV_MOVIE || title == kModMgrTopMenu) return 1;
    location->size = size;
    if (PlayCtrlCopyAllPSR(location->psr, sizeof location->psr) != 0) {
        AppLog("%s: Failed to copy PSR's!", fn);
        return -1;
    }
    if (PlayCtrlCopyAllGPR(location->gpr, sizeof location->gpr) != 0) {
        AppLog("%s: Failed to copy GPR's!", fn);
        return -1;
    }
    location->resumeSeconds = PlayCtrlGetCurrentPlayListTime() / kTicksPerSecond + 1;
    const tagMODMGR_TITLE_RECORD& current = h->current;
    location->valid = modmgr::Read(current.valid);
    location->titleNumber = modmgr::Read(current.titleNumber);
    location->titleType = modmgr::Read(current.titleType);
    location->objectRef[0] = modmgr::Read(current.objectRef[0]);
    location->objectRef[1] = modmgr::Read(current.objectRef[1]);
    location->navCmdId = HdmvModGetNavCmdID();
    return 0;
}

i32 ModMgrUOPPlayLocation(tagMODMGR_LOCATION* location) {
    static constexpr const char* fn = "ModMgrUOPPlayLocation";
    if (!location) {
        AppLog("%s: NULL location handle!", fn);
        return -2;
    }
    tagMODMGR_HANDLE* h = modmgr::Created(fn);
    if (!h) return -1;
    if (location->size < kModMgrLocationSize) {
        AppLog("%s: Invalid location handle size!", fn);
        return -1;
    }
    if (location->valid != 1) return 1;
    const u32 running = modmgr::Read(h->titleType);
    if (running >= MODMGR_TITLE_BDJ_MOVIE) return 0;
    // A block of another object type is refused below with 1, as it always
    // was; only what would be played is held against the disc.
    if (modmgr::IsHdmvTitle(location->titleType) && !OnTheDisc(*location)) return -1;
    if (modmgr::IsHdmvTitle(running) && !LeaveHdmvTitle(*h, *location)) return -1;
    if (!modmgr::IsHdmvTitle(location->titleType)) {
        AppLog("%s: invalid object type!", fn);
        return 1;
    }
    if (HdmvModLoadMobj(location->objectRef[0], location->navCmdId) != 0) {
        AppLog("%s: Failed to resume HDMV mobj!", fn);
        return -1;
    }
    (void)UsrSendSplashScreenEvent(kSplashScreenOn);
    if (PEiStreamCtrlSetGraphicsMode(h->peHandle, 1) != 0) AppLog("%s: Failed to set graphics mode!", fn);
    RestoreRegisters(*location);
    if (PlayCtrlPlayPLTime(location->psr[kPsrPlaylist], location->resumeSeconds, 1) != 0) {
        AppLog("%s: Failed to start playback!", fn);
        return -1;
    }
    tagMODMGR_TITLE_RECORD& current = h->current;
    modmgr::Write(current.valid, location->valid);
    modmgr::Write(current.titleNumber, location->titleNumber);
    modmgr::Write(current.titleType, location->titleType);
    modmgr::Write(current.objectRef[0], location->objectRef[0]);
    modmgr::Write(current.objectRef[1], location->objectRef[1]);
    modmgr::Write(current.navCmdId, location->navCmdId);
    modmgr::Write(h->titleType, location->titleType);
    modmgr::Write(h->state, static_cast<u32>(MODMGR_STATE_TITLE_ACTIVE));
    return 0;
}

}  // extern "C"
