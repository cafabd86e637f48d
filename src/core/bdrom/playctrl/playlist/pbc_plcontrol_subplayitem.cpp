// Sub-play-item start: one sub-play-item of the sub path that carries an
// out-of-mux stream (audio, subtitles, interactive graphics, secondary
// video and audio, the dependent view), handed to the reader on its own
// stream with a context of that stream's ring, and prefilled on its input.
#include "core/bdrom/playctrl/playlist/pbc_clip_name.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/playlist/pbc_stream_entries.h"
#include "core/bdrom/playctrl/playlist/pbc_stream_ring.h"
#include "dr/dr_base/dr.h"
#include "util/log.h"

namespace {

constexpr const char* kFn = "PbcPLCtrlPlaySubPlayitem";

// The sub path a stream is read from and the reader stream for it.
struct Source {
    const tagSTREAM_ENTRY_db* entry = nullptr;
    tagSUBPATH_db* path = nullptr;
    u32 readerStream = PBC_DR_STREAM_SUBPATH;
};

// -1 refused (logged); 0 with `out` filled, its path null when the entry
// leaves none.
int FindSource(tagPBC_HANDLE* handle, const tagPLAYITEM_db& item, u16 playItem, u32 playlist, u32 kind,
               u32 stream, Source* out) {
    const char* pathFailure = "PbcPLCtrlPlaySubPlayitem: MPLSGetSubPath() FAILED!";
    switch (kind) {
        case PBC_KIND_AUDIO: {
            out->entry = PbcStreamEntry(item, kind, stream);
            if (!out->entry) return 0;
            if (out->entry->stream_type != kPbcEntryOnSubPath) {
                AppLog("PbcPLCtrlPlaySubPlayitem: Stream is not on subpath!");
                return -1;
            }
            if (MPLSGetSubPath(out->entry->ref_to_SubPath_id, &out->path) != 0) {
                AppLog("PbcPLCtrlGetDRStreamType: MPLSGetSubPath() FAILED!");
                out->path = nullptr;
            }
            return 0;
        }
        case PBC_KIND_PG_TEXTST:
        case PBC_KIND_IG: {
            if (!PbcStreamEntry(item, kind, stream)) return 0;
            tagPBC_GRAPHICS_PRESENTATION gp{};
            if (PbcPLCtrlGetGraphicsPresentation(handle, kind, playItem, stream, &gp, 4) != 0) {
                AppLog("PbcPLCtrlPlaySubPlayitem: PbcPLCtrlGetGraphicsPresentation() FAILED!");
                return -1;
            }
            for (const tagSTREAM_ENTRY_db* e : {gp.first, gp.second})
                if (e && e->stream_type == kPbcEntryOnSubPath) {
                    out->entry = e;
                    break;
                }
            if (!out->entry) {
                AppLog("PbcPLCtrlPlaySubPlayitem: Stream is not on subpath!");
                return -1;
            }
            break;
        }
        case PBC_KIND_SECONDARY_VIDEO:
        case PBC_KIND_SECONDARY_AUDIO:
            out->entry = PbcStreamEntry(item, kind, stream);
            if (!out->entry) return 0;
            if (out->entry->stream_type != kPbcEntryOnSubPath) {
                AppLog("PbcPLCtrlPlaySubPlayitem: Stream is not on valid subpath!");
                return -1;
            }
            break;
        case PBC_KIND_DEPENDENT_VIEW: {
            tagSTN_TABLE_SS_db* table = nullptr;
            if (MPLSGetStnTableSS(&table) != 0 || !table) {
                AppLog("%s(): Could not retrieve STN table for SS\n", kFn);
                return 0;
            }
            out->entry = PbcDependentViewEntry(*table, playItem, stream);
            if (!out->entry) return 0;
            if (out->entry->stream_type != kPbcEntryOnSubPath) {
                AppLog("%s: Stream is not on valid subpath!\n", kFn);
                return -1;
            }
            pathFailure = "PbcPLCtrlPlaySubPlayitem: MPLSGetSubPath() FAILED!\n";
            break;
        }
        default:
            return -1;
    }
    if (MPLSGetSubPath(out->entry->ref_to_SubPath_id, &out->path) != 0 || !out->path) {
        AppLog("%s", pathFailure);
        return -1;
    }
    const u8 type = out->path->SubPath_type;
    if (kind == PBC_KIND_PG_TEXTST && type == kPbcSubPathTextSubtitle) {
        if (PbcPLCtrlConfigPGandTextST(handle, playlist, playItem, stream) != 0) {
            AppLog("PbcPLCtrlPlaySubPlayitem: PbcPLCtrlConfigPGandTextST() FAILED!");
            return -1;
        }
        out->readerStream = PBC_DR_STREAM_TEXTST;
    } else if (kind == PBC_KIND_IG && (type == kPbcSubPathIgAsync || type == kPbcSubPathIgAsyncSS)) {
        if (PbcPLCtrlConfigIG(handle, playlist, playItem, stream) != 0) {
            AppLog("PbcPLCtrlPlaySubPlayitem: PbcPLCtrlConfigIG() FAILED!");
            return -1;
        }
        out->readerStream = PBC_DR_STREAM_IG;
    }
    return 0;
}

// The sub-play-item to read and where reading starts; false when none fits.
bool PickSubPlayItem(const tagSUBPATH_db& path, u16 playItem, u32 time, u8* index, u32* start) {
    if (!path.SubPlayItem) return false;
    if (path.SubPath_type != kPbcSubPathPipSync) {
        if (path.number_of_SubPlayItems == 0) return false;
        *index = 0;
        *start = path.SubPlayItem[0].SubPlayItem_IN_time;
        return true;
    }
    for (u8 k = 0; k < path.number_of_SubPlayItems; ++k) {
        const tagSUBPLAYITEM_db& s = path.SubPlayItem[k];
        if (s.sync_PlayItem_id == playItem && s.SubPlayItem_OUT_time > time) {
            *index = k;
            *start = s.SubPlayItem_IN_time > time ? s.SubPlayItem_IN_time : time;
            return true;
        }
    }
    return false;
}

// The clip and STC of the sub-play-item, or of its further clip entry when
// the stream entry names one; null when the entry names a clip it lacks.
const char* ClipOf(const tagSUBPLAYITEM_db& s, u8 subClip, u8* stc) {
    if (subClip == 0) {
        *stc = s.ref_to_STC_id;
        return s.Clip_Information_file_name;
    }
    if (!s.is_multi_Clip_entries || !s.clip_entry || subClip >= s.number_of_Clip_entries) return nullptr;
    *stc = s.clip_entry[subClip - 1].ref_to_STC_id;
    return s.clip_entry[subClip - 1].Clip_Information_file_name;
}

void SetStreamOfKind(tagPBC_STREAM_CONTEXT* c, u32 kind, u32 stream) {
    switch (kind) {
        case PBC_KIND_AUDIO:
            c->audioStream = stream;
            break;
        case PBC_KIND_PG_TEXTST:
            c->subtitleStream = stream;
            break;
        case PBC_KIND_IG:
            c->igStream = stream;
            break;
        case PBC_KIND_SECONDARY_VIDEO:
            c->secondaryVideoStream = stream;
            break;
        case PBC_KIND_SECONDARY_AUDIO:
            c->secondaryAudioStream = stream;
            break;
        default:
            c->ssStream = stream;
            break;
    }
}

// A waiting or non-waiting prefill of input q, marked pending around it: the
// completion may come before the call returns.
bool Prefill(tagPBC_HANDLE* handle, u32 q, u32 wait) {
    handle->prefillPending[q] = 1;
    if (PEiStreamCtrlPrefill(handle->peHandle, static_cast<_tagPE_ISTREAMCTRL_INPUT>(q), wait) == 0)
        return true;
    handle->prefillPending[q] = 0;
    AppLog("PbcPLCtrlPlaySubPlayitem: Failed to prefill pe input!");
    return false;
}

}  // namespace

