// The picture-in-picture window: its position and size from the playlist's
// PiP metadata (or full screen when the application asked for a size),
// converted to output pixels through the engine's graphics rectangles,
// and the luma keying and primary plane that go with it.
//
// Decisions recorded here:
// - A secondary video number in PSR 14 of 0 or beyond the item's entries has
//   no resolution: nothing is placed. So is a metadata block without entries
//   ("pip metadata does not match").
// - A sub-play-item index beyond its sub path, or a clip name that is not five
//   digits, is a clip-information failure: logged, and the window is placed
//   with the PiP counted as 16:9.
// - An area of the PiP window that the engine cannot report counts as a
//   different one: the window is scaled (and waited for) again.
// - Output positions and sizes are the engine rectangle's signed words.
#include <cstring>

#include "bdmv/clpinfodb/clpinfodb.h"
#include "core/bdrom/playctrl/playlist/pbc_clip_name.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "os/os.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/windows/pe_iconfig_picture.h"
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"
#include "util/log.h"

namespace {

constexpr u32 kPsrSecondaryStreams = 14;
constexpr u32 kPipPlane = 0;
constexpr u32 kPrimaryPlane = 1;
constexpr u8 kScaleFullScreen = 5;
constexpr u8 kAspect4x3 = 2;
constexpr u8 kAspect16x9 = 3;
constexpr u32 kPipApplyMs = 20;

struct Resolution {
    u32 width = 0, height = 0;
};

bool ResolutionOf(u8 videoFormat, Resolution* out) {
    switch (videoFormat) {
        case 1:
        case 3:
            *out = {720, 480};
            return true;
        case 2:
        case 7:
            *out = {720, 576};
            return true;
        case 4:
        case 6:
            *out = {1920, 1080};
            return true;
        case 5:
            *out = {1280, 720};
            return true;
        default:
            return false;
    }
}

float AspectFactor(u8 code) { return code == kAspect4x3 ? 4.0f / 3.0f : 16.0f / 9.0f; }

// 0 for none, which stands for the code's own size (full screen, or an
// unknown code).
float ScaleFactor(u8 scale) {
    switch (scale) {
        case 1:
            return 1.0f;
        case 2:
            return 0.5f;
        case 3:
            return 0.25f;
        case 4:
            return 1.5f;
        case kScaleFullScreen:
            return 0;
        default:
            AppLog("pbcplctrlPiPSize: invalid PiP scaling mode %li\n", static_cast<long>(scale));
            return 0;
    }
}

struct Placement {
    u32 x = 0, y = 0;
    u8 scale = kScaleFullScreen;
    u32 lumaKey = 0;
    u8 upperLimit = 0;
};

// The clip that carries the secondary video entry: the play item's own for
// an entry in its multiplex, else the sub-play-item's of the entry's sub path.
const char* ClipOfEntry(const tagPLAYITEM_db& item, const tagSTREAM_ENTRY_db& entry, u16 subPlayItem) {
    if (entry.stream_type == 3) return item.Clip_Information_file_name;
    tagSUBPATH_db* path = nullptr;
    if (MPLSGetSubPath(entry.ref_to_SubPath_id, &path) != 0 || !path ||
        subPlayItem >= path->number_of_SubPlayItems)
        return nullptr;
    return path->SubPlayItem[subPlayItem].Clip_Information_file_name;
}

// The aspect code the clip's program info gives the PiP stream; 0 unknown.
u8 PipAspect(tagPBC_HANDLE* h, const tagPLAYITEM_db& item, const tagSTREAM_ENTRY_db& entry, u16 subPlayItem) {
    u8 aspect = 0;
    (void)OS_SemTakeTrack(h->clipInfoMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    const char* name = ClipOfEntry(item, entry, subPlayItem);
    u32 clip = 0;
    tagPROGRAMINFO_db* program = nullptr;
    if (!name || !PbcClipNumber(name, &clip) || !h->clipInfo || h->clipInfo->ClpInfoLoad(clip, 0) != 0) {
        AppLog("pbcplctrlConfigPiPWindow: Failed to load clip info");
    } else if (h->clipInfo->ClpInfoGet_ProgramInfo(&program) != 0 || !program) {
        AppLog("pbcplctrlConfigPiPWindow: Failed to get program info");
    } else {
        for (u8 p = 0; p < program->number_of_program_sequences && !aspect; ++p) {
            const ClpiProgramSequence& seq = program->program_sequences[p];
            for (u8 s = 0; s < seq.number_of_streams_in_ps; ++s) {
                if (seq.streams[s].stream_PID == entry.stream_PID) {
                    aspect = seq.streams[s].coding_info.aspect_ratio;
                    break;
                }
            }
        }
    }
    (void)OS_SemGive(h->clipInfoMutex);
    return aspect;
}

// From the PiP metadata: the last block for this stream at or before the
// play item, and in it the last entry not after the time. False when there
// is nothing to place (already logged) or an asynchronous window on the
// playlist's time line is asked for without its own time.
bool FromMetadata(const tagPBC_HANDLE& h, u16 playItem, u32 secondaryVideo, u32 time, u32 flag,
                  Placement* out) {
    tagPIP_METADATA_db* pip = nullptr;
    if (MPLSGetPipMetadata(&pip) != 0 || !pip) {
        AppLog("pbcplctrlConfigPiPWindow: failed to get pip metadata");
        return false;
    }
    if (pip->number_of_metadata_block_entries == 0) {
        AppLog("pbcplctrlConfigPiPWindow: pip metadata does not exist");
        return false;
    }
    int block = -1;
    for (int k = pip->number_of_metadata_block_entries - 1; k >= 0 && block < 0; --k) {
        const tagPIP_METADATA_HEADER_db& hd = pip->header[k];
        if (hd.ref_to_PlayItem_id <= playItem && hd.ref_to_secondary_video_stream_id + 1u == secondaryVideo)
            block = k;
    }
    if (block < 0 || pip->block[block].number_of_pip_metadata_entries == 0) {
        AppLog("pbcplctrlConfigPiPWindow: pip metadata does not match");
        return false;
    }
    const tagPIP_METADATA_HEADER_db& header = pip->header[block];
    if (header.pip_timeline_type == 2 && flag == 1) time = h.asyncPipTime;
    if (header.pip_timeline_type == 3 && flag == 0) return false;
    const tagPIP_METADATA_BLOCK_db& entries = pip->block[block];
    u16 e = 0;
    for (u16 i = 1; i < entries.number_of_pip_metadata_entries; ++i)
        if (entries.entry[i].pip_metadata_time_stamp <= time) e = i;
    out->x = entries.entry[e].pip_horizontal_position;
    out->y = entries.entry[e].pip_vertical_position;
    out->scale = entries.entry[e].pip_scale;
    out->lumaKey = header.is_luma_key;
    out->upperLimit = header.upper_limit_luma_key;
    return true;
}

bool SameRect(const _tagPE_ICONFIGURE_RECT& a, const _tagPE_ICONFIGURE_RECT& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

void pbcplctrlConfigPiPWindow(tagPBC_HANDLE* handle, u16 playItem, u16 subPlayItem, u32 time, u32 flag) {
    if (!handle) {
        AppLog("pbcplctrlConfigPiPWindow: NULL pointer!");
        return;
    }
    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(playItem, &item) != 0 || !item) {
        AppLog("pbcplctrlConfigPiPWindow: failed to get playitem info");
        return;
    }
    u32 psr14 = 0;
    (void)PlayCtrlGetPSR(kPsrSecondaryStreams, &psr14);
    _tagPE_ICONFIGURE_VIDEO_OUTPUT_SETTINGS output{};
    if (PEiConfigureGetVideoOutputSettings(handle->peHandle, &output) != 0) {
        AppLog("pbcplctrlConfigPiPWindow: failed to get output resolution");
        return;
    }

    const tagSTN_TABLE_db& stn = item->STN_table;
    const u32 secondaryVideo = psr14 >> 8 & 0xFF;
    Resolution primary, pip;
    if (stn.number_of_primary_video_stream_entries == 0 ||
        !ResolutionOf(stn.primary_video[0].stream_attributes.attr.video.video_format, &primary) ||
        secondaryVideo == 0 || secondaryVideo > stn.number_of_secondary_video_stream_entries ||
        !ResolutionOf(stn.secondary_video[secondaryVideo - 1].stream_attributes.attr.video.video_format,
                      &pip)) {
        AppLog("pbcplctrlConfigPiPWindow: Invalid video resolution");
        return;
    }
    const tagSTREAM_ENTRY_db& entry = stn.secondary_video[secondaryVideo - 1].stream_entry;
    const u8 pipAspect = PipAspect(handle, *item, entry, subPlayItem);

    Placement place;
    u8 shownByWindow = 1;
    if (psr14 >> 24 & 0x0F) {
        place = Placement{};
    } else {
        if (!FromMetadata(*handle, playItem, secondaryVideo, time, flag, &place)) return;
        shownByWindow = place.scale == kScaleFullScreen ? 1 : 0;
    }

    // The size in primary-video pixels, even in both directions.
    const float factor = ScaleFactor(place.scale);
    float width = 0, height = 0;
    if (primary.width == pip.width && primary.height == pip.height) {
        width = static_cast<float>(primary.width);
        height = static_cast<float>(primary.height);
    } else {
        height = static_cast<float>(place.scale == kScaleFullScreen ? primary.height : pip.height);
        width = height * (AspectFactor(pipAspect) / AspectFactor(handle->sourceAspectRatio)) *
                static_cast<float>(primary.width) / static_cast<float>(primary.height);
    }
    if (factor != 0) {
        width *= factor;
        height *= factor;
    }
    const u32 pipWidth = static_cast<u32>(width) & ~1u;
    const u32 pipHeight = static_cast<u32>(height) & ~1u;
    const bool pillarbox = place.scale == kScaleFullScreen && handle->sourceAspectRatio == kAspect16x9 &&
                           pipAspect == kAspect4x3;
    if (pillarbox) place.x = (primary.width - pipWidth) / 2;

    const u8 shownOnEntry = handle->videoPlaneShownByWindow;
    handle->videoPlaneShownByWindow = shownByWindow;
    float a[4] = {}, b[4] = {};
    if (PEiConfigureGetGraphicsRects(handle->peHandle, handle->sourceAspectRatio, a, b) != 0) {
        AppLog("pbcplctrlConfigPiPWindow: PEiConfigureGetGraphicsRects failed");
        return;
    }
    const float w1 = static_cast<float>(primary.width), h1 = static_cast<float>(primary.height);
    const float outW = static_cast<float>(output.width), outH = static_cast<float>(output.height);
    _tagPE_ICONFIGURE_RECT rect{};
    rect.x = static_cast<i32>(((static_cast<float>(place.x) / w1 - a[0]) / a[2] * b[2] + b[0]) * outW);
    rect.y = static_cast<i32>(((static_cast<float>(place.y) / h1 - a[1]) / a[3] * b[3] + b[1]) * outH);
    rect.width = static_cast<i32>(static_cast<float>(pipWidth) / w1 / a[2] * b[2] * outW);
    rect.height = static_cast<i32>(static_cast<float>(pipHeight) / h1 / a[3] * b[3] * outH);

    _tagPE_ICONFIGURE_RECT current{};
    if (PEiConfigureGetVideoArea(handle->peHandle, kPipPlane, &current) != 0 || !SameRect(current, rect)) {
        if (shownOnEntry && !handle->videoPlaneShownByWindow) {
            (void)PEiConfigureSetVideoPlaneVisible(handle->peHandle, kPipPlane, 0);
            (void)PEiConfigureSetVideoPlaneVisible(handle->peHandle, kPrimaryPlane, 1);
        }
        const _tagPE_ICONFIGURE_RECT whole{};
        if (PEiConfigureScaleSourceWindowToDestination(handle->peHandle, kPipPlane, &whole, &rect) != 0)
            AppLog("pbcplctrlConfigPiPWindow: Failed to set PIP coordinates");
        OS_TaskDelayMsec(kPipApplyMs);
    }

    const u8 key[3] = {0, place.upperLimit, 255};
    (void)PEiConfigureSetLumaKeying(handle->peHandle, place.lumaKey, key);
    (void)PEiConfigureSetVideoPlaneVisible(handle->peHandle, kPrimaryPlane, pillarbox ? 0 : 1);
    handle->pipWindowShown = 1;
}
