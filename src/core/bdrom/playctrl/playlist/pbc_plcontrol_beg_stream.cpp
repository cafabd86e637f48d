// Begin of stream: the presentation engine has begun presenting a stream
// context. On the main path the item's stream numbers go into the
// registers, its decoders are configured when it was entered
// non-seamlessly, and the following play item is handed to the reader at
// once, so that the reader always works one item ahead of the presentation.
// Contexts that arrive after a stop and before its abort-complete message
// are passed over.
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/avpres/pbc_avpres.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/engine/pbc_engine_pe_internal.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol_stream.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/streamselect/pbc_stn_select.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "dr/dr_base/dr.h"
#include "os/os.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

// The source path these log lines name, from src/ on: where the file lay
// before it moved into its subfolder, so that a search of older logs finds them.
constexpr const char* kSourceFile = "src/core/bdrom/playctrl/pbc_plcontrol_beg_stream.cpp";

constexpr const char* kFn = "PbcPLCtrlBegStream";
constexpr u32 kSeamlessAngleChange = 7;
constexpr u8 kSubPathSlideshowAudio = 2;
constexpr u8 kDependentViewOnSubPath = 2;  // stream entry type: a sub path's clip
constexpr u32 kNoOffsetId = 255;
constexpr u32 kAngleChangeUo = 23;
constexpr u32 kNormalRate = 1000;

void Raise(tagPBC_HANDLE* handle, PLAYCTRL_EVENT event, u32 value) { (void)PbcRaiseEvent(handle, event, &value); }

// Event 5 when the presentation start is reported here, then the input
// leaves idle.
void Tail(tagPBC_HANDLE* handle, const tagPBC_STREAM_CONTEXT* context, u32 input, bool resume) {
    if (input == 0 && handle->startEventAtBegOfStream == 1 && context->connection == 0 &&
        context->notifySuppressed == 0) {
        u32 time = PlayCtrlGetCurrentPlayListTime();
        (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_PRESENTATION_START, &time);
    }
    if (resume) pbcplctrlResumeInput(handle, input);
}

// A play item skipped because its clip was not enabled: the playlist ends
// when it still is not, else the presentation jumps back to the item's start.
int RetrySkippedItem(tagPBC_HANDLE* handle, tagPBC_STREAM_CONTEXT* context) {
    u32 enabled = 0;
    if (PbcPLCtrlIsEnabledPlayitem(handle, context->playItem, &enabled) != 0) {
        AppLog("PbcPLCtrlBegStream: PbcPLCtrlIsEnabledPlayitem() FAILED!");
        pbcplctrlFailPlaylist(handle);
        return -1;
    }
    if (!enabled) {
        AppLog("PbcPLCtrlBegStream: clip of playitem %u is not enabled", static_cast<unsigned>(context->playItem));
        (void)PbcPLCtrlPlaylistComplete(handle, PLAYCTRL_EVENT_CLIP_UNAVAILABLE, context->playItem,
                                        context->startTime);
        return 0;
    }
    AppLog("PbcPLCtrlBegStream: clip of playitem %u is enabled", static_cast<unsigned>(context->playItem));
    context->skipped = 0;
    u32 time = 0;
    if (PbcPLCtrlGetPlayListTime(handle, context->playItem, context->startTime, &time) != 0) {
        AppLog("PbcPLCtrlBegStream: PbcPLCtrlGetPlayListTime() FAILED!");
        pbcplctrlFailPlaylist(handle);
        return 0;
    }
    (void)PbcPbScenarioLinkTime(handle, time, 0, 0);
    return 0;
}

