// The set-up of one elementary stream kind of a play item as its
// presentation begins: demux add or remove on the main path, a sub-play-item
// to start on reader stream 1, or the asynchronous interactive-graphics and
// text-subtitle clips preloaded on their own reader streams.
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol_stream.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "dr/dr_base/dr.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr const char* kFn = "pbcplctrlConfigStream";
constexpr u8 kSubPathTypeInMux = 5;

// Tells the text-subtitle decoder where in the playlist the presentation is,
// so that the dialogs of a preloaded clip are timed against it.
void NotifyTextSubtitleTime(tagPBC_HANDLE* handle) {
    u32 item = 0;
    u32 itemTime = 0;
    if (PlayCtrlGetPSR(7, &item) != 0 || PlayCtrlGetPSR(8, &itemTime) != 0) {
        AppLog("%s(): Failed to get current playitem time!\n", kFn);
        return;
    }
    u32 time = 0;
    if (PbcPLCtrlGetPlayListTime(handle, static_cast<u16>(item), itemTime, &time) != 0) {
        AppLog("%s(): Failed to get current title time!\n", kFn);
        return;
    }
    if (PEiStreamCtrlNotifyCurrentTitleTime(handle->peHandle, PBC_DR_STREAM_TEXTST, time) != 0)
        AppLog("%s: Failed to notify PE of title start time!\n", kFn);
}

// IG on reader stream 2 and text subtitles on reader stream 3 come from
// clips of their own, loaded whole before they are presented; a clip the
// previous item already loaded is kept.
void ConfigAsynchronous(tagPBC_HANDLE* handle, u32 kind, u16 playItem, u32 number, u16 previous, u32 q) {
    u32 previousItem = 0;
    const bool readable = PlayCtrlGetPSR(7, &previousItem) == 0;
    if (!readable) AppLog("%s: Failed to get playitem number!\n", kFn);
    if (!readable ||
        !pbcPLCtrlIsSameClip(handle, kind, playItem, number, static_cast<u16>(previousItem), previous)) {
        if (q == PBC_DR_STREAM_IG) UsrSendStatusEvent(USR_EVENT_CLIP_LOADING_STARTED, 1);
        if (DRQueueControl(handle->drHandle, static_cast<_tagDR_STREAM>(q), DR_QUEUE_ENABLE) != 0)
            AppLog("%s: DRQueueControl() FAILED!\n", kFn);
        if (PbcPLCtrlPlaySubPlayitem(handle, playItem, 0, 1, kind, number, 1) != 0)
            AppLog("%s: Failed to play subplayitem!\n", kFn);
        if (q == PBC_DR_STREAM_IG) UsrSendStatusEvent(USR_EVENT_CLIP_LOADING_ENDED, 1);
    }
    if (q == PBC_DR_STREAM_TEXTST) NotifyTextSubtitleTime(handle);
    if (kind == PBC_KIND_PG_TEXTST) handle->activeSubtitleStream = number;
}

// The picture-in-picture window is placed before the secondary video shows.
void ShowSecondaryVideoWindow(tagPBC_HANDLE* handle, const tagPBC_STREAM_CONTEXT* context) {
    u32 found = 0;
    tagSUBPATH_db* subPath = nullptr;
    u16 subPlayItem = 0;
    if (pbcPLCtrlFindSecondaryVideoSubpath(handle, context->playItem, context->secondaryVideoStream,
                                           context->startTime, &found, &subPath, &subPlayItem) != 0) {
        AppLog("%s: pbcPLCtrlFindSecondaryVideoSubpath failed\n", kFn);
        return;
    }
    if (!found) return;
    (void)PEiConfigureSetVideoPlaneVisible(handle->peHandle, 0, 0);
    pbcplctrlConfigPiPWindow(handle, context->playItem, subPlayItem, context->startTime, 1);
}

