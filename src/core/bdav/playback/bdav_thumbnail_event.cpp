#include "core/bdav/playback/bdav_clip.h"
#include "core/bdav/playback/bdav_manager.h"
#include "core/bdav/playback/bdav_thumbnail.h"
#include "core/media/media_log.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "util/log.h"

namespace {

constexpr char kSource[] = "src/core/bdav/playback/bdav_event";
constexpr u32 kNoStateManager = 0x80000001;

}  // namespace

u32 bdavNotifyThumbnailEvent(u64 event, const void* data) {
    if (data == nullptr) {
        MediaLog(kSource, __LINE__, "NULL event data");
        return 0;
    }
    const auto* record = static_cast<const tagPE_CONSUMER_EVENT_THUMBNAIL*>(data);
    auto* answer = new BDAVEventThumbnail(static_cast<MediaClip*>(record->context),
                                          static_cast<_tagPE_ISTREAMCTRL_INPUT>(record->input), event);
    answer->AddReference();
    const u32 result = answer->Notify();
    answer->DropReference();
    return result;
}

// The answer goes to the request whose clip it names, wherever that request
// stands in the queue: the requests before it keep waiting for their own.
u32 BDAVEventThumbnail::Notify() {
    BDAVManager* manager = BDAVManager::Instance();
    BDAVStateManager* state = manager != nullptr ? manager->GetStateManager() : nullptr;
    if (state == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get state manager");
        return kNoStateManager;
    }
    // Only compared with the pending requests: a request already answered
    // names a clip that is gone.
    BDAVThumbnailClip* request = clip_ != nullptr ? state->TakeThumbnail(clip_) : nullptr;
    if (request == nullptr) {
        if (clip_ == nullptr) MediaLog(kSource, __LINE__, "ERROR: context is null");
        AppLog("%s: ***** Dropping Thumbnail complete message ***** \n", "Notify");
        return 0;
    }
    bdavAnswerThumbnail(event_, request->GetKind(), request->GetRequestIndex(), request->GetContext());
    delete request;
    return 0;
}
