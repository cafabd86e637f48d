/*
 * Reads a menu PGCI unit table into the arrays a PgciUnitTable points to, and checks each PGC of
 * the units it keeps. The table header gives the units, each unit's header gives its PGCs, and
 * PgcFitsTable tests those against the end of their unit. A unit with PGCs gets one allocated
 * pointer array, which stays until ReleasePgciUnitTable frees it. Release has to run before the
 * same table is parsed again, and after a failed parse it frees the arrays of the units already
 * read.
 */
#include "core/dvd/ifo/dvd_pgci_ut.h"

#include <cstring>

#include "core/dvd/ifo/dvd_ifo_window.h"
#include "os/os.h"
#include "util/log.h"

namespace {

constexpr u32 kSearchPointerBytes = 8;
constexpr u64 kPgcGeneralBytes = 0xEC;
constexpr u64 kCellPlaybackBytes = 24;
constexpr u64 kCellPositionBytes = 4;
constexpr u64 kCommandBytes = 8;
constexpr u64 kCommandHeaderBytes = 8;

// A table of `bytes` at `offset` of a PGC of `length` bytes: absent (0) only
// when it holds nothing, else after the general part and inside the PGC.
bool part_fits(u16 offset, u64 bytes, u64 length) {
    // For two cells of playback data at offset 0xEC, 236 + 48 = 284, so the PGC must be at least
    // 284 bytes long.
    if (offset == 0) return bytes == 0;
    return offset >= kPgcGeneralBytes && offset + bytes <= length;
}

bool unit_fits(u64 start, u64 pgcs) {
    return start + kSearchPointerBytes + pgcs * kSearchPointerBytes <= static_cast<u64>(cBfd.size) * 2048;
}

}  // namespace

int ParsePgciUnitTable(const PgciUnitTable& t) {
    u16 on_disc = 0;
    if (!TableHeader(on_disc, t.header.last_byte)) return 1;
    if (on_disc == 0 || 8 + kSearchPointerBytes * static_cast<u64>(on_disc) > IfoTableBytes()) {
        AppLog("%s: %s=%u does not fit the table", t.reader, t.count_name, on_disc);
        return 1;
    }
    // The clamp limits what is stored, while on_disc still measures the pointer list: with 3 units
    // on the disc, the first unit can start no earlier than byte 8 * (3 + 1) = 32.
    u16 kept = on_disc;
    if (on_disc > kMaxLangUnits) {
        AppLog("%s: %s=%d, clamping to MAX_NUM_LANG!!!!\n", t.reader, t.count_name, on_disc);
        kept = kMaxLangUnits;
    }
    t.header.number_of_lang_units = kept;
    for (u32 i = 0; i < kept; ++i) {
        LU_SRP& lu = t.units[i];
        ByteReader pointer = TableSpan(8 + kSearchPointerBytes * i, kSearchPointerBytes);
        TakeBytes(pointer, lu.lang_code);
        pointer.skip(1);
        lu.menu_existence = pointer.be8();
        lu.start_byte = pointer.be32();
        if (!pointer.ok()) return 1;
        // The start kept is the one read from, so the PGCs are found where
        // their unit's header was.
        if (i == 0 && t.first_unit_after_pointers) lu.start_byte = kSearchPointerBytes * (on_disc + 1u);
        const u64 start = lu.start_byte;
        LUI& lui = t.unit_headers[i];
        if (!TableHeader(lui.number_of_pgcs, lui.last_byte, start)) {
            AppLog("%s(), %u:  language unit %u outside the table\n", t.reader, __LINE__, i + 1);
            return 1;
        }
        // A leftover array means the table was not released since its last parse; overwriting the
        // pointer would leak it.
        if (t.pointers[i]) {
            AppLog("%s(), %u:  PGCI SRP table already allocated!\n", t.reader, __LINE__);
            return 1;
        }
        // last_byte is inclusive and counted from the unit's start, so the end is one past it. The
        // 64-bit sum cannot wrap.
        const u64 unit_end = start + static_cast<u64>(lui.last_byte) + 1;
        if (start < 8 + kSearchPointerBytes * static_cast<u64>(on_disc) || unit_end > IfoTableBytes()) {
            AppLog("%s(), %u:  language unit %u outside the table\n", t.reader, __LINE__, i + 1);
            return 1;
        }
        // A unit without PGCs is valid and keeps a null pointer array.
        if (lui.number_of_pgcs == 0) continue;
        if (!unit_fits(start, lui.number_of_pgcs) ||
            kSearchPointerBytes * (lui.number_of_pgcs + 1u) > static_cast<u64>(lui.last_byte) + 1) {
            AppLog("%s(), %u:  language unit %u outside the table\n", t.reader, __LINE__, i + 1);
            return 1;
        }
        // Eight bytes are allocated per element, so PGCI_SRP must not grow beyond the size of its
        // pointer on the disc.
        auto* srp = static_cast<PGCI_SRP*>(OS_MemAlloc(lui.number_of_pgcs * kSearchPointerBytes));
        if (!srp) {
            AppLog("%s(), %u:  Failed to allocate memory\n", t.reader, __LINE__);
            return 1;
        }
        // Stored before it is filled, so that a failure in the loop below still leaves the array
        // where ReleasePgciUnitTable finds it.
        t.pointers[i] = srp;
        for (u32 n = 0; n < lui.number_of_pgcs; ++n) {
            ByteReader pgc = TableSpan(start + kSearchPointerBytes * (n + 1), kSearchPointerBytes);
            TakeBytes(pgc, srp[n].category);
            srp[n].start_byte = pgc.be32();
            if (!pgc.ok()) return 1;
            // The PGC's start is relative to its unit and may not fall in the unit's header or
            // pointers. PgcFitsTable takes positions from the table's start, hence the added
            // start.
            if (srp[n].start_byte < kSearchPointerBytes * (lui.number_of_pgcs + 1u) ||
                !PgcFitsTable(t.reader, start + srp[n].start_byte, unit_end))
                return 1;
        }
    }
    return 0;
}

