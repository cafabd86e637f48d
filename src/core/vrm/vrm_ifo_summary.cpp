// Program and playlist summaries under the temporarily-erased preference,
// and the hidden-cell marks that take hidden cells out of cell numbering.
#include <vector>

#include "core/vrm/vrm_ifo_state.h"
#include "core/vrm/vrm_spm.h"
#include "util/log.h"

namespace {

// Records of the pass's own, freed whatever way it ends.
struct PassRecords {
    // One set serves a whole pass. Each reader frees what the previous cell left in its record, so
    // the records must start zeroed.
    IFO_CELL_INFO cell{};
    IFO_MVOBI vob{};
    IFO_SVOGI group{};
    ~PassRecords() {
        ifoFreeEntryPoints(&cell);
        ifoFreeMVobiArrays(&vob);
        ifoFree(group.psEnt);
    }
};

// A cell that ends before it starts counts as 0 instead of wrapping to a huge duration.
u64 MovieTicks(const IFO_CELL_INFO& c) { return c.ullEndTm >= c.ullStartTm ? c.ullEndTm - c.ullStartTm : 0; }

// One cell into a summary; `hidden` when the preference hides it.
u32 AddCell(u32 type, u8 number, u16 c, u32 pref, IFO_PGPL_INFO& s, PassRecords& r, bool& hidden) {
    hidden = false;
    u64 at = 0;
    // The number c counts unmarked cells only, so the marks of the list must be clear while a pass
    // runs.
    if (u32 rc = ifoReadCellGenInfo(type, number, c, &r.cell, &at)) return rc;
    if (u32 rc = ifoReadEntryPoint(&r.cell, at)) return rc;
    const IFO_CELL_INFO& cell = r.cell;
    if (IFO_CELL_TYPE(&cell) == IFO_CELL_MOVIE) {
        // Under preference 1 erasure does not matter, so the VOB is not read and the caller has
        // already set the cell count. Otherwise cells are counted here one at a time.
        if (pref != 1) {
            if (u32 rc = ifoReadMVobi(cell.usMVobiNo, &r.vob)) return rc;
            if (r.vob.usVobType & IFO_VOB_ERASED) {
                hidden = true;
                return IFO_OK;
            }
            ++s.usCellNs;
        }
        s.usEpNs += cell.usEpNs;
        s.usBmNs += cell.usBmNs;
        s.ullMovieDuration += MovieTicks(cell);
        s.ullTotalDuration += MovieTicks(cell);
        return IFO_OK;
    }
    if (u32 rc = ifoReadSVogGi(cell.usSVogiNo, &r.group)) return rc;
    u64 ticks = 0;
    u32 shown = 0;
    // Still time goes into the total duration only; ullMovieDuration is for movie cells.
    if (u32 rc = ifoStillSum(r.group, cell.ucFirstSVob, cell.ucLastSVob, pref != 1, ticks, &shown)) return rc;
    s.ullTotalDuration += ticks;
    if (pref == 1) {
        s.usEpNs += cell.usEpNs;
        s.usBmNs += cell.usBmNs;
        return IFO_OK;
    }
    // No still took part, so the cell is hidden and adds nothing to the counts.
    if (shown == 0) {
        hidden = true;
        return IFO_OK;
    }
    ++s.usCellNs;
    for (u16 i = 0; i < cell.usEpNs; ++i) {
        const IFO_STILL_EP& ep = cell.psStillEp[i];
        // Checked first because ifoStillErased answers false outside the group, which would count
        // an entry point on a still that does not exist.
        if (ep.ucSVobNo == 0 || ep.ucSVobNo > r.group.ucSVobNs) {
            AppLog("%s(): entry point on still %u outside the group \n", "ifoUpdateMetadata", ep.ucSVobNo);
            return IFO_FAILED;
        }
        if (ifoStillErased(r.group, ep.ucSVobNo)) continue;
        ++s.usEpNs;
        if (ep.ucType == 1) ++s.usBmNs;
    }
    return IFO_OK;
}

// The pass adds to these fields, so values from an earlier run would otherwise be counted twice.
void ZeroSummary(IFO_PGPL_INFO& s) {
    s.usCellNs = s.usEpNs = s.usBmNs = 0;
    s.ullMovieDuration = s.ullTotalDuration = 0;
}

}  // namespace

