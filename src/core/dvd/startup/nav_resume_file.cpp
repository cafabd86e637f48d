// The resume file: one record per disc, replaced only by a complete write.
#include "core/dvd/startup/nav_resume_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/dvd/task/nav_task.h"
#include "sys/sys.h"
#include "util/byte_reader.h"
#include "util/log.h"

namespace {

constexpr char kLogPath[] = "src/core/dvd/nav_task";
constexpr char kResumeFolder[] = "/mnt/pstor/DVD/";

// Stores the low `bytes` bytes, least significant first, whatever the machine's byte order: 0x1234
// in two bytes becomes 34 12.
void PutLe(u8* at, u32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<u8>(value >> (8 * i));
}

// Makes `folder` and the folders above it that are missing, each private
// to the player. True when it is a directory afterwards.
bool MakeFolder(const char* folder) {
    char path[kResumePathBytes];
    const int n = std::snprintf(path, sizeof path, "%s", folder);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof path) return false;
    // Cuts the path at each slash in turn, making /mnt, then /mnt/pstor and so on. Starting at the
    // second character keeps the leading slash from yielding an empty path.
    for (char* p = path + 1; *p; ++p) {
        if (*p != '/') continue;
        *p = '\0';
        if (mkdir(path, 0700) != 0 && errno != EEXIST) return false;
        *p = '/';
    }
    if (mkdir(path, 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    // EEXIST is also returned when a plain file has the name, so stat decides.
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// write may take only part of the data or be interrupted by a signal; the loop goes on from where
// it stopped.
bool WriteAll(int fd, const u8* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Returns fewer than `size` bytes at the end of the file or on an error; the caller tells a
// complete record by the count.
std::size_t ReadAll(int fd, u8* bytes, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, bytes + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

}  // namespace

bool resume_file_name(const u8* disc_id, char* out, std::size_t size) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (!out || size == 0) return false;
    // Emptied before the other checks, so a refusal leaves no old name behind.
    out[0] = '\0';
    if (!disc_id || size < kResumeNameBytes) return false;
    bool named = false;
    for (std::size_t i = 0; i < kDiscIdBytes; ++i) {
        named = named || disc_id[i] != 0;
        out[2 * i] = kDigits[disc_id[i] >> 4];
        out[2 * i + 1] = kDigits[disc_id[i] & 0xF];
    }
    // The digits are already written by now; for an identifier of zeros the terminator goes to the
    // front and hides them.
    out[named ? 2 * kDiscIdBytes : 0] = '\0';
    return named;
}

void make_resume_paths() {
    // Cleared first, so that an early return cannot leave the previous disc's paths in force.
    rsm_file_path[0] = '\0';
    rsm_tmp_file_path[0] = '\0';
    char name[kResumeNameBytes];
    if (!resume_file_name(nav_disc_id, name, sizeof name)) {
        AppLog("%s, %d: the disc has no identifier. will not store play location\n", kLogPath, __LINE__);
        return;
    }
    char folder[kResumePathBytes];
    if (SysMapPath(kResumeFolder, folder, sizeof folder) != 0 || !MakeFolder(folder)) {
        AppLog("%s, %d,mkdir %s failed. will not store play location\n", kLogPath, __LINE__, kResumeFolder);
        return;
    }
    // Nothing is put between folder and name, so the mapped folder has to end in a slash.
    const int path = std::snprintf(rsm_file_path, kResumePathBytes, "%s%s", folder, name);
    const int tmp = std::snprintf(rsm_tmp_file_path, kResumePathBytes, "%s%s_tmp", folder, name);
    // The temporary path is the longer by the four characters of _tmp, so testing its length
    // covers both.
    if (path < 0 || tmp < 0 || static_cast<std::size_t>(tmp) >= kResumePathBytes) {
        AppLog("%s, %d: resume path too long for %s. will not store play location\n", kLogPath, __LINE__,
               folder);
        rsm_file_path[0] = '\0';
        rsm_tmp_file_path[0] = '\0';
    }
}

// Writes at fixed offsets, independent of the struct's padding: SPRMs from 16, GPRMs from 30, the
// unused bytes from 62 and the angle at 172. Slot 5 of sprm, for example, lands at 16 + 2 * 5 =
// 26.
void encode_location(const tagNAV_DVD_LOCATION& r, std::span<u8, kLocationBytes> out) {
    u8* b = out.data();
    std::memset(b, 0, kLocationBytes);
    PutLe(b + 0, r.size, 4);
    PutLe(b + 4, r.vts_start, 4);
    PutLe(b + 8, r.nv_pck_lbn, 4);
    b[12] = r.cell;
    b[13] = r.domain;
    b[14] = r.vtsn;
    b[15] = r.resumable;
    for (std::size_t i = 0; i < std::size(r.sprm); ++i) PutLe(b + 16 + 2 * i, r.sprm[i], 2);
    for (std::size_t i = 0; i < std::size(r.gprm); ++i) PutLe(b + 30 + 2 * i, r.gprm[i], 2);
    std::memcpy(b + 62, r.unused, sizeof r.unused);
    PutLe(b + 172, r.angle, 4);
}

// Reads front to back without offsets, so the order here must match encode_location's field for
// field. Values are not checked; play_location does that against the disc's tables.
tagNAV_DVD_LOCATION decode_location(std::span<const u8, kLocationBytes> bytes) {
    ByteReader in(bytes);
    tagNAV_DVD_LOCATION r{};
    r.size = in.le32();
    r.vts_start = in.le32();
    r.nv_pck_lbn = in.le32();
    r.cell = in.be8();
    r.domain = in.be8();
    r.vtsn = in.be8();
    r.resumable = in.be8();
    for (u16& s : r.sprm) s = in.le16();
    for (u16& g : r.gprm) g = in.le16();
    const auto unused = in.bytes(sizeof r.unused);
    std::memcpy(r.unused, unused.data(), unused.size());
    r.angle = in.le32();
    return r;
}

void load_location_file(tagNAV_DVD_LOCATION* record) {
    *record = {};
    if (rsm_file_path[0] == '\0') return;
    const int fd = open(rsm_file_path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    u8 bytes[kLocationBytes];
    const std::size_t got = ReadAll(fd, bytes, sizeof bytes);
    (void)close(fd);
    // The record was zeroed on entry, so a short file counts as no stored location.
    if (got != sizeof bytes) return;
    *record = decode_location(bytes);
    (void)unlink(rsm_tmp_file_path);
}

void save_location_file(const tagNAV_DVD_LOCATION* record) {
    if (!record || rsm_file_path[0] == '\0') return;
    u8 bytes[kLocationBytes];
    encode_location(*record, bytes);
    // O_TRUNC lets a leftover from an interrupted save be reused without its old bytes remaining.
    const int fd = open(rsm_tmp_file_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        AppLog("%s, %d: cannot create %s, play location not stored\n", kLogPath, __LINE__, rsm_tmp_file_path);
        return;
    }
    // fsync comes before the rename, so the new name never refers to data that is still only in
    // memory. It is skipped when the write fell short.
    const bool written = WriteAll(fd, bytes, sizeof bytes) && fsync(fd) == 0;
    // Closed on its own line so that the descriptor is released after a failed write too; an error
    // reported by close also prevents the rename.
    const bool closed = close(fd) == 0;
    // The old record stays until a complete copy of the new one is on the medium.
    if (!written || !closed || rename(rsm_tmp_file_path, rsm_file_path) != 0) {
        AppLog("%s, %d: writing %s failed, previous play location kept\n", kLogPath, __LINE__,
               rsm_tmp_file_path);
        (void)unlink(rsm_tmp_file_path);
    }
}
