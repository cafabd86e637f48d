// libFuzzer target: the media navigators' track scans over arbitrary media
// headers. The header is the engine's record of a container the repackager
// parsed, so every count and code in it comes from the file.
//
// Input: [0] bit 0: an HTTP item; [1..4] the preferred audio language,
// [5..8] the preferred subtitle language (little-endian); then the engine's
// media stream-info record; missing bytes are 0, extra bytes are ignored.
//
// Besides running clean under the sanitizers (no count indexes past its
// table): at most eight audio and eight subtitle tracks are kept, the
// initial audio and subtitle are kept tracks (or none), and an HTTP item
// keeps no subtitle track. The music scan takes the first audio record among
// those the count admits, gives only codes of its tables (or "none") and
// refuses a track only for a sampling rate or a channel count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/music/music_track_scan.h"
#include "core/stream_video/stream_video_app/media_playability.h"
#include "core/stream_video/stream_video_app/stream_video_tracks.h"
#include "quiet_log.h"

namespace {

using Info = _tagPE_ICONFIGURE_MEDIA_STREAM_INFO;

void Require(bool holds) {
    if (!holds) std::abort();
}

u32 Le32(const uint8_t* p) { return p[0] | u32{p[1]} << 8 | u32{p[2]} << 16 | u32{p[3]} << 24; }

constexpr size_t kOptionBytes = 9;

void ScanVideo(const Info& header, const VideoScanOptions& options) {
    const VideoTracks t = scanVideoTracks(header, options);
    Require(t.audioCount >= 0 && t.audioCount <= kVideoMaxTracks);
    Require(t.subtitleCount >= 0 && t.subtitleCount <= kVideoMaxTracks);
    Require(t.audioCount == 0 || (t.selectedAudio >= 0 && t.selectedAudio < t.audioCount));
    Require(t.selectedSubtitle == kNoSubtitle || (t.selectedSubtitle >= 0 && t.selectedSubtitle < t.subtitleCount));
    if (options.http) Require(t.subtitleCount == 0);
}

void ScanMusic(const Info& header) {
    const MusicTrack t = scanMusicTrack(header);
    Require(t.channels >= 0 && t.channels <= MusicApp::kNoValue);
    Require(t.sampleRate >= 0 && t.sampleRate <= MusicApp::kNoValue);
    Require(t.codec == MusicApp::kNoAudio || mediaNavIsAudioCodecPlayable(t.codec));
    const u32 count = header.subStreamCount < PE_MEDIA_MAX_SUB_STREAMS ? header.subStreamCount : PE_MEDIA_MAX_SUB_STREAMS;
    u32 first = count;
    for (u32 i = 0; i < count && first == count; ++i)
        if (header.subStreams[i].kind == PE_MEDIA_SUB_STREAM_AUDIO) first = i;
    if (first == count) {
        Require(t.codec == MusicApp::kNoAudio && t.streamId == 0 && t.pesId == 0);
    } else {
        Require(t.streamId == header.subStreams[first].streamId && t.pesId == header.subStreams[first].pesId);
    }
    const MUSIC_STATUS status = checkMusicTrackLimits(t);
    Require(status == MUSIC_STATUS_OK || status == MUSIC_STATUS_UNSUPPORTED_SAMPLE_RATE ||
            status == MUSIC_STATUS_UNSUPPORTED_FILE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    uint8_t options[kOptionBytes] = {};
    std::memcpy(options, data, size < kOptionBytes ? size : kOptionBytes);
    // Static: the record is 8 KiB, and a fresh copy each input costs only the memset.
    static Info header;
    std::memset(&header, 0, sizeof header);
    if (size > kOptionBytes)
        std::memcpy(&header, data + kOptionBytes, size - kOptionBytes < sizeof header ? size - kOptionBytes : sizeof header);
    VideoScanOptions video;
    video.http = (options[0] & 1) != 0;
    video.preferredAudio = Le32(options + 1);
    video.preferredSubtitle = Le32(options + 5);
    ScanVideo(header, video);
    ScanMusic(header);
    return 0;
}