bool ifoStillErased(const IFO_SVOGI& group, u32 n) {
    return n >= 1 && n <= group.ucSVobNs && (group.psEnt[n - 1].ucType & IFO_SVOB_ERASED);
}

// Gathers ticks and video fields separately and converts the fields once at the end. The sum is
// added to ticks, which stays unchanged on failure. A first above last within the group succeeds
// with no stills counted.
u32 ifoStillSum(const IFO_SVOGI& group, u32 first, u32 last, bool skipErased, u64& ticks, u32* shown) {
    if (first == 0 || last == 0 || group.ucSVobNs < first || group.ucSVobNs < last) {
        AppLog("%s(): still %u .. %u outside the group of %u \n", __func__, first, last, group.ucSVobNs);
        return IFO_FAILED;
    }
    u64 fields = 0, sum = 0;
    u32 count = 0;
    for (u32 n = first; n <= last; ++n) {
        const IFO_SVOB_ENT& e = group.psEnt[n - 1];
        if (skipErased && (e.ucType & IFO_SVOB_ERASED)) continue;
        ++count;
        switch (IFO_SVOB_TYPE(&e)) {
            case 0:
                // A still without audio lasts the disc-wide still time, taken as seconds of 90000
                // ticks: 5 gives 450000.
                sum += u64{gsIfoHandle.sVmgi[IFO_VMGI_STILL_TIME]} * 90000;
                break;
            case 2: {
                IFO_SAAGI aa{};
                // A failed read leaves aa.psEnt null, so this return has nothing to free. After a
                // good read the entries are freed before the range result is acted on.
                if (u32 rc = ifoReadSAagGi(e.usWord2, &aa)) return rc;
                const bool inside = e.usAudio >= 1 && e.usAudio <= aa.ucAaNs;
                if (inside) fields += aa.psEnt[e.usAudio - 1].usPbFields;
                ifoFree(aa.psEnt);
                if (!inside) {
                    AppLog("%s(): audio entry %u outside S_AAGI %u \n", __func__, e.usAudio, e.usWord2);
                    return IFO_FAILED;
                }
                break;
            }
            default:
                // These types carry the length of their audio, in fields, in the entry itself.
                fields += e.usAudio;
                break;
        }
    }
    // The stream number is needed only to convert fields, so a group whose stills have no audio
    // passes without this check.
    if (fields) {
        const u32 sti = group.ucSVobStiNo;
        if (sti == 0 || sti > gIfoState.sVobStiNs) {
            AppLog("%s(): S_VOB_STI number %u out of range \n", __func__, sti);
            return IFO_FAILED;
        }
        const bool lines625 = (gsIfoHandle.asSVobSti[sti - 1].ulAttr >> 2) & 3;
        // 300 fields give 300 * 9000 / 5 = 540000 ticks when the attribute bits are set, and 300 *
        // 9000 / 6 = 450000 otherwise.
        sum += fields * 9000 / (lines625 ? 5 : 6);
    }
    ticks += sum;
    if (shown) *shown = count;
    return IFO_OK;
}