// The angle register is brought back into the item's range, and the host's
// angle indicator follows whether the angle may be changed here.
void CheckAngle(tagPBC_HANDLE* handle, const tagPLAYITEM_db* item) {
    u32 angle = 0;
    if (item->is_multi_angle && PlayCtrlGetPSR(3, &angle) == 0 && angle > item->number_of_angles) {
        (void)PlayCtrlSetPSR(3, 1);
        Raise(handle, PLAYCTRL_EVENT_ANGLE_CHANGE, 1);
    }
    u64 mask = 0;
    if (PlayCtrlGetUOPMaskTable(&mask) != 0) return;
    const bool changeAllowed = !(mask >> (63 - kAngleChangeUo) & 1);
    if (item->is_multi_angle && changeAllowed) {
        UsrSendStatusEvent(USR_EVENT_ANGLE_AVAILABLE, 0);
        handle->angleIndicatorShown = 1;
    } else if (handle->angleIndicatorShown) {
        UsrSendStatusEvent(USR_EVENT_ANGLE_UNAVAILABLE, 0);
        handle->angleIndicatorShown = 0;
    }
}

// The coding type of the decoder's current video, to compare with the item's.
u8 DecoderCodingType(void* pe) {
    switch (PEiStreamCtrlGetVideoType(pe)) {
        case PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2:
            return 0x02;
        case PE_ISTREAMCTRL_VIDEO_TYPE_AVC:
        case 11:  // the stereoscopic AVC decoder
            return 0x1B;
        case PE_ISTREAMCTRL_VIDEO_TYPE_VC1:
            return 0xEA;
        default:
            return 0xFF;
    }
}

// One register field replaced; the old value of the register is handed back.
bool SetPsrField(u32 n, u32 keep, u32 value, u32* old, const char* readFailure, const char* writeFailure) {
    if (PlayCtrlGetPSR(n, old) != 0) {
        AppLog("%s", readFailure);
        return false;
    }
    if (PlayCtrlSetPSR(n, (*old & keep) | value) != 0) {
        AppLog("%s", writeFailure);
        return false;
    }
    return true;
}

struct OldStreams {
    u32 psr0, psr1, psr2, psr14;
};

bool WriteStreamRegisters(tagPBC_HANDLE* handle, const tagPBC_STREAM_CONTEXT* c, OldStreams* old) {
    if (!SetPsrField(1, ~0xFFu, c->audioStream & 0xFF, &old->psr1, "PbcPLCtrlBegStream: Failed to get AudioStn!",
                     "PbcPLCtrlBegStream: Failed to set audio stream number!"))
        return false;
    if (!SetPsrField(2, 0xF000F000u, (c->pipSubtitleStream & 0xFFF) << 16 | (c->subtitleStream & 0xFFF),
                     &old->psr2, "PbcPLCtrlBegStream: Failed to get PG/TextST stream number!",
                     "PbcPLCtrlBegStream: Failed to set subtitle number!"))
        return false;
    tagPBC_GRAPHICS_PRESENTATION presentation{};
    if (PbcPLCtrlGetGraphicsPresentation(handle, PBC_KIND_PG_TEXTST, c->playItem, c->subtitleStream, &presentation,
                                         4) == 0) {
        const u32 mode = presentation.presentation == 3 ? 2 : presentation.presentation == 4 ? 3 : 0;
        u32 psr22 = 0;
        if (PlayCtrlGetPSR(22, &psr22) != 0 || PlayCtrlSetPSR(22, (psr22 & ~0x6u) | mode << 1) != 0)
            AppLog("PbcPLCtrlBegStream: Failed to set the subtitle stereoscopic mode!");
    }
    if (!SetPsrField(0, ~0xFFu, c->igStream & 0xFF, &old->psr0, "PbcPLCtrlBegStream: Failed to get IG Stn!",
                     "PbcPLCtrlBegStream: Failed to set IG stream number!"))
        return false;
    return SetPsrField(14, ~0xFFFFu, (c->secondaryVideoStream & 0xFF) << 8 | (c->secondaryAudioStream & 0xFF),
                       &old->psr14, "PbcPLCtrlBegStream: Failed to get Secondary Video Stn!",
                       "PbcPLCtrlBegStream: Failed to set secondary video stream number!");
}

