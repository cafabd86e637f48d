// The events of a clip's stream: begin and end of stream, and what every
// event shares.
#include "core/media/media_clip.h"
#include "core/media/media_event.h"
#include "core/media/media_log.h"
#include "core/media/media_manager.h"

namespace {

constexpr char kSource[] = "src/core/media/media_event_stream";

// The begin-of-stream answers to the consumer.
constexpr u32 kHoldInput = 4;         // the clip is not joined seamlessly
constexpr u32 kSendPostClip = 8;      // a continuation of the clip before
constexpr u32 kLastClipEnded = 10;    // end of stream of the last clip

}  // namespace

bool MediaEventPE::Post() {
    Messenger* messenger = MediaManager::Instance()->GetMessenger();
    if (messenger != nullptr && messenger->SendMsg(this, false) == 0) return true;
    MediaLog(kSource, __LINE__, "Failed to send event to messenger");
    return false;
}

bool MediaEventPE::ClipLoaded() const {
    MediaEventManager* events = MediaManager::Instance()->GetEventManager();
    if (events != nullptr && events->IsLoadedClip(clip_)) return true;
    MediaLog(kSource, __LINE__, "Event of a clip no longer loaded: dropped");
    return false;
}

bool MediaEventPE::IsLastClip() const {
    if (clip_->path == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get clip path");
        return true;
    }
    if (clip_->reverse != 0) return clip_->index == 0;
    return clip_->index + 1 >= clip_->path->GetNumberOfClips();
}

u32 MediaEventBOS::Notify() {
    u32 result = clip_->freshStart == 0 ? kSendPostClip : 0;
    if (!clip_->IsSeamless() || clip_->streamsSelected == 0) result += kHoldInput;
    if (IsLastClip()) return result;
    return Post() ? result : kMediaEventNotHandedOn;
}

void MediaEventBOS::operator()() {
    if (!ClipLoaded()) return;
    MediaClipPath* path = clip_->path;
    if (path == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get clip path");
        return;
    }
    MediaClip* next = nullptr;
    if (clip_->reverse == 0)
        next = path->GetClip(clip_->index + 1);
    else if (clip_->index != 0)
        next = path->GetClip(clip_->index - 1);
    if (next == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get clip interface");
        return;
    }
    if (next->Play(next->GetBegin(), next->GetEnd(), 0, clip_->reverse, clip_->trickLevel) != 0)
        MediaLog(kSource, __LINE__, "Failed to play clip");
    // A seamless clip joins with the streams of the clip before it; any other
    // has its own selected at its idle event.
    next->streamsSelected = next->IsSeamless() ? 1 : 0;
}

u32 MediaEventEOS::Notify() { return IsLastClip() ? kLastClipEnded : 0; }
