// Loading the management information: the tables read once when DVD-VR
// playback starts, in the file's order, and their release.
#include <array>

#include "core/vrm/vrm_ifo_state.h"
#include "core/vrm/vrm_spm.h"
#include "util/log.h"

namespace {

constexpr const char* kIfoPath = "/mnt/cdrom/DVD_RTAV/VR_MANGR.IFO";
constexpr const char* kBupPath = "/mnt/cdrom/DVD_RTAV/VR_MANGR.BUP";
// The playlist table starts right behind the 512-byte image that ifoReadVmgi reads. Its entries
// follow an 8-byte header, so entry 0 is at 520 and entry 1 at 666.
constexpr u32 kPlSrptAt = 512, kPlSrpSize = 146;
constexpr u32 kPgInfoSize = 142;
// 4 bytes of attributes, 2 of the field word and 48 of colours, as ifoReadSVobSti takes them.
constexpr u32 kSVobStiSize = 54;

// Fields of `widths` taken from the most significant bit of `bits` stored
// bits down, packed from bit 0 of the result up in the same order.
template <size_t N>
u32 Repack(u32 stored, u32 bits, const std::array<u32, N>& widths) {
    // Reverses the order of the fields but not the bits inside them. Stored 0x2A40 with widths 3,
    // 5, 2, 2, 4 splits into 1, 10, 1, 0, 0 and packs to 1 + (10 << 3) + (1 << 8) = 0x151. The
    // widths must not sum past `bits`, or `pos` wraps below zero.
    u32 out = 0, shift = 0, pos = bits;
    for (u32 w : widths) {
        pos -= w;
        out |= ((stored >> pos) & ((1u << w) - 1)) << shift;
        shift += w;
    }
    return out;
}
// The widths sum to 32 here and to 16 in the next table, matching the stored words that are passed
// with them.
constexpr std::array<u32, 11> kSVobStiFields{2, 2, 2, 4, 3, 3, 3, 5, 2, 2, 4};
constexpr std::array<u32, 5> kSAaStiFields{3, 5, 2, 2, 4};

// Reads a 16-bit count and that many 32-bit pointers right behind it: a table at 1000 with 3
// pointers has them at 1002 to 1013. `count` and `ptrs` are set only on success, so a failure
// leaves nothing half-filled or already freed in the caller's state.
u32 ReadPointers(const char* who, u64 at, u16& count, u32*& ptrs) {
    std::vector<u8> b;
    if (u32 rc = ifoReadInto(b, 2, at)) return rc;
    const u16 n = ByteReader(b).be16();
    // The count comes from the disc, so it is held against the file before memory is allocated for
    // it.
    if (!ifoFits(at + 2, n, 4)) {
        AppLog("%s(): search pointers past the file  %d \n", who, n);
        return IFO_FAILED;
    }
    u32* p = ifoAlloc<u32>(n);
    // A count of 0 is valid and may leave a null pointer, which must not pass for a lack of
    // memory.
    if (n && !p) {
        AppLog("%s(): OS_MemAlloc() API Failed \n", who);
        return IFO_NO_MEMORY;
    }
    if (u32 rc = ifoReadInto(b, 4u * n, at + 2)) {
        ifoFree(p);
        return rc;
    }
    ByteReader r(b);
    for (u16 i = 0; i < n; ++i) p[i] = r.be32();
    count = n;
    ptrs = p;
    return IFO_OK;
}

u32 ifoReadVmgi() {
    if (u32 rc = ifoReadBytes(gsIfoHandle.sVmgi, sizeof gsIfoHandle.sVmgi, 0)) return rc;
    // Turns the four table addresses into native byte order in place, so that VRM_IFO_VmgiAddr can
    // hand them to the later steps. The rest of the image stays as stored.
    for (u32 at : {IFO_VMGI_M_AVFIT, IFO_VMGI_S_AVFIT, IFO_VMGI_ORG_PGCI, IFO_VMGI_UD_PGCIT}) {
        ByteReader r(std::span<const u8>(gsIfoHandle.sVmgi).subspan(at, 4));
        const u32 v = r.be32();
        std::memcpy(gsIfoHandle.sVmgi + at, &v, sizeof v);
    }
    return IFO_OK;
}

u32 ifoReadPlSrpt() {
    std::vector<u8> b;
    if (u32 rc = ifoReadInto(b, 8, kPlSrptAt)) return rc;
    // Copied out because the loop below reuses the buffer for each entry.
    const u8 n = b[3];
    if (n > IFO_MAX_PGPL) {
        AppLog("%s() Failed: playlist number exceeds the max value  %d \n", __func__, n);
        return IFO_FAILED;
    }
    for (u32 i = 0; i < n; ++i) {
        if (u32 rc = ifoReadInto(b, kPlSrpSize, kPlSrptAt + 8 + u64{kPlSrpSize} * i)) return rc;
        gsIfoHandle.aucPlPgcn[i] = b[2];
        std::memcpy(gsIfoHandle.asPlInfo[i].aucThmPtr, &b[138], 6);
    }
    // Set after the last entry is read. ifoReadUdPgc later compares its own count with this one.
    gsIfoHandle.ucPlNs = n;
    return IFO_OK;
}

u32 ifoReadMovieAvFileInfo(u64 at) {
    return ReadPointers(__func__, at, gIfoState.mVobiNs, gIfoState.mVobiPtr);
}

// The table is an 8-byte header, n entries of 60 bytes and, only when header byte 2 is 1, the
// movie file information with the VOB pointers. With n = 2 those start 128 bytes into the table.
u32 ifoReadMVobSti() {
    const u64 at = VRM_IFO_VmgiAddr(IFO_VMGI_M_AVFIT);
    std::vector<u8> b;
    if (u32 rc = ifoReadInto(b, 8, at)) return rc;
    const bool present = b[2] == 1;
    const u8 n = b[3];
    if (n > IFO_MAX_STI) {
        AppLog("%s() Failed : M_VOB_STI number exceeds the max value  %d \n", __func__, n);
        return IFO_FAILED;
    }
    if (u32 rc = ifoReadInto(b, IFO_M_VOB_STI_SIZE * n, at + 8)) return rc;
    // With no entries the vector may have no storage, and memcpy must not be given a null pointer
    // even for zero bytes.
    if (n) std::memcpy(gsIfoHandle.asMVobSti, b.data(), b.size());
    gIfoState.mVobStiNs = n;
    if (!present) return IFO_OK;
    if (u32 rc = ifoReadMovieAvFileInfo(at + 8 + u64{IFO_M_VOB_STI_SIZE} * n)) {
        AppLog("ifoReadMVobSti(): ifoReadMovieAvFileInfo() API Failed  %d \n", rc);
        // The log line keeps the precise code; the caller gets the general failure even when
        // memory ran out.
        return IFO_FAILED;
    }
    return IFO_OK;
}

u32 ifoReadStillAvFileInfo(u64 at) {
    const u32 rc = ReadPointers("ifoReadStillAvFileInfo", at, gIfoState.sVogiNs, gIfoState.sVogiPtr);
    if (rc == IFO_NO_MEMORY) AppLog("ifoReadStillAvFileInfo(): OS_MemAlloc() API Failed ");
    return rc;
}

// A still's stored entry has no length field: its size follows from bits 7-6 of its first byte.
// 0x80 selects index 2, hence 5 bytes.
u32 SVobEntrySize(u8 type) {
    static constexpr u32 kSizes[4] = {2, 6, 5, 9};
    return kSizes[(type >> 6) & 3];
}

// The S_AA_STI table has no address of its own: it follows the last still
// group, so without any group it has no place at all.
u32 ifoAaStiPosition(u64 sAvfit, u64& pos) {
    if (gIfoState.sVogiNs == 0) {
        AppLog("%s(): S_AA_STI without any S_VOGI  %d \n", "ifoReadAaSti", 0);
        return IFO_FAILED;
    }
    IFO_SVOGI last{};
    // Group numbers count from 1, so the count itself names the last group, while its pointer
    // below sits at index count - 1.
    const u32 rc = ifoReadSVogGi(gIfoState.sVogiNs, &last);
    if (rc) {
        AppLog(rc == IFO_NO_MEMORY ? "%s(): ifoReadSVogGi() API  Failed  %d \n"
                                   : "%s(): ifoReadSVogGi() API Failed  %d \n",
               "ifoReadAaSti", rc);
        return IFO_FAILED;
    }
    // Group pointers are relative to the still table, and 18 bytes precede the group's entries.
    // With the table at 4096, a last pointer of 1000 and two stills of types 0 and 1, the result
    // is 4096 + 1000 + 18 + 2 + 6 = 5122.
    u64 p = sAvfit + gIfoState.sVogiPtr[gIfoState.sVogiNs - 1] + 18;
    for (u32 i = 0; i < last.ucSVobNs; ++i) p += SVobEntrySize(last.psEnt[i].ucType);
    ifoFree(last.psEnt);
    pos = p;
    return IFO_OK;
}

u32 ifoReadAaSti(u64 at, u8 n) {
    std::vector<u8> b;
    if (u32 rc = ifoReadInto(b, 2u * n, at)) return rc;
    ByteReader r(b);
    for (u32 i = 0; i < n; ++i) gsIfoHandle.asSAaSti[i] = Repack(r.be16(), 16, kSAaStiFields);
    return IFO_OK;
}

u32 ifoReadStillAaFileInfo(u64 at) {
    return ReadPointers(__func__, at, gIfoState.sAagiNs, gIfoState.sAagiPtr);
}

// Walks the still table front to back, as each part begins where the one before ends: header,
// still attributes, group pointers, audio attributes, audio group pointers. Header bytes 0 and 1
// say whether the two pointer lists exist, bytes 2 and 3 count the attribute entries.
u32 ifoReadSVobSti() {
    const u64 at = VRM_IFO_VmgiAddr(IFO_VMGI_S_AVFIT);
    std::vector<u8> b;
    if (u32 rc = ifoReadInto(b, 8, at)) return rc;
    const bool still = b[0] == 1, audio = b[1] == 1;
    const u8 nVob = b[2], nAa = b[3];
    if (nVob > IFO_MAX_STI) {
        AppLog("%s() Failed: S_VOB_STI number exceeds the max value  %d \n", __func__, nVob);
        return IFO_FAILED;
    }
    if (nAa > IFO_MAX_STI) {
        AppLog("%s() Failed: S_AA_STI number exceeds the max value  %d \n", __func__, nAa);
        return IFO_FAILED;
    }
    if (u32 rc = ifoReadInto(b, kSVobStiSize * nVob, at + 8)) return rc;
    gIfoState.sVobStiNs = nVob;
    gIfoState.sAaStiNs = nAa;
    ByteReader r(b);
    for (u32 i = 0; i < nVob; ++i) {
        IFO_SVOB_STI& s = gsIfoHandle.asSVobSti[i];
        s.ulAttr = Repack(r.be32(), 32, kSVobStiFields);
        s.usField = r.be16();
        const auto colors = r.bytes(sizeof s.aucColor);
        if (!colors.empty()) std::memcpy(s.aucColor, colors.data(), sizeof s.aucColor);
    }
    const u64 pointers = at + 8 + u64{kSVobStiSize} * nVob;
    // This has to come before the audio part, whose position is worked out from the group pointers
    // loaded here.
    if (still) {
        if (u32 rc = ifoReadStillAvFileInfo(pointers)) {
            AppLog("%s(): ifoReadStillAvFileInfo() API Failed  %d \n", __func__, rc);
            return IFO_FAILED;
        }
    }
    // Stops before looking for the audio position, so a disc with neither stills nor audio loads
    // normally instead of failing for want of a group.
    if (nAa == 0 && !audio) return IFO_OK;
    u64 aaAt = 0;
    if (ifoAaStiPosition(at, aaAt)) return IFO_FAILED;
    if (nAa) {
        if (u32 rc = ifoReadAaSti(aaAt, nAa)) {
            AppLog("%s():ifoReadAaSti() API Failed  %d\n", __func__, rc);
            return IFO_FAILED;
        }
    }
    if (audio) {
        // The audio group pointers follow the 2-byte attribute entries; with none of those they
        // start at `aaAt` itself.
        if (u32 rc = ifoReadStillAaFileInfo(aaAt + 2u * nAa)) {
            AppLog("%s(): ifoReadStillAaFileInfo() API Failed  %d \n", __func__, rc);
            return IFO_FAILED;
        }
    }
    return IFO_OK;
}

// Loads one list of cell pointers together with a parallel array of one mark byte per cell. `list`
// is filled in at the end, so on failure the caller's list is untouched and both arrays are freed
// here.
u32 ReadCellList(const char* who, u64 at, u16 count, IfoCellList& list) {
    if (!ifoFits(at, count, 4)) {
        AppLog("%s(): cell search pointers past the file  %d \n", who, count);
        return IFO_FAILED;
    }
    u32* ptrs = ifoAlloc<u32>(count);
    u8* marks = ifoAlloc<u8>(count);
    // Either allocation may have failed alone, so both are released. An empty list needs neither
    // and is no error.
    if (count && (!ptrs || !marks)) {
        ifoFree(ptrs);
        ifoFree(marks);
        AppLog("%s(): OS_MemAlloc() API Failed ", who);
        return IFO_NO_MEMORY;
    }
    std::vector<u8> b;
    if (u32 rc = ifoReadInto(b, 4u * count, at)) {
        ifoFree(ptrs);
        ifoFree(marks);
        return rc;
    }
    ByteReader r(b);
    for (u16 i = 0; i < count; ++i) ptrs[i] = r.be32();
    list = {count, ptrs, marks};
    return IFO_OK;
}

// The header holds the program count in byte 1 and the cell count in bytes 2-3. Then come 142
// bytes for each program and one pointer for each cell of the whole recording.
u32 ifoReadOrgPgc() {
    const u64 at = VRM_IFO_VmgiAddr(IFO_VMGI_ORG_PGCI);
    std::vector<u8> b;
    if (u32 rc = ifoReadInto(b, 4, at)) return rc;
    ByteReader h(b);
    h.skip(1);
    const u8 n = h.be8();
    const u16 cells = h.be16();
    if (n > IFO_MAX_PGPL) {
        AppLog("%s() Failed: program number exceeds the max value  %d \n", __func__, n);
        return IFO_FAILED;
    }
    // 32 bits are enough: 99 programs of 65535 cells make 6487965, whereas a 16-bit sum could wrap
    // and slip under the header's count.
    u32 sum = 0;
    for (u32 p = 0; p < n; ++p) {
        if (u32 rc = ifoReadInto(b, kPgInfoSize, at + 4 + u64{kPgInfoSize} * p)) return rc;
        const u16 c = ByteReader(std::span<const u8>(b).subspan(2, 2)).be16();
        gIfoState.pgCellNs[p] = c;
        gsIfoHandle.asPgInfo[p].usCellNs = c;
        std::memcpy(gsIfoHandle.asPgInfo[p].aucThmPtr, &b[134], 6);
        sum += c;
    }
    // The cell lists and marks are sized from the header; programs that
    // claim more cells than it holds would walk past them.
    if (sum > cells) {
        AppLog("%s() Failed: program cells exceed the cell search pointers  %u \n", __func__, sum);
        return IFO_FAILED;
    }
    gsIfoHandle.ucPgNs = n;
    gIfoState.orgPgNs = n;
    gIfoState.orgCellNs = cells;
    if (u32 rc = ReadCellList("ifoReadOrgPgc", at + 4 + u64{kPgInfoSize} * n, cells, gIfoState.org))
        return rc;
    // The summaries come last, when the program counts and the cell list are all in place.
    if (u32 rc = ifoUpdatePgMetadata(VRM_SPM_GetParam(IFO_ERASED_PREF))) {
        AppLog("ifoReadOrgPgc(): ifoUpdatePgMetadata() API Failed  %d \n", rc);
        return IFO_FAILED;
    }
    return IFO_OK;
}

u32 ifoReadUdPgc() {
    const u64 at = VRM_IFO_VmgiAddr(IFO_VMGI_UD_PGCIT);
    // Without playlists the table may be absent, shown by address 0. Reading on would take the
    // start of the file for a playlist table.
    if (at == 0 && gsIfoHandle.ucPlNs == 0) return IFO_OK;
    std::vector<u8> b;
    if (u32 rc = ifoReadInto(b, 6, at)) return rc;
    ByteReader h(b);
    gIfoState.udByte0 = h.be8();
    const u8 n = h.be8();
    gIfoState.udWord = h.be32();
    // Both playlist tables must agree on the count. This also keeps n within 99, since
    // ifoReadPlSrpt has checked the other count.
    if (n != gsIfoHandle.ucPlNs) return IFO_FAILED;
    if (u32 rc = ifoReadInto(b, 4u * n, at + 6)) return rc;
    ByteReader r(b);
    for (u32 k = 0; k < n; ++k) gIfoState.udPgcPtr[k] = r.be32();
    gIfoState.udPgcNs = n;
    for (u32 k = 0; k < n; ++k) {
        // The stored pointers are relative to the start of this table, not to the file. Each leads
        // to a 4-byte header with the cell count in bytes 2-3, followed by the cell pointers.
        const u64 pgc = at + gIfoState.udPgcPtr[k];
        if (u32 rc = ifoReadInto(b, 4, pgc)) return rc;
        const u16 cells = ByteReader(std::span<const u8>(b).subspan(2, 2)).be16();
        // Lists loaded for earlier playlists stay in the state on failure; VRM_IFO_Init releases
        // them through ifoFreeAll.
        if (u32 rc = ReadCellList("ifoReadUdPgc", pgc + 4, cells, gIfoState.ud[k])) return rc;
    }
    if (u32 rc = ifoUpdatePlMetadata(VRM_SPM_GetParam(IFO_ERASED_PREF))) {
        AppLog("ifoReadUdPgc(): ifoUpdatePlMetadata() API Failed  %d \n", rc);
        return IFO_FAILED;
    }
    return IFO_OK;
}

// Tries both files even if the first close fails, and clears each flag beforehand so that no
// handle is closed twice.
u32 CloseFiles() {
    u32 result = IFO_OK;
    for (int i = 0; i < 2; ++i) {
        if (!gIfoState.open[i]) continue;
        gIfoState.open[i] = false;
        if (OS_FileClose(gIfoState.file[i]) != OS_OK) {
            AppLog("VRM_IFO_Deinit(): OS_FileClose() API Failed  %d \n", i);
            result = 1;
        }
    }
    return result;
}

struct Step {
    u32 (*read)();
    const char* line;
};
// The order matters: the first step supplies the table addresses, the playlist search table must
// come before ifoReadUdPgc compares counts with it, and the first step that fails ends the load.
constexpr std::array kSteps{
    Step{ifoReadVmgi, "VRM_IFO_Init(): ifoReadVmgi() API Failed  %d \n"},
    Step{ifoReadPlSrpt, "VRM_IFO_Init(): ifoReadPlSrpt() API Failed  %d \n"},
    Step{ifoReadMVobSti, "VRM_IFO_Init(): ifoReadMVobSti() API Failed  %d \n"},
    Step{ifoReadSVobSti, "VRM_IFO_Init(): ifoReadSVobSti() API Failed  %d \n"},
    Step{ifoReadOrgPgc, "VRM_IFO_Init(): ifoReadOrgPgc() API Failed  %d \n"},
    Step{ifoReadUdPgc, "VRM_IFO_Init(): ifoReadUdPgc() API Failed  %d \n"},
};

}  // namespace