void RaiseStreamChanges(tagPBC_HANDLE* handle, const tagPBC_STREAM_CONTEXT* c, const tagPLAYITEM_db* item,
                        const OldStreams& old) {
    if ((old.psr1 & 0xFF) != c->audioStream) Raise(handle, PLAYCTRL_EVENT_AUDIO_CHANGE, c->audioStream);
    if ((old.psr2 & 0xFFF) != c->subtitleStream) Raise(handle, PLAYCTRL_EVENT_PG_TEXTST_CHANGE, c->subtitleStream);
    if ((old.psr14 & 0xFF) != c->secondaryAudioStream)
        Raise(handle, PLAYCTRL_EVENT_SECONDARY_AUDIO_CHANGE, c->secondaryAudioStream);
    if ((old.psr14 >> 8 & 0xFF) != c->secondaryVideoStream)
        Raise(handle, PLAYCTRL_EVENT_SECONDARY_VIDEO_CHANGE, c->secondaryVideoStream);
    const tagSTN_TABLE_db& stn = item->STN_table;
    const bool subtitles = stn.number_of_PG_textST_stream_entries || stn.number_of_PiP_PG_textST_stream_entries;
    (void)PbcRaiseEvent(handle, subtitles ? PLAYCTRL_EVENT_SUBTITLE_AVAILABLE : PLAYCTRL_EVENT_SUBTITLE_UNAVAILABLE,
                        nullptr);
}

// Primary audio from a slideshow sub path keeps playing with its pictures.
bool AudioOnSlideshow(tagPBC_HANDLE* handle, const tagPBC_STREAM_CONTEXT* c, const tagPLAYITEM_db* item) {
    const tagSTN_TABLE_db& stn = item->STN_table;
    if (PbcPLCtrlGetDRStreamType(handle, PBC_KIND_AUDIO, c->playItem, c->audioStream) != PBC_DR_STREAM_SUBPATH ||
        c->audioStream == 0 || c->audioStream > stn.number_of_primary_audio_stream_entries)
        return false;
    tagSUBPATH_db* subPath = nullptr;
    if (MPLSGetSubPath(stn.primary_audio[c->audioStream - 1].stream_entry.ref_to_SubPath_id, &subPath) != 0) {
        AppLog("%s: MPLSGetSubPath() FAILED!\n", kFn);
        return false;
    }
    return subPath->SubPath_type == kSubPathSlideshowAudio;
}

// A dependent view from a sub path keeps reader stream 1; an offset
// sequence id beyond what the item's dependent view carries is dropped.
bool DependentViewOnSubPath(tagPBC_HANDLE* handle, u16 playItem) {
    if (PbcPLCtrlDoPlaySSVideo(handle->sourceVideoFormat) != 1) return false;
    const tagSS_VIDEO_ENTRY_db* view = pbcplctrlDependentView(playItem, kFn);
    if (!view) return false;
    u8 offsetId = 0;
    if (PlayCtrlGetMetadataOffsetID(&offsetId) == 0 && offsetId < kNoOffsetId &&
        offsetId >= view->number_of_offset_sequences)
        (void)PlayCtrlSetMetadataOffsetID(kNoOffsetId);
    return view->stream_entry.stream_type == kDependentViewOnSubPath;
}

// An asynchronous picture-in-picture stream that is due is chosen now and
// configured paused; its secondary audio goes with it.
void ChooseAsyncPip(tagPBC_HANDLE* handle, const tagPLAYITEM_db* item, u32* video, u32* audio) {
    u32 chosen = kPbcStnNoSecondary;
    if (PbcStnSelectSecondaryVideo(kPbcStnNoSecondary, &item->STN_table, &chosen, 0, 1) != 0) {
        AppLog("PbcPLCtrlBegStream: PbcStnSelectSecondaryVideo() FAILED!");
        return;
    }
    if (chosen == kPbcStnNoSecondary) return;
    handle->asyncPipPending = 1;
    handle->asyncPipStream = chosen;
    *video = chosen;
    u32 withIt = kPbcStnNoSecondary;
    if (PbcStnSelectSecondaryAudio(kPbcStnNoSecondary, &item->STN_table, &withIt, chosen, kPbcStnNoAudio) != 0)
        AppLog("PbcPLCtrlBegStream: PbcStnSelectSecondaryAudio() FAILED!");
    else if (withIt != kPbcStnNoSecondary)
        *audio = withIt;
}

