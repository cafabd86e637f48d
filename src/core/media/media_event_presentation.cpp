// The events of presentation: the engine idle between clips, a clip's
// presentation start, and the decoder done with an input's data.
#include "core/media/media_clip.h"
#include "core/media/media_command.h"
#include "core/media/media_command_steps.h"
#include "core/media/media_event.h"
#include "core/media/media_listener.h"
#include "core/media/media_log.h"
#include "core/media/media_manager.h"
#include "core/media/media_state.h"
#include "core/media/media_streams_array.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace {

constexpr char kSource[] = "src/core/media/media_event_presentation";
constexpr u32 kMainVideoPlane = 1;

// Posts the event the decode done set free, dropping the table's reference.
bool PostReleased(MediaEventPE* released) {
    const bool posted = released->Post();
    released->DropReference();
    return posted;
}

}  // namespace

u32 MediaEventIDLE::Notify() {
    MediaEventManager* events = media_steps::EventManager({kSource, __LINE__});
    if (events == nullptr) return kMediaEventNotHandedOn;
    if (clip_->freshStart == 0 && events->GetReceivedDone(input_) == 0) {
        // A continuation goes idle before the clip before it has been
        // decoded; it waits for that input's decode done.
        events->ParkUntilDone(this, input_);
        // The decode done may have come while this was being parked, and then
        // found nothing to set free: take the event back and go on with it.
        if (events->GetReceivedDone(input_) != 0)
            if (MediaEventPE* back = events->TakeWaitingForDone(input_); back != nullptr && !PostReleased(back))
                return kMediaEventNotHandedOn;
        return 0;
    }
    return Post() ? 0 : kMediaEventNotHandedOn;
}

void MediaEventIDLE::operator()() {
    if (!ClipLoaded()) return;
    MediaEventManager* events = media_steps::EventManager({kSource, __LINE__});
    if (events == nullptr) return;
    events->SetReceivedDone(0, input_);
    void* pe = MediaManager::Instance()->GetPE();
    if (!clip_->IsSeamless() && PEiStreamCtrlFlush(pe, input_) != 0) MediaLog(kSource, __LINE__, "Failed to flush PE");
    if (clip_->streamsSelected == 0) {
        if (MediaStreamsArray* streams = clip_->GetStreams(clip_->GetBegin());
            streams != nullptr && streams->SelectStreams() != 0)
            MediaLog(kSource, __LINE__, "Failed to select streams");
        clip_->streamsSelected = 1;
    }
    if (PEiStreamCtrlResumeFromIdle(pe, input_) != 0) MediaLog(kSource, __LINE__, "Failed to resume PE");
}

u32 MediaEventPresStart::Notify() {
    (void)PEiConfigureSetVideoPlaneVisible(MediaManager::Instance()->GetPE(), kMainVideoPlane, 1);
    MediaEventManager* events = media_steps::EventManager({kSource, __LINE__});
    if (events == nullptr) return kMediaEventNotHandedOn;
    events->UpdateLocation(clip_->reverse != 0 ? clip_->end : clip_->start, 1, clip_->index);
    return 0;
}

u32 MediaEventDecodeDone::Notify() {
    MediaEventManager* events = media_steps::EventManager({kSource, __LINE__});
    if (events == nullptr) return kMediaEventNotHandedOn;
    events->SetReceivedDone(1, input_);
    u32 result = 0;
    if (MediaEventPE* idle = events->TakeWaitingForDone(input_); idle != nullptr && !PostReleased(idle))
        result = kMediaEventNotHandedOn;
    if (clip_->path == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get clip path");
        return result;
    }
    if (IsLastClip() && !Post()) result = kMediaEventNotHandedOn;
    return result;
}

void MediaEventDecodeDone::operator()() {
    if (!ClipLoaded()) return;
    MediaStateManager* state = media_steps::StateManager({kSource, __LINE__});
    if (state == nullptr) return;
    MediaManager* manager = MediaManager::Instance();
    MediaCommand* next = nullptr;
    bool complete = false;
    if (clip_->reverse == 0) {
        state->TakeLock();
        const ZEBU_INFO_REPEAT mode = state->GetRepeatMode();
        const unsigned int start = state->GetRepeatStart();
        state->GiveLock();
        complete = mode == ZEBU_INFO_REPEAT_OFF || mode == ZEBU_INFO_REPEAT_A;
        next = complete ? manager->GetCommand(ZEBU_COMMAND_STOP, 0) : manager->GetCommand(ZEBU_COMMAND_GOTO_TIME, start);
    } else {
        // Backward play reached the playlist's start: forward from there.
        (void)PEiStreamCtrlResume(manager->GetPE());
        next = manager->GetCommand(ZEBU_COMMAND_GOTO_TIME, 0);
    }
    if (next != nullptr) {
        next->AddReference();
        (*next)();
        next->DropReference();
    }
    if (complete)
        if (MediaListener* listener = manager->GetMediaListener(); listener != nullptr) listener->NotifyPlaybackComplete();
}
