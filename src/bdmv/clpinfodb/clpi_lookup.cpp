/*
 * Gives callers access to one clip of the loaded database through a ClpInfo object. ClpInfoLoad
 * binds the object to a clip entry and picks its default stream PID entry; the getters then go
 * through bound(), which refuses an object without database or clip. Records and tables are handed
 * out as pointers into the shared entry, not as copies. The range getters report positions that
 * earlier searches left in the object.
 */
#include <type_traits>

#include "bdmv/clpinfodb/clpi_internal.h"
#include "util/log.h"

// Owners clear the handles that hold an object instead of constructing it.
static_assert(std::is_trivially_copyable_v<ClpInfo> && std::is_standard_layout_v<ClpInfo>);

namespace {

// Only the first stream PID entry serves as an object's default map; null stands for a map without
// entries.
tagSTREAM_PID_ENTRY* FirstEntry(const tagEP_MAP& map) {
    return map.number_of_stream_PID_entries > 0 ? map.stream_PID_entries : nullptr;
}

}  // namespace

// The handle is tested before entry_, so an object that is still bound gives out nothing once the
// database handle is null. The reason is logged here, and callers just return their failure value.
ClpiEntry* ClpInfo::bound(const char* method) {
    if (!hClpInfo) {
        AppLog("%s: Database not created!", method);
        return nullptr;
    }
    if (!entry_) {
        AppLog("%s(): Clip not loaded!\n", method);
        return nullptr;
    }
    return entry_;
}

// Binds to a clip that is already in the database and reads no file. The scan stops at the first
// slot with this number. When it fails, an earlier binding stays in force, because the members are
// set only after a match.
int ClpInfo::ClpInfoLoad(unsigned int clipNumber, int alternate) {
    const ClpInfoMgrHandle* h = hClpInfo;
    if (!h) {
        AppLog("ClpInfoLoad: Database not created!");
        return DbCode(DbResult::Fail);
    }
    ClpiEntry* found = nullptr;
    for (u32 i = 0; i < h->count && !found; ++i)
        if (h->slots[i]->clip_number == clipNumber) found = h->slots[i];
    if (!found) {
        AppLog("ClpInfoLoad: Clip %.5u not loaded!", clipNumber);
        return DbCode(DbResult::NotLoaded);
    }
    entry_ = found;
    clipNumber_ = clipNumber;
    // This may leave map_ null and the load still succeeds, so whatever uses map_ has to test it.
    // The main map wins even when `alternate` asks for the other one.
    map_ = FirstEntry(found->ep_map);
    // A dependent-view clip may carry its EP map only in the extension data.
    if (alternate > 0 && !map_ && FirstEntry(found->ss_ep_map)) map_ = FirstEntry(found->ss_ep_map);
    return DbCode(DbResult::Ok);
}

// Drops the binding only; the clip entry stays in the database for other objects. A second call in
// a row fails, since bound() then finds no clip.
int ClpInfo::ClpInfoUnload() {
    if (!bound("ClpInfoUnload")) return DbCode(DbResult::Fail);
    entry_ = nullptr;
    clipNumber_ = 0xFFFFFFFF;
    map_ = nullptr;
    return DbCode(DbResult::Ok);
}

namespace {

// `field` selects the member of the entry whose address goes out, so a write through that pointer
// changes the record for every object bound to the clip. A null `e` has already been logged by
// bound().
template <class T>
int GetRecord(ClpiEntry* e, const char* method, T** out, T ClpiEntry::*field) {
    if (!e) return DbCode(DbResult::Fail);
    if (!out) {
        AppLog("%s(): NULL pointer!\n", method);
        return DbCode(DbResult::Fail);
    }
    *out = &(e->*field);
    return DbCode(DbResult::Ok);
}

}  // namespace

int ClpInfo::ClpInfoGet_ClipInfo(tagCLIPINFO_db** out) {
    return GetRecord(bound("ClpInfoGet_ClipInfo"), "ClpInfoGet_ClipInfo", out, &ClpiEntry::clip_info);
}

int ClpInfo::ClpInfoGet_SequenceInfo(tagSEQUENCEINFO_db** out) {
    return GetRecord(bound("ClpInfoGet_SequenceInfo"), "ClpInfoGet_SequenceInfo", out,
                     &ClpiEntry::sequence_info);
}

int ClpInfo::ClpInfoGet_ProgramInfo(tagPROGRAMINFO_db** out) {
    return GetRecord(bound("ClpInfoGet_ProgramInfo"), "ClpInfoGet_ProgramInfo", out,
                     &ClpiEntry::program_info);
}

int ClpInfo::ClpInfoGet_EPMap(tagEP_MAP** out) {
    return GetRecord(bound("ClpInfoGet_EPMap"), "ClpInfoGet_EPMap", out, &ClpiEntry::ep_map);
}

int ClpInfo::ClpInfoGet_ExtentStartPointInfo(tagEXTENT_START_POINT_db** out) {
    if (!hClpInfo) {
        AppLog("%s(): Database not created!\n", "ClpInfoGet_ExtentStartPointInfo");
        return DbCode(DbResult::Fail);
    }
    return GetRecord(bound("ClpInfoGet_ExtentStartPointInfo"), "ClpInfoGet_ExtentStartPointInfo", out,
                     &ClpiEntry::extents);
}

