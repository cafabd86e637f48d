// Entry-point and bookmark searches over a program or playlist: the cell
// that holds the wanted point, loaded as the current cell, and where to
// start playing it.
#include "core/vrm/vrm_ifo_state.h"
#include "core/vrm/vrm_spm.h"
#include "core/vrm/vrm_sru.h"
#include "util/log.h"

namespace {

// The parameter that decides whether a type 3 still plays its additional audio; VRM_UOP_Init sets
// the same number.
constexpr u32 kOriginalAudioPref = 15;

// The terms of one search: the name for log lines, whether only bookmarks count, and the
// erased-cells preference, where 1 makes erased stills count too. Both tests read the current
// cell, so they hold only after that cell is loaded.
struct Search {
    const char* who;
    bool bookmarks;
    u32 pref;
    // Whether entry point i of the current still cell counts at all (its
    // still is shown), and whether it counts as a wanted point.
    bool shown(u16 i) const {
        const IFO_CELL_INFO* c = gsIfoHandle.psCellInfo;
        // Movie entry points are shown whatever the preference; only stills can be erased singly.
        if (IFO_CELL_TYPE(c) == IFO_CELL_MOVIE || pref == 1) return true;
        const IFO_SVOGI* g = gsIfoHandle.psSVogGi;
        return g && !ifoStillErased(*g, c->psStillEp[i].ucSVobNo);
    }
    bool wanted(u16 i) const {
        const IFO_CELL_INFO* c = gsIfoHandle.psCellInfo;
        const u8 t = IFO_CELL_TYPE(c) == IFO_CELL_MOVIE ? c->psMovieEp[i].ucType : c->psStillEp[i].ucType;
        // A wanted point is also a shown one, which lets FindPoint number a bookmark among the
        // shown entry points.
        return shown(i) && (!bookmarks || t == 1);
    }
};

// Type 2 has additional audio in any case, type 3 only while the parameter is 1.
bool AdditionalAudio(u32 type) {
    return type == 2 || (type == 3 && VRM_SPM_GetParam(kOriginalAudioPref) == 1);
}

u32 Fail(const char* who, const char* what, u32 rc) {
    AppLog("%s(): %s API Failed ", who, what);
    return rc;
}

// Walks the cells from the first, adding up wanted points until the running count reaches point.
// With 3, 2 and 4 points in three cells, point 4 passes the first cell (before = 3) and is the
// first one in the second. *out is written only on success, but the current cell and groups change
// even when the search fails.
u32 FindPoint(const Search& s, u32 kind, u8 number, u16 point, VRM_SEARCH_RESULT* out) {
    const u32 count = kind == 0 ? gsIfoHandle.ucPgNs : kind == 1 ? gsIfoHandle.ucPlNs : 0;
    if (point == 0 || number == 0 || number > count) return VRM_SRU_BAD_PARAM;
    const u16 cells = (kind == 0 ? gsIfoHandle.asPgInfo : gsIfoHandle.asPlInfo)[number - 1].usCellNs;
    if (cells == 0) return VRM_SRU_BAD_PARAM;
    VRM_SEARCH_RESULT r{};
    u32 before = 0, epsBefore = 0;
    u64 running = 0;
    // The loop has no end test of its own: it leaves on a find, an error or the last cell, which
    // relies on cells being at least 1.
    for (u16 c = 1;; ++c) {
        if (VRM_IFO_UpdateCellInfo(kind, number, c))
            return Fail(s.who, "VRM_IFO_UpdateCellInfo", VRM_SRU_READ_FAILED);
        const IFO_CELL_INFO* cell = gsIfoHandle.psCellInfo;
        const bool movie = IFO_CELL_TYPE(cell) == IFO_CELL_MOVIE;
        if (!movie) {
            if (VRM_IFO_UpdateSVogi(cell->usSVogiNo))
                return Fail(s.who, "VRM_IFO_UpdateSVogi", VRM_SRU_READ_FAILED);
            const IFO_SVOGI* g = gsIfoHandle.psSVogGi;
            // The group's first still decides whether an additional-audio group is loaded, and
            // this comes before the cell's playing time is asked for below.
            if (g->ucSVobNs && AdditionalAudio(IFO_SVOB_TYPE(&g->psEnt[0]))) {
                const IFO_SVOB_ENT& e = g->psEnt[0];
                // Type 2 keeps the group number in usWord2. Type 3 needs that word for the size of
                // its own audio and has the number in usSAagiNo.
                if (VRM_IFO_UpdateSAagi(IFO_SVOB_TYPE(&e) == 2 ? e.usWord2 : e.usSAagiNo))
                    return Fail(s.who, "VRM_IFO_UpdateSAagi()", VRM_SRU_READ_FAILED);
            }
        }
        u32 here = 0, eps = 0;
        // here counts the points searched for, eps all shown ones. They differ only in a bookmark
        // search, but the result has to give entry-point numbers in both.
        for (u16 i = 0; i < cell->usEpNs; ++i) here += s.wanted(i), eps += s.shown(i);
        const u64 cellTime = VRM_SRU_GetCurCellPbTime();
        if (before + here < point) {
            before += here;
            epsBefore += eps;
            running += cellTime;
            // The last cell is done and the count is still short, so the title has fewer points
            // than asked for.
            if (c == cells) return VRM_SRU_BAD_PARAM;
            continue;
        }
        // The wanted point in this cell, and its place among the cell's
        // entry points.
        u32 k = point - before;
        u16 index = 0, inCell = 0;
        for (u16 i = 0; i < cell->usEpNs; ++i) {
            // Counted before the test, so inCell includes the point itself and starts from 1. With
            // four shown points of which the second and fourth are bookmarks, bookmark 2 gives
            // index 3 and inCell 4.
            inCell += s.shown(i);
            if (s.wanted(i) && --k == 0) {
                index = i;
                break;
            }
        }
        r.usCell = c;
        r.ulKind = movie ? 0 : 1;
        r.usEp = static_cast<u16>(epsBefore + inCell);
        r.usEpInCell = inCell;
        r.ullTimeToCell = running;
        if (movie) {
            // Both sector searches below work on the current movie VOB, so it has to be loaded
            // first.
            if (VRM_IFO_UpdateMVobi(cell->usMVobiNo))
                return Fail(s.who, "VRM_IFO_UpdateMVobi()", VRM_SRU_READ_FAILED);
            if (!cell->psMovieEp) {
                AppLog("[%s] Illegal gsIfoHandle.psCellInfo ptr! ", s.who);
                return VRM_SRU_SUB_FAILED;
            }
            VRM_SEARCH_MOVIE& m = r.u.sMovie;
            m.usMVobiNo = cell->usMVobiNo;
            m.ucMVobStiNo = gsIfoHandle.psMVobi->ucMVobStiNo;
            m.ullStartTm = cell->psMovieEp[index].ullTime;
            m.ullEndTm = cell->ullEndTm;
            // The times are unsigned: a point before the cell's start would wrap to a huge value,
            // so it counts as 0.
            r.ullTimeInCell = m.ullStartTm >= cell->ullStartTm ? m.ullStartTm - cell->ullStartTm : 0;
            if (VRM_SRU_VobTimeSearch(m.ullStartTm, &m.ulStartAddr) ||
                sruRangeLastSector(m.ullEndTm, &m.ulEndAddr))
                return Fail(s.who, "VRM_SRU_VobTimeSearch()", VRM_SRU_SUB_FAILED);
        } else {
            VRM_SEARCH_STILL& st = r.u.sStill;
            const IFO_SVOGI* g = gsIfoHandle.psSVogGi;
            st.usSVogNo = cell->usSVogiNo;
            st.ucSVobStiNo = g->ucSVobStiNo;
            st.ucStillNo = cell->psStillEp[index].ucSVobNo;
            // Adds up the playing time of the stills in front of the wanted one, leaving out
            // erased ones unless the preference is 1. A first still of 0 ends the loop at once.
            for (u32 n = cell->ucFirstSVob; n >= 1 && n < st.ucStillNo; ++n)
                if (s.pref == 1 || !ifoStillErased(*g, n))
                    r.ullTimeInCell += VRM_SRU_GetSVobPbTime(static_cast<u8>(n));
            VRM_STILL_VOB_LOC l{};
            if (VRM_SRU_StillVobSearch(st.ucStillNo, &l))
                return Fail(s.who, "VRM_SRU_StillVobSearch()", VRM_SRU_SUB_FAILED);
            st.ulAudioType = l.ulAudioType;
            st.ulStillAddr = l.ulAddr;
            st.ulVideoSize = l.ulVideoSize;
            st.ulAudioAddr = l.ulAudioAddr;
            st.ulAudioSize = l.ulAudioSize;
            // The group loaded earlier was that of the first still in the group; this still may
            // name another, so its own is loaded before the unit is looked up. Where no additional
            // audio plays, these result fields stay 0.
            if (AdditionalAudio(l.ulAudioType)) {
                if (VRM_IFO_UpdateSAagi(l.usSAagNo))
                    return Fail(s.who, "VRM_IFO_UpdateSAagi()", VRM_SRU_READ_FAILED);
                VRM_ADD_AUDIO_LOC a{};
                if (VRM_SRU_StillAddAudioSearch(static_cast<u8>(l.usAaUnitNo), &a))
                    return Fail(s.who, "VRM_SRU_StillAddAudioSearch()", VRM_SRU_SUB_FAILED);
                st.ulAddAudioAddr = a.ulAddr;
                st.ulAddAudioSize = a.usSize;
                st.ucSAaStiNo = gsIfoHandle.psSAagGi->ucSAaStiNo;
            }
        }
        *out = r;
        return VRM_SRU_OK;
    }
}

}  // namespace

extern "C" u32 VRM_SRU_PgPlEpSearch(u32 kind, u8 number, u16 ep, VRM_SEARCH_RESULT* out) {
    // The preference is read once here, so one search counts every cell by the same rule.
    return FindPoint({"VRM_SRU_PgPlEpSearch", false, VRM_SPM_GetParam(IFO_ERASED_PREF)}, kind, number, ep,
                     out);
}

extern "C" u32 VRM_SRU_PgPlBookmarkSearch(u32 kind, u8 number, u16 bookmark, VRM_SEARCH_RESULT* out) {
    // Bookmarks are numbered over the shown entry points of type 1 only, across all cells of the
    // program or playlist.
    return FindPoint({"VRM_SRU_PgPlBookmarkSearch", true, VRM_SPM_GetParam(IFO_ERASED_PREF)}, kind, number,
                     bookmark, out);
}
