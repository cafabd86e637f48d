// The tables read on demand: a cell with its entry points, a movie VOB with
// its time map, a still group and an additional-audio group. Every number
// that selects an entry comes from the disc, so each is checked against its
// table before it indexes anything.
#include "core/vrm/vrm_ifo_state.h"
#include "util/log.h"

namespace {

// Sizes on disc, which also locate the entry points, since those follow their cell directly. The
// last two bytes of a movie cell are read but not decoded.
constexpr u32 kMovieCellSize = 18, kStillCellSize = 8;
constexpr u32 kMovieEpSize = 7, kStillEpSize = 2;

// Numbers start at 1, so one that passes can be used as number - 1 without wrapping.
bool InRange(const char* who, const char* what, u32 number, u32 count) {
    if (number >= 1 && number <= count) return true;
    AppLog("%s(): %s number %u out of range (%u) \n", who, what, number, count);
    return false;
}

// The list and the offset of the table that holds it, for a program or a
// playlist; null when the number is not one.
const IfoCellList* CellList(u32 type, u8 number, u64& base) {
    // All programs share one list, while each playlist reaches a list of its own through a second
    // number.
    if (type == 0) {
        if (!InRange("ifoReadCellGenInfo", "program", number, gIfoState.orgPgNs)) return nullptr;
        base = VRM_IFO_VmgiAddr(IFO_VMGI_ORG_PGCI);
        return &gIfoState.org;
    }
    if (!InRange("ifoReadCellGenInfo", "playlist", number, gsIfoHandle.ucPlNs)) return nullptr;
    // This number also comes from the file, so it gets its own check before it indexes the
    // pointers and lists.
    const u8 k = gsIfoHandle.aucPlPgcn[number - 1];
    if (!InRange("ifoReadCellGenInfo", "UD_PGC", k, gIfoState.udPgcNs)) return nullptr;
    base = u64{VRM_IFO_VmgiAddr(IFO_VMGI_UD_PGCIT)} + gIfoState.udPgcPtr[k - 1];
    return &gIfoState.ud[k - 1];
}

}  // namespace

// Frees the arrays only; the record itself stays with the caller.
extern "C" void ifoFreeEntryPoints(IFO_CELL_INFO* info) {
    if (!info) return;
    ifoFree(info->psMovieEp);
    ifoFree(info->psStillEp);
}

// Turns a visible cell number into a place in the list, then decodes the cell found there. The
// record must be initialised, as its old arrays are freed, but it is replaced only after the last
// read succeeds. Entry points are not loaded; ifoReadEntryPoint does that from the offset given
// back. A type above 1 returns IFO_OK with the record untouched.
extern "C" u32 ifoReadCellGenInfo(u32 type, u8 number, u16 cell, IFO_CELL_INFO* info, u64* cellInfoOffset) {
    if (type > 1) return IFO_OK;
    u64 base = 0;
    const IfoCellList* list = CellList(type, number, base);
    if (!list) return IFO_FAILED;
    u32 first = 0, count = list->count;
    if (type == 0) {
        // Skips the cells of earlier programs, hidden ones included, because the list holds them
        // all.
        for (u32 p = 0; p + 1 < number; ++p) first += gIfoState.pgCellNs[p];
        count = gIfoState.pgCellNs[number - 1];
    }
    u32 found = 0, seen = 0;
    // The second bound matters when the program counts add up to more than the list holds.
    for (u32 i = first; i < first + count && i < list->count; ++i) {
        if (list->marks[i] == 1) continue;
        // With marks 0, 1, 0, cell 2 is the third entry: the marked one is passed without being
        // counted. The index is kept plus 1 so that 0 can mean not found.
        if (++seen == cell) {
            found = i + 1;
            break;
        }
    }
    if (cell == 0 || found == 0) {
        AppLog("%s(): cell number %u out of range  %d \n", __func__, cell, static_cast<int>(seen));
        return IFO_FAILED;
    }
    const u64 at = base + list->ptrs[found - 1];
    std::vector<u8> b;
    // The top three bits of the second byte give the kind, and the kind gives the length. Asking
    // for 18 bytes straight away would refuse a still cell of 8 bytes at the very end of the file.
    if (u32 rc = ifoReadInto(b, 2, at)) return rc;
    const u8 kind = (b[1] >> 5) & 7;
    if (kind != IFO_CELL_MOVIE && kind != IFO_CELL_STILL) {
        AppLog("%s(): unknown cell type %u \n", __func__, kind);
        return IFO_FAILED;
    }
    if (u32 rc = ifoReadInto(b, kind == IFO_CELL_MOVIE ? kMovieCellSize : kStillCellSize, at)) return rc;
    // Must come before the record is reset, or the pointers to the old arrays would be lost.
    ifoFreeEntryPoints(info);
    *info = IFO_CELL_INFO{};
    ByteReader r(b);
    r.skip(1);
    info->ucCellType = r.be8();
    if (kind == IFO_CELL_MOVIE) {
        info->usMVobiNo = r.be16();
        info->usEpNs = r.be16();
        info->ullStartTm = r.be32();
        r.skip(2);
        info->ullEndTm = r.be32();
    } else {
        info->usSVogiNo = r.be16();
        info->usEpNs = r.be16();
        info->ucFirstSVob = r.be8();
        info->ucLastSVob = r.be8();
    }
    if (cellInfoOffset) *cellInfoOffset = at;
    return IFO_OK;
}

