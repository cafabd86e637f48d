// The title set's tables behind its management table: chapters, title PGC
// search pointers, time-map headers, cell addresses and VOBU addresses.
#include <algorithm>
#include <cstring>

#include "core/dvd/ifo/dvd_ifo_window.h"
#include "core/dvd/ifo/dvd_pgci_ut.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "os/os.h"
#include "util/log.h"

PTT_SRPTI ptt_srpti;
u32 ttu_srp[kMaxTitles];
u16 ttu_srp_num[kMaxTitles];
PTT_SRP* ptt_srp[kMaxTitles];
PTT_SRP ptt_srp_buf[kPttBufBytes / 4];
PGCIT_I vts_pgciti;
PGCI_SRP* vts_pgci_srp;
PGCI_UTI vtsm_pgci_uti;
LU_SRP vtsm_lu_srp[kMaxLangUnits];
LUI vtsm_lui[kMaxLangUnits];
PGCI_SRP* vtsm_pgci_srp[kMaxLangUnits];
TMAPTI vts_tmapti;
u32 vts_tmap_srp[kMaxTmaps];
TMAP vts_tmap[kMaxTmaps];
C_ADTI vts_c_adti;
CELL_ADR vts_cpi[kMaxCellAddresses];
u32 vts_vobu_admap_ea;
u32 vts_vobu_sa[kMaxVobuAddresses];
i32 vts_vobu_ad_size = -1;

namespace {

constexpr u32 kPttEntryBytes = 4;
constexpr u32 kPttEntries = kPttBufBytes / kPttEntryBytes;  // 3,000 slots, 2,999 used

u16 clamp_count(const char* reader, const char* what, u16 count, u32 limit) {
    if (count <= limit) return count;
    AppLog("%s: %s=%u, clamping to %u", reader, what, count, limit);
    return static_cast<u16>(limit);
}

}  // namespace

int Parse_VTS_PTT_SRPT(u32) {
    u16 titles = 0;
    if (!TableHeader(titles, ptt_srpti.last_byte)) return 1;
    const u16 disc_titles = titles;
    const u64 list_end = 8 + 4 * static_cast<u64>(titles);
    if (titles == 0 || list_end > IfoTableBytes()) {
        AppLog("Parse_VTS_PTT_SRPT: %u titles do not fit the table", titles);
        return 1;
    }
    titles = clamp_count("Parse_VTS_PTT_SRPT", "number_of_titles", titles, kMaxTitles);
    ptt_srpti.number_of_titles = titles;
    std::memset(ptt_srp, 0, sizeof ptt_srp);
    std::memset(ttu_srp_num, 0, sizeof ttu_srp_num);
    for (u32 i = 0; i < titles; ++i) {
        if (!TableU32(ttu_srp[i], 8 + 4 * i)) return 1;
        // A title's chapters follow the list and the previous title's.
        if (ttu_srp[i] < list_end || ttu_srp[i] >= IfoTableBytes() || (i > 0 && ttu_srp[i] < ttu_srp[i - 1])) {
            AppLog("Parse_VTS_PTT_SRPT: title %u's chapters outside the table", i + 1);
            return 1;
        }
    }
    for (u32 i = 0; i < titles; ++i) {
        // A title's chapters run to the next title's start (read from the disc
        // also past the 99 kept), the last title's to the table's end; starts
        // out of order give no chapters.
        u32 end = 0;
        if (i + 1 == disc_titles)
            end = ptt_srpti.last_byte + 1;
        else if (i + 1 < titles)
            end = ttu_srp[i + 1];
        else if (!TableU32(end, 8 + 4 * (i + 1)))
            return 1;
        ttu_srp_num[i] =
            end > ttu_srp[i] ? static_cast<u16>(std::min<u32>((end - ttu_srp[i]) / 4, 0xFFFF)) : 0;
    }
    u32 next = 0;
    for (u32 i = 0; i < titles; ++i) {
        u64 at = ttu_srp[i];
        for (u32 c = 0; c < ttu_srp_num[i]; ++c, at += kPttEntryBytes) {
            if (next + 1 >= kPttEntries) {
                // The buffer is full: the title keeps the chapters stored, so
                // no chapter lookup reaches past them.
                AppLog("Parse_VTS_PTT_SRPT: chapter buffer full, title %u keeps %u of %u chapters", i + 1, c,
                       ttu_srp_num[i]);
                ttu_srp_num[i] = static_cast<u16>(c);
                break;
            }
            ByteReader in = TableSpan(at, kPttEntryBytes);
            const u16 pgcn = in.be16();
            in.skip(1);
            const u8 pgn = in.be8();
            if (!in.ok()) {
                AppLog("Parse_VTS_PTT_SRPT: chapters of title %u outside the table", i + 1);
                return 1;
            }
            ptt_srp_buf[next] = {pgcn, pgn};
            if (c == 0) ptt_srp[i] = &ptt_srp_buf[next];
            ++next;
        }
        if (!ptt_srp[i]) ttu_srp_num[i] = 0;
    }
    return 0;
}