int PbcPLCtrlPlaySubPlayitem(tagPBC_HANDLE* handle, u16 playItem, u32 time, u32 connection, u32 kind,
                             u32 stream, u32 prefill) {
    u32 playlist = 0, title = 0;
    (void)PbcRegGetPSR(6, &playlist);
    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(playItem, &item) != 0 || !item) {
        AppLog("PbcPLCtrlPlaySubPlayitem: Failed to get playitem info");
        return -1;
    }
    (void)PbcRegGetPSR(4, &title);
    if (kind == PBC_KIND_VIDEO || kind > PBC_KIND_DEPENDENT_VIEW) {
        AppLog("PbcPLCtrlPlaySubPlayitem: Stream Entry type not supported!");
        return -1;
    }
    Source src;
    if (FindSource(handle, *item, playItem, playlist, kind, stream, &src) != 0) return -1;
    if (!src.path) {
        AppLog("PbcPLCtrlPlaySubPlayitem: Stream Entry error!");
        return -1;
    }
    u8 index = 0;
    u32 start = 0;
    if (!PickSubPlayItem(*src.path, playItem, time, &index, &start)) {
        if (src.path->SubPath_type == kPbcSubPathPipSync)
            AppLog("PbcPLCtrlPlaySubPlayitem: Could not find subplayitem on subpath 5");
        else
            AppLog("PbcPLCtrlPlaySubPlayitem: sub path %u has no sub play item",
                   src.entry->ref_to_SubPath_id);
        return -1;
    }
    const tagSUBPLAYITEM_db& spi = src.path->SubPlayItem[index];
    u8 stc = 0;
    const char* clip = ClipOf(spi, src.entry->ref_to_subClip_entry_id, &stc);
    if (!clip) {
        AppLog("PbcPLCtrlPlaySubPlayitem: sub play item %u of sub path %u has no clip entry %u", index,
               src.entry->ref_to_SubPath_id, src.entry->ref_to_subClip_entry_id);
        return -1;
    }
    u32 clipNumber = 0;
    if (!PbcClipNumber(clip, &clipNumber)) {
        AppLog("PbcPLCtrlPlaySubPlayitem: clip of sub path %u, sub play item %u is not a five-digit name",
               src.entry->ref_to_SubPath_id, index);
        return -1;
    }

    const u32 q = src.readerStream;
    const bool slideshowAudio = kind == PBC_KIND_AUDIO && src.path->SubPath_type == kPbcSubPathSlideshowAudio;
    if (prefill && slideshowAudio && !Prefill(handle, q, 0)) return -1;

    tagPBC_STREAM_CONTEXT* c = PbcRingAdvance(handle, q);
    PbcClearContext(c);
    c->subPath = q;
    c->playlist = playlist;
    c->connection = connection;
    c->subPathType = src.path->SubPath_type;
    c->subPathId = src.entry->ref_to_SubPath_id;
    c->subPlayItem = index;
    c->startTime = spi.sync_PlayItem_id;
    c->endTime = start;
    SetStreamOfKind(c, kind, stream);

    _tagDR_PARAMS_BDROM params{};
    params.stream = q;
    params.connection = connection;
    params.clipName = clip;
    params.inTime = start;
    params.outTime = spi.SubPlayItem_OUT_time;
    params.playlist = playlist;
    params.playItem = spi.sync_PlayItem_id;
    params.title = title;
    params.stcId = stc;
    params.dependentPid = -1;
    if (DRPlay(handle->drHandle, &params, c) != 0) {
        AppLog("PbcPLCtrlPlaySubPlayitem: DRPlay() FAILED!");
        return -1;
    }
    if (prefill && !slideshowAudio) {
        if (!Prefill(handle, q, 1)) return -1;
        handle->prefillPending[q] = 0;
    }
    return 0;
}
