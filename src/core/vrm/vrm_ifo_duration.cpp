// How long the section from an entry point or a bookmark lasts: to the next
// one that counts, or to the end of the program or playlist. Both are summed
// in 64 bits: a 32-bit bookmark sum would wrap past 13.25 hours.
#include <vector>

#include "core/vrm/vrm_ifo_state.h"
#include "core/vrm/vrm_spm.h"
#include "util/log.h"

namespace {

// One counted cell with the entry points that count under the rule.
struct Counted {
    IFO_CELL_INFO cell{};
    IFO_SVOGI group{};
    std::vector<u16> eps{};  // indices into the cell's entry points
    // The struct owns both arrays, so early returns need no cleanup of their own. Pass it by
    // reference: a copy would free the same arrays a second time.
    ~Counted() {
        ifoFreeEntryPoints(&cell);
        ifoFree(group.psEnt);
    }
    bool movie() const { return IFO_CELL_TYPE(&cell) == IFO_CELL_MOVIE; }
    // `k` counts from 1 among the counted entry points, not among all of the cell's. With `eps` =
    // {0, 2}, k = 2 reads the cell's entry at index 2.
    u64 epTime(u32 k) const { return cell.psMovieEp[eps[k - 1]].ullTime; }
    u32 epStill(u32 k) const { return cell.psStillEp[eps[k - 1]].ucSVobNo; }
};

// What stays fixed during one query: the name for log lines, type 0 for programs or 1 for
// playlists, whether only bookmarks count, and the preference for erased stills, where 1 includes
// them.
struct Walk {
    const char* who;
    u32 type;
    u8 number;
    bool bookmarks;
    u32 pref;
};

u32 ReadCounted(const Walk& w, u16 c, Counted& out) {
    u64 at = 0;
    if (u32 rc = ifoReadCellGenInfo(w.type, w.number, c, &out.cell, &at)) {
        AppLog("%s(): ifoReadCellGenInfo() API Failed  %d \n", w.who, rc);
        return rc;
    }
    if (u32 rc = ifoReadEntryPoint(&out.cell, at)) {
        AppLog("%s(): ifoReadEntryPoint() API Failed  %d \n", w.who, rc);
        return rc;
    }
    if (!out.movie()) {
        // The group is needed here to check still numbers and erased marks, and later to sum the
        // stills' durations.
        if (u32 rc = ifoReadSVogGi(out.cell.usSVogiNo, &out.group)) {
            AppLog("%s(): ifoReadSVogGi() API Failed \n", w.who);
            return rc;
        }
    }
    out.eps.clear();
    for (u16 i = 0; i < out.cell.usEpNs; ++i) {
        const u8 t = out.movie() ? out.cell.psMovieEp[i].ucType : out.cell.psStillEp[i].ucType;
        // Only entry points of type 1 are bookmarks. The others are passed over before the still
        // check, so a bad still number on them does not fail a bookmark query.
        if (w.bookmarks && t != 1) continue;
        if (!out.movie()) {
            const u8 s = out.cell.psStillEp[i].ucSVobNo;
            // Still numbers start at 1. The check comes before the number is used to look into the
            // group.
            if (s == 0 || s > out.group.ucSVobNs) {
                AppLog("%s(): entry point on still %u outside the group \n", w.who, s);
                return IFO_FAILED;
            }
            if (w.pref != 1 && ifoStillErased(out.group, s)) continue;
        }
        out.eps.push_back(i);
    }
    return IFO_OK;
}

u32 Stills(const Walk& w, const Counted& c, u32 first, u32 last, u64& total) {
    // An empty range is normal: when the first entry point sits on the cell's first still, say
    // still 1, the part before it is 1 to 0 and adds nothing.
    if (first > last) return IFO_OK;
    return ifoStillSum(c.group, first, last, w.pref != 1, total, nullptr);
}

// Times are unsigned, so a section whose end lies before its start counts as 0 instead of wrapping
// to a huge value.
u64 Span(u64 from, u64 to) { return to >= from ? to - from : 0; }

u32 WholeCell(const Walk& w, const Counted& c, u64& total) {
    if (c.movie()) {
        total += Span(c.cell.ullStartTm, c.cell.ullEndTm);
        return IFO_OK;
    }
    return Stills(w, c, c.cell.ucFirstSVob, c.cell.ucLastSVob, total);
}

void ToHmsf(u64 t, IFO_HMSF* out) {
    // The frame rate comes from the first movie attribute entry alone: bits 5-4 of its first byte
    // nonzero mean 25 frames, zero means 30.
    const u64 rate = (gsIfoHandle.asMVobSti[0][0] >> 4) & 3 ? 25 : 30;
    // Times run at 90000 units a second. 324135000 units at 30 frames give 3601 whole seconds with
    // 45000 units left: 1 hour, 0 minutes, 1 second, 15 frames.
    const u64 s = t / 90000;
    out->ucHours = static_cast<u8>(s / 3600);
    out->ucMinutes = static_cast<u8>(s % 3600 / 60);
    out->ucSeconds = static_cast<u8>(s % 60);
    out->ucFrames = static_cast<u8>(t % 90000 * rate / 90000);
}

u32 Duration(const Walk& w, u16 n, IFO_HMSF* out) {
    // A type other than 0 or 1 gets a count of 0, so the range check below refuses each number for
    // it.
    const u32 count = w.type == 0 ? gsIfoHandle.ucPgNs : w.type == 1 ? gsIfoHandle.ucPlNs : 0;
    if (w.number == 0 || w.number > count) return IFO_FAILED;
    const IFO_PGPL_INFO& s = (w.type == 0 ? gsIfoHandle.asPgInfo : gsIfoHandle.asPlInfo)[w.number - 1];
    // The loop reads cell 1 before it compares with the cell count, so it relies on there being at
    // least one cell.
    if (s.usCellNs == 0) return IFO_FAILED;
    u64 total = 0;
    u32 before = 0;
    u16 c = 1;
    Counted cell;
    for (;; ++c) {
        if (u32 rc = ReadCounted(w, c, cell)) return rc;
        // `before` is the number of counted entry points in earlier cells, and `k` the wanted
        // one's position in this cell. With cells holding 2, 0 and 3, entry point 4 is found in
        // the third cell with before = 2 and k = 2.
        const u32 k = n - before, K = static_cast<u32>(cell.eps.size());
        if (n == 0) {
            // From the start up to the first counted entry point.
            if (K) {
                if (cell.movie())
                    total += Span(cell.cell.ullStartTm, cell.epTime(1));
                else if (u32 rc = Stills(w, cell, cell.cell.ucFirstSVob, cell.epStill(1) - 1, total))
                    return rc;
                break;
            }
            if (u32 rc = WholeCell(w, cell, total)) return rc;
            if (c == s.usCellNs) break;
            // No counted entry point yet, so the whole cell belongs to the opening section and the
            // walk goes on.
            continue;
        }
        if (K && before + K >= n) {
            if (cell.movie()) {
                total += k < K ? Span(cell.epTime(k), cell.epTime(k + 1))
                               : Span(cell.epTime(k), cell.cell.ullEndTm);
            } else {
                const u32 to = k < K ? cell.epStill(k + 1) : cell.cell.ucLastSVob;
                if (u32 rc = Stills(w, cell, cell.epStill(k), to, total)) return rc;
            }
            // A later counted entry point in the same cell closes the section there.
            if (k < K) break;
            // The section runs on through the cells that hold none.
            for (u16 next = c + 1; next <= s.usCellNs; ++next) {
                Counted more;
                if (u32 rc = ReadCounted(w, next, more)) return rc;
                if (!more.eps.empty()) break;
                if (u32 rc = WholeCell(w, more, total)) return rc;
            }
            break;
        }
        before += K;
        if (c == s.usCellNs) {
            // A bookmark number past the last one is an error, while an entry point number falls
            // back to the last cell.
            if (w.bookmarks) return IFO_FAILED;
            // No cell holds it (a count raised to 1 without entry points):
            // the last cell as a whole.
            if (cell.movie() && cell.cell.ullEndTm < cell.cell.ullStartTm) {
                AppLog("Caution!! [StartTM > EndTM] StartCellTm:%llx EndCellTm:%llx\n",
                       static_cast<unsigned long long>(cell.cell.ullStartTm),
                       static_cast<unsigned long long>(cell.cell.ullEndTm));
                total = cell.cell.ullStartTm - cell.cell.ullEndTm - 1;
            } else if (u32 rc = WholeCell(w, cell, total)) {
                return rc;
            }
            break;
        }
    }
    ToHmsf(total, out);
    return IFO_OK;
}

}  // namespace

extern "C" u32 VRM_IFO_GetEntryPointDuration(u32 type, u8 number, u16 entryPoint, IFO_HMSF* out) {
    const Walk w{"VRM_IFO_GetEntryPointDuration", type, number, false, VRM_SPM_GetParam(IFO_ERASED_PREF)};
    return Duration(w, entryPoint, out);
}

extern "C" u32 VRM_IFO_GetBookmarkDuration(u32 type, u8 number, u16 bookmark, IFO_HMSF* out) {
    // Refused here because Duration takes 0 to mean the section before the first counted entry
    // point.
    if (bookmark == 0) return IFO_FAILED;
    const Walk w{"VRM_IFO_GetBookmarkDuration", type, number, true, VRM_SPM_GetParam(IFO_ERASED_PREF)};
    return Duration(w, bookmark, out);
}
