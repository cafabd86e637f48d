// Decoding of a navigation command's opcode word into its row of the
// handler table. Only the group, sub-group and option fields are looked at.
#include "core/bdrom/hdmvmod/navcmd.h"
#include "util/log.h"

namespace {

using namespace navcmd;

u32 BranchRow(u32 op) {
    const u32 option = BranchOption(op);
    switch (SubGroup(op)) {
        case 0:  // goto
            return option <= 2 ? NAVCMD_TYPE_NOP + option : NAVCMD_TYPE_INVALID;
        case 1:  // jump
            return option <= 4 ? NAVCMD_TYPE_JUMP_OBJECT + option : NAVCMD_TYPE_INVALID;
        case 2:  // play
            return option <= 5 ? NAVCMD_TYPE_PLAY_PL + option : NAVCMD_TYPE_INVALID;
        default:
            return NAVCMD_TYPE_INVALID;
    }
}

u32 CompareRow(u32 op) {
    // The compare group has no sub-groups: only the option counts.
    const u32 option = CompareOption(op);
    return option >= 1 && option <= 7 ? NAVCMD_TYPE_BC + option - 1 : NAVCMD_TYPE_INVALID;
}

u32 SetSystemRow(u32 option) {
    // StillOn and StillOff sit among the branch rows, the later options after 44.
    if (option >= 1 && option <= 7) return NAVCMD_TYPE_SET_STREAM + option - 1;
    switch (option) {
        case 8:
            return NAVCMD_TYPE_STILL_ON;
        case 9:
            return NAVCMD_TYPE_STILL_OFF;
        case 10:
            return NAVCMD_TYPE_SET_OUTPUT_MODE;
        case 11:
            return NAVCMD_TYPE_SET_STREAM_SS;
        default:
            return NAVCMD_TYPE_INVALID;
    }
}

u32 SetRow(u32 op) {
    const u32 option = SetOption(op);
    switch (SubGroup(op)) {
        case 0:  // set
            return option >= 1 && option <= 15 ? NAVCMD_TYPE_MOVE + option - 1 : NAVCMD_TYPE_INVALID;
        case 1:  // set-system
            return SetSystemRow(option);
        default:
            return NAVCMD_TYPE_INVALID;
    }
}

}  // namespace

u32 NavCmdGetCommandType(const tagMVOBJ_NAV_COMMAND* cmd) {
    if (!cmd) {
        AppLog("NavCmdGetCommandType: NULL pointer!\n");
        return NAVCMD_TYPE_INVALID;
    }
    const u32 op = cmd->opcode;
    switch (Group(op)) {
        case 0:
            return BranchRow(op);
        case 1:
            return CompareRow(op);
        case 2:
            return SetRow(op);
        default:
            return NAVCMD_TYPE_INVALID;
    }
}
