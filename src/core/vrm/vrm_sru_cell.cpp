// What the current cell plays: its time, its stills' times and the entry
// points that count under the temporarily-erased preference.
#include "core/vrm/vrm_ifo_state.h"
#include "core/vrm/vrm_spm.h"
#include "core/vrm/vrm_sru.h"
#include "util/log.h"

namespace {

// Derives times and entry point counts from the current cell in gsIfoHandle. A movie cell needs
// only its stored times and count, while a still cell has its still group loaded and walked. Still
// times are summed in video fields by StillFields and turned into 90000-per-second ticks by
// FieldsToTicks, at 50 or 60 fields a second as the first movie STI says, or 60 when there is
// none.
bool FirstSti625() { return gIfoState.mVobStiNs && ((gsIfoHandle.asMVobSti[0][0] >> 4) & 3); }
// Multiplying before dividing keeps the result exact: 60 fields * 9000 / 6 and 50 fields * 9000 /
// 5 both give 90000, one second.
u64 FieldsToTicks(u64 fields) { return fields * 9000 / (FirstSti625() ? 5 : 6); }

// The fields of one still: its own audio, its additional-audio unit, or the
// still time; 0 for a unit that names no entry.
u64 StillFields(const IFO_SVOB_ENT& e) {
    const u32 t = IFO_SVOB_TYPE(&e);
    // Type 3 has both kinds of audio, and parameter 15 picks which one sets the length.
    const bool additional = t == 2 || (t == 3 && VRM_SPM_GetParam(15) != 0);
    if (t == 0) return u64{gsIfoHandle.sVmgi[IFO_VMGI_STILL_TIME]} * (FirstSti625() ? 50 : 60);
    if (!additional) return e.usAudio;
    // Types 2 and 3 keep the group number and the unit number in different fields of the entry.
    const u16 aagi = t == 2 ? e.usWord2 : e.usSAagiNo;
    const u16 unit = t == 2 ? e.usAudio : e.ucByte8;
    IFO_SAAGI g{};
    u64 fields = 0;
    if (ifoReadSAagGi(aagi, &g) == IFO_OK && unit >= 1 && unit <= g.ucAaNs)
        fields = g.psEnt[unit - 1].usPbFields;
    ifoFree(g.psEnt);
    return fields;
}

// Frees the loaded entries on every return path of the functions that hold one.
struct Group {
    IFO_SVOGI g{};
    ~Group() { ifoFree(g.psEnt); }
};

}  // namespace

extern "C" u64 VRM_SRU_GetCurCellPbTime(void) {
    const IFO_CELL_INFO* c = gsIfoHandle.psCellInfo;
    if (!c) return 0;
    if (IFO_CELL_TYPE(c) == IFO_CELL_MOVIE)
        return c->ullEndTm >= c->ullStartTm ? c->ullEndTm - c->ullStartTm : 0;
    if (IFO_CELL_TYPE(c) != IFO_CELL_STILL) return 0;
    Group l;
    if (ifoReadSVogGi(c->usSVogiNo, &l.g)) return 0;
    const bool all = VRM_SPM_GetParam(IFO_ERASED_PREF) == 1;
    u64 fields = 0;
    // The counter is wider than the u8 limits, so a last still of 255 cannot wrap it. A first
    // still of 0 ends the loop at once and gives 0.
    for (u32 n = c->ucFirstSVob; n >= 1 && n <= c->ucLastSVob && n <= l.g.ucSVobNs; ++n) {
        const IFO_SVOB_ENT& e = l.g.psEnt[n - 1];
        if (!all && (e.ucType & IFO_SVOB_ERASED)) continue;
        fields += StillFields(e);
    }
    return FieldsToTicks(fields);
}

extern "C" u64 VRM_SRU_GetSVobPbTime(u8 still) {
    const IFO_SVOGI* g = gsIfoHandle.psSVogGi;
    if (!g || still == 0 || still > g->ucSVobNs) return 0;
    const IFO_SVOB_ENT& e = g->psEnt[still - 1];
    // The seconds go straight to ticks, with the same result as through fields: 5 gives 450000
    // either way.
    if (IFO_SVOB_TYPE(&e) == 0) return u64{gsIfoHandle.sVmgi[IFO_VMGI_STILL_TIME]} * 90000;
    return FieldsToTicks(StillFields(e));
}

extern "C" u16 VRM_SRU_GetCellEpNs(void) {
    const IFO_CELL_INFO* c = gsIfoHandle.psCellInfo;
    if (!c) return 0;
    // Movie cells and preference 1 need no filtering, so the group is not read.
    if (IFO_CELL_TYPE(c) == IFO_CELL_MOVIE || VRM_SPM_GetParam(IFO_ERASED_PREF) == 1) return c->usEpNs;
    Group l;
    if (ifoReadSVogGi(c->usSVogiNo, &l.g)) return 0;
    u16 n = 0;
    for (u16 i = 0; i < c->usEpNs; ++i) {
        const u8 s = c->psStillEp[i].ucSVobNo;
        // The range test must come before ifoStillErased, which is asked only about stills the
        // group holds.
        n += s >= 1 && s <= l.g.ucSVobNs && !ifoStillErased(l.g, s);
    }
    return n;
}

extern "C" u32 VRM_SRU_UpdateStillCellEntPointInfo(IFO_STILL_EP* out) {
    const IFO_CELL_INFO* c = gsIfoHandle.psCellInfo;
    if (!c || !out || IFO_CELL_TYPE(c) != IFO_CELL_STILL) return VRM_SRU_BAD_PARAM;
    const bool all = VRM_SPM_GetParam(IFO_ERASED_PREF) == 1;
    Group l;
    if (!all && ifoReadSVogGi(c->usSVogiNo, &l.g)) return VRM_SRU_READ_FAILED;
    u16 k = 0;
    for (u16 i = 0; i < c->usEpNs; ++i) {
        const u8 s = c->psStillEp[i].ucSVobNo;
        // With preference 1 the group was never loaded, so `all` must be tested before l.g is
        // used.
        if (!all && (s == 0 || s > l.g.ucSVobNs || ifoStillErased(l.g, s))) continue;
        // Kept entries are packed from the front in their order. The caller must provide room for
        // them, at most usEpNs; VRM_SRU_GetCellEpNs counts by the same rule.
        out[k++] = c->psStillEp[i];
    }
    return VRM_SRU_OK;
}
