// The BDAV event manager's own handling: the presented position, program
// changes and the reader's clip-read event. Everything here runs on the
// engine's and the reader's callbacks and only posts what changes playback.
#include "core/bdav/playback/bdav_clip.h"
#include "core/bdav/playback/bdav_event.h"
#include "core/bdav/playback/bdav_model_guard.h"
#include "core/bdav/playback/bdav_model_host.h"
#include "core/bdav/playback/bdav_stream.h"
#include "core/bdav/playback/bdav_thumbnail.h"
#include "core/media/media_command.h"
#include "core/media/media_command_steps.h"
#include "core/media/media_log.h"
#include "core/media/media_manager.h"
#include "core/media/media_state.h"
#include "os/os.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"

namespace {

constexpr char kSource[] = "src/core/bdav/playback/bdav_event_manager";
constexpr u64 kPositionAndThumbnails = PE_EVENT_PTS | PE_EVENT_THUMBNAIL_DONE | PE_EVENT_THUMBNAIL_FAILED;
constexpr u64 kIdleEvent = PE_EVENT_BOS_HOLD;
constexpr _tagPE_ISTREAMCTRL_INPUT kMainInput = 0;
constexpr _tagPE_ISTREAMCTRL_INPUT kAuxiliaryInput = 1;
// Position events in a row at one stamp after which the position counts as
// stalled.
constexpr unsigned int kStallCount = 16;

// Null comes back either logged, when the host or its clip manager is missing, or as the clip
// manager's own answer. The path belongs to the clip model, so callbacks hold BDAVModelSharedLock
// for as long as they use it or a clip from it.
BDAVPrimaryClipPath* PrimaryPath() {
    BDAVModelHost* host = BDAVModelHost::Instance();
    BDAVClipManager* clips = host != nullptr ? host->GetClipManager() : nullptr;
    if (clips == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get clip manager");
        return nullptr;
    }
    return clips->GetPrimaryClipPath();
}

// Both ends count as inside. A point that is the end of one clip and the begin of another
// therefore fits both, and the search order in PresentedClip decides.
bool Holds(BDAVClip* clip, unsigned int point) { return clip->GetBegin() <= point && point <= clip->GetEnd(); }

}  // namespace

// Takes a media time, not a clip point. The clip is borrowed from the primary path, so a caller on
// an engine or reader callback keeps the shared guard until it has finished with it. Without a
// path the failure is logged here too, after PrimaryPath's own message.
BDAVClip* BDAVEventManager::PlayingClip(unsigned int mediaTime) {
    BDAVPrimaryClipPath* path = PrimaryPath();
    BDAVClip* clip = path != nullptr ? path->GetClipAtTime(mediaTime) : nullptr;
    if (clip == nullptr) MediaLog(kSource, __LINE__, "Failed to get clip interface");
    return clip;
}

BDAVEventManager::BDAVEventManager(AuxiliaryAudioFlagSource auxiliaryAudioFlag)
    : auxiliaryAudioFlag_(std::move(auxiliaryAudioFlag)) {}

// The added bits are the ones NotifyPEEvent answers before it looks for a clip and input; a new
// event handled there needs its bit here as well.
u64 BDAVEventManager::GetPEEvents() { return kMediaEvents | kPositionAndThumbnails; }

// An unset source and a source that answers null read the same, so callers have one null test to
// make.
BDAVAuxiliaryAudioFlag* BDAVEventManager::GetAuxiliaryAudioFlag() {
    BDAVAuxiliaryAudioFlag* flag = auxiliaryAudioFlag_ ? auxiliaryAudioFlag_() : nullptr;
    if (flag == nullptr) MediaLog(kSource, __LINE__, "Failed to get state manager");
    return flag;
}

// Clearing the PID makes the next UpdateProgramSequenceInfo adopt the program it finds and return,
// so a new playlist's first position is not taken for a change from the last one's program.
void BDAVEventManager::ResetPositionTracking() {
    recordedPID_ = kBDAVNoStamp;
    recordedStamp_ = kBDAVNoStamp;
    sameStampCount_ = 0;
}

void BDAVEventManager::Restart(unsigned int mediaTime) {
    MediaManager* manager = MediaManager::Instance();
    MediaCommand* restart = manager->GetCommand(ZEBU_COMMAND_GOTO_TIME, mediaTime);
    if (restart == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get command");
        return;
    }
    // This reference keeps the command alive across the send and the failure log; it is dropped on
    // both outcomes, so nothing here may touch the command afterwards.
    restart->AddReference();
    if (Messenger* messenger = manager->GetMessenger(); messenger == nullptr || messenger->SendMsg(restart, false) != 0)
        MediaLog(kSource, __LINE__, "Failed to send command to messenger");
    restart->DropReference();
}

