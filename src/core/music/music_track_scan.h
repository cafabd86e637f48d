// The audio track of a music item as the navigator plays it, read from the
// engine's media header: the first audio sub-stream, its coding checked
// against what the product plays, its channel and sampling codes against
// their tables, then the limits of AAC and WMA Pro. A pure function of the
// header, so that any header a file may produce can drive it.
#pragma once

#include "core/music/music_app.h"
#include "pe/pe_consumer/pe_types.h"
#include "util/types.h"

struct MusicTrack {
    u32 streamId = 0;
    u32 pesId = 0;
    u32 subStreamId = 0;
    _tagPE_ISTREAMCTRL_AUDIO_TYPE codec = MusicApp::kNoAudio;  // kNoAudio: none, or one the product does not play
    _tagPE_ISTREAMCTRL_AUDIO_CHANNELS channels = MusicApp::kNoValue;
    _tagPE_ISTREAMCTRL_AUDIO_SAMPLING_FREQUENCY sampleRate = MusicApp::kNoValue;
    u32 bitRate = 0;  // the header's word, kbit/s
};

// Logs what it finds as the navigator's parse does.
MusicTrack scanMusicTrack(const _tagPE_ICONFIGURE_MEDIA_STREAM_INFO& header);

// MUSIC_STATUS_OK, or why a track of AAC or WMA Pro cannot play (a sampling
// rate of 96 or 192 kHz, more than six channels).
MUSIC_STATUS checkMusicTrackLimits(const MusicTrack& track);
