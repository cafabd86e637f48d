#include "core/media/media_state.h"

#include "core/media/media_clip.h"
#include "core/media/media_log.h"
#include "core/media/media_manager.h"
#include "os/os.h"

namespace {
constexpr char kSource[] = "src/core/media/media_state";
}

MediaStateManager::MediaStateManager() {
    lock_ = OS_SemBCreateNamed(0, 1, "MediaStateManager::StateLock");
    if (lock_ == OS_INVALID_HANDLE) lock_ = 0;
    if (lock_ == 0) MediaLog(kSource, __LINE__, "Failed to create sem");
}

MediaStateManager::~MediaStateManager() {
    if (lock_ != 0) OS_SemDelete(lock_);
}

void MediaStateManager::SetPlaybackRate(_tagPE_ISTREAMCTRL_PLAYRATE rate) {
    const std::lock_guard hold(rateGuard_);
    rate_ = rate;
}

_tagPE_ISTREAMCTRL_PLAYRATE MediaStateManager::GetPlaybackRate() {
    const std::lock_guard hold(rateGuard_);
    return rate_;
}

unsigned int MediaStateManager::GetMediaTime() {
    MediaClipManager* clips = MediaManager::Instance()->GetClipManager();
    if (clips == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get clip manager");
        return 0;
    }
    MediaClipPath* path = clips->GetPrimaryClipPath();
    if (path == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get clip path");
        return 0;
    }
    MediaClip* clip = path->GetClip(GetCurrentClip());
    if (clip == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get clip");
        return 0;
    }
    return clip->ClipPointToMediaTime(GetCurrentClipPoint());
}

void MediaStateManager::TakeLock() {
    if (lock_ == 0) {
        MediaLog(kSource, __LINE__, "State lock not initialized");
        return;
    }
    (void)OS_SemTakeTrack(lock_, OS_WAIT_FOREVER, __FILE__, __LINE__);
}

void MediaStateManager::GiveLock() {
    if (lock_ == 0) {
        MediaLog(kSource, __LINE__, "State lock not initialized");
        return;
    }
    (void)OS_SemGive(lock_);
}
