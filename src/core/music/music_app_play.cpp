// The two set-up paths of a music item, one procedure: the probe phase
// (engine for repackaged media, file source, reader, stream information) and
// the play phase (the audio stream, the asynchronous prefill, the reader's
// play). The WMA path differs in its lines, its hint, its sampling checks and
// in leaving the engine configured from the probe.
#include "core/music/music_app.h"
#include "core/stream_video/stream_video_app/media_nav_file.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr u32 kReadBlockBytes = 0xC000;
constexpr _tagPE_ISTREAMCTRL_STREAM_TYPE kProbeStreamType = 10;
constexpr u32 kWmaMediaFormat = 2;
constexpr u32 kAudioRateWord = 0x17700000;
constexpr _tagPE_ISTREAMCTRL_AUDIO_TYPE kNoAudio = 26;
constexpr i32 kNoValue = 11;

// Sampling codes the MPEG-audio path plays: 11.025 to 48 kHz, and 8 kHz.
constexpr bool MpegRateAccepted(i32 code) { return code >= 0 && code < kNoValue && (0x4FFu >> code & 1u); }

// False for a coding the path has no line for (it still plays).
bool LogMpegCodec(_tagPE_ISTREAMCTRL_AUDIO_TYPE codec) {
    const char* name = nullptr;
    switch (codec) {
        case 0: name = "MPEG1"; break;
        case 1: name = "MPEG2"; break;
        case 16: name = "MP3"; break;
        case 18: case 19: name = "AAC"; break;
        case 20: case 21: name = "AAC PLUS"; break;
        case 5: name = "AC3"; break;
        case 8: name = "DTS"; break;
        default: break;
    }
    if (name) AppLog("%s: audioCodec is %s \n", "playMpegAudio", name);
    return name != nullptr;
}

struct PathLines {
    const char* attach;
    const char* run;
    const char* identify;
    const char* attachStream;
    const char* queue;
    const char* addAudio;
    const char* prefill;
};

constexpr PathLines kMpegLines{"%s: PEiStreamCtrlAttachInputStream failed!\n", "%s: PEiStreamCtrlRun failed!\n",
                               "%s: DRIdentifyType failed!\n",    "%s: DRAttachStream failed!\n",
                               "%s: DRQueueControl failed!\n",    "%s: PEiStreamCtrlDemuxAddAudioPS failed!\n",
                               "%s: PEiStreamCtrlPrefill failed!\n"};
constexpr PathLines kWmaLines{"*** MusicApp::playWMA: PEiStreamCtrlAttachInputStream failed!",
                              "*** MusicApp: PEiStreamCtrlRun failed!",
                              "*** MusicApp::playWMA: DRIdentifyType failed!",
                              "*** MusicApp::playWMA: DRAttachStream failed!",
                              "*** MusicApp::playWMA: DRQueueControl failed!",
                              "*** MusicApp::playWMA: PEiStreamCtrlDemuxAddAudioPS failed!",
                              "*** MusicApp::playWMA: PEiStreamCtrlPrefill failed!"};

}  // namespace

MUSIC_STATUS MusicApp::playMpegAudio(u32 startMs) { return playAudio(startMs, false); }

MUSIC_STATUS MusicApp::playWMA(u32 startMs) { return playAudio(startMs, true); }

