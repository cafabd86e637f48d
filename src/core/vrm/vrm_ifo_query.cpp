// The small questions the playback-information and search layers ask of the
// file: cell numbering, stream-information numbers, texts, creation times
// and bookmark texts. Each works on records of its own.
#include <algorithm>

#include "core/vrm/vrm_ifo_state.h"
#include "core/vrm/vrm_spm.h"
#include "util/log.h"

namespace {

// Playlist records lie back to back, so playlist 3 starts at 520 + 2 * 146 = 812. A record holds
// two texts of kTextSize bytes side by side.
constexpr u32 kPlSrpAt = 520, kPlSrpSize = 146, kPgInfoSize = 142, kTextSize = 64;

// Numbers start at 1. Callers subtract 1 to index or to compute an offset, so 0 has to be refused
// here. A type other than 0 is checked against the playlist count.
bool NumberKnown(u32 type, u8 number) {
    const u32 count = type == 0 ? gsIfoHandle.ucPgNs : gsIfoHandle.ucPlNs;
    return number >= 1 && number <= count;
}

// The records must start zeroed, because the readers free the arrays a record already holds before
// they fill it. The destructor covers the many early returns, and gsIfoHandle's own slots are left
// alone.
struct LocalCell {
    IFO_CELL_INFO cell{};
    IFO_MVOBI vob{};
    IFO_SVOGI group{};
    ~LocalCell() {
        ifoFreeEntryPoints(&cell);
        ifoFreeMVobiArrays(&vob);
        ifoFree(group.psEnt);
    }
};

}  // namespace

// Adds up the stored cell counts of the programs before this one. With counts 3, 2 and 4, program
// 3 starts at cell 1 + 3 + 2 = 6. Cells marked hidden are still counted, since the marks are not
// consulted.
extern "C" void VRM_IFO_GetAbsPgStartCellNo(u8 program, u16* cell) {
    u32 n = 1;
    // Written as p + 1 < program because program - 1 would wrap to a huge bound for program 0.
    // Programs 0 and 1 both give cell 1.
    for (u32 p = 0; p + 1 < program && p < gIfoState.orgPgNs; ++p) n += gIfoState.pgCellNs[p];
    *cell = static_cast<u16>(n);
}

// A movie cell puts its VOB's stream number in ulStiOrType. A still cell puts the type of its
// first still there, and the stream numbers go to ucSVobStiNo and ucSAaStiNo. A late failure can
// leave some of these fields filled, so the result counts only with IFO_OK.
extern "C" u32 VRM_IFO_GetCellStiInfo(u32 type, u8 number, u16 cell, IFO_CELL_STI* out) {
    *out = IFO_CELL_STI{};
    LocalCell l;
    if (u32 rc = ifoReadCellGenInfo(type, number, cell, &l.cell, nullptr)) {
        AppLog("VRM_IFO_GetCellStiInfo(): ifoReadCellGenInfo() API Failed  %d \n", rc);
        return IFO_FAILED;
    }
    out->ulCellType = IFO_CELL_TYPE(&l.cell);
    if (out->ulCellType == IFO_CELL_MOVIE) {
        if (u32 rc = ifoReadMVobi(l.cell.usMVobiNo, &l.vob)) return rc;
        out->ulStiOrType = l.vob.ucMVobStiNo;
        return IFO_OK;
    }
    if (u32 rc = ifoReadSVogGi(l.cell.usSVogiNo, &l.group)) return rc;
    out->ucSVobStiNo = l.group.ucSVobStiNo;
    if (l.group.ucSVobNs == 0) {
        AppLog("VRM_IFO_GetCellStiInfo(): still group %u without stills \n", l.cell.usSVogiNo);
        return IFO_FAILED;
    }
    // The cell's own first still, which plays first: a cell may begin
    // part-way into its group, and the group's first still's audio type
    // would set the wrong streams up for it.
    const u32 at = l.cell.ucFirstSVob;
    // Stills are numbered from 1, so 0 would index before the array.
    if (at == 0 || at > l.group.ucSVobNs) {
        AppLog("VRM_IFO_GetCellStiInfo(): first still %u outside its group of %u \n", at, l.group.ucSVobNs);
        return IFO_FAILED;
    }
    const IFO_SVOB_ENT& first = l.group.psEnt[at - 1];
    out->ulStiOrType = IFO_SVOB_TYPE(&first);
    if (out->ulStiOrType == 2 || out->ulStiOrType == 3) {
        // The two types keep the number of their additional-audio group in different fields. For
        // other types ucSAaStiNo keeps the 0 set at the top.
        const u16 aagi = out->ulStiOrType == 2 ? first.usWord2 : first.usSAagiNo;
        if (u32 rc = VRM_IFO_GetSAaStiNo(aagi, &out->ucSAaStiNo)) return rc;
    }
    return IFO_OK;
}

