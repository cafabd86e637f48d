// Searches inside the current movie VOB and the current still group: the
// VOBU that holds a time, a cell's sector range, a still's and an
// additional-audio unit's place, and the trick-play table.
#include "core/vrm/vrm_ifo_state.h"
#include "core/vrm/vrm_spm.h"
#include "core/vrm/vrm_sru.h"
#include "util/log.h"

namespace {

bool Lines625(u8 sti) {
    return sti >= 1 && sti <= gIfoState.mVobStiNs && ((gsIfoHandle.asMVobSti[sti - 1][0] >> 4) & 3);
}

}  // namespace

namespace {

// The VOBU of the current M_VOBI that holds a time: its offset from the VOB
// start, its index, and whether it begins at that very time (a time entry's
// VOBU, found without a walk) rather than before it.
struct HeldBy {
    u64 offset = 0;
    u32 index = 0;
    bool beginsThere = false;
};

HeldBy VobuHolding(const IFO_MVOBI* v, u64 time) {
    const bool pal = Lines625(v->ucMVobStiNo);
    const u64 unit = pal ? 500 : 600;
    const u64 delta = time > v->ullStartTm ? time - v->ullStartTm : 0;
    const u64 f = delta * (pal ? 5 : 6) / 9000;
    const u32 nv = v->usVobuEntNs;
    auto walk = [&](u32 from, u64 target, u64 offset, u32& found) {
        u64 run = 0;
        found = nv - 1;
        for (u32 j = from; j < nv; ++j) {
            run += v->psVobuEnt[j].ucPbFields;
            if (run >= target) {
                found = j;
                return offset;
            }
            if (j + 1 < nv) offset += v->psVobuEnt[j].usSize;
        }
        return offset;
    };
    HeldBy h;
    const u32 e = v->usTimeEntNs == 0 || f <= v->usTimeOffset
                      ? 0
                      : static_cast<u32>(std::min<u64>(v->usTimeEntNs, (f - v->usTimeOffset) / unit + 1));
    const u32 vobu = e ? v->psTimeEnt[e - 1].usVobuEntNo : 0;
    if (e == 0 || vobu == 0) {
        h.beginsThere = f == 0 || nv == 0;
        if (!h.beginsThere) h.offset = walk(0, f, 0, h.index);
    } else {
        const IFO_TIME_ENT& t = v->psTimeEnt[e - 1];
        const i64 start = i64{v->usTimeOffset} + i64(e - 1) * i64(unit) - t.ucTimeDiff;
        const i64 r = i64(f) - start;
        h.offset = t.ulVobuAddr;
        h.index = vobu - 1;
        h.beginsThere = r <= 0;
        if (r > 0 && vobu <= nv) h.offset = walk(vobu - 1, u64(r), t.ulVobuAddr, h.index);
    }
    return h;
}

bool Searchable(const IFO_MVOBI* v) {
    return v && v->ucMVobStiNo != 0 && v->ucMVobStiNo <= gIfoState.mVobStiNs;
}

}  // namespace

extern "C" u32 sruVobuTimeSearch(u64 time, u32* address, u8* firstRef) {
    const IFO_MVOBI* v = gsIfoHandle.psMVobi;
    if (!Searchable(v)) return VRM_SRU_BAD_PARAM;
    const HeldBy h = VobuHolding(v, time);
    *address = static_cast<u32>(v->ulAddrOffset + h.offset);
    if (firstRef) *firstRef = h.index < v->usVobuEntNs ? v->psVobuEnt[h.index].ucFirstField : 0;
    return VRM_SRU_OK;
}

extern "C" u32 VRM_SRU_VobTimeSearch(u64 time, u32* address) {
    return sruVobuTimeSearch(time, address, nullptr);
}

