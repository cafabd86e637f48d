// The secondary video change, and with it the start, stop and restart of an
// asynchronous picture-in-picture stream (one on a sub path of its own time
// line). While nothing plays only PSR 14 records the choice; while a
// playlist plays the decoders and reader stream 1 follow at once, and the
// secondary audio and PiP subtitles are chosen again for the new video.
//
// Decisions recorded here:
// - registerLock is held only around the PSR accesses, never across a
//   reader, decoder or event call.
// - The picture-in-picture position reset for a new stream is the last
//   time reported for the asynchronous PiP: the window of a new stream
//   starts at its first metadata entry.
// - A restarted asynchronous stream is not prefilled (as the secondary
//   input's switch starts its sub-play-items): the main path runs, and a
//   waited prefill of input 1 would hold the engine task until that input
//   reports itself full, which a restarted stream need not do.
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/avpres/pbc_avpres.h"
#include "core/bdrom/playctrl/avpres/pbc_avpres_change.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/streamselect/pbc_stn_select.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "dr/dr_base/dr.h"
#include "os/os.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr const char* kFn = "PbcAvPresSecondaryVideoChange";
constexpr u32 kPlayItemPsr = 7;
constexpr u32 kTimePsr = 8;
constexpr u32 kSecondaryPsr = 14;
constexpr u32 kVideoShift = 8;
constexpr u32 kVideoBits = 0xFFu << kVideoShift;
constexpr u32 kAudioBits = 0xFFu;
constexpr u32 kStopAsyncPip = 254;
constexpr u8 kOnSubPath = 2;
constexpr u8 kAsyncPipSubPath = 6;
constexpr u32 kForced = 1;

const tagSEC_VIDEO_ENTRY_db* Entry(const tagSTN_TABLE_db& stn, u32 stream) {
    if (stream == 0 || stream > stn.number_of_secondary_video_stream_entries || !stn.secondary_video)
        return nullptr;
    return &stn.secondary_video[stream - 1];
}

// Whether `stream` is an asynchronous PiP entry; -1 when its sub path cannot be read.
int IsAsyncPip(const tagSTN_TABLE_db& stn, u32 stream, const char* failure, tagSUBPATH_db** out = nullptr) {
    const tagSEC_VIDEO_ENTRY_db* entry = Entry(stn, stream);
    if (!entry || entry->stream_entry.stream_type != kOnSubPath) return 0;
    tagSUBPATH_db* subPath = nullptr;
    if (MPLSGetSubPath(entry->stream_entry.ref_to_SubPath_id, &subPath) != 0 || !subPath) {
        AppLog("%s", failure);
        return -1;
    }
    if (out) *out = subPath;
    return subPath->SubPath_type == kAsyncPipSubPath ? 1 : 0;
}

void ChooseSecondaryAudioAndPipSubtitles(tagPBC_HANDLE* handle) {
    (void)PbcAvPresSecondaryAudioChange(handle, kPbcStnNoSecondary, kForced, 0);
    (void)PbcAvPresPIPSubtitleChange(handle, kPbcStnNoSubtitle, 0, 0);
}

int StopAsyncPip(tagPBC_HANDLE* handle, u16 playItem, const tagSTN_TABLE_db& stn) {
    const u32 running = pbcAvPresReadPsr(handle, kSecondaryPsr) >> kVideoShift & 0xFF;
    const int async = IsAsyncPip(stn, running, "PbcAvPresSecondaryVideoChange: Failed to get subpath info");
    if (async < 0) return -1;
    if (async == 1) {
        (void)pbcAvPresWritePsrField(handle, kSecondaryPsr, kVideoBits, kStopAsyncPip << kVideoShift);
        pbcplctrlDropSecondaryInput(handle, "PbcAvPresSecondaryVideoChange");
        if (PbcPLCtrlConfigSecondaryVideo(handle, playItem, 0) != 0)
            AppLog("PbcAvPresSecondaryVideoChange: Failed to remove the secondary video!");
        ChooseSecondaryAudioAndPipSubtitles(handle);
    }
    handle->asyncPipPending = 0;
    return 0;
}

// The asynchronous stream runs again from its beginning.
int RestartAsyncPip(tagPBC_HANDLE* handle, u16 playItem, const tagSTN_TABLE_db& stn, u32 stream) {
    handle->asyncPipPending = 0;
    const int async = IsAsyncPip(stn, stream, "PbcAvPresSecondaryVideoChange: MPLSGetSubPath() FAILED!");
    if (async < 0) return -1;
    if (async == 0) return 0;
    pbcplctrlDropSecondaryInput(handle, "PbcAvPresSecondaryVideoChange");
    if (PbcPLCtrlPlaySubPlayitem(handle, playItem, pbcAvPresReadPsr(handle, kTimePsr), 1,
                                 PBC_KIND_SECONDARY_VIDEO, stream, 0) != 0) {
        AppLog("PbcAvPresSecondaryVideoChange: Failed to play subplayitem!");
        return -1;
    }
    return 0;
}

// The secondary video a reader context presents: the chosen one in the
// play item it was chosen for, else what that context's own item offers.
void SetInContext(tagPBC_STREAM_CONTEXT* context, u16 playItem, u32 chosen, u32 anyKind) {
    if (!context) return;
    if (context->playItem == playItem) {
        context->secondaryVideoStream = chosen;
        return;
    }
    tagPLAYITEM_db* other = nullptr;
    if (MPLSGetPlayItem(context->playItem, &other) != 0 || !other) {
        AppLog("PbcAvPresSecondaryVideoChange: Failed to get playitem!");
        return;
    }
    u32 own = chosen;
    if (PbcStnSelectSecondaryVideo(chosen, &other->STN_table, &own, anyKind, 1) != 0) {
        AppLog("PbcAvPresSecondaryVideoChange: Failed to select secondary video stream number!");
        return;
    }
    context->secondaryVideoStream = own;
}

