// The table window over the shared sector buffer: store, GetTable and the
// table-relative field readers the IFO loaders use.
#include "core/dvd/ifo/dvd_ifo_window.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "core/dvd/ifo/dvd_pgci_window.h"
#include "core/dvd/ifo/dvd_sector_buffer.h"
#include "core/dvd/readdir/readdir.h"
#include "drive/loader.h"
#include "util/byte_reader.h"
#include "util/log.h"

TABLE_DESCRIPTOR cBfd;
const char dvdvideo_vmg[12] = {'D', 'V', 'D', 'V', 'I', 'D', 'E', 'O', '-', 'V', 'M', 'G'};

static_assert(kWindowBytes <= kLbufBytes);

namespace {

u32 file_sectors = 0;  // 0: no bound
// One past the table's last byte as its header gives it (or its sectors' end
// before a header is read); fields past it belong to no table.
u64 table_end = kDvdSectorBytes;

// Whole sectors the window holds now: the table's size from the window's
// offset, at least one, at most 30.
u32 window_sectors_for(u32 offset) {
    if (cBfd.size <= offset) return kWindowSectors;  // a remainder of 0 or less counts as 30
    return std::min(cBfd.size - offset, kWindowSectors);
}

int read_into_window(u32 lba, u32 sectors) {
    forget_pgci_window();
    sbuf = lbuf;
    return LoaderSectorRead(tLoader, lba, lbuf, sectors);
}

// The window's bytes of the field `length` bytes long `position` bytes after
// the window's start, the window moved on first when the field ends beyond it.
// The field's position in the window that holds it, or what store answers
// for a failed read or a field outside the window.
int window_field(u32 position, u32 length, std::span<const u8>& field) {
    u64 at = position;
    if (at + length > kWindowBytes) {
        // The window moves on to the sector that holds the field's first byte,
        // so the field lies whole in the new window.
        const u64 sectors_on = at / kDvdSectorBytes;
        const u64 offset = cBfd.offset + sectors_on;
        if (offset > 0xFFFFFFFFu - kWindowSectors) return -1;
        cBfd.offset = static_cast<u32>(offset);
        const int r = read_into_window(cBfd.start_lba + cBfd.offset, window_sectors_for(cBfd.offset));
        if (r != LOADER_SUCCESS) {
            AppLog("store: LoaderSectorRead FAILED");
            (void)abort_startup();
            return r < 0 ? r : -2;
        }
        at -= sectors_on * kDvdSectorBytes;
    }
    ByteReader in = ByteReader(std::span<const u8>(sbuf, kWindowBytes)).sub(at, length);
    field = in.bytes(length);
    return in.ok() ? static_cast<int>(at) : -1;
}

}  // namespace

u8 abort_startup() { return 255; }

bool IfoReadWindow(u32 offset, u32 sectors) {
    cBfd.offset = offset;
    return read_into_window(cBfd.start_lba + offset, std::clamp(sectors, 1u, kWindowSectors)) ==
           LOADER_SUCCESS;
}

bool IfoReadSector(u32 lba) {
    cBfd = {lba, 0, 1};
    table_end = kDvdSectorBytes;
    return read_into_window(lba, 1) == LOADER_SUCCESS;
}

void IfoTakeSector(u32 lba) {
    cBfd = {lba, 0, 1};
    table_end = kDvdSectorBytes;
    sbuf = lbuf;
}

int store(void* destination, u32 position, u32 length, u32 order) {
    if (!destination) {
        AppLog("store: NULL POINTER");
        return -1;
    }
    if (length == 0 || length > kWindowBytes - kDvdSectorBytes) {
        AppLog("store: Invalid length value");
        return -1;
    }
    if (order > 1) {
        AppLog("store: Invalid Endian value");
        return -1;
    }
    std::span<const u8> field;
    const int at = window_field(position, length, field);
    if (at < 0) return at;
    auto* out = static_cast<u8*>(destination);
    if (order == 1)
        std::memcpy(out, field.data(), length);
    else
        std::reverse_copy(field.begin(), field.end(), out);
    return at;
}

