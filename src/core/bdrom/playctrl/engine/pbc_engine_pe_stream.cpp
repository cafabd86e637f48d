// The begin- and end-of-stream decisions of the presentation-engine
// callback: the flag set the input acts on (hold it, plunge, send the
// post-clip record), whether the engine task gets the stream message, and
// the item-transition bookkeeping of the main path.
#include "core/bdrom/playctrl/engine/pbc_engine_pe_internal.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "util/log.h"

namespace {

// The source path these log lines name, from src/ on: where the file lay
// before it moved into its subfolder, so that a search of older logs finds them.
constexpr const char* kSourceFile = "src/core/bdrom/playctrl/pbc_engine_pe_stream.cpp";

constexpr u32 kPsrPlaylist = 6;
constexpr u32 kPsrPlayItem = 7;
constexpr u32 kPsrPresentationTime = 8;
// Item times and PSR 8 count in 45 kHz ticks.
constexpr u32 kOneSecond = 45000;

constexpr u32 kHoldInput = PE_BOS_HOLD_INPUT;                // 0x4
constexpr u32 kSendPostClip = PE_STREAM_SEND_POSTCLIP;       // 0x8
constexpr u32 kHoldAfterEnd = PE_EOS_HOLD_INPUT;             // 0x1
// The plunge bit is 0x2, which with the post-clip bit 0x8 makes 0xA. MainEnd tests the 0x8 bit
// alone to learn whether it chose any kind of stop.
constexpr u32 kPlaylistEnd = PE_EOS_PLUNGE | kSendPostClip;  // 0xA

// Connection conditions of a stream context.
constexpr u32 kNonSeamless = 1;
constexpr u32 kSeamless5 = 5;
constexpr u32 kSeamless6 = 6;

// Sub-path types of a sub-path context.
constexpr u8 kSyncOutOfMux = 5;
constexpr u8 kStereoscopic = 8;

// What a begin or end of stream leads to: the flags go back to the input as the callback's answer,
// and `post` says whether the engine task is also sent the stream message.
struct Decision {
    u32 flags;
    bool post;
};

// A context can outlive the playlist it was made for. One whose playlist differs from PSR 6 is
// logged, and both begin handlers then answer 0 and post nothing.
bool OtherPlaylist(const tagPBC_STREAM_CONTEXT& context) {
    if (context.playlist == pbcEnginePEReadPsr(kPsrPlaylist)) return false;
    AppLog("%s:%u - Invalid Playlist!\n", kSourceFile, static_cast<unsigned>(__LINE__));
    return true;
}

u32 Answer(tagPBC_HANDLE* handle, PBCENGINE_MSGTYPE type, tagPBC_STREAM_CONTEXT* context, u32 input,
           Decision d) {
    if (!d.post) return d.flags;
    // The context travels as a bare address in the message's code word, so it has to stay valid
    // until the engine task has taken the message.
    const u32 posted = pbcEnginePEPost(type, handle, reinterpret_cast<uintptr_t>(context), input);
    // Flags and errors share one return value: a failed post replaces the chosen flags with
    // 0x80000001.
    return posted == 0 ? d.flags : posted;
}

Decision MainBeginFlags(const tagPBC_STREAM_CONTEXT& context, const tagPE_CONSUMER_EVENT_BOS& begin) {
    switch (context.connection) {
        case kNonSeamless:
            // A held input gets no message here: wherever MainBeginFlags sets the hold bit, it
            // leaves `post` false. The answer is 0x4 | 0x8 = 0xC.
            return {kHoldInput | kSendPostClip, false};
        case kSeamless5:
        case kSeamless6:
            return {kSendPostClip, true};
        default:
            // A change of trick play between the items needs the break a hold gives.
            if (begin.playRate.trickFlag != context.playRateParams.trickFlag)
                return {kHoldInput | kSendPostClip, false};
            // The first item is begun once the input holds before it.
            if (context.connection == kPbcPEFirstOrJump) return {kHoldInput, false};
            return {0, true};
    }
}

u32 MainBegin(tagPBC_HANDLE* handle, tagPBC_STREAM_CONTEXT* context, const tagPE_CONSUMER_EVENT_BOS& begin) {
    handle->previousItemBoundaryTime = 0;
    tagPLAYITEM_db* previous = nullptr;
    // Must run before currentPlayItem is overwritten below, since it still names the item being
    // left. Forward play leaves that item at its OUT time, backward play at its IN time. With no
    // item before, or an unreadable one, the boundary stays 0.
    if (handle->currentPlayItem != kPbcNoPlayItem &&
        MPLSGetPlayItem(handle->currentPlayItem, &previous) == 0 && previous)
        handle->previousItemBoundaryTime = handle->playBackward == 0 ? previous->OUT_time : previous->IN_time;
    // Decode done of the item before relies on these two fields: MainDecodeDone reads them to find
    // the item, and the end of it, that the location moves to.
    handle->currentPlayItem = context->playItem;
    handle->currentItemBackward = pbcEnginePEBackward(*context) ? 1 : 0;
    if (OtherPlaylist(*context)) return 0;
    const Decision d = MainBeginFlags(*context, begin);
    // Backward play enters an item at its end, so the location starts from endTime.
    const u32 time = handle->currentItemBackward ? context->endTime : context->startTime;
    if (context->connection == kPbcPEFirstOrJump) {
        // A first item or jump target has no item before it to finish decoding, so the location
        // moves at once and the secondary video's state starts afresh.
        handle->secondaryVideoPresenting = 0;
        handle->secondaryDecodeDone = 0;
        (void)PbcPLCtrlUpdateLocation(handle, time, 0, 1);
    } else {
        // The location waits for the later of two events. If decode done came first the flags are
        // 4: they return to 0 and the location moves here. Otherwise bit 0x1 is set, for example 2
        // becomes 3, and MainDecodeDone moves the location when it finds that bit.
        const u32 before = pbcEnginePEChangeTransition(
            handle, [](u32 f) { return f == kPbcPEDecodeDoneFirst ? 0 : f | kPbcPEBeginWaitsForDecodeDone; });
        if (before == kPbcPEDecodeDoneFirst) (void)PbcPLCtrlUpdateLocation(handle, time, 0, 1);
    }
    return Answer(handle, PBCENGINE_MSGTYPE_BEG_STREAM, context, PBC_DR_STREAM_MAIN, d);
}

// A synchronous sub-path item that starts away from where the main path is
// is resumed at its sync point.
void NoteSubResume(tagPBC_HANDLE* handle, const tagSUBPATH_db& path, const tagPBC_STREAM_CONTEXT& context) {
    const tagSUBPLAYITEM_db* item = pbcEnginePEItemOf(path, context);
    if (!item) return;
    const u16 playItem = static_cast<u16>(pbcEnginePEReadPsr(kPsrPlayItem) & 0xFFFF);
    // Widened to 64 bits before the second is added, so a PSR 8 value near the 32-bit limit cannot
    // wrap.
    const u64 latestIn = u64{pbcEnginePEReadPsr(kPsrPresentationTime)} + kOneSecond;
    // With PSR 8 at 900000 the limit is 945000: an item of the current play item starting at
    // 945000 needs no resume, one starting at 945001 does. Another sync play item always does,
    // whatever its time. An IN time that has already passed leaves the pending fields as they
    // were.
    if (item->sync_PlayItem_id != playItem || item->SubPlayItem_IN_time > latestIn) {
        handle->pendingSubResumeItem = item->sync_PlayItem_id;
        handle->pendingSubResumeTime = item->SubPlayItem_IN_time;
    }
}

u32 SubPathBegin(tagPBC_HANDLE* handle, tagPBC_STREAM_CONTEXT* context) {
    if (OtherPlaylist(*context)) return 0;
    // Sub paths of other types are not tied to the main path's position. A pending asynchronous
    // picture-in-picture runs on with 0, and pbcEnginePEPresentationStart posts its begin message
    // at the first picture; otherwise the input is held.
    if (context->subPathType != kSyncOutOfMux && context->subPathType != kStereoscopic)
        return handle->asyncPipPending ? 0 : kHoldInput;
    tagSUBPATH_db* path = nullptr;
    if (MPLSGetSubPath(context->subPathId, &path) != 0 || !path) {
        AppLog("%s: MPLSGetSubPath() FAILED!", kPbcPECallback);
        // The engine task is still told of the begin, without hold or post-clip record, although
        // the sub path's record cannot be read.
        return Answer(handle, PBCENGINE_MSGTYPE_BEG_STREAM, context, PBC_DR_STREAM_SUBPATH, {0, true});
    }
    const bool secondaryPresenting = handle->secondaryVideoPresenting == 1;
    switch (context->connection) {
        case kPbcPEFirstOrJump:
        case kNonSeamless: {
            const bool nonSeamless = context->connection == kNonSeamless;
            // While the secondary video still shows the item before, a non-seamless begin is only
            // remembered. SubPathDecodeDone posts it later. Assigning null otherwise drops an
            // older context that must not be started any more.
            handle->deferredSubPathContext = nonSeamless && secondaryPresenting ? context : nullptr;
            NoteSubResume(handle, *path, *context);
            return nonSeamless ? kHoldInput | kSendPostClip : kHoldInput;
        }
        case kSeamless5:
        case kSeamless6:
            // A skipped item sends no begin message now; at most it is kept for SubPathDecodeDone.
            if (context->skipped) {
                handle->deferredSubPathContext = secondaryPresenting ? context : nullptr;
                return 0;
            }
            handle->deferredSubPathContext = nullptr;
            return Answer(handle, PBCENGINE_MSGTYPE_BEG_STREAM, context, PBC_DR_STREAM_SUBPATH,
                          {kSendPostClip, true});
        default:
            return Answer(handle, PBCENGINE_MSGTYPE_BEG_STREAM, context, PBC_DR_STREAM_SUBPATH, {0, true});
    }
}

// The end of the playlist in the playing direction.
bool LastInDirection(tagPBC_HANDLE* handle, const tagPBC_STREAM_CONTEXT& context,
                     const tagAPPINFOPLAYLIST_db& app) {
    // Forward play asks the playlist control, which knows the order of items. Backward play is
    // decided from the context: item 0 is the last one reached in sequential playback, shuffle
    // position 0 in the other types.
    if (!pbcEnginePEBackward(context))
        return PbcPLCtrlGetNextPlayitem(handle, context.playItem, 0) == kPbcNoPlayItem;
    if (app.PlayList_playback_type == kPbcPESequential) return context.playItem == 0;
    return context.shuffleIndex == 0;
}

u32 MainEnd(tagPBC_HANDLE* handle, tagPBC_STREAM_CONTEXT* context) {
    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(context->playItem, &item) != 0 || !item) {
        AppLog("%s: PE_EVENT_END_OF_STREAM -- MPLSGetPlayItem() Failed!", kPbcPECallback);
        return 0;
    }
    u32 flags = 0;
    // An item of another playlist gets no flags and leaves the transition bits alone, yet its end
    // is still posted.
    if (context->playlist == pbcEnginePEReadPsr(kPsrPlaylist)) {
        // Still modes 1 and 2 keep the last picture up, so the input holds after the end: 0x1 |
        // 0x8 = 0x9. If the item is also the last in its direction, the flags become 0x9 | 0xA =
        // 0xB.
        if (item->still_mode == 1 || item->still_mode == 2) flags = kHoldAfterEnd | kSendPostClip;
        tagAPPINFOPLAYLIST_db* app = nullptr;
        if (MPLSGetAppInfo(&app) != 0 || !app) {
            AppLog("%s: PE_EVENT_END_OF_STREAM -- MPLSGetAppInfo() Failed!", kPbcPECallback);
            return static_cast<u32>(-1);
        }
        if (LastInDirection(handle, *context, *app)) flags |= kPlaylistEnd;
        // Bit 0x2 tells JumpedAhead that the end of stream has already been seen, which rules out
        // the early jump. It is noted only for items that stop the input.
        if (flags & kSendPostClip)
            (void)pbcEnginePEChangeTransition(
                handle, [](u32 f) { return f == kPbcPEDecodeDoneFirst ? 0 : f | kPbcPEEndBeforeDecodeDone; });
    }
    return Answer(handle, PBCENGINE_MSGTYPE_END_STREAM, context, PBC_DR_STREAM_MAIN, {flags, true});
}

