// The disc reader's event handler: logs the reader's errors and, before the
// reader starts an item, checks that the item's clip may be played now,
// waiting for a clip that is still arriving when playback can wait for it.
#include "core/bdrom/playctrl/engine/pbc_engine_internal.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol_enabled.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "os/os.h"
#include "util/log.h"

namespace {

constexpr u32 kClipRetryMsec = 250;
constexpr u32 kItemDecodeDone = 4;  // itemTransitionFlags: the item's decode finished first

// Gives the name for the log, or null for a code not listed, which PbcEngineDRCallback reports as
// unsupported and answers with -1.
const char* CommandName(u32 command) {
    switch (command) {
        case DR_ATTACH_EVENT:
            return "DR_ATTACH_EVENT";
        case DR_ATTACH_LOADER:
            return "DR_ATTACH_LOADER";
        case DR_IDENTIFY_TYPE:
            return "DR_IDENTIFY_TYPE";
        case DR_ATTACH_STREAM:
            return "DR_ATTACH_STREAM";
        case DR_DETACH_STREAM:
            return "DR_DETACH_STREAM";
        case DR_PLAY_CD:
            return "DR_PLAY_CD";
        case DR_PLAY_DVD:
            return "DR_PLAY_DVD";
        case DR_PLAY_BDROM:
            return "DR_PLAY_BDROM";
        case DR_SET_DVD_ANGLE:
            return "DR_SET_DVD_ANGLE";
        case DR_SET_DVD_SPEED:
            return "DR_SET_DVD_SPEED";
        case DR_SET_BDROM_ANGLE:
            return "DR_SET_BDROM_ANGLE";
        case DR_STOP:
            return "DR_STOP";
        case DR_STOP_STREAM:
            return "DR_STOP_STREAM";
        case DR_QUEUE_CONTROL:
            return "DR_QUEUE_CONTROL";
        case DR_RESET:
            return "DR_RESET";
        default:
            return nullptr;
    }
}

// 0 with `ready` set when the clip may be read; -1 when playlist control
// cannot tell.
int AskClip(tagPBC_HANDLE* handle, const tagPBC_STREAM_CONTEXT& context, u32* ready) {
    *ready = 0;
    // subPath 0 means the main path, where the play item alone names the clip; any other value
    // needs the sub path's id and the item within it.
    if (context.subPath == 0) {
        if (PbcPLCtrlIsEnabledPlayitem(handle, context.playItem, ready) == 0) return 0;
        AppLog("PbcEngineDRCallback: PbcPLCtrlIsEnabledPlayitem failed");
    } else {
        if (PbcPLCtrlIsEnabledSubPlayitem(handle, context.subPathId, context.subPlayItem, ready) == 0)
            return 0;
        AppLog("PbcEngineDRCallback: PbcPLCtrlIsEnabledSubPlayitem failed");
    }
    return -1;
}

// Whether waiting for the clip is pointless: a restart is under way, or the
// presentation cannot hold on for it.
bool GiveUpWaiting(tagPBC_HANDLE* handle, const tagPBC_STREAM_CONTEXT& context) {
    // Tested first and for both paths, so a pending restart ends the wait at the next poll, at
    // most about 250 ms later.
    if (handle->abortPending == 1) {
        AppLog("PbcEngineDRCallback: ABORTED ");
        return true;
    }
    // On the main path the wait ends when the flags equal kItemDecodeDone exactly, or when the
    // item has connection 0; on a sub path it ends when secondaryDecodeDone is 0.
    if (context.subPath == 0)
        return handle->itemTransitionFlags == kItemDecodeDone || context.connection == 0;
    return handle->secondaryDecodeDone == 0;
}

// Decides whether the reader may play the requested item. It runs inside the reader's callback, so
// the reader is held for as long as the loop polls. A refusal is passed back in request->reply,
// not in the return value.
u32 CheckNextItem(tagPBC_HANDLE* handle, tagDR_PLAY_REQUEST* request) {
    auto* context = request ? static_cast<tagPBC_STREAM_CONTEXT*>(request->context) : nullptr;
    if (!context) {
        AppLog("PbcEngineDRCallback: DR_EVENT_PLAY without a stream context!");
        return static_cast<u32>(-1);
    }
    // Cleared on each request, so that a mark left by an earlier refusal of the same context does
    // not outlive it.
    context->skipped = 0;
    u32 ready = 0;
    int result = 0;
    for (;;) {
        // Asked again on every pass, since the clip may arrive during the delay. A clip ready at
        // the third question, for example, costs two delays, about 500 ms, and returns 0 with the
        // reply untouched.
        result = AskClip(handle, *context, &ready);
        if (result != 0) break;
        if (ready) return 0;
        if (GiveUpWaiting(handle, *context)) break;
        AppLog("PbcEngineDRCallback: clip not ready, try again after 250ms");
        (void)OS_TaskDelayMsec(kClipRetryMsec);
    }
    request->reply = 1;  // the reader does not play the item
    // An item with a non-zero connection is only marked as skipped in its context; with connection
    // 0 the engine task is told that the playlist ends here because the clip is unavailable.
    if (context->connection != 0) {
        context->skipped = 1;
    } else {
        const bool main = context->subPath == 0;
        const PbcParam item = main ? context->playItem : context->startTime;
        const PbcParam time = main ? context->startTime : context->endTime;
        // Posted rather than called, because playlist control's handlers run on the engine task
        // while this is the reader's callback.
        if (pbcEngineSendMessage(PBCENGINE_MSGTYPE_PLAYLIST_COMPLETE, handle, PLAYCTRL_EVENT_CLIP_UNAVAILABLE,
                                 item, time, 0) != 0) {
            AppLog("PbcEngineDRCallback: Failure sending message!");
            return static_cast<u32>(-1);
        }
    }
    // 0 when the wait was given up, -1 when playlist control could not tell; the item is refused
    // in both cases.
    return static_cast<u32>(result);
}

}  // namespace

