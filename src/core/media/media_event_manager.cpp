/*
 * Takes the callbacks of the disc reader and the engine, turns each engine record that names a
 * clip into an event object and runs its Notify() on the spot. Between callbacks it keeps, for
 * each input, a decode-done flag, an event parked until decode done and an event parked for a
 * media time. These slots are atomics, and a parked event carries a reference that passes to
 * whoever takes it out. UpdateLocation() records the position and posts a jump when playback
 * leaves the repeat range. Callbacks must be detached before the parked events are released.
 */
#include "core/media/media_clip.h"
#include "core/media/media_command.h"
#include "core/media/media_command_steps.h"
#include "core/media/media_event.h"
#include "core/media/media_log.h"
#include "core/media/media_manager.h"
#include "core/media/media_state.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace {

constexpr char kSource[] = "src/core/media/media_event_manager";
constexpr u64 kIdleEvent = PE_EVENT_BOS_HOLD;
constexpr u32 kBackward = 1;

// Guards every index into the four-entry tables: 0 to 3 pass, 4 and up fail, and a negative value
// fails too because it converts to a large unsigned one.
bool ValidInput(u32 input) { return input < kMediaInputs; }

// Leaving the repeat range: the engine is paused and playback jumps back to
// the range's start. Both run on the messenger task, since the pause waits
// for the engine's command task, which the callback must not do.
class MediaRepeatJump : public MessageBase {
public:
    // The message runs later on another task, so it holds the command by a reference from
    // construction to destruction.
    explicit MediaRepeatJump(MediaCommand* jump) : jump_(jump) { jump_->AddReference(); }
    ~MediaRepeatJump() override { jump_->DropReference(); }
    // A failed pause is only logged; the jump runs either way.
    void operator()() override {
        if (PEiStreamCtrlPause(MediaManager::Instance()->GetPE()) != 0)
            MediaLog(kSource, __LINE__, "Failed to pause the PE");
        (*jump_)();
    }

private:
    MediaCommand* jump_;
};

}  // namespace

MediaEventManager::~MediaEventManager() {
    // Detaching comes first, so that no callback can park another event once the slots have been
    // emptied.
    DetachEvents();
    ReleaseWaitingEvents();
}

void MediaEventManager::DetachEvents() {
    if (!attached_) return;
    // Cleared before the detach calls, which makes a second call, such as the destructor's after
    // the owner's, return at once.
    attached_ = false;
    MediaManager* manager = MediaManager::Instance();
    (void)PEDetachEvent(manager->GetPE(), &MediaEventManager::PECallback);
    (void)DRDetachEventHandler(manager->GetDR());
}

void MediaEventManager::RegisterEvents() {
    MediaManager* manager = MediaManager::Instance();
    // Set whether or not the two calls below succeed, so after a partial failure DetachEvents()
    // still detaches both.
    attached_ = true;
    if (DRAttachEventHandler(manager->GetDR(), &MediaEventManager::DRCallback, this) != 0)
        MediaLog(kSource, __LINE__, "Failed to attach DR event callback");
    if (PERegisterForEvents(manager->GetPE(), &MediaEventManager::PECallback, GetPEEvents(), this) != 0)
        MediaLog(kSource, __LINE__, "Failed to register PE events");
}

// The context is the `this` given in RegisterEvents(); the call through it is virtual, so a
// derived manager's handler gets the event.
u32 MediaEventManager::DRCallback(void* context, _tagDR_EVENT_CODE code, void* data) {
    return static_cast<MediaEventManager*>(context)->NotifyDREvent(code, data);
}

u32 MediaEventManager::PECallback(void* context, u64 event, void* data) {
    return static_cast<MediaEventManager*>(context)->NotifyPEEvent(event, data);
}

u64 MediaEventManager::GetPEEvents() { return kMediaEvents; }

// The gate for NotifyPEEvent(). An event added here also needs its case in both switches below:
// without one, ReadRecord() reads it as a stream record and NotifyPEEvent() treats it as idle.
bool MediaEventManager::IsClipEvent(u64 event) {
    return event == PE_EVENT_BEG_OF_STREAM || event == PE_EVENT_END_OF_STREAM || event == PE_EVENT_DECODE_DONE ||
           event == PE_EVENT_PRES_START || event == kIdleEvent;
}

bool MediaEventManager::IsClipOf(MediaClipPath* path, const MediaClip* clip) {
    const unsigned int count = path != nullptr ? path->GetNumberOfClips() : 0;
    for (unsigned int i = 0; i < count; ++i)
        if (path->GetClip(i) == clip) return true;
    return false;
}

// Without a clip manager no clip counts as loaded, and ClipLoaded() then has the posted events
// dropped.
bool MediaEventManager::IsLoadedClip(const MediaClip* clip) {
    MediaClipManager* clips = MediaManager::Instance()->GetClipManager();
    return clips != nullptr && IsClipOf(clips->GetPrimaryClipPath(), clip);
}

