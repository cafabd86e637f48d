// The two stream lookups of playlist control: which reader stream carries an
// elementary stream of a play item, and whether two stream entries name the
// same clip (so that an asynchronous sub path need not be read again).
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/playlist/pbc_stream_entries.h"
#include "util/log.h"

namespace {

// An entry multiplexed into the play item's clip is read with it, so both types lead to the main
// reader stream. Primary audio and secondary video do not use this test: each accepts just one of
// the two types.
bool OnMainClip(u8 type) { return type == kPbcEntryOnPlayItem || type == kPbcEntryInMuxSubPath; }

// PG/TextST and IG: the graphics presentation names the entry that is read.
u32 GraphicsStream(tagPBC_HANDLE* handle, u32 kind, u16 playItem, u32 stream) {
    tagPBC_GRAPHICS_PRESENTATION gp{};
    if (PbcPLCtrlGetGraphicsPresentation(handle, kind, playItem, stream, &gp, 4) != 0) {
        AppLog(kind == PBC_KIND_IG ? "PbcPLCtrlConfigIG: PbcPLCtrlGetGraphicsPresentation() FAILED!"
                                   : "PbcPLCtrlGetDRStreamType: PbcPLCtrlGetGraphicsPresentation() FAILED!");
        return PBC_DR_STREAM_NONE;
    }
    // The second entry counts only when the presentation has no first one; with neither there is
    // nothing to read.
    const tagSTREAM_ENTRY_db* e = gp.first ? gp.first : gp.second;
    if (!e) return PBC_DR_STREAM_NONE;
    if (OnMainClip(e->stream_type)) return PBC_DR_STREAM_MAIN;
    // The sub path reference is followed for this type alone; entries on the main clip have
    // already been answered above.
    if (e->stream_type != kPbcEntryOnSubPath) return PBC_DR_STREAM_NONE;
    tagSUBPATH_db* path = nullptr;
    if (MPLSGetSubPath(e->ref_to_SubPath_id, &path) != 0 || !path) {
        AppLog("PbcPLCtrlGetDRStreamType: MPLSGetSubPath() FAILED (line %d)!\n", __LINE__);
        return PBC_DR_STREAM_NONE;
    }
    // The sub path's type decides whether the graphics get a reader stream of their own. Text
    // subtitles and asynchronous IG do; a PG stream on any other sub path shares the sub path
    // stream with audio and secondary video.
    if (kind == PBC_KIND_PG_TEXTST)
        return path->SubPath_type == kPbcSubPathTextSubtitle ? PBC_DR_STREAM_TEXTST : PBC_DR_STREAM_SUBPATH;
    const bool async = path->SubPath_type == kPbcSubPathIgAsync || path->SubPath_type == kPbcSubPathIgAsyncSS;
    return async ? PBC_DR_STREAM_IG : PBC_DR_STREAM_SUBPATH;
}

// Dependent-view entries come from the playlist's SS stream table, not from the play item, hence
// the separate lookup.
u32 DependentViewStream(u16 playItem, u32 stream) {
    tagSTN_TABLE_SS_db* table = nullptr;
    if (MPLSGetStnTableSS(&table) != 0 || !table) {
        AppLog("%s(): Could not retrieve STN table for SS\n", "PbcPLCtrlGetDRStreamType");
        return PBC_DR_STREAM_NONE;
    }
    const tagSTREAM_ENTRY_db* e = PbcDependentViewEntry(*table, playItem, stream);
    if (!e) return PBC_DR_STREAM_NONE;
    if (OnMainClip(e->stream_type)) return PBC_DR_STREAM_MAIN;
    return e->stream_type == kPbcEntryOnSubPath ? PBC_DR_STREAM_SUBPATH : PBC_DR_STREAM_NONE;
}

}  // namespace

