// The stand-in flash: a file per partition below the root directory. Updates
// go to a temporary file beside the partition's, reach the disk, and replace
// it by rename, so no reader or crash ever sees half an update.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "flash/lk.h"
#include "sys/sys.h"

namespace {

constexpr const char* kTag = "flash";

bool ValidName(const char* name) {
    if (!name) return false;
    const std::size_t length = strnlen(name, LK_PARTITION_NAME_MAX + 1);
    if (length == 0 || length > LK_PARTITION_NAME_MAX) return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = name[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

std::string Directory() { return SysMappedPath(LK_PARTITION_DIR); }
std::string PartitionPath(const char* name) { return Directory() + "/" + name; }

// Every missing directory of the path, like mkdir -p.
bool MakeDirectories(const std::string& path) {
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReadAll(int fd, std::vector<unsigned char>& out) {
    unsigned char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        out.insert(out.end(), chunk, chunk + got);
    }
}

bool WriteAll(int fd, const std::vector<unsigned char>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// A name no other update in this process or another uses at the same time.
std::string TemporaryPath(const char* name) {
    static std::atomic<u32> counter{0};
    return Directory() + "/." + name + ".update." + std::to_string(::getpid()) + "." +
           std::to_string(counter.fetch_add(1));
}

}  // namespace

extern "C" int LKReadPartition(const char* name, void* buffer, u32 size) {
    if (!ValidName(name)) {
        SysLogf(kTag, "LKReadPartition: invalid partition name");
        return LK_ERROR;
    }
    if (!buffer && size != 0) {
        SysLogf(kTag, "LKReadPartition(%s): null buffer", name);
        return LK_ERROR;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    if (size != 0) std::memset(out, 0, size);
    const std::string path = PartitionPath(name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return LK_OK;  // never written: erased flash
        SysLogf(kTag, "LKReadPartition(%s): cannot open %s: %s", name, path.c_str(), std::strerror(errno));
        return LK_ERROR;
    }
    u32 done = 0;
    bool ok = true;
    while (done < size) {
        const ssize_t got = ::read(fd, out + done, size - done);
        if (got == 0) break;  // shorter than asked: the rest stays zero
        if (got < 0) {
            if (errno == EINTR) continue;
            SysLogf(kTag, "LKReadPartition(%s): read failed: %s", name, std::strerror(errno));
            ok = false;
            break;
        }
        done += static_cast<u32>(got);
    }
    ::close(fd);
    if (!ok && size != 0) std::memset(out, 0, size);
    return ok ? LK_OK : LK_ERROR;
}

extern "C" int LKUpdatePartition(const char* path, const char* name, u32 flags) {
    if (!ValidName(name)) {
        SysLogf(kTag, "LKUpdatePartition: invalid partition name");
        return LK_ERROR;
    }
    if (!path || !*path) {
        SysLogf(kTag, "LKUpdatePartition(%s): no source file given", name);
        return LK_ERROR;
    }
    if (flags != 0) {
        SysLogf(kTag, "LKUpdatePartition(%s): unsupported flags 0x%x", name, flags);
        return LK_ERROR;
    }
    const std::string source = SysMappedPath(path);
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        SysLogf(kTag, "LKUpdatePartition(%s): cannot open %s: %s", name, source.c_str(),
                std::strerror(errno));
        return LK_ERROR;
    }
    std::vector<unsigned char> bytes;
    const bool read = ReadAll(in, bytes);
    ::close(in);
    if (!read) {
        SysLogf(kTag, "LKUpdatePartition(%s): cannot read %s", name, source.c_str());
        return LK_ERROR;
    }

    const std::string directory = Directory();
    if (!MakeDirectories(directory)) {
        SysLogf(kTag, "LKUpdatePartition(%s): cannot make %s", name, directory.c_str());
        return LK_ERROR;
    }
    const std::string temporary = TemporaryPath(name);
    const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        SysLogf(kTag, "LKUpdatePartition(%s): cannot create %s: %s", name, temporary.c_str(),
                std::strerror(errno));
        return LK_ERROR;
    }
    bool ok = WriteAll(out, bytes) && ::fsync(out) == 0;
    if (::close(out) != 0) ok = false;
    const std::string target = PartitionPath(name);
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        SysLogf(kTag, "LKUpdatePartition(%s): writing the partition failed: %s", name, std::strerror(errno));
        ::unlink(temporary.c_str());
        return LK_ERROR;
    }
    // The rename itself reaches the disk with the directory.
    const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return LK_OK;
}

extern "C" int LKGetPartitionInfo(const char* name, LK_PARTITION_INFO* info) {
    if (!ValidName(name) || !info) {
        SysLogf(kTag, "LKGetPartitionInfo: invalid partition name or null record");
        return LK_ERROR;
    }
    LK_PARTITION_INFO made{};
    std::memcpy(made.name, name, std::strlen(name));
    const std::string path = PartitionPath(name);
    if (path.size() >= sizeof made.device) {
        SysLogf(kTag, "LKGetPartitionInfo(%s): path too long", name);
        return LK_ERROR;
    }
    std::memcpy(made.device, path.c_str(), path.size());
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        made.size = static_cast<u64>(st.st_size);
    } else if (errno != ENOENT) {
        SysLogf(kTag, "LKGetPartitionInfo(%s): cannot stat %s: %s", name, path.c_str(), std::strerror(errno));
        return LK_ERROR;
    }
    *info = made;
    return LK_OK;
}
