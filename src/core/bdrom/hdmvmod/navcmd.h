// HDMV navigation commands: the rows of the handler table, the fields of the
// opcode word, and how the handlers turn operands into values. Disc programs
// are untrusted: every field is taken by mask, so no word can name a register
// outside the file or a row outside the table.
#pragma once

#include "core/bdrom/movieobjdb/movieobjdb.h"
#include "util/types.h"

extern "C" {

// Command types: the row numbers of the handler table.
enum : u32 {
    NAVCMD_TYPE_NOP = 0,
    NAVCMD_TYPE_GOTO,
    NAVCMD_TYPE_BREAK,
    NAVCMD_TYPE_JUMP_OBJECT,
    NAVCMD_TYPE_JUMP_TITLE,
    NAVCMD_TYPE_CALL_OBJECT,
    NAVCMD_TYPE_CALL_TITLE,
    NAVCMD_TYPE_RESUME,
    NAVCMD_TYPE_PLAY_PL,
    NAVCMD_TYPE_PLAY_PL_AT_PI,
    NAVCMD_TYPE_PLAY_PL_AT_MK,
    NAVCMD_TYPE_TERMINATE_PL,
    NAVCMD_TYPE_LINK_PI,
    NAVCMD_TYPE_LINK_MK,
    NAVCMD_TYPE_STILL_ON,
    NAVCMD_TYPE_STILL_OFF,
    NAVCMD_TYPE_BC,
    NAVCMD_TYPE_EQ,
    NAVCMD_TYPE_NE,
    NAVCMD_TYPE_GE,
    NAVCMD_TYPE_GT,
    NAVCMD_TYPE_LE,
    NAVCMD_TYPE_LT,
    NAVCMD_TYPE_MOVE,
    NAVCMD_TYPE_SWAP,
    NAVCMD_TYPE_ADD,
    NAVCMD_TYPE_SUB,
    NAVCMD_TYPE_MUL,
    NAVCMD_TYPE_DIV,
    NAVCMD_TYPE_MOD,
    NAVCMD_TYPE_RND,
    NAVCMD_TYPE_AND,
    NAVCMD_TYPE_OR,
    NAVCMD_TYPE_XOR,
    NAVCMD_TYPE_BIT_SET,
    NAVCMD_TYPE_BIT_CLEAR,
    NAVCMD_TYPE_SHIFT_LEFT,
    NAVCMD_TYPE_SHIFT_RIGHT,
    NAVCMD_TYPE_SET_STREAM,
    NAVCMD_TYPE_SET_NV_TIMER,
    NAVCMD_TYPE_SET_BUTTON_PAGE,
    NAVCMD_TYPE_ENABLE_BUTTON,
    NAVCMD_TYPE_DISABLE_BUTTON,
    NAVCMD_TYPE_SET_SECONDARY_STREAM,
    NAVCMD_TYPE_POPUP_MENU_OFF,
    NAVCMD_TYPE_SET_OUTPUT_MODE,
    NAVCMD_TYPE_SET_STREAM_SS,
    NAVCMD_TYPE_COUNT,  // 47 rows
    NAVCMD_TYPE_INVALID = 49,
};

// The row of the command, NAVCMD_TYPE_INVALID for a word that matches none
// (and for a null pointer). Looks at the opcode word only.
u32 NavCmdGetCommandType(const tagMVOBJ_NAV_COMMAND* cmd);

// The register a register-form operand names (bit 31: PSR, bits 11-0: its
// number). A read that fails is logged and yields 0.
u32 NavCmdGetRegisterValue(u32 operand);
}

namespace navcmd {

// Fields of the opcode word.
constexpr u32 OperandCount(u32 op) { return op >> 29; }
constexpr u32 Group(u32 op) { return op >> 27 & 3; }
constexpr u32 SubGroup(u32 op) { return op >> 24 & 7; }
constexpr bool DstImmediate(u32 op) { return (op >> 23 & 1) != 0; }
constexpr bool SrcImmediate(u32 op) { return (op >> 22 & 1) != 0; }
constexpr u32 BranchOption(u32 op) { return op >> 16 & 0xF; }
constexpr u32 CompareOption(u32 op) { return op >> 8 & 0xF; }
constexpr u32 SetOption(u32 op) { return op & 0x1F; }

// Fields of a register-form operand.
constexpr bool NamesPsr(u32 operand) { return (operand >> 31) != 0; }
constexpr u32 RegisterNumber(u32 operand) { return operand & 0xFFF; }

// Generic operand values: the word itself when immediate, else the register.
u32 DstValue(const tagMVOBJ_NAV_COMMAND& cmd);
u32 SrcValue(const tagMVOBJ_NAV_COMMAND& cmd);

// The operand rules. Each only answers; the handler logs its own
// "<name>: Invalid operand type!" (InvalidOperand) when one fails.
constexpr bool OneTarget(const tagMVOBJ_NAV_COMMAND& c) {
    return OperandCount(c.opcode) == 1 || OperandCount(c.opcode) == 2;
}
constexpr bool TwoValues(const tagMVOBJ_NAV_COMMAND& c) { return OperandCount(c.opcode) == 2; }
// The first step of the register-target rule: a count of 1 or 2 and a
// destination that is a GPR in register form. The count of exactly 2 is
// checked after the destination has been read.
constexpr bool GprDestination(const tagMVOBJ_NAV_COMMAND& c) {
    return OneTarget(c) && !DstImmediate(c.opcode) && !NamesPsr(c.destination);
}

// The mode of a set-system operand's fields.
enum class FieldMode : u32 { None = 0, Register = 1, Immediate = 2, Invalid = 3 };
FieldMode DstMode(const tagMVOBJ_NAV_COMMAND& c);
FieldMode SrcMode(const tagMVOBJ_NAV_COMMAND& c);

// A set-system field: in immediate mode the operand's bits under
// `immediateMask` (shifted down by `immediateShift`); in register mode the
// whole value of the GPR whose number stands in the bits under
// `registerMask` (shifted down by `registerShift`). False, with nothing
// logged, for modes 0 and 3 and for a failed GPR read (`*gprFailed` says
// which, when given).
struct FieldBits {
    u32 immediateMask, immediateShift, registerMask, registerShift;
};
bool ReadField(FieldMode mode, u32 operand, FieldBits bits, u32* value, bool* gprFailed = nullptr);

// "<name>: Invalid operand type!" and -1; "<name>: Command not allowed!" and -1;
// "<name>: Invalid handle!" and -3.
int InvalidOperand(const char* name);
int InvalidHandle(const char* name);
int NotAllowed(const char* name);

// One playback-control call under the playback-control semaphore.
template <typename Call>
int UnderPlayCtrlSemaphore(Call call);

}  // namespace navcmd

#include "core/bdrom/hdmvmod/navcmd_semaphore.h"
