// Whether the secondary video is shown and the secondary audio heard at a
// presentation time: the secondary video needs its sub path present, the
// display switch of PSR 14 and normal-speed play; the secondary audio goes
// with it.
//
// Decisions recorded here:
// - Trick play hides the secondary video only while playing: a paused
//   picture (rate 1) keeps its window, and its secondary audio is muted.
// - A null handle is answered -2 by PbcPLCtrlUpdatePIP, with a log line.
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/audio/pe_iconfig_mixer.h"
#include "util/log.h"

namespace {

constexpr u32 kPsrPlayItem = 7;
constexpr u32 kPsrPresentationTime = 8;
constexpr u32 kPsrSecondaryStreams = 14;
constexpr u32 kNoSecondaryStream = 255;
constexpr u32 kPipPlane = 0;
constexpr u32 kPrimaryPlane = 1;
constexpr u32 kSecondaryAudioMixerStream = 1;

u32 ReadPsr(u32 n) {
    u32 value = 0;
    (void)PlayCtrlGetPSR(n, &value);
    return value;
}

// Trick play only counts while playing: a paused picture keeps its window.
bool NormalSpeed(const tagPBC_HANDLE& h) {
    return h.engineState.load() != PBC_STATE_PLAYING ||
           (h.playRate.load() == 1000 && h.playBackward.load() == 0);
}

}  // namespace

void pbcplctrlDisplaySecondaryAudioVideo(tagPBC_HANDLE* handle, u16 playItem, u32 time, u32 flag) {
    if (!handle) {
        AppLog("pbcplctrlDisplaySecondaryAudioVideo: NULL pointer!");
        return;
    }
    const u32 psr14 = ReadPsr(kPsrSecondaryStreams);
    const u32 video = psr14 & 0x80000000u ? psr14 >> 8 & 0xFF : kNoSecondaryStream;
    const u32 audio = psr14 & 0x40000000u ? psr14 & 0xFF : kNoSecondaryStream;
    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(playItem, &item) != 0 || !item) {
        AppLog("pbcplctrlDisplaySecondaryAudioVideo: Failed to get playitem information");
        return;
    }

    u32 found = 0;
    tagSUBPATH_db* path = nullptr;
    u16 subPlayItem = 0;
    if (pbcPLCtrlFindSecondaryVideoSubpath(handle, playItem, video, time, &found, &path, &subPlayItem) != 0) {
        AppLog("pbcplctrlDisplaySecondaryAudioVideo: pbcPLCtrlFindSecondaryVideoSubpath failed");
        found = 0;
    }
    const bool shown = found && handle->engineState.load() != PBC_STATE_STOPPED && NormalSpeed(*handle) &&
                       handle->secondaryVideoPresenting.load();
    if (shown) {
        // A synchronous window is placed at its begin of stream; the reports
        // only switch it on and off.
        const bool placedAtBegin = path && (path->SubPath_type == 5 || path->SubPath_type == 7) && flag == 1;
        if (!placedAtBegin) {
            pbcplctrlConfigPiPWindow(handle, playItem, subPlayItem, time, flag);
            if (handle->pipWindowShown && handle->secondaryVideoPresenting.load())
                (void)PEiConfigureSetVideoPlaneVisible(handle->peHandle, kPipPlane, 1);
        }
    } else {
        (void)PEiConfigureSetVideoPlaneVisible(handle->peHandle, kPipPlane, 0);
        handle->pipWindowShown = 0;
        (void)PEiConfigureSetVideoPlaneVisible(handle->peHandle, kPrimaryPlane, 1);
    }

    if (flag != 1) return;
    u32 heardFound = 0;
    if (pbcPLCtrlFindSecondaryAudioSubpath(handle, playItem, audio, time, &heardFound) != 0) {
        AppLog("pbcplctrlDisplaySecondaryAudioVideo: pbcPLCtrlFindSecondaryAudioSubpath failed");
        heardFound = 0;
    }
    const bool heard = heardFound && handle->playRate.load() == 1000 && handle->playBackward.load() == 0 &&
                       (item->STN_table.number_of_secondary_video_stream_entries == 0 || shown);
    (void)PEiConfigureAMSetStreamMute(handle->peHandle, kSecondaryAudioMixerStream, heard ? 0 : 1);
}

int PbcPLCtrlUpdatePIP(tagPBC_HANDLE* handle, u32 flag) {
    if (!handle) {
        AppLog("PbcPLCtrlUpdatePIP: NULL pointer!");
        return -2;
    }
    const u16 item = static_cast<u16>(ReadPsr(kPsrPlayItem));
    if (flag)
        pbcplctrlDisplaySecondaryAudioVideo(handle, item, ReadPsr(kPsrPresentationTime), 1);
    else
        pbcplctrlDisplaySecondaryAudioVideo(handle, item, handle->asyncPipTime, 0);
    return 0;
}
