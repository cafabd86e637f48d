/*
 * Answers lookups on a clip's entry-point map: from a time or packet number to an entry, from an
 * STC id to a packet range, and from a position to the next or previous change point. A lookup
 * takes two stages, first the coarse entry and then the fine entry within that coarse entry's
 * group. ClpInfoSet_InOut stores the playing range in ciStart_ and ciEnd_, and the time, packet
 * and change-point lookups that take no range of their own search inside it, so it should run
 * before them. The searches return -1 on failure, while ClpInfoGet_SPNFromPTS returns 1.
 */
#include <algorithm>
#include <array>

#include "bdmv/clpinfodb/clpi_internal.h"
#include "util/log.h"

namespace {

// Indexes the tables may hold at most (the coarse-index limit of a range).
constexpr u32 kMaxCoarseIndex = 24658;

const char* SourcePath() { return bdmvSourcePath(__FILE__); }

// The greatest index in [low, high] whose key is at or below the target;
// equal keys give the last of them, a target below every key the range start.
template <class Key>
u32 UpperBound(u32 low, u32 high, u32 target, Key key) {
    while (high > low) {
        // Rounding up keeps mid above low, so `low = mid` makes progress and the loop ends; the
        // 64-bit sum cannot overflow. The keys must not decrease. For keys 10, 20, 20, 30 and
        // target 20, mid is 2 (low becomes 2), then 3 (high becomes 2), and the result is 2.
        const u32 mid = static_cast<u32>((u64{low} + high + 1) / 2);
        if (target < key(mid))
            high = mid - 1;
        else
            low = mid;
    }
    return low;
}

// The map's tables, or null with the line callers of the searches know.
const tagSTREAM_PID_ENTRY* Tables(const tagSTREAM_PID_ENTRY* m, unsigned line) {
    if (clpiHasTables(m)) return m;
    AppLog(" %s:%u - ClpInfoGet_EPMapCoarse Failed", SourcePath(), line);
    return nullptr;
}

[[nodiscard]] bool CoarseRangeOk(const char* method, const tagSTREAM_PID_ENTRY& m, u32 lo, u32 hi) {
    // Testing the order first means that hi below the count covers lo as well.
    if (lo <= hi && hi < m.number_of_EP_coarse_entries) return true;
    AppLog("%s(): coarse range %u to %u outside the %u coarse entries!\n", method, lo, hi,
           m.number_of_EP_coarse_entries);
    return false;
}

[[nodiscard]] bool CoarseOk(const char* method, const tagSTREAM_PID_ENTRY& m, u32 i) {
    if (i < m.number_of_EP_coarse_entries) return true;
    AppLog("%s(): coarse index %u outside the %u coarse entries!\n", method, i,
           m.number_of_EP_coarse_entries);
    return false;
}

[[nodiscard]] bool OutputsOk(const char* method, std::initializer_list<const void*> outs) {
    for (const void* p : outs)
        if (!p) {
            AppLog("%s(): NULL pointer!\n", method);
            return false;
        }
    return true;
}

}  // namespace

int ClpInfo::ClpInfoSearch_CoarseForFine(unsigned int lo, unsigned int hi, unsigned int fine,
                                         unsigned int* coarse, unsigned int* spn) {
    constexpr const char* kMethod = "ClpInfoSearch_CoarseForFine";
    if (!bound(kMethod) || !OutputsOk(kMethod, {coarse, spn})) return -1;
    const tagSTREAM_PID_ENTRY* m = Tables(map_, __LINE__);
    if (!m || !CoarseRangeOk(kMethod, *m, lo, hi)) return -1;
    if (fine >= m->number_of_EP_fine_entries) {
        AppLog("%s(): fine index %u outside the %u fine entries!\n", kMethod, fine,
               m->number_of_EP_fine_entries);
        return -1;
    }
    // The group that holds a fine entry is the last one starting at or before it: with groups
    // starting at 0, 40 and 90, fine entry 55 belongs to coarse entry 1. The packet number is then
    // worked out from the pair.
    const u32 i = UpperBound(lo, hi, fine, [m](u32 k) { return clpiFirstFine(*m, k); });
    *coarse = i;
    *spn = clpiSpn(*m, i, fine);
    return 0;
}

