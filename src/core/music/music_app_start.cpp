// The start of one music item: the next playlist item, its playback
// information, the network settings, the PCM head probe, the set-up path of
// its kind and the state of a started item.
#include <cstring>

#include "core/music/music_app.h"
#include "core/stream_video/stream_video_app/media_nav_file.h"
#include "core/stream_video/stream_video_app/media_nav_playback_info.h"
#include "dr/readers/data_reader.h"
#include "os/os.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr i32 kNormalSpeed = 1000;
constexpr u32 kLocalStallMs = 2500;
constexpr u32 kNetworkStallFactor = 10;
constexpr i32 kWmaAudioType = 2;
constexpr u32 kProbeBytes = 32;

}  // namespace

MUSIC_STATUS MusicApp::startPlayback(u32 startMs) {
    AppLog("%s: START=%d\n", "startPlayback", static_cast<int>(startMs));
    const int items = playlist ? playlist->numItems() : 0;
    if (items == 0) {
        AppLog("MusicApp::startPlayback playListCnt=%d - Manually add files!\n", items);
        return MUSIC_STATUS_EMPTY_PLAYLIST;
    }
    std::string uri;
    if (playlist->getNextItem(&uri, &mediaType) != 0) {
        AppLog("%s: Finished Playlist\n", "startPlayback");
        return MUSIC_STATUS_END_OF_PLAYLIST;
    }
    if (mediaNavGetPlaybackInfo(uri, cds::OBJECT_MUSIC, playbackInfoSem, playbackInfo, "startPlayback") !=
        MediaNavInfoResult::Ready)
        return MUSIC_STATUS_END_OF_PLAYLIST;
    mediaNavSetHttpFileSize(playbackInfo.fileSize);
    AppLog("%s: getPlaybackInfo fileSize=%d \n", "startPlayback", static_cast<int>(playbackInfo.fileSize));

    const std::string& location = playbackInfo.url;
    if (location.size() >= fileNameSize) {
        AppLog("%s: FileNameLength %d > 1023\n", "startPlayback", static_cast<int>(location.size()));
        if (fileName) OS_MemFree(fileName);
        fileNameSize = static_cast<u32>(location.size() + 1);
        fileName = static_cast<char*>(OS_MemAlloc(fileNameSize));
        if (!fileName) {
            AppLog("%s: OS_MemAlloc of %u bytes FAILED\n", "startPlayback", fileNameSize);
            fileNameSize = 0;
            return MUSIC_STATUS_FAILED;
        }
    }
    std::memcpy(fileName, location.c_str(), location.size() + 1);

    stallLimit = kLocalStallMs;
    mediaNavSetHttpNormalPlay(true);
    mediaNavSetHttpDisableTrickPlay(false);
    mediaNavSetHttpParsingHeader(false);
    httpSource = isHttp(fileName);
    if (httpSource) {
        stallLimit *= kNetworkStallFactor;
        AppLog("%s: audioType=%d\n", "startPlayback", static_cast<int>(playbackInfo.mediaFormat));
        mediaType = playbackInfo.mediaFormat == kWmaAudioType ? STREAMING_MEDIA_WMA : STREAMING_MEDIA_MP3;
        // Each item's own server decides: a navigation may mix servers with
        // and without byte ranges.
        rangeSupport = playbackInfo.rangeSupport ? 1 : 0;
        AppLog("..........................%s: rangeSupport=%d\n", "startPlayback", rangeSupport);
        (void)mediaNavCreateHttpCache(peHandle, false);
        probePcmHead();
    }

    MUSIC_STATUS status = MUSIC_STATUS_FAILED;
    if (mediaType == STREAMING_MEDIA_MP3) {
        status = playMpegAudio(startMs);
    } else if (mediaType == STREAMING_MEDIA_WMA) {
        AppLog("%s:%d File Type is WMA!!!\n", "startPlayback", __LINE__);
        status = playWMA(startMs);
    } else {
        AppLog("%s: unknown media type %d\n", "startPlayback", static_cast<int>(mediaType));
    }

    if (status != MUSIC_STATUS_OK) {
        stopPlayback();
    } else if (currPlaySpeed != kNormalSpeed && PEiStreamCtrlResume(peHandle) != 0) {
        // Reported as a failure, so the item must not be left playing.
        AppLog("%s: PEiStreamCtrlResume FAILED\n", "startPlayback");
        stopPlayback();
        status = MUSIC_STATUS_FAILED;
    }
    if (status == MUSIC_STATUS_OK) {
        currPlaySpeed = kNormalSpeed;
        playing = true;
        currTime = static_cast<i32>(startMs);
        clockMode = 2;
    }
    (void)unmuteAudio();
    AppLog("%s: END Status=%d\n", "startPlayback", static_cast<int>(status));
    return status;
}

// A server's "audio/L16" item may still be a WAVE file: its own header then
// goes through the reader's parser instead of the raw-PCM header.
void MusicApp::probePcmHead() {
    int handle = 0;
    if (!playbackInfo.isPcm || rangeSupport != 1 || mediaNavOpen(fileName, &handle) != 0) return;
    char head[64] = {};
    unsigned got = 0;
    (void)mediaNavRead(handle, kProbeBytes, head, &got);
    if (got > 0) {
        head[5] = '\0';
        AppLog("..........................%s: >%s<\n", "startPlayback", head);
        if (std::memcmp(head, "RIFF", 4) == 0) {
            AppLog("%s: Wave File!!!\n", "startPlayback");
            playbackInfo.isPcm = false;
        } else {
            AppLog("%s: PCM File (size=%llu)!!!\n", "startPlayback",
                   static_cast<unsigned long long>(playbackInfo.fileSize));
            long long measured = 0;
            if (playbackInfo.fileSize == 0 && mediaNavSize(handle, &measured) == 0) {
                AppLog("%s: PCM File (size=%llu)!!!\n", "startPlayback", static_cast<unsigned long long>(measured));
                if (measured > 0) playbackInfo.fileSize = measured;
            }
        }
    }
    (void)mediaNavClose(handle);
}