// A pending asynchronous stream is let run: its input resumes and the
// location update places its window.
void ReleasePendingPip(tagPBC_HANDLE* handle, const tagSTN_TABLE_db& stn, u32 stream) {
    tagSUBPATH_db* subPath = nullptr;
    if (IsAsyncPip(stn, stream, "PbcAvPresSecondaryVideoChange: MPLSGetSubPath() FAILED!", &subPath) == 1 &&
        subPath->number_of_SubPlayItems && subPath->SubPlayItem)
        (void)PbcPLCtrlUpdateLocation(handle, subPath->SubPlayItem[0].SubPlayItem_IN_time, 1, 0);
}

int ChangeTo(tagPBC_HANDLE* handle, u16 playItem, const tagSTN_TABLE_db& stn, u32 chosen, u32 anyKind) {
    PbcAvPresQueueHold hold(handle,
                            PbcPLCtrlGetDRStreamType(handle, PBC_KIND_SECONDARY_VIDEO, playItem, chosen));
    tagPBC_STREAM_CONTEXT* current = nullptr;
    tagPBC_STREAM_CONTEXT* next = nullptr;
    if (pbcAvPresGetContexts(handle, kFn, &current, &next) != 0) return -1;
    const u32 running = pbcAvPresReadPsr(handle, kSecondaryPsr) >> kVideoShift & 0xFF;
    if (chosen == running) return RestartAsyncPip(handle, playItem, stn, chosen);

    const bool pending = handle->asyncPipPending && handle->asyncPipStream == chosen;
    handle->secondaryVideoPresenting = pending ? 1 : 0;
    handle->asyncPipTime = 0;
    if (!pbcAvPresInTrickMode(handle)) {
        if (handle->asyncPipPending) (void)PEiStreamCtrlResumeStream(handle->peHandle, PBC_DR_STREAM_SUBPATH);
        if (pending) {
            ReleasePendingPip(handle, stn, chosen);
        } else {
            if (PbcPLCtrlConfigSecondaryVideo(handle, playItem, chosen) != 0) {
                AppLog("PbcAvPresSecondaryVideoChange: Failed to configure secondary video!");
                return -1;
            }
            if (pbcAvPresStartStopSecondary(handle, PBC_KIND_SECONDARY_VIDEO, chosen) != 0) {
                AppLog("PbcAvPresSecondaryVideoChange: Failed to start/stop secondary subpath!");
                return -1;
            }
        }
        SetInContext(current, playItem, chosen, anyKind);
    }
    (void)pbcAvPresWritePsrField(handle, kSecondaryPsr, kVideoBits, chosen << kVideoShift);
    SetInContext(next, playItem, chosen, anyKind);
    u32 event = chosen;
    (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_SECONDARY_VIDEO_CHANGE, &event);
    handle->asyncPipPending = 0;

    if (!pending) {
        ChooseSecondaryAudioAndPipSubtitles(handle);
        return 0;
    }
    u32 audio = kPbcStnNoSecondary;
    if (PbcStnSelectSecondaryAudio(kPbcStnNoSecondary, &stn, &audio, handle->asyncPipStream,
                                   kPbcStnNoAudio) != 0)
        AppLog("PbcAvPresSecondaryVideoChange: PbcStnSelectSecondaryAudio() FAILED!");
    else
        (void)pbcAvPresWritePsrField(handle, kSecondaryPsr, kAudioBits, audio);
    (void)PbcAvPresPIPSubtitleChange(handle, kPbcStnNoSubtitle, 0, 0);
    return 0;
}

}  // namespace

int PbcAvPresSecondaryVideoChange(tagPBC_HANDLE* handle, PbcParam stream, PbcParam asynchronous, PbcParam) {
    if (!handle) {
        AppLog("PbcAvPresSecondaryVideoChange: NULL handle!");
        return -2;
    }
    if (!pbcAvPresPresenting(handle)) {
        pbcAvPresRecordWhileStopped(handle, kSecondaryPsr, kVideoShift, static_cast<u32>(stream),
                                    PLAYCTRL_EVENT_SECONDARY_VIDEO_CHANGE);
        return 0;
    }
    if (stream == 0) {
        AppLog("PbcAvPresSecondaryVideoChange: Invalid Param!");
        return -1;
    }
    const u16 playItem = static_cast<u16>(pbcAvPresReadPsr(handle, kPlayItemPsr) & 0xFFFF);
    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(playItem, &item) != 0 || !item) {
        AppLog("PbcAvPresSecondaryVideoChange: Failed to get playitem!");
        return -1;
    }
    const tagSTN_TABLE_db& stn = item->STN_table;
    if (stream == kStopAsyncPip) return StopAsyncPip(handle, playItem, stn);
    if (stream != kPbcStnNoSecondary && stream > stn.number_of_secondary_video_stream_entries) return 0;

    const u32 anyKind = asynchronous == 0 ? 1 : 0;
    u32 chosen = kPbcStnNoSecondary;
    if (PbcStnSelectSecondaryVideo(static_cast<u32>(stream), &stn, &chosen, anyKind, 1) != 0) {
        AppLog("PbcAvPresSecondaryVideoChange: Failed to select secondary video stream number!");
        return -1;
    }
    if (chosen == kPbcStnNoSecondary) return 0;
    if (stream != kPbcStnNoSecondary && chosen != stream && asynchronous == 0) return 0;
    return ChangeTo(handle, playItem, stn, chosen, anyKind);
}
