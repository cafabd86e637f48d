// The start of one playlist item: its playback information, the file source,
// the header pass in which the engine parses the container, the choice of
// tracks, and the play pass.
#include "core/stream_video/stream_video_app/media_nav_file.h"
#include "core/stream_video/stream_video_app/media_nav_playback_info.h"
#include "core/stream_video/stream_video_app/media_playability.h"
#include "core/stream_video/stream_video_app/stream_video_app.h"
#include "dr/readers/data_reader.h"
#include "os/os.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr u32 kHeaderBytes = 49152;
// The engine gets the header within this; a header that never comes fails
// the item instead of holding the task.
constexpr i32 kMediaHeaderWaitMsec = 30000;
constexpr _tagPE_ISTREAMCTRL_STREAM_TYPE kHeaderPassType = PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_PS;
constexpr _tagPE_VIDEO_FRAME_RATE kHeaderPassFrameRate = 4;
constexpr _tagPE_ISTEAMCTRL_GRAPHICS_MODE kMediaSubtitleGraphics = 9;

bool Logged(const char* line) {
    AppLog("%s", line);
    return false;
}

}  // namespace

bool StreamVideoApp::startPlayback() {
    currentPosition_.store(0);
    std::string item;
    if (!playlist_ || playlist_->getNextItem(&item, &mediaType_) != 0) return false;
    cds::PlaybackInfo info;
    if (mediaNavGetPlaybackInfo(item, cds::OBJECT_VIDEO, playbackInfoSemaphore_, info, "startPlayback") !=
        MediaNavInfoResult::Ready)
        return false;
    mediaNavSetHttpFileSize(info.fileSize);
    AppLog("%s: getPlaybackInfo fileSize=%d \n", "startPlayback", static_cast<int>(info.fileSize));
    AppLog("%s: getPlaybackInfo protocol=%s \n", "startPlayback", info.protocol.c_str());
    const bool sameItem = info.url == location_;
    if (!sameItem) location_ = info.url;
    mediaNavSetHttpNormalPlay(true);
    mediaNavSetHttpDisableTrickPlay(false);
    http_ = isHttp(location_.c_str());
    if (!installFileSource(info.rangeSupport)) return false;
    AppLog("StreamVideoApp::curr_uri=>%s<\n", location_.c_str());
    AppLog("%s: videoType=%d\n", "startPlayback", info.mediaFormat);
    if (info.mediaFormat == 3 || info.mediaFormat == 4) {
        AppLog("%s: stop parsing after we run out of cached datai %d\n", "startPlayback", info.mediaFormat);
        mediaNavSetHttpParsingHeader(true);
    } else {
        mediaNavSetHttpParsingHeader(false);
    }
    bool audioPlayable = true;
    if (!parseHeader(sameItem, &audioPlayable)) {
        sendErrorNotification(UNSUPPORTED_STREAM, 0);
        badStream_.store(true);
        mediaNavSetHttpParsingHeader(false);
        return false;
    }
    mediaNavSetHttpParsingHeader(false);
    if (!audioPlayable) sendErrorNotification(AUDIO_NOT_PLAYABLE, 0);
    if (http_) {
        AppLog("%s:: Enable Http Buffer\n", "startPlayback");
        mediaNavSetHttpNormalPlay(true);
    }
    play();
    (void)unmuteAudio();
    return true;
}

bool StreamVideoApp::installFileSource(bool byteSeek) {
    // Each item gets the file functions its own byte-seek flag calls for.
    const MediaNavSourceSet set = mediaNavSourceSetFor(http_, byteSeek);
    if (set == MediaNavSourceSet::Direct)
        AppLog("%s: HttpGetRange Supported!!!!!\n", "startPlayback");
    else
        AppLog("%s: HttpGetRange NOT Supported!!!!!\n", "startPlayback");
    if (fileSource_.Install(loader_, set) != 0) {
        AppLog("%s: DRDIInitialize failed!\n", "startPlayback");
        return false;
    }
    // The cache belongs to HTTP items alone: a local file read through it
    // would get the previous item's bytes, and its graphics memory is what
    // the decoder of a local item allocates.
    if (http_)
        (void)mediaNavCreateHttpCache(engine_, true);
    else
        mediaNavDestroyHttpCache(engine_);
    mediaNavSetHttpInitCache(false);
    return true;
}

