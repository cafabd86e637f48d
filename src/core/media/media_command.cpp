/*
 * Implements the two steps that the playback commands combine. StartPlayback turns a media time
 * into a clip and a point within it, selects the streams there, records the location and hands the
 * clip its range to play. StopPlayback undoes this from the reader onward: reader, engine input,
 * waiting events, queued messages, and then the engine's return from idle. Both return at the
 * first failure that matters, so the steps after it do not run.
 */
#include "core/media/media_command.h"

#include "core/media/media_clip.h"
#include "core/media/media_command_steps.h"
#include "core/media/media_event.h"
#include "core/media/media_log.h"
#include "core/media/media_manager.h"
#include "core/media/media_state.h"
#include "core/media/media_streams_array.h"
#include "dr/dr_base/dr.h"
#include "os/os.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace {

constexpr char kSource[] = "src/core/media/media_command";
constexpr _tagPE_ISTREAMCTRL_INPUT kMainInput = 0;

}  // namespace

int MediaCommand::StartPlayback(unsigned int mediaTime, int preload, int reverse, unsigned char trickLevel) {
    MediaClipManager* clips = MediaManager::Instance()->GetClipManager();
    if (clips == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get clip manager");
        return -6;
    }
    MediaClipPath* path = clips->GetPrimaryClipPath();
    if (path == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get clip path");
        return -6;
    }
    MediaClip* clip = path->GetClipAtTime(mediaTime);
    if (clip == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get clip");
        return -6;
    }
    // A media time runs over the whole playlist while a clip point belongs to one clip, so the
    // streams and the play range below need this conversion first.
    const unsigned int point = clip->MediaTimeToClipPoint(mediaTime);
    MediaStreamsArray* streams = clip->GetStreams(point);
    if (streams == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get streams");
        return -6;
    }
    // The selector's own nonzero result is passed on, not turned into -6. The clip is marked as
    // selected only after success.
    if (const int selected = streams->SelectStreams(); selected != 0) {
        MediaLog(kSource, __LINE__, "Failed to select streams");
        return selected;
    }
    clip->streamsSelected = 1;
    if (preload != 0) {
        if (const int loaded = clips->Preload(mediaTime); loaded != 0) {
            MediaLog(kSource, __LINE__, "Failed to preload streams");
            return loaded;
        }
    }
    // The play's own start is the location until its first position comes:
    // a host reading the time, or a rate change restarting from it, must not
    // get the play before (or the playlist before).
    if (MediaStateManager* state = MediaManager::Instance()->GetStateManager(); state != nullptr) {
        // Clip and point are set under one lock, so a reader that takes the lock cannot pair the
        // new clip with the old point. Without a state manager, playback still starts.
        state->TakeLock();
        state->SetCurrentClip(clip->index);
        state->SetCurrentClipPoint(point);
        state->GiveLock();
    }
    // Both directions pass the lower point first. For a clip from 100 to 900 started at 400,
    // forward plays 400 to 900 and backward plays 100 to 400.
    if (reverse == 0) return clip->Play(point, clip->GetEnd(), 1, reverse, trickLevel);
    return clip->Play(clip->GetBegin(), point, 1, reverse, trickLevel);
}

int MediaCommand::StopPlayback() {
    MediaManager* manager = MediaManager::Instance();
    // The reader stops before the flush, so that it does not go on filling the input being
    // emptied. If it fails, the engine and the queue are left alone.
    if (DRStopStream(manager->GetDR(), DR_STREAM_0) != 0) {
        MediaLog(kSource, __LINE__, "Failed to stop the DR");
        return -6;
    }
    if (PEiStreamCtrlFlush(manager->GetPE(), kMainInput) != 0) {
        MediaLog(kSource, __LINE__, "Failed to flush the PE");
        return -6;
    }
    if (MediaEventManager* events = media_steps::EventManager({kSource, __LINE__}); events != nullptr)
        events->ReleaseWaitingEvents();
    if (Messenger* messenger = manager->GetMessenger(); messenger != nullptr) {
        // A failure here, or a missing messenger, is only logged: the reader and engine have
        // already stopped, and the engine must still be resumed from idle below.
        if (!messenger->DropQueued()) MediaLog(kSource, __LINE__, "Failed to keep the messenger's end");
    } else {
        MediaLog(kSource, __LINE__, "Failed to get messenger interface");
    }
    if (PEiStreamCtrlResumeFromIdle(manager->GetPE(), kMainInput) != 0) {
        MediaLog(kSource, __LINE__, "Failed to resume the PE from idle");
        return -6;
    }
    return 0;
}