// A coarse entry is compared by the packet number of its group's first fine entry, so the result
// is the group whose span covers `spn`. A packet in front of the range gives `lo`, not an error.
int ClpInfo::ClpInfoSearch_CoarseForSPN(unsigned int lo, unsigned int hi, unsigned int spn,
                                        unsigned int* coarse) {
    constexpr const char* kMethod = "ClpInfoSearch_CoarseForSPN";
    if (!bound(kMethod) || !OutputsOk(kMethod, {coarse})) return -1;
    const tagSTREAM_PID_ENTRY* m = Tables(map_, __LINE__);
    if (!m || !CoarseRangeOk(kMethod, *m, lo, hi)) return -1;
    *coarse = UpperBound(lo, hi, spn, [m](u32 k) { return clpiSpn(*m, k, clpiFirstFine(*m, k)); });
    return 0;
}

// Works like the packet search, with the time of each group's first fine entry as the key.
int ClpInfo::ClpInfoSearch_CoarseForPTS(unsigned int lo, unsigned int hi, unsigned int pts,
                                        unsigned int* coarse) {
    constexpr const char* kMethod = "ClpInfoSearch_CoarseForPTS";
    if (!bound(kMethod) || !OutputsOk(kMethod, {coarse})) return -1;
    const tagSTREAM_PID_ENTRY* m = Tables(map_, __LINE__);
    if (!m || !CoarseRangeOk(kMethod, *m, lo, hi)) return -1;
    *coarse = UpperBound(lo, hi, pts, [m](u32 k) { return clpiPts(*m, k, clpiFirstFine(*m, k)); });
    return 0;
}

// Looks only inside the given coarse entry's group, so `coarse` should come from a coarse search
// for the same packet. A packet beyond the group gives its last entry, one before it the first.
int ClpInfo::ClpInfoSearch_FineForSPN(unsigned int coarse, unsigned int spn, unsigned int* fine) {
    constexpr const char* kMethod = "ClpInfoSearch_FineForSPN";
    if (!bound(kMethod) || !OutputsOk(kMethod, {fine})) return -1;
    const tagSTREAM_PID_ENTRY* m = Tables(map_, __LINE__);
    if (!m || !CoarseOk(kMethod, *m, coarse)) return -1;
    *fine = UpperBound(clpiFirstFine(*m, coarse), clpiLastFine(*m, coarse), spn,
                       [m, coarse](u32 k) { return clpiSpn(*m, coarse, k); });
    return 0;
}

int ClpInfo::ClpInfoSearch_FineForPTS(unsigned int coarse, unsigned int pts, unsigned int* fine) {
    constexpr const char* kMethod = "ClpInfoSearch_FineForPTS";
    if (!bound(kMethod) || !OutputsOk(kMethod, {fine})) return -1;
    const tagSTREAM_PID_ENTRY* m = Tables(map_, __LINE__);
    if (!m || !CoarseOk(kMethod, *m, coarse)) return -1;
    *fine = UpperBound(clpiFirstFine(*m, coarse), clpiLastFine(*m, coarse), pts,
                       [m, coarse](u32 k) { return clpiPts(*m, coarse, k); });
    return 0;
}

// Walks the fine entries from low up (direction 0) or from high down, and returns the first change
// point met. Finding none, or being given an empty range, is an ordinary -1 without a log line.
int ClpInfo::ClpInfoSearch_FineForAngle(int direction, unsigned int low, unsigned int high,
                                        unsigned int* fine) {
    constexpr const char* kMethod = "ClpInfoSearch_FineForAngle";
    if (!bound(kMethod) || !OutputsOk(kMethod, {fine})) return -1;
    const tagSTREAM_PID_ENTRY* m = Tables(map_, __LINE__);
    if (!m) return -1;
    // Start one step beyond stop: callers pass j + 1 .. last or first .. j - 1
    // around an entry at a group's edge, which wraps at index 0.
    if (static_cast<u32>(high + 1) == low) return -1;
    if (low > high || high >= m->number_of_EP_fine_entries) {
        AppLog("%s(): fine range %u to %u outside the %u fine entries!\n", kMethod, low, high,
               m->number_of_EP_fine_entries);
        return -1;
    }
    // The top bit of the fine word marks a change point.
    const auto isChangePoint = [m](u32 k) { return (m->fine[k].word & 0x80000000u) != 0; };
    // Both ends are tested; the loop stops at the far end before the index
    // could wrap.
    for (u32 k = direction == 0 ? low : high;; k = direction == 0 ? k + 1 : k - 1) {
        if (isChangePoint(k)) {
            *fine = k;
            return 0;
        }
        // Tested after the entry itself, so a range of one entry is still examined.
        if (k == (direction == 0 ? high : low)) return -1;
    }
}

