// The audio stream of a music item: the engine's media header (or, for raw
// PCM from a server, one built from the playback information), its audio
// track as the track scan (music_track_scan.h) takes it, and the duration
// estimate of an MPEG-audio stream the parser gave none.
#include <algorithm>
#include <limits>

#include "core/music/music_app.h"
#include "core/music/music_track_scan.h"
#include "core/stream_video/stream_video_app/media_playability.h"
#include "dr/readers/data_reader.h"
#include "os/os.h"
#include "pe/pe_consumer/pe_convert.h"
#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"
#include "util/log.h"

namespace {

constexpr const char* kPath = "src/core/music/music_app";
constexpr u32 kHeaderReadBytes = 0xC000;
constexpr u32 kMediaHeaderWaitMsec = 30000;
constexpr u32 kPcmMediaFormat = 12;
constexpr u32 kPcmEndianness = 1;
constexpr u32 kPcmDefaultDurationMs = 300000;
constexpr u32 kMinPcmBits = 8;
constexpr _tagPE_ISTREAMCTRL_AUDIO_TYPE kPcmWav = 23;
constexpr u32 kUnknownDurationMs = 3600000;
constexpr u32 kShortDurationMs = 15000;
constexpr u32 kDurationMarginMs = 5000;

u32 ClampMs(u64 ms) { return static_cast<u32>(std::min<u64>(ms, std::numeric_limits<u32>::max())); }

}  // namespace

MUSIC_STATUS MusicApp::parseStream(_tagZEBU_REPACKAGED_MEDIA_FORMAT hint) {
    audioCodec = kNoAudio;
    audioSampleRate = kNoValue;
    audioChannels = kNoValue;
    audioBitRate = 0;
    audioStreamId = audioPesId = audioSubStreamId = 0;

    if (playbackInfo.isPcm) {
        AppLog("%s:PCM File no parsing!!! \n", "parseStream");
        const i32 bits = playbackInfo.bitsPerSample, rate = playbackInfo.sampleRate, channels = playbackInfo.channels;
        // The duration below divides by each of them.
        if (bits < static_cast<i32>(kMinPcmBits) || rate <= 0 || channels <= 0) {
            AppLog("%s: PCM width=%d rate=%d channels=%d not playable\n", "parseStream", bits, rate, channels);
            return MUSIC_STATUS_UNSUPPORTED_FILE;
        }
        (void)PEiConfigureGetDefaultMediaHeaderAttributes(kPcmMediaFormat, &mediaHeader);
        _tagPE_ICONFIGURE_MEDIA_AUDIO_INFO& a = mediaHeader.subStreams[0].audio;
        a.samplingFrequency = cPEConsumerConversions::bdvd2pe_audio_sampling_frequency(static_cast<u32>(rate));
        a.channels = cPEConsumerConversions::bdvd2pe_audio_number_of_channels(
            static_cast<u8>(std::min<i32>(channels, std::numeric_limits<u8>::max())));
        a.endianness = kPcmEndianness;
        a.bitsPerSample = static_cast<u32>(bits);
        if (playbackInfo.fileSize <= 0) {
            AppLog("%s:PCM File no size - default to 5 minutes \n", "parseStream");
            mediaHeader.duration = kPcmDefaultDurationMs;
        } else {
            const i64 seconds = playbackInfo.fileSize / (bits / 8) / rate / channels;
            mediaHeader.duration = ClampMs(static_cast<u64>(seconds) * 1000);
        }
    } else {
        _tagDR_INFO_PARAMS_REPACKAGED_PES request{fileName, kHeaderReadBytes, hint};
        (void)OS_SemTakeMsec(mediaInfoSem, OS_NO_WAIT);  // a header that came after an earlier wait ran out
        if (DRStreamInfo(drHandle, &request, nullptr) != 0) {
            AppLog("%s: DRStreamInfo Failed!\n", "parseStream");
            return MUSIC_STATUS_FAILED;
        }
        const i32 waitTicks = static_cast<i32>(kMediaHeaderWaitMsec / 1000 * OS_GetTickRate());
        if (OS_SemTakeTrack(mediaInfoSem, waitTicks, kPath, __LINE__) != OS_OK) {
            AppLog("%s: Wait media Info failed!!!\n", "parseStream");
            return MUSIC_STATUS_FAILED;
        }
        if (!mediaNavIsMediaFilePlayable(mediaHeader.mediaFormat, mediaHeader.streamType)) {
            AppLog("%s: parsing Failed!!!\n", "parseStream");
            return MUSIC_STATUS_UNSUPPORTED_FILE;
        }
    }

    AppLog("%s: maxBitrate=%u duration=%u type=%d!!!\n", "parseStream", mediaHeader.maxBitrate,
           mediaHeader.duration, static_cast<int>(mediaHeader.streamType));
    const MusicTrack track = scanMusicTrack(mediaHeader);
    audioStreamId = track.streamId;
    audioPesId = track.pesId;
    audioSubStreamId = track.subStreamId;
    audioCodec = track.codec;
    audioChannels = track.channels;
    audioSampleRate = track.sampleRate;
    audioBitRate = track.bitRate;
    if (audioCodec == kPcmWav) {
        AppLog("%s: trickPlay not supported for AUDIO_TYPE_PCM_WAV\n", "parseStream");
        mediaHeader.randomAccess = 0;
    }
    return checkMusicTrackLimits(track);
}

void MusicApp::estimateDuration() {
    AppLog("%s:%d Parser returned a stream Duration=0!\n", "playMpegAudio", __LINE__);
    if (audioBitRate == 0) return;
    int handle = 0;
    if (readerOpenX(&handle, fileName, loaderHandle) == 0) {
        long long size = -1;
        (void)readerSizeX(handle, &size);
        (void)readerCloseX(handle);
        fileSize = size > 0 ? static_cast<u64>(size) : 0;
        if (fileSize == 0) AppLog("%s: Unable to obtain FileSize for file>%s< !!!\n", "playMpegAudio", fileName);
    }
    // Bits over kbit/s are milliseconds; in 64 bits, so that files of 512 MiB
    // and more neither overflow nor lose their high bits.
    u32 duration = ClampMs(fileSize * 8 / audioBitRate);
    if (duration == 0)
        duration = kUnknownDurationMs;
    else if (duration > kShortDurationMs)
        duration -= kDurationMarginMs;
    mediaHeader.duration = duration;
}
