// The module manager's queries of the current title: its information bits,
// its BD-J object number, the play state, the repeat mode, whether a
// disc-unbound BD-J application runs, and whether the top menu is shown.
#include "bdj/bdj.h"
#include "core/bdrom/hdmvmod/hdmvmod.h"
#include "core/bdrom/modmgr/queries/modmgr_queries_internal.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/engine/pbc_handle.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr u32 kPsrIG = 0;
constexpr u32 kPsrTitle = 4;
constexpr u32 kPsrPlayItem = 7;

constexpr u32 kTitleInfoFirstPlayback = 0x10000;
constexpr u32 kTitleInfoTopMenu = 0x20000;
constexpr u32 kTitleInfoTitle = 0x40000;

constexpr u8 kSubPathIGMenu = 3;

u32 TitleNumberBit(u32 title) {
    if (title == kModMgrTopMenu) return kTitleInfoTopMenu;
    if (title == kModMgrFirstPlayback) return kTitleInfoFirstPlayback;
    return kTitleInfoTitle;
}

// The play state while playing or held, by rate (1000 normal, negative
// backward, 1 paused).
u32 PlayStateByRate(i32 rate) {
    if (rate == 0 || rate == 1000) return 2;
    if (rate == 1 || rate == -1) return 3;
    if (rate > 1000) return 5;
    if (rate > 1) return 7;
    if (rate <= -1000) return 6;
    return 8;
}

// The sub-path of the IG stream that PSR 0 selects in the play item of
// PSR 7, or null (with the line of what failed).
const tagSUBPATH_db* IGSubPath(const char* fn) {
    const u32 stream = modmgr::Psr(kPsrIG) & 0xFFFF;
    const u32 item = modmgr::Psr(kPsrPlayItem);
    tagPLAYITEM_db* playItem = nullptr;
    if (MPLSGetPlayItem(static_cast<u16>(item), &playItem) != 0 || !playItem) {
        AppLog("%s: Failed to get playitem!", fn);
        return nullptr;
    }
    const tagSTN_TABLE_db& stn = playItem->STN_table;
    if (stream == 0 || stream > stn.number_of_IG_stream_entries || !stn.IG) return nullptr;
    tagSUBPATH_db* subPath = nullptr;
    if (MPLSGetSubPath(stn.IG[stream - 1].stream_entry.ref_to_SubPath_id, &subPath) != 0 || !subPath) {
        AppLog("%s: Failed to get subpath!", fn);
        return nullptr;
    }
    return subPath;
}

}  // namespace

extern "C" {

u32 ModMgrGetTitleInfo(void) {
    tagMODMGR_HANDLE* h = modmgr::Created("ModMgrGetTitleInfo");
    if (!h) return 0;
    const u32 titleType = modmgr::Read(h->titleType);
    if (titleType == MODMGR_TITLE_NONE) return 0;
    const u32 title = ModMgrGetTitle();
    return modmgr::TitleKindFlags(titleType, PlayCtrlGetCurrentApplicationType(), title) |
           TitleNumberBit(title);
}

i32 ModMgrGetBDJO(void) {
    if (!modmgr::Created("ModMgrGetBDJO")) return -1;
    const u32 title = ModMgrGetTitle();
    const tagINDEX_OBJECT_db* entry = modmgr::IndexEntryOf(title);
    if (!entry) return -1;
    if (entry->object_type != INDEX_OBJECT_BDJ) {
        AppLog("ModMgrGetBDJO: title %d is not a BDJ title\n", static_cast<int>(title));
        return -1;
    }
    // The disc's five characters: their leading digits, nothing past them.
    i32 number = 0;
    for (char c : entry->bdjo_name) {
        if (c < '0' || c > '9') break;
        number = number * 10 + (c - '0');
    }
    return number;
}

u32 MogMgrGetPlayState(void) {
    tagMODMGR_HANDLE* h = modmgr::Created("MogMgrGetPlayState");
    if (!h) return 9;
    const u32 state = modmgr::Read(h->state);
    if (state == MODMGR_STATE_NO_TITLE) return 1;
    if (state == MODMGR_STATE_STOPPED) return 0;
    switch (modmgr::PlayCtrlStateUnderSemaphore()) {
        case PBC_STATE_STOPPED: {
            u32 title = kModMgrFirstPlayback;
            (void)PlayCtrlGetPSR(kPsrTitle, &title);
            return modmgr::IsBDJTitle(modmgr::Read(h->titleType)) || title != kModMgrFirstPlayback ? 2 : 1;
        }
        case PBC_STATE_PAUSED:
            return PlayCtrlIsStillOn() == 1 ? 4 : 3;
        case PBC_STATE_PLAYING:
        case PBC_STATE_HELD:
            return PlayCtrlIsStillOn() == 1 ? 4 : PlayStateByRate(PlayCtrlGetPlayRate());
        default:
            return 9;
    }
}

u32 ModMgrGetRepeatMode(void) {
    tagMODMGR_HANDLE* h = modmgr::Created("ModMgrGetRepeatMode");
    if (!h) return 0;
    const u32 titleType = modmgr::Read(h->titleType);
    if (modmgr::IsHdmvTitle(titleType) && HdmvModIsTitleRepeatOn() == 1) return 2;
    if (modmgr::IsBDJTitle(titleType) && modmgr::Read(h->bdjTitleRepeat) != 0) return 2;
    return PlayCtrlGetRepeatMode();
}

u32 ModMgrIsUnbound(void) {
    tagMODMGR_HANDLE* h = modmgr::Created("ModMgrIsUnbound");
    if (!h || !modmgr::IsBDJTitle(modmgr::Read(h->titleType))) return 0;
    // The module answers into a word of its own. The task may clear the shared
    // flag while the module answers (an HDMV title starts, a misauthored
    // disc's object runs disc-bound): the answer is stored only over the
    // value read before the call, so the task's newer word stands.
    const u32 before = modmgr::Read(disc_unbound_app);
    u32 unbound = 0;
    if (BDJ_IsDiscUnboundApp(modmgr::Read(bdj_handle), &unbound) == 0)
        modmgr::WriteIfUnchanged(disc_unbound_app, before, unbound);
    return modmgr::Read(disc_unbound_app) != 0 ? 1 : 0;
}

u32 ModMgrIsTopMenu(void) {
    static constexpr const char* fn = "ModMgrIsTopMenu";
    AppLogBare("ModMgrIsTopMenu --> enter()");
    tagMODMGR_HANDLE* h = modmgr::Created(fn);
    if (!h) return 0;
    if ((modmgr::Psr(kPsrTitle) & 0xFFFF) == kModMgrTopMenu) return 1;
    u32 model = 0;
    if (PEiStreamCtrlGetIGUserInterfaceModel(modmgr::Read(h->peHandle), &model) != 0) {
        AppLog("%s: Failed to get IG user interface", fn);
        return 0;
    }
    const MplsReading reading;
    const tagSUBPATH_db* subPath = IGSubPath(fn);
    if (!subPath || model == 1) return 0;
    return subPath->SubPath_type == kSubPathIGMenu ? 1 : 0;
}
}
