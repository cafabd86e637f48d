// The recording doubles of this binary, with a stand-in for the engine's
// queue that records what is posted (and whether abortSafe was held).
#include "core/bdrom/playctrl/engine/pbc_engine.h"
#include "os/os.h"
#include "plstart_doubles_impl.h"

int pbcEngineSendMessage(PBCENGINE_MSGTYPE type, tagPBC_HANDLE* handle, uintptr_t, PbcParam, PbcParam,
                         PbcParam, u32, int*) {
    // abortSafe is free unless the caller holds it.
    if (handle && handle->abortSafe) {
        plstart::g_abortSafeHeld = OS_SemTakeTrack(handle->abortSafe, OS_NO_WAIT, __FILE__, __LINE__) != 0;
        if (!plstart::g_abortSafeHeld) (void)OS_SemGive(handle->abortSafe);
    }
    Note("pbcEngineSendMessage(%lu)", static_cast<unsigned long>(type));
    return g_script.engineSend;
}
