// The navigator's two handles and the reset that stands for zeroing them.
#include <cstring>

#include "core/vrm/smm/vrm_smm.h"

VRM_HANDLE gsVrmHandle{};
VRM_SMM_HANDLE gsSmmHandle{};

void smmResetHandle(VRM_SMM_HANDLE& handle) {
    handle.ulTask = 0;
    handle.ulQueue = 0;
    handle.ulStillTimer = 0;
    handle.ulStillTrickTimer = 0;
    handle.ulStateSem = 0;
    for (auto& state : handle.aulState) state.store(0);
    handle.sResume = {};
    std::memset(static_cast<void*>(handle.asCtx), 0, sizeof handle.asCtx);
    std::memset(static_cast<void*>(handle.asTrick), 0, sizeof handle.asTrick);
    handle.ulStillRemainder.store(0);
}