// Takes a cell just filled by ifoReadCellGenInfo together with its offset. The new arrays and the
// bookmark count are attached only when all entries have been read, so a failure leaves the record
// with neither.
extern "C" u32 ifoReadEntryPoint(IFO_CELL_INFO* info, u64 cellInfoOffset) {
    ifoFreeEntryPoints(info);
    info->usBmNs = 0;
    const u16 n = info->usEpNs;
    if (n == 0) return IFO_OK;
    const bool movie = IFO_CELL_TYPE(info) == IFO_CELL_MOVIE;
    u64 at = cellInfoOffset + (movie ? kMovieCellSize : kStillCellSize);
    // Checks the least the entries can take, since bookmark texts make some longer. This turns
    // down an absurd count before memory is allocated; the reads below check the rest.
    if (!ifoFits(at, n, movie ? kMovieEpSize : kStillEpSize)) {
        AppLog("%s(): entry points past the file  %d \n", __func__, n);
        return IFO_FAILED;
    }
    IFO_MOVIE_EP* movies = movie ? ifoAlloc<IFO_MOVIE_EP>(n) : nullptr;
    IFO_STILL_EP* stills = movie ? nullptr : ifoAlloc<IFO_STILL_EP>(n);
    if (movie && !movies) {
        AppLog("ifoReadEntryPoint(): OS_MemAlloc() API Failed ");
        return IFO_NO_MEMORY;
    }
    if (!movie && !stills) {
        AppLog("ifoReadEntryPoint(): OS_MemAlloc() API Failed == %d \n", n);
        return IFO_NO_MEMORY;
    }
    std::vector<u8> b;
    u16 marks = 0;
    // Entries vary in length, so they have to be walked in order. Only after the type is known is
    // it clear where the next one starts.
    for (u16 i = 0; i < n; ++i) {
        u32 rc = ifoReadInto(b, movie ? kMovieEpSize : kStillEpSize, at);
        u8* text = nullptr;
        if (!rc) {
            ByteReader r(b);
            // The type is the top two bits: 0x40 >> 6 = 1, a bookmark, which is followed by its
            // text.
            const u8 type = r.be8() >> 6;
            if (movie) {
                movies[i].ucType = type;
                movies[i].ullTime = r.be32();
                text = movies[i].aucPrmTxt;
            } else {
                stills[i].ucType = type;
                stills[i].ucSVobNo = r.be8();
                text = stills[i].aucPrmTxt;
            }
            at += movie ? kMovieEpSize : kStillEpSize;
            if (type == 1) {
                ++marks;
                rc = ifoReadInto(b, IFO_PRM_TXT_SIZE, at);
                if (!rc) std::memcpy(text, b.data(), IFO_PRM_TXT_SIZE);
                at += IFO_PRM_TXT_SIZE;
            }
        }
        // One of the two arrays is always null here, and ifoFree passes over it.
        if (rc) {
            ifoFree(movies);
            ifoFree(stills);
            return rc;
        }
    }
    info->psMovieEp = movies;
    info->psStillEp = stills;
    info->usBmNs = marks;
    return IFO_OK;
}