bool StreamVideoApp::tearDownHeaderPass() {
    (void)DRDetachStream(reader_, DR_STREAM_0);
    (void)DRStop(reader_);
    (void)DRReset(reader_);
    (void)PEiStreamCtrlReset(engine_);
    return false;
}

bool StreamVideoApp::parseHeader(bool sameItem, bool* audioPlayable) {
    *audioPlayable = true;
    const int keptAudio = tracks_.selectedAudio;
    const int keptSubtitle = tracks_.selectedSubtitle;
    auto reset = [this](const char* line) {
        AppLog("%s", line);
        (void)PEiStreamCtrlReset(engine_);
        return false;
    };
    if (PEiStreamCtrlConfigure(engine_, kHeaderPassType, 1) != 0)
        return Logged("*** StreamVideoApp::parseHeader: PEiStreamCtrlConfigure init failed!");
    if (PEiStreamCtrlAttachInputStream(engine_, data_, 0) != 0)
        return reset("*** StreamVideoApp::parseHeader: PEiStreamCtrlAttachInputStream failed!");
    if (PEiStreamCtrlSetVideoFrameRate(engine_, kHeaderPassFrameRate) != 0)
        return reset("*** StreamVideoApp::parseHeader: PEiStreamCtrlSetVideoFrameRate failed!");
    if (PEiStreamCtrlRun(engine_) != 0) return reset("*** StreamVideoApp::parseHeader: PEiStreamCtrlRun failed!");
    if (DRIdentifyType(reader_, DR_DISK_TYPE_MEDIA_FILE) != 0)
        return reset("*** StreamVideoApp::parseHeader: DRIdentifyType failed!");
    if (DRAttachStream(reader_, data_, DR_STREAM_0) != 0)
        return Logged("*** StreamVideoApp::parseHeader: DRAttachStream failed!");
    if (DRQueueControl(reader_, DR_STREAM_0, DR_QUEUE_ENABLE) != 0) {
        AppLog("*** StreamVideoApp::parseHeader: DRQueueControl failed!");
        return tearDownHeaderPass();
    }
    // A give left from a header that came after an earlier wait ran out.
    (void)OS_SemTakeMsec(mediaHeaderSemaphore_, OS_NO_WAIT);
    _tagDR_INFO_PARAMS_REPACKAGED_PES request{location_.c_str(), kHeaderBytes, 0};
    if (DRStreamInfo(reader_, &request, this) != 0) {
        AppLog("%s(%d): DRStreamInfo failed !\n", "parseHeader", 1596);
        return tearDownHeaderPass();
    }
    if (OS_SemTakeMsec(mediaHeaderSemaphore_, kMediaHeaderWaitMsec) != OS_OK) {
        AppLog("%s(%d): no media header within %d ms\n", "parseHeader", 1607, kMediaHeaderWaitMsec);
        return tearDownHeaderPass();
    }
    {
        std::lock_guard<std::mutex> hold(deliveredLock_);
        mediaHeader_ = delivered_;
    }
    containerFormat_.store(mediaHeader_.mediaFormat);
    if (!mediaNavIsMediaFilePlayable(mediaHeader_.mediaFormat, mediaHeader_.streamType)) {
        AppLog("%s(%d): Playback for this file FAILED!\n", "parseHeader", 1612);
        return tearDownHeaderPass();
    }
    streamType_ = mediaHeader_.streamType;
    subtitleDisplay_ = false;
    // A file found beside the previous item is no subtitle of this one.
    ext_.count = 0;
    tracks_ = scanVideoTracks(mediaHeader_, {http_, preferredAudio_.load(), preferredSubtitle_.load()});
    duration_.store(tracks_.durationMs * 45);
    if (tracks_.audioUnplayable) *audioPlayable = false;
    if (mediaNavGetHttpDisableTrickPlay()) mediaHeader_.trickModes = 1;
    if (!tracks_.videoTaken) {
        AppLog("%s(%d): Playback for this file FAILED (no video found)!\n", "parseHeader", 1808);
        return tearDownHeaderPass();
    }
    if (sameItem) {
        tracks_.selectedAudio = keptAudio < tracks_.audioCount ? keptAudio : 0;
        tracks_.selectedSubtitle = keptSubtitle;
    }
    AppLog("videocodec %d\n", tracks_.videoCodec);
    if (DRStop(reader_) != 0) {
        AppLog("%s(%d): DRStop failed !\n", "parseHeader", 1864);
        return false;
    }
    if (PEiStreamCtrlReset(engine_) != 0) return false;
    const auto codec = tracks_.videoCodec;
    if (codec == 1) {
        if (!http_) (void)PEiStreamCtrlConfigVideoDecoderMemory(engine_, 1, 1);
    } else {
        (void)PEiStreamCtrlConfigVideoDecoderMemory(engine_, 1, codec == 2 || codec == 8 ? 3 : 0);
    }
    if (PEiStreamCtrlConfigure(engine_, streamType_, 1) != 0)
        return Logged("*** StreamVideoApp::parseHeader: PEiStreamCtrlConfigure init failed!");
    if (PEiStreamCtrlAttachInputStream(engine_, data_, 0) != 0)
        return Logged("*** StreamVideoApp::parseHeader: PEiStreamCtrlAttachInputStream 2 failed!");
    if (PEiStreamCtrlStop(engine_, 0) != 0) return Logged("*** StreamVideoApp::parseHeader: PEiStreamCtrlStop failed!");
    if (PEiStreamCtrlSetGraphicsMode(engine_, kMediaSubtitleGraphics) != 0)
        AppLog(" *** StreamVideoApp::parseHeader: PEiStreamCtrlSetGraphicsMode failed");
    fonts_.loadSubtitleFonts(engine_, location_.data(), http_, mediaHeader_);
    return true;
}