// Writes the number only on success. The read also loads the group's audio entries, which are not
// wanted here and are freed at once.
extern "C" u32 VRM_IFO_GetSAaStiNo(u16 saagi, u8* sti) {
    IFO_SAAGI g{};
    const u32 rc = ifoReadSAagGi(saagi, &g);
    if (rc == IFO_OK) *sti = g.ucSAaStiNo;
    ifoFree(g.psEnt);
    return rc;
}

// Unpacks 40 bits, high bits first: year 14, month 4, day 5, hour 5, minute 6, second 6. The bytes
// 1F 54 DE A7 AD give 2005-03-15 10:30:45; the year is 0x1F54 >> 2 = 2005. Fields are not
// range-checked, so a month of 0 or 15 comes out as stored.
extern "C" void VRM_IFO_DecodeCreationTime(const u8 b[5], IFO_PL_CREATE_TIME* out) {
    out->usYear = static_cast<u16>((b[0] * 256 + b[1]) >> 2);
    out->ucMonth = static_cast<u8>((b[1] & 3) << 2 | b[2] >> 6);
    out->ucDay = (b[2] >> 1) & 31;
    out->ucHour = static_cast<u8>((b[2] & 1) << 4 | b[3] >> 4);
    out->ucMinute = static_cast<u8>((b[3] & 15) << 2 | b[4] >> 6);
    out->ucSecond = b[4] & 63;
}

// The number is checked first because playlist 0 would make the offset wrap. The time takes bytes
// 3 to 7 of the record, just before the first text.
extern "C" u32 VRM_IFO_ReadPlCreationTime(u8 playlist, IFO_PL_CREATE_TIME* out) {
    if (!NumberKnown(1, playlist)) return IFO_FAILED;
    std::vector<u8> b;
    if (u32 rc = ifoReadInto(b, kPlSrpSize, kPlSrpAt + u64{kPlSrpSize} * (playlist - 1))) return rc;
    VRM_IFO_DecodeCreationTime(&b[3], out);
    return IFO_OK;
}

// Needs room for 64 bytes. They are cleared before the number is checked, so a refused number
// leaves an empty text, whereas a type above 1 returns IFO_OK with the buffer untouched.
extern "C" u32 VRM_IFO_GetPgPlPrmTxtInfo(u32 type, u8 number, i32 second, u8* text) {
    if (type > 1) return IFO_OK;
    std::memset(text, 0, kTextSize);
    if (!NumberKnown(type, number)) return IFO_FAILED;
    std::vector<u8> b;
    u32 from = 0;
    if (type == 0) {
        const u64 at = u64{VRM_IFO_VmgiAddr(IFO_VMGI_ORG_PGCI)} + 4 + u64{kPgInfoSize} * (number - 1);
        if (u32 rc = ifoReadInto(b, kPgInfoSize, at)) return rc;
        from = second ? 68 : 4;
    } else {
        if (u32 rc = ifoReadInto(b, kPlSrpSize, kPlSrpAt + u64{kPlSrpSize} * (number - 1))) return rc;
        from = second ? 72 : 8;
    }
    std::memcpy(text, &b[from], kTextSize);
    return IFO_OK;
}