// Rebuilds the program summaries and the total in three steps: clear the marks, add up the cells,
// then set the new marks. An error returns before the last step, leaving no original cell marked
// and the summaries partly filled.
u32 ifoUpdatePgMetadata(u32 pref) {
    IfoCellList& org = gIfoState.org;
    if (org.count) std::memset(org.marks, 0, org.count);
    for (IFO_PGPL_INFO& s : gsIfoHandle.asPgInfo) ZeroSummary(s);
    gsIfoHandle.ullAllPgDuration = 0;
    std::vector<u16> hidden;
    PassRecords r;
    u32 firstCell = 0;
    for (u32 p = 0; p < gIfoState.orgPgNs; ++p) {
        IFO_PGPL_INFO& s = gsIfoHandle.asPgInfo[p];
        const u16 cells = gIfoState.pgCellNs[p];
        if (pref == 1) s.usCellNs = cells;
        for (u16 c = 1; c <= cells; ++c) {
            bool hide = false;
            if (u32 rc = AddCell(0, static_cast<u8>(p + 1), c, pref, s, r, hide)) return rc;
            // Programs share one list, so the index runs across them. If program 1 has 3 cells,
            // cell 2 of program 2 is index 3 + 2 - 1 = 4.
            if (hide) hidden.push_back(static_cast<u16>(firstCell + c - 1));
        }
        firstCell += cells;
        gsIfoHandle.ullAllPgDuration += s.ullTotalDuration;
        // When erased material is left out, a program with no entry points left still reports one.
        if (pref != 1 && s.usEpNs == 0) s.usEpNs = 1;
    }
    // Marking inside the loop would renumber the cells still to be read, and the pass would skip
    // some and run out of numbers.
    for (u16 i : hidden) org.marks[i] = 1;
    return IFO_OK;
}

// Works through the lists, not the playlists, as the marks belong to a list. All marks and
// summaries are cleared before the first cell is read.
u32 ifoUpdatePlMetadata(u32 pref) {
    for (u32 k = 0; k < gIfoState.udPgcNs; ++k) {
        IfoCellList& l = gIfoState.ud[k];
        if (l.count) std::memset(l.marks, 0, l.count);
        ZeroSummary(gsIfoHandle.asPlInfo[k]);
    }
    PassRecords r;
    for (u32 k = 0; k < gIfoState.udPgcNs; ++k) {
        // Finds the first playlist that names this list; the stored numbers start at 1, hence k +
        // 1. A list no playlist names is passed over with its marks clear.
        u32 i = 0;
        while (i < gsIfoHandle.ucPlNs && gsIfoHandle.aucPlPgcn[i] != k + 1) ++i;
        if (i == gsIfoHandle.ucPlNs) continue;
        IFO_PGPL_INFO& s = gsIfoHandle.asPlInfo[i];
        IfoCellList& l = gIfoState.ud[k];
        if (pref == 1) s.usCellNs = l.count;
        std::vector<u16> hidden;
        for (u16 c = 1; c <= l.count; ++c) {
            bool hide = false;
            if (u32 rc = AddCell(1, static_cast<u8>(i + 1), c, pref, s, r, hide)) return rc;
            if (hide) hidden.push_back(static_cast<u16>(c - 1));
        }
        // Set once the whole list has been read, for the same numbering reason as with programs.
        // If a later list fails, these marks stay.
        for (u16 h : hidden) l.marks[h] = 1;
    }
    return IFO_OK;
}

// Reads the preference once so that both passes agree on what is hidden. If the programs fail, the
// playlist pass does not run and its summaries and marks stay as they were.
extern "C" u32 VRM_IFO_UpdatePgPlMetadata(void) {
    const u32 pref = VRM_SPM_GetParam(IFO_ERASED_PREF);
    if (u32 rc = ifoUpdatePgMetadata(pref)) {
        AppLog("VRM_IFO_UpdatePgPlMetadata(): ifoUpdatePgMetadata() API Failed  %d \n", rc);
        return IFO_FAILED;
    }
    if (u32 rc = ifoUpdatePlMetadata(pref)) {
        AppLog("VRM_IFO_UpdatePgPlMetadata(): ifoUpdatePlMetadata() API Failed  %d \n", rc);
        return IFO_FAILED;
    }
    return IFO_OK;
}
