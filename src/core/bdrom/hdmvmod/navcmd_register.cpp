// The register handlers: move, swap, saturating arithmetic, bit operations
// and random numbers into a GPR. All values are unsigned 32-bit numbers.
#include "core/bdrom/hdmvmod/navcmd_handlers.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "util/log.h"

namespace {

using namespace navcmd;

// Whether the destination GPR is written, and with what.
struct Write {
    // False means the command succeeds and leaves the register alone; `value` is then ignored.
    bool write;
    u32 value;
};

// Takes the whole operand word and extracts the register number itself, so callers must not cut it
// down first. The caller has to make sure that the operand names a GPR, because the PSR form is
// not tested here.
int SetGpr(const char* name, u32 operand, u32 value) {
    if (PlayCtrlSetGPR(RegisterNumber(operand), value) == 0) return 0;
    AppLog("%s: Failed to set GPR!\n", name);
    return -1;
}

// The shared order: destination form, d, exactly two operands, s, the write.
template <typename Op>
i32 RegisterCommand(const char* name, tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, Op op) {
    if (const int bad = CheckHandleAndCommand(name, h, cmd)) return bad;
    if (!GprDestination(*cmd)) return InvalidOperand(name);
    // Read before the operand count is tested, so a command with a bad count can log a failed read
    // ahead of its invalid-operand line.
    const u32 d = NavCmdGetRegisterValue(cmd->destination);
    if (!TwoValues(*cmd)) return InvalidOperand(name);
    // A register that could not be read enters `op` as 0 and the command still writes its result.
    // Only a failed write makes it return -1.
    const Write w = op(d, SrcValue(*cmd));
    return w.write ? SetGpr(name, cmd->destination, w.value) : 0;
}

}  // namespace

i32 NavCmdMove(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    if (const int bad = CheckHandleAndCommand("NavCmdMove", h, cmd)) return bad;
    // The one register command that never reads its destination.
    if (!GprDestination(*cmd) || !TwoValues(*cmd)) return InvalidOperand("NavCmdMove");
    return SetGpr("NavCmdMove", cmd->destination, SrcValue(*cmd));
}

// Both old values are fetched before either write; otherwise the second write would copy back the
// value just stored. The source must be a GPR as well, since it is also written, which rules out
// an immediate or a PSR.
i32 NavCmdSwap(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    if (const int bad = CheckHandleAndCommand("NavCmdSwap", h, cmd)) return bad;
    if (!GprDestination(*cmd)) return InvalidOperand("NavCmdSwap");
    const u32 d = NavCmdGetRegisterValue(cmd->destination);
    if (!TwoValues(*cmd) || SrcImmediate(cmd->opcode) || NamesPsr(cmd->source))
        return InvalidOperand("NavCmdSwap");
    const u32 s = NavCmdGetRegisterValue(cmd->source);
    // The source keeps its value when the destination cannot be written.
    if (const int failed = SetGpr("NavCmdSwap", cmd->destination, s)) return failed;
    return SetGpr("NavCmdSwap", cmd->source, d);
}

i32 NavCmdAdd(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    return RegisterCommand("NavCmdAdd", h, cmd, [](u32 d, u32 s) {
        // The room left below the maximum is compared instead of the sum, which could already have
        // wrapped. With d = 0xFFFFFFFE the room is 1: s = 1 gives 0xFFFFFFFF, and s = 2 is clamped
        // to the same value.
        return Write{true, s > 0xFFFFFFFFu - d ? 0xFFFFFFFFu : d + s};
    });
}

i32 NavCmdSub(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    // Stops at 0 instead of wrapping: 3 minus 5 gives 0.
    return RegisterCommand("NavCmdSub", h, cmd, [](u32 d, u32 s) { return Write{true, s > d ? 0u : d - s}; });
}

i32 NavCmdMul(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    return RegisterCommand("NavCmdMul", h, cmd, [](u32 d, u32 s) { return Write{true, d * s}; });
}

i32 NavCmdDiv(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    return RegisterCommand("NavCmdDiv", h, cmd, [](u32 d, u32 s) {
        // Dividing by zero is undefined in C++, so a zero divisor is caught first and gives the
        // largest value. NavCmdMod does the same.
        return Write{true, s ? d / s : 0xFFFFFFFFu};
    });
}

i32 NavCmdMod(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    return RegisterCommand("NavCmdMod", h, cmd, [](u32 d, u32 s) {
        return Write{true, s ? d % s : 0xFFFFFFFFu};
    });
}

i32 NavCmdRnd(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    return RegisterCommand("NavCmdRnd", h, cmd, [](u32, u32 s) {
        // A range of 0 counts as 1: the value is then always 1.
        const u32 range = s ? s : 1;
        // The remainder runs from 0 to range - 1, so a range of 6 gives 1 to 6. The added 1 cannot
        // overflow, as the remainder stays below the range.
        return Write{true, cmdprocNextRandom() % range + 1};
    });
}

i32 NavCmdAnd(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    return RegisterCommand("NavCmdAnd", h, cmd, [](u32 d, u32 s) { return Write{true, d & s}; });
}

i32 NavCmdOr(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    return RegisterCommand("NavCmdOr", h, cmd, [](u32 d, u32 s) { return Write{true, d | s}; });
}

i32 NavCmdXor(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    return RegisterCommand("NavCmdXor", h, cmd, [](u32 d, u32 s) { return Write{true, d ^ s}; });
}

i32 NavCmdBitSet(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    return RegisterCommand("NavCmdBitSet", h, cmd, [](u32 d, u32 s) {
        // Bit numbers of 32 and above leave the register unwritten. The second test keeps the
        // shift from being evaluated for them, which would be undefined. With d = 1 and s = 3 the
        // result is 9.
        return Write{s < 32, s < 32 ? d | 1u << s : d};
    });
}

i32 NavCmdBitClear(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    return RegisterCommand("NavCmdBitClear", h, cmd, [](u32 d, u32 s) {
        // Same range rule as NavCmdBitSet. With d = 0xF and s = 1 the mask drops bit 1 and leaves
        // 0xD.
        return Write{s < 32, s < 32 ? d & ~(1u << s) : d};
    });
}

i32 NavCmdShiftLeft(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    return RegisterCommand("NavCmdShiftLeft", h, cmd, [](u32 d, u32 s) {
        // Only the remainder by 32 counts, because a shift by the full width is undefined in C++.
        // A count of 33 shifts by 1, and 32 leaves the value as it is.
        return Write{true, d << (s % 32)};
    });
}

i32 NavCmdShiftRight(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    return RegisterCommand("NavCmdShiftRight", h, cmd, [](u32 d, u32 s) {
        return Write{true, d >> (s % 32)};
    });
}