namespace {

// Reads a fixed part of 23 bytes, up to two optional blocks chosen by the type flags, and 10 bytes
// that head the time map. With only 0x0080 set, the map entries start 23 + 12 + 10 = 45 bytes in,
// and that offset goes to entriesAt.
u32 ReadMVobiAt(u16 vobi, IFO_MVOBI* vob, u64* entriesAt) {
    if (!InRange("ifoReadMVobi", "M_VOBI", vobi, gIfoState.mVobiNs)) return IFO_FAILED;
    u64 at = u64{VRM_IFO_VmgiAddr(IFO_VMGI_M_AVFIT)} + gIfoState.mVobiPtr[vobi - 1];
    std::vector<u8> b;
    if (u32 rc = ifoReadInto(b, 23, at)) return rc;
    IFO_MVOBI v{};
    ByteReader r(b);
    v.usVobType = r.be16();
    r.skip(6);
    v.ucMVobStiNo = r.be8();
    v.ullStartTm = r.be32();
    r.skip(2);
    v.ullEndTm = r.be32();
    at += 23;
    if (v.usVobType & 0x0080) {
        if (u32 rc = ifoReadInto(b, 12, at)) return rc;
        ByteReader t(b);
        v.aulBlk12Tm[0] = t.be32();
        t.skip(2);
        v.aulBlk12Tm[1] = t.be32();
        at += 12;
    }
    // Either group of flags brings in this block, and both together still mean one block of 16
    // bytes. Getting that wrong would shift everything read after it.
    if (v.usVobType & (0x0060 | 0x0018)) {
        if (u32 rc = ifoReadInto(b, 16, at)) return rc;
        ByteReader t(b);
        v.aulBlk16Tm[0] = t.be32();
        t.skip(2);
        v.aulBlk16Tm[1] = t.be32();
        t.skip(2);
        v.ausBlk16[0] = t.be16();
        v.ausBlk16[1] = t.be16();
        at += 16;
    }
    if (u32 rc = ifoReadInto(b, 10, at)) return rc;
    ByteReader t(b);
    v.usTimeEntNs = t.be16();
    v.usVobuEntNs = t.be16();
    v.usTimeOffset = t.be16();
    v.ulAddrOffset = t.be32();
    // The old arrays go only after the last read has succeeded, so a failure leaves the caller's
    // record as it was.
    ifoFreeMVobiArrays(vob);
    *vob = v;
    if (entriesAt) *entriesAt = at + 10;
    return IFO_OK;
}

// Both arrays must already be allocated for the counts in the record. The VOBU entries begin right
// after the 7-byte time entries.
u32 ifoReadTimeAndVobuEntry(IFO_MVOBI* vob, u64 at) {
    const u32 nt = vob->usTimeEntNs, nv = vob->usVobuEntNs;
    std::vector<u8> b;
    if (u32 rc = ifoReadInto(b, 7 * nt, at)) return rc;
    ByteReader r(b);
    for (u32 i = 0; i < nt; ++i) {
        vob->psTimeEnt[i].usVobuEntNo = r.be16();
        vob->psTimeEnt[i].ucTimeDiff = r.be8();
        vob->psTimeEnt[i].ulVobuAddr = r.be32();
    }
    if (u32 rc = ifoReadInto(b, 3 * nv, at + 7u * nt)) return rc;
    ByteReader e(b);
    for (u32 i = 0; i < nv; ++i) {
        vob->psVobuEnt[i].ucFirstField = e.be8();
        // One word holds two values: the top six bits are the fields, the low ten the size. 0x3C05
        // gives 15 and 5.
        const u16 w = e.be16();
        vob->psVobuEnt[i].ucPbFields = static_cast<u8>(w >> 10);
        vob->psVobuEnt[i].usSize = w & 0x3FF;
    }
    return IFO_OK;
}

}  // namespace

