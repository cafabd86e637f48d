// The field read of the set-system commands and its two failure lines.
#include "core/bdrom/hdmvmod/navcmd_fields.h"

#include "util/log.h"

namespace navcmd {

int TakeField(const char* name, FieldMode mode, u32 operand, FieldBits bits, u32* value) {
    bool gprFailed = false;
    if (ReadField(mode, operand, bits, value, &gprFailed)) return 0;
    if (!gprFailed) return InvalidOperand(name);
    AppLog("%s: Failed to get GPR value!\n", name);
    return -1;
}

}  // namespace navcmd
