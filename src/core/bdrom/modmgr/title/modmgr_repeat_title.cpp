// Title repeat as the user asks for it: the HDMV module repeats an HDMV movie
// title itself; a BD-J movie title's repeat is remembered here and carried out
// when the BD-J module reports the title's end.
#include "core/bdrom/modmgr/manager/modmgr_internal.h"
#include "util/log.h"

extern "C" {

i32 ModMgrUOPRepeatTitle(u32 on) {
    tagMODMGR_HANDLE* h = modmgr::Read(hModMgr);
    if (!h) return -1;
    switch (modmgr::Read(h->titleType)) {
        case MODMGR_TITLE_HDMV_MOVIE:
            if (HdmvModSetTitleRepeat(on) != 0) {
                AppLog("ModMgrUOPRepeatTitle: Failed to set repeat mode!");
                return -1;
            }
            return 0;
        case MODMGR_TITLE_BDJ_MOVIE:
            modmgr::Write(h->bdjTitleRepeat, on);
            return 0;
        case MODMGR_TITLE_HDMV_INTERACTIVE:
        case MODMGR_TITLE_BDJ_INTERACTIVE:
            return 1;
        default:
            return -1;
    }
}

}  // extern "C"
