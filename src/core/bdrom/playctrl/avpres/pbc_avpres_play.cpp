// A change of play rate or direction on the engine task. Normal and slow
// forward play keep the decoders running and only re-queue what follows;
// a trick mode or a change of direction restarts playback at the presented
// position, with the main-clip graphics taken out for the trick and put back
// after it.
#include "core/bdrom/playctrl/avpres/pbc_avpres_play.h"

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/avpres/pbc_avpres.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/scenario/pbc_pbscenario.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/playlist/pbc_stream_entries.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "dr/dr_base/dr.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr const char* kFn = "pbcAvPresPlay";
constexpr u32 kPausedRate = 1;
constexpr u32 kStartAtPosition = 0;
constexpr u32 kStartSeamless = 6;
constexpr u32 kStartAngleChange = 7;
constexpr u32 kStartOwnConnection = 9;
constexpr u8 kVideoBBTrickPlay = 0x2;
constexpr u8 kNoOffsetId = 255;
constexpr tag_PE_PRESENTATION_PLANE kOffsetPlanes[] = {2, 1};
// The elementary streams of the main path and of the synchronous sub path.
constexpr _tagPE_ISTREAMCTRL_INPUT kStreams[] = {0, 1};

// What the reader is to start once the rate is in force.
struct Start {
    u16 playItem = kPbcNoPlayItem;
    u32 time = 0;
    u32 mode = kStartSeamless;
    u8 shuffleIndex = kPbcNotRandom;
};

u32 Psr(u32 n) {
    u32 value = 0;
    (void)PbcRegGetPSR(n, &value);
    return value;
}

int SetRateOnStreams(tagPBC_HANDLE* handle, const _tagPE_ISTREAMCTRL_PLAYRATE& rate) {
    for (_tagPE_ISTREAMCTRL_INPUT input : kStreams) {
        if (PEiStreamCtrlSetRateStream(handle->peHandle, &rate, input) != 0) {
            AppLog("%s: PEiStreamCtrlSetRateStream() FAILED!\n", kFn);
            return -1;
        }
    }
    return 0;
}

// Stops what plays and sets up the decoders for the new rate; the item of
// PSR 7 is then started again at PSR 8.
int Restart(tagPBC_HANDLE* handle, const _tagPE_ISTREAMCTRL_PLAYRATE& rate, Start* start) {
    for (_tagPE_ISTREAMCTRL_INPUT input : kStreams) {
        if (PEiStreamCtrlPauseStream(handle->peHandle, input) != 0) {
            AppLog("%s: PEiStreamCtrlPauseStream() FAILED!\n", kFn);
            return -1;
        }
    }
    // Before the reader stops: its stop waits for the prefetcher's command,
    // which waits for a clip to be enabled until an abort is pending.
    handle->abortPending = 1;
    if (DRStop(handle->drHandle) != 0) AppLog("%s: DRStop() FAILED!\n", kFn);
    u16 item = 0;
    u32 time = 0;
    if (pbcScenarioPosition(handle, &item, &time) != 0) {
        // Restarting at item 0, time 0 would jump; playback stays stopped.
        AppLog("%s: Failed to read the play position!\n", kFn);
        return -1;
    }
    for (_tagPE_ISTREAMCTRL_INPUT input : kStreams) (void)PEiStreamCtrlStopStream(handle->peHandle, input);
    pbcScenarioPostAbortComplete(
        handle, "PbcAvPres: PBCENGINE_MSGTYPE_ABORT_COMPLETE: pbcEngineSendMessage FAILED.  FIX ME!!");
    if (SetRateOnStreams(handle, rate) != 0) return -1;
    // Pending before the call: the completion can arrive before it returns.
    handle->prefillPending[PBC_DR_STREAM_MAIN] = 1;
    if (PEiStreamCtrlPrefill(handle->peHandle, PE_ISTREAMCTRL_INPUT_MAIN, 0) != 0) {
        handle->prefillPending[PBC_DR_STREAM_MAIN] = 0;
        AppLog("%s: PEiStreamCtrlPrefill() FAILED!\n", kFn);
        return -1;
    }
    start->playItem = item;
    start->time = time;
    start->mode = kStartAtPosition;
    return 0;
}

