// The compare handlers: a condition on the two operand values that, when it
// does not hold, skips the next command of the running program.
#include "core/bdrom/hdmvmod/navcmd_handlers.h"

namespace {

using namespace navcmd;

template <typename Holds>
i32 Compare(const char* name, tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, Holds holds) {
    if (const int bad = CheckHandleAndCommand(name, h, cmd)) return bad;
    if (!TwoValues(*cmd)) return InvalidOperand(name);
    const u32 a = DstValue(*cmd);
    const u32 b = SrcValue(*cmd);
    // The loop's own advance then steps over the next command.
    if (!holds(a, b)) {
        tagCMDPROC_PROGRAM& program = RunningProgram(*h);
        cmdproc::SetCommandIndex(program, program.commandIndex + 1);
    }
    return 0;
}

}  // namespace

i32 NavCmdBC(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    return Compare("NavCmdBC", h, cmd, [](u32 a, u32 b) { return (a & b) != 0; });
}

i32 NavCmdEQ(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    return Compare("NavCmdEQ", h, cmd, [](u32 a, u32 b) { return a == b; });
}

i32 NavCmdNE(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    return Compare("NavCmdNE", h, cmd, [](u32 a, u32 b) { return a != b; });
}

i32 NavCmdGE(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    return Compare("NavCmdGE", h, cmd, [](u32 a, u32 b) { return a >= b; });
}

i32 NavCmdGT(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    return Compare("NavCmdGT", h, cmd, [](u32 a, u32 b) { return a > b; });
}

i32 NavCmdLE(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    return Compare("NavCmdLE", h, cmd, [](u32 a, u32 b) { return a <= b; });
}

i32 NavCmdLT(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    return Compare("NavCmdLT", h, cmd, [](u32 a, u32 b) { return a < b; });
}
