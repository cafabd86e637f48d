/*
 * Reads the engine's media header into one music track and then judges that track. The scan passes
 * once over the sub-streams, copies the first audio entry, and marks what it cannot use with
 * kNoAudio or kNoValue instead of stopping. It returns no status, so a caller has to look at the
 * codec itself. The limit check needs only the finished track and restricts AAC and WMA Pro alone.
 */
#include "core/music/music_track_scan.h"

#include <algorithm>

#include "core/stream_video/stream_video_app/media_playability.h"
#include "util/log.h"

namespace {

constexpr _tagPE_ISTREAMCTRL_AUDIO_TYPE kWmaPro = 24;

constexpr bool IsAac(_tagPE_ISTREAMCTRL_AUDIO_TYPE t) { return t >= 18 && t <= 21; }
constexpr bool IsHighRate(i32 code) { return code == 8 || code == 9; }  // 96 and 192 kHz

// A channel or sampling code of the header, logged; one outside the table is "none".
i32 Checked(i32 code, const char* taken, const char* refused) {
    // kNoValue is both the bound and the marker: a negative code, kNoValue itself and anything
    // above it all come back as kNoValue.
    const bool usable = code >= 0 && code < MusicApp::kNoValue;
    AppLog(usable ? taken : refused, "parseStream", static_cast<int>(code));
    return usable ? code : MusicApp::kNoValue;
}

}  // namespace

MusicTrack scanMusicTrack(const _tagPE_ICONFIGURE_MEDIA_STREAM_INFO& header) {
    MusicTrack track;
    bool audioTaken = false;
    // The count comes from the header, so it is capped before it drives the index into subStreams.
    const u32 count = std::min<u32>(header.subStreamCount, PE_MEDIA_MAX_SUB_STREAMS);
    for (u32 i = 0; i < count; ++i) {
        const _tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO& s = header.subStreams[i];
        if (s.kind == PE_MEDIA_SUB_STREAM_VIDEO) {
            AppLog("%s: VIDEO_STREAM FOUND!!!\n", "parseStream");
            continue;
        }
        if (s.kind == PE_MEDIA_SUB_STREAM_SUBTITLE) {
            AppLog("%s: SUBTITLE_STREAM FOUND!!!\n", "parseStream");
            continue;
        }
        if (s.kind != PE_MEDIA_SUB_STREAM_AUDIO) {
            AppLog("%s: UNKNOWN StreamType=%d!!!\n", "parseStream", static_cast<int>(s.kind));
            continue;
        }
        if (audioTaken) {
            AppLog("%s: Multiple Audio Streams FOUND!!!\n", "parseStream");
            continue;
        }
        // Set before the codec is checked: when the first audio sub-stream cannot be played, a
        // later playable one is still passed over.
        audioTaken = true;
        track.streamId = s.streamId;
        track.pesId = s.pesId;
        track.subStreamId = s.subStreamId;
        AppLog("%s: AudioStreamId %d AudioPesId %d AudioSubStreamId %d\n", "parseStream",
               static_cast<int>(track.streamId), static_cast<int>(track.pesId), static_cast<int>(track.subStreamId));
        track.codec = s.audio.audioType;
        if (!mediaNavIsAudioCodecPlayable(track.codec)) {
            AppLog("%s: unsupported audio codec type=%d!\n", "parseStream", static_cast<int>(track.codec));
            track.codec = MusicApp::kNoAudio;
        } else {
            AppLog("%s: AudioCodec=%d\n", "parseStream", static_cast<int>(track.codec));
        }
        track.channels = Checked(s.audio.channels, "%s: AudioChannels=%d\n", "%s: unsupported channel count=%d!\n");
        track.sampleRate =
            Checked(s.audio.samplingFrequency, "%s: AudioSampleRate=%d\n", "%s: unsupported SampleRate =%d!\n");
        track.bitRate = s.audio.audioWordA;
        AppLog("%s: AudiobitRate %dkbps\n", "parseStream", static_cast<int>(track.bitRate));
    }
    return track;
}

MUSIC_STATUS checkMusicTrackLimits(const MusicTrack& track) {
    const bool aac = IsAac(track.codec);
    if (!aac && track.codec != kWmaPro) return MUSIC_STATUS_OK;
    const char* coding = aac ? "AAC" : "WMAPRO";
    // The rate is tested first, so a track that breaks both limits reports the rate: codec 20 with
    // rate code 9 and too many channels gives MUSIC_STATUS_UNSUPPORTED_SAMPLE_RATE.
    if (IsHighRate(track.sampleRate)) {
        AppLog("%s: SampleRate=%d Not supported for %s!\n", "parseStream", static_cast<int>(track.sampleRate), coding);
        return MUSIC_STATUS_UNSUPPORTED_SAMPLE_RATE;
    }
    // A track with an unknown channel count is let through, because kNoValue is a marker and not a
    // count.
    if (track.channels > 6 && track.channels != MusicApp::kNoValue) {
        AppLog("%s: ChannelCnt=%d Not supported for %s!\n", "parseStream", static_cast<int>(track.channels), coding);
        return MUSIC_STATUS_UNSUPPORTED_FILE;
    }
    return MUSIC_STATUS_OK;
}
