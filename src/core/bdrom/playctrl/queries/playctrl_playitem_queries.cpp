// Queries answered from the loaded playlist's current play item (PSR 7) or a
// given one: times, flags, stream counts and the combined user-operation
// mask that user-operation control tests before every user operation.
#include <algorithm>
#include <iterator>
#include <span>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"

namespace {

constexpr u32 kPsrPlayItem = 7;
constexpr u32 kPsrPresentationTime = 8;
constexpr u32 kPsrSecondaryStreams = 14;
constexpr u32 kAlwaysOnMenus = 0;
constexpr u32 kPopUpMenu = 1;

const char* const kNoItem = "failed to get playitem info!";
const char* const kNoItemTime = "Failed to get playitem info";

u32 Psr(u32 n) {
    u32 value = 0;
    (void)PbcRegGetPSR(n, &value);
    return value;
}

u16 CurrentPlayItem() { return static_cast<u16>(Psr(kPsrPlayItem)); }

// The record of play item `item`, or null with "<fn>: <failure>".
const tagPLAYITEM_db* PlayItem(const char* fn, u16 item, const char* failure) {
    tagPLAYITEM_db* record = nullptr;
    if (MPLSGetPlayItem(item, &record) != 0 || !record) {
        AppLog("%s: %s\n", fn, failure);
        return nullptr;
    }
    return record;
}

// A value of the current play item, 0 without an engine or a play item.
template <typename Read>
u32 OfCurrentItem(const char* fn, Read read) {
    // The records read here belong to the playlist database; a load on the
    // engine task must not free them meanwhile.
    const MplsReading reading;
    if (!PlayCtrlEngineFor(fn)) return 0;
    const tagPLAYITEM_db* item = PlayItem(fn, CurrentPlayItem(), kNoItem);
    return item ? read(*item) : 0;
}

}  // namespace

u32 PlayCtrlGetRawPTS() {
    if (!PlayCtrlEngineFor("PlayCtrlGetRawPTS")) return 0;
    return Psr(kPsrPresentationTime);
}

u32 PlayCtrlGetPlayTime() {
    const MplsReading reading;
    static constexpr const char* fn = "PlayCtrlGetPlayTime";
    if (!PlayCtrlEngineFor(fn)) return 0;
    const tagPLAYITEM_db* item = PlayItem(fn, CurrentPlayItem(), kNoItemTime);
    return item ? Psr(kPsrPresentationTime) - item->IN_time : 0;
}

u32 PlayCtrlGetPlayItemDuration(u32 n) {
    const MplsReading reading;
    static constexpr const char* fn = "PlayCtrlGetPlayItemDuration";
    if (!PlayCtrlEngineFor(fn)) return 0;
    const tagPLAYITEM_db* item = PlayItem(fn, static_cast<u16>(n), kNoItemTime);
    return item ? item->OUT_time - item->IN_time : 0;
}

u32 PlayCtrlIsPlayitemAcessRestricted(u32 n) {
    const MplsReading reading;
    static constexpr const char* fn = "PlayCtrlIsPlayitemAcessRestricted";
    if (!PlayCtrlEngineFor(fn)) return 0;
    const tagPLAYITEM_db* item = PlayItem(fn, static_cast<u16>(n), kNoItem);
    return item && item->PlayItem_random_access_flag == 1 ? 1 : 0;
}

u32 PlayCtrlIsPlaylistAcessRestricted() {
    const MplsReading reading;
    tagPBC_HANDLE* handle = PlayCtrlEngineFor("PlayCtrlIsPlaylistAcessRestricted");
    if (!handle || handle->engineState.load() == PBC_STATE_STOPPED) return 0;
    tagAPPINFOPLAYLIST_db* info = nullptr;
    if (MPLSGetAppInfo(&info) != 0 || !info) {
        AppLog("PlayCtrlIsPlaylistAcessRestricted: failed to get playlist info!\n");
        return 0;
    }
    return info->PlayList_random_access_flag == 1 ? 1 : 0;
}