// Normal or slow forward play: the decoders take the rate as they run. When
// nothing follows the current item in the reader any more, the next item is
// queued at the new rate.
int InPlace(tagPBC_HANDLE* handle, tagPBC_STREAM_CONTEXT* current, bool hasSuccessor, bool random,
            u32 backward, const _tagPE_ISTREAMCTRL_PLAYRATE& rate, Start* start) {
    if (!hasSuccessor && start->mode != kStartAngleChange) {
        const u16 next =
            PbcPLCtrlGetNextPlayitem(handle, current->playItem, current->playRateParams.direction);
        if (next != kPbcNoPlayItem) {
            tagPLAYITEM_db* item = nullptr;
            if (MPLSGetPlayItem(next, &item) != 0 || !item) {
                AppLog("%s: Failed to get playitem!\n", kFn);
                return -1;
            }
            current->nextQueued = 1;
            start->playItem = next;
            start->time = backward ? item->OUT_time : item->IN_time;
            start->mode = kStartOwnConnection;
            if (random) start->shuffleIndex = static_cast<u8>(start->shuffleIndex + (backward ? -1 : 1));
        }
    }
    return SetRateOnStreams(handle, rate);
}

// The IG stream of PSR 0 when the play item's own clip carries it.
bool MainClipIG(u16 playItem, u32* stream) {
    *stream = Psr(0) & 0xFF;
    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(playItem, &item) != 0 || !item) return false;
    const tagSTREAM_ENTRY_db* entry = PbcStreamEntry(*item, PBC_KIND_IG, *stream);
    return entry && entry->stream_type == kPbcEntryOnPlayItem;
}

// Trick play presents no PG and no main-clip IG: they are taken out when it
// starts and configured again when it ends.
void TrickGraphics(tagPBC_HANDLE* handle, bool wasTrick, bool isTrick, u16 playItem) {
    if (wasTrick == isTrick) return;
    u32 ig = 0;
    const bool mainClipIG = MainClipIG(playItem, &ig);
    if (wasTrick) {
        const u32 playlist = Psr(6);
        if (PbcPLCtrlConfigPGandTextST(handle, playlist, playItem, Psr(2) & 0xFFF) != 0)
            AppLog("%s: PbcPLCtrlConfigPGandTextST() FAILED!\n", kFn);
        if (mainClipIG && PbcPLCtrlConfigIG(handle, playlist, playItem, ig) != 0)
            AppLog("%s:: PbcPLCtrlConfigIG() FAILED!\n", kFn);
        return;
    }
    (void)PEiStreamCtrlDemuxRemovePG(handle->peHandle);
    if (mainClipIG) (void)PEiStreamCtrlDemuxRemoveIG(handle->peHandle);
}

// A trick mode presented without stereoscopy shows the base view to both
// eyes with the graphics at zero offset; the video stream is selected again
// for the view it needs.
int TrickStereo(tagPBC_HANDLE* handle, const _tagPE_ISTREAMCTRL_PLAYRATE& was,
                const _tagPE_ISTREAMCTRL_PLAYRATE& now) {
    const u8 baseViewOnly = static_cast<u8>(now.trick3D);
    if (PlayCtrlGetOutputMode() == 0 || static_cast<u8>(was.trick3D) == baseViewOnly) return 0;
    const u16 playItem = static_cast<u16>(Psr(7) & 0xFFFF);
    if (baseViewOnly) {
        (void)PEiConfigureLockMetadataOffsetId(handle->peHandle);
        for (tag_PE_PRESENTATION_PLANE plane : kOffsetPlanes)
            (void)PEiConfigureSetMetadataOffsetId(handle->peHandle, plane, kNoOffsetId);
        const int bb = PbcAvPresVideoBB(handle, 1, kVideoBBTrickPlay, 0);
        if (bb != 0) {
            AppLog("%s(): Failed to set video B-B\n", kFn);
            return bb;
        }
    }
    if (PbcPLCtrlSelectVideo(handle, playItem, baseViewOnly) != 0) {
        AppLog("%s(): Failed to select video stream\n", kFn);
        return -1;
    }
    return 0;
}

}  // namespace

