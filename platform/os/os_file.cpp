/*
 * Serves read-only file and directory calls: a path is mapped to a host path, opened there, and
 * the descriptor kept in a handle table whose id goes back to the caller. Opens pass through
 * OS_OpenHostFile, which checks what kind of object it got; later calls look the id up through the
 * scheduler's entry and then do their I/O without the layer's lock. Files and directories have
 * separate tables, so an id of one is not found in the other. Two optional hooks, set at run time,
 * answer sector queries and can make a read fail.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "os_handles.h"
#include "os_internal.h"
#include "os_sched.h"
#include "sys/sys.h"

namespace os {
namespace {

// The record does not close fd when it is dropped; CloseFile does that after taking the id out of
// the table.
struct File {
    int fd = -1;
    // Kept because both hooks are given the path, not the descriptor.
    std::string hostPath;
};

struct Directory {
    DIR* dir = nullptr;
    // readdir yields bare names, so ReadEntry needs this prefix to stat them.
    std::string hostPath;
};

HandleTable<File>& Files() {
    static auto* t = new HandleTable<File>(Kind::File);
    return *t;
}

HandleTable<Directory>& Directories() {
    static auto* t = new HandleTable<Directory>(Kind::Directory);
    return *t;
}

// Atomic because a hook may be replaced while other threads use it. Each caller loads the pointer
// once, so the one it tests is the one it calls.
std::atomic<OS_LBA_RESOLVER> gLbaResolver{nullptr};
std::atomic<OS_READ_FAULT_CHECK> gReadFaultCheck{nullptr};

// File calls do their I/O under no lock: the tables guard themselves.
std::shared_ptr<File> FindFile(u32 id) {
    Lock lk;
    Enter(lk);
    return Files().find(id);
}

// `kinds` is passed on as the `directory` argument of OS_OpenHostFile: 0 wants a regular file, 1 a
// directory, 2 either. On failure *file stays 0, which is never a valid id.
int OpenFile(const char* path, u32* file, int kinds = 0) {
    if (!path || !file) return -1;
    *file = 0;
    const std::string hostPath = SysMappedPath(path);
    const int fd = OS_OpenHostFile(hostPath.c_str(), kinds);
    if (fd < 0) return -1;
    auto f = std::make_shared<File>();
    f->fd = fd;
    f->hostPath = hostPath;
    // Entered only after the host open, so a slow open does not hold up other tasks on the layer's
    // lock.
    Lock lk;
    Enter(lk);
    *file = Files().add(f);
    return 0;
}

int CloseFile(u32 id) {
    std::shared_ptr<File> f;
    {
        Lock lk;
        Enter(lk);
        f = Files().find(id);
        if (!f) return -1;
        Files().remove(id);
    }
    // The id has already left the table, so it stays invalid even when close fails and -1 is
    // returned.
    return ::close(f->fd) == 0 ? 0 : -1;
}

// Fills `entry` with the next name other than "." and ".."; false means readdir gave nothing more.
bool ReadEntry(DIR* dir, const std::string& hostPath, OS_DIRENTRY* entry) {
    while (struct dirent* d = ::readdir(dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        std::memset(entry, 0, sizeof *entry);
        // One byte is held back so that the zero fill above always leaves a terminator; a longer
        // name is cut.
        const size_t n = std::min(std::strlen(d->d_name), sizeof entry->name - 1);
        std::memcpy(entry->name, d->d_name, n);
        struct stat st {};
        // Uses the full name, not the cut copy. stat follows symbolic links, so a link to a
        // directory counts as a directory, and an entry that cannot be examined counts as none.
        entry->isDirectory = ::stat((hostPath + "/" + d->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        return true;
    }
    return false;
}

const char* KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISREG(mode)) return "a regular file";
    return "of an unknown kind";
}

}  // namespace

// Open directories count as files here.
u32 LiveFiles() {
    return Files().size() + Directories().size();
}

}  // namespace os

using namespace os;

extern "C" {

// `directory` is 0 for a regular file, 1 for a directory, any other value for either. The check
// runs on the opened descriptor, so it describes the very object that is returned even if the path
// is changed meanwhile.
int OS_OpenHostFile(const char* hostPath, int directory) {
    if (!hostPath) return -1;
    // Without O_NONBLOCK the open of a FIFO waits for a writer that never
    // comes; the open of a socket fails by itself.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (directory == 1 ? O_DIRECTORY : 0);
    const int fd = ::open(hostPath, flags);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return -1;
    }
    const bool wanted = directory == 0   ? S_ISREG(st.st_mode)
                        : directory == 1 ? S_ISDIR(st.st_mode)
                                         : S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
    if (!wanted) {
        ::close(fd);
        Log("OS_OpenHostFile: %s is %s, not a %s: taken as missing", hostPath, KindOf(st.st_mode),
            directory == 0 ? "regular file" : directory == 1 ? "directory" : "regular file or directory");
        // Set last, because the close and the log call may change errno themselves.
        errno = ENOENT;
        return -1;
    }
    // Reads of the regular file (or directory) block as reads of any file do.
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) (void)::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

int OS_FileOpen(const char* path, u32* file) { return OpenFile(path, file); }

int OS_FileOpenAV(const char* path, u32* file) { return OpenFile(path, file); }

// Returns 0 when all `size` bytes arrived, OS_FILE_EOF when the file ended first, with the bytes
// read in *got either way. Asking for 100 bytes at position 80 of a 100-byte file gives 20 and
// OS_FILE_EOF.
int OS_FileRead(u32 id, void* buffer, u32 size, u32* got) {
    if (got) *got = 0;
    std::shared_ptr<File> f = FindFile(id);
    if (!f || !buffer) return -1;
    Order();
    const OS_READ_FAULT_CHECK check = gReadFaultCheck.load();
    if (check) {
        // Only the bytes the file holds are read, so only their sectors can
        // fail: a long read of a short file must not touch its neighbour's.
        const off_t at = ::lseek(f->fd, 0, SEEK_CUR);
        struct stat st {};
        if (at >= 0 && ::fstat(f->fd, &st) == 0) {
            // A position beyond the end must give 0; the unsigned subtraction would wrap to a huge
            // count.
            const u64 left = static_cast<u64>(st.st_size) > static_cast<u64>(at)
                                 ? static_cast<u64>(st.st_size) - static_cast<u64>(at)
                                 : 0;
            const u32 held = static_cast<u32>(std::min<u64>(size, left));
            // A failing check returns before any read, so *got is 0 and the file position has not
            // moved.
            if (held > 0 && check(f->hostPath.c_str(), static_cast<u64>(at), held)) return OS_FILE_ERROR;
        }
    }
    u32 total = 0;
    while (total < size) {
        const ssize_t n = ::read(f->fd, static_cast<u8*>(buffer) + total, size - total);
        if (n < 0) {
            // A signal arrived before any data; the same piece is asked for again.
            if (errno == EINTR) continue;
            if (got) *got = total;
            return OS_FILE_ERROR;
        }
        if (n == 0) break;
        total += static_cast<u32>(n);
    }
    if (got) *got = total;
    return total < size ? OS_FILE_EOF : 0;
}

// The offset is unsigned but cast to a signed type, so moving back works: 0xFFFFFFFFFFFFFFFF with
// origin 1 is one byte before the current position.
int OS_FileSeek(u32 id, u32 origin, u64 offset) {
    std::shared_ptr<File> f = FindFile(id);
    if (!f) return -1;
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin > 2) return -1;
    return ::lseek(f->fd, static_cast<off_t>(offset), kWhence[origin]) < 0 ? -1 : 0;
}

int OS_FileTell(u32 id, u64* position) {
    std::shared_ptr<File> f = FindFile(id);
    if (!f || !position) return -1;
    const off_t at = ::lseek(f->fd, 0, SEEK_CUR);
    if (at < 0) return -1;
    *position = static_cast<u64>(at);
    return 0;
}

int OS_FileClose(u32 id) { return CloseFile(id); }

int OS_FileSize(const char* path, u64* size) {
    if (!path || !size) return -1;
    {
        // Entered and left at once: on the virtual clock this lets ready tasks run first, and the
        // stat below then runs without the lock.
        Lock lk;
        Enter(lk);
    }
    struct stat st {};
    if (::stat(SysMappedPath(path).c_str(), &st) != 0) return -1;
    *size = static_cast<u64>(st.st_size);
    return 0;
}

// Any failure of stat is reported as 0 in *exists with a return of 0; -1 is kept for null
// arguments.
int OS_FileExists(const char* path, u32* exists) {
    if (!path || !exists) return -1;
    {
        Lock lk;
        Enter(lk);
    }
    struct stat st {};
    *exists = ::stat(SysMappedPath(path).c_str(), &st) == 0 ? 1 : 0;
    return 0;
}

int OS_FileGetLBA(u32 id, u32* lba) {
    std::shared_ptr<File> f = FindFile(id);
    if (!f || !lba) return -1;
    Order();
    const OS_LBA_RESOLVER resolver = gLbaResolver.load();
    return resolver ? resolver(f->hostPath.c_str(), lba) : -1;
}

void OS_SetLbaResolver(OS_LBA_RESOLVER resolver) {
    Order();
    gLbaResolver = resolver;
}

void OS_SetReadFaultCheck(OS_READ_FAULT_CHECK check) {
    Order();
    gReadFaultCheck = check;
}

// A directory holding nothing but "." and ".." gives -1 and no handle, because there is no first
// entry to return.
int OS_OpenDirectoryAndReadFirstEntry(const char* path, u32, u32* directory, OS_DIRENTRY* entry) {
    if (!path || !directory || !entry) return -1;
    *directory = 0;
    const std::string hostPath = SysMappedPath(path);
    const int fd = OS_OpenHostFile(hostPath.c_str(), 1);
    if (fd < 0) return -1;
    // From here on a successful stream owns fd, so closedir closes both; when this fails, fd must
    // still be closed by hand.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return -1;
    }
    if (!ReadEntry(dir, hostPath, entry)) {
        ::closedir(dir);
        return -1;
    }
    auto d = std::make_shared<Directory>();
    d->dir = dir;
    d->hostPath = hostPath;
    Lock lk;
    Enter(lk);
    *directory = Directories().add(d);
    return 0;
}

// Returns 0 with an entry, 1 when there are no more, and -1 for a null entry or an unknown id.
int OS_ReadNextDirectoryEntry(u32 id, OS_DIRENTRY* entry) {
    if (!entry) return -1;
    std::shared_ptr<Directory> d;
    {
        Lock lk;
        Enter(lk);
        d = Directories().find(id);
    }
    if (!d) return -1;
    return ReadEntry(d->dir, d->hostPath, entry) ? 0 : 1;
}

int OS_CloseDirectory(u32 id) {
    std::shared_ptr<Directory> d;
    {
        Lock lk;
        Enter(lk);
        d = Directories().find(id);
        if (!d) return -1;
        Directories().remove(id);
    }
    return ::closedir(d->dir) == 0 ? 0 : -1;
}

// The warming open and the mount point's open for its ioctl: a directory is
// asked for as often as a file.
int OS_Open(const char* path, u32, u32* file) { return OpenFile(path, file, 2); }

int OS_Close(u32 file) { return CloseFile(file); }

}  // extern "C"
