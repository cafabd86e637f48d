// The IFO readers' view of the table window: fields addressed by their byte
// position from the start of the table that cBfd describes, wherever the
// window lies, so that a table longer than the window is read whole.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "core/dvd/ifo/dvd_vtsi.h"
#include "util/byte_reader.h"
#include "util/types.h"

constexpr std::size_t kWindowBytes = kWindowSectors * 2048;

// Reads `sectors` sectors of the table into the window, starting `offset`
// sectors into it, and records the offset in cBfd. False when the read fails.
bool IfoReadWindow(u32 offset, u32 sectors);
// Reads the one sector at `lba` into the window as a table of one sector.
bool IfoReadSector(u32 lba);
// The same for a sector the window already holds.
void IfoTakeSector(u32 lba);

// A reader over the `length` bytes `at` bytes from the table's start (a
// record, or a run of fields read together), moving the window forward or
// back so that they lie whole inside it; numbers are read from it big-endian
// as on the disc. A failed reader when a read fails or the bytes end beyond
// the table's last byte or its size in sectors. Its bytes are the window's:
// they hold until the next read of the table moves the window.
ByteReader TableSpan(u64 at, u32 length);
// One u32 of the table read through TableSpan, `out` untouched on a failure.
bool TableU32(u32& out, u64 at);
// The header most tables begin with: a u16 count and, after two bytes of
// nobody's, the u32 last byte; both written only when both are read.
bool TableHeader(u16& count, u32& last_byte, u64 at = 0);
// The next out.size() bytes of a record as they lie on the disc; zeros, and
// the reader failed, when they are not there.
inline void TakeBytes(ByteReader& in, std::span<u8> out) {
    const std::span<const u8> from = in.bytes(out.size());
    std::fill(out.begin(), out.end(), u8{0});
    std::copy(from.begin(), from.end(), out.begin());
}
// What both management tables (VMGI_MAT and VTSI_MAT) begin with, from a
// reader at their first byte: the identifier, the last sector of the set and
// of its information file, the version and the category bytes.
inline void ReadMatHead(ByteReader& in, std::span<u8, 12> identifier, u32& last_sector, u32& info_last_sector,
                        u16& version, std::span<u8, 4> category) {
    TakeBytes(in, identifier);
    in.seek(0x0C);
    last_sector = in.be32();
    in.seek(0x1C);
    info_last_sector = in.be32();
    version = in.be16();
    TakeBytes(in, category);
}

// The sectors of the information file being loaded, from its management
// table (and the directory's length when known): no table may reach past
// them. 0 lifts the bound.
void IfoSetFileSectors(u32 sectors);
// The file's sectors from its management table's last sector, checked
// against the directory's length (0 when not known): 0 when the table claims
// more sectors than the directory lists, or its last sector is past 32 bits.
u32 IfoFileSectorsFrom(u32 last_sector, u32 directory_length);
// A management table's own address of a table: 0 (absent) is taken only when
// `optional`; otherwise it lies inside the file after sector 0.
bool IfoTableSectorFits(u32 sector, bool optional);
u32 IfoFileSectors();

// Points cBfd at the table `sector` sectors after `ifo_lba` and loads its start
// (GetTable). False when a read fails, or when the table does not lie whole
// inside the file (a table never shares the management table's sector 0).
// The fields read afterwards must end within the table's last byte.
bool IfoOpenTable(u32 ifo_lba, u32 sector, u32 end_offset);
// The table's bytes as its own header counts them (last byte + 1).
u64 IfoTableBytes();