int GetTable(TABLE_DESCRIPTOR* descriptor, u32 end_offset) {
    if (!descriptor) return 1;
    cBfd = *descriptor;
    if (!IfoReadWindow(cBfd.offset, 1)) {
        (void)abort_startup();
        return 1;
    }
    const u32 last_byte =
        ByteReader(std::span<const u8>(lbuf, kDvdSectorBytes)).sub(end_offset & 0xFF, 4).be32();
    cBfd.size = last_byte / kDvdSectorBytes + ((last_byte & 0x7FF) ? 1 : 0);
    descriptor->size = cBfd.size;
    table_end = std::min<u64>(static_cast<u64>(last_byte) + 1, static_cast<u64>(cBfd.size) * kDvdSectorBytes);
    if (cBfd.size < 2 || cBfd.size <= cBfd.offset + 1) return 0;
    const u32 more = std::min(cBfd.size - cBfd.offset - 1, kWindowSectors - 1);
    if (LoaderSectorRead(tLoader, cBfd.start_lba + cBfd.offset + 1, lbuf + kDvdSectorBytes, more) !=
        LOADER_SUCCESS) {
        (void)abort_startup();
        return 1;
    }
    return 0;
}

ByteReader TableSpan(u64 at, u32 length) {
    const ByteReader none = ByteReader{}.sub(0, 1);  // reads nothing, fails at once
    if (length == 0 || length > kWindowBytes - kDvdSectorBytes) return none;
    if (at + length > static_cast<u64>(cBfd.size) * kDvdSectorBytes || at + length > table_end)
        return none;  // beyond the table
    const u64 window_start = static_cast<u64>(cBfd.offset) * kDvdSectorBytes;
    u64 position = 0;
    if (at >= window_start) {
        position = at - window_start;
    } else {
        // Behind the window: start the window at the field's sector.
        const u64 offset = at / kDvdSectorBytes;
        if (!IfoReadWindow(static_cast<u32>(offset), window_sectors_for(static_cast<u32>(offset)))) {
            AppLog("store: LoaderSectorRead FAILED");
            return none;
        }
        position = at - offset * kDvdSectorBytes;
    }
    if (position > 0xFFFFFFFFu - kWindowBytes) return none;
    std::span<const u8> field;
    if (window_field(static_cast<u32>(position), length, field) < 0) return none;
    return ByteReader(field);
}

bool TableHeader(u16& count, u32& last_byte, u64 at) {
    ByteReader in = TableSpan(at, 8);
    const u16 c = in.be16();
    in.skip(2);
    const u32 last = in.be32();
    if (!in.ok()) return false;
    count = c;
    last_byte = last;
    return true;
}

bool TableU32(u32& out, u64 at) {
    ByteReader in = TableSpan(at, 4);
    const u32 value = in.be32();
    if (in.ok()) out = value;
    return in.ok();
}

void IfoSetFileSectors(u32 sectors) { file_sectors = sectors; }
u32 IfoFileSectors() { return file_sectors; }
u64 IfoTableBytes() { return table_end; }

u32 IfoFileSectorsFrom(u32 last_sector, u32 directory_length) {
    if (last_sector == 0xFFFFFFFFu) return 0;
    const u32 sectors = last_sector + 1;
    const u64 listed = (static_cast<u64>(directory_length) + kDvdSectorBytes - 1) / kDvdSectorBytes;
    if (directory_length != 0 && sectors > listed) return 0;
    return sectors;
}

bool IfoTableSectorFits(u32 sector, bool optional) {
    if (sector == 0) return optional;
    return file_sectors == 0 || sector < file_sectors;
}

bool IfoOpenTable(u32 ifo_lba, u32 sector, u32 end_offset) {
    // Sector 0 holds the management table; a start past the file would read
    // whatever follows it on the disc as a table.
    if (sector == 0 || (file_sectors != 0 && sector >= file_sectors)) {
        AppLog("IfoOpenTable: a table at sector %u of a file of %u sectors", sector, file_sectors);
        return false;
    }
    if (static_cast<u64>(ifo_lba) + sector > 0xFFFFFFFFu) return false;
    TABLE_DESCRIPTOR d{ifo_lba + sector, 0, 1};
    if (GetTable(&d, end_offset) != 0) return false;
    if (cBfd.size == 0 || (file_sectors != 0 && static_cast<u64>(sector) + cBfd.size > file_sectors)) {
        AppLog("IfoOpenTable: the table at sector %u ends past the file of %u sectors", sector, file_sectors);
        return false;
    }
    return true;
}