// Counts bookmarks cell by cell until the wanted one falls inside a cell, then looks for it among
// that cell's entry points. With 2 and 3 bookmarks in the first two cells, bookmark 4 is the
// second one of cell 2. The text is written only on success.
extern "C" u32 VRM_IFO_GetBookMarkInfo(u32 type, u8 number, u16 bookmark, i32 second, u8* text) {
    if (type > 1 || !NumberKnown(type, number)) return IFO_FAILED;
    const IFO_PGPL_INFO& s = (type == 0 ? gsIfoHandle.asPgInfo : gsIfoHandle.asPlInfo)[number - 1];
    // This count is the one the summary pass fills, so it has to have been built under the same
    // preference that is read below.
    if (bookmark == 0 || bookmark > s.usBmNs) {
        AppLog("VRM_IFO_GetBookMarkInfo(): bookmark %u of %u \n", bookmark, s.usBmNs);
        return IFO_FAILED;
    }
    const u32 pref = VRM_SPM_GetParam(IFO_ERASED_PREF);
    u32 before = 0;
    for (u16 c = 1; c <= s.usCellNs; ++c) {
        LocalCell l;
        u64 at = 0;
        if (u32 rc = ifoReadCellGenInfo(type, number, c, &l.cell, &at)) {
            AppLog("VRM_IFO_GetBookMarkInfo(): ifoReadCellGenInfo() API Failed  %d \n", rc);
            return IFO_FAILED;
        }
        if (u32 rc = ifoReadEntryPoint(&l.cell, at)) {
            AppLog("%s(): ifoReadEntryPoint() API Failed  %d \n", __func__, rc);
            return IFO_FAILED;
        }
        const bool movie = IFO_CELL_TYPE(&l.cell) == IFO_CELL_MOVIE;
        bool stillRule = false;  // only bookmarks on stills that are not erased count
        u32 here = 0;
        if (pref == 1) {
            here = l.cell.usBmNs;
        } else if (movie) {
            if (ifoReadMVobi(l.cell.usMVobiNo, &l.vob)) return IFO_FAILED;
            // An erased VOB leaves the count at 0, and the walk moves on to the next cell.
            if (!(l.vob.usVobType & IFO_VOB_ERASED)) here = l.cell.usBmNs;
        } else {
            if (u32 rc = ifoReadSVogGi(l.cell.usSVogiNo, &l.group)) {
                AppLog("%s(): ifoReadSVogGi() API Failed  %d \n", __func__, rc);
                return IFO_NO_MEMORY;
            }
            const u32 first = l.cell.ucFirstSVob, last = l.cell.ucLastSVob;
            // Has to come before the erased tests, since ifoStillErased answers false for a number
            // outside the group and such a still would pass as present.
            if (l.group.ucSVobNs < first || l.group.ucSVobNs < last) {
                AppLog("VRM_IFO_GetBookMarkInfo() Failed  %d \n", l.group.ucSVobNs);
                return IFO_FAILED;
            }
            bool any = false;
            // A single still that is not erased keeps the cell in play, matching the rule by which
            // AddCell hides a cell.
            for (u32 n = std::max(first, 1u); n <= last; ++n) any = any || !ifoStillErased(l.group, n);
            stillRule = true;
            if (any)
                for (u16 i = 0; i < l.cell.usEpNs; ++i)
                    here += l.cell.psStillEp[i].ucType == 1 &&
                            !ifoStillErased(l.group, l.cell.psStillEp[i].ucSVobNo);
            else
                continue;
        }
        // Keeps before below bookmark, so the position computed next is at least 1.
        if (before + here < bookmark) {
            before += here;
            continue;
        }
        // Position within this cell. The loop has to skip exactly the entry points that the count
        // above left out, or it would stop at the wrong bookmark.
        u32 k = bookmark - before;
        for (u16 i = 0; i < l.cell.usEpNs; ++i) {
            const u8 t = movie ? l.cell.psMovieEp[i].ucType : l.cell.psStillEp[i].ucType;
            if (t != 1) continue;
            if (stillRule && ifoStillErased(l.group, l.cell.psStillEp[i].ucSVobNo)) continue;
            if (--k == 0) {
                const u8* from = movie ? l.cell.psMovieEp[i].aucPrmTxt : l.cell.psStillEp[i].aucPrmTxt;
                std::memcpy(text, from + (second ? kTextSize : 0), kTextSize);
                return IFO_OK;
            }
        }
        return IFO_FAILED;
    }
    return IFO_FAILED;
}
