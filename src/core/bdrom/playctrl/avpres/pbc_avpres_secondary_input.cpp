// The secondary input (reader stream 1): which sub path it reads for the
// streams in force, and the switch of that sub path when a stream change of
// one kind moves the selection to another sub path.
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/avpres/pbc_avpres.h"
#include "core/bdrom/playctrl/avpres/pbc_avpres_change.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/playlist/pbc_stream_entries.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "dr/dr_base/dr.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr u32 kNoSubPath = 255;
constexpr const char* kLookup = "pbcAvPresGetSecondarySubpathID";

// The sub path stream 1 reads and the stream whose entry put it there: that
// stream is what starting the sub path's sub-play-item is asked for.
struct SecondarySource {
    u32 subPath = kNoSubPath;
    u32 kind = 0;
    u32 stream = 0;
};

// -1 when the sub path cannot be fetched; else 1 when the entry is on a sub
// path that reader stream 1 reads, 0 when not.
int OnSecondaryInput(const tagSTREAM_ENTRY_db* entry, u32 kind) {
    if (!entry || entry->stream_type != kPbcEntryOnSubPath) return 0;
    if (kind != PBC_KIND_IG && kind != PBC_KIND_PG_TEXTST) return 1;
    tagSUBPATH_db* path = nullptr;
    if (MPLSGetSubPath(entry->ref_to_SubPath_id, &path) != 0 || !path) {
        AppLog("%s: Failed to get subpath!", kLookup);
        return -1;
    }
    // Asynchronous IG is read by reader stream 2, text subtitles by 3.
    if (kind == PBC_KIND_IG)
        return path->SubPath_type != kPbcSubPathIgAsync && path->SubPath_type != kPbcSubPathIgAsyncSS;
    return path->SubPath_type != kPbcSubPathTextSubtitle;
}

SecondarySource FindSecondarySource(const PbcAvPresSelection& selection) {
    SecondarySource none;
    u16 playItem = 0;
    const tagPLAYITEM_db* item = pbcAvPresPresentedItem(kLookup, &playItem);
    if (!item) return none;
    const struct {
        u32 kind, stream;
    } order[] = {
        {PBC_KIND_AUDIO, selection.audio},
        {PBC_KIND_IG, selection.ig},
        {PBC_KIND_PG_TEXTST, selection.subtitle},
        {PBC_KIND_SECONDARY_VIDEO, selection.secondaryVideo},
        {PBC_KIND_SECONDARY_AUDIO, selection.secondaryAudio},
    };
    for (const auto& o : order) {
        // The entry lookup answers null for 0 and for numbers beyond the
        // kind's entries (the no-stream values among them).
        const tagSTREAM_ENTRY_db* entry = PbcStreamEntry(*item, o.kind, o.stream);
        const int on = OnSecondaryInput(entry, o.kind);
        if (on < 0) return none;
        if (on) return {entry->ref_to_SubPath_id, o.kind, o.stream};
    }
    return none;
}

PbcAvPresSelection SelectionInForce(tagPBC_HANDLE* handle, bool* pipSubtitles) {
    *pipSubtitles = PbcAvPresIsPipSTValid(handle) == 1;
    u32 psr0 = 0, psr1 = 0, psr2 = 0, psr14 = 0;
    {
        PbcRegisterLock lock{*handle};
        (void)PbcRegGetPSR(0, &psr0);
        (void)PbcRegGetPSR(1, &psr1);
        (void)PbcRegGetPSR(2, &psr2);
        (void)PbcRegGetPSR(14, &psr14);
    }
    return {
        .audio = psr1 & 0xFF,
        .ig = psr0 & 0xFF,
        .subtitle = *pipSubtitles ? (psr2 >> 16) & 0xFFF : psr2 & 0xFFF,
        .secondaryVideo = (psr14 >> 8) & 0xFF,
        .secondaryAudio = psr14 & 0xFF,
    };
}

void Replace(PbcAvPresSelection* selection, u32 kind, u32 stream) {
    switch (kind) {
        case PBC_KIND_AUDIO:
            selection->audio = stream;
            break;
        case PBC_KIND_PG_TEXTST:
            selection->subtitle = stream;
            break;
        case PBC_KIND_IG:
            selection->ig = stream;
            break;
        case PBC_KIND_SECONDARY_VIDEO:
            selection->secondaryVideo = stream;
            break;
        case PBC_KIND_SECONDARY_AUDIO:
            selection->secondaryAudio = stream;
            break;
        default:
            break;
    }
}

// The sub path stays: its contexts follow the new selection, so that what
// stream 1 reads next is configured with it.
void RewriteSecondaryContexts(tagPBC_HANDLE* handle, const PbcAvPresSelection& s, bool pipSubtitles) {
    for (const auto item : {DR_STAT_NEXT_CONTEXT, DR_STAT_CONTEXT}) {
        uintptr_t word = 0;
        if (DRGetStatus(handle->drHandle, DR_STREAM_1, item, &word) != 0 || word == 0) continue;
        auto* c = reinterpret_cast<tagPBC_STREAM_CONTEXT*>(word);
        c->secondaryVideoStream = s.secondaryVideo;
        c->audioStream = s.audio;
        c->secondaryAudioStream = s.secondaryAudio;
        (pipSubtitles ? c->pipSubtitleStream : c->subtitleStream) = s.subtitle;
        c->igStream = s.ig;
    }
}

}  // namespace

u32 pbcAvPresGetSecondarySubpathID(tagPBC_HANDLE*, const PbcAvPresSelection& selection) {
    return FindSecondarySource(selection).subPath;
}

int pbcAvPresStartStopSecondary(tagPBC_HANDLE* handle, u32 kind, u32 stream) {
    bool pipSubtitles = false;
    PbcAvPresSelection selection = SelectionInForce(handle, &pipSubtitles);
    const u32 before = FindSecondarySource(selection).subPath;
    Replace(&selection, kind, stream);
    const SecondarySource after = FindSecondarySource(selection);

    if (after.subPath != before && after.subPath != kNoSubPath) {
        u32 psr7 = 0, psr8 = 0;
        (void)PbcRegGetPSR(7, &psr7);
        (void)PbcRegGetPSR(8, &psr8);
        pbcplctrlDropSecondaryInput(handle, "pbcAvPresStartStopSecondary");
        if (PbcPLCtrlPlaySubPlayitem(handle, static_cast<u16>(psr7 & 0xFFFF), psr8, 1, after.kind,
                                     after.stream, 0) != 0) {
            AppLog("pbcAvPresStartStopSecondary: Failed to play subplayitem!");
            return -1;
        }
        return 0;
    }
    if (after.subPath != before) {
        pbcplctrlDropSecondaryInput(handle, "pbcAvPresStartStopSecondary");
        return 0;
    }
    RewriteSecondaryContexts(handle, selection, pipSubtitles);
    return 0;
}