u32 PlayCtrlGetNumberOfAngles() {
    return OfCurrentItem("PlayCtrlGetNumberOfAngles", [](const tagPLAYITEM_db& item) -> u32 {
        return item.is_multi_angle ? item.number_of_angles : 1;
    });
}

u32 PlayCtrlGetNumberOfPGTextST() {
    return OfCurrentItem("PlayCtrlGetNumberOfPGTextST", [](const tagPLAYITEM_db& item) -> u32 {
        return item.STN_table.number_of_PG_textST_stream_entries;
    });
}

u32 PlayCtrlGetNumberOfPipPGTextST() {
    return OfCurrentItem("PlayCtrlGetNumberOfPipPGTextST", [](const tagPLAYITEM_db& item) -> u32 {
        return item.STN_table.number_of_PG_textST_stream_entries +
               item.STN_table.number_of_PiP_PG_textST_stream_entries;
    });
}

u32 PlayCtrlGetNumberOfSecondaryAudio() {
    return OfCurrentItem("PlayCtrlGetNumberOfSecondaryAudio", [](const tagPLAYITEM_db& item) -> u32 {
        return item.STN_table.number_of_secondary_audio_stream_entries;
    });
}

u32 PlayCtrlGetNumberOfSecondaryVideo() {
    return OfCurrentItem("PlayCtrlGetNumberOfSecondaryVideo", [](const tagPLAYITEM_db& item) -> u32 {
        return item.STN_table.number_of_secondary_video_stream_entries;
    });
}

// Whether PiP subtitle stream n may be shown with the secondary video now
// selected (bits 8-15 of PSR 14): that entry lists the subtitles it combines with.
u32 PlayCtrlIsPipPGTextSTSelectable(u32 n) {
    const u16 stream = static_cast<u16>(n);
    return OfCurrentItem("PlayCtrlIsPipPGTextSTSelectable", [stream](const tagPLAYITEM_db& item) -> u32 {
        const u32 video = Psr(kPsrSecondaryStreams) >> 8 & 0xFF;
        const tagSTN_TABLE_db& stn = item.STN_table;
        if (video == 0 || video > stn.number_of_secondary_video_stream_entries || !stn.secondary_video)
            return 0;
        const tagSEC_VIDEO_ENTRY_db& entry = stn.secondary_video[video - 1];
        const auto refs = std::span(entry.PiP_PG_textST_stream_id_ref)
                              .first(std::min<size_t>(entry.number_of_PiP_PG_textST_ref_entries,
                                                      std::size(entry.PiP_PG_textST_stream_id_ref)));
        for (u8 ref : refs) {
            if (stream != 0 && ref == stream - 1) return 1;
        }
        return 0;
    });
}

int PlayCtrlGetUOPMaskTable(u64* out) {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor("PlayCtrlGetUOPMaskTable");
    if (!handle) return -1;
    if (!out) {
        AppLog("PlayCtrlGetUOPMaskTable: NULL pointer!\n");
        return -2;
    }
    u64 mask = 0;
    {
        // The playlist's records under the reading guard; the PE is asked
        // after it is given back.
        const MplsReading reading;
        tagAPPINFOPLAYLIST_db* info = nullptr;
        tagPLAYITEM_db* item = nullptr;
        if (MPLSGetAppInfo(&info) != 0 || !info || MPLSGetPlayItem(CurrentPlayItem(), &item) != 0 || !item)
            return -1;
        mask = info->UO_mask_table | item->UO_mask_table;
    }
    // The shown page's own mask counts while the page is on screen: always
    // for always-on menus, for a pop-up only while it is up.
    u32 model = 0;
    if (PEiStreamCtrlGetIGUserInterfaceModel(handle->peHandle, &model) == 0 &&
        (model == kAlwaysOnMenus || (model == kPopUpMenu && PEiStreamCtrlIsPopupOn(handle->peHandle) == 1))) {
        mask |= handle->igUopMask.load();
    }
    *out = mask;
    return 0;
}
