#include "core/dvd/ifo/dvd_pgci_ut.h"

#include <cstring>

#include "core/dvd/ifo/dvd_ifo_window.h"
#include "os/os.h"
#include "util/log.h"

namespace {

constexpr u32 kSearchPointerBytes = 8;

bool unit_fits(u64 start, u64 pgcs) {
    return start + kSearchPointerBytes + pgcs * kSearchPointerBytes <= static_cast<u64>(cBfd.size) * 2048;
}

}  // namespace

int ParsePgciUnitTable(const PgciUnitTable& t) {
    u16 on_disc = 0;
    if (!TableU16(on_disc, 0) || !TableU32(t.header.last_byte, 4)) return 1;
    u16 kept = on_disc;
    if (on_disc > kMaxLangUnits) {
        AppLog("%s: %s=%d, clamping to MAX_NUM_LANG!!!!\n", t.reader, t.count_name, on_disc);
        kept = kMaxLangUnits;
    }
    t.header.number_of_lang_units = kept;
    for (u32 i = 0; i < kept; ++i) {
        LU_SRP& lu = t.units[i];
        const u64 at = 8 + kSearchPointerBytes * i;
        if (!TableBytes(lu.lang_code, at, 2) || !TableU8(lu.menu_existence, at + 3) ||
            !TableU32(lu.start_byte, at + 4))
            return 1;
        // The start kept is the one read from, so the PGCs are found where
        // their unit's header was.
        if (i == 0 && t.first_unit_after_pointers) lu.start_byte = kSearchPointerBytes * (on_disc + 1u);
        const u64 start = lu.start_byte;
        LUI& lui = t.unit_headers[i];
        if (!TableU16(lui.number_of_pgcs, start) || !TableU32(lui.last_byte, start + 4)) {
            AppLog("%s(), %u:  language unit %u outside the table\n", t.reader, __LINE__, i + 1);
            return 1;
        }
        if (t.pointers[i]) {
            AppLog("%s(), %u:  PGCI SRP table already allocated!\n", t.reader, __LINE__);
            return 1;
        }
        if (lui.number_of_pgcs == 0) continue;
        if (!unit_fits(start, lui.number_of_pgcs)) {
            AppLog("%s(), %u:  language unit %u outside the table\n", t.reader, __LINE__, i + 1);
            return 1;
        }
        auto* srp = static_cast<PGCI_SRP*>(OS_MemAlloc(lui.number_of_pgcs * kSearchPointerBytes));
        if (!srp) {
            AppLog("%s(), %u:  Failed to allocate memory\n", t.reader, __LINE__);
            return 1;
        }
        t.pointers[i] = srp;
        for (u32 n = 0; n < lui.number_of_pgcs; ++n) {
            const u64 p = start + kSearchPointerBytes * (n + 1);
            if (!TableBytes(srp[n].category, p, 4) || !TableU32(srp[n].start_byte, p + 4)) return 1;
        }
    }
    return 0;
}

void ReleasePgciUnitTable(const PgciUnitTable& t) {
    for (u32 i = 0; i < kMaxLangUnits; ++i) {
        if (t.pointers[i]) OS_MemFree(t.pointers[i]);
        t.pointers[i] = nullptr;
    }
    t.header = {};
    std::memset(t.units, 0, sizeof(LU_SRP) * kMaxLangUnits);
    std::memset(t.unit_headers, 0, sizeof(LUI) * kMaxLangUnits);
}