// A null `entry` means the default map chosen at load; a given one is used as it is, but the
// object must be bound even then. A missing map returns Fail, while a missing table or output
// pointer returns NullPointer. On either, the outputs keep their values.
int ClpInfo::ClpInfoGet_EPMapCoarse(tagSTREAM_PID_ENTRY* entry, tagCOARSEINFO** table, unsigned int* count) {
    if (!bound("ClpInfoGet_EPMapCoarse")) return DbCode(DbResult::Fail);
    const tagSTREAM_PID_ENTRY* m = entry ? entry : map_;
    if (!m) {
        AppLog("ClpInfoGet_EPMapCoarse: No EP map!");
        return DbCode(DbResult::Fail);
    }
    if (!m->coarse || !table || !count) {
        AppLog("ClpInfoGet_EPMapCoarse: NULL pointer!");
        return DbCode(DbResult::NullPointer);
    }
    *table = m->coarse;
    *count = m->number_of_EP_coarse_entries;
    return DbCode(DbResult::Ok);
}

// Pass the same `entry` as for the coarse table: the first fine index in a coarse entry counts
// only within the fine table of its own stream PID entry.
int ClpInfo::ClpInfoGet_EPMapFine(tagSTREAM_PID_ENTRY* entry, tagFINEINFO** table, unsigned int* count) {
    if (!bound("ClpInfoGet_EPMapFine")) return DbCode(DbResult::Fail);
    const tagSTREAM_PID_ENTRY* m = entry ? entry : map_;
    if (!m) {
        AppLog("ClpInfoGet_EPMapFine: No EP map!");
        return DbCode(DbResult::Fail);
    }
    if (!m->fine || !table || !count) {
        AppLog("ClpInfoGet_EPMapFine: NULL pointer!");
        return DbCode(DbResult::NullPointer);
    }
    *table = m->fine;
    *count = m->number_of_EP_fine_entries;
    return DbCode(DbResult::Ok);
}

// Looks at the stored lengths of both CPIs and not at map_. A clip whose only map is in the
// extension data gives 1 even if it was loaded with `alternate` 0 and map_ is null.
int ClpInfo::ClpInfoIsEPMapped() {
    const ClpiEntry* e = bound("ClpInfoIsEPMapped");
    return e && (e->CPI_length != 0 || e->SS_CPI_length != 0) ? 1 : 0;
}

// 0 is also the answer for an unbound object, so it does not prove that a clip is loaded.
u8 ClpInfo::ClpInfoGet_ubAppType() {
    const ClpiEntry* e = bound("ClpInfoGet_ubAppType");
    return e ? e->clip_info.application_type : 0;
}

int ClpInfo::ClpInfoGet_FontInfo(u8* count, u8** names) {
    const ClpiEntry* e = bound("ClpInfoGet_FontInfo");
    if (!e) return DbCode(DbResult::Fail);
    if (!count || !names) {
        AppLog("ClpInfoGet_FontInfo(): NULL pointer!\n");
        return DbCode(DbResult::Fail);
    }
    *count = e->clip_info.number_of_fonts;
    *names = e->clip_info.font_file_names;
    return DbCode(DbResult::Ok);
}

// The size is a number of source packets, not of bytes.
int ClpInfo::ClpInfoGet_ClipSize(unsigned int* out) {
    const ClpiEntry* e = bound("ClpInfoGet_ClipSize");
    if (!e) return DbCode(DbResult::Fail);
    if (!out) {
        AppLog("ClpInfoGet_ClipSize(): NULL pointer!\n");
        return DbCode(DbResult::Fail);
    }
    *out = e->clip_info.number_of_source_packets;
    return DbCode(DbResult::Ok);
}

int ClpInfo::ClpInfoGet_ClipNum(unsigned int* out) {
    if (!bound("ClpInfoGet_ClipNum")) return DbCode(DbResult::Fail);
    if (!out) {
        AppLog("ClpInfoGet_ClipNum(): NULL pointer!\n");
        return DbCode(DbResult::Fail);
    }
    *out = clipNumber_;
    return DbCode(DbResult::Ok);
}

// These six return 0 when unbound, which is also a possible position. Load and unload do not touch
// the stored values.
u32 ClpInfo::ClpInfoGet_spnFirst() { return bound("ClpInfoGet_spnFirst") ? spnFirst_ : 0; }
u32 ClpInfo::ClpInfoGet_spnLast() { return bound("ClpInfoGet_spnLast") ? spnLast_ : 0; }
u32 ClpInfo::ClpInfoGet_ciStart() { return bound("ClpInfoGet_ciStart") ? ciStart_ : 0; }
u32 ClpInfo::ClpInfoGet_ciEnd() { return bound("ClpInfoGet_ciEnd") ? ciEnd_ : 0; }
u32 ClpInfo::ClpInfoGet_fiStart() { return bound("ClpInfoGet_fiStart") ? fiStart_ : 0; }
u32 ClpInfo::ClpInfoGet_fiEnd() { return bound("ClpInfoGet_fiEnd") ? fiEnd_ : 0; }

namespace {

// The PTS of an entry point the object holds, 0 when the map has no such
// entry (the indexes are the object's own, set by earlier searches).
u32 PtsAt(const tagSTREAM_PID_ENTRY* m, u32 ci, u32 fi) {
    // The indexes may come from a search on another clip's map, hence the test against this map's
    // counts. Whether `fi` belongs to coarse entry `ci` is not tested; the two have to be stored
    // as a pair.
    if (!clpiHasTables(m) || ci >= m->number_of_EP_coarse_entries || fi >= m->number_of_EP_fine_entries)
        return 0;
    return clpiPts(*m, ci, fi);
}

}  // namespace

u32 ClpInfo::ClpInfoGet_ptsFirst() {
    return bound("ClpInfoGet_ptsFirst") ? PtsAt(map_, ciStart_, fiStart_) : 0;
}
u32 ClpInfo::ClpInfoGet_ptsLast() { return bound("ClpInfoGet_ptsLast") ? PtsAt(map_, ciEnd_, fiEnd_) : 0; }