// Leaves psTimeEnt and psVobuEnt null although the counts are set, so callers must not index the
// map. VRM_IFO_UpdateMVobi loads it.
extern "C" u32 ifoReadMVobi(u16 vobi, IFO_MVOBI* vob) { return ReadMVobiAt(vobi, vob, nullptr); }

// The record must be initialised, since its old entries are freed. A bad number or a failed first
// read leaves it untouched; a later failure leaves it with no entries and a count of 0.
extern "C" u32 ifoReadSVogGi(u16 svogi, IFO_SVOGI* group) {
    if (!InRange(__func__, "S_VOGI", svogi, gIfoState.sVogiNs)) return IFO_FAILED;
    u64 at = u64{VRM_IFO_VmgiAddr(IFO_VMGI_S_AVFIT)} + gIfoState.sVogiPtr[svogi - 1];
    std::vector<u8> b;
    if (u32 rc = ifoReadInto(b, 18, at)) return rc;
    ifoFree(group->psEnt);
    *group = IFO_SVOGI{};
    ByteReader r(b);
    const u8 n = r.be8();
    group->ucSVobStiNo = r.be8();
    r.skip(10);
    group->ulStartAddr = r.be32();
    at += 18;
    // Two bytes is the shortest entry, so this is a lower bound checked before allocating.
    if (!ifoFits(at, n, 2)) {
        AppLog("%s(): still entries past the file  %d \n", __func__, n);
        return IFO_FAILED;
    }
    IFO_SVOB_ENT* ent = ifoAlloc<IFO_SVOB_ENT>(n);
    if (n && !ent) {
        AppLog("%s(): OS_MemAlloc() API Failed \n", "ifoReadSVogGi");
        return IFO_NO_MEMORY;
    }
    // Entry length by the top two bits of its first byte. It must match what the switch below
    // decodes: type 3, for instance, takes 2 + 2 + 2 + 2 + 1 = 9 bytes.
    static constexpr u32 kSizes[4] = {2, 6, 5, 9};
    for (u32 i = 0; i < n; ++i) {
        // One byte is read to learn the length, then the whole entry from the same offset.
        u32 rc = ifoReadInto(b, 1, at);
        if (!rc) rc = ifoReadInto(b, kSizes[b[0] >> 6], at);
        if (rc) {
            ifoFree(ent);
            return IFO_FAILED;
        }
        ByteReader e(b);
        IFO_SVOB_ENT& s = ent[i];
        s.ucType = e.be8();
        s.ucByte1 = e.be8();
        switch (s.ucType >> 6) {
            case 1:
                s.usWord2 = e.be16();
                s.usAudio = e.be16();
                break;
            case 2:
                s.usWord2 = e.be16();
                s.usAudio = e.be8();
                break;
            case 3:
                s.usWord2 = e.be16();
                s.usAudio = e.be16();
                s.usSAagiNo = e.be16();
                s.ucByte8 = e.be8();
                break;
            default:
                break;
        }
        at += kSizes[s.ucType >> 6];
    }
    // Count and entries are set together at the end, so the count never promises entries that are
    // not there.
    group->ucSVobNs = n;
    group->psEnt = ent;
    return IFO_OK;
}