// A play item entered non-seamlessly: registers, events and every decoder
// set up for its streams. false when the playlist was ended on a failure.
bool ConfigureItem(tagPBC_HANDLE* handle, tagPBC_STREAM_CONTEXT* c, const tagPLAYITEM_db* item, u32 playlist) {
    (void)PEiStreamCtrlFlush(handle->peHandle, PBC_DR_STREAM_MAIN);
    handle->asyncPipPending = 0;
    const tagSTN_TABLE_db& stn = item->STN_table;
    const u8 baseViewOnly = static_cast<u8>(c->playRateParams.trick3D & 0xFF);
    if (stn.number_of_primary_video_stream_entries &&
        DecoderCodingType(handle->peHandle) != stn.primary_video[0].stream_attributes.stream_coding_type &&
        PbcPLCtrlSelectVideo(handle, c->playItem, baseViewOnly) != 0) {
        AppLog("%s(): Failed to select video stream\n", kFn);
        pbcplctrlFailPlaylist(handle);
        return false;
    }
    OldStreams old{};
    if (!WriteStreamRegisters(handle, c, &old)) {
        pbcplctrlFailPlaylist(handle);
        return false;
    }
    if (!c->notifySuppressed) RaiseStreamChanges(handle, c, item, old);
    if (c->playRateParams.trickFlag) return true;

    const bool slideshowAudio = AudioOnSlideshow(handle, c, item);
    const bool dependentView = DependentViewOnSubPath(handle, c->playItem);
    if (!slideshowAudio && !dependentView) pbcplctrlDropSecondaryInput(handle, kFn);
    u32 secondaryVideo = c->secondaryVideoStream;
    u32 secondaryAudio = c->secondaryAudioStream;
    if (secondaryVideo == kPbcStnAsyncPipDue) ChooseAsyncPip(handle, item, &secondaryVideo, &secondaryAudio);

    const u32 subtitle = PbcAvPresIsPipSTValid(handle) == 1 ? c->pipSubtitleStream : c->subtitleStream;
    const struct {
        u32 kind, number;
        u16 previous;
    } kinds[] = {
        {PBC_KIND_PG_TEXTST, subtitle, static_cast<u16>(handle->activeSubtitleStream)},
        {PBC_KIND_IG, c->igStream, static_cast<u16>(old.psr0 & 0xFF)},
        {PBC_KIND_AUDIO, c->audioStream, 0},
        {PBC_KIND_SECONDARY_VIDEO, secondaryVideo, 0},
        {PBC_KIND_SECONDARY_AUDIO, secondaryAudio, 0},
        {PBC_KIND_DEPENDENT_VIEW, c->ssStream, 0},
    };
    u32 subPathKind = 0;
    u32 subPathNumber = 0;
    for (const auto& k : kinds) {
        u8 needs = 0;
        (void)pbcplctrlConfigStream(handle, playlist, c, k.kind, k.number, k.previous, &needs,
                                    slideshowAudio ? 1 : 0);
        if (needs == 1) {
            subPathKind = k.kind;
            subPathNumber = k.number;
        }
    }
    if (subPathKind) {
        pbcplctrlResumeInput(handle, PBC_DR_STREAM_SUBPATH);
        handle->pendingSubResumeItem = kPbcNoPlayItem;
        if (DRQueueControl(handle->drHandle, DR_STREAM_1, DR_QUEUE_ENABLE) != 0)
            AppLog("%s: DRQueueControl() FAILED!\n", kFn);
        if (PbcPLCtrlPlaySubPlayitem(handle, c->playItem, c->startTime, 0, subPathKind, subPathNumber, 0) != 0)
            AppLog("PbcPLCtrlBegStream: Failed to play secondary stream!");
    }
    return true;
}