MUSIC_STATUS MusicApp::playAudio(u32 startMs, bool wma) {
    const char* who = wma ? "playWMA" : "playMpegAudio";
    const PathLines& lines = wma ? kWmaLines : kMpegLines;
    // Every line names the path; those of the form "%s:%d" also the line.
    auto failed = [who](const char* line, MUSIC_STATUS status, int at = __builtin_LINE()) {
        AppLog(line, who, at);
        return status;
    };

    (void)PEiStreamCtrlConfigure(peHandle, kProbeStreamType, 1);
    if (PEiStreamCtrlAttachInputStream(peHandle, stream, 0) != 0) return failed(lines.attach, MUSIC_STATUS_FAILED);
    if (PEiStreamCtrlRun(peHandle) != 0) return failed(lines.run, MUSIC_STATUS_FAILED);
    const MediaNavSourceSet set = mediaNavSourceSetFor(httpSource, rangeSupport != 0);
    if (set == MediaNavSourceSet::Download) AppLog("%s: HttpGetRange NOT Supported!!!!!\n", who);
    if (fileSource_.Install(loaderHandle, set) != 0) return failed("%s: DRDIInitialize failed!\n", MUSIC_STATUS_FAILED);
    if (DRIdentifyType(drHandle, DR_DISK_TYPE_MEDIA_FILE) != 0) return failed(lines.identify, MUSIC_STATUS_FAILED);
    if (DRAttachStream(drHandle, stream, DR_STREAM_0) != 0) return failed(lines.attachStream, MUSIC_STATUS_FAILED);
    if (DRQueueControl(drHandle, DR_STREAM_0, DR_QUEUE_ENABLE) != 0) return failed(lines.queue, MUSIC_STATUS_FAILED);

    if (!wma) AppLog("%s:%d \n", who, __LINE__);
    if (const MUSIC_STATUS parsed = parseStream(wma ? kWmaMediaFormat : 0); parsed != MUSIC_STATUS_OK) {
        if (wma)
            AppLog("*** MusicApp::playWMA: ParseStream failed!");
        else
            AppLog("%s:%d ParseStream failed!\n", who, __LINE__);
        return parsed;
    }

    if (wma && (audioSampleRate == 8 || audioSampleRate == 9)) {
        AppLog("%s:%d Unsupported sampling rate!!!(%d)\n", who, __LINE__, static_cast<int>(audioSampleRate));
        return MUSIC_STATUS_UNSUPPORTED_SAMPLE_RATE;
    }
    if (wma && (audioSampleRate < 0 || audioSampleRate >= kNoValue)) {
        AppLog("%s:%d Unknown sampling - parse ERROR !!!\n", who, __LINE__);
        return MUSIC_STATUS_UNSUPPORTED_FILE;
    }
    if (!wma && !MpegRateAccepted(audioSampleRate)) {
        AppLog("%s:%d Unsupported sampling rate!!!(%d)\n", who, __LINE__, static_cast<int>(audioSampleRate));
        return MUSIC_STATUS_UNSUPPORTED_SAMPLE_RATE;
    }
    if (wma ? (audioCodec < 0 || audioCodec >= kNoAudio) : audioCodec == kNoAudio) {
        AppLog("%s:%d Unsupported audioCodec!!!(%d)\n", who, __LINE__, static_cast<int>(audioCodec));
        return MUSIC_STATUS_UNSUPPORTED_CODEC;
    }
    if (!wma) {
        if (!LogMpegCodec(audioCodec))
            AppLog("%s:%d New audioCodec?(%d)\n", who, __LINE__, static_cast<int>(audioCodec));
        if (mediaHeader.duration == 0) estimateDuration();
    }

    if (DRStop(drHandle) != 0) return failed("%s:%d DRStop Failed!!!\n", MUSIC_STATUS_FAILED);
    if (!wma) {
        if (PEiStreamCtrlReset(peHandle) != 0) return failed("%s:%d PEiStreamCtrlReset Failed!!!\n", MUSIC_STATUS_FAILED);
        if (PEiStreamCtrlConfigure(peHandle, mediaHeader.streamType, 1) != 0)
            return failed("%s:%d PEiStreamCtrlConfigure Failed!!!\n", MUSIC_STATUS_FAILED);
        if (PEiStreamCtrlAttachInputStream(peHandle, stream, 0) != 0)
            return failed("%s: PEiStreamCtrlAttachInputStream failed!\n", MUSIC_STATUS_FAILED);
    }
    if (PEiStreamCtrlStop(peHandle, 0) != 0) return failed("%s:%d PEiStreamCtrlStop Failed!!!\n", MUSIC_STATUS_FAILED);

    const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES attributes{static_cast<u32>(audioSampleRate),
                                                         static_cast<u32>(audioChannels), 0, 0, kAudioRateWord,
                                                         0, 0, 0, 0};
    if (PEiStreamCtrlDemuxAddAudioPS(peHandle, audioPesId, audioSubStreamId, 0, audioCodec, &attributes, wma ? 0 : 1,
                                     0) != 0)
        return failed(lines.addAudio, MUSIC_STATUS_FAILED);
    if (PEiStreamCtrlPrefill(peHandle, 0, 0) != 0) return failed(lines.prefill, MUSIC_STATUS_FAILED);

    _tagDR_PARAMS_REPACKAGED_PES request{};
    request.fileName = fileName;
    request.blockSize = kReadBlockBytes;
    request.startPosition = startMs;
    if (wma) {
        request.mediaFormat = kWmaMediaFormat;
    } else {
        AppLog("%s:%d mediaFormat =%d !!!\n", who, __LINE__, static_cast<int>(mediaHeader.mediaFormat));
        (void)PEiConfigureConvertDRMediaHeader(&mediaHeader, &platformMediaHeader);
        request.mediaFormat = mediaHeader.mediaFormat;
        request.mediaHeader = &platformMediaHeader;
    }
    if (DRPlay(drHandle, &request, nullptr) != 0) return failed("%s:%d DRPlay Failed!!!\n", MUSIC_STATUS_FAILED);
    (void)PEiConfigureSetVideoPlaneVisible(peHandle, 1, 1);
    return MUSIC_STATUS_OK;
}