extern "C" u32 sruRangeLastSector(u64 endTime, u32* last) {
    const IFO_MVOBI* v = gsIfoHandle.psMVobi;
    if (!Searchable(v)) return VRM_SRU_BAD_PARAM;
    const HeldBy h = VobuHolding(v, endTime);
    // The VOBU that holds the end time has pictures before it, unless it
    // begins there: leaving it out would never show them (a cell that ends
    // on a VOBU's end, as recorders cut, or at its VOB's end).
    u64 end = h.offset;
    if (!h.beginsThere && h.index < v->usVobuEntNs) end += v->psVobuEnt[h.index].usSize;
    *last = static_cast<u32>(v->ulAddrOffset + end - 1);
    return VRM_SRU_OK;
}

extern "C" u32 VRM_SRU_CellTimeSearch(VRM_CELL_TIME_RANGE* range) {
    const IFO_CELL_INFO* c = gsIfoHandle.psCellInfo;
    if (!c || IFO_CELL_TYPE(c) != IFO_CELL_MOVIE) return VRM_SRU_BAD_PARAM;
    VRM_CELL_TIME_RANGE r{c->ullStartTm, c->ullEndTm, 0, 0};
    if (VRM_SRU_VobTimeSearch(c->ullStartTm, &r.ulStartAddr) || sruRangeLastSector(c->ullEndTm, &r.ulEndAddr)) {
        AppLog("VRM_SRU_CellTimeSearch(): VRM_SRU_VobTimeSearch() API Failed ");
        return VRM_SRU_SUB_FAILED;
    }
    *range = r;
    return VRM_SRU_OK;
}

extern "C" u32 VRM_SRU_StillVobSearch(u8 still, VRM_STILL_VOB_LOC* out) {
    const IFO_SVOGI* g = gsIfoHandle.psSVogGi;
    if (!g || still == 0 || still > g->ucSVobNs) return VRM_SRU_BAD_PARAM;
    VRM_STILL_VOB_LOC l{};
    u64 addr = g->ulStartAddr;
    for (u32 n = 1; n < still; ++n) {
        const IFO_SVOB_ENT& e = g->psEnt[n - 1];
        addr += e.ucByte1;
        const u32 t = IFO_SVOB_TYPE(&e);
        if (t == 1 || t == 3) addr += e.usWord2;
    }
    const IFO_SVOB_ENT& e = g->psEnt[still - 1];
    l.ulAudioType = IFO_SVOB_TYPE(&e);
    l.ulAddr = static_cast<u32>(addr);
    l.ulVideoSize = e.ucByte1;
    if (l.ulAudioType == 1 || l.ulAudioType == 3) {
        l.ulAudioAddr = l.ulAddr + l.ulVideoSize;
        l.ulAudioSize = e.usWord2;
    }
    if (l.ulAudioType == 2) l.usSAagNo = e.usWord2, l.usAaUnitNo = e.usAudio;
    if (l.ulAudioType == 3) l.usSAagNo = e.usSAagiNo, l.usAaUnitNo = e.ucByte8;
    *out = l;
    return VRM_SRU_OK;
}

extern "C" u32 VRM_SRU_StillAddAudioSearch(u8 unit, VRM_ADD_AUDIO_LOC* out) {
    const IFO_SAAGI* g = gsIfoHandle.psSAagGi;
    if (!g || unit == 0 || unit > g->ucAaNs) return VRM_SRU_BAD_PARAM;
    u64 addr = g->ulStartAddr;
    for (u32 n = 1; n < unit; ++n) addr += g->psEnt[n - 1].usWord1;
    *out = {static_cast<u32>(addr), g->psEnt[unit - 1].usWord1};
    return VRM_SRU_OK;
}

extern "C" u32 VRM_SRU_UpdateTrickPlayInfo(VRM_TRICK_TABLE* table) {
    const IFO_MVOBI* v = gsIfoHandle.psMVobi;
    if (!v || !table || (table->usCount && !table->psEntry) || table->usCount > v->usVobuEntNs)
        return VRM_SRU_BAD_PARAM;
    u64 addr = v->ulAddrOffset;
    for (u32 i = 0; i < table->usCount; ++i) {
        table->psEntry[i] = {v->psVobuEnt[i].ucFirstField, static_cast<u32>(addr)};
        addr += v->psVobuEnt[i].usSize;
    }
    return VRM_SRU_OK;
}