u32 SubPathEnd(tagPBC_HANDLE* handle, tagPBC_STREAM_CONTEXT* context) {
    tagSUBPATH_db* path = nullptr;
    // Ending is the default, and only a readable record with a further item clears it. With three
    // items, item 1 gives 2 < 3 and goes on, while item 2 gives 3 < 3 and ends. A skipped item
    // ends the sub path too.
    u32 flags = kPlaylistEnd;
    if (MPLSGetSubPath(context->subPathId, &path) != 0 || !path) {
        // Without its record the sub path cannot go on: it ends here.
        AppLog("%s: MPLSGetSubPath() FAILED!", kPbcPECallback);
    } else if (context->subPlayItem + 1u < path->number_of_SubPlayItems && !context->skipped) {
        flags = 0;
    }
    return Answer(handle, PBCENGINE_MSGTYPE_END_STREAM, context, PBC_DR_STREAM_SUBPATH, {flags, true});
}

}  // namespace

u32 pbcEnginePEBegOfStream(tagPBC_HANDLE* handle, void* data) {
    const auto* begin = static_cast<const tagPE_CONSUMER_EVENT_BOS*>(data);
    if (!begin || !begin->context) return kPbcPEFailure;
    auto* context = static_cast<tagPBC_STREAM_CONTEXT*>(begin->context);
    // Only the main path and sub path have begin decisions; other inputs get 0 and no message,
    // whereas the end of any other input is posted with its own input number.
    if (begin->input == PBC_DR_STREAM_MAIN) return MainBegin(handle, context, *begin);
    if (begin->input == PBC_DR_STREAM_SUBPATH) return SubPathBegin(handle, context);
    return 0;
}

u32 pbcEnginePEEndOfStream(tagPBC_HANDLE* handle, void* data) {
    const auto* end = static_cast<const tagPE_CONSUMER_EVENT_STREAM*>(data);
    if (!end || !end->context) {
        AppLog("%s: PE_EVENT_END_OF_STREAM without a stream context", kPbcPECallback);
        return kPbcPEFailure;
    }
    auto* context = static_cast<tagPBC_STREAM_CONTEXT*>(end->context);
    if (end->input == PBC_DR_STREAM_MAIN) return MainEnd(handle, context);
    if (end->input == PBC_DR_STREAM_SUBPATH) return SubPathEnd(handle, context);
    return Answer(handle, PBCENGINE_MSGTYPE_END_STREAM, context, end->input, {0, true});
}
