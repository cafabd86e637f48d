// UTF-8 text from media files and side files, made safe for a decoder that
// trusts it: DirectFB's string drawing takes as many bytes as a lead byte
// announces, past the count it was given. Every ill-formed sequence becomes
// U+FFFD, one replacement for each maximal ill-formed subpart (so a lead byte
// cut short by the line's end costs one character and the bytes after it are
// read again as fresh starts). Overlong forms, surrogates and values above
// U+10FFFF are ill-formed.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "util/types.h"

inline constexpr u32 kUtf8Replacement = 0xFFFD;

struct Utf8Step {
    u32 codepoint = kUtf8Replacement;  // U+FFFD for an ill-formed sequence
    u32 length = 0;                    // bytes taken: 1 to 4, 0 only for no bytes
    bool valid = false;
};

// The sequence at the start of `bytes`.
Utf8Step Utf8Decode(std::span<const u8> bytes);

// Room that Utf8Repair may need for `length` input bytes: every byte may turn
// into a three-byte U+FFFD.
constexpr std::size_t Utf8RepairedBound(std::size_t length) { return 3 * length; }

// Writes `in` into `out` with every ill-formed sequence replaced; returns the
// bytes written. Stops before a character that does not fit whole, so the
// result is always well-formed.
std::size_t Utf8Repair(std::span<const u8> in, std::span<u8> out);
std::string Utf8Repair(std::span<const u8> in);

// True when `bytes` holds no ill-formed sequence.
bool Utf8Valid(std::span<const u8> bytes);