u32 BDAVEventManager::NotifyPEEvent(u64 event, void* data) {
    // Position and thumbnail events are sorted out first because their data is not the clip and
    // input record that ReadRecord expects.
    if (event == PE_EVENT_PTS) return UpdatePosition(data);
    if (event == PE_EVENT_THUMBNAIL_DONE || event == PE_EVENT_THUMBNAIL_FAILED)
        return bdavNotifyThumbnailEvent(event, data);
    if (event != PE_EVENT_DECODE_DONE && event != PE_EVENT_PRES_START && event != kIdleEvent)
        return MediaEventManager::NotifyPEEvent(event, data);
    MediaClip* clip = nullptr;
    _tagPE_ISTREAMCTRL_INPUT input = 0;
    if (!ReadRecord(event, data, clip, input)) return 0;
    switch (event) {
        case PE_EVENT_DECODE_DONE:
            return NotifyOnce(new BDAVEventDecodeDone(clip, input));
        case PE_EVENT_PRES_START:
            // The auxiliary audio's presentation moves neither clip nor time.
            return input == kMainInput ? MediaEventManager::NotifyPEEvent(event, data) : 0;
        // Only the idle event can arrive here, since the test above let just three events through.
        // BDAVEventIDLE and BDAVEventDecodeDone tell the inputs apart in their own Notify, so both
        // inputs are passed on alike.
        default:
            return NotifyOnce(new BDAVEventIDLE(clip, input));
    }
}

BDAVClip* BDAVEventManager::PresentedClip(void* context, unsigned int point) {
    BDAVPrimaryClipPath* path = PrimaryPath();
    if (path == nullptr) return nullptr;
    const unsigned int count = path->GetNumberOfClips();
    // The context is only compared: a record of a playlist already unloaded
    // names a clip that is gone.
    for (unsigned int i = 0; context != nullptr && i < count; ++i)
        if (static_cast<MediaClip*>(path->GetClip(i)) == static_cast<MediaClip*>(context)) return path->GetClip(i);
    // With no context match the point decides, starting at the current clip and wrapping round.
    // With 5 clips and clip 3 current, the order is 3, 4, 0, 1, 2. Without a state manager the
    // search starts at clip 0.
    MediaStateManager* state = MediaManager::Instance()->GetStateManager();
    const unsigned int current = state != nullptr ? state->GetCurrentClip() : 0;
    if (BDAVClip* clip = path->GetClip(current); clip != nullptr && Holds(clip, point)) return clip;
    // Clip points of joined clips may overlap: the clips after the current
    // one are the likelier.
    for (unsigned int step = 1; step < count; ++step)
        if (BDAVClip* clip = path->GetClip((current + step) % count); clip != nullptr && Holds(clip, point))
            return clip;
    return nullptr;
}

u32 BDAVEventManager::UpdatePosition(const void* data) {
    if (data == nullptr) {
        MediaLog(kSource, __LINE__, "NULL event data");
        return 0;
    }
    const auto* record = static_cast<const tagPE_ISTREAMCTRL_PTS_RECORD*>(data);
    if (record->secondaryPip != 0) return 0;
    const unsigned int first = record->pts;
    const unsigned int second = record->pts2;
    // The first stamp wins and the second stands in for it. With first 0xFFFFFFFF and second 90000
    // the location moves to 90000, but the program check below is left out because it needs the
    // first stamp.
    const unsigned int point = first != kBDAVNoStamp ? first : second;
    if (point == kBDAVNoStamp) return 0;

    // Held to the end, because the clip found below is read and UpdateLocation works from the same
    // model. UpdateProgramSequenceInfo takes the guard shared again, which its reader preference
    // allows.
    BDAVModelSharedLock hold;
    if (!hold.held()) return 0;
    MediaStateManager* state = media_steps::StateManager({kSource, __LINE__});
    if (state == nullptr) return 0;
    // A seamless join raises no presentation start: the record's clip (or
    // the clip holding the point) tells that the next clip is presenting.
    BDAVClip* clip = PresentedClip(record->context, point);
    state->TakeLock();
    const bool changed = clip != nullptr && clip->index != state->GetCurrentClip();
    state->GiveLock();
    // The clip index only has a meaning when the flag is 1; the 0 passed for an unchanged clip is
    // a filler, not clip 0.
    UpdateLocation(point, changed ? 1 : 0, changed ? clip->index : 0);
    if (first != kBDAVNoStamp) UpdateProgramSequenceInfo(first, second);
    return 0;
}