// The dependent view needs the sub path started when it is carried in a
// sub path multiplexed with the main clip's timing (type 5).
int DependentViewNeedsSubPath(u16 playItem, u8* needs) {
    const tagSS_VIDEO_ENTRY_db* view = pbcplctrlDependentView(playItem, kFn);
    if (!view) return -1;
    tagSUBPATH_db* subPath = nullptr;
    if (MPLSGetSubPath(view->stream_entry.ref_to_SubPath_id, &subPath) != 0) {
        AppLog("%s: Could not obtain subpath!\n", kFn);
        return -1;
    }
    if (subPath->SubPath_type == kSubPathTypeInMux) *needs = 1;
    return 0;
}

}  // namespace

const tagSS_VIDEO_ENTRY_db* pbcplctrlDependentView(u16 playItem, const char* caller) {
    tagSTN_TABLE_SS_db* table = nullptr;
    if (MPLSGetStnTableSS(&table) != 0 || playItem >= table->number_of_entries ||
        table->entry[playItem].number_of_primary_video_stream_entries == 0 ||
        !table->entry[playItem].dependent_view_video) {
        AppLog("%s: Could not obtain STN table SS, and playback is set to 3D!\n", caller);
        return nullptr;
    }
    return &table->entry[playItem].dependent_view_video[0];
}

int pbcplctrlConfigStream(tagPBC_HANDLE* handle, u32 playlist, tagPBC_STREAM_CONTEXT* context, u32 kind,
                          u32 number, u16 previous, u8* needsSubPath, u8 slideshowAudio) {
    const u16 playItem = context->playItem;
    const u32 q = PbcPLCtrlGetDRStreamType(handle, kind, playItem, number);
    if (q == PBC_DR_STREAM_NONE) number = 0;
    *needsSubPath = 0;
    const bool onSubPath = q == PBC_DR_STREAM_SUBPATH;
    switch (kind) {
        case PBC_KIND_AUDIO:
            if (onSubPath && slideshowAudio) return 0;  // already playing with its slideshow
            if (PbcPLCtrlConfigPrimaryAudio(handle, playlist, playItem, number) != 0)
                AppLog("%s: PbcPLCtrlConfigPrimaryAudio() FAILED!\n", kFn);
            break;
        case PBC_KIND_PG_TEXTST:
            if (q == PBC_DR_STREAM_TEXTST) {
                ConfigAsynchronous(handle, kind, playItem, number, previous, q);
                return 0;
            }
            if (PbcPLCtrlConfigPGandTextST(handle, playlist, playItem, number) != 0)
                AppLog("%s: PbcPLCtrlConfigPGandTextST() FAILED!\n", kFn);
            handle->activeSubtitleStream = number;
            break;
        case PBC_KIND_IG:
            if (q == PBC_DR_STREAM_IG) {
                ConfigAsynchronous(handle, kind, playItem, number, previous, q);
                return 0;
            }
            if (PbcPLCtrlConfigIG(handle, playlist, playItem, number) != 0)
                AppLog("%s: PbcPLCtrlConfigIG() FAILED!\n", kFn);
            break;
        case PBC_KIND_SECONDARY_VIDEO:
            if (PbcPLCtrlConfigSecondaryVideo(handle, playItem, number) != 0)
                AppLog("%s: PbcPLCtrlConfigSecondaryVideo() FAILED!\n", kFn);
            if (number != 0) ShowSecondaryVideoWindow(handle, context);
            break;
        case PBC_KIND_SECONDARY_AUDIO:
            if (PbcPLCtrlConfigSecondaryAudio(handle, playItem, number) != 0)
                AppLog("%s: PbcPLCtrlConfigSecondaryAudio() FAILED!\n", kFn);
            break;
        case PBC_KIND_DEPENDENT_VIEW:
            return onSubPath ? DependentViewNeedsSubPath(playItem, needsSubPath) : 0;
        default:
            AppLog("%s: Invalid stream type!\n", kFn);
            return 0;
    }
    if (onSubPath) *needsSubPath = 1;
    return 0;
}
