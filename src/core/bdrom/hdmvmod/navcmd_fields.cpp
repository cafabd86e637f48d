// The field reads of the set-system commands and their failure lines.
#include "core/bdrom/hdmvmod/navcmd_fields.h"

#include "util/log.h"

namespace navcmd {

int TakeField(const char* name, FieldMode mode, u32 operand, FieldBits bits, u32* value) {
    bool gprFailed = false;
    if (ReadField(mode, operand, bits, value, &gprFailed)) return 0;
    // ReadField logs nothing, so the flag picks the line: clear means mode 0 or 3, set means a
    // failed register read.
    if (!gprFailed) return InvalidOperand(name);
    AppLog("%s: Failed to get GPR value!\n", name);
    return -1;
}

int OneTargetField(const char* name, const tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, FieldBits bits,
                   u32* value) {
    if (const int r = CheckHandleAndCommand(name, h, cmd); r != 0) return r;
    // The count must be 1 or 2, yet only the destination is read; a second operand is ignored.
    if (!OneTarget(*cmd)) return InvalidOperand(name);
    return TakeField(name, DstMode(*cmd), cmd->destination, bits, value);
}

}  // namespace navcmd
