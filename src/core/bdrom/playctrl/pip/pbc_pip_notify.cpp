// Tells the host when a secondary video or secondary audio stream becomes
// available or unavailable at the play position (status events 70 to 73),
// and lets a sub path waiting to resume run again once its time is near.
//
// Decisions recorded here:
// - The second of lead before a waiting sub path's time is added in 64 bits,
//   so that a time near the end of the 32-bit range cannot wrap below it.
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "usrapi/usrapi.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "util/log.h"

namespace {

constexpr u32 kPsrSecondaryStreams = 14;
constexpr u32 kResumeLeadTicks = 45000;  // one second ahead of the sub path's time
constexpr u32 kSubPathInput = 1;

enum : u32 {
    kUoSecondaryVideoOnOff = 28,
    kUoSecondaryVideoChange = 29,
    kUoSecondaryAudioOnOff = 30,
    kUoSecondaryAudioChange = 31,
};

bool Masked(u64 mask, u32 uo) { return (mask >> (63 - uo) & 1) != 0; }

using Finder = int (*)(tagPBC_HANDLE*, u16, u32, u32, u32*);

int FindVideo(tagPBC_HANDLE* h, u16 item, u32 stream, u32 time, u32* found) {
    return pbcPLCtrlFindSecondaryVideoSubpath(h, item, stream, time, found, nullptr, nullptr);
}

struct Kind {
    u32 onOffUo, changeUo;
    u32 psrShift;
    u8 count;
    Finder find;
    const char* failure;
};

// Whether any stream of the kind that the user may reach is present.
u32 Available(tagPBC_HANDLE* h, const Kind& k, u64 mask, u32 indicator, u16 item, u32 time, u32 psr14) {
    if (Masked(mask, k.onOffUo) && indicator == 0) return 0;
    u32 first = 1, last = k.count;
    if (Masked(mask, k.changeUo)) first = last = psr14 >> k.psrShift & 0xFF;
    for (u32 s = first; s <= last; ++s) {
        u32 found = 0;
        if (k.find(h, item, s, time, &found) != 0) {
            AppLog("%s", k.failure);
            continue;
        }
        if (found) return 1;
    }
    return 0;
}

void Report(u32* indicator, u32 now, u32 available, u32 unavailable) {
    if (now == *indicator) return;
    UsrSendStatusEvent(now ? available : unavailable);
    *indicator = now;
}

}  // namespace

void pbcplctrlNotifySecondaryAudioVideo(tagPBC_HANDLE* handle, u16 playItem, u32 time) {
    if (!handle) {
        AppLog("pbcplctrlNotifySecondaryAudioVideo: NULL pointer!");
        return;
    }
    if (handle->pendingSubResumeItem == playItem &&
        u64{time} + kResumeLeadTicks >= handle->pendingSubResumeTime) {
        (void)PEiStreamCtrlResumeFromIdle(handle->peHandle, kSubPathInput);
        handle->pendingSubResumeItem = kPbcNoPlayItem;
    }
    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(playItem, &item) != 0 || !item) {
        AppLog("pbcplctrlNotifySecondaryAudioVideo: Failed to get playitem information");
        return;
    }
    u64 mask = 0;
    if (PlayCtrlGetUOPMaskTable(&mask) != 0) {
        AppLog("pbcplctrlNotifySecondaryAudioVideo: Failed to UO mask information");
        return;
    }
    u32 psr14 = 0;
    (void)PlayCtrlGetPSR(kPsrSecondaryStreams, &psr14);
    const tagSTN_TABLE_db& stn = item->STN_table;
    const Kind video{kUoSecondaryVideoOnOff,
                     kUoSecondaryVideoChange,
                     8,
                     stn.number_of_secondary_video_stream_entries,
                     FindVideo,
                     "pbcplctrlNotifySecondaryAudioVideo: pbcPLCtrlFindSecondaryVideoSubpath failed"};
    const Kind audio{kUoSecondaryAudioOnOff,
                     kUoSecondaryAudioChange,
                     0,
                     stn.number_of_secondary_audio_stream_entries,
                     pbcPLCtrlFindSecondaryAudioSubpath,
                     "pbcplctrlNotifySecondaryAudioVideo: pbcPLCtrlFindSecondaryAudioSubpath failed"};
    const u32 videoNow =
        Available(handle, video, mask, handle->secondaryVideoIndicator, playItem, time, psr14);
    const u32 audioNow =
        Available(handle, audio, mask, handle->secondaryAudioIndicator, playItem, time, psr14);
    Report(&handle->secondaryVideoIndicator, videoNow, USR_EVENT_SECONDARY_VIDEO_AVAILABLE,
           USR_EVENT_SECONDARY_VIDEO_UNAVAILABLE);
    Report(&handle->secondaryAudioIndicator, audioNow, USR_EVENT_SECONDARY_AUDIO_AVAILABLE,
           USR_EVENT_SECONDARY_AUDIO_UNAVAILABLE);
}