// Works like ifoReadSVogGi, but the entries all have 5 bytes and come in one read. A group without
// entries succeeds with a null array.
extern "C" u32 ifoReadSAagGi(u16 saagi, IFO_SAAGI* group) {
    if (!InRange(__func__, "S_AAGI", saagi, gIfoState.sAagiNs)) return IFO_FAILED;
    const u64 at = u64{VRM_IFO_VmgiAddr(IFO_VMGI_S_AVFIT)} + gIfoState.sAagiPtr[saagi - 1];
    std::vector<u8> b;
    if (u32 rc = ifoReadInto(b, 6, at)) return rc;
    ifoFree(group->psEnt);
    *group = IFO_SAAGI{};
    ByteReader r(b);
    const u8 n = r.be8();
    group->ucSAaStiNo = r.be8();
    group->ulStartAddr = r.be32();
    if (!ifoFits(at + 6, n, 5)) {
        AppLog("%s(): audio entries past the file  %d \n", __func__, n);
        return IFO_FAILED;
    }
    IFO_AA_ENT* ent = ifoAlloc<IFO_AA_ENT>(n);
    if (n && !ent) {
        AppLog("ifoReadSAagGi(): OS_MemAlloc() API Failed ");
        return IFO_NO_MEMORY;
    }
    if (ifoReadInto(b, 5u * n, at + 6)) {
        ifoFree(ent);
        return IFO_FAILED;
    }
    ByteReader e(b);
    for (u32 i = 0; i < n; ++i) {
        ent[i].ucByte0 = e.be8();
        ent[i].usWord1 = e.be16();
        ent[i].usPbFields = e.be16();
    }
    group->ucAaNs = n;
    group->psEnt = ent;
    return IFO_OK;
}

// Replaces the cell held in gsIfoHandle. The old one is freed first, so pointers taken from it end
// here, and a failure leaves the slot null instead of showing the previous cell.
extern "C" u32 VRM_IFO_UpdateCellInfo(u32 type, u8 number, u16 cell) {
    if (gsIfoHandle.psCellInfo) ifoFreeEntryPoints(gsIfoHandle.psCellInfo);
    ifoFree(gsIfoHandle.psCellInfo);
    // ifoAlloc hands back zeroed memory, which the readers rely on when they free the arrays of
    // the record they are given.
    IFO_CELL_INFO* info = ifoAlloc<IFO_CELL_INFO>(1);
    if (!info) {
        AppLog("VRM_IFO_UpdateCellInfo(): OS_MemAlloc() API Failed ");
        return IFO_NO_MEMORY;
    }
    u64 at = 0;
    if (ifoReadCellGenInfo(type, number, cell, info, &at)) {
        AppLog("VRM_IFO_UpdateCellInfo(): ifoReadCellGenInfo() API Failed ");
        ifoFree(info);
        return IFO_FAILED;
    }
    if (const u32 rc = ifoReadEntryPoint(info, at)) {
        AppLog("VRM_IFO_UpdateCellInfo(): ifoReadEntryPoint() API Failed ");
        // A failed entry-point read has attached no arrays, so freeing the record is enough.
        ifoFree(info);
        return rc == IFO_NO_MEMORY ? rc : IFO_FAILED;
    }
    gsIfoHandle.psCellInfo = info;
    return IFO_OK;
}

