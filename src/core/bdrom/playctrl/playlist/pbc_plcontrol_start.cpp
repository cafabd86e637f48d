// Playlist start: a loaded playlist set up (registers, stereoscopic mode,
// clip information, video) and its first play item started.
#include <cstdlib>

#include "bdmv/clpinfodb/clpinfodb.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "usrapi/usrapi.h"
#include "core/bdrom/playctrl/playlist/pbc_clip_name.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol_marks.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol_scan.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "dr/dr_base/dr.h"
#include "os/os.h"
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/env.h"
#include "util/log.h"

namespace {

constexpr u32 kPsrChapter = 5;
constexpr u32 kPsrPlaylist = 6;
constexpr u32 kPsrPlayItem = 7;
constexpr u32 kPsrTime = 8;
constexpr u32 kPsrStereoStatus = 22;
constexpr u32 kPsrDisplayCapability = 23;

constexpr u32 kNormalRate = 1000;
// Written to the chapter register for an interactive title, in place of a chapter number.
constexpr u16 kNoChapter = 65535;
// From this many clips on, the host is told to expect a wait while the clip
// information loads.
constexpr u32 kManyClips = 26;
// The one authored disc whose picture-in-picture needs luma keying switched on.
constexpr u32 kLumaKeyPlaylist = 15;
constexpr int kLumaKeyDisc = 24;

constexpr const char* kClipDir = "/mnt/cdrom/BDMV/CLIPINF/";
constexpr const char* kClipBackupDir = "/mnt/cdrom/BDMV/BACKUP/CLIPINF/";

// Both the playlist and the MISAUTHORED variable must match: playlist 15 with the value 24 answers
// true. An unset variable or text that atoi reads as 0 answers false.
bool LumaKeyWorkaround(u32 playlist) {
    if (playlist != kLumaKeyPlaylist) return false;
    const auto value = EnvGet("MISAUTHORED");
    return value && std::atoi(value->c_str()) == kLumaKeyDisc;
}

// The stereoscopic choice of a start: whether the playlist plays in
// 3D and whether its STN table SS makes the offset id worth applying again.
struct Stereo {
    u8 is3D;
    bool reapplyOffset;
};

// Never switches 3D on: it keeps a stereoscopic status that is already set, or clears it when the
// playlist or the display rules it out. When the status is off it may announce the offset id, and
// the start stays in 2D.
Stereo ChooseStereo(tagPBC_HANDLE* handle) {
    u32 psr22 = 0;
    u32 psr23 = 0;
    {
        PbcRegisterLock lock{*handle};
        (void)PbcRegGetPSR(kPsrStereoStatus, &psr22);
        (void)PbcRegGetPSR(kPsrDisplayCapability, &psr23);
    }
    tagSTN_TABLE_SS_db* ss = nullptr;
    // A table without entries counts as no table.
    const bool usableTable = MPLSGetStnTableSS(&ss) == 0 && ss && ss->number_of_entries >= 1;
    if (psr22 & 1) {
        // 3D is kept only if the table has an entry and bit 0 of both the status and the
        // capability register is set.
        if (usableTable && (psr23 & 1)) return {1, true};
        PbcRegisterLock lock{*handle};
        // The register is read again because the lock was released in between: only bit 0 is
        // cleared, and a change another task made to the other bits is kept. If this read fails
        // nothing is written.
        if (PbcRegGetPSR(kPsrStereoStatus, &psr22) == 0) (void)PbcRegSetPSR(kPsrStereoStatus, psr22 & ~1u);
        return {0, false};
    }
    u8 id = 255;
    if (PlayCtrlGetMetadataOffsetID(&id) != 0) {
        AppLog("PbcPLCtrlStartPL: PlayCtrlGetMetadataOffsetID() FAILED!");
        return {0, false};
    }
    // Without a usable table, an id other than 255 raises no event.
    if (usableTable || id == 255) {
        u32 data = id;
        (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_OFFSET_ID_CHANGE, &data);
    }
    return {0, false};
}

// Loads the clip information of every clip the playlist needs. Held under
// clipInfoMutex: the attribute queries of other tasks read a clip bound in
// the database that is unloaded here.
bool LoadClipInformation(tagPBC_HANDLE* handle) {
    (void)OS_SemTakeTrack(handle->clipInfoMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    (void)ClpInfoMgrUnload();
    // The walk ends at the first clip that fails, so no later one is loaded. The mutex stays held
    // over the unload and all the loads, so a task that takes it never meets a half-loaded set.
    const PbcClipWalk walk = pbcPLCtrlWalkClips([](const char* name) {
        u32 clip = 0;
        if (!PbcClipNumber(name, &clip)) {
            // The precision of 5 is needed because the names in the database are not terminated.
            AppLog("PbcPLCtrlStartPL: clip name %.5s is not five digits", name);
            return false;
        }
        if (ClpInfoMgrLoad(clip, kClipDir, kClipBackupDir) != 0) {
            AppLog("PbcPLCtrlStartPL: ClpInfoMgrLoad() FAILED!");
            return false;
        }
        return true;
    });
    (void)OS_SemGive(handle->clipInfoMutex);
    switch (walk.failure) {
        case PbcClipWalkFailure::None:
            return true;
        case PbcClipWalkFailure::Visitor:
            return false;  // logged by the visitor
        case PbcClipWalkFailure::PlayItemCount:
            AppLog("PbcPLCtrlStartPL: MPLSGetNumberOfPlayItems() FAILED!");
            return false;
        case PbcClipWalkFailure::SubPathCount:
            AppLog("PbcPLCtrlStartPL: MPLSGetNumberOfSubPaths() FAILED!");
            return false;
        case PbcClipWalkFailure::PlayItem:
            AppLog("PbcPLCtrlStartPL: MPLSGetPlayItem() FAILED!");
            return false;
        case PbcClipWalkFailure::SubPath:
            AppLog("MPLSGetSubPath: MPLSGetSubPath() FAILED!");
            return false;
    }
    // Reached only by a value outside the enumeration, as each named case has returned above.
    return false;
}

// Clip information and the primary video of a playlist that was not set up yet.
bool SetUpNewPlaylist(tagPBC_HANDLE* handle, u32 playlist, u16 playItem) {
    (void)PEiStreamCtrlStop(handle->peHandle, 1);
    // Names are counted, not distinct files: a clip used by two play items counts twice. With 26
    // names the host is told, with 25 it is not.
    const bool many = pbcPLCtrlGetNumberOfClips() >= kManyClips;
    if (many) UsrSendStatusEvent(USR_EVENT_CLIP_LOADING_STARTED, 1);
    if (!LoadClipInformation(handle)) return false;
    if (many) UsrSendStatusEvent(USR_EVENT_CLIP_LOADING_ENDED, 1);
    if (pbcplctrlConfigVideo(handle, playlist, playItem, 0) != 0) {
        AppLog("PbcPLCtrlStartPL: pbcplctrlConfigVideo() FAILED!");
        return false;
    }
    return true;
}

// Stops the playlist before answering, so that a start given up half-way does not stay behind. The
// answer is returned so that callers can leave in one statement.
int Fail(tagPBC_HANDLE* handle) {
    (void)PbcPLCtrlStopPL(handle, 0);
    return -1;
}

void ResetForStart(tagPBC_HANDLE* handle, u32 newPlaylist) {
    handle->playRate = kNormalRate;
    // Must be cleared before the first item is prefilled: PbcPLCtrlPrefillComplete does not run
    // the engine while a still is counting down.
    handle->stillCountdown = 0;
    handle->stillEndsPlaylist = 0;
    handle->playBackward = 0;
    handle->jumpInProgress = 0;
    handle->currentPlayItem = kPbcNoPlayItem;
    handle->engineState = PBC_STATE_PLAYING;
    handle->reportItemAtStart = newPlaylist;
    handle->itemTransitionFlags = 0;
    handle->activeWindowUpdate = 0;
    handle->fastSkipStep = 0;
    handle->fastSkipLastTime = 0;
}

}  // namespace

// The playlist must already be in the database, since everything here is read from it. Answers -5
// when secondary video cannot be shown in the present video mode, and -1 after stopping the
// playlist for other failures. The -5 comes before the handle is changed and does not stop the
// playlist.
int PbcPLCtrlStartPL(tagPBC_HANDLE* handle, u32 playlist, u16 playItem, u32 startTime, u8 shuffleIndex,
                     u32 newPlaylist) {
    const u32 pipMode = pbcplctrlGetPipMode();
    if (pipMode == kPbcPipUnreadable) {
        AppLog("PbcPLCtrlStartPL: Error determining PIP content in playlist!");
        return Fail(handle);
    }
    // Secondary video needs the video scaled into a window, which a kept
    // resolution or a video that is not full screen rules out.
    if ((pipMode & kPbcPipSecondaryVideo) && (handle->keepResolution == 1 || handle->fullScreenMode == 0))
        return -5;
    (void)PEiStreamCtrlSetPipMode(handle->peHandle, pipMode);

    ResetForStart(handle, newPlaylist);
    PbcPLCtrlNotifyPlayRateChange(handle, kNormalRate);

    const tagPLAYLISTMARK_db& marks = PbcPLCtrlMarks("PbcPLCtrlStartPL");
    // The mark index counts from 0 and the chapter from 1. With chapter marks at 0, 1000 and 2000
    // in the item, a start at 1500 gives index 1 and so chapter 2. A start before the first mark
    // gives index -1 and chapter 0.
    const u32 chapter = handle->interactiveTitle == 1
                            ? kNoChapter
                            : static_cast<u32>(PbcPLCtrlCalculatePLMark(&marks, playItem, startTime, 1) + 1);
    // Has to be read before register 7 is overwritten: the item start compares the clips of this
    // item with those of the new one to decide what can stay loaded.
    u32 previousItem = 0;
    {
        PbcRegisterLock lock{*handle};
        (void)PbcRegGetPSR(kPsrPlayItem, &previousItem);
        (void)PbcRegSetPSR(kPsrPlaylist, playlist);
        (void)PbcRegSetPSR(kPsrPlayItem, playItem);
        (void)PbcRegSetPSR(kPsrChapter, chapter);
        (void)PbcRegSetPSR(kPsrTime, startTime);
    }

    // The mode is set in both branches, so that one switched on for an earlier playlist does not
    // stay on.
    if (LumaKeyWorkaround(playlist)) {
        AppLog("PbcPLCtrlStartPL: MISAUTHORED disc, set pip luma key mode");
        (void)PEiConfigurePiPLumaKeyMode(handle->peHandle, 1);
    } else {
        AppLog("PbcPLCtrlStartPL: do not set pip luma key mode");
        (void)PEiConfigurePiPLumaKeyMode(handle->peHandle, 0);
    }

    handle->lastMarkIndex = PbcPLCtrlMarkInForce(marks, playItem, startTime, 3);

    u32 startData = startTime;
    (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_PLAYLIST_START, &startData);
    u32 itemData = playItem;
    (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_PLAYITEM_CHANGE, &itemData);
    (void)DRQueueControl(handle->drHandle, DR_STREAM_0, DR_QUEUE_ENABLE);

    // Comes before the output mode is configured, which takes the choice made here.
    const Stereo stereo = ChooseStereo(handle);
    handle->playlistIs3D = stereo.is3D;
    tagAPPINFOPLAYLIST_db* appInfo = nullptr;
    if (MPLSGetAppInfo(&appInfo) != 0 || !appInfo) {
        AppLog("PbcPLCtrlStartPL: MPLSGetAppInfo() Failed!");
        return Fail(handle);
    }
    // A failure here is only logged and the start goes on, unlike the missing AppInfo above.
    if (PbcPLCtrlConfigSSOutputMode(handle, stereo.is3D, appInfo->right_eye_base_view_flag) != 0)
        AppLog("PbcPLCtrlStartPL: PbcPLCtrlSetSSOutputMode() FAILED!");
    u32 baseView = appInfo->right_eye_base_view_flag;
    (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_PLAYLIST_3D_INFO, &baseView);
    // Only for a start that stays in 3D. The id is read and set again unchanged, after the output
    // mode has been configured, and a failure of either call ends the start.
    if (stereo.reapplyOffset) {
        u8 id = 255;
        if (PlayCtrlGetMetadataOffsetID(&id) != 0 || PlayCtrlSetMetadataOffsetID(id) != 0) {
            AppLog("PbcPLCtrlStartPL: PlayCtrlSetMetadataOffsetID() FAILED!");
            return Fail(handle);
        }
    }

    // A playlist that was already set up skips the stop of the engine, the clip information and
    // the video configuration. The same flag is passed to the item start below as forceSubReload,
    // so a new playlist loads its IG and text subtitles again even when their clips look
    // unchanged.
    if (newPlaylist == 1 && !SetUpNewPlaylist(handle, playlist, playItem)) return Fail(handle);

    u8 applicationType = PlayCtrlGetCurrentApplicationType();
    (void)PbcRaiseEvent(handle, PLAYCTRL_EVENT_APPLICATION_TYPE, &applicationType);
    // Its failures end the item through the reader's and decoders' events.
    (void)PbcPLCtrlPlayPlayitem(handle, static_cast<u16>(previousItem & 0xFFFF), playItem, startTime, 0,
                                handle->playRate, shuffleIndex, newPlaylist, 1, 0, 1, 0);
    (void)PEiStreamCtrlResumeStream(handle->peHandle, 0);
    (void)PEiStreamCtrlResumeStream(handle->peHandle, 1);
    handle->pipWindowShown = 0;
    handle->videoPlaneShownByWindow = 0;
    return 0;
}
