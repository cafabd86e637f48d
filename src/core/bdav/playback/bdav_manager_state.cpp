#include "core/bdav/playback/bdav_manager.h"

#include "core/bdav/playback/bdav_thumbnail.h"

// The shutdown's cancel answers the pending requests before the interfaces
// go, but a capture still queued before it drops it with the messenger's
// queue: what is left is answered and destroyed here, while the listener
// still lives.
BDAVStateManager::~BDAVStateManager() {
    while (BDAVThumbnailClip* clip = TakeOldestThumbnail()) {
        bdavAnswerThumbnail(kBDAVThumbnailFailed, clip->GetKind(), clip->GetRequestIndex(), clip->GetContext());
        delete clip;
    }
}

void BDAVStateManager::PushThumbnail(BDAVThumbnailClip* clip) {
    std::lock_guard hold(thumbnailGuard_);
    thumbnails_.push_front(clip);
}

BDAVThumbnailClip* BDAVStateManager::TakeOldestThumbnail() {
    std::lock_guard hold(thumbnailGuard_);
    if (thumbnails_.empty()) return nullptr;
    BDAVThumbnailClip* oldest = thumbnails_.back();
    thumbnails_.pop_back();
    return oldest;
}

BDAVThumbnailClip* BDAVStateManager::TakeThumbnail(const MediaClip* clip) {
    std::lock_guard hold(thumbnailGuard_);
    for (auto at = thumbnails_.begin(); at != thumbnails_.end(); ++at) {
        if (static_cast<const MediaClip*>(*at) != clip) continue;
        BDAVThumbnailClip* found = *at;
        thumbnails_.erase(at);
        return found;
    }
    return nullptr;
}

std::size_t BDAVStateManager::GetThumbnailCount() {
    std::lock_guard hold(thumbnailGuard_);
    return thumbnails_.size();
}