_tagDR_PARAMS_REPACKAGED_PES StreamVideoApp::playRequest() {
    (void)PEiConfigureConvertDRMediaHeader(&mediaHeader_, &platformHeader_);
    _tagDR_PARAMS_REPACKAGED_PES request{};
    request.fileName = location_.c_str();
    request.noSeek = mediaHeader_.thresholdFlag;
    request.blockSize = mediaHeader_.platformWordB;
    request.mediaFormat = mediaHeader_.mediaFormat;
    request.navigatorContext = this;
    request.mediaHeader = &platformHeader_;
    return request;
}

void StreamVideoApp::play() {
    if (PEiStreamCtrlSetVideoFrameRate(engine_, tracks_.videoFrameRate) != 0) {
        AppLog("*** StreamVideoApp::play: PEiStreamCtrlSetVideoFrameRate failed!");
        return;
    }
    _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES video{};
    (void)PEiStreamCtrlGetDefaultVideoAttributes(engine_, &video);
    video.timestampMode = static_cast<u32>(tracks_.videoTimestampMode);
    if (videoStreamTypeIsPS(streamType_)) {
        if (PEiStreamCtrlDemuxAddVideoPS(engine_, tracks_.videoStreamId, 0, 0, tracks_.videoCodec, 1, 0, &video) != 0) {
            AppLog("*** StreamVideoApp::play: PEiStreamCtrlDemuxAddVideoPS failed!");
            return;
        }
    } else if (PEiStreamCtrlDemuxAddVideoTS(engine_, tracks_.videoStreamId, 0, tracks_.videoCodec, 1, 0, &video) != 0) {
        AppLog("*** StreamVideoApp::play: PEiStreamCtrlDemuxAddVideoTS failed!");
        return;
    }
    if (tracks_.audioCount > 0 &&
        !addAudio(tracks_.audio[static_cast<std::size_t>(tracks_.selectedAudio)],
                  "*** StreamVideoApp::play: PEiStreamCtrlDemuxAddAudioPS failed!",
                  "*** StreamVideoApp::play: PEiStreamCtrlDemuxAddAudioTS failed!"))
        return;
    if (mediaHeader_.mediaFormat == ZEBU_REPACKAGED_MEDIA_AVI)
        ext_.count = ext_.findDivX_ExtSubtitle(location_.data(), http_);
    if (tracks_.selectedSubtitle != kNoSubtitle) {
        subtitleDisplay_ = true;
        selectSubtitleStream(tracks_.selectedSubtitle, currentPosition_.load());
    }
    if (PEiStreamCtrlPrefill(engine_, 0, 0) != 0) {
        AppLog("*** StreamVideoApp::play: PEiStreamCtrlPrefill failed!");
        return;
    }
    _tagDR_PARAMS_REPACKAGED_PES request = playRequest();
    AppLog("%s: BlockSize suggested=%d used=%d \n", "play", request.blockSize, request.blockSize);
    (void)DRPlay(reader_, &request, this);
    (void)PEiConfigureSetVideoPlaneVisible(engine_, 1, 1);
}
