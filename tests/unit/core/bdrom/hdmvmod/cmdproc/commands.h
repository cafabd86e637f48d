// Navigation commands encoded by hand for the processor's tests: the opcode
// word's fields put in place bit by bit, so that a program reads as the
// commands it holds.
#pragma once

#include "core/bdrom/movieobjdb/movieobjdb.h"

namespace cmdproc_test {

struct Opcode {
    u32 count = 0;
    u32 group = 0;
    u32 subGroup = 0;
    bool dstImmediate = false;
    bool srcImmediate = false;
    u32 branch = 0;
    u32 compare = 0;
    u32 set = 0;
};

constexpr u32 Word(Opcode o) {
    return o.count << 29 | o.group << 27 | o.subGroup << 24 | u32{o.dstImmediate} << 23 |
           u32{o.srcImmediate} << 22 | o.branch << 16 | o.compare << 8 | o.set;
}

constexpr tagMVOBJ_NAV_COMMAND Cmd(Opcode o, u32 dst = 0, u32 src = 0) { return {Word(o), dst, src}; }

// Group 0: branch.
constexpr tagMVOBJ_NAV_COMMAND Nop() { return Cmd({}); }
constexpr tagMVOBJ_NAV_COMMAND Goto(u32 target) {
    return Cmd({.count = 1, .dstImmediate = true, .branch = 1}, target);
}
constexpr tagMVOBJ_NAV_COMMAND Break() { return Cmd({.branch = 2}); }
// Jump sub-group: 0 JumpObject, 1 JumpTitle, 2 CallObject, 3 CallTitle.
constexpr tagMVOBJ_NAV_COMMAND Jump(u32 option, u32 target) {
    return Cmd({.count = 1, .subGroup = 1, .dstImmediate = true, .branch = option}, target);
}
constexpr tagMVOBJ_NAV_COMMAND Resume() { return Cmd({.subGroup = 1, .branch = 4}); }
constexpr tagMVOBJ_NAV_COMMAND PlayPL(u32 playlist) {
    return Cmd({.count = 1, .subGroup = 2, .dstImmediate = true, .branch = 0}, playlist);
}
constexpr tagMVOBJ_NAV_COMMAND PlayPLatPI(u32 playlist, u32 item) {
    return Cmd({.count = 2, .subGroup = 2, .dstImmediate = true, .srcImmediate = true, .branch = 1}, playlist,
               item);
}
constexpr tagMVOBJ_NAV_COMMAND PlayPLatMK(u32 playlist, u32 mark) {
    return Cmd({.count = 2, .subGroup = 2, .dstImmediate = true, .srcImmediate = true, .branch = 2}, playlist,
               mark);
}
constexpr tagMVOBJ_NAV_COMMAND TerminatePL() { return Cmd({.subGroup = 2, .branch = 3}); }
constexpr tagMVOBJ_NAV_COMMAND LinkPI(u32 item) {
    return Cmd({.count = 1, .subGroup = 2, .dstImmediate = true, .branch = 4}, item);
}

// Group 1: compare a GPR with an immediate (3 NE, 6 LE, 7 LT, ...).
constexpr tagMVOBJ_NAV_COMMAND Compare(u32 option, u32 gpr, u32 value) {
    return Cmd({.count = 2, .group = 1, .srcImmediate = true, .compare = option}, gpr, value);
}
inline constexpr u32 kEQ = 2;
inline constexpr u32 kLT = 7;

// Group 2, sub-group 0: a register command on a GPR with an immediate source.
constexpr tagMVOBJ_NAV_COMMAND SetGpr(u32 option, u32 gpr, u32 value) {
    return Cmd({.count = 2, .group = 2, .srcImmediate = true, .set = option}, gpr, value);
}
constexpr tagMVOBJ_NAV_COMMAND Move(u32 gpr, u32 value) { return SetGpr(1, gpr, value); }
constexpr tagMVOBJ_NAV_COMMAND Add(u32 gpr, u32 value) { return SetGpr(3, gpr, value); }

// Group 2, sub-group 1: set-system with immediate operands.
constexpr tagMVOBJ_NAV_COMMAND SetSystem(u32 option, u32 dst, u32 src) {
    return Cmd(
        {.count = 2, .group = 2, .subGroup = 1, .dstImmediate = true, .srcImmediate = true, .set = option},
        dst, src);
}
// SetStream: the IG flag is bit 31 of the source, the IG stream bits 23-16.
constexpr tagMVOBJ_NAV_COMMAND SetStream(u32 dst, u32 src) { return SetSystem(1, dst, src); }
// SetButtonPage: button flag bit 31 and id bits 15-0 of the destination.
constexpr tagMVOBJ_NAV_COMMAND SetButtonPage(u32 dst, u32 src) { return SetSystem(3, dst, src); }

// Group 3 is no command at all.
constexpr tagMVOBJ_NAV_COMMAND Invalid() { return Cmd({.group = 3}); }

}  // namespace cmdproc_test