int ClpInfo::ClpInfoSearch_CoarseAndFineForSPN(unsigned int spn, unsigned int* coarse, unsigned int* fine) {
    constexpr const char* kMethod = "ClpInfoSearch_CoarseAndFineForSPN";
    if (!bound(kMethod) || !OutputsOk(kMethod, {coarse, fine})) return -1;
    // Results stay in locals until both stages succeed, so a failure leaves the caller's values
    // alone.
    u32 c = 0, f = 0;
    if (ClpInfoSearch_CoarseForSPN(ciStart_, ciEnd_, spn, &c) != 0) {
        AppLog(" ClpInfoSearch_CoarseForSPN Failed");
        return -1;
    }
    if (ClpInfoSearch_FineForSPN(c, spn, &f) != 0) {
        AppLog(" ClpInfoSearch_FineForSPN Failed");
        return -1;
    }
    *coarse = c;
    *fine = f;
    return 0;
}

// Mode 0 gives the entry point at or before the time, another mode the one at or after it. The
// outputs may be the object's own range members, as ClpInfoSet_InOut passes them: the range is
// read before anything is written. A return of 1 can still come with outputs set, to zeros without
// tables or to the last entry point for a time beyond it.
int ClpInfo::ClpInfoGet_SPNFromPTS(unsigned int pts, unsigned int* coarse, unsigned int* fine,
                                   unsigned int* spn, int mode) {
    constexpr const char* kMethod = "ClpInfoGet_SPNFromPTS";
    if (!bound(kMethod) || !OutputsOk(kMethod, {coarse, fine, spn})) return 1;
    const tagSTREAM_PID_ENTRY* m = Tables(map_, __LINE__);
    if (!m) {
        *coarse = *fine = *spn = 0;
        return 1;
    }
    // The low 8 bits are dropped for the searches and for the comparison below alike: 0x12345678
    // becomes 0x12345600, and an entry at exactly that value counts as being at the time, not
    // before it.
    const u32 target = pts & 0xFFFFFF00u;
    u32 i = 0, j = 0;
    if (ClpInfoSearch_CoarseForPTS(ciStart_, ciEnd_, target, &i) != 0 ||
        ClpInfoSearch_FineForPTS(i, target, &j) != 0)
        return 1;
    int result = 0;
    // Only an entry point before the time moves on to the next one: one at or
    // after it (also the range's first, for a time in front of the range) is
    // already the entry point at or after the time.
    if (mode != 0 && clpiPts(*m, i, j) < target) {
        if (j < clpiLastFine(*m, i)) {
            ++j;
        } else if (i + 1u < m->number_of_EP_coarse_entries) {
            // Moving on is limited by the table and not by ciEnd_, so the result may lie one
            // coarse entry past the range.
            ++i;
            j = clpiFirstFine(*m, i);
        } else {
            result = 1;  // the time lies after the last entry point
        }
    }
    *coarse = i;
    *fine = j;
    *spn = clpiSpn(*m, i, j);
    return result;
}

// Finds an STC sequence and where it ends. A sequence runs up to the start of the next one, and
// the last runs to the clip's packet count: with starts 0 and 5000 in a clip of 12000 packets, the
// first ends at 5000 and the second at 12000. endSpn is written only on success.
const ClpiStcSequence* ClpInfo::stc(const char* method, u8 stcId, u32* endSpn) {
    const ClpiEntry* e = bound(method);
    if (!e) return nullptr;
    const tagSEQUENCEINFO_db& si = e->sequence_info;
    if (si.number_of_ATC_sequences == 0) {
        AppLog(" ClpInfoGet_SequenceInfo Failed");
        AppLog("%s(): the clip has no ATC sequence!\n", method);
        return nullptr;
    }
    // The lookups use the STC sequences of the first ATC sequence.
    const ClpiAtcSequence& atc = si.ATC_sequences[0];
    const u32 first = atc.offset_STC_id;
    const u32 last = first + atc.number_of_STC_sequences - 1u;
    // The zero count is tested first because `last` is then first - 1, which wraps to the largest
    // value when the offset is 0 and would let any id through.
    if (atc.number_of_STC_sequences == 0 || stcId < first || stcId > last) {
        AppLog("%s(): STC id %u not in the clip!\n", method, stcId);
        return nullptr;
    }
    *endSpn =
        stcId < last ? atc.STC_sequences[stcId + 1].SPN_STC_start : e->clip_info.number_of_source_packets;
    return &atc.STC_sequences[stcId];
}