u32 MediaEventManager::NotifyDREvent(_tagDR_EVENT_CODE code, void* data) {
    // The reader hands the clip-read record over to the receiver.
    if (code == DR_EVENT_CLIP_READ && data != nullptr) OS_MemFree(data);
    return 0;
}

// The event code alone decides which record type the data is read as, so it must have passed
// IsClipEvent(). `clip` and `input` are written only on success.
bool MediaEventManager::ReadRecord(u64 event, const void* data, MediaClip*& clip, _tagPE_ISTREAMCTRL_INPUT& input) {
    if (data == nullptr) {
        MediaLog(kSource, __LINE__, "NULL event data");
        return false;
    }
    void* context = nullptr;
    u32 word = 0;
    switch (event) {
        case PE_EVENT_BEG_OF_STREAM: {
            const auto* record = static_cast<const tagPE_CONSUMER_EVENT_BOS*>(data);
            context = record->context, word = record->input;
            break;
        }
        case PE_EVENT_DECODE_DONE: {
            const auto* record = static_cast<const tagPE_CONSUMER_EVENT_DECODE_DONE*>(data);
            context = record->context, word = record->input;
            break;
        }
        case PE_EVENT_PRES_START: {
            const auto* record = static_cast<const tagPE_CONSUMER_EVENT_PRES_START*>(data);
            context = record->context, word = record->input;
            break;
        }
        default: {  // end of stream and idle
            const auto* record = static_cast<const tagPE_CONSUMER_EVENT_STREAM*>(data);
            context = record->context, word = record->input;
            break;
        }
    }
    if (context == nullptr || !ValidInput(word)) {
        MediaLog(kSource, __LINE__, "Event without clip or with an invalid input");
        return false;
    }
    clip = static_cast<MediaClip*>(context);
    input = static_cast<_tagPE_ISTREAMCTRL_INPUT>(word);
    return true;
}

u32 MediaEventManager::NotifyOnce(MediaEventPE* event) {
    // Notify() may post or park the event, and another task may then finish with it before
    // Notify() returns; this reference keeps it alive until then.
    event->AddReference();
    const u32 result = event->Notify();
    event->DropReference();
    return result;
}

// Returns 0 both for events that name no clip and for unusable records; otherwise the consumer
// gets what Notify() answers. The clip is not checked against the loaded playlist here, as posted
// events do that on the messenger task.
u32 MediaEventManager::NotifyPEEvent(u64 event, void* data) {
    if (!IsClipEvent(event)) return 0;
    MediaClip* clip = nullptr;
    _tagPE_ISTREAMCTRL_INPUT input = 0;
    if (!ReadRecord(event, data, clip, input)) return 0;
    switch (event) {
        case PE_EVENT_BEG_OF_STREAM:
            return NotifyOnce(new MediaEventBOS(clip, input));
        case PE_EVENT_END_OF_STREAM:
            return NotifyOnce(new MediaEventEOS(clip, input));
        case PE_EVENT_DECODE_DONE:
            return NotifyOnce(new MediaEventDecodeDone(clip, input));
        case PE_EVENT_PRES_START:
            return NotifyOnce(new MediaEventPresStart(clip, input));
        default:
            return NotifyOnce(new MediaEventIDLE(clip, input));
    }
}

// Decode done sets the flag to 1 in its Notify(), and the idle event puts it back to 0 when it
// runs on the messenger task. An invalid input is ignored.
void MediaEventManager::SetReceivedDone(int flag, _tagPE_ISTREAMCTRL_INPUT input) {
    if (ValidInput(input)) receivedDone_[input] = flag;
}

int MediaEventManager::GetReceivedDone(_tagPE_ISTREAMCTRL_INPUT input) {
    return ValidInput(input) ? receivedDone_[input].load() : 0;
}

void MediaEventManager::SetWaitingForDone(MediaEventPE* event, _tagPE_ISTREAMCTRL_INPUT input) {
    if (ValidInput(input)) waitingForDone_[input] = event;
}

MediaEventPE* MediaEventManager::GetWaitingForDone(_tagPE_ISTREAMCTRL_INPUT input) {
    return ValidInput(input) ? waitingForDone_[input].load() : nullptr;
}

void MediaEventManager::ParkUntilDone(MediaEventPE* event, _tagPE_ISTREAMCTRL_INPUT input) {
    if (!ValidInput(input)) return;
    // The table's reference is taken before the event becomes visible in the slot, because another
    // task may take it out and drop that reference at once.
    event->AddReference();
    if (MediaEventPE* before = waitingForDone_[input].exchange(event); before != nullptr) {
        AppLog("%s, %u: Idle event already waiting on input %d: released\n", kSource, __LINE__, input);
        before->DropReference();
    }
}