int Parse_VTS_PGCIT(u32) {
    if (vts_pgci_srp) {
        AppLog("%s(), %u:  PGCI SRP table already allocated!\n", "Parse_VTS_PGCIT", __LINE__);
        return 1;
    }
    u16 count = 0;
    if (!TableHeader(count, vts_pgciti.last_byte)) return 1;
    if (count == 0 || 8 + 8 * static_cast<u64>(count) > IfoTableBytes()) {
        AppLog("%s(), %u:  %u PGCs do not fit the table\n", "Parse_VTS_PGCIT", __LINE__, count);
        return 1;
    }
    vts_pgciti.number_of_pgcs = count;
    if (count == 0) return 0;
    vts_pgci_srp = static_cast<PGCI_SRP*>(OS_MemAlloc(count * 8u));
    if (!vts_pgci_srp) {
        AppLog("%s(), %u:  Failed to allocate memory\n", "Parse_VTS_PGCIT", __LINE__);
        return 1;
    }
    for (u32 i = 0; i < count; ++i) {
        ByteReader in = TableSpan(8 + 8 * i, 8);
        TakeBytes(in, vts_pgci_srp[i].category);
        vts_pgci_srp[i].start_byte = in.be32();
        if (!in.ok()) return 1;
        if (vts_pgci_srp[i].start_byte < 8 + 8u * count ||
            !PgcFitsTable("Parse_VTS_PGCIT", vts_pgci_srp[i].start_byte, IfoTableBytes()))
            return 1;
    }
    return 0;
}

int Parse_VTS_TMAPT(u32) {
    u16 count = 0;
    if (!TableHeader(count, vts_tmapti.last_byte)) return 1;
    const u64 list_end = 8 + 4 * static_cast<u64>(count);
    if (list_end > IfoTableBytes()) {
        AppLog("Parse_VTS_TMAPT: %u time maps do not fit the table", count);
        return 1;
    }
    count = clamp_count("Parse_VTS_TMAPT", "number_of_tmaps", count, kMaxTmaps);
    vts_tmapti.number_of_tmaps = count;
    for (u32 i = 0; i < count; ++i)
        if (!TableU32(vts_tmap_srp[i], 8 + 4 * i)) return 1;
    for (u32 i = 0; i < count; ++i) {
        const u64 at = vts_tmap_srp[i];
        // The entries stay on the disc until a time search reads one: they
        // must lie inside the table as well.
        bool read = false;
        if (at >= list_end) {
            ByteReader in = TableSpan(at, 4);
            const u8 unit = in.be8();
            in.skip(1);
            const u16 entries = in.be16();
            read = in.ok();
            if (read) vts_tmap[i] = {unit, entries};
        }
        if (!read || at + 4 + 4 * static_cast<u64>(vts_tmap[i].number_of_entries) > IfoTableBytes()) {
            AppLog("Parse_VTS_TMAPT: time map %u outside the table", i + 1);
            return 1;
        }
    }
    return 0;
}

int Parse_VTS_C_ADT(u32) {
    if (!TableHeader(vts_c_adti.number_of_vob_ids, vts_c_adti.last_byte)) return 1;
    u32 n = 0;
    for (u64 at = 8; at + 12 <= static_cast<u64>(vts_c_adti.last_byte) + 1 && n < kMaxCellAddresses;
         at += 12, ++n) {
        CELL_ADR& c = vts_cpi[n];
        ByteReader in = TableSpan(at, 12);
        const u16 vob_id = in.be16();
        const u8 cell_id = in.be8();
        in.skip(1);
        const u32 first = in.be32();
        const u32 last = in.be32();
        if (!in.ok()) return 1;
        c = {vob_id, cell_id, first, last};
        if (c.vob_id == 0 || c.cell_id == 0 || c.first_sector > c.last_sector) {
            AppLog("Parse_VTS_C_ADT: cell address %u names no cell", n + 1);
            return 1;
        }
    }
    // Entries past this title set's cells are cleared, so none of the title
    // set loaded before stays readable.
    std::memset(vts_cpi + n, 0, sizeof(CELL_ADR) * (kMaxCellAddresses - n));
    return 0;
}

int Parse_VTS_VOBU_ADMAP(u32) {
    vts_vobu_ad_size = -1;
    if (!TableU32(vts_vobu_admap_ea, 0)) return 1;
    i32 last = -1;
    for (u64 at = 4;
         at + 4 <= static_cast<u64>(vts_vobu_admap_ea) + 1 && last + 1 < static_cast<i32>(kMaxVobuAddresses);
         at += 4) {
        if (!TableU32(vts_vobu_sa[last + 1], at)) return 1;
        // The VOBUs follow each other on the disc.
        if (last >= 0 && vts_vobu_sa[last + 1] <= vts_vobu_sa[last]) {
            AppLog("Parse_VTS_VOBU_ADMAP: VOBU %d starts before the one ahead of it", last + 2);
            return 1;
        }
        ++last;
    }
    vts_vobu_ad_size = last;
    return 0;
}
