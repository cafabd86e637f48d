// A module-manager handle published without its task, for tests of the
// functions that act on the handle: title type, state and the rest as the
// test sets them. The module globals go back to their values at creation
// when the object goes.
#pragma once

#include "core/bdrom/modmgr/manager/modmgr_internal.h"

class ModMgrHandle {
public:
    explicit ModMgrHandle(u32 titleType = MODMGR_TITLE_NONE, u32 state = MODMGR_STATE_CREATED,
                          void* peHandle = nullptr, u32 bdjEnabled = 0) {
        h_.titleType = titleType;
        h_.state = state;
        h_.peHandle = peHandle;
        h_.bdjEnabled = bdjEnabled;
        hModMgr = &h_;
    }
    ~ModMgrHandle() {
        hModMgr = nullptr;
        bdj_handle = BDJ_NO_HANDLE;
        disc_unbound_app = 0;
        bdjModuleOpen = 0;
        lastStartedTitle = kModMgrFirstPlayback;
    }
    ModMgrHandle(const ModMgrHandle&) = delete;
    ModMgrHandle& operator=(const ModMgrHandle&) = delete;

    tagMODMGR_HANDLE& operator*() { return h_; }
    tagMODMGR_HANDLE* operator->() { return &h_; }

private:
    tagMODMGR_HANDLE h_{};
};
