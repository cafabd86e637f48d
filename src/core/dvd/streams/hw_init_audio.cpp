#include "core/dvd/streams/hw_init_audio.h"

#include <algorithm>
#include <array>

namespace {

constexpr u32 kNoSubStream = 0xFF;
constexpr u32 kOtherAudioFormat = 14;

struct AudioCoding {
    u8 coding;
    u32 streamId;
    u32 subStreamId;
    bool numberInSubStream;  // private stream 1 carries the number in its sub-stream id
    _tagPE_ISTREAMCTRL_AUDIO_TYPE type;
    u32 format;  // as reported to the host
};

constexpr std::array kAudioCodings{
    AudioCoding{AUDIO_CODING_AC3, 0xBD, 0x80, true, 5, 0},
    AudioCoding{AUDIO_CODING_MPEG1, 0xC0, kNoSubStream, false, 0, 1},
    AudioCoding{AUDIO_CODING_MPEG2_EXT, 0xD0, kNoSubStream, false, 1, 1},
    AudioCoding{AUDIO_CODING_LPCM, 0xBD, 0xA0, true, 2, 2},
    AudioCoding{AUDIO_CODING_DTS, 0xBD, 0x88, true, 8, 3},
};

const AudioCoding* Find(u8 coding) {
    const auto row = std::ranges::find(kAudioCodings, coding, &AudioCoding::coding);
    return row == kAudioCodings.end() ? nullptr : &*row;
}

}  // namespace

bool AudioDemuxIdsOf(u8 coding, u32 number, AudioDemuxIds& ids) {
    const AudioCoding* row = Find(coding);
    if (!row) return false;
    // A stream number has three bits: more would leave the coding's id range.
    const u32 n = number & 7;
    ids = {row->numberInSubStream ? row->streamId : row->streamId + n,
           row->numberInSubStream ? row->subStreamId + n : row->subStreamId, row->type};
    return true;
}

u32 AudioFormatOf(u8 coding) {
    const AudioCoding* row = Find(coding);
    return row ? row->format : kOtherAudioFormat;
}
