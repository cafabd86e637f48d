// The commands the application interface builds itself: start a playlist,
// stop, and switch the auxiliary audio.
#include "core/bdav/playback/bdav_clip.h"
#include "core/bdav/playback/bdav_command.h"
#include "core/bdav/playback/bdav_manager.h"
#include "core/media/media_command_steps.h"
#include "core/media/media_log.h"
#include "core/media/media_stream.h"
#include "core/media/media_streams_array.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace {

constexpr char kSource[] = "src/core/bdav/playback/bdav_command_playlist";
constexpr i32 kEngineRunning = 3;

// Stops the engine when it runs; false (logged) when it would not stop.
bool EngineStopped(void* pe) {
    i32 state = 0;
    if (PEiStreamCtrlGetState(pe, &state) != 0 || state != kEngineRunning) return true;
    if (PEiStreamCtrlStop(pe, 0) == 0) return true;
    MediaLog(kSource, __LINE__, "Failed to stop the PE");
    return false;
}

}  // namespace

// Ends unexecuted on a missing manager, or a playlist or engine that will
// not stop, so that a synchronous sender sees the start refused; the
// playlist before then stays loaded.
void BDAVStartPlaylistCommand::operator()() {
    BDAVManager* manager = BDAVManager::Instance();
    BDAVClipManager* clips = manager->GetClipManager();
    BDAVPlaymarkManager* marks = manager->GetPlaymarkManager();
    if (clips == nullptr || marks == nullptr) {
        MediaLog(kSource, __LINE__,
                 clips == nullptr ? "Failed to get clip manager" : "Failed to get playmark manager");
        SetResult(-6);
        return;
    }
    // The playlist before stops while its clips still exist: what the reader
    // and the engine hold of it ends, and the events it left waiting or
    // posted are dropped, before the clips they name are freed.
    if (clips->GetPrimaryClipPath() != nullptr && StopPlayback() != 0) {
        SetResult(-6);
        return;
    }
    if (!EngineStopped(manager->GetPE())) {
        SetResult(-6);
        return;
    }
    clips->Unload();
    marks->Unload();
    clips->Load(playlist_, directory_);
    marks->Load(playlist_);
    BDAVStateManager* state = manager->GetStateManager();
    if (state == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get state manager");
        SetResult(-6);
        return;
    }
    state->SetAudioStream(0);
    state->SetSubtitleStream(0);
    state->SetAuxiliaryAudioRunning(0);
    state->SetSubtitleDisplay(0);
    (void)PEiConfigureHideSubPic(manager->GetPE());
    MediaPlayCommand::operator()();
}

void BDAVStopCommand::operator()() {
    MediaStopCommand::operator()();
    if (PEiStreamCtrlStop(BDAVManager::Instance()->GetPE(), 0) != 0)
        MediaLog(kSource, __LINE__, "Failed to stop the PE");
}

void BDAVSelectAudioSubpathCommand::operator()() {
    MarkExecuted();
    BDAVStateManager* state = BDAVManager::Instance()->GetStateManager();
    if (state == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get state manager");
        SetResult(-6);
        return;
    }
    const unsigned int now = media_steps::LockedMediaTime(*state);
    SetResult(0);
    if (enable_ != 0 && state->GetAuxiliaryAudioEnabled() != 0) {
        const int started = StartAudioSubpath(now);
        if (started == 0) return;
        // The main audio may be out already: it is given back as for a
        // switch off, and the failure stays the result.
        MediaLog(kSource, __LINE__, "Failed to start the audio sub path");
        SetResult(started);
    }
    (void)StopAudioSubpath();
    if (state->GetAuxiliaryAudioRunning() == 0) return;
    state->SetAuxiliaryAudioRunning(0);
    MediaStreamsArray* streams = BDAVManager::Instance()->GetStreamsAtTime(now);
    if (streams == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get streams");
        SetResult(-6);
        return;
    }
    MediaStream* audio = streams->GetAudioStream(state->GetAudioStream());
    if (audio == nullptr) {
        MediaLog(kSource, __LINE__, "Failed to get interface to specified audio stream");
        SetResult(-6);
        return;
    }
    if (audio->Select() != 0) {
        MediaLog(kSource, __LINE__, "Failed to select audio stream");
        SetResult(-6);
    }
}