// Frees the two arrays but not the record, which may be the caller's own.
void ifoFreeMVobiArrays(IFO_MVOBI* vob) {
    if (!vob) return;
    ifoFree(vob->psTimeEnt);
    ifoFree(vob->psVobuEnt);
}

// Inner arrays go before the record that points to them. It also serves a load that stopped
// halfway, hence the null checks before a record is looked into.
void ifoFreeAll() {
    if (gsIfoHandle.psMVobi) ifoFreeMVobiArrays(gsIfoHandle.psMVobi);
    ifoFree(gsIfoHandle.psMVobi);
    if (gsIfoHandle.psSVogGi) ifoFree(gsIfoHandle.psSVogGi->psEnt);
    ifoFree(gsIfoHandle.psSVogGi);
    if (gsIfoHandle.psSAagGi) ifoFree(gsIfoHandle.psSAagGi->psEnt);
    ifoFree(gsIfoHandle.psSAagGi);
    if (gsIfoHandle.psCellInfo) ifoFreeEntryPoints(gsIfoHandle.psCellInfo);
    ifoFree(gsIfoHandle.psCellInfo);
    ifoFree(gIfoState.org.ptrs);
    ifoFree(gIfoState.org.marks);
    for (IfoCellList& l : gIfoState.ud) {
        ifoFree(l.ptrs);
        ifoFree(l.marks);
    }
    ifoFree(gIfoState.mVobiPtr);
    ifoFree(gIfoState.sVogiPtr);
    ifoFree(gIfoState.sAagiPtr);
}