// Loads a VOB with its time map in two stages: ReadMVobiAt fills the record and reports where the
// map starts, then the arrays are allocated and read.
extern "C" u32 VRM_IFO_UpdateMVobi(u16 vobi) {
    if (gsIfoHandle.psMVobi) ifoFreeMVobiArrays(gsIfoHandle.psMVobi);
    ifoFree(gsIfoHandle.psMVobi);
    IFO_MVOBI* vob = ifoAlloc<IFO_MVOBI>(1);
    if (!vob) {
        AppLog("VRM_IFO_UpdateMVobi(): OS_MemAlloc() API Failed  %d \n", 0);
        return IFO_NO_MEMORY;
    }
    u64 at = 0;
    if (const u32 rc = ReadMVobiAt(vobi, vob, &at)) {
        AppLog("VRM_IFO_UpdateMVobi(): ifoReadMVobi() API Failed  %d \n", rc);
        ifoFree(vob);
        return IFO_FAILED;
    }
    // Set before the map is loaded, so a failure from here on still leaves the VOB's own fields in
    // the slot. Callers have to check the code before using the map.
    gsIfoHandle.psMVobi = vob;
    // The VOBU entries are checked from the end of the time entries: with 10 of those, from at +
    // 70.
    if (!ifoFits(at, vob->usTimeEntNs, 7) || !ifoFits(at + 7u * vob->usTimeEntNs, vob->usVobuEntNs, 3)) {
        AppLog("VRM_IFO_UpdateMVobi(): ifoReadTimeAndVobuEntry() API Failed  %d \n", IFO_FAILED);
        // The counts go back to 0 so that they agree with the arrays, which were never allocated.
        vob->usTimeEntNs = vob->usVobuEntNs = 0;
        return IFO_FAILED;
    }
    vob->psTimeEnt = ifoAlloc<IFO_TIME_ENT>(vob->usTimeEntNs);
    if (vob->usTimeEntNs && !vob->psTimeEnt) {
        AppLog("VRM_IFO_UpdateMVobi(): OS_MemAlloc() API Failed  %d  \n", vob->usTimeEntNs);
        return IFO_NO_MEMORY;
    }
    vob->psVobuEnt = ifoAlloc<IFO_VOBU_ENT>(vob->usVobuEntNs);
    if (vob->usVobuEntNs && !vob->psVobuEnt) {
        AppLog("VRM_IFO_UpdateMVobi(): OS_MemAlloc() API Failed  %d \n", vob->usVobuEntNs);
        ifoFreeMVobiArrays(vob);
        return IFO_NO_MEMORY;
    }
    if (const u32 rc = ifoReadTimeAndVobuEntry(vob, at)) {
        AppLog("VRM_IFO_UpdateMVobi(): ifoReadTimeAndVobuEntry() API Failed  %d \n", rc);
        ifoFreeMVobiArrays(vob);
        return IFO_FAILED;
    }
    return IFO_OK;
}

// The entries are freed before the record, since they are reached through it. On failure the slot
// stays null and the previous group is gone.
extern "C" u32 VRM_IFO_UpdateSVogi(u16 svogi) {
    if (gsIfoHandle.psSVogGi) ifoFree(gsIfoHandle.psSVogGi->psEnt);
    ifoFree(gsIfoHandle.psSVogGi);
    IFO_SVOGI* group = ifoAlloc<IFO_SVOGI>(1);
    if (!group) {
        AppLog("VRM_IFO_UpdateSVogi(): OS_MemAlloc() API Failed ");
        return IFO_NO_MEMORY;
    }
    if (const u32 rc = ifoReadSVogGi(svogi, group)) {
        AppLog("VRM_IFO_UpdateSVogi(): ifoReadSVogGi() API Failed ");
        ifoFree(group);
        return rc == IFO_NO_MEMORY ? rc : IFO_FAILED;
    }
    gsIfoHandle.psSVogGi = group;
    return IFO_OK;
}

// Follows the same order for the additional-audio group. Running out of memory keeps its own code,
// while other failures come back as IFO_FAILED.
extern "C" u32 VRM_IFO_UpdateSAagi(u16 saagi) {
    if (gsIfoHandle.psSAagGi) ifoFree(gsIfoHandle.psSAagGi->psEnt);
    ifoFree(gsIfoHandle.psSAagGi);
    IFO_SAAGI* group = ifoAlloc<IFO_SAAGI>(1);
    if (!group) {
        AppLog("VRM_IFO_UpdateSAagi(): OS_MemAlloc() API Failed ");
        return IFO_NO_MEMORY;
    }
    if (const u32 rc = ifoReadSAagGi(saagi, group)) {
        AppLog("VRM_IFO_UpdateSAagi(): ifoReadSAagGi() API Failed ");
        ifoFree(group);
        return rc == IFO_NO_MEMORY ? rc : IFO_FAILED;
    }
    gsIfoHandle.psSAagGi = group;
    return IFO_OK;
}
