// The one jump inside the loaded playlist: the reader's main stream and the
// decoders are cut short, the repeat state is judged against the target, the
// abort is posted so that the events of what was playing are dropped, and
// the target item is started as the new head of the main ring.
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/scenario/pbc_pbscenario.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol_marks.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "dr/dr_base/dr.h"
#include "util/log.h"

namespace {

constexpr u32 kNormalRate = 1000;
constexpr u8 kEveryMark = 3;
constexpr u8 kVideoBBTrickPlay = 0x2;  // the base view shown to both eyes for trick play
constexpr u8 kFromSubPath = 2;

// A dependent view read from a sub path has a decoder input of its own to flush.
void FlushDependentView(tagPBC_HANDLE* handle, u32 playItem) {
    if (!PbcPLCtrlDoPlaySSVideo(handle->sourceVideoFormat)) return;
    tagSTN_TABLE_SS_db* ss = nullptr;
    if (MPLSGetStnTableSS(&ss) != 0 || !ss) {
        AppLog("%s: Could not obtain STN table SS, and playback is set to 3D!\n", "pbcpbscenarioLink");
        return;
    }
    if (playItem >= ss->number_of_entries || !ss->entry) return;
    const tagSS_VIDEO_ENTRY_db* view = ss->entry[playItem].dependent_view_video;
    if (view && view->stream_entry.stream_type == kFromSubPath)
        (void)PEiStreamCtrlFlush(handle->peHandle, PBC_DR_STREAM_SUBPATH);
}

// A jump plays at normal speed: trick-play presentation and paused streams end.
int BackToNormalSpeed(tagPBC_HANDLE* handle, u16 playItem, u32 time) {
    if (PlayCtrlGetOutputMode() != 0 && (handle->videoBBFlags & kVideoBBTrickPlay)) {
        if (PbcPLCtrlSelectVideo(handle, playItem, 0) != 0) {
            AppLog("%s(): Failed to select video stream\n", "pbcpbscenarioLink");
            return -1;
        }
    }
    (void)PEiStreamCtrlResumeStream(handle->peHandle, 0);
    (void)PEiStreamCtrlResumeStream(handle->peHandle, 1);
    u32 target = time;
    (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_JUMP, &target);
    if (handle->playRate != kNormalRate || handle->playBackward) {
        u32 rate = kNormalRate;
        (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_RATE_CHANGE, &rate);
    }
    handle->playRate = kNormalRate;
    handle->playBackward = 0;
    PbcPLCtrlNotifyPlayRateChange(handle, kNormalRate);
    return 0;
}

// Whether (item, time) lies at or after repeat point B.
bool AtOrAfterB(const tagPBC_HANDLE* handle, u32 playItem, u32 time) {
    return playItem > handle->repeatBItem || (playItem == handle->repeatBItem && time >= handle->repeatBTime);
}

}  // namespace

int pbcpbscenarioLink(tagPBC_HANDLE* handle, u32 playItem, u32 time, u8 shuffleIndex, int repeatJump,
                      int keepSpeed) {
    u32 psr7 = 0;
    (void)PbcRegGetPSR(7, &psr7);
    const u16 playing = static_cast<u16>(psr7 & 0xFFFF);
    tagAPPINFOPLAYLIST_db* app = nullptr;
    tagPLAYLISTMARK_db* marks = nullptr;
    if (pbcScenarioPlaylistTables("pbcpbscenarioLink", &app, &marks) != 0) return -1;
    const u16 target = static_cast<u16>(playItem);

    handle->abortPending = 1;
    if (DRStopStream(handle->drHandle, DR_STREAM_0) != 0) {
        AppLog("pbcpbscenarioLink: Failed to stop DR");
        return -1;
    }
    (void)DRQueueControl(handle->drHandle, DR_STREAM_0, DR_QUEUE_DROP);
    if (PEiStreamCtrlFlush(handle->peHandle, PBC_DR_STREAM_MAIN) != 0)
        AppLog("pbcpbscenarioLink: PEiStreamCtrlFlush INPUT_MAIN Failed");
    FlushDependentView(handle, target);
    (void)PEiStreamCtrlStillOff(handle->peHandle);
    if (!keepSpeed && BackToNormalSpeed(handle, target, time) != 0) return -1;
    if (PEiStreamCtrlFlush(handle->peHandle, PBC_DR_STREAM_TEXTST) != 0)
        AppLog("pbcpbscenarioLink: PEiStreamCtrlFlush INPUT_BDROM_SUBPATH_TEXT_SUBTITLE Failed");

    const u32 mode = handle->repeatMode;
    if (!repeatJump && (mode == 4 || mode == 5 || (mode == 6 && AtOrAfterB(handle, target, time))))
        pbcScenarioClearRepeat(handle);

    handle->engineState = PBC_STATE_PLAYING;
    handle->stillCountdown = 0;
    handle->stillEndsPlaylist = 0;
    pbcScenarioPostAbortComplete(
        handle, "pbcpbscenarioLink: PBCENGINE_MSGTYPE_ABORT_COMPLETE: pbcEngineSendMessage FAILED.");

    handle->jumpInProgress = 1;
    handle->lastMarkIndex = PbcPLCtrlMarkInForce(*marks, target, time, kEveryMark);
    if (PbcPLCtrlPlayPlayitem(handle, playing, target, time, handle->playBackward, handle->playRate,
                              shuffleIndex, 0, 1, 0, 0, 0) != 0) {
        AppLog("pbcpbscenarioLink: Failed to play playitem");
        return -1;
    }
    if (repeatJump) handle->repeatJumpPending = 0;
    return 0;
}
