/*
 * Owns the single movie object database behind hMvObj and answers queries on it. MvObjCreate must
 * come first; until then, and again after MvObjDelete, the getters log and return null. Getters
 * that take an id go through validObject, so number_of_mobjs alone decides which table slots can
 * be seen.
 */
#include <new>

#include "core/bdrom/movieobjdb/mobj_internal.h"
#include "os/os.h"
#include "util/log.h"

tagMVOBJ_HANDLE* hMvObj = nullptr;

namespace {

// true when the database exists and id names one of its movie objects; else
// the function's line is logged.
bool validObject(const char* function, u32 id) {
    if (!hMvObj) {
        AppLog("%s: Database not created!", function);
        return false;
    }
    if (id >= hMvObj->number_of_mobjs) {
        AppLog("%s: Invalid movie object ID!", function);
        return false;
    }
    return true;
}

}  // namespace

// Slots keep their old TermInfo and command counts; with number_of_mobjs at 0 no id passes
// validObject, so these leftovers cannot be reached.
void mvobjUnload(tagMVOBJ_HANDLE& h) {
    h.number_of_mobjs = 0;
    for (tagMVOBJ_NAV_COMMAND*& commands : h.navigation_commands) {
        OS_MemFree(commands);
        commands = nullptr;
    }
}

int MvObjCreate(void) {
    if (hMvObj) {
        AppLog("MvObjCreate: Database already created!");
        return DbCode(DbResult::Fail);
    }
    void* block = OS_MemAlloc(sizeof(tagMVOBJ_HANDLE));
    if (!block) {
        AppLog("MvObjCreate: Failed to allocate handle!");
        return DbCode(DbResult::Fail);
    }
    // Placement new runs the member initializers on the raw block, so every command pointer starts
    // out null.
    hMvObj = new (block) tagMVOBJ_HANDLE{};
    return DbCode(DbResult::Ok);
}

int MvObjDelete(void) {
    if (!hMvObj) {
        AppLog("MvObjDelete: Database not created!");
        return DbCode(DbResult::Fail);
    }
    // The handle holds raw pointers and its destructor frees none of the command arrays, so they
    // must go first.
    mvobjUnload(*hMvObj);
    hMvObj->~tagMVOBJ_HANDLE();
    OS_MemFree(hMvObj);
    hMvObj = nullptr;
    return DbCode(DbResult::Ok);
}

u16* MvObjGetNumberOfMvObjs(void) {
    if (!hMvObj) {
        AppLog("MvObjGetNumberOfMvObjs: Database not created!");
        return nullptr;
    }
    return &hMvObj->number_of_mobjs;
}

u16* MvObjGetNumberOfNavCmds(u32 id) {
    if (!validObject("MvObjGetNumberOfNavCmds", id)) return nullptr;
    return &hMvObj->number_of_navigation_commands[id];
}

tagMVOBJ_NAV_COMMAND* MvObjGetNavCmds(u32 id) {
    if (!validObject("MvObjGetNavCmds", id)) return nullptr;
    return hMvObj->navigation_commands[id];
}

tagMOBJ_TERMINFO_db* MvObjGetTermInfo(u32 id) {
    if (!validObject("MvObjGetTermInfo", id)) return nullptr;
    return &hMvObj->TermInfo[id];
}