// The engine's rate follows the item's, unless playback is paused or stilled.
void FollowRate(tagPBC_HANDLE* handle, tagPBC_STREAM_CONTEXT* c) {
    handle->jumpInProgress = 0;
    _tagPE_ISTREAMCTRL_PLAYRATE engine{};
    if (PEiStreamCtrlGetRate(handle->peHandle, &engine) != 0) AppLog("%s: PEiStreamCtrlGetRate() FAILED!\n", kFn);
    const u32 rate = c->playRateParams.rate;
    if (handle->engineState == PBC_STATE_PLAYING && rate != 0 && rate != 1 &&
        (rate != engine.rate || c->connection == 0) &&
        PEiStreamCtrlSetRate(handle->peHandle, &c->playRateParams) != 0)
        AppLog("%s: PEiStreamCtrlSetRate() FAILED!\n", kFn);
}

// The following item in play order goes to the reader now. false when the
// playlist was ended on a failure (*result is then the answer).
bool QueueNextItem(tagPBC_HANDLE* handle, tagPBC_STREAM_CONTEXT* c, const tagPLAYITEM_db* item,
                   const tagAPPINFOPLAYLIST_db* app, int* result) {
    if (c->nextQueued == 1) {
        AppLog("PbcPLCtrlBegStream:  Next playitem is already queued, not sending next playitem");
        return true;
    }
    const bool backward = handle->playBackward != 0;
    u16 next = PbcPLCtrlGetNextPlayitem(handle, c->playItem, c->playRateParams.direction);
    if (next == kPbcNoPlayItem) return true;
    tagPLAYITEM_db* nextItem = nullptr;
    if (MPLSGetPlayItem(next, &nextItem) != 0) {
        AppLog("PbcPLCtrlBegStream: Failed to get playitem!");
        pbcplctrlFailPlaylist(handle);
        *result = 0;
        return false;
    }
    u32 time = backward ? nextItem->OUT_time : nextItem->IN_time;
    const bool randomOrder = app->PlayList_playback_type == 2 || app->PlayList_playback_type == 3;
    const u8 shuffleIndex = randomOrder ? static_cast<u8>(PbcPLCtrlGetRandomShuffleState().historyIndex +
                                                          (backward ? -1 : 1))
                                        : 255;
    u32 direction = backward ? 1 : 0;
    u32 rate = handle->playRate;
    if (nextItem->PlayItem_random_access_flag) {
        AppLog("Entering a random_access_flag restricted area!");
        if (backward) {
            next = PbcPLCtrlGetPrevPlayitem(handle, next);
            if (MPLSGetPlayItem(next, &nextItem) != 0) {
                AppLog("PbcPLCtrlBegStream: Failed to get playitem!");
                pbcplctrlFailPlaylist(handle);
                *result = -1;
                return false;
            }
        }
        PbcPLCtrlNotifyPlayRateChange(handle, kNormalRate);
        rate = kNormalRate;
        direction = 0;
        time = nextItem->IN_time;
    }
    c->nextQueued = 1;
    (void)PbcPLCtrlPlayPlayitem(handle, c->playItem, next, time, direction, rate, shuffleIndex, 0, 1,
                                pbcplctrlIsStillItem(item) ? 0 : 9, 0, 0);
    return true;
}

}  // namespace

void pbcplctrlResumeInput(tagPBC_HANDLE* handle, u32 input) {
    if (PEiStreamCtrlResumeFromIdle(handle->peHandle, static_cast<_tagPE_ISTREAMCTRL_INPUT>(input)) == 0) return;
    AppLog("PbcPLCtrlBegStream: PEiStreamCtrlResumeFromIdle() FAILED!");
    pbcplctrlFailPlaylist(handle);
}

