// Decode done and presentation start as the presentation-engine callback
// takes them: where the play location moves between two items (after the
// later of begin of stream and decode done), the early jump when the reader
// still reads an item the decoder has finished, the secondary video's
// presenting state and deferred sub-path starts, and what the first
// picture of an item switches on.
#include "core/bdrom/playctrl/avpres/pbc_avpres.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/engine/pbc_engine_pe_internal.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "dr/dr_base/dr.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "util/log.h"

namespace {

constexpr u8 kNonSeamlessCondition = 1;
constexpr u8 kAsyncPip = 6;

constexpr u32 kPsrSecondaryStreams = 14;
constexpr u32 kSecondaryVideoField = 0xFF00;
// 254 << 8 is 0xFE00, a value lying wholly inside the field 0xFF00, so it can be ORed in once that
// field is cleared.
constexpr u32 kAsyncPipChosen = 254u << 8;  // chosen, not running

constexpr u32 kStereoscopicOutput = 1;
constexpr u32 kBBRequesterPresentation = 2;

const char* const kNoContext = "PbcEnginePEiStrmCtrlCallback: PE_EVENT_DECODE_DONE Context is NULL\n";
const char* const kNoAppInfo =
    "PbcEnginePEiStrmCtrlCallback: PE_EVENT_DECODE_DONE -- MPLSGetAppInfo() Failed!";
const char* const kNoPlayItem =
    "PbcEnginePEiStrmCtrlCallback: PE_EVENT_DECODE_DONE -- MPLSGetPlayItem() Failed!";

// Folds a failed lookup into null, so callers have one thing to test.
tagPLAYITEM_db* PlayItem(u16 n) {
    tagPLAYITEM_db* item = nullptr;
    return MPLSGetPlayItem(n, &item) == 0 ? item : nullptr;
}

// The decoder has finished an item the reader is still reading: the reader
// lags, and the next item is jumped to rather than waited for. False when
// the reader has moved on (the queue is released again either way).
bool JumpedAhead(tagPBC_HANDLE* handle, const tagPBC_STREAM_CONTEXT& context, u16 next) {
    (void)DRQueueControl(handle->drHandle, DR_STREAM_0, DR_QUEUE_DISABLE);
    uintptr_t reading = 0;
    // Items are told apart by the address of their context: the reader's current context must be
    // the very object the decoder reported. The queue is disabled around the query and the jump so
    // that it does not move on between them.
    const bool stillReading = DRGetStatus(handle->drHandle, DR_STREAM_0, DR_STAT_CONTEXT, &reading) == 0 &&
                              reading == reinterpret_cast<uintptr_t>(&context);
    // Once the end of stream has been noted, the reader is through with the item even if its
    // status still names it, so no jump is made.
    const bool jump = stillReading && !(handle->itemTransitionFlags & kPbcPEEndBeforeDecodeDone);
    if (jump) {
        AppLog(
            "\n\n%s(): WORKAROUND: We got a decode done, but the DR is still playing that playitem. Kill "
            "it.\n\n",
            kPbcPECallback);
        (void)PlayCtrlLinkPlayItem(next);
    }
    (void)DRQueueControl(handle->drHandle, DR_STREAM_0, DR_QUEUE_ENABLE);
    return jump;
}

// -1 when a record cannot be read, 1 after the early jump, 0 otherwise.
int EarlyLink(tagPBC_HANDLE* handle, const tagPBC_STREAM_CONTEXT& context, const tagPLAYITEM_db& item,
              const tagAPPINFOPLAYLIST_db& app) {
    // Jumping is kept to sequential playback, where the next item is fixed, and to items without a
    // still, whose last picture has to stay up.
    if (app.PlayList_playback_type != kPbcPESequential || item.still_mode != 0) return 0;
    const bool backward = pbcEnginePEBackward(context);
    const u16 next = PbcPLCtrlGetNextPlayitem(handle, context.playItem, backward ? 1 : 0);
    // Nothing follows in this direction, so there is neither a jump nor a non-seamless event.
    if (next == kPbcNoPlayItem) return 0;
    const tagPLAYITEM_db* nextItem = PlayItem(next);
    if (!nextItem) {
        AppLog("%s", kNoPlayItem);
        return -1;
    }
    // Returns before the non-seamless event: after a link to the next item, MainDecodeDone leaves
    // both the transition flags and the location alone.
    if (JumpedAhead(handle, context, next)) return 1;
    // The location is first set to the point where play leaves the item, endTime forward or
    // startTime backward, so a listener asking for it during the event finds the finished item's
    // edge.
    if (nextItem->connection_condition == kNonSeamlessCondition && handle->eventCallback) {
        (void)PbcPLCtrlUpdateLocation(handle, backward ? context.startTime : context.endTime, 0, 0);
        (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_NONSEAMLESS_ITEM, nullptr);
    }
    return 0;
}

// Whether the location moves now, to the item whose begin of stream came
// first; the flags change as one step.
bool BeginWaited(tagPBC_HANDLE* handle, const tagPBC_STREAM_CONTEXT& context) {
    const bool firstItem = context.connection == kPbcPEFirstOrJump;
    // From 0 the flags become 4, and MainBegin moves the location later. From 1, a begin is
    // waiting: the flags become 0 and the location moves now. From 3 they become 0 if the finished
    // item was a first item or jump target, and 2 if not. The lambda may run more than once when
    // another task changes the flags meanwhile, so it must stay free of side effects.
    const u32 before = pbcEnginePEChangeTransition(handle, [firstItem](u32 f) {
        if (f == 0) return kPbcPEDecodeDoneFirst;
        if (!(f & kPbcPEBeginWaitsForDecodeDone)) return f & ~kPbcPEEndBeforeDecodeDone;
        return firstItem ? f & ~(kPbcPEBeginWaitsForDecodeDone | kPbcPEEndBeforeDecodeDone)
                         : f & ~kPbcPEBeginWaitsForDecodeDone;
    });
    // Decided on the value before the change, because the waiting bit is already cleared in the
    // new one.
    return before != 0 && (before & kPbcPEBeginWaitsForDecodeDone);
}

u32 MainDecodeDone(tagPBC_HANDLE* handle, const tagPBC_STREAM_CONTEXT& context) {
    tagAPPINFOPLAYLIST_db* app = nullptr;
    if (MPLSGetAppInfo(&app) != 0 || !app) {
        AppLog("%s", kNoAppInfo);
        return static_cast<u32>(-1);
    }
    const tagPLAYITEM_db* item = PlayItem(context.playItem);
    if (!item) {
        AppLog("%s", kNoPlayItem);
        return static_cast<u32>(-1);
    }
    // Has to come before BeginWaited, which clears the end-of-stream bit in some cases, while
    // JumpedAhead still needs to see it.
    const int linked = EarlyLink(handle, context, *item, *app);
    if (linked < 0) return static_cast<u32>(-1);
    // After a jump the link sets the new position. When no begin is waiting, BeginWaited has left
    // the note that MainBegin acts on.
    if (linked > 0 || !BeginWaited(handle, context)) return 0;
    u32 time = 0;
    // This looks up the item that has begun, not the one in the context, which has just finished.
    // The context supplies no time for it, so the time comes from the playlist record: OUT when it
    // is played backward, IN when forward.
    if (const tagPLAYITEM_db* begun = PlayItem(handle->currentPlayItem))
        time = handle->currentItemBackward ? begun->OUT_time : begun->IN_time;
    else
        AppLog("\n\nERROR! decode done and next playitem is invalid\n");
    (void)PbcPLCtrlUpdateLocation(handle, time, 0, 1);
    return 0;
}

u32 SubPathDecodeDone(tagPBC_HANDLE* handle, const tagPBC_STREAM_CONTEXT& context) {
    handle->secondaryDecodeDone = 1;
    if (context.subPathType == kAsyncPip) {
        (void)PbcPLCtrlConfigSecondaryVideo(handle, 0, 0);
        // Held over the read and the write, since only the secondary video field may change:
        // 0x00010203 becomes 0x0001FE03 and the other streams keep their numbers.
        PbcRegisterLock lock{*handle};
        u32 streams = 0;
        (void)PbcRegGetPSR(kPsrSecondaryStreams, &streams);
        (void)PbcRegSetPSR(kPsrSecondaryStreams, (streams & ~kSecondaryVideoField) | kAsyncPipChosen);
        return 0;
    }
    tagSUBPATH_db* path = nullptr;
    if (MPLSGetSubPath(context.subPathId, &path) != 0 || !path) {
        AppLog("PbcEnginePECallback: MPLSGetSubPath() FAILED!");
        return kPbcPEFailure;
    }
    const tagSUBPLAYITEM_db* item = pbcEnginePEItemOf(*path, context);
    if (!item) return kPbcPEFailure;
    // After the last item nothing is started, so the presenting state and a deferred context stay
    // as they are. With three items this is subPlayItem 2.
    if (context.subPlayItem + 1u == path->number_of_SubPlayItems) return 0;
    // From here SubPathBegin no longer sees the secondary video as presenting and stops deferring
    // new begins.
    if (item->is_multi_Clip_entries == 1) handle->secondaryVideoPresenting = 0;
    if (tagPBC_STREAM_CONTEXT* deferred = handle->deferredSubPathContext) {
        // Cleared before the post so that one deferred begin is sent once; a second decode done
        // finds null. If the post fails, the context is not put back.
        handle->deferredSubPathContext = nullptr;
        return pbcEnginePEPost(PBCENGINE_MSGTYPE_BEG_STREAM, handle, reinterpret_cast<uintptr_t>(deferred),
                               PBC_DR_STREAM_SUBPATH);
    }
    return 0;
}

// A stereoscopic item's first picture: the decoder's eye order, and unless
// the item plays its base view alone, the depth of graphics back on.
void StereoscopicStart(tagPBC_HANDLE* handle, const tagPBC_STREAM_CONTEXT& context,
                       const tagAPPINFOPLAYLIST_db& app) {
    if (PEiConfigureSetSSMode(handle->peHandle, 1, app.right_eye_base_view_flag) != 0)
        AppLog("%s(): PEiConfigureSetSSMode() FAILED!\n", kPbcPECallback);
    // A nonzero value means the base view plays alone, and flat video needs no depth for its
    // graphics, so the offset metadata stays as it is.
    if (pbcEnginePEBaseViewOnly(context) != 0) return;
    (void)PEiConfigureUnlockMetadataOffsetId(handle->peHandle);
    if (PbcAvPresVideoBB(handle, 0, kBBRequesterPresentation, 0) != 0)
        AppLog("%s(): Failed to set video B-B\n", kPbcPECallback);
}

u32 MainPresentationStart(tagPBC_HANDLE* handle, const tagPBC_STREAM_CONTEXT& context) {
    // A window that controls the plane's visibility itself must not be overruled, so the plane is
    // shown only when none does.
    if (handle->videoPlaneShownByWindow == 0) (void)PEiConfigureSetVideoPlaneVisible(handle->peHandle, 1, 1);
    if (PlayCtrlGetOutputMode() == kStereoscopicOutput) {
        tagAPPINFOPLAYLIST_db* app = nullptr;
        if (MPLSGetAppInfo(&app) != 0 || !app) {
            AppLog("%s: PE_EVENT_PRES_START -- MPLSGetAppInfo() Failed!", kPbcPECallback);
            return 0;
        }
        StereoscopicStart(handle, context, *app);
    }
    (void)PbcPLCtrlUpdateLocation(handle, handle->playBackward ? context.endTime : context.startTime, 0, 0);
    // The start is announced for a first item or jump target, not for each item play runs on into.
    // It is left out when startEventAtBegOfStream is set or the context asks for silence.
    if (handle->startEventAtBegOfStream == 0 && context.connection == kPbcPEFirstOrJump &&
        context.notifySuppressed == 0 && handle->eventCallback) {
        // The event carries the address of this local, which is valid only while the callback
        // runs.
        u32 playlistTime = PlayCtrlGetCurrentPlayListTime();
        (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_PRESENTATION_START, &playlistTime);
    }
    return 0;
}

}  // namespace

