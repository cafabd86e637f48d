// Whether a secondary video or secondary audio stream of a play item is
// present at a presentation time: by the sub-play-items of its sub path that
// are synchronised to the item, or always for an asynchronous sub path.
//
// Decisions recorded here:
// - A secondary audio number of 0 or beyond the item's entries is not found,
//   as for the secondary video.
// - `found` is required (-2 when null); the sub path and index outputs may
//   be null.
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "util/log.h"

namespace {

constexpr u8 kSubPathAsyncPip = 6;

bool IsSynchronousPipPath(u8 type) { return type == 5 || type == 7; }

bool HasStill(const tagPLAYITEM_db& item) { return item.still_mode == 1 || item.still_mode == 2; }

// A sub-play-item ending exactly at the time still covers it when the next
// one carries on seamlessly, or when the play item ends there on a still.
bool CoversEnd(const tagSUBPATH_db& path, u16 index, const tagPLAYITEM_db& item, u32 time) {
    if (index + 1 < path.number_of_SubPlayItems) {
        const u8 next = path.SubPlayItem[index + 1].connection_condition;
        if (next == 5 || next == 6) return true;
    }
    return item.OUT_time == time && HasStill(item);
}

}  // namespace

int pbcPLCtrlFindSecondaryVideoSubpath(tagPBC_HANDLE*, u16 playItem, u32 stream, u32 time, u32* found,
                                       tagSUBPATH_db** subPath, u16* subPlayItem) {
    if (!found) {
        AppLog("pbcPLCtrlFindSecondaryVideoSubpath: NULL pointer!");
        return -2;
    }
    *found = 0;
    if (subPlayItem) *subPlayItem = 0;
    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(playItem, &item) != 0 || !item) {
        AppLog("pbcPLCtrlFindSecondaryVideoSubpath: Failed to get playitem information");
        return -1;
    }
    const tagSTN_TABLE_db& stn = item->STN_table;
    if (stream == 0 || stream > stn.number_of_secondary_video_stream_entries) return 0;
    tagSUBPATH_db* path = nullptr;
    if (MPLSGetSubPath(stn.secondary_video[stream - 1].stream_entry.ref_to_SubPath_id, &path) != 0 || !path) {
        AppLog("pbcPLCtrlFindSecondaryVideoSubpath: Failed to get subpath information");
        return -1;
    }
    if (subPath) *subPath = path;
    if (path->SubPath_type == kSubPathAsyncPip) {
        *found = 1;
        return 0;
    }
    if (!IsSynchronousPipPath(path->SubPath_type)) return 0;
    for (u16 i = 0; i < path->number_of_SubPlayItems; ++i) {
        const tagSUBPLAYITEM_db& s = path->SubPlayItem[i];
        if (s.sync_PlayItem_id != playItem) continue;
        if (s.SubPlayItem_OUT_time > time ||
            (s.SubPlayItem_OUT_time == time && CoversEnd(*path, i, *item, time))) {
            *found = time >= s.SubPlayItem_IN_time ? 1 : 0;
            if (subPlayItem) *subPlayItem = i;
            break;
        }
    }
    return 0;
}

int pbcPLCtrlFindSecondaryAudioSubpath(tagPBC_HANDLE*, u16 playItem, u32 stream, u32 time, u32* found) {
    if (!found) {
        AppLog("pbcPLCtrlFindSecondaryAudioSubpath: NULL pointer!");
        return -2;
    }
    *found = 0;
    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(playItem, &item) != 0 || !item) {
        AppLog("pbcPLCtrlFindSecondaryAudioSubpath: Failed to get playitem information");
        return -1;
    }
    const tagSTN_TABLE_db& stn = item->STN_table;
    if (stream == 0 || stream > stn.number_of_secondary_audio_stream_entries) return 0;
    const tagSTREAM_ENTRY_db& entry = stn.secondary_audio[stream - 1].stream_entry;
    if (entry.stream_type == 1) {
        *found = 1;
        return 0;
    }
    tagSUBPATH_db* path = nullptr;
    if (MPLSGetSubPath(entry.ref_to_SubPath_id, &path) != 0 || !path) {
        AppLog("pbcPLCtrlFindSecondaryAudioSubpath: Failed to get subpath information");
        return -1;
    }
    if (path->SubPath_type == kSubPathAsyncPip) {
        if (path->number_of_SubPlayItems > 1)
            AppLog("pbcplctrlDisplaySecondaryAudioVideo: out of mux async can have only 1 subplayitem!");
        *found = 1;
        return 0;
    }
    if (!IsSynchronousPipPath(path->SubPath_type)) return 0;
    for (u16 i = 0; i < path->number_of_SubPlayItems; ++i) {
        const tagSUBPLAYITEM_db& s = path->SubPlayItem[i];
        if (s.sync_PlayItem_id != playItem || s.SubPlayItem_OUT_time < time) continue;
        *found = time >= s.SubPlayItem_IN_time ? 1 : 0;
        break;
    }
    return 0;
}
