/*
 * Serves sector reads for a Disc that a builder has filled in. A read maps the LBA to its Extent,
 * then takes the bytes from that extent's source or makes them up. readForm2 goes through readRaw,
 * while readUser copies whole runs of stored 2048-byte sectors directly and falls back to readRaw
 * for sectors kept in a raw form. The reads are const and keep no position between calls, so
 * extents, sources and sectors must be complete before the first one.
 */
#include "disc.h"
#include "os/os.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "drive/loader.h"
#include "sys/sys.h"

namespace drive {

void DriveLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    SysLogv("drive", format, args);
    va_end(args);
}

// The disc owns the descriptors in sources; entries with fd -1 have nothing to close.
Disc::~Disc() {
    for (Source& s : sources) {
        if (s.fd >= 0) ::close(s.fd);
    }
}

// Binary search for the last extent that begins at or before lba, which relies on extents being
// ascending. With extents 0..99 and 200..249, LBA 150 lands on the first one, but 150 - 0 is not
// below its count of 100, so the result is null.
const Extent* Disc::extentOf(u32 lba) const {
    auto it = std::upper_bound(extents.begin(), extents.end(), lba,
                               [](u32 v, const Extent& e) { return v < e.first; });
    if (it == extents.begin()) return nullptr;
    --it;
    return lba - it->first < it->count ? &*it : nullptr;
}

// The pregap counts as part of its track. LBAs in the gap between two sessions belong to no track
// and give null.
const CdTrack* Disc::trackOf(u32 lba) const {
    for (const CdTrack& t : tracks) {
        if (lba >= t.pregapStart && lba < t.end) return &t;
    }
    return nullptr;
}

void Disc::addDataTrackLayout() {
    CdTrack t;
    t.toc = {1, kCdControlData, 0};
    t.pregapStart = 0;
    t.end = sectors;
    t.mode = 1;
    tracks = {t};
    sessions = {{1, sectors, kCdDiscTypeCdda}};
}

