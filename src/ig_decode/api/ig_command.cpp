#include "ig_decode/api/ig_command.h"

#include "util/log.h"

u32 igProcCmd(tag_IGInfo* info, IGCommand* command, bool wait) {
    if (!info->messenger) {
        // Nothing will ever run it, and nobody else holds it.
        AppLog("%s, %u: No messenger to process the command\n", "igProcCmd", __LINE__);
        delete command;
        return IG_STATUS_FAILURE;
    }
    if (!command) {
        AppLog("%s, %u: Failed to get command interface\n", "igProcCmd", __LINE__);
        return IG_STATUS_FAILURE;
    }
    command->AddReference();
    const bool sent = info->messenger->SendMsg(command, wait) == 0;
    u32 status = IG_STATUS_OK;
    if (wait && sent && command->executed.load()) {
        status = command->result.load();
    } else if (wait || !sent) {
        // An operation that could not even be queued is lost: not a success.
        AppLog("%s, %u: Failed to process command\n", "igProcCmd", __LINE__);
        status = IG_STATUS_FAILURE;
    }
    command->DropReference();
    return status;
}
