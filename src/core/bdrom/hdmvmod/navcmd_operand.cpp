// Operand values, field modes and the checks and failure lines every
// navigation-command handler shares.
#include "core/bdrom/hdmvmod/cmdproc.h"
#include "core/bdrom/hdmvmod/navcmd.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "util/log.h"

// The operand word itself decides which register bank is read, and its number comes from the same
// word. A failed read logs a line and yields 0, so a caller cannot tell it from a register that
// holds 0.
u32 NavCmdGetRegisterValue(u32 operand) {
    const u32 n = navcmd::RegisterNumber(operand);
    // A read that fails leaves the value unwritten; the command goes on with 0.
    u32 value = 0;
    if (navcmd::NamesPsr(operand)) {
        if (PlayCtrlGetPSR(n, &value) != 0) {
            AppLog("NavCmdGetRegisterValue: failed to get PSR value!\n");
            return 0;
        }
    } else if (PlayCtrlGetGPR(n, &value) != 0) {
        AppLog("NavCmdGetRegisterValue: failed to get GPR value!\n");
        return 0;
    }
    return value;
}

namespace navcmd {

// An immediate is the whole operand word; otherwise the word names a PSR or GPR. The operand count
// is not looked at here, so handlers test OneTarget or TwoValues before they use the result.
u32 DstValue(const tagMVOBJ_NAV_COMMAND& cmd) {
    return DstImmediate(cmd.opcode) ? cmd.destination : NavCmdGetRegisterValue(cmd.destination);
}

u32 SrcValue(const tagMVOBJ_NAV_COMMAND& cmd) {
    return SrcImmediate(cmd.opcode) ? cmd.source : NavCmdGetRegisterValue(cmd.source);
}

namespace {

// `needed` is 1 for the destination and 2 for the source. A count of 0 gives None for both, 1
// gives the destination a mode and leaves the source None, 2 gives both a mode, and 3 or more
// makes both Invalid.
FieldMode ModeFor(u32 count, u32 needed, bool immediate) {
    if (count < needed) return FieldMode::None;
    if (count >= 3) return FieldMode::Invalid;
    return immediate ? FieldMode::Immediate : FieldMode::Register;
}

}  // namespace

FieldMode DstMode(const tagMVOBJ_NAV_COMMAND& c) {
    return ModeFor(OperandCount(c.opcode), 1, DstImmediate(c.opcode));
}

FieldMode SrcMode(const tagMVOBJ_NAV_COMMAND& c) {
    return ModeFor(OperandCount(c.opcode), 2, SrcImmediate(c.opcode));
}

// `*value` is meaningful only after a true return. `gprFailed` may be null; when given, it
// separates a GPR that could not be read (true) from a mode that has no field to read (false),
// since both return false.
bool ReadField(FieldMode mode, u32 operand, FieldBits bits, u32* value, bool* gprFailed) {
    if (gprFailed) *gprFailed = false;
    switch (mode) {
        case FieldMode::Immediate:
            *value = (operand & bits.immediateMask) >> bits.immediateShift;
            return true;
        case FieldMode::Register:
            // Set-system fields name GPRs only, never a PSR.
            if (PlayCtrlGetGPR((operand & bits.registerMask) >> bits.registerShift, value) == 0) return true;
            if (gprFailed) *gprFailed = true;
            return false;
        case FieldMode::None:
        case FieldMode::Invalid:
            break;
    }
    return false;
}

int InvalidOperand(const char* name) {
    AppLog("%s: Invalid operand type!\n", name);
    return -1;
}

int InvalidHandle(const char* name) {
    AppLog("%s: Invalid handle!\n", name);
    return -3;
}

int NotAllowed(const char* name) {
    AppLog("%s: Command not allowed!\n", name);
    return -1;
}

// The handle is tested first, so with both pointers null only the handle line is logged. Callers
// pass a nonzero result straight on and may dereference both pointers after 0.
int CheckHandleAndCommand(const char* name, const tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd) {
    if (!h) return InvalidHandle(name);
    if (!cmd) {
        AppLog("%s: Invalid command pointer!\n", name);
        return -3;
    }
    return 0;
}

}  // namespace navcmd
