// The searches of a bound map, on its current search pointer (the angle).
// Entry indexes count from 1; in the interleaved layout the units of a table
// belong to the angles in turn, and each unit holds the next entries of its
// angle. A unit whose entries would run past its angle's entry words is
// treated as absent.
#include <strings.h>

#include <cstring>

#include "hdadv_tmapdb/tmap_mgr_internal.h"
#include "os/os.h"
#include "util/log.h"

namespace {

constexpr u32 kLastEntry = 0xFFFFFFFF;
constexpr u32 kProbePauseMsec = 10;

// Walks the units of one angle in table order: for each, the table index and
// the index of its first entry (from 1).
template <class Each>
void ForAngleUnits(const tagTMAP_DATABASE& map, u8 angle, u32 entryCount, Each each) {
    if (!map.interleavedUnits || !map.gi.searchPointerCount) return;
    u32 first = 1;
    for (u32 u = angle; u < map.gi.interleavedUnitCount; u += map.gi.searchPointerCount) {
        const tagTMAP_ILVU& unit = map.interleavedUnits[u];
        if (unit.entryCount > entryCount + 1 - first) return;
        if (!each(u, unit, first)) return;
        first += unit.entryCount;
    }
}

struct UnitOf {
    bool found = false;
    u32 unit = 0;
    u32 first = 0;  // index of the unit's first entry
    u32 start = 0;  // its first pack
    u32 count = 0;
};

UnitOf UnitHolding(const tagTMAP_DATABASE& map, u8 angle, u32 entryCount, u32 index) {
    UnitOf found;
    ForAngleUnits(map, angle, entryCount, [&](u32 u, const tagTMAP_ILVU& unit, u32 first) {
        if (index < first + unit.entryCount) {
            found = {index >= first, u, first, unit.start, unit.entryCount};
            return false;
        }
        return true;
    });
    return found;
}

}  // namespace

tagTMAP_DATABASE* TmapDb::Bound() {
    return data_ && hTmapMgr && hTmapMgr->generation == generation_ ? data_ : nullptr;
}

bool TmapDb::Entries(AngleEntries& a) {
    a.map = Bound();
    if (!a.map || searchPointer_ >= a.map->gi.searchPointerCount) return false;
    a.count = a.map->searchPointers[searchPointer_].entryCount;
    a.words = a.map->entries[searchPointer_];
    return a.count && a.words;
}

i32 TmapDb::TmapDbLoad(const char* name) {
    if (!hTmapMgr) {
        AppLog("%s Failed.  TmapMGR not loaded\n", __func__);
        return -1;
    }
    AppLog("Loading Tmap (searching for reference): %s\n", name ? name : "");
    if (!name) return -5;
    for (u32 slot = 0; slot < kTmapMaxEntries; ++slot) {
        (void)OS_TaskDelayMsec(kProbePauseMsec);
        tagTMAP_DATABASE* map = slot < hTmapMgr->count ? hTmapMgr->entries[slot] : nullptr;
        if (!map || strncasecmp(map->fileName, name, kTmapNameBytes) != 0) continue;
        data_ = map;
        generation_ = hTmapMgr->generation;
        std::strncpy(clipName_, name, kTmapNameBytes - 1);
        clipName_[kTmapNameBytes - 1] = '\0';
        return 0;
    }
    return -5;
}

tagTMAP_DATABASE* TmapDb::TmapDbGet_TmapDatabase(const char* name) {
    if (!hTmapMgr) {
        AppLog("%s: FAILED!  TmapMgr not loaded!\n", __func__);
        return nullptr;
    }
    if (!name) return Bound();
    for (u32 slot = 0; slot < hTmapMgr->count; ++slot) {
        (void)OS_TaskDelayMsec(kProbePauseMsec);
        tagTMAP_DATABASE* map = hTmapMgr->entries[slot];
        if (map && strncasecmp(map->fileName, name, kTmapNameBytes) == 0) return map;
    }
    return nullptr;
}

i32 TmapDb::TmapDbSet_InOut(_tagDR_HDDVD_PLAYTYPE inType, u32 in, _tagDR_HDDVD_PLAYTYPE outType, u32 out,
                            u8 searchPointer) {
    const u8 previous = searchPointer_;
    searchPointer_ = searchPointer;
    u32 inIndex = 0, outIndex = 0;
    const bool found = (inType == DR_HDDVD_PLAYTYPE_PACK ? TmapDbSearch_IndexFromOffset(in, &inIndex)
                                                         : tmapdbSearch_IndexFromTime(in, &inIndex)) == 0 &&
                       (outType == DR_HDDVD_PLAYTYPE_PACK ? TmapDbSearch_IndexFromOffset(out, &outIndex)
                                                          : tmapdbSearch_IndexFromTime(out, &outIndex)) == 0;
    if (!found || outIndex < inIndex) {
        searchPointer_ = previous;
        return -1;
    }
    inIndex_ = inIndex;
    outIndex_ = outIndex;
    return 0;
}

