// What the stream selection's files share: the title set's streams as the
// loaded program chain offers them, and the register values of SPRM 1 and 2.
#pragma once

#include <optional>

#include "util/types.h"

constexpr u32 kAudioNone = 15;
constexpr u32 kSubpictureNone = 62;
constexpr u32 kSubpictureForcedCaption = 63;
constexpr u32 kSubpictureDisplayOn = 0x40;
constexpr u32 kSubpictureStreamBits = 0x3F;
constexpr u8 kSubpictureDecode = 0x20;     // spu_set_id: decode the stream
constexpr u8 kSubpictureIdDisplay = 0x80;  // start_dvd: the stream is displayed

// The leading run: streams 0, 1, ... before the first one the PGC does not
// offer, all `count` when none is missing, none when stream 0 is missing.
u32 LeadingRun(u32 count, bool (*available)(u32));

template <class Test>
std::optional<u32> FirstStream(u32 count, Test test) {
    for (u32 stream = 0; stream < count; ++stream)
        if (test(stream)) return stream;
    return std::nullopt;
}

// The decoder's numbers from the PGC's control words; 0 for a stream beyond
// the tables.
u32 AudioDecodingNumber(u32 stream);
// Of the byte `which_sp` chooses for the display.
u8 SubpictureDecoderNumber(u32 stream);

// Selects `stream` (of the PGC) for the sub-picture decoder; decoding is
// stopped first when it differs from `old`, so that the new one is added at
// once rather than at the next VOB start.
void DecodeSubpictureStream(u32 stream, u32 old);

// Language codes of the title set's streams (the caller keeps the stream
// below VtsAudioCount / VtsSubpictureCount).
u16 AudioLanguage(u32 stream);
u16 SubpictureLanguage(u32 stream);