u32 pbcEnginePEDecodeDone(tagPBC_HANDLE* handle, void* data) {
    const auto* done = static_cast<const tagPE_CONSUMER_EVENT_DECODE_DONE*>(data);
    // Tested before the context, so an input beyond main and sub path is ignored without a log
    // line even when it has no context. It also lets the choice below treat whatever is not main
    // as the sub path.
    if (done && done->input > PBC_DR_STREAM_SUBPATH) return 0;
    if (!done || !done->context) {
        AppLog("%s", kNoContext);
        return 0;
    }
    const auto& context = *static_cast<const tagPBC_STREAM_CONTEXT*>(done->context);
    return done->input == PBC_DR_STREAM_MAIN ? MainDecodeDone(handle, context)
                                             : SubPathDecodeDone(handle, context);
}

u32 pbcEnginePEPresentationStart(tagPBC_HANDLE* handle, void* data) {
    const auto* start = static_cast<const tagPE_CONSUMER_EVENT_PRES_START*>(data);
    if (!start) return kPbcPEInvalidParameter;
    // Pictures can still arrive while the engine is in another state; they must not show the
    // plane, move the location or mark the secondary video as presenting.
    if (handle->engineState != PBC_STATE_PLAYING) return 0;
    auto* context = static_cast<tagPBC_STREAM_CONTEXT*>(start->context);
    if (!context) {
        AppLog("%s: PE_EVENT_PRES_START without a stream context", kPbcPECallback);
        return 0;
    }
    if (start->secondary == 0) return MainPresentationStart(handle, *context);
    // These two flags mirror each other: a first picture sets presenting and clears decode done.
    // SubPathBegin defers its begins for as long as presenting is 1.
    handle->secondaryVideoPresenting = 1;
    handle->secondaryDecodeDone = 0;
    if (!handle->asyncPipPending) return 0;
    // SubPathBegin let this input run on without a message while the picture-in-picture was
    // pending, so the engine task learns of the begin here.
    return pbcEnginePEPost(PBCENGINE_MSGTYPE_BEG_STREAM, handle, reinterpret_cast<uintptr_t>(context),
                           PBC_DR_STREAM_SUBPATH);
}
