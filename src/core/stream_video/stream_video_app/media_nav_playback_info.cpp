#include "core/stream_video/stream_video_app/media_nav_playback_info.h"

#include "os/os.h"
#include "util/log.h"

MediaNavInfoResult mediaNavGetPlaybackInfo(const std::string& uri, cds::ObjectType type, u32 semaphore,
                                           cds::PlaybackInfo& info, const char* who) {
    info = cds::PlaybackInfo{};
    cds::DataReader* const library = cds::cDataReader;
    if (library == nullptr || semaphore == 0) {
        AppLog("%s: sendPlaybackInfoAction Failed! (%s)\n", who, uri.c_str());
        return MediaNavInfoResult::Refused;
    }
    (void)OS_SemTakeMsec(semaphore, OS_NO_WAIT);  // a binary semaphore holds at most one stale give
    if (library->sendPlaybackInfoAction(uri, type, semaphore) == 0) {
        AppLog("%s: sendPlaybackInfoAction Failed! (%s)\n", who, uri.c_str());
        return MediaNavInfoResult::Refused;
    }
    const i32 waitTicks = static_cast<i32>(kMediaNavPlaybackInfoWaitMsec / 1000 * OS_GetTickRate());
    if (OS_SemTakeTrack(semaphore, waitTicks, __FILE__, __LINE__) != OS_OK) {
        AppLog("%s: getPlaybackInfo timed out after %u ms (%s)\n", who, kMediaNavPlaybackInfoWaitMsec,
               uri.c_str());
        return MediaNavInfoResult::TimedOut;
    }
    library->fetchPlaybackInfo(info);
    if (!info.valid) {
        AppLog("%s: getPlaybackInfo Failed! (%s)\n", who, uri.c_str());
        return MediaNavInfoResult::Invalid;
    }
    if (info.fileSize < 0) {
        AppLog("%s: getPlaybackInfo size %lld taken as unknown (%s)\n", who,
               static_cast<long long>(info.fileSize), uri.c_str());
        info.fileSize = 0;
    }
    return MediaNavInfoResult::Ready;
}
