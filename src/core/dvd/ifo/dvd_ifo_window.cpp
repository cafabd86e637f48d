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
    ByteReader in(std::span<const u8>(sbuf, kWindowBytes));
    in.seek(at);
    const std::span<const u8> field = in.bytes(length);
    if (!in.ok()) return -1;
    auto* out = static_cast<u8*>(destination);
    if (order == 1)
        std::memcpy(out, field.data(), length);
    else
        std::reverse_copy(field.begin(), field.end(), out);
    return static_cast<int>(at);
}

int GetTable(TABLE_DESCRIPTOR* descriptor, u32 end_offset) {
    if (!descriptor) return 1;
    cBfd = *descriptor;
    if (!IfoReadWindow(cBfd.offset, 1)) {
        (void)abort_startup();
        return 1;
    }
    ByteReader in(std::span<const u8>(lbuf, kDvdSectorBytes));
    in.seek(end_offset & 0xFF);
    const u32 last_byte = in.be32();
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

bool TableBytes(void* destination, u64 at, u32 length) {
    if (at + length > static_cast<u64>(cBfd.size) * kDvdSectorBytes || at + length > table_end)
        return false;  // beyond the table
    const u64 window_start = static_cast<u64>(cBfd.offset) * kDvdSectorBytes;
    if (at < window_start) {
        // Behind the window: start the window at the field's sector.
        const u64 offset = at / kDvdSectorBytes;
        if (!IfoReadWindow(static_cast<u32>(offset), window_sectors_for(static_cast<u32>(offset)))) {
            AppLog("store: LoaderSectorRead FAILED");
            return false;
        }
        return store(destination, static_cast<u32>(at - offset * kDvdSectorBytes), length, 1) >= 0;
    }
    const u64 position = at - window_start;
    if (position > 0xFFFFFFFFu - kWindowBytes) return false;
    return store(destination, static_cast<u32>(position), length, 1) >= 0;
}

bool TableU8(u8& out, u64 at) { return TableBytes(&out, at, 1); }

bool TableU16(u16& out, u64 at) {
    u8 b[2];
    if (!TableBytes(b, at, 2)) return false;
    out = ByteReader(b).be16();
    return true;
}

bool TableU32(u32& out, u64 at) {
    u8 b[4];
    if (!TableBytes(b, at, 4)) return false;
    out = ByteReader(b).be32();
    return true;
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
