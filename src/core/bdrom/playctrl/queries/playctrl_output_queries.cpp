// The clip's application type and the button selection of the current play
// item, and the two values passed straight to the output side: the metadata
// offset id of the graphics plane and the aspect ratio of a display layer.
#include <algorithm>
#include <array>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "core/bdrom/playctrl/queries/playctrl_clip_binding.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace {

constexpr u32 kPsrPlayItem = 7;
constexpr tag_PE_PRESENTATION_PLANE kGraphicsPlane = 2;
constexpr u8 kNoOffset = 255;
constexpr u8 kLastOffsetId = 31;
constexpr u32 kStereoscopic = 1;

tagPBC_HANDLE* OffsetEngineFor(const char* fn) {
    tagPBC_HANDLE* handle = PbcGetHandle();
    if (!handle) AppLog("%s(): ERROR: PBC handle is NULL\n", fn);
    return handle;
}

// Whether the playlist's stereoscopic table lets the current play item use
// offset sequence `id` (255, no offset, always).
bool OffsetFitsPlayItem(const tagSTN_TABLE_SS_db& ss, u16 item, u8 id) {
    if (ss.number_of_entries == 0) return false;
    if (id == kNoOffset) return true;
    if (item >= ss.number_of_entries || !ss.entry) return false;
    const tagSTN_TABLE_SS_ENTRY_db& entry = ss.entry[item];
    if (entry.number_of_primary_video_stream_entries == 0 || !entry.dependent_view_video) return false;
    return id <= (entry.dependent_view_video[0].number_of_offset_sequences & 0x3F);
}

void ReportOffset(tagPBC_HANDLE& handle, u8 id) {
    u32 data = id;
    (void)PbcRaiseEvent(&handle, PLAYCTRL_EVENT_OFFSET_ID_CHANGE, &data);
}

}  // namespace

u8 PlayCtrlGetCurrentApplicationType() {
    static constexpr const char* fn = "PlayCtrlGetCurrentApplicationType";
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(fn);
    if (!handle || handle->engineState.load() == PBC_STATE_STOPPED) return 0;
    u32 psr = 0;
    (void)PbcRegGetPSR(kPsrPlayItem, &psr);
    // The clip's name is copied under the reading guard: the clip is read
    // after the guard is given back.
    std::array<char, sizeof(tagPLAYITEM_db::Clip_Information_file_name)> clip{};
    {
        const MplsReading reading;
        tagPLAYITEM_db* item = nullptr;
        if (MPLSGetPlayItem(static_cast<u16>(psr), &item) != 0 || !item) {
            AppLog("%s: Failed to get playitem!\n", fn);
            return 0;
        }
        std::copy_n(item->Clip_Information_file_name, clip.size(), clip.begin());
    }
    u8 type = 0;
    const ClipBinding bound = PlayCtrlReadClip(*handle, fn, clip.data(),
                                               [&](ClpInfo& info) { type = info.ClpInfoGet_ubAppType(); });
    if (bound == ClipBinding::NotLoaded) AppLog("%s: Failed to load clip info!\n", fn);
    return type;
}

u32 PlayCtrlIsButtonSelected() {
    tagPBC_HANDLE* handle = PlayCtrlEngineFor("PlayCtrlIsButtonSelected");
    if (!handle || handle->engineState.load() == PBC_STATE_STOPPED) return 0;
    return PEiStreamCtrlIsButtonSelected(handle->peHandle);
}

int PlayCtrlGetMetadataOffsetID(u8* out) {
    static constexpr const char* fn = "PlayCtrlGetMetadataOffsetID";
    if (!OffsetEngineFor(fn)) return -1;
    if (!out) {
        AppLog("%s(): ERROR: offset_id ptr is NULL\n", fn);
        return -2;
    }
    if (PEiConfigureGetMetadataOffsetId(kGraphicsPlane, out) != 0) {
        *out = kNoOffset;
        return -1;
    }
    return 0;
}

int PlayCtrlSetMetadataOffsetID(u32 value) {
    static constexpr const char* fn = "PlayCtrlSetMetadataOffsetID";
    tagPBC_HANDLE* handle = OffsetEngineFor(fn);
    if (!handle) return -1;
    const u8 id = static_cast<u8>(value);
    if (id > kLastOffsetId && id != kNoOffset) {
        AppLog("%s: ERROR! failed to set offset: garbage offset ID!\n", fn);
        return -1;
    }
    u32 psr = 0;
    (void)PbcRegGetPSR(kPsrPlayItem, &psr);
    bool fits = false;
    {
        // The STN table SS under the reading guard; the event and the PE
        // come after it is given back.
        const MplsReading reading;
        tagSTN_TABLE_SS_db* ss = nullptr;
        if (MPLSGetStnTableSS(&ss) != 0 || !ss) {
            AppLog("%s: ERROR! failed to get STN Table SS!\n", fn);
            return -1;
        }
        fits = OffsetFitsPlayItem(*ss, static_cast<u16>(psr), id);
    }
    if (PlayCtrlGetOutputMode() == kStereoscopic && fits) {
        ReportOffset(*handle, id);
    } else if (handle->engineState.load() != PBC_STATE_STOPPED) {
        if (id != kNoOffset) {
            AppLog("%s: ERROR! failed to set offset: not in 3d mode with 3d playlist & valid offset\n", fn);
            return -1;
        }
        ReportOffset(*handle, id);
    }
    if (PEiConfigureSetMetadataOffsetId(handle->peHandle, kGraphicsPlane, id) != 0) {
        AppLog("%s: ERROR! failed to set offset id in PE\n", fn);
        return -1;
    }
    return 0;
}

int PlayCtrlSetGraphicsAspectRatio(bdvd_dfb_ext_layer** layer, u32 ratio) {
    static constexpr const char* fn = "PlayCtrlSetGraphicsAspectRatio";
    tagPBC_HANDLE* handle = PlayCtrlEngineFor(fn);
    if (!handle) return -1;
    if (PEiStreamCtrlSetDisplayLayerAspectRatio(handle->peHandle, ratio, layer) != 0) {
        AppLog("%s: failed to set aspect ratio to pe!\n", fn);
        return -1;
    }
    return 0;
}