int ClpInfo::clpinfoSPNfromSTCid(u8 stcId, unsigned int* start, unsigned int* end) {
    constexpr const char* kMethod = "clpinfoSPNfromSTCid";
    u32 endSpn = 0;
    const ClpiStcSequence* s = stc(kMethod, stcId, &endSpn);
    if (!s || !OutputsOk(kMethod, {start, end})) return -1;
    *start = s->SPN_STC_start;
    *end = endSpn;
    return 0;
}

// Turns an STC sequence into the range of coarse entries that covers it. The first is the entry at
// or before the sequence's start, so its group may begin in the sequence before. A map without
// tables returns 1, other failures -1.
int ClpInfo::clpinfoIndexesFromSTCid(u8 stcId, unsigned int* first, unsigned int* last) {
    constexpr const char* kMethod = "clpinfoIndexesFromSTCid";
    u32 endSpn = 0;
    const ClpiStcSequence* s = stc(kMethod, stcId, &endSpn);
    if (!s || !OutputsOk(kMethod, {first, last})) return -1;
    const tagSTREAM_PID_ENTRY* m = Tables(map_, __LINE__);
    if (!m) return 1;
    // clpinfoLoadCPI refuses a map without coarse entries, so this does not wrap.
    const u32 lastCoarse = m->number_of_EP_coarse_entries - 1u;
    const ClpiAtcSequence& atc = entry_->sequence_info.ATC_sequences[0];
    const bool lastStc = stcId == atc.offset_STC_id + atc.number_of_STC_sequences - 1u;
    u32 f = 0, l = lastCoarse;
    if (ClpInfoSearch_CoarseForSPN(0, lastCoarse, s->SPN_STC_start, &f) != 0) return -1;
    // The last sequence keeps the final coarse entry. For another, the search starts at f, as the
    // end cannot lie in an earlier group when the sequences are in order.
    if (!lastStc && ClpInfoSearch_CoarseForSPN(f, lastCoarse, endSpn, &l) != 0) return -1;
    *first = f;
    *last = l;
    return 0;
}

// Sets the packet range to play from an in and an out time within one STC sequence. Without an EP
// map the times cannot be resolved and the whole sequence is taken. With one, the start goes back
// to an entry point and the end goes forward to one, and both are then held inside the sequence.
int ClpInfo::ClpInfoSet_InOut(u8 stcId, unsigned int in, unsigned int out) {
    constexpr const char* kMethod = "ClpInfoSet_InOut";
    u32 stcEnd = 0;
    const ClpiStcSequence* s = stc(kMethod, stcId, &stcEnd);
    if (!s) return -1;
    const u32 stcStart = s->SPN_STC_start;
    if (!ClpInfoIsEPMapped()) {
        spnFirst_ = stcStart;
        spnLast_ = stcEnd;
    } else {
        u32 first = 0, last = 0;
        // The indexes go to locals first, so a failure here leaves the stored range unchanged.
        if (clpinfoIndexesFromSTCid(stcId, &first, &last) != 0) {
            AppLog("%s(): no EP map range for STC id %u!\n", kMethod, stcId);
            return -1;
        }
        // These must be set before the time lookups, which search between them.
        ciStart_ = first;
        ciEnd_ = last;
        // This also moves ciStart_ up to the entry found, so the out time below is searched from
        // there on.
        if (ClpInfoGet_SPNFromPTS(in, &ciStart_, &fiStart_, &spnFirst_, 0) != 0) spnFirst_ = stcStart;
        // Playing from the very start: the STC sequence may begin before the
        // first entry point.
        if (in == s->presentation_start_time && ciStart_ == 0 && fiStart_ == 0)
            spnFirst_ = std::min(spnFirst_, stcStart);
        // An out time after the last entry point returns 1 and plays to the end of the sequence.
        if (ClpInfoGet_SPNFromPTS(out, &ciEnd_, &fiEnd_, &spnLast_, 1) != 0) spnLast_ = stcEnd;
        // The end is exclusive, so the two tests differ at the borders. For a sequence from 5000
        // to 12000, a start of 5000 stands and one of 12000 is reset to 5000.
        if (spnFirst_ < stcStart || spnFirst_ >= stcEnd) {
            AppLog("\nStart SPN outside of STC boundary, setting to STC start\n");
            spnFirst_ = stcStart;
        }
        // An end of 12000 stands, while one of 5000 would play nothing and becomes 12000.
        if (spnLast_ <= stcStart || spnLast_ > stcEnd) {
            AppLog("\nEnd SPN outside of STC boundary, setting to STC end\n");
            spnLast_ = stcEnd;
        }
    }
    // The range is already stored at this point, also when an index over the limit makes the
    // result -1.
    return ciStart_ < kMaxCoarseIndex && ciEnd_ < kMaxCoarseIndex ? 0 : -1;
}

