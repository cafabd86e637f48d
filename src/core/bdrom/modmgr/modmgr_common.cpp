// The module manager's small shared helpers: index entry of a title number,
// the BD-J object path, the engine state under the semaphore, and the
// module globals.
#include <cstdio>

#include "core/bdrom/modmgr/modmgr_internal.h"
#include "core/bdrom/playctrl/playctrl.h"
#include "core/bdrom/playctrl/playctrl_settings.h"
#include "util/log.h"

extern "C" {
tagMODMGR_HANDLE* hModMgr = nullptr;
BDJ_HANDLE bdj_handle = BDJ_NO_HANDLE;
u32 disc_unbound_app = 0;
u8 bdjModuleOpen = 0;
u32 lastStartedTitle = kModMgrFirstPlayback;
}

namespace modmgr {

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

u32 PlayCtrlStateUnderSemaphore() {
    (void)PlayCtrlTakeSemaphore();
    const u32 state = PlayCtrlGetState();
    (void)PlayCtrlGiveSemaphore();
    return state;
}

}  // namespace modmgr