bool PgcFitsTable(const char* reader, u64 start, u64 end) {
    const auto refuse = [&](const char* what) {
        AppLog("%s: the PGC at byte %llu: %s", reader, static_cast<unsigned long long>(start), what);
        return false;
    };
    // This test also guarantees that end - start below does not wrap and is at least 0xEC.
    if (start + kPgcGeneralBytes > end || end > IfoTableBytes()) return refuse("outside its table");
    const u64 length = end - start;
    ByteReader general = TableSpan(start, kPgcGeneralBytes);
    general.seek(2);
    u8 programs = general.be8();
    const u8 cells = general.be8();
    general.seek(0xE4);
    const u16 commands = general.be16();
    const u16 program_map = general.be16();
    const u16 playback = general.be16();
    const u16 positions = general.be16();
    if (!general.ok()) return refuse("general part unreadable");
    programs &= 0x7F;
    if (programs > cells) return refuse("more programs than cells");
    if (!part_fits(program_map, programs, length)) return refuse("program map outside the PGC");
    if (!part_fits(playback, kCellPlaybackBytes * cells, length)) return refuse("cell playback outside the PGC");
    if (!part_fits(positions, kCellPositionBytes * cells, length)) return refuse("cell positions outside the PGC");
    if (commands != 0) {
        if (!part_fits(commands, kCommandHeaderBytes, length)) return refuse("command table outside the PGC");
        ByteReader header = TableSpan(start + commands, kCommandHeaderBytes);
        const u16 pre = header.be16();
        const u16 post = header.be16();
        const u16 cell = header.be16();
        const u16 last = header.be16();
        if (!header.ok()) return refuse("command table outside the PGC");
        // Two pre commands and one post command need 8 + 8 * 3 = 32 bytes, so the inclusive last
        // byte must be 31 or more.
        const u64 listed = kCommandHeaderBytes + kCommandBytes * (static_cast<u64>(pre) + post + cell);
        if (listed > static_cast<u64>(last) + 1 || commands + static_cast<u64>(last) + 1 > length)
            return refuse("commands outside their table");
    }
    return true;
}

void ReleasePgciUnitTable(const PgciUnitTable& t) {
    // Walks all slots, not just the header's count, so arrays of a half-read table are freed too.
    // Pointers are nulled, so a second call frees nothing.
    for (u32 i = 0; i < kMaxLangUnits; ++i) {
        if (t.pointers[i]) OS_MemFree(t.pointers[i]);
        t.pointers[i] = nullptr;
    }
    t.header = {};
    std::memset(t.units, 0, sizeof(LU_SRP) * kMaxLangUnits);
    std::memset(t.unit_headers, 0, sizeof(LUI) * kMaxLangUnits);
}
