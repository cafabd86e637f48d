/*
 * Reads local files behind the common reader interface, in two variants: one on POSIX descriptors
 * with the path mapped below the platform's root, one that forwards to the OS layer's file calls.
 * Both follow the same life cycle: Open copies the path, records the size and obtains the handle,
 * and Close gives all of it back. The path copy doubles as the mark of an open reader, so each
 * failed Open has to release it. The file position is kept by the system, not in the readers.
 */
#include "dr/readers/local_readers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "os/os.h"
#include "sys/sys.h"
#include "util/log.h"

namespace {

// The path check and copy every local reader starts with; 0 or the code.
int CopyPath(const char* function, char* path, char** copy) {
    if (!path || !*path) {
        AppLog("%s:%d URL invalid!", function, __LINE__);
        return kReaderFailed;
    }
    // A non-null copy means the reader is in use; opening over it would lose both the old path and
    // the old handle.
    if (*copy) {
        AppLog("%s:%d Already opened!!", function, __LINE__);
        return kReaderFailed;
    }
    *copy = strdup(path);
    if (!*copy) {
        AppLog("%s:%d BKNI_Malloc returned NULL!!", function, __LINE__);
        return kReaderNoMemory;
    }
    return kReaderOk;
}

// Freeing null does nothing, so this may run on a reader that was never opened.
void Forget(char** copy) {
    std::free(*copy);
    *copy = nullptr;
}

}  // namespace

// ---- USB ---------------------------------------------------------------------

int cUsbReader::Open(char* path) {
    if (const int rc = CopyPath(__func__, path, &m_path); rc != kReaderOk) return rc;
    // The medium's mount point lives below the platform's root.
    const std::string host = SysMappedPath(path);
    struct stat64 st {};
    // The size is taken once, here; Size() does not follow a file that grows later.
    if (stat64(host.c_str(), &st) != 0) {
        AppLog("%s:Error getting file stats!", __func__);
        Forget(&m_path);
        return kReaderReadFailed;
    }
    m_size = st.st_size;
    m_fd = open64(host.c_str(), O_RDONLY | O_LARGEFILE, 0666);
    if (m_fd < 0) {
        AppLog("%s: open failed!", __func__);
        Forget(&m_path);
        m_size = 0;
        return kReaderNoFile;
    }
    return kReaderOk;
}

// Also run by the destructor, possibly after an explicit Close: the -1 left in m_fd keeps a
// descriptor from being closed twice.
int cUsbReader::Close() {
    Forget(&m_path);
    int rc = 0;
    if (m_fd >= 0) rc = close(m_fd);
    m_fd = -1;
    m_size = 0;
    return rc;
}

int cUsbReader::Read(unsigned int size, void* buffer, unsigned int* got) {
    if (m_fd < 0) {
        AppLog("%s: NULL handle!", __func__);
        return kReaderNoFile;
    }
    if (size == 0 || !buffer || !got) {
        AppLog("%s:%d invalid Parameters %u %p %p !!", __func__, __LINE__, size, buffer,
               static_cast<void*>(got));
        return kReaderBadParams;
    }
    // read() may return less than asked before the end (a pipe-like file
    // system, a signal); only the end of the file counts as the end.
    unsigned int total = 0;
    // Asked for 4096 bytes, reads of 3000 and 1096 give kReaderOk; 3000 followed by 0 gives
    // kReaderEndOfData with *got = 3000.
    while (total < size) {
        const ssize_t n = read(m_fd, static_cast<u8*>(buffer) + total, size - total);
        // An error discards the count of the parts already read, though the file position has
        // moved past them. Seek before trying again.
        if (n < 0) {
            *got = 0;
            return kReaderReadFailed;
        }
        if (n == 0) break;
        total += static_cast<unsigned int>(n);
    }
    *got = total;
    return total < size ? kReaderEndOfData : kReaderOk;
}

int cUsbReader::Seek(int origin, long long offset) {
    if (m_fd < 0) {
        AppLog("%s: NULL handle!", __func__);
        return kReaderNoFile;
    }
    if (origin < 0 || origin > 2) {
        AppLog("%s: origin %d invalid!", __func__, origin);
        return kReaderBadParams;
    }
    const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    if (lseek64(m_fd, offset, whence) < 0) {
        AppLog("%s: lseek failed!", __func__);
        return kReaderFailed;
    }
    return kReaderOk;
}

int cUsbReader::Tell(unsigned long long* position) {
    if (m_fd < 0) {
        AppLog("%s: NULL handle!", __func__);
        return kReaderNoFile;
    }
    if (!position) {
        AppLog("%s:%d invalid Parameters %p !!", __func__, __LINE__, static_cast<void*>(position));
        return kReaderBadParams;
    }
    // Moving by 0 from the current position changes nothing and returns where the file stands.
    const off64_t at = lseek64(m_fd, 0, SEEK_CUR);
    if (at < 0) {
        AppLog("%s:lseek failed!", __func__);
        *position = 0;
        return kReaderFailed;
    }
    *position = static_cast<unsigned long long>(at);
    return kReaderOk;
}

// ---- host files ----------------------------------------------------------------

int cFileReader::Open(char* path) {
    // Unlike the USB reader, this one passes the path on unmapped.
    if (const int rc = CopyPath(__func__, path, &m_path); rc != kReaderOk) return rc;
    u64 size = 0;
    if (OS_FileSize(path, &size) != 0) {
        Forget(&m_path);
        return kReaderFailed;
    }
    m_size = static_cast<i64>(size);
    const int rc = OS_FileOpen(path, &m_handle);
    if (rc != 0) {
        // Whatever the failed call left in the handle is dropped, so that Close does not try to
        // close it.
        m_handle = kNoHandle;
        Forget(&m_path);
        m_size = 0;
    }
    return rc;
}

int cFileReader::Close() {
    Forget(&m_path);
    int rc = 0;
    if (m_handle != kNoHandle) rc = OS_FileClose(m_handle);
    m_handle = kNoHandle;
    m_size = 0;
    return rc;
}

// No checks here: the handle, which is kNoHandle before Open, and the arguments go straight to the
// OS layer, whose code is returned as it is.
int cFileReader::Read(unsigned int size, void* buffer, unsigned int* got) {
    return OS_FileRead(m_handle, buffer, size, got);
}

int cFileReader::Seek(int origin, long long offset) {
    // A negative offset travels as its 64-bit pattern: -1 becomes 0xFFFFFFFFFFFFFFFF.
    return OS_FileSeek(m_handle, static_cast<u32>(origin), static_cast<u64>(offset));
}

int cFileReader::Tell(unsigned long long* position) {
    u64 at = 0;
    const int rc = OS_FileTell(m_handle, &at);
    // Written even when the call failed, so the return code decides whether the position counts.
    if (position) *position = at;
    return rc;
}
