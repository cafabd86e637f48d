// The audio stream of a music item: the engine's media header (or, for raw
// PCM from a server, one built from the playback information), the first
// audio sub-stream taken and checked against the limits of its coding, and
// the duration estimate of an MPEG-audio stream the parser gave none.
#include <algorithm>
#include <limits>

#include "core/music/music_app.h"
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
constexpr _tagPE_ISTREAMCTRL_AUDIO_TYPE kNoAudio = 26;
constexpr _tagPE_ISTREAMCTRL_AUDIO_TYPE kPcmWav = 23;
constexpr _tagPE_ISTREAMCTRL_AUDIO_TYPE kWmaPro = 24;
constexpr i32 kNoValue = 11;
constexpr u32 kUnknownDurationMs = 3600000;
constexpr u32 kShortDurationMs = 15000;
constexpr u32 kDurationMarginMs = 5000;

constexpr bool IsAac(_tagPE_ISTREAMCTRL_AUDIO_TYPE t) { return t >= 18 && t <= 21; }
constexpr bool IsHighRate(i32 code) { return code == 8 || code == 9; }  // 96 and 192 kHz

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
    bool audioTaken = false;
    const u32 count = std::min<u32>(mediaHeader.subStreamCount, PE_MEDIA_MAX_SUB_STREAMS);
    for (u32 i = 0; i < count; ++i) {
        const _tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO& s = mediaHeader.subStreams[i];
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
        audioTaken = true;
        audioStreamId = s.streamId;
        audioPesId = s.pesId;
        audioSubStreamId = s.subStreamId;
        AppLog("%s: AudioStreamId %d AudioPesId %d AudioSubStreamId %d\n", "parseStream",
               static_cast<int>(audioStreamId), static_cast<int>(audioPesId), static_cast<int>(audioSubStreamId));
        audioCodec = s.audio.audioType;
        if (!mediaNavIsAudioCodecPlayable(audioCodec)) {
            AppLog("%s: unsupported audio codec type=%d!\n", "parseStream", static_cast<int>(audioCodec));
            audioCodec = kNoAudio;
        } else {
            AppLog("%s: AudioCodec=%d\n", "parseStream", static_cast<int>(audioCodec));
            if (audioCodec == kPcmWav) {
                AppLog("%s: trickPlay not supported for AUDIO_TYPE_PCM_WAV\n", "parseStream");
                mediaHeader.randomAccess = 0;
            }
        }
        audioChannels = s.audio.channels;
        if (audioChannels >= 0 && audioChannels < kNoValue) {
            AppLog("%s: AudioChannels=%d\n", "parseStream", static_cast<int>(audioChannels));
        } else {
            AppLog("%s: unsupported channel count=%d!\n", "parseStream", static_cast<int>(audioChannels));
            audioChannels = kNoValue;
        }
        audioSampleRate = s.audio.samplingFrequency;
        if (audioSampleRate >= 0 && audioSampleRate < kNoValue) {
            AppLog("%s: AudioSampleRate=%d\n", "parseStream", static_cast<int>(audioSampleRate));
        } else {
            AppLog("%s: unsupported SampleRate =%d!\n", "parseStream", static_cast<int>(audioSampleRate));
            audioSampleRate = kNoValue;
        }
        audioBitRate = s.audio.audioWordA;
        AppLog("%s: AudiobitRate %dkbps\n", "parseStream", static_cast<int>(audioBitRate));
    }

    const bool aac = IsAac(audioCodec);
    if (aac || audioCodec == kWmaPro) {
        const char* coding = aac ? "AAC" : "WMAPRO";
        if (IsHighRate(audioSampleRate)) {
            AppLog("%s: SampleRate=%d Not supported for %s!\n", "parseStream", static_cast<int>(audioSampleRate),
                   coding);
            return MUSIC_STATUS_UNSUPPORTED_SAMPLE_RATE;
        }
        if (audioChannels > 6 && audioChannels != kNoValue) {
            AppLog("%s: ChannelCnt=%d Not supported for %s!\n", "parseStream", static_cast<int>(audioChannels),
                   coding);
            return MUSIC_STATUS_UNSUPPORTED_FILE;
        }
    }
    return MUSIC_STATUS_OK;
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
