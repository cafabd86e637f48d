// The opcode words of the play and set-system commands, for the tests that
// build commands by hand.
#pragma once

#include "util/types.h"

namespace navsys {

// Opcode words, laid out bit by bit: operand count (31-29), group (28-27),
// sub-group (26-24), immediate flags (23, 22), then the option.
constexpr u32 kDstImm = 1u << 23;
constexpr u32 kSrcImm = 1u << 22;
constexpr u32 PlayOpcode(u32 count, u32 branchOption, u32 immediates) {
    return count << 29 | 0u << 27 | 2u << 24 | immediates | branchOption << 16;
}
constexpr u32 SetSystemOpcode(u32 count, u32 setOption, u32 immediates) {
    return count << 29 | 2u << 27 | 1u << 24 | immediates | setOption;
}

// A register-form operand naming GPR n.
constexpr u32 Gpr(u32 n) { return n; }

}  // namespace navsys
