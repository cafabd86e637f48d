// The time search over a program or playlist: the cell, and within it the
// VOBU or still, that a displayed time falls in.
#include "core/vrm/vrm_ifo_state.h"
#include "core/vrm/vrm_spm.h"
#include "core/vrm/vrm_sru.h"
#include "util/log.h"

namespace {

constexpr const char* kWho = "VRM_SRU_PgPlTimeSearch";

// Only the first movie stream record is looked at, and its answer holds for the whole search.
// Without movie records the result is false, meaning 60 fields a second.
bool Pal() { return gIfoState.mVobStiNs && ((gsIfoHandle.asMVobSti[0][0] >> 4) & 3); }
// Ticks run at 90000 a second, so a field is 1800 ticks at 50 fields and 1500 at 60. Multiplying
// before dividing keeps the precision, and part of a field is dropped: 90000 ticks give 50 or 60.
i64 TicksToFields(u64 t) { return static_cast<i64>(t * (Pal() ? 5 : 6) / 9000); }
// The way back; a negative count gives 0 instead of wrapping in the unsigned result.
u64 FieldsToTicks(i64 f) { return f <= 0 ? 0 : static_cast<u64>(f) * 9000 / (Pal() ? 5 : 6); }

u32 Fail(const char* what, u32 rc) {
    AppLog("%s(): %s API Failed ", kWho, what);
    return rc;
}

// The fields one still shows for, loading its additional-audio group where
// it has one.
u32 StillFields(const IFO_SVOB_ENT& e, i64& fields) {
    const u32 t = IFO_SVOB_TYPE(&e);
    if (t == 0) {
        // A type 0 still has no duration of its own: one byte of the VMGI gives the seconds,
        // turned into fields here.
        fields = i64{gsIfoHandle.sVmgi[IFO_VMGI_STILL_TIME]} * (Pal() ? 50 : 60);
        return VRM_SRU_OK;
    }
    const bool additional = t == 2 || (t == 3 && VRM_SPM_GetParam(15) != 0);
    if (t == 2 || t == 3) {
        if (VRM_IFO_UpdateSAagi(t == 2 ? e.usWord2 : e.usSAagiNo))
            return Fail("VRM_IFO_UpdateSAagi()", VRM_SRU_READ_FAILED);
    }
    // Without additional audio, usAudio is the duration in fields. For type 2 the same member is a
    // unit number, so it must not get here.
    if (!additional) {
        fields = e.usAudio;
        return VRM_SRU_OK;
    }
    const IFO_SAAGI* g = gsIfoHandle.psSAagGi;
    const u16 unit = t == 2 ? e.usAudio : e.ucByte8;
    // Units count from 1. A number outside the group gives 0 fields, so such a still uses up none
    // of the target time.
    fields = unit >= 1 && unit <= g->ucAaNs ? g->psEnt[unit - 1].usPbFields : 0;
    return VRM_SRU_OK;
}

// Fills the still part of the result from the current still group, which the caller has loaded,
// and loads the still's additional-audio group where its type names one.
u32 StillResult(const IFO_CELL_INFO* cell, u8 still, VRM_SEARCH_RESULT& r) {
    VRM_SEARCH_STILL& st = r.u.sStill;
    const IFO_SVOGI* g = gsIfoHandle.psSVogGi;
    st.usSVogNo = cell->usSVogiNo;
    st.ucSVobStiNo = g->ucSVobStiNo;
    st.ucStillNo = still;
    VRM_STILL_VOB_LOC l{};
    if (VRM_SRU_StillVobSearch(still, &l)) return Fail("VRM_SRU_StillVobSearch()", VRM_SRU_SUB_FAILED);
    st.ulAudioType = l.ulAudioType;
    st.ulStillAddr = l.ulAddr;
    st.ulVideoSize = l.ulVideoSize;
    st.ulAudioAddr = l.ulAudioAddr;
    st.ulAudioSize = l.ulAudioSize;
    if (l.ulAudioType == 2 || l.ulAudioType == 3) {
        if (VRM_IFO_UpdateSAagi(l.usSAagNo)) return Fail("VRM_IFO_UpdateSAagi()", VRM_SRU_READ_FAILED);
        st.ucSAaStiNo = gsIfoHandle.psSAagGi->ucSAaStiNo;
        VRM_ADD_AUDIO_LOC a{};
        // A unit that isn't found is no error here: the additional address and size stay 0 and the
        // still is returned all the same.
        if (VRM_SRU_StillAddAudioSearch(static_cast<u8>(l.usAaUnitNo), &a) == VRM_SRU_OK) {
            st.ulAddAudioAddr = a.ulAddr;
            st.ulAddAudioSize = a.usSize;
        }
    }
    return VRM_SRU_OK;
}

}  // namespace