// Bytes past the end of a source (a tree file shorter than its extent) read as
// zeros; a failing read of bytes that exist is a read error.
int Disc::readSource(const Extent& e, u64 at, u8* out, size_t bytes) const {
    if (e.source < 0 || static_cast<size_t>(e.source) >= sources.size()) {
        std::memset(out, 0, bytes);
        return LOADER_SUCCESS;
    }
    const Source& src = sources[static_cast<size_t>(e.source)];
    size_t present = 0;
    // A 3000-byte tree file read for 4096 bytes from offset 0 has 3000 present; the other 1096 are
    // zeroed before the file is touched.
    if (at < e.sourceBytes) present = static_cast<size_t>(std::min<u64>(bytes, e.sourceBytes - at));
    if (present < bytes) std::memset(out + present, 0, bytes - present);
    if (present == 0) return LOADER_SUCCESS;
    int fd = src.fd;
    const bool own = fd < 0;
    if (own) fd = OS_OpenHostFile(src.path.c_str(), 0);  // the file may have been swapped for a FIFO
    if (fd < 0) return LOADER_READ_ERROR;
    size_t done = 0;
    while (done < present) {
        // pread takes its own offset, so threads sharing one open descriptor do not move each
        // other's position.
        const ssize_t n = ::pread(fd, out + done, present - done, static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    if (own) ::close(fd);
    // A source that shrank since insertion reads as zeros past its new end,
    // like the sectors the layout left empty.
    if (done < present) std::memset(out + done, 0, present - done);
    return done == present || own ? LOADER_SUCCESS : LOADER_READ_ERROR;
}

int Disc::readRaw(u32 lba, u8* out) const {
    const Extent* e = extentOf(lba);
    if (!e) return LOADER_INVALID_PARAMETER;
    const u64 index = lba - e->first;
    switch (e->kind) {
        case SectorKind::Unreadable:
            return LOADER_READ_ERROR;
        case SectorKind::Zero:
            std::memset(out, 0, kCdRawSectorBytes);
            // A mode 0 gap stays all zeros, which is silence; a data gap needs a header so that
            // its mode byte can be read at offset 15.
            if (e->mode != 0) RawSectorHeader(lba, e->mode, out);
            return LOADER_SUCCESS;
        case SectorKind::Cooked2048:
            std::memset(out, 0, kCdRawSectorBytes);
            RawSectorHeader(lba, e->mode == 0 ? 1 : e->mode, out);
            return readSource(*e, e->offset + index * kSectorBytes, out + 16, kSectorBytes);
        case SectorKind::Audio2352:
        case SectorKind::Raw2352:
            return readSource(*e, e->offset + index * kCdRawSectorBytes, out, kCdRawSectorBytes);
        case SectorKind::Mode2_2336:
            RawSectorHeader(lba, 2, out);
            return readSource(*e, e->offset + index * 2336, out + 16, 2336);
    }
    return LOADER_FAILURE;
}

namespace {

// Where a raw data sector keeps its 2048 bytes of user data; 0 when it has none.
size_t UserDataOffset(const u8* raw) {
    // Byte 15 is the mode, after 12 sync and 3 address bytes. Mode 2 adds an 8-byte sub-header,
    // hence 24, and bit 0x20 of its third byte marks Form 2.
    if (raw[15] == 1) return 16;
    if (raw[15] == 2 && !(raw[18] & 0x20)) return 24;
    return 0;
}

}  // namespace

int Disc::readUser(u32 lba, u32 count, u8* out) const {
    if (count == 0) return LOADER_SUCCESS;
    // Compared by subtraction, so that a large lba + count cannot wrap around and pass.
    if (lba >= sectors || count > sectors - lba) return LOADER_INVALID_PARAMETER;
    u8 raw[kCdRawSectorBytes];
    u32 done = 0;
    while (done < count) {
        const u32 at = lba + done;
        const Extent* e = extentOf(at);
        if (!e) return LOADER_INVALID_PARAMETER;
        // The run stops at the extent's end, since the next extent can have another kind or
        // source.
        const u32 run = std::min(count - done, e->first + e->count - at);
        u8* dst = out + static_cast<size_t>(done) * kSectorBytes;
        if (e->kind == SectorKind::Cooked2048 || (e->kind == SectorKind::Zero && e->mode != 0)) {
            // One read for the whole run: the path that streaming takes.
            const u64 from = e->offset + static_cast<u64>(at - e->first) * kSectorBytes;
            const int r = e->kind == SectorKind::Zero
                              ? (std::memset(dst, 0, static_cast<size_t>(run) * kSectorBytes), LOADER_SUCCESS)
                              : readSource(*e, from, dst, static_cast<size_t>(run) * kSectorBytes);
            if (r != LOADER_SUCCESS) return r;
            done += run;
            continue;
        }
        if (e->kind == SectorKind::Audio2352 || e->kind == SectorKind::Zero ||
            e->kind == SectorKind::Unreadable)
            return LOADER_READ_ERROR;
        for (u32 i = 0; i < run; ++i) {
            const int r = readRaw(at + i, raw);
            if (r != LOADER_SUCCESS) return r;
            const size_t offset = UserDataOffset(raw);
            if (offset == 0) return LOADER_READ_ERROR;
            std::memcpy(dst + static_cast<size_t>(i) * kSectorBytes, raw + offset, kSectorBytes);
        }
        done += run;
    }
    return LOADER_SUCCESS;
}

int Disc::readForm2(u32 lba, u8* out) const {
    u8 raw[kCdRawSectorBytes];
    const int r = readRaw(lba, raw);
    if (r != LOADER_SUCCESS) return r;
    if (raw[15] != 2 || !(raw[18] & 0x20)) return LOADER_READ_ERROR;
    std::memcpy(out, raw + 24, kForm2Bytes);
    return LOADER_SUCCESS;
}

}  // namespace drive