// PBC_DR_STREAM_NONE stands for a failed lookup as well as for an entry that no reader stream
// carries; only the log tells them apart. The play item must exist for every kind, even video,
// whose answer does not depend on it.
u32 PbcPLCtrlGetDRStreamType(tagPBC_HANDLE* handle, u32 kind, u16 playItem, u32 stream) {
    tagPLAYITEM_db* item = nullptr;
    if (MPLSGetPlayItem(playItem, &item) != 0 || !item) {
        AppLog("PbcPLCtrlGetDRStreamType: MPLSGetPlayItem() failed!");
        return PBC_DR_STREAM_NONE;
    }
    switch (kind) {
        case PBC_KIND_VIDEO:
            return PBC_DR_STREAM_MAIN;
        case PBC_KIND_DEPENDENT_VIEW:
            return DependentViewStream(playItem, stream);
        case PBC_KIND_PG_TEXTST:
        case PBC_KIND_PG_SECOND:
            // The second PG kind is folded into the first here. GraphicsStream compares against
            // PBC_KIND_PG_TEXTST, so passing the second kind on would send it down the IG branch
            // and miss the text subtitle stream.
            if (!PbcStreamEntry(*item, PBC_KIND_PG_TEXTST, stream)) return PBC_DR_STREAM_NONE;
            return GraphicsStream(handle, PBC_KIND_PG_TEXTST, playItem, stream);
        case PBC_KIND_IG:
        case PBC_KIND_IG_SECOND:
            if (!PbcStreamEntry(*item, PBC_KIND_IG, stream)) return PBC_DR_STREAM_NONE;
            return GraphicsStream(handle, PBC_KIND_IG, playItem, stream);
        default:
            break;
    }
    const tagSTREAM_ENTRY_db* e = PbcStreamEntry(*item, kind, stream);
    if (!e) return PBC_DR_STREAM_NONE;
    switch (kind) {
        case PBC_KIND_AUDIO: {
            // Unlike secondary audio, an in-mux entry is not accepted for primary audio and yields
            // no stream.
            if (e->stream_type == kPbcEntryOnPlayItem) return PBC_DR_STREAM_MAIN;
            if (e->stream_type != kPbcEntryOnSubPath) return PBC_DR_STREAM_NONE;
            tagSUBPATH_db* path = nullptr;
            // Fetched only to confirm that the sub path exists; its type does not affect the
            // answer.
            if (MPLSGetSubPath(e->ref_to_SubPath_id, &path) != 0 || !path) {
                AppLog("PbcPLCtrlGetDRStreamType: MPLSGetSubPath() FAILED!");
                return PBC_DR_STREAM_NONE;
            }
            return PBC_DR_STREAM_SUBPATH;
        }
        case PBC_KIND_SECONDARY_VIDEO:
            if (e->stream_type == kPbcEntryInMuxSubPath) return PBC_DR_STREAM_MAIN;
            return e->stream_type == kPbcEntryOnSubPath ? PBC_DR_STREAM_SUBPATH : PBC_DR_STREAM_NONE;
        case PBC_KIND_SECONDARY_AUDIO:
            if (OnMainClip(e->stream_type)) return PBC_DR_STREAM_MAIN;
            return e->stream_type == kPbcEntryOnSubPath ? PBC_DR_STREAM_SUBPATH : PBC_DR_STREAM_NONE;
        default:
            return PBC_DR_STREAM_NONE;
    }
}

// Compares the entries' type and references; clip names are not read. Two entries on sub path 2,
// sub clip 0 give 1; if one refers to sub clip 1 the result is 0. A failed lookup also gives 0, so
// 0 does not prove that the clips differ.
int pbcPLCtrlIsSameClip(tagPBC_HANDLE*, u32 kind, u16 playItem, u32 stream, u16 otherItem, u32 otherStream) {
    if (stream == 0 || otherStream == 0) {
        AppLog("pbcPLCtrlIsSameClip: Stream number 0 is not valid!");
        return 0;
    }
    // Relies on the numeric order of the kinds: one numbered after secondary audio is refused
    // here.
    if (kind > PBC_KIND_SECONDARY_AUDIO) {
        AppLog("pbcPLCtrlIsSameClip(): Invalid stream entry type!");
        return 0;
    }
    tagPLAYITEM_db* item = nullptr;
    tagPLAYITEM_db* other = nullptr;
    if (MPLSGetPlayItem(playItem, &item) != 0 || !item || MPLSGetPlayItem(otherItem, &other) != 0 || !other) {
        AppLog("pbcPLCtrlIsSameClip: MPLSGetPlayItem - Failed to get playitem!");
        return 0;
    }
    const tagSTREAM_ENTRY_db* a = PbcStreamEntry(*item, kind, stream);
    const tagSTREAM_ENTRY_db* b = PbcStreamEntry(*other, kind, otherStream);
    if (!a || !b) return 0;
    return a->stream_type == b->stream_type && a->ref_to_SubPath_id == b->ref_to_SubPath_id &&
                   a->ref_to_subClip_entry_id == b->ref_to_subClip_entry_id
               ? 1
               : 0;
}