int pbcAvPresPlay(tagPBC_HANDLE* handle, u32 backward, u32 rate) {
    if (!handle) {
        AppLog("pbcAvPresPlay: NULL handle!");
        return -2;
    }
    tagPBC_STREAM_CONTEXT* current = nullptr;
    tagPBC_STREAM_CONTEXT* next = nullptr;
    Start start;
    {
        const PbcAvPresQueueHold hold(handle, PBC_DR_STREAM_MAIN);
        if (pbcAvPresGetContexts(handle, kFn, &current, &next) != 0) return -1;
        if (current->playlist != Psr(6)) {
            AppLog("%s: WRONG PLAYLIST!\n", kFn);
            return -1;
        }
        if (handle->playRate == rate && rate != kPausedRate && handle->playBackward == backward) return 0;
        if (next && next->connection == kStartAngleChange) {
            start.playItem = next->playItem;
            start.time = next->startTime;
            start.mode = kStartAngleChange;
        }
    }
    // The reader answers 0 when it gave back a queued play command: that
    // command's context is the newest of the ring, and the item started
    // below takes its place instead of a new one.
    const bool droppedQueued = DRQueueControl(handle->drHandle, DR_STREAM_0, DR_QUEUE_DROP) == 0;

    _tagPE_ISTREAMCTRL_PLAYRATE now{};
    _tagPE_ISTREAMCTRL_PLAYRATE was{};
    // A record left zero would read as normal forward play and pick the
    // in-place path where a restart is due.
    if (PEiStreamCtrlConfigPlayRateParam(handle->peHandle, rate, backward, &now) != 0 ||
        PEiStreamCtrlGetRate(handle->peHandle, &was) != 0) {
        AppLog("%s: Failed to read or build the play rate!\n", kFn);
        return -1;
    }
    tagAPPINFOPLAYLIST_db* app = nullptr;
    if (MPLSGetAppInfo(&app) != 0 || !app) {
        AppLog("pbcAvPresPlay: Failed to get playlist info!");
        return -1;
    }
    const bool random = pbcScenarioIsRandom(*app);
    if (random) start.shuffleIndex = PbcPLCtrlGetRandomShuffleIndex(handle);

    const bool wasTrick = was.trickFlag != 0;
    const bool isTrick = now.trickFlag != 0;
    if (wasTrick || isTrick || was.direction != now.direction) {
        if (Restart(handle, now, &start) != 0) return -1;
    } else if (InPlace(handle, current, next && !droppedQueued, random, backward, now, &start) != 0) {
        return -1;
    }

    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(current->playItem, &item) == 0 && item && item->PlayItem_random_access_flag == 0)
        current->playRateParams = now;
    const u16 presented = static_cast<u16>(Psr(7) & 0xFFFF);
    TrickGraphics(handle, wasTrick, isTrick, presented);
    const int stereo = TrickStereo(handle, was, now);
    if (stereo != 0) return stereo;

    if (start.playItem != kPbcNoPlayItem &&
        PbcPLCtrlPlayPlayitem(handle, current->playItem, start.playItem, start.time, backward, rate,
                              start.shuffleIndex, 0, droppedQueued ? 0 : 1, start.mode, 0, 0) != 0) {
        AppLog("%s: Failed to play playitem!\n", kFn);
        return -1;
    }
    return 0;
}