i32 TmapDb::tmapdbSearch_IndexFromTime(u32 time, u32* index) {
    AngleEntries a;
    if (!Bound()) {
        AppLog("%s: FAILED!  (must load clip first)\n", __func__);
        return -1;
    }
    if (!index || !Entries(a)) {
        AppLog("%s: time parameter is invalid\n", __func__);
        return -1;
    }
    if (time == kLastEntry) {
        *index = a.count;
        return 0;
    }
    u64 sum = 0;
    for (u32 i = 0; i < a.count; ++i) {
        sum += TmapEntryDuration(a.words[i]);
        if (sum > time) {
            *index = i + 1;
            return 0;
        }
    }
    // The end of the last entry still names it: an out point at the end of the clip.
    if (sum == time) {
        *index = a.count;
        return 0;
    }
    AppLog("%s: time parameter is invalid\n", __func__);
    return -1;
}

i32 TmapDb::TmapDbSearch_IndexFromOffset(u32 packOffset, u32* index) {
    AngleEntries a;
    if (!index || !Entries(a)) {
        AppLog("%s: poGiven parameter is invalid\n", __func__);
        return -1;
    }
    if (packOffset == kLastEntry) {
        *index = a.count;
        return 0;
    }
    u32 from = 1, to = a.count;  // the entries to add up, from `base`
    u64 base = 0;
    if (a.map->interleavedUnits) {
        bool any = false;
        ForAngleUnits(*a.map, searchPointer_, a.count, [&](u32, const tagTMAP_ILVU& unit, u32 first) {
            if (unit.start > packOffset) return true;
            any = true;
            from = first;
            to = first + unit.entryCount - 1;
            base = unit.start;
            return true;
        });
        if (!any) from = a.count + 1;
    }
    for (u32 i = from; i <= to; ++i) {
        base += TmapEntrySize(a.words[i - 1]);
        if (base > packOffset) {
            *index = i;
            return 0;
        }
    }
    AppLog("%s: poGiven parameter is invalid\n", __func__);
    return -1;
}

i32 TmapDb::TmapDbSearch_TimefromIndex(u32 index, u32* time) {
    AngleEntries a;
    if (!time || !Entries(a) || !a.holds(index)) {
        AppLog("%s: eiDesired parameter is invalid\n", __func__);
        return -1;
    }
    u32 sum = 0;
    for (u32 i = 1; i < index; ++i) sum += TmapEntryDuration(a.words[i - 1]);
    *time = sum;
    return 0;
}

i32 TmapDb::TmapDbSearch_ReadSRPfromIndex(u32 index, tagTMAP_END_POINT endPoint, u32* start, u32* end,
                                          u32* interleavedUnit, u32* nextIndex) {
    AngleEntries a;
    const bool entries = Entries(a);
    UnitOf unit;
    if (entries && a.map->interleavedUnits) unit = UnitHolding(*a.map, searchPointer_, a.count, index);
    if (!entries || !start || !end || !interleavedUnit || !nextIndex || !a.holds(index) ||
        (a.map->interleavedUnits && !unit.found) || endPoint > TMAP_END_INTERLEAVED_UNIT) {
        AppLog("%s: eiDesired parameter is invalid\n", __func__);
        return -1;
    }
    const u32 first = unit.found ? unit.first : 1;
    u32 at = unit.found ? unit.start : 0;
    for (u32 i = first; i < index; ++i) at += TmapEntrySize(a.words[i - 1]);
    const u32 word = a.words[index - 1];
    *start = at;
    *interleavedUnit = unit.unit;
    *nextIndex = index + 1;
    switch (endPoint) {
        case TMAP_END_FIRST_REFERENCE:
            *end = at + TmapEntryFirstReference(word);
            break;
        case TMAP_END_ENTRY:
            *end = at + TmapEntrySize(word);
            break;
        case TMAP_END_INTERLEAVED_UNIT:
            // Without a table every entry is a unit of its own.
            *end = at + TmapEntrySize(word);
            if (unit.found) {
                for (u32 i = index + 1; i < unit.first + unit.count; ++i)
                    *end += TmapEntrySize(a.words[i - 1]);
                *nextIndex = unit.first + unit.count;
            }
            break;
    }
    return 0;
}

u32 TmapDb::TmapDbGet_Bitrate(u32 index) {
    AngleEntries a;
    if (!Entries(a) || !a.holds(index)) {
        AppLog("%s: eiDesired parameter is invalid\n", __func__);
        return 0;
    }
    const u32 word = a.words[index - 1];
    if (TmapEntryDuration(word) == 0) {
        AppLog("%s: entry %u has no duration\n", __func__, index);
        return 0;
    }
    return static_cast<u32>(u64{TmapEntrySize(word)} * 102400 / TmapEntryDuration(word));
}

i32 TmapDb::TmapDbSearch_ILVUDataRead(u32 unit, u32 packOffset, u32* offsetInUnit) {
    const tagTMAP_DATABASE* map = Bound();
    if (!map || !map->interleavedUnits || unit >= map->gi.interleavedUnitCount || !offsetInUnit ||
        packOffset < map->interleavedUnits[unit].start) {
        AppLog("%s: unit parameter is invalid\n", __func__);
        return -1;
    }
    *offsetInUnit = packOffset - map->interleavedUnits[unit].start;
    return 0;
}

u32 TmapDb::TmapDbGet_VideoSystem() {
    const tagTMAP_DATABASE* map = Bound();
    return map ? map->videoSystem : 0;
}

void TmapDb::TmapDbGet_ClipURI(char* out) const {
    if (out) std::memcpy(out, clipName_, kTmapNameBytes);
}
