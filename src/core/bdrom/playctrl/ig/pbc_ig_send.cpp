// The one road of an interactive-graphics command to the graphics decoder,
// and the host's answer to a refused button operation.
#include "core/bdrom/playctrl/ig/pbc_ig_send.h"

#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

int pbcIGSend(tagPBC_HANDLE* handle, const char* caller, u32 command, uintptr_t argument, u32 argument2,
              u8 flag) {
    const PEStreamCtrlIgCommand record{command, argument, argument2, flag};
    if (PEiStreamCtrlSendIGCmd(handle->peHandle, &record) != 0) {
        AppLog("%s: Failed to send IG command %u!\n", caller, command);
        return -1;
    }
    return 0;
}

int pbcIGProhibited() {
    (void)UsrSendProhibitedEvent(0, 0);
    return 0;
}