// Swapping in null gives the event to one taker only, even if the idle event and the decode done
// reach for it together. The taker must drop the reference.
MediaEventPE* MediaEventManager::TakeWaitingForDone(_tagPE_ISTREAMCTRL_INPUT input) {
    return ValidInput(input) ? waitingForDone_[input].exchange(nullptr) : nullptr;
}

void MediaEventManager::SetWaitingForTime(MediaEventPE* event, unsigned int mediaTime,
                                          _tagPE_ISTREAMCTRL_INPUT input) {
    if (!ValidInput(input)) return;
    // The time goes in ahead of the event, so that a reader who finds the new event does not
    // measure it against the time of an earlier one.
    waitTime_[input] = mediaTime;
    waitingForTime_[input] = event;
}

// With an event parked for 5000, a time of 4999 gives null and 5000 gives the event. No reference
// is added for the caller.
MediaEventPE* MediaEventManager::GetWaitingForTime(unsigned int mediaTime, _tagPE_ISTREAMCTRL_INPUT input) {
    if (!ValidInput(input) || mediaTime < waitTime_[input]) return nullptr;
    return waitingForTime_[input].load();
}

// The wait time is read again on each round, so an event parked meanwhile is judged by the time
// then in the table. The weak exchange may also fail with the slot unchanged, which simply costs
// another round.
MediaEventPE* MediaEventManager::TakeWaitingForTime(unsigned int mediaTime, _tagPE_ISTREAMCTRL_INPUT input) {
    if (!ValidInput(input)) return nullptr;
    MediaEventPE* parked = waitingForTime_[input].load();
    // A failed exchange reloads `parked`: a stop took it, or another was parked.
    while (parked != nullptr && mediaTime >= waitTime_[input]) {
        if (waitingForTime_[input].compare_exchange_weak(parked, nullptr)) return parked;
    }
    return nullptr;
}

MediaEventPE* MediaEventManager::ExchangeWaitingForTime(MediaEventPE* event, unsigned int mediaTime,
                                                        _tagPE_ISTREAMCTRL_INPUT input) {
    // Null here means that nothing was parked and no reference was taken.
    if (!ValidInput(input)) return nullptr;
    event->AddReference();
    waitTime_[input] = mediaTime;
    return waitingForTime_[input].exchange(event);
}

// Each slot is emptied by an exchange, so an event that another task takes at the same moment is
// dropped by one side only.
void MediaEventManager::ReleaseWaitingEvents() {
    for (u32 input = 0; input < kMediaInputs; ++input) {
        if (MediaEventPE* event = waitingForDone_[input].exchange(nullptr)) event->DropReference();
        if (MediaEventPE* event = waitingForTime_[input].exchange(nullptr)) event->DropReference();
    }
}

void MediaEventManager::UpdateLocation(unsigned int clipPoint, int clipChanged, unsigned int clip) {
    MediaStateManager* state = media_steps::StateManager({kSource, __LINE__});
    if (state == nullptr) return;
    // Clip, point and repeat settings are handled under one lock, and the time is read after the
    // new position is stored, so that the range test below uses the position just reported.
    state->TakeLock();
    if (clipChanged != 0) state->SetCurrentClip(clip);
    state->SetCurrentClipPoint(clipPoint);
    const unsigned int time = state->GetMediaTime();
    const ZEBU_INFO_REPEAT mode = state->GetRepeatMode();
    if (mode == ZEBU_INFO_REPEAT_OFF || mode == ZEBU_INFO_REPEAT_A) {
        state->GiveLock();
        return;
    }
    const unsigned int start = state->GetRepeatStart();
    const unsigned int end = state->GetRepeatEnd();
    state->GiveLock();

    const bool backward = state->GetPlaybackRate().direction == kBackward;
    // Forward play is tested against the end, backward play against the start. With a range of
    // 10000 to 20000, forward play goes on at 19999 and jumps at 20000; backward play goes on at
    // 10001 and jumps at 10000.
    if (backward ? start < time : time < end) return;

    MediaManager* manager = MediaManager::Instance();
    MediaCommand* jump = manager->GetCommand(ZEBU_COMMAND_GOTO_TIME, start);
    if (jump == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get command");
        return;
    }
    auto* message = new MediaRepeatJump(jump);
    // Held across the send, so the message stays valid until the drop at the end, whether or not
    // the messenger accepted it.
    message->AddReference();
    if (Messenger* messenger = manager->GetMessenger(); messenger == nullptr)
        MediaLog(kSource, __LINE__, "Failed to get messenger interface");
    else if (messenger->SendMsg(message, false) != 0)
        MediaLog(kSource, __LINE__, "Failed to send event to messenger");
    message->DropReference();
}