extern "C" u32 VRM_IFO_Init(void) {
    // A second load without an unload in between would lose what the first
    // one holds.
    if (gIfoState.loaded) (void)VRM_IFO_Deinit();
    // Both structures start from zero, so after a failure at any step ifoFreeAll finds null where
    // nothing was loaded yet.
    std::memset(&gsIfoHandle, 0, sizeof gsIfoHandle);
    gIfoState = IfoReaderState{};
    const char* paths[2] = {kIfoPath, kBupPath};
    for (int i = 0; i < 2; ++i) {
        // One readable copy is enough. The size kept is the larger of the two, because either file
        // may serve a read.
        gIfoState.open[i] = OS_FileOpen(paths[i], &gIfoState.file[i]) == OS_OK;
        u64 size = 0;
        if (gIfoState.open[i] && OS_FileSize(paths[i], &size) == OS_OK && size > gIfoState.size)
            gIfoState.size = size;
    }
    if (!gIfoState.open[0] && !gIfoState.open[1]) {
        AppLog("VRM_IFO_Init(): OS_FileOpen() API Failed  %d \n", -1);
        return 1;
    }
    for (const Step& s : kSteps) {
        if (u32 rc = s.read()) {
            AppLog(s.line, rc);
            // What the failed load read or opened goes at once: nobody
            // unloads a load that never completed.
            ifoFreeAll();
            (void)CloseFiles();
            std::memset(&gsIfoHandle, 0, sizeof gsIfoHandle);
            gIfoState = IfoReaderState{};
            return IFO_FAILED;
        }
    }
    // Set last: until then VRM_IFO_Deinit does nothing, which is why a failed load has to clean up
    // in the loop above.
    gIfoState.loaded = 1;
    return IFO_OK;
}

extern "C" u32 VRM_IFO_Deinit(void) {
    if (!gIfoState.loaded) return IFO_OK;
    ifoFreeAll();
    // A close failure is reported only after the memory is released, and the state counts as
    // unloaded either way, so a repeated call returns success.
    const u32 closed = CloseFiles();
    gIfoState.loaded = 0;
    return closed;
}