// Turns hours, minutes, seconds and frames into a target in fields, then subtracts cell after cell
// until the target falls inside one. Movie cells are measured by their ticks, still cells one
// still at a time. *out is written only on success; the loaded cell and groups change in any case.
extern "C" u32 VRM_SRU_PgPlTimeSearch(u32 kind, u8 number, const u8 time[4], VRM_SEARCH_RESULT* out) {
    const u32 count = kind == 0 ? gsIfoHandle.ucPgNs : kind == 1 ? gsIfoHandle.ucPlNs : 0;
    if (number == 0 || number > count) return VRM_SRU_BAD_PARAM;
    const IFO_PGPL_INFO& info = (kind == 0 ? gsIfoHandle.asPgInfo : gsIfoHandle.asPlInfo)[number - 1];
    if (info.usCellNs == 0) return VRM_SRU_BAD_PARAM;
    const u64 f = Pal() ? 25 : 30;
    // Parameter 31 is the size of the rate and parameter 32 its direction, 0 meaning backward.
    const i64 rate = VRM_SPM_GetParam(32) ? i64{VRM_SPM_GetParam(31)} : -i64{VRM_SPM_GetParam(31)};
    const u64 seconds = u64{time[0]} * 3600 + u64{time[1]} * 60 + time[2];
    u64 frames = time[3];
    // Has to be read before the loop, which replaces the current cell.
    const IFO_CELL_INFO* now = gsIfoHandle.psCellInfo;
    if (rate == -1 && now && IFO_CELL_TYPE(now) == IFO_CELL_MOVIE) {
        frames = 0;
    } else if (seconds != 0) {
        // Away from the end the target is the last frame of its second.
        const u64 t = (seconds * f + frames) * 90000 / f;
        // With 25 frames and a length of 12 seconds, 10 seconds and frame 3 is tick 910800, more
        // than 90000 from the end, so the frame becomes 24. Within the last second the given frame
        // stays, as it does for times below one second.
        if (!(t <= info.ullTotalDuration && info.ullTotalDuration - t <= 90000)) frames = f - 1;
    }
    // Two fields to a frame: 10 seconds and frame 24 at 25 frames make 548.
    i64 target = static_cast<i64>((seconds * f + frames) * 2);
    const u32 pref = VRM_SPM_GetParam(IFO_ERASED_PREF);
    VRM_SEARCH_RESULT r{};
    u64 running = 0;
    u32 eps = 0;
    for (u16 c = 1; c <= info.usCellNs; ++c) {
        if (VRM_IFO_UpdateCellInfo(kind, number, c))
            return Fail("VRM_IFO_UpdateCellInfo", VRM_SRU_READ_FAILED);
        const IFO_CELL_INFO* cell = gsIfoHandle.psCellInfo;
        const bool last = c == info.usCellNs;
        // Cleared for each cell, so nothing set for a passed still cell stays in the result.
        r = VRM_SEARCH_RESULT{};
        r.usCell = c;
        r.ullTimeToCell = running;
        if (IFO_CELL_TYPE(cell) == IFO_CELL_MOVIE) {
            const u64 ticks = cell->ullEndTm >= cell->ullStartTm ? cell->ullEndTm - cell->ullStartTm : 0;
            const i64 fields = TicksToFields(ticks);
            const i64 left = target - fields;
            // A target exactly on the end of a cell belongs to the start of the next one; only in
            // the last cell does it stay at the end.
            if (left > 0 || (left == 0 && !last)) {
                target = left;
                running += ticks;
                eps += cell->usEpNs;
                if (!last) continue;
                target = -fields;  // past every cell: the last cell's start
            } else {
                // From here target is zero or negative, the distance back from the cell's end. A
                // target of 548 with cells of 300 and 400 fields leaves 248, then -152, and 400 -
                // 152 gives field 248 of the second cell.
                target = left;
            }
            VRM_SEARCH_MOVIE& m = r.u.sMovie;
            r.ullTimeInCell = FieldsToTicks(fields + target);
            m.ullStartTm = cell->ullStartTm + r.ullTimeInCell;
            m.ullEndTm = cell->ullEndTm;
            m.usMVobiNo = cell->usMVobiNo;
            // The two sector searches below read the current movie VOB, so this must come before
            // them.
            if (VRM_IFO_UpdateMVobi(cell->usMVobiNo)) return Fail("VRM_IFO_UpdateMVobi", VRM_SRU_READ_FAILED);
            m.ucMVobStiNo = gsIfoHandle.psMVobi->ucMVobStiNo;
            if (VRM_SRU_VobTimeSearch(m.ullStartTm, &m.ulStartAddr) ||
                sruRangeLastSector(m.ullEndTm, &m.ulEndAddr))
                return Fail("VRM_SRU_VobTimeSearch", VRM_SRU_SUB_FAILED);
            u16 before = 0;
            // Counts the entry points strictly before the start time; one exactly on it is not
            // counted.
            for (u16 i = 0; i < cell->usEpNs; ++i) before += cell->psMovieEp[i].ullTime < m.ullStartTm;
            r.usEp = static_cast<u16>(eps + before);
            r.usEpInCell = before;
            *out = r;
            return VRM_SRU_OK;
        }
        if (VRM_IFO_UpdateSVogi(cell->usSVogiNo)) return Fail("VRM_IFO_UpdateSVogi", VRM_SRU_READ_FAILED);
        const IFO_SVOGI* g = gsIfoHandle.psSVogGi;
        r.ulKind = 1;
        // found is the still that holds the target, 0 while there is none. lastShown tells whether
        // the cell shows any still at all.
        u8 found = 0, lastShown = 0;
        u64 inCell = 0;
        // Still numbers count from 1, so a first still of 0 skips the loop, and the group's own
        // count keeps the index inside psEnt.
        for (u32 n = cell->ucFirstSVob; n >= 1 && n <= cell->ucLastSVob && n <= g->ucSVobNs; ++n) {
            const IFO_SVOB_ENT& e = gsIfoHandle.psSVogGi->psEnt[n - 1];
            if (pref != 1 && (e.ucType & IFO_SVOB_ERASED)) continue;
            i64 fields = 0;
            if (u32 rc = StillFields(e, fields)) return rc;
            g = gsIfoHandle.psSVogGi;
            lastShown = static_cast<u8>(n);
            target -= fields;
            // A still that ends exactly on the target holds it. With 300 fields each at 60 a
            // second, a target of 450 leaves 150, then -150: the second still is found and inCell
            // is 450000 ticks.
            if (target <= 0) {
                found = static_cast<u8>(n);
                break;
            }
            inCell += FieldsToTicks(fields);
        }
        // A target past the end of a last still cell goes back to that cell's first still, as a
        // movie cell goes back to its start.
        if (!found && last && lastShown) found = static_cast<u8>(cell->ucFirstSVob), inCell = 0;
        u16 cellEps = 0, before = 0;
        for (u16 i = 0; i < cell->usEpNs; ++i) {
            const u8 s = cell->psStillEp[i].ucSVobNo;
            const bool shown = pref == 1 || !ifoStillErased(*g, s);
            cellEps += shown;
            // The found still's own entry point counts as reached, unlike a movie point on the
            // start time.
            before += shown && found && s <= found;
        }
        // What is left of the target carries over to the next cell. Only shown entry points are
        // added, so the numbering leaves out erased stills.
        if (!found) {
            running += VRM_SRU_GetCurCellPbTime();
            eps += cellEps;
            continue;
        }
        r.ullTimeInCell = inCell;
        r.usEp = static_cast<u16>(eps + before);
        r.usEpInCell = before;
        if (u32 rc = StillResult(cell, found, r)) return rc;
        *out = r;
        return VRM_SRU_OK;
    }
    // Reached only when the last cell is a still cell without a still to show; a last movie cell
    // has returned by now.
    return VRM_SRU_BAD_PARAM;
}