void BDAVEventManager::UpdateLocation(unsigned int clipPoint, int clipChanged, unsigned int clip) {
    // The framework's update goes first so that the media time read below is the new one; read
    // earlier, a parked auxiliary clip would be released one position event late.
    MediaEventManager::UpdateLocation(clipPoint, clipChanged, clip);
    MediaStateManager* state = media_steps::StateManager({kSource, __LINE__});
    if (state == nullptr) return;
    const unsigned int time = media_steps::LockedMediaTime(*state);
    MediaEventPE* parked = TakeWaitingForTime(time, kAuxiliaryInput);
    if (parked == nullptr) return;
    (void)parked->Post();  // a failure is logged by the post
    // Taking the event out of its waiting place handed its reference to this method, just as
    // BDAVEventIDLE::Notify drops the one it displaces.
    parked->DropReference();
    // The auxiliary clip is released to play: the main audio is out.
    if (BDAVAuxiliaryAudioFlag* flag = GetAuxiliaryAudioFlag(); flag != nullptr) flag->SetAuxiliaryAudioRunning(1);
}

// Compares the video PID at the first stamp with the recorded one. A different PID restarts
// playback at the first stamp; the same PID at a stamp that no longer moves leads to a look at the
// second stamp, and a restart there if its PID differs.
void BDAVEventManager::UpdateProgramSequenceInfo(unsigned int first, unsigned int second) {
    if (first == kBDAVNoStamp || second == kBDAVNoStamp) return;
    BDAVModelSharedLock hold;
    if (!hold.held()) return;
    MediaStateManager* state = media_steps::StateManager({kSource, __LINE__});
    if (state == nullptr) return;
    BDAVClip* clip = PlayingClip(media_steps::LockedMediaTime(*state));
    if (clip == nullptr) return;
    // GetStreams wants a clip point, so the stamp goes in as it is, while the clip itself was
    // found by media time.
    BDAVStreamsArray* streams = clip->GetStreams(first);
    if (streams == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get streams");
        return;
    }
    unsigned int pid = streams->GetVideoPID(0);
    const unsigned int recorded = recordedPID_;
    if (recorded == kBDAVNoStamp) {
        recordedPID_ = pid;
        return;
    }
    unsigned int point = first;
    if (pid == recorded) {
        if (first != recordedStamp_) {
            sameStampCount_ = 0;
            recordedStamp_ = first;
            return;
        }
        // The first event at a stamp records it, the next 16 raise the count from 0 to 16, and the
        // one after that goes on to the second stamp. Any move of the stamp starts the count
        // again.
        if (sameStampCount_ < kStallCount) {
            ++sameStampCount_;
            return;
        }
        // Stalled: the second stamp may already be in the next program.
        streams = clip->GetStreams(second);
        if (streams == nullptr) {
            MediaLog(kSource, __LINE__, "Failed to get streams");
            return;
        }
        pid = streams->GetVideoPID(0);
        // The count stays at its limit, so each further event at this stamp looks at the second
        // stamp again.
        if (pid == recorded) return;
        point = second;
    } else {
        if (first != recordedStamp_) sameStampCount_ = 0;
        recordedStamp_ = first;
    }
    AppLog("%s:Detect Program Sequence change %X->%X\n", "UpdateProgramSequenceInfo", recorded, pid);
    // Leaving before the PID is recorded keeps the change open, so a later position event can
    // detect it again.
    if (streams->GetVideoStream(0) == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get stream interface");
        return;
    }
    Restart(clip->ClipPointToMediaTime(point));
    // Recorded so that later positions in the new program compare equal and post no further
    // restart.
    recordedPID_ = pid;
}

u32 BDAVEventManager::NotifyDREvent(_tagDR_EVENT_CODE code, void* data) {
    if (code != DR_EVENT_CLIP_READ) return MediaEventManager::NotifyDREvent(code, data);
    if (data == nullptr) {
        MediaLog(kSource, __LINE__, "NULL event data");
        return 0;
    }
    // The reader hands the block over: two words, the first a clip point.
    const unsigned int point = *static_cast<const u32*>(data);
    // The point is copied out before the free, and the free comes before the guard and the
    // lookups, so no early return below can leak the block.
    OS_MemFree(data);
    BDAVModelSharedLock hold;
    if (!hold.held()) return 0;
    MediaStateManager* state = media_steps::StateManager({kSource, __LINE__});
    if (state == nullptr) return 0;
    BDAVClip* clip = PlayingClip(media_steps::LockedMediaTime(*state));
    if (clip == nullptr) return 0;
    BDAVStreamsArray* streams = clip->GetStreams(point);
    if (streams == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get streams");
        return 0;
    }
    if (streams->GetVideoStream(0) == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get stream interface");
        return 0;
    }
    // The event's point counts within the clip, while the go-to-time command takes media time,
    // hence the conversion.
    Restart(clip->ClipPointToMediaTime(point));
    return 0;
}
