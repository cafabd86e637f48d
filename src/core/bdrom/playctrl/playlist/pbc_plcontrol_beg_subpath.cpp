// Begin of stream on a secondary input: the next sub-play-item of a
// synchronous picture-in-picture path is handed to the reader at once, a
// picture-in-picture clip the virtual package has not enabled yet is waited
// for, slideshow audio repeats, and an asynchronous picture-in-picture
// stream stays paused until it is shown.
#include <utility>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol_stream.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "os/os.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

// The source path these log lines name, from src/ on: where the file lay
// before it moved into its subfolder, so that a search of older logs finds them.
constexpr const char* kSourceFile = "src/core/bdrom/playctrl/pbc_plcontrol_beg_subpath.cpp";

constexpr u8 kSubPathSlideshowAudio = 2;
constexpr u8 kSubPathSyncPip = 5;
constexpr u8 kSubPathAsyncPip = 6;
constexpr u32 kPipClipRetryMsec = 500;

// The stream a sub-play-item carries: the first one the context names.
void SubPlayItemStream(const tagPBC_STREAM_CONTEXT* context, u32* kind, u32* number) {
    const std::pair<u32, u32> order[] = {
        {PBC_KIND_SECONDARY_VIDEO, context->secondaryVideoStream},
        {PBC_KIND_AUDIO, context->audioStream},
        {PBC_KIND_SECONDARY_AUDIO, context->secondaryAudioStream},
        {PBC_KIND_PG_TEXTST, context->subtitleStream},
        {PBC_KIND_IG, context->igStream},
        {PBC_KIND_DEPENDENT_VIEW, context->ssStream},
    };
    for (const auto& [k, n] : order) {
        if (n != 0) {
            *kind = k;
            *number = n;
            return;
        }
    }
    *kind = PBC_KIND_SECONDARY_VIDEO;
    *number = 0;
}

// Synchronous picture-in-picture: the reader works one sub-play-item ahead,
// as it does for play items. false when the sub path cannot be read.
bool StartNextSubPlayItem(tagPBC_HANDLE* handle, const tagPBC_STREAM_CONTEXT* context) {
    tagSUBPATH_db* subPath = nullptr;
    if (MPLSGetSubPath(context->subPathId, &subPath) != 0) {
        AppLog("PbcPLCtrlBegStream: MPLSGetSubPath() FAILED!");
        return false;
    }
    if (context->connection == 1) (void)PEiStreamCtrlFlush(handle->peHandle, PBC_DR_STREAM_SUBPATH);
    const u32 following = context->subPlayItem + 1u;
    if (following >= subPath->number_of_SubPlayItems) return true;
    const tagSUBPLAYITEM_db& next = subPath->SubPlayItem[following];
    u32 kind = 0;
    u32 number = 0;
    SubPlayItemStream(context, &kind, &number);
    if (PbcPLCtrlPlaySubPlayitem(handle, next.sync_PlayItem_id, next.SubPlayItem_IN_time,
                                 next.connection_condition, kind, number, 0) != 0)
        AppLog("PbcPLCtrlBegStream: Failed to play subplayitem for secondary video!");
    return true;
}

// A picture-in-picture clip that was skipped because the virtual package
// had not enabled it: asked twice, half a second apart; once it is there,
// the presentation jumps back to where the clip starts so that it plays.
int WaitForPipClip(tagPBC_HANDLE* handle, tagPBC_STREAM_CONTEXT* context, u16 syncItem) {
    (void)PEiStreamCtrlPauseStream(handle->peHandle, PBC_DR_STREAM_MAIN);
    u32 enabled = 0;
    for (int ask = 0; ask < 2 && !enabled; ++ask) {
        if (ask) {
            AppLog("PbcPLCtrlBegStream: pip clip not ready, try again after 500ms");
            (void)OS_TaskDelayMsec(kPipClipRetryMsec);
        }
        if (PbcPLCtrlIsEnabledSubPlayitem(handle, context->subPathId, context->subPlayItem, &enabled) != 0) {
            AppLog("PbcPLCtrlBegStream: PbcPLCtrlIsEnabledSubPlayitem() FAILED!");
            pbcplctrlFailPlaylist(handle);
            return -1;
        }
    }
    if (!enabled) {
        AppLog("PbcPLCtrlBegStream: pip clip is not enabled");
        (void)PbcPLCtrlPlaylistComplete(handle, PLAYCTRL_EVENT_CLIP_UNAVAILABLE, syncItem, context->endTime);
        return 0;
    }
    AppLog("PbcPLCtrlBegStream: pip clip is enabled");
    context->skipped = 0;
    u32 time = 0;
    if (PbcPLCtrlGetPlayListTime(handle, syncItem, context->endTime, &time) != 0) {
        AppLog("PbcPLCtrlBegStream: PbcPLCtrlGetPlayListTime() FAILED!");
        pbcplctrlFailPlaylist(handle);
        return 0;
    }
    (void)PbcPbScenarioLinkTime(handle, time, 0, 0);
    return 0;
}

}  // namespace

int pbcplctrlBegSubPathStream(tagPBC_HANDLE* handle, tagPBC_STREAM_CONTEXT* context, u32 input) {
    (void)OS_SemGive(handle->abortSafe);
    const u16 syncItem = static_cast<u16>(context->startTime);
    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(syncItem, &item) != 0) {
        AppLog("%s:%u - PbcPLCtrlBegStream: Failed to get playitem!\n", kSourceFile, __LINE__);
        pbcplctrlFailPlaylist(handle);
        return 0;
    }
    bool resume = true;
    switch (context->subPathType) {
        case kSubPathSyncPip:
            if (context->skipped) return WaitForPipClip(handle, context, syncItem);
            resume = handle->pendingSubResumeItem == kPbcNoPlayItem;
            if (!StartNextSubPlayItem(handle, context)) {
                pbcplctrlFailPlaylist(handle);
                return 0;
            }
            break;
        case kSubPathSlideshowAudio: {
            tagSUBPATH_db* subPath = nullptr;
            if (MPLSGetSubPath(context->subPathId, &subPath) != 0) {
                AppLog("PbcPLCtrlBegStream: MPLSGetSubPath() FAILED!");
                pbcplctrlFailPlaylist(handle);
                return 0;
            }
            if (subPath->is_repeat_SubPath == 1 &&
                PbcPLCtrlPlaySubPlayitem(handle, syncItem, 0, 1, PBC_KIND_AUDIO, context->audioStream, 0) != 0)
                AppLog("PbcPLCtrlBegStream: Failed to play subplayitem!");
            break;
        }
        case kSubPathAsyncPip:
            if (handle->asyncPipPending == 1)
                (void)PEiStreamCtrlPauseStream(handle->peHandle, PBC_DR_STREAM_SUBPATH);
            break;
        default:
            break;
    }
    if (resume) pbcplctrlResumeInput(handle, input);
    return 0;
}
