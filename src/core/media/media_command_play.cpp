// The play and stop commands.
#include "core/media/media_command.h"
#include "core/media/media_command_steps.h"
#include "core/media/media_log.h"
#include "core/media/media_manager.h"
#include "core/media/media_state.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace {

constexpr char kSource[] = "src/core/media/media_command_play";
constexpr u32 kMainVideoPlane = 1;

}  // namespace

// Unlike a jump, this does not call StopPlayback first. It preloads, plays forward without trick
// play, and records the playing state only after the clip has accepted its request.
void MediaPlayCommand::operator()() {
    MarkExecuted();
    SetResult(StartPlayback(mediaTime_, 1, 0, 0));
    if (GetResult() != 0) {
        MediaLog(kSource, __LINE__, "Failed to start playback");
        return;
    }
    MediaStateManager* state = media_steps::StateManager({kSource, __LINE__});
    if (state == nullptr || !media_steps::RecordNormalPlay(*state, MEDIA_PLAYBACK_PLAYING, {kSource, __LINE__})) {
        SetResult(-6);
        return;
    }
    // The engine is resumed and then run. The result of the resume is ignored, so only a failed
    // run turns the command's result into -6.
    void* pe = MediaManager::Instance()->GetPE();
    (void)PEiStreamCtrlResume(pe);
    if (PEiStreamCtrlRun(pe) != 0) {
        MediaLog(kSource, __LINE__, "Failed to start the PE");
        SetResult(-6);
    }
}

// When StopPlayback fails, the command ends with that result, and neither the video plane nor the
// recorded state is changed.
void MediaStopCommand::operator()() {
    MarkExecuted();
    SetResult(StopPlayback());
    if (GetResult() != 0) {
        MediaLog(kSource, __LINE__, "Failed to stop playback");
        return;
    }
    // The plane is hidden only after the flush. Its result is ignored, so a failure to hide it
    // does not make the stop fail.
    void* pe = MediaManager::Instance()->GetPE();
    (void)PEiConfigureSetVideoPlaneVisible(pe, kMainVideoPlane, 0);
    MediaStateManager* state = media_steps::StateManager({kSource, __LINE__});
    if (state == nullptr || !media_steps::RecordNormalPlay(*state, MEDIA_PLAYBACK_STOPPED, {kSource, __LINE__})) {
        SetResult(-6);
        return;
    }
    (void)PEiStreamCtrlResume(pe);
}