int ClpInfo::ClpInfoSearch_ChangePoint(int mode, int direction, unsigned int spn, unsigned int* outSpn,
                                       unsigned int* outPts, unsigned int* coarse, unsigned int* fine) {
    constexpr const char* kMethod = "ClpInfoSearch_ChangePoint";
    if (!bound(kMethod) || !OutputsOk(kMethod, {outSpn, outPts, coarse, fine})) return -1;
    const tagSTREAM_PID_ENTRY* m = Tables(map_, __LINE__);
    if (!m) return -1;
    u32 i = 0, j = 0;
    if (ClpInfoSearch_CoarseForSPN(ciStart_, ciEnd_, spn, &i) != 0) {
        AppLog(" ClpInfoSearch_CoarseForSPN Failed");
        return -1;
    }
    if (ClpInfoSearch_FineForSPN(i, spn, &j) != 0) {
        AppLog(" ClpInfoSearch_FineForSPN Failed");
        return -1;
    }
    const bool forward = direction == 0;
    const u32 limit = forward ? ciEnd_ : ciStart_;

    if (mode == 0) {
        // Bits 28 to 30 of the fine word select the picture's size in packets, next to the
        // change-point flag in bit 31: a word of 0xA0000000 has the flag set and selects size 2.
        u32 e = clpiSpn(*m, i, j) + kClpiIEndPackets[(m->fine[j].word >> 28) & 7];
        if (kClpiIEndPackets[(m->fine[j].word >> 28) & 7] == 0) {
            // No I-picture size: read up to the next entry point.
            if (j < clpiLastFine(*m, i))
                e = clpiSpn(*m, i, j + 1);
            else if (i + 1 < limit)
                e = clpiSpn(*m, i + 1, clpiFirstFine(*m, i + 1));
            else
                return -1;
        }
        *outSpn = std::max<u32>(spn, e);
        *outPts = clpiPts(*m, i, j);
        *coarse = i;
        *fine = j;
        return 0;
    }

    u32 hit = 0;
    bool found = false;
    // Within the entry's own group the entry itself is never taken.
    if (forward) {
        found = ClpInfoSearch_FineForAngle(0, j + 1, clpiLastFine(*m, i), &hit) == 0 &&
                clpiSpn(*m, i, hit) >= spn;
    } else {
        found = ClpInfoSearch_FineForAngle(1, clpiFirstFine(*m, i), j - 1, &hit) == 0 &&
                clpiSpn(*m, i, hit) <= spn;
    }
    // The step comes after the test, so the limit's own group is searched too: from i = 3 with a
    // limit of 5, groups 4 and 5 are tried.
    while (!found && (forward ? i < limit : i > limit)) {
        i = forward ? i + 1 : i - 1;
        // Later groups are searched whole, starting from the side nearest the position, so the
        // first hit is the closest change point.
        found =
            ClpInfoSearch_FineForAngle(forward ? 0 : 1, clpiFirstFine(*m, i), clpiLastFine(*m, i), &hit) == 0;
    }
    if (!found) return -1;
    *outSpn = clpiSpn(*m, i, hit);
    *outPts = clpiPts(*m, i, hit);
    *coarse = i;
    *fine = hit;
    return 0;
}
