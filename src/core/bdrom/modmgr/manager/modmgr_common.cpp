// The module manager's small shared helpers: the existence check, the index
// entry of a title number, the BD-J object path, the engine state under the
// semaphore, and the module globals.
#include <cstdio>

#include "core/bdrom/hdmvmod/navcmd_semaphore.h"
#include "core/bdrom/modmgr/manager/modmgr_internal.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "util/env.h"
#include "util/log.h"

extern "C" {
tagMODMGR_HANDLE* hModMgr = nullptr;
BDJ_HANDLE bdj_handle = BDJ_NO_HANDLE;
u32 disc_unbound_app = 0;
u8 bdjModuleOpen = 0;
u32 lastStartedTitle = kModMgrFirstPlayback;
}

namespace modmgr {

tagMODMGR_HANDLE* Created(const char* caller) {
    tagMODMGR_HANDLE* h = Read(hModMgr);
    if (!h) AppLog("%s: Module Manager not created!", caller);
    return h;
}

tagINDEX_OBJECT_db* IndexEntryOf(u32 title) {
    if (title == kModMgrTopMenu) return IndexGetTopMenu();
    if (title == kModMgrFirstPlayback) return IndexGetFirstPlayback();
    if (title > 0xFFFFu) return nullptr;
    return IndexGetTitle(static_cast<u16>(title));
}

bool BDJObjectPath(const char* caller, const tagINDEX_OBJECT_db& entry, char (&path)[kBDJObjectPathSize]) {
    for (char c : entry.bdjo_name) {
        if (c < '0' || c > '9') {
            AppLog("%s: BD-J object name is not five digits!", caller);
            return false;
        }
    }
    std::snprintf(path, sizeof path, "/mnt/cdrom/BDMV/BDJO/%.5s.bdjo", entry.bdjo_name);
    return true;
}

u32 TitleKindFlags(u32 titleType, u8 applicationType, u32 title) {
    constexpr u32 kHdmv = 0x1, kBDJ = 0x2, kMovie = 0x4, kInteractive = 0x8;
    constexpr u32 kSlideShow = 0x10, kAccessType1 = 0x20, kAccessType2 = 0x40;
    u32 flags = 0;
    switch (titleType) {
        case MODMGR_TITLE_HDMV_MOVIE:
            flags = kHdmv | kMovie;
            break;
        case MODMGR_TITLE_HDMV_INTERACTIVE:
            flags = kHdmv | kInteractive;
            break;
        case MODMGR_TITLE_BDJ_MOVIE:
            flags = kBDJ | kMovie;
            break;
        case MODMGR_TITLE_BDJ_INTERACTIVE:
            flags = kBDJ | kInteractive;
            break;
        default:
            break;
    }
    if (applicationType == 2 || applicationType == 3) flags |= kSlideShow;
    if (const tagINDEX_OBJECT_db* entry = IndexEntryOf(title)) {
        if (entry->access_type == 1) flags |= kAccessType1;
        if (entry->access_type == 2) flags |= kAccessType2;
    }
    return flags;
}

bool InMemoryMode256MB() {
    const auto value = EnvGet("MemoryMode256MB");
    return value && *value == "y";
}

int LoadBDJObject(const char* caller, const char* path) {
    u32 unbound = Read(disc_unbound_app);
    const int result =
        TimedBDJCall(caller, "BDJ_LoadBDJO( bdj_handle, bdjo_path, &disc_unbound_app )", BDJProfile::Load,
                     [&] { return BDJ_LoadBDJO(Read(bdj_handle), path, &unbound); });
    Write(disc_unbound_app, unbound);
    return result;
}

int TerminateBDJObject(const char* caller) {
    BDJ_HANDLE module = Read(bdj_handle);
    const int result = TimedBDJCall(caller, "BDJ_TerminateBDJO( bdj_handle )", BDJProfile::Terminate,
                                    [&] { return BDJ_TerminateBDJO(&module); });
    Write(bdj_handle, module);
    return result;
}

u32 PlayCtrlStateUnderSemaphore() {
    return static_cast<u32>(
        navcmd::UnderPlayCtrlSemaphore([] { return static_cast<int>(PlayCtrlGetState()); }));
}

}  // namespace modmgr
