// The audio codings the decoder takes from a DVD program stream: where each
// one's packets are found and how it is reported to the host. Both the VOB
// start and the user's audio change add the stream through this one table.
#pragma once

#include "pe/pe_consumer/pe_types.h"
#include "util/types.h"

// Coding modes of bits 7-5 of an audio stream's first attribute byte.
enum : u8 {
    AUDIO_CODING_AC3 = 0,
    AUDIO_CODING_MPEG1 = 2,
    AUDIO_CODING_MPEG2_EXT = 3,
    AUDIO_CODING_LPCM = 4,
    AUDIO_CODING_DTS = 6,
};

struct AudioDemuxIds {
    u32 streamId;
    u32 subStreamId;
    _tagPE_ISTREAMCTRL_AUDIO_TYPE type;
};

// False for a coding the decoder does not take; `ids` is then left alone.
// `number` is the decoding stream number (0-7) of the PGC's control word.
[[nodiscard]] bool AudioDemuxIdsOf(u8 coding, u32 number, AudioDemuxIds& ids);
// The first parameter of the audio-format status event: 0 AC-3, 1 MPEG, 2
// linear PCM, 3 DTS, 14 any other coding.
u32 AudioFormatOf(u8 coding);
// Bits 7-5 of the first attribute byte.
constexpr u8 AudioCodingOf(const u8* attributes) { return static_cast<u8>(attributes[0] >> 5); }
