// The auxiliary input's idle and decode-done events, and the last main
// clip's decode done, which goes on at the clip's next program sequence
// when one follows.
#include "core/bdav/playback/bdav_clip.h"
#include "core/bdav/playback/bdav_event.h"
#include "core/bdav/playback/bdav_model_guard.h"
#include "core/media/media_command_steps.h"
#include "core/media/media_log.h"
#include "core/media/media_manager.h"
#include "core/media/media_state.h"
#include "core/media/media_stream.h"
#include "core/media/media_streams_array.h"
#include "util/log.h"

namespace {

constexpr char kSource[] = "src/core/bdav/playback/bdav_event_presentation";
constexpr _tagPE_ISTREAMCTRL_INPUT kAuxiliaryInput = 1;
// One second of 45 kHz ticks: a next auxiliary clip beginning within it
// keeps the main audio out.
constexpr unsigned int kAuxiliaryGap = 45000;

// Only the BDAV event manager makes these events.
BDAVEventManager* Events() { return static_cast<BDAVEventManager*>(media_steps::EventManager({kSource, __LINE__})); }

}  // namespace

u32 BDAVEventIDLE::Notify() {
    if (input_ != kAuxiliaryInput) return MediaEventIDLE::Notify();
    BDAVEventManager* events = Events();
    if (events == nullptr) return kMediaEventNotHandedOn;
    BDAVModelSharedLock hold;
    if (!hold.held()) return 0;
    // Parked until the main playback reaches the auxiliary clip's begin.
    const unsigned int due = clip_->ClipPointToMediaTime(clip_->GetBegin());
    if (MediaEventPE* before = events->ExchangeWaitingForTime(this, due, kAuxiliaryInput); before != nullptr) {
        AppLog("%s, %u: Idle event already waiting for its time on input %d: released\n", kSource, __LINE__,
               kAuxiliaryInput);
        before->DropReference();
    }
    return 0;
}

u32 BDAVEventDecodeDone::Notify() {
    if (input_ != kAuxiliaryInput) return MediaEventDecodeDone::Notify();
    BDAVEventManager* events = Events();
    if (events == nullptr) return kMediaEventNotHandedOn;
    BDAVAuxiliaryAudioFlag* flag = events->GetAuxiliaryAudioFlag();
    if (flag == nullptr) return kMediaEventNotHandedOn;
    events->SetReceivedDone(1, input_);
    flag->SetAuxiliaryAudioRunning(0);
    BDAVModelSharedLock hold;
    if (!hold.held()) return 0;
    const unsigned int handBack = clip_->ClipPointToMediaTime(clip_->GetEnd()) + kAuxiliaryGap;
    if (events->GetWaitingForTime(handBack, kAuxiliaryInput) != nullptr) return 0;
    return Post() ? 0 : kMediaEventNotHandedOn;
}

void BDAVEventDecodeDone::operator()() {
    if (!ClipLoaded()) return;
    if (input_ == kAuxiliaryInput) {
        // The auxiliary audio ended with no next clip close behind: the main
        // path's audio comes back.
        MediaStreamsArray* streams =
            MediaManager::Instance()->GetStreamsAtTime(clip_->ClipPointToMediaTime(clip_->GetEnd()));
        if (streams == nullptr) {
            MediaLog(kSource, __LINE__, "Failed to get streams");
            return;
        }
        MediaStateManager* state = media_steps::StateManager({kSource, __LINE__});
        if (state == nullptr) return;
        MediaStream* audio = streams->GetAudioStream(state->GetAudioStream());
        if (audio == nullptr) {
            MediaLog(kSource, __LINE__, "Failed to get stream interface");
            return;
        }
        if (audio->Select() != 0) MediaLog(kSource, __LINE__, "Failed to select stream");
        return;
    }
    if (clip_->reverse != 0) {
        MediaEventDecodeDone::operator()();
        return;
    }
    MediaStateManager* state = media_steps::StateManager({kSource, __LINE__});
    if (state == nullptr) return;
    const unsigned int time = media_steps::LockedMediaTime(*state);
    BDAVClip* clip = BDAVEventManager::PlayingClip(time);
    if (clip == nullptr) return;
    if (clip->IsLastProgramSequence(time) == 1) {
        MediaEventDecodeDone::operator()();
        return;
    }
    // A restart only helps when it moves the playback on: past the present
    // position, past where the clip's last play began (a restart there again
    // presented nothing the first time and would repeat for ever), and not
    // out of the clip.
    const unsigned int next = clip->GetStartTimeOfNextProgramSequence(time);
    if (next <= time || next <= clip->ClipPointToMediaTime(clip->start) || next >= clip->GetMediaEnd()) {
        MediaLog(kSource, __LINE__, "Next program sequence does not move playback on: end of clip");
        MediaEventDecodeDone::operator()();
        return;
    }
    BDAVEventManager::Restart(next);
}
