// The two information records the BD-ROM reader sends its consumers: the
// pre-clip record before the first data of every clip, and the font list of
// a text-subtitle clip. Each is taken only when the payload holds all of its
// fields; the font list also only when every identifier is a five-digit file
// number, since the text-subtitle decoder turns the identifiers into paths.
#pragma once

#include "cPayload.h"
#include "util/types.h"

enum : u32 {
    kBdromInfoFonts = 1,    // the font list of a text-subtitle clip
    kBdromInfoPreClip = 2,  // the pre-clip record (the reader's timing information)
};

struct tagPE_BDROM_PRECLIP {
    u8 transition;  // transition code
    u8 connection;  // the clip's connection condition; below 2: not seamless
    u32 inTime;     // 45 kHz
    u32 outTime;    // 45 kHz
};

// The record's type; false when the payload holds no type word.
bool PeBdromInfoType(const cPayload* payload, u32& type);
// False when the payload is shorter than the record.
bool PeBdromReadPreClip(const cPayload* payload, tagPE_BDROM_PRECLIP& out);
// The font list as the text-subtitle decoder takes it (the count byte, then
// the identifiers), inside the payload; null when the count runs past the
// payload or an identifier is not five ASCII digits.
const u8* PeBdromFontList(const cPayload* payload);
