// How a PG/TextST or IG stream of a play item is to be presented: flat, as a
// stereoscopic pair, as one stream with an offset sequence, or (subtitles)
// as the alternative stream of a top or bottom subtitle window. The answer
// follows the output mode and capabilities in the PSRs and the playlist's
// stereoscopic STN table.
#include "core/bdrom/playctrl/streamconfig/pbc_config_internal.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/streamselect/pbc_stn_internal.h"
#include "util/log.h"

namespace {

constexpr const char* kFn = "PbcPLCtrlGetGraphicsPresentation";
constexpr u32 kPsrStereoStatus = 22;  // bit 0 stereoscopic output, bits 1-2 subtitle alignment
constexpr u32 kPsrStereoCapability = 24;
constexpr u32 kCanStereoPg = 1u << 2;
constexpr u32 kCanStereoIg = 1u << 3;
constexpr u8 kNoOffset = 255;

u32 Psr(u32 n) {
    u32 value = 0;
    (void)PbcRegGetPSR(n, &value);
    return value;
}

void Put(tagPBC_GRAPHICS_PRESENTATION* out, u32 presentation, const tagSTREAM_ENTRY_db* first, u8 offsetId) {
    out->presentation = presentation;
    out->first = first;
    out->second = nullptr;
    out->offsetId = offsetId;
}

// The pair's entries, left first unless the right eye carries the base view.
void PutPair(tagPBC_GRAPHICS_PRESENTATION* out, const tagSS_STREAM_PAIR_db& pair, u8 rightEyeBase) {
    out->presentation = 1;
    out->first = rightEyeBase ? &pair.right : &pair.left;
    out->second = rightEyeBase ? &pair.left : &pair.right;
    out->offsetId = pair.SS_offset_sequence_id_ref;
}

void Subtitle(tagPBC_HANDLE* handle, const tagSS_PG_ENTRY_db& ss, const tagSTN_ENTRY_db& stn, u32 alignment,
              u32 capability, u8 rightEyeBase, tagPBC_GRAPHICS_PRESENTATION* out) {
    out->flagB = ss.flag;
    if (alignment == 2 && ss.is_top_AS_PG && ss.top_AS_PG) {
        Put(out, 3, &ss.top_AS_PG->stream_entry, ss.top_AS_PG->offset_sequence_id_ref);
    } else if (alignment == 3 && ss.is_bottom_AS_PG && ss.bottom_AS_PG) {
        Put(out, 4, &ss.bottom_AS_PG->stream_entry, ss.bottom_AS_PG->offset_sequence_id_ref);
    } else if (ss.is_SS_PG && ss.SS_PG && (capability & kCanStereoPg) &&
               !(handle->videoBBFlags == 1 && out->flagA)) {
        PutPair(out, *ss.SS_PG, rightEyeBase);
    } else {
        Put(out, 2, &stn.stream_entry, ss.PG_textST_offset_sequence_id_ref);
    }
}

void InteractiveGraphics(const tagSS_IG_ENTRY_db& ss, const tagSTN_ENTRY_db& stn, u32 capability,
                         u8 rightEyeBase, tagPBC_GRAPHICS_PRESENTATION* out) {
    if (ss.is_SS_IG && ss.SS_IG && (capability & kCanStereoIg)) {
        PutPair(out, *ss.SS_IG, rightEyeBase);
        if (out->flagA) out->offsetId = kNoOffset;
        return;
    }
    Put(out, 2, &stn.stream_entry, ss.IG_offset_sequence_id_ref);
    // A fixed offset while a pop-up is shown replaces the offset sequence.
    if (out->flagA) {
        out->offsetId = kNoOffset;
        out->flagC = ss.IG_Plane_offset_direction_during_BB_video == 0 ? 1 : 0;
        out->flagD = ss.IG_Plane_offset_value_during_BB_video;
    }
}

}  // namespace

int PbcPLCtrlGetGraphicsPresentation(tagPBC_HANDLE* handle, u32 kind, u16 playItem, u32 stream,
                                     tagPBC_GRAPHICS_PRESENTATION* out, u32 mode) {
    if (kind != PBC_KIND_PG_TEXTST && kind != PBC_KIND_IG) {
        AppLog("%s: invalid stream type\n", kFn);
        return -1;
    }
    if (!out) {
        AppLog("%s: NULL pointer\n", kFn);
        return -2;
    }
    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(playItem, &item) != 0 || !item) {
        AppLog("%s: MPLSGetPlayItem() FAILED!\n", kFn);
        return -1;
    }
    const bool subtitle = kind == PBC_KIND_PG_TEXTST;
    const tagSTN_TABLE_db& table = item->STN_table;
    const u32 count = subtitle ? pbcstn::subtitleCount(table) : pbcstn::igCount(table);
    *out = {};
    Put(out, 5, nullptr, kNoOffset);
    if (!pbcstn::inRange(stream, count)) return 0;
    const tagSTN_ENTRY_db& stn = subtitle ? table.PG_textST[stream - 1] : table.IG[stream - 1];
    const u32 status = Psr(kPsrStereoStatus);
    if (!(status & 1)) {
        Put(out, 0, &stn.stream_entry, kNoOffset);
        return 0;
    }
    tagAPPINFOPLAYLIST_db* app = nullptr;
    if (MPLSGetAppInfo(&app) != 0 || !app) {
        AppLog("%s: MPLSGetAppInfo() FAILED!\n", kFn);
        return -1;
    }
    tagSTN_TABLE_SS_db* ssTable = nullptr;
    if (MPLSGetStnTableSS(&ssTable) != 0 || !ssTable) {
        AppLog("%s: MPLSGetStnTableSS() FAILED!\n", kFn);
        return -1;
    }
    // The stereoscopic table comes from the disc: its per-item records and
    // their stream entries are counted apart from the STN table's.
    const tagSTN_TABLE_SS_ENTRY_db* ss =
        playItem < ssTable->number_of_entries && ssTable->entry ? &ssTable->entry[playItem] : nullptr;
    const bool present = ss && (subtitle ? ss->PG_textST && stream <= ss->number_of_PG_textST_stream_entries
                                         : ss->IG && stream <= ss->number_of_IG_stream_entries);
    if (!present) {
        AppLog("%s: STNTableSS not valid!\n", kFn);
        return -1;
    }
    const u32 capability = Psr(kPsrStereoCapability);
    out->flagA = ss->Fixed_offset_during_PopUp_flag;
    if (subtitle) {
        const u32 alignment = mode == 4 ? (status >> 1) & 3 : mode;
        Subtitle(handle, ss->PG_textST[stream - 1], stn, alignment, capability, app->right_eye_base_view_flag,
                 out);
    } else {
        InteractiveGraphics(ss->IG[stream - 1], stn, capability, app->right_eye_base_view_flag, out);
    }
    return 0;
}
