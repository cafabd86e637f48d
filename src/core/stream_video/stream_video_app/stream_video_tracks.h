// The tracks of a video file as the navigator keeps them: the video track it
// plays and at most eight audio and eight subtitle tracks, read from the
// engine's media header. The scan is a pure function of the header, so that
// it can be driven with any header a file may produce.
#pragma once

#include <array>

#include "pe/pe_consumer/pe_types.h"
#include "util/types.h"

inline constexpr int kVideoMaxTracks = 8;
inline constexpr int kNoSubtitle = 255;

struct VideoAudioTrack {
    _tagPE_ISTREAMCTRL_AUDIO_TYPE type = 0;
    u32 streamId = 0;
    u32 subStreamId = 0;
    ZEBU_MULTI_LANGUAGE language = 0;  // AVI files only
    u32 wordA = 0;
    u32 wordB = 0;
    _tagPE_ISTREAMCTRL_AUDIO_CHANNELS channels = 0;
    _tagPE_ISTREAMCTRL_AUDIO_SAMPLING_FREQUENCY samplingFrequency = 0;
    u8 flagA = 0;
    u8 flagB = 0;
};

struct VideoSubtitleTrack {
    u16 streamIdWord = 0;  // kept 0
    u32 trackId = 0;
    ZEBU_MULTI_LANGUAGE language = 0;  // AVI files only
    _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES attributes{};
};

struct VideoTracks {
    bool videoTaken = false;
    _tagPE_ISTREAMCTRL_VIDEO_TYPE videoCodec = 0;
    _tagPE_VIDEO_FRAME_RATE videoFrameRate = 0;
    _tagPE_ISTREAMCTRL_TIMESTAMP_MODE videoTimestampMode = 0;
    u32 videoStreamId = 0;
    std::array<VideoAudioTrack, kVideoMaxTracks> audio{};
    int audioCount = 0;
    int selectedAudio = 0;
    std::array<VideoSubtitleTrack, kVideoMaxTracks> subtitles{};
    int subtitleCount = 0;
    int selectedSubtitle = kNoSubtitle;
    u32 durationMs = 0;
    // The file has video, no playable audio, and the header listed audio it
    // cannot use.
    bool audioUnplayable = false;
};

struct VideoScanOptions {
    bool http = false;  // subtitle tracks of an HTTP item are not recorded
    ZEBU_MULTI_LANGUAGE preferredAudio = 0;
    ZEBU_MULTI_LANGUAGE preferredSubtitle = 0;
};

// Program-stream types add their streams by PES id, the others by stream number.
bool videoStreamTypeIsPS(_tagPE_ISTREAMCTRL_STREAM_TYPE type);

// Walks the usable sub-streams (counts beyond the record's room are cut to it)
// and, for an AVI file, chooses the initial audio and subtitle by the
// preferred languages.
VideoTracks scanVideoTracks(const _tagPE_ICONFIGURE_MEDIA_STREAM_INFO& header, const VideoScanOptions& options);
