// A movie object started by an HDMV program's jump or call: the running
// object is terminated (jump) or suspended with its title (call), then the
// new one runs.
#include "core/bdrom/modmgr/manager/modmgr_internal.h"
#include "util/log.h"

extern "C" {

i32 ModMgrStartObj(u32 id, bool call) {
    tagMODMGR_HANDLE* handle = modmgr::Created("ModMgrStartObj");
    if (!handle) return -1;
    const u32 title = ModMgrGetTitle();
    const u16* count = MvObjGetNumberOfMvObjs();
    const bool known = count && id < *count;
    // An object the database does not hold still ends the running one: the
    // program asked to leave it.
    if (!known) AppLog("ModMgrStartObj: invalid mobj_id!");

    u32 suspendInfo = 0;
    if (call) {
        if (HdmvModSuspendMobj(&suspendInfo) != 0) {
            AppLog("ModMgrStartObj: Failed to suspend HDMV mobj!");
            return -1;
        }
    } else if (HdmvModTerminateMobj() != 0) {
        AppLog("ModMgrStartObj: Failed to terminate HDMV mobj!");
        return -1;
    }
    if (!known) return -1;

    if (HdmvModProcessMobj(id) != 0) {
        AppLog("ModMgrStartObj: Failed to process HDMV mobj!");
        return -1;
    }
    tagMODMGR_HANDLE& h = *handle;
    if (call) {
        modmgr::Write(h.suspended.titleNumber, title);
        modmgr::Write(h.suspended.titleType, modmgr::Read(h.current.titleType));
        modmgr::Write(h.suspended.objectRef, modmgr::Read(h.current.objectRef[0]));
        modmgr::Write(h.suspended.suspendInfo, suspendInfo);
        modmgr::Write(h.suspended.valid, 1u);
    }
    modmgr::Write(h.current.objectRef[0], id);
    return 0;
}

}  // extern "C"
