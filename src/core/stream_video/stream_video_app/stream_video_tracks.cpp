/*
 * Turns the engine's media header into the VideoTracks record the navigator plays from.
 * scanVideoTracks walks the sub-streams once in header order and hands each to TakeVideo,
 * TakeAudio or TakeSubtitle, which fill the record they share. The stream type decides which id
 * names a stream, and the AVI format decides whether languages are kept. The initial audio and
 * subtitle are chosen after the walk, because they are indexes into the finished lists.
 */
#include "core/stream_video/stream_video_app/stream_video_tracks.h"

#include <algorithm>

#include "core/stream_video/stream_video_app/media_playability.h"
#include "util/log.h"

namespace {

// The header's code for a sampling frequency or channel layout it could not name.
constexpr u32 kUnknownAudioCode = 11;

u32 StreamIdOf(const _tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO& s, bool ps) { return ps ? s.pesId : s.streamId; }

void TakeVideo(const _tagPE_ICONFIGURE_MEDIA_STREAM_INFO& header, const _tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO& s,
               bool ps, VideoTracks& t) {
    t.videoCodec = s.video.videoType;
    t.videoStreamId = StreamIdOf(s, ps);
    t.videoTimestampMode = s.video.timestampMode;
    t.videoFrameRate = s.video.frameRateCode;
    AppLog("*** StreamVideoApp::parseHeader: videoCodec=%d PesId=%d tsMode=%d fRate=%d/%d\n", t.videoCodec,
           t.videoStreamId, t.videoTimestampMode, s.video.frameRate, t.videoFrameRate);
    // An unplayable codec leaves videoTaken false, so the next video sub-stream overwrites these
    // fields. If none is playable, they describe the last one tried.
    t.videoTaken = mediaNavIsVideoCodecPlayable(t.videoCodec, header.contentAffiliation);
}

void TakeAudio(const _tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO& s, bool ps, bool avi, VideoTracks& t) {
    // The slot is filled first and counted only if the track proves playable, so the next audio
    // sub-stream reuses a rejected slot. The index stays in range because the scan calls this only
    // while audioCount is below kVideoMaxTracks.
    VideoAudioTrack& a = t.audio[static_cast<std::size_t>(t.audioCount)];
    a = VideoAudioTrack{};
    a.type = s.audio.audioType;
    a.streamId = StreamIdOf(s, ps);
    a.subStreamId = s.subStreamId;
    a.wordA = s.audio.audioWordA;
    a.wordB = s.audio.audioWordB;
    a.flagA = s.audio.audioFlagA ? 1 : 0;
    a.flagB = s.audio.audioFlagB ? 1 : 0;
    a.channels = s.audio.channels;
    a.samplingFrequency = s.audio.samplingFrequency;
    a.language = avi ? s.language : 0;
    if (mediaNavIsAudioCodecPlayable(a.type) && a.samplingFrequency != kUnknownAudioCode &&
        a.channels != kUnknownAudioCode)
        ++t.audioCount;
}

void TakeSubtitle(const _tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO& s, bool ps, bool avi, VideoTracks& t) {
    // Unlike audio, a subtitle is counted at once, with no playability check.
    VideoSubtitleTrack& sub = t.subtitles[static_cast<std::size_t>(t.subtitleCount++)];
    sub.streamIdWord = 0;
    sub.trackId = StreamIdOf(s, ps);
    sub.attributes = s.subtitle;
    sub.language = avi ? s.language : 0;
}

// The first track whose language is `language`, or -1.
template <class Tracks>
int FirstOfLanguage(const Tracks& tracks, int count, ZEBU_MULTI_LANGUAGE language) {
    // Language 0 means none is known or preferred. Without this test it would match the first
    // track that has no language.
    if (language == 0) return -1;
    for (int i = 0; i < count; ++i)
        if (tracks[static_cast<std::size_t>(i)].language == language) return i;
    return -1;
}

}  // namespace

bool videoStreamTypeIsPS(_tagPE_ISTREAMCTRL_STREAM_TYPE type) {
    return type == PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_PS || type == PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_ES;
}

VideoTracks scanVideoTracks(const _tagPE_ICONFIGURE_MEDIA_STREAM_INFO& header, const VideoScanOptions& options) {
    VideoTracks t;
    const bool ps = videoStreamTypeIsPS(header.streamType);
    const bool avi = header.mediaFormat == ZEBU_REPACKAGED_MEDIA_AVI;
    const u32 usable = std::min<u32>(header.subStreamCount, PE_MEDIA_MAX_SUB_STREAMS);
    // A header with no sub-streams skips the loop, so durationMs stays 0 even if the header gives
    // a duration.
    for (u32 i = 0; i < usable; ++i) {
        const _tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO& s = header.subStreams[i];
        if (s.kind == PE_MEDIA_SUB_STREAM_VIDEO && !t.videoTaken)
            TakeVideo(header, s, ps, t);
        else if (s.kind == PE_MEDIA_SUB_STREAM_AUDIO && t.audioCount < kVideoMaxTracks)
            TakeAudio(s, ps, avi, t);
        else if (s.kind == PE_MEDIA_SUB_STREAM_SUBTITLE && t.subtitleCount < kVideoMaxTracks && !options.http)
            TakeSubtitle(s, ps, avi, t);
        // The engine gives one duration for the file; every stream lasts as long.
        t.durationMs = std::max(t.durationMs, header.duration);
    }
    if (t.videoTaken && t.audioCount == 0) {
        const u32 unusable = std::min<u32>(header.unsupportedSubStreamCount, PE_MEDIA_MAX_SUB_STREAMS);
        for (u32 i = 0; i < unusable; ++i)
            if (header.unsupportedSubStreams[i].kind == PE_MEDIA_SUB_STREAM_AUDIO) t.audioUnplayable = true;
    }
    if (avi) {
        // With no match, -1 becomes 0 and the first track is selected. Subtitles differ: no match
        // means kNoSubtitle.
        t.selectedAudio = std::max(0, FirstOfLanguage(t.audio, t.audioCount, options.preferredAudio));
        const int sub = FirstOfLanguage(t.subtitles, t.subtitleCount, options.preferredSubtitle);
        t.selectedSubtitle = sub < 0 ? kNoSubtitle : sub;
    }
    return t;
}
