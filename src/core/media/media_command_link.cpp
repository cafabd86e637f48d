// Jumps: to a media time, to a playmark, and the chapter skips.
#include "core/media/media_clip.h"
#include "core/media/media_command.h"
#include "core/media/media_command_steps.h"
#include "core/media/media_log.h"
#include "core/media/media_manager.h"
#include "core/media/media_playmark.h"
#include "core/media/media_state.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace {

constexpr char kSource[] = "src/core/media/media_command_link";

// The media time of a playmark; -6 (logged) when there is none of the index.
int PlaymarkTime(MediaPlaymarkManager& marks, unsigned int index, unsigned int& mediaTime) {
    MediaPlaymark* mark = marks.GetPlaymark(index);
    if (mark == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get playmark");
        return -6;
    }
    mediaTime = mark->GetMediaTime();
    return 0;
}

}  // namespace

void MediaLinkCommand::operator()() {
    MarkExecuted();
    unsigned int time = 0;
    SetResult(GetLinkMediaTime(time));
    if (GetResult() != 0) {
        MediaLog(kSource, __LINE__, "Failed to get media time to link to");
        return;
    }
    SetResult(StopPlayback());
    if (GetResult() != 0) {
        MediaLog(kSource, __LINE__, "Failed to stop current playback");
        return;
    }
    MediaStateManager* state = media_steps::StateManager({kSource, __LINE__});
    if (state == nullptr || !media_steps::RecordNormalPlay(*state, MEDIA_PLAYBACK_PLAYING, {kSource, __LINE__})) {
        SetResult(-6);
        return;
    }
    (void)PEiStreamCtrlResume(MediaManager::Instance()->GetPE());
    SetResult(StartPlayback(time, 0, 0, 0));
    if (GetResult() != 0) {
        MediaLog(kSource, __LINE__, "Failed to start playback");
        // Playback was stopped above and nothing plays now: say so, rather
        // than leave the state playing.
        (void)media_steps::RecordNormalPlay(*state, MEDIA_PLAYBACK_STOPPED, {kSource, __LINE__});
    }
}

// A time no clip of the playlist holds (at or past its end) is refused here,
// before playback is stopped: the host's jump fails and playback goes on.
int MediaLinkTimeCommand::GetLinkMediaTime(unsigned int& mediaTime) {
    MediaClipManager* clips = MediaManager::Instance()->GetClipManager();
    MediaClipPath* path = clips != nullptr ? clips->GetPrimaryClipPath() : nullptr;
    if (path == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get clip path");
        return -6;
    }
    if (path->GetClipAtTime(mediaTime_) == nullptr) {
        MediaLog(kSource, __LINE__, "Time past the end of the playlist");
        return -6;
    }
    mediaTime = mediaTime_;
    return 0;
}

int MediaLinkMarkCommand::GetLinkMediaTime(unsigned int& mediaTime) {
    MediaPlaymarkManager* marks = media_steps::PlaymarkManager({kSource, __LINE__});
    return marks != nullptr ? PlaymarkTime(*marks, playmark_, mediaTime) : -6;
}

int MediaSkipCommand::GetLinkMediaTime(unsigned int& mediaTime) {
    MediaStateManager* state = media_steps::StateManager({kSource, __LINE__});
    MediaPlaymarkManager* marks = media_steps::PlaymarkManager({kSource, __LINE__});
    if (state == nullptr || marks == nullptr) return -6;
    MediaPlaymark* current = marks->GetPlaymarkAtTime(media_steps::LockedMediaTime(*state));
    if (current == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get playmark");
        return -6;
    }
    const int offset = GetSkipOffset();
    if (current->index == 0 && offset < 0) {
        MediaLog(kSource, __LINE__, "Can't jump past beginning");
        return -6;
    }
    target_ = current->index + static_cast<unsigned int>(offset);
    return PlaymarkTime(*marks, target_, mediaTime);
}
