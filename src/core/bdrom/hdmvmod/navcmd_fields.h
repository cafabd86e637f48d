// How the set-system commands take one flagged field of an operand, with the
// failure lines they share.
#pragma once

#include "core/bdrom/hdmvmod/cmdproc.h"
#include "core/bdrom/hdmvmod/navcmd.h"
#include "util/log.h"

namespace navcmd {

// Bit 31 of an operand: the first field's flag; bits 15 and 14 the next ones
// of the stream commands.
constexpr bool Bit(u32 operand, u32 n) { return (operand >> n & 1) != 0; }

// A field read by its operand's mode: 0 with *value set; -1 after
// "<name>: Failed to get GPR value!" for a failed GPR read or
// "<name>: Invalid operand type!" for modes 0 and 3.
int TakeField(const char* name, FieldMode mode, u32 operand, FieldBits bits, u32* value);

// The start of the commands that take one number from their destination
// (the button commands, the timer, the output mode): the handle and command
// checks, the one-target rule, then the field. 0 with *value set, or the
// failure's result, logged.
int OneTargetField(const char* name, const tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, FieldBits bits,
                   u32* value);

// A flagged stream field read and handed to `change`; a change that playback
// control refuses is logged as "<name>: Failed to change <what>!" and passed
// over. False when the field could not be read.
template <typename Change>
bool ChangeStream(const char* name, FieldMode mode, u32 operand, FieldBits bits, const char* what, Change change) {
    u32 number = 0;
    if (TakeField(name, mode, operand, bits, &number) != 0) return false;
    if (change(number) != 0) AppLog("%s: Failed to change %s!\n", name, what);
    return true;
}

// The layouts the set-system commands share: a number in the low 16 bits
// (button ids, the timer's object and value), in the low 12 (subtitle
// streams) or the low 8 (angle, page, secondary video); a stream number in
// bits 23-16; the whole word. In register mode the GPR is named by bits
// 11-0, or by bits 27-16 for the fields that sit there.
inline constexpr FieldBits kLow16{0xFFFF, 0, 0xFFF, 0};
inline constexpr FieldBits kLow12{0xFFF, 0, 0xFFF, 0};
inline constexpr FieldBits kLow8{0xFF, 0, 0xFFF, 0};
inline constexpr FieldBits kHighStream{0xFF0000, 16, 0xFFF0000, 16};
inline constexpr FieldBits kWholeWord{0xFFFFFFFF, 0, 0xFFF, 0};

}  // namespace navcmd
