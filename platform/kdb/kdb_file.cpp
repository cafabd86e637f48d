// The database file: its encoding, reading it (a damaged file is kept aside)
// and replacing it atomically.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kdb_internal.h"
#include "sys/sys.h"

namespace kdb {
namespace {

constexpr char kMagic[4] = {'M', 'K', 'D', 'B'};
constexpr std::uint32_t kVersion = 1;
// The magic, then version, record count, record bytes and checksum as 32-bit fields: 4 + 4 * 4 =
// 20. Encode patches the last two at offsets 12 and 16, so a layout change has to move those as
// well.
constexpr std::size_t kHeaderBytes = 20;
constexpr std::size_t kRecordOverhead = 9;  // type, name length, value length
constexpr unsigned kMaxAsideNames = 999;

// Table for the reflected CRC-32, built at compile time. Entry i is i after eight right shifts,
// with the polynomial mixed in whenever the bit shifted out was 1.
constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}();

// Starting from all ones makes leading zero bytes count. The final inversion gives 0 for no data,
// which is what an empty image stores.
std::uint32_t Crc32(const unsigned char* data, std::size_t size) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = kCrcTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void Put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

// Overwrites four bytes that must already exist; it never grows the vector.
void Set32(std::vector<unsigned char>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// Reads little-endian fields; a read past the end fails and every later read fails too.
class Reader {
public:
    Reader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t u8() { return fits(1) ? data_[pos_++] : 0; }
    std::uint32_t u32() {
        if (!fits(4)) return 0;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(data_[pos_++]) << (8 * i);
        return v;
    }
    const unsigned char* bytes(std::size_t n) {
        if (!fits(n)) return nullptr;
        const unsigned char* at = data_ + pos_;
        pos_ += n;
        return at;
    }
    std::size_t left() const { return ok_ ? size_ - pos_ : 0; }
    bool ok() const { return ok_; }

private:
    // Compares with the bytes remaining instead of adding n to pos_, which could wrap for a huge
    // n. pos_ never passes size_, so the subtraction cannot go below zero. Once ok_ is false it
    // stays false.
    bool fits(std::size_t n) {
        ok_ = ok_ && n <= size_ - pos_;
        return ok_;
    }
    const unsigned char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// The result is cut at 127 characters, as vsnprintf keeps the last byte of the buffer for the NUL.
std::string Text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Text(const char* format, ...) {
    char buffer[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".", so the result can be opened or
// created as it stands.
std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates each ancestor in turn: "/a/b" tries "/a", then "/a/b". Starting at 1 steps over the
// leading slash, which would otherwise yield an empty part.
bool MakeDirectories(const std::string& directory) {
    for (std::size_t at = 1; at <= directory.size(); ++at) {
        if (at != directory.size() && directory[at] != '/') continue;
        const std::string part = directory.substr(0, at);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    // mkdir answers EEXIST for a plain file too, so the type of the last part still has to be
    // checked.
    struct stat st {};
    if (::stat(directory.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

// 0 with the whole file, ENOENT when there is none, else the errno of the failure.
int ReadFile(const std::string& path, std::vector<unsigned char>& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = 0;
    unsigned char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // Saved before close, which may change errno.
            error = errno;
            break;
        }
        if (got == 0) break;
        out.insert(out.end(), chunk, chunk + got);
    }
    ::close(fd);
    return error;
}

bool WriteAll(int fd, const std::vector<unsigned char>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        // A write of 0 bytes sets no errno and would repeat forever, so it is turned into an I/O
        // error.
        if (wrote <= 0) {
            if (wrote == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// Renames a damaged file to the first free "<path>.bad.<n>"; the name, or
// nothing (errno set).
std::optional<std::string> KeepAside(const std::string& path) {
    for (unsigned n = 1; n <= kMaxAsideNames; ++n) {
        std::string aside = path + ".bad." + std::to_string(n);
        struct stat st {};
        // lstat does not follow links, so even a dangling symbolic link counts as a taken name.
        if (::lstat(aside.c_str(), &st) == 0) continue;
        if (errno != ENOENT) return std::nullopt;
        if (::rename(path.c_str(), aside.c_str()) != 0) return std::nullopt;
        return aside;
    }
    errno = EEXIST;
    return std::nullopt;
}

}  // namespace

void Log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    SysLogv(nullptr, format, args);
    va_end(args);
}

// The map iterates in name order, which gives the strictly ascending records Decode insists on. A
// string "hi" under "user/a" takes 1 + 4 + 6 + 4 + 2 = 17 bytes, so that file is 37 bytes long.
std::vector<unsigned char> Encode(const Image& image) {
    std::vector<unsigned char> out(kMagic, kMagic + sizeof kMagic);
    Put32(out, kVersion);
    Put32(out, static_cast<std::uint32_t>(image.size()));
    Put32(out, 0);  // record bytes and checksum, filled in below
    Put32(out, 0);
    for (const auto& [name, value] : image) {
        out.push_back(value.binary ? 1 : 0);
        Put32(out, static_cast<std::uint32_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        Put32(out, static_cast<std::uint32_t>(value.bytes.size()));
        out.insert(out.end(), value.bytes.begin(), value.bytes.end());
    }
    const std::size_t records = out.size() - kHeaderBytes;
    Set32(out, 12, static_cast<std::uint32_t>(records));
    Set32(out, 16, Crc32(out.data() + kHeaderBytes, records));
    return out;
}

std::optional<std::string> Decode(const std::vector<unsigned char>& bytes, Image& out) {
    // Guards the unchecked memcmp below and guarantees that every header field can be read.
    if (bytes.size() < kHeaderBytes) return "shorter than its header";
    Reader in(bytes.data(), bytes.size());
    if (std::memcmp(in.bytes(sizeof kMagic), kMagic, sizeof kMagic) != 0) return "not a key database";
    const std::uint32_t version = in.u32();
    if (version != kVersion) return Text("version %u not supported", version);
    const std::uint32_t count = in.u32();
    const std::uint32_t records = in.u32();
    const std::uint32_t crc = in.u32();
    // left() is now everything after the header, so a truncated file and one with trailing bytes
    // both fail here.
    if (records != in.left()) return "length does not match";
    if (Crc32(bytes.data() + kHeaderBytes, records) != crc) return "checksum does not match";
    // Each record needs at least 9 bytes, so 17 record bytes allow a count of 1 at most. Dividing
    // avoids the overflow that count * 9 could have in 32 bits.
    if (count > records / kRecordOverhead) return "key count does not match";

    Image fresh;  // filled aside: a damaged file leaves `out` as it was
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t type = in.u8();
        const std::uint32_t nameSize = in.u32();
        const unsigned char* name = in.bytes(nameSize);
        // After a failed read the reader keeps returning 0 or null, so the single check below
        // covers all five reads before either pointer is used.
        const std::uint32_t valueSize = in.ok() ? in.u32() : 0;
        const unsigned char* value = in.bytes(valueSize);
        if (!in.ok() || type > 1) return Text("record %u is damaged", i);
        std::string keyName(reinterpret_cast<const char*>(name), nameSize);
        const std::optional<std::string> canonical = CanonicalName(keyName.c_str());
        // "user//a" has the canonical form "user/a" and is refused, since lookups by canonical
        // name would never find it. A name with a NUL inside is cut short by c_str() and fails the
        // comparison as well.
        if (!canonical || *canonical != keyName) return Text("record %u has a bad name", i);
        // Strictly ascending also rules out duplicates, where the later record would silently
        // replace the earlier one.
        if (!fresh.empty() && !(fresh.rbegin()->first < keyName)) return Text("record %u is out of order", i);
        StoredValue& stored = fresh[std::move(keyName)];
        stored.binary = type == 1;
        stored.bytes.assign(value, value + valueSize);
    }
    // Bytes left over mean that the header counted fewer records than there are.
    if (in.left() != 0) return "key count does not match";
    out = std::move(fresh);
    return std::nullopt;
}

// Decode touches `out` only on success, so after a damaged file it is still empty from the clear()
// here.
bool Load(const std::string& path, Image& out) {
    out.clear();
    if (!MakeDirectories(DirectoryOf(path))) return false;
    std::vector<unsigned char> bytes;
    const int error = ReadFile(path, bytes);
    if (error == ENOENT) return true;
    if (error != 0) {
        errno = error;
        return false;
    }
    const std::optional<std::string> fault = Decode(bytes, out);
    if (!fault) return true;
    const std::optional<std::string> aside = KeepAside(path);
    if (!aside) {
        // Log may change errno, so the reason is saved and put back for the caller.
        const int why = errno;
        Log("kdb: %s is damaged (%s) and cannot be kept aside: %s", path.c_str(), fault->c_str(),
            std::strerror(why));
        errno = why;
        return false;
    }
    Log("kdb: %s is damaged (%s); kept as %s, starting empty", path.c_str(), fault->c_str(), aside->c_str());
    return true;
}

// Writes a temporary file beside the target, syncs it and renames it over the target. Being in the
// same directory keeps both names on one file system, which rename needs.
bool Save(const std::string& path, const Image& image) {
    const std::vector<unsigned char> bytes = Encode(image);
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The data must be on disk before the rename; otherwise a crash could leave the final name on
    // incomplete contents.
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int error = errno;
    // A close error counts only if nothing failed earlier, so the first cause is the one reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }
    // The rename itself reaches the disk with the directory.
    const int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failures from here on are ignored: the new file is already in place, and false would tell
    // the caller that the old one still is.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace kdb