int PbcPLCtrlBegStream(tagPBC_HANDLE* handle, tagPBC_STREAM_CONTEXT* context, u32 input, u32 /*retry*/) {
    if (!handle || !context) {
        AppLog("PbcPLCtrlBegStream: NULL pointer!");
        if (handle) pbcplctrlFailPlaylist(handle);
        return -2;
    }
    u32 playlist = 0;
    if (PlayCtrlGetPSR(6, &playlist) != 0 || context->playlist != playlist) {
        // The stale context of a playlist stopped for another one: passed
        // over like every context until the stop's abort-complete message,
        // not taken for a fault of the playlist now starting.
        if (handle->abortPending == 1) {
            (void)OS_SemGive(handle->abortSafe);
            Tail(handle, context, input, true);
            return 0;
        }
        AppLog("PbcPLCtrlBegStream: WRONG PLAYLIST!");
        pbcplctrlFailPlaylist(handle);
        return -1;
    }
    // Stale sub-path contexts too: their next sub-play-item would set the
    // stopped reader going again.
    if (handle->abortPending == 1) {
        (void)OS_SemGive(handle->abortSafe);
        Tail(handle, context, input, true);
        return 0;
    }
    if (input != 0) return pbcplctrlBegSubPathStream(handle, context, input);
    if ((handle->itemTransitionFlags & kPbcPEBeginWaitsForDecodeDone) && context->connection != 0) {
        u32 time = 0;
        if (context->connection != kSeamlessAngleChange || PlayCtrlGetPSR(8, &time) != 0 ||
            time < context->startTime)
            return -4;
        AppLog("PbcPLCtrlBegStream PI %u: Angle Change Catch Seamless - Angle edge detected\n",
               static_cast<unsigned>(context->playItem));
        handle->itemTransitionFlags &= ~kPbcPEBeginWaitsForDecodeDone;
    }
    (void)OS_SemGive(handle->abortSafe);

    if (context->skipped) return RetrySkippedItem(handle, context);
    if (handle->engineState != PBC_STATE_PAUSED) {
        handle->playBackward = context->playRateParams.direction != 0 ? 1 : 0;
        handle->playRate = context->playRateParams.rate;
    }
    tagAPPINFOPLAYLIST_db* app = nullptr;
    if (MPLSGetAppInfo(&app) != 0) {
        AppLog("PbcPLCtrlBegStream: MPLSGetAppInfo() Failed!");
        pbcplctrlFailPlaylist(handle);
        return -1;
    }
    if (app->PlayList_playback_type == 2 || app->PlayList_playback_type == 3)
        PbcPLCtrlRecordRandomShuffleItem(context->shuffleIndex, context->playItem,
                                         app->PlayList_playback_type == 3 ? 1 : 0);
    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(context->playItem, &item) != 0) {
        AppLog("%s:%u - MPLSGetPlayItem: Failed to get playitem!\n", kSourceFile, __LINE__);
        pbcplctrlFailPlaylist(handle);
        return 0;
    }
    CheckAngle(handle, item);
    if (!context->notifySuppressed)
        (void)PbcRaiseEvent(handle,
                            item->STN_table.number_of_secondary_video_stream_entries ? PLAYCTRL_EVENT_PIP_AVAILABLE
                                                                                    : PLAYCTRL_EVENT_PIP_UNAVAILABLE,
                            nullptr);
    bool resume = true;
    switch (context->connection) {
        case 0:
        case 1:
            if (!ConfigureItem(handle, context, item, playlist)) return 0;
            break;
        case 5:
        case 6:
            resume = false;
            if (handle->pendingSubResumeItem == context->playItem &&
                context->startTime + 45000ull >= handle->pendingSubResumeTime) {
                pbcplctrlResumeInput(handle, PBC_DR_STREAM_SUBPATH);
                handle->pendingSubResumeItem = kPbcNoPlayItem;
            }
            break;
        default:
            break;
    }
    FollowRate(handle, context);
    int result = 0;
    if (!QueueNextItem(handle, context, item, app, &result)) return result;
    Tail(handle, context, input, resume);
    return 0;
}