u32 PbcEngineDRCallback(void* context, _tagDR_EVENT_CODE event, void* data) {
    auto* handle = static_cast<tagPBC_HANDLE*>(context);
    if (!handle) {
        AppLog("PbcEngineDRCallback: Invalid context pointer!");
        return static_cast<u32>(-1);
    }
    if (!pbcEngineGet()) {
        AppLog("PbcEngineDRCallback: Invalid pbc engine handle!");
        return static_cast<u32>(-1);
    }
    // Compared as a signed number, so values that have no enumerator reach the default case and
    // are sorted there by range.
    switch (static_cast<i32>(event)) {
        case DR_EVENT_NONE:
        case DR_EVENT_COMMAND_TAKEN:
            return 0;
        case DR_EVENT_ERROR:
            AppLog("PbcEngineDRCallback: DR_EVENT_ERROR");
            return 0;
        case DR_EVENT_COMMAND_ERROR: {
            // For this event the data pointer is not an address: it holds the command code itself
            // and must not be dereferenced.
            const char* name = CommandName(static_cast<u32>(reinterpret_cast<uintptr_t>(data)));
            if (!name) {
                AppLog("PbcEngineDRCallback: DR_EVENT_COMMAND_ERROR, UNSUPPORTED!!!");
                return static_cast<u32>(-1);
            }
            AppLog("PbcEngineDRCallback: DR_EVENT_COMMAND_ERROR, %s", name);
            return 0;
        }
        case DR_EVENT_PLAY:
            return CheckNextItem(handle, static_cast<tagDR_PLAY_REQUEST*>(data));
        default:
            // Codes from 6 up are logged as invalid, any other unlisted code as unknown; both
            // return -1.
            if (static_cast<i32>(event) >= 6) {
                AppLog("PbcEngineDRCallback: Invalid DR Event callback!");
            } else {
                AppLog("PbcEngineDRCallback: Unknown DR Event callback");
            }
            return static_cast<u32>(-1);
    }
}
