// Subtitle times and the ASCII-in-UTF-16 text routines the readers share.
//
// Times are unsigned 32-bit counts of 45 kHz ticks and wrap. Encoding 1 is
// UTF-16 little-endian, 2 big-endian; any other value selects each routine's
// byte mode. A code unit matches an ASCII pattern character when its high
// byte is 0 and its low byte is the character.
//
// The image is a read-only mapping without a terminator: every routine that
// walks text takes `end`, one past the last byte it may read, and treats the
// end as it treats a zero code unit (or two zero bytes in byte mode). A null
// `end` lets nothing be read.
#pragma once

#include "externalst/Source/ExternalST_api.h"
#include "util/types.h"

extern "C" {

constexpr u32 EXTST_TICKS_PER_SECOND = 45000;
constexpr u32 EXTST_DEFAULT_FRAME_RATE = 23970;  // frames per 1000 s

// Frames per 1000 s for a frame-rate code; 23970 for an unknown one.
u32 convertFrameRate(u32 frameRateCode);

// "hh:mm:ss,mmm" or "hh:mm:ss.cc" (zero-terminated) to ticks; 0 for a
// malformed stamp. Reads no character past the terminator.
u32 ExternalST_DurationTo45Khz(const char* stamp);

// The decimal frame number at the start of `text` (atoi's rules) to ticks,
// in whole seconds: (n * 1000 / frameRate) * 45000, unsigned 32-bit.
u32 FrameTo45khz(const char* text, u32 frameRate);

// 1 when the video time (PEiStreamCtrlGetVidPTS on the handle's PE handle)
// has reached `time` in its low 31 bits; 0 otherwise or when the query fails.
u32 EXTERNALST_TimeReached(tagEXTERNALST_INFO* handle, u32 time);

// First match of `pattern` in `text` (before `end`), or null. A null pattern
// gives `text`.
const u8* ExternalSTSearchStringUTF16(u32 encoding, const u8* text, const char* pattern, const u8* end);
// The same with ASCII letters folded.
const u8* ExternalSTCaseSearchStringUTF16(u32 encoding, const u8* text, const char* pattern, const u8* end);
// Last match that lies wholly inside the first `length` bytes of `text`, or null.
const u8* ExternalSTSearchStringRevUTF16(u32 encoding, const u8* text, u32 length, const char* pattern);
// 0 when `text` begins with `pattern` (all of it before `end`), else -1.
i32 ExternalSTCmpNStringUTF16(u32 encoding, const u8* text, const char* pattern, const u8* end);
i32 ExternalSTCaseCmpNStringUTF16(u32 encoding, const u8* text, const char* pattern, const u8* end);
// Copies the low bytes of `count` code units (bytes in byte mode); writes no
// terminator. 0, or -1 for a null source or destination.
i32 ExternalSTGetBytesFromUTF16(u32 encoding, const u8* source, u8* destination, i32 count);
// destination[count-1-i] = source[i] for the low 8 bits of count.
void CL_EndianXch(const u8* source, u8* destination, u32 count);
// Last occurrence of `pattern` in the zero-terminated `string`, or null; an
// empty pattern gives `string`.
const char* CL_Strrstr(const char* string, const char* pattern);

}  // extern "C"
