// The update's sources, its command file, the checks and the flash: what the
// task runs in its preparing and flashing states and releases at its end.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/update/update_app_internal.h"
#include "decoder/bdvd_crypto.h"
#include "sys/sys.h"
#include "sys/sys_mount.h"
#include "util/log.h"

#ifndef METANAV_UPDATE_IV
#error "the build gives the command file's initialisation vector as METANAV_UPDATE_IV (32 hex digits)"
#endif

namespace update {
namespace {

// Applied twice: to the stored size before decryption and to the length left once padding is off.
// A 32-byte file ending in sixteen bytes of value 16 passes the first test, shrinks to 16 bytes
// and is refused by the second with 101.
constexpr u32 kMinCommandFile = 20;
// A command file is a manifest of a few lines; anything this large is not one,
// and twice its size must still fit the crypto buffer's 32-bit length.
constexpr u32 kMaxCommandFile = 16u << 20;
// Sizes both the key's allocation and its wipe at release, so the two stay equal.
constexpr u32 kKeyBytes = 16;
constexpr std::size_t kNameField = sizeof(UpdateAppFileEntry{}.name);

// Usable in constant expressions. The string's terminator gives -1 like any other non-digit, which
// is how ParseIv notices a string that ends early.
constexpr int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Evaluated by the compiler, because kIv is constexpr: a throw reached there is a build error,
// never a runtime exception. Each byte takes two digits, high half first, so "3f" gives 3 << 4 |
// 15 = 63.
constexpr std::array<u8, 16> ParseIv(const char* hex) {
    std::array<u8, 16> iv{};
    for (std::size_t i = 0; i < iv.size(); ++i) {
        const int hi = HexValue(hex[2 * i]);
        const int lo = HexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) throw "METANAV_UPDATE_IV must be 32 hex digits";
        iv[i] = static_cast<u8>(hi << 4 | lo);
    }
    // The character after the 32 digits has to be the terminator. Without this test a longer
    // string would be cut to its first 16 bytes and accepted.
    if (hex[32] != '\0') throw "METANAV_UPDATE_IV must be 32 hex digits";
    return iv;
}

constexpr std::array<u8, 16> kIv = ParseIv(METANAV_UPDATE_IV);

// The host's firmware-image decrypt-and-validate function; null lets the
// flashing service check each image by its digest.
std::atomic<upe_validate_fn> gValidate{nullptr};

// Folds every allocator failure into -1 for the callback table that UpdateAppPrepare hands to
// upe_init_for_disc. Memory from it goes back through bdvd_crypto_alloc_free, which stands next to
// it in that table.
int CryptoAlloc(void** pointer, u32 size) { return bdvd_crypto_alloc_aligned(pointer, size) == 0 ? 0 : -1; }

// The length test does two jobs: it keeps name + n - 4 inside the string and asks for at least one
// character before the suffix. "a.ISO" passes, while ".iso" alone has length 4 and does not.
bool IsImageName(const char* name) {
    const std::size_t n = std::strlen(name);
    return n >= 5 && strcasecmp(name + n - 4, ".iso") == 0;
}

// The writes go through a volatile pointer so that the compiler cannot drop them as dead stores
// just before the block is freed. A null block or zero size is accepted and does nothing.
void Wipe(void* block, std::size_t size) {
    if (!block || size == 0) return;
    volatile u8* p = static_cast<volatile u8*>(block);
    for (std::size_t i = 0; i < size; ++i) p[i] = 0;
}

// The image search of a directory without the command file: 0 with the image
// path, -11 when there is none.
i32 FindNewestImage(const char* directory, char* image, std::size_t imageSize, bool* closeFailed,
                    int* closeResult) {
    // Only the file system calls here see the mapped path. The path written to image keeps the
    // caller's directory prefix, and that unmapped form is what goes on to SysMount.
    DIR* dir = opendir(SysMappedPath(directory).c_str());
    // Leaves closeFailed and closeResult untouched, so the caller has to initialise both before
    // the call.
    if (!dir) return -11;
    bool found = false;
    timespec newest{};
    while (const dirent* entry = readdir(dir)) {
        if (!IsImageName(entry->d_name)) continue;
        char path[kTextSize];
        if (std::snprintf(path, sizeof path, "%s/%s", directory, entry->d_name) >=
            static_cast<int>(sizeof path))
            continue;  // a name that does not fit would mount some other file
        struct stat st {};
        // An entry that cannot be examined is passed over, and the search goes on with the others.
        if (stat(SysMappedPath(path).c_str(), &st) != 0) continue;
        // Whole seconds decide first and nanoseconds break a tie: 100 s 9 ns is later than 100 s 5
        // ns. With fully equal times neither is later, so the image read first stays chosen.
        const bool later = st.st_mtim.tv_sec > newest.tv_sec ||
                           (st.st_mtim.tv_sec == newest.tv_sec && st.st_mtim.tv_nsec > newest.tv_nsec);
        // The found test lets the first image in whatever its time is. Compared with the zeroed
        // start value alone, a file stamped exactly 0 would never be chosen.
        if (!found || later) {
            CopyText(image, imageSize, path);
            newest = st.st_mtim;
            found = true;
        }
    }
    *closeResult = closedir(dir);
    *closeFailed = *closeResult != 0;
    return found ? 0 : -11;
}

}  // namespace

// The span views a constant with static storage, so it stays valid for the life of the program.
std::span<const u8, 16> UpdateCommandFileIv() { return kIv; }

// Success comes in two forms. If the directory itself holds a readable command file, out names
// that directory and mounted stays false; otherwise the newest image is mounted read-only, out
// becomes the mount directory and mounted turns true. Null or empty arguments give -3, a failed
// search, directory creation or mount gives -11.
i32 UpdateAppCheckAndMountISOImage(const char* directory, char* out, std::size_t outSize, bool* mounted) {
    if (mounted) *mounted = false;
    if (!directory || !out || outSize == 0) {
        AppLog("%s::%s() NULL Parameter\n", kLogPath, "UpdateAppCheckAndMountISOImage");
        return -3;
    }
    char path[kTextSize];
    (void)std::snprintf(path, sizeof path, "%s/%s", directory, kCommandFileName);
    struct stat st {};
    const std::string mapped = SysMappedPath(path);
    if (stat(mapped.c_str(), &st) == 0 && access(mapped.c_str(), R_OK) == 0) {
        // UpdateAppPrepare may pass h.mountDir as both directory and out, and then the text is
        // already in place.
        if (out != directory) CopyText(out, outSize, directory);
        return 0;
    }
    char image[kTextSize] = {};
    bool closeFailed = false;
    int closeResult = 0;
    i32 result = FindNewestImage(directory, image, sizeof image, &closeFailed, &closeResult);
    if (result != 0) {
        AppLog("%s::%s() could not find an iso file in: %s  \n", kLogPath, "UpdateAppCheckAndMountISOImage",
               directory);
    } else if (SysMkdir(kImageMountDir, 0400) != 0 && errno != EEXIST) {
        AppLog("%s::%s() could not create iso mount directory: %s\n", kLogPath,
               "UpdateAppCheckAndMountISOImage", kImageMountDir);
        result = -11;
    } else if (const int m = SysMount(image, kImageMountDir, "iso9660", SYS_MS_RDONLY, nullptr); m != 0) {
        AppLog("%s::%s() could not mount iso file: %s  error=%d\n", kLogPath,
               "UpdateAppCheckAndMountISOImage", image, m);
        result = -11;
    } else {
        if (mounted) *mounted = true;
        if (QAPrint(0, 1) == 0) {
            // The string belongs to this function and is freed below. It may be null, which the
            // log line replaces with empty text and free accepts.
            char* version = SysInfoGet(2);
            const char* slash = std::strrchr(image, '/');
            AppLogBare("Updating firmware from %s to %s\n", version ? version : "",
                       slash ? slash + 1 : image);
            free(version);
        }
        // Written only after the mount has succeeded. Since out can be the same buffer as
        // directory, writing it earlier would lose the directory that the failure messages print.
        CopyText(out, outSize, kImageMountDir);
    }
    if (closeFailed) {
        AppLog("%s::%s() could not close iso file: %s  error=%d\n", kLogPath,
               "UpdateAppCheckAndMountISOImage", image, closeResult);
        return -11;
    }
    return result;
}

// One block of twice the file's size serves both forms: the upper half takes the ciphertext, the
// lower half receives the plaintext. The outputs are cleared first and filled only on success,
// when the block passes to the caller, who gives it back through UpdateAppReleaseCommandFile.
// Codes are 101 for an absent or unusable file, 106 for a failed read or decryption, 13 for a
// failed allocation or close.
i32 UpdateAppGetDecryptedUpdateCommandFile(const u8* key, u8** outBuffer, u32* outLength, u32* allocated,
                                           const UpdateAppFileList* list) {
    constexpr const char* kFn = "UpdateAppGetDecryptedUpdateCommandFile";
    if (outBuffer) *outBuffer = nullptr;
    if (outLength) *outLength = 0;
    if (allocated) *allocated = 0;
    if (!key || !outBuffer || !outLength || !list) return 101;
    const UpdateAppFileEntry* entry = nullptr;
    // The list's own count is capped, so an oversized value cannot carry the search past
    // UPE_MAX_FILES entries.
    const u32 count = list->count <= UPE_MAX_FILES ? list->count : UPE_MAX_FILES;
    for (u32 i = 0; i < count && !entry; ++i) {
        const UpdateAppFileEntry& e = list->entries[i];
        // memchr proves that the name ends inside its field before strstr reads it as a string.
        // strstr matches anywhere, so a full path containing the command file's name is found too,
        // and the first match is taken.
        if (memchr(e.name, '\0', kNameField) && std::strstr(e.name, kCommandFileName)) entry = &e;
    }
    if (!entry) {
        AppLog("%s::%s() Could not find %s\n", kLogPath, kFn, kCommandFileName);
        return 101;
    }
    i32 result = 0;
    int fd = -1;
    u8* buffer = nullptr;
    u32 size = 0;
    // Callers test the size against kMaxCommandFile first, so the doubled size is at most 32 MiB
    // and cannot wrap. On failure buffer stays null, which the cleanup below relies on.
    auto allocate = [&](u32 bytes) {
        void* p = nullptr;
        if (bdvd_crypto_alloc_aligned(&p, 2 * bytes) != 0 || !p) {
            AppLog("%s::%s() bdvd_crypto_alloc_aligned failed\n", kLogPath, kFn);
            return false;
        }
        buffer = static_cast<u8*>(p);
        return true;
    };
    if (entry->kind == UPE_FILE_PATH) {
        // The size is taken with fstat from this descriptor and not from the path, so the limits
        // are checked on the same file that is then read.
        fd = open(SysMappedPath(entry->name).c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0) {
            AppLog("%s::%s() open failed with error %s\n", kLogPath, kFn, std::strerror(errno));
            result = 101;
        } else if (fstat(fd, &st) != 0) {
            AppLog("%s::%s() lstat failed with error %s\n", kLogPath, kFn, std::strerror(errno));
            result = 101;
        } else if (st.st_size < kMinCommandFile) {
            AppLog("%s::%s() file size is too small\n", kLogPath, kFn);
            result = 101;
        } else if (st.st_size > kMaxCommandFile) {
            AppLog("%s::%s() file size is too large\n", kLogPath, kFn);
            result = 101;
        } else if (size = static_cast<u32>(st.st_size); !allocate(size)) {
            result = 13;
        } else {
            u32 got = 0;
            // read may deliver less than asked, so the loop continues until size bytes are in.
            // With size 48, a first read of 32 lands at offset 48 and the remaining 16 at offset
            // 80. An error or early end of file leaves got short and gives 106.
            while (got < size) {
                const ssize_t n = read(fd, buffer + size + got, size - got);
                if (n <= 0) break;
                got += static_cast<u32>(n);
            }
            if (got != size) {
                AppLog("%s::%s() read to crypto buffer failed with error %s\n", kLogPath, kFn,
                       std::strerror(errno));
                result = 106;
            }
        }
    } else if (entry->kind == UPE_FILE_MEMORY) {
        if (entry->size < kMinCommandFile) {
            AppLog("%s::%s() file size is too small\n", kLogPath, kFn);
            result = 101;
        } else if (entry->size > kMaxCommandFile) {
            AppLog("%s::%s() file size is too large\n", kLogPath, kFn);
            result = 101;
        } else if (!entry->data) {
            result = 101;
        } else if (size = entry->size; !allocate(size)) {
            result = 13;
        } else {
            // The entry's data is copied and not decrypted where it lies, so the ciphertext wipe
            // below clears this copy and leaves the entry's memory alone.
            std::memcpy(buffer + size, entry->data, size);
        }
    } else {
        AppLog("%s::%s() Could not find %s\n", kLogPath, kFn, kCommandFileName);
        result = 101;
    }
    u32 length = size;
    if (result == 0) {
        if (bdvd_crypto_decrypt_aes_cbc_nh(key, buffer + size, buffer, size, kIv.data()) != 0) {
            AppLog("%s::%s() bdvd_crypto_decrypt_aes_cbc failed\n", kLogPath, kFn);
            result = 106;
        } else {
            // The last byte p counts as padding only if the final p bytes all equal p. For size 48
            // ending in five bytes of value 5 the length becomes 43; if one of those five differs,
            // it stays 48. A p of 0 removes nothing, and a p of size or more is not taken as
            // padding. Size is at least 20 here, so the index is in range.
            const u8 p = buffer[size - 1];
            bool padded = p < size;
            for (u32 i = 0; padded && i < p; ++i) padded = buffer[size - 1 - i] == p;
            if (padded) length = size - p;
            if (length < kMinCommandFile) {
                AppLog("%s::%s() file size is too small\n", kLogPath, kFn);
                result = 101;
            }
        }
    }
    // A failed close overrides the result even when decryption succeeded, and the block is then
    // wiped and freed like after any other failure.
    if (fd >= 0 && close(fd) != 0) {
        AppLog("%s::%s() close failed with error %s\n", kLogPath, kFn, std::strerror(errno));
        result = 13;
    }
    if (buffer) Wipe(buffer + size, size);  // the ciphertext is not needed past here
    if (result != 0) {
        if (buffer) {
            // The lower half may already hold plaintext, for instance when only the close failed,
            // so it is cleared before the block goes back.
            Wipe(buffer, size);
            bdvd_crypto_alloc_free(buffer);
        }
        return result;
    }
    *outBuffer = buffer;
    *outLength = length;
    // The full block size, not the text's length, so that the later release wipes both halves.
    if (allocated) *allocated = 2 * size;
    return 0;
}

// Without a command file this does nothing, so it can run before each preparation and again at the
// task's end. Both callers destroy the upe instance first, because upe_init_for_disc was given
// this buffer. The wipe needs commandAllocated, so the fields are zeroed last.
void UpdateAppReleaseCommandFile(UpdateAppHandle& h) {
    if (!h.commandFile) return;
    Wipe(h.commandFile, h.commandAllocated);
    bdvd_crypto_alloc_free(h.commandFile);
    h.commandFile = nullptr;
    h.commandLength = 0;
    h.commandAllocated = 0;
}

// Can run more than once in a task, since a restart leads back to the preparing state; the
// instance and command file of an earlier attempt are therefore dropped before new ones are made.
// Negative results come from the image search and positive ones from the update service, and the
// task picks its result table by that sign. After a failure, whatever was already made stays in
// the handle for UpdateAppReleasePrepared.
i32 UpdateAppPrepare(UpdateAppHandle& h) {
    constexpr const char* kFn = "UpdateAppPrepare";
    const bool network = h.updateMedium.type == kUpdateMediumNetwork;
    if (!network) {
        // A repeated attempt in the same task starts from the directory the earlier one settled
        // on. If that is the mounted image, its command file is found directly, mounted comes back
        // false, and isoMounted keeps its 1 so that the image is still unmounted at the end.
        const char* directory = h.mountDir[0] != '\0' ? h.mountDir : h.source;
        bool mounted = false;
        const i32 found = UpdateAppCheckAndMountISOImage(directory, h.mountDir, sizeof h.mountDir, &mounted);
        if (found != 0) {
            AppLog("%s::%s() Failed to find update files in %s\n", kLogPath, kFn, directory);
            h.fileList.baseDir = directory;
            return found;
        }
        // Only an image the task mounted is unmounted at its end; the
        // medium itself belongs to whoever mounted it.
        if (mounted) h.isoMounted = 1;
        h.fileList.baseDir = h.mountDir;
    }
    if (h.upeInstance) {
        // The pointer is cleared before the result is looked at, so an instance that failed to be
        // destroyed is not destroyed a second time at release. The update date came from that
        // instance and goes with it.
        const int destroyed = upe_destroy(h.upeInstance);
        h.upeInstance = nullptr;
        h.updateDate = nullptr;
        if (destroyed != 0) {
            AppLog("%s::%s() upe_destroy failed\n", kLogPath, kFn);
            return 13;
        }
    }
    UpdateAppReleaseCommandFile(h);
    if (!h.keyBuffer) {
        void* key = nullptr;
        if (bdvd_crypto_alloc_aligned(&key, kKeyBytes) != 0 || !key) {
            AppLog("%s::%s() bdvd_crypto_alloc_aligned failed\n", kLogPath, kFn);
            return 13;
        }
        h.keyBuffer = static_cast<u8*>(key);
        if (!h.keyService || SysKeyServiceGetUpdateKey(h.keyService, h.keyBuffer) != 0) {
            AppLog("%s::%s() key retrieval failed\n", kLogPath, kFn);
            return 13;
        }
        h.keyFilled = true;
    }
    if (const int created = upe_create(&h.upeInstance); created != 0) {
        AppLog("%s::%s() upe_create failed with return code %d\n", kLogPath, kFn, created);
        // Nulled again so that neither the release nor a later attempt passes a half-made instance
        // to upe_destroy.
        h.upeInstance = nullptr;
        return created;
    }
    // Other media get a list of exactly one entry, the path of the command file. For the network
    // the list and its base directory are used as they stand.
    if (!network) {
        UpdateAppFileEntry entry{};
        entry.kind = UPE_FILE_PATH;
        // A path longer than the entry holds is left out rather than cut to
        // name some other file: the command file is then not found.
        const std::string path = std::string(h.mountDir) + "/" + kCommandFileName;
        if (path.size() < sizeof entry.name) CopyText(entry.name, sizeof entry.name, path.c_str());
        h.fileList.entries[0] = entry;
        h.fileList.count = 1;
    }
    if (const i32 read = UpdateAppGetDecryptedUpdateCommandFile(h.keyBuffer, &h.commandFile, &h.commandLength,
                                                                &h.commandAllocated, &h.fileList);
        read != 0)
        return read;
    // The installed date goes with every update, the network's too: whoever
    // answers a URL must not be able to install an older firmware unless the
    // host allowed rollback.
    const char* date = h.allowRollback ? nullptr : h.currentDate;
    const char* device = h.ignoreDeviceName ? nullptr : h.deviceName;
    // The validator is read at this moment, so one set through UpdateAppSetImageValidator counts
    // from the next preparation on and does not change a table already handed over.
    const UPE_CALLBACKS callbacks{0, gValidate.load(), &CryptoAlloc, &bdvd_crypto_alloc_free};
    const UPE_RESERVED zero{};
    const u32 kind = SourceKindOf(h.updateMedium.type);
    const char* updateDate = nullptr;
    const char* updateVersion = nullptr;
    const int init =
        upe_init_for_disc(h.upeInstance, &h.fileList, h.commandFile, h.commandLength, device, date,
                          h.currentVersion, &callbacks, &zero, kind, &updateDate, &updateVersion);
    // Handled apart only for its log line, which names both dates; the task turns the code into
    // UPDATE_RESULT_OLDER.
    if (init == 102) {
        AppLog("%s::%s() Update failed because update FW date of %s is older than current FW date of %s\n",
               kLogPath, kFn, updateDate ? updateDate : "", h.currentDate);
        return 102;
    }
    if (init != 0) return init;
    // The version is copied into the handle, while the date stays a pointer and is nulled wherever
    // the instance is destroyed. Both have to be set before the info record below is built from
    // them.
    CopyText(h.updateVersion, sizeof h.updateVersion, updateVersion);
    h.updateDate = updateDate;
    h.info = UpdateAppInfo{h.deviceName, h.currentVersion, h.updateDate ? h.updateDate : "", h.updateVersion,
                           kind};
    return 0;
}

// Needs a successful UpdateAppPrepare before it; with no instance it returns 13. The call runs on
// the update task, which reads no messages until it returns.
i32 UpdateAppFlash(UpdateAppHandle& h) {
    if (!h.upeInstance) return 13;
    return upe_software_update(h.upeInstance, &h, &UpdateAppFlashProgressIndicationCb);
}

// Each step tests its own field, so this works from any stage of preparation, including none. The
// order matters: the instance goes before the command file it was given, and the image is
// unmounted last, after the instance that was given paths on it.
void UpdateAppReleasePrepared(UpdateAppHandle& h) {
    if (h.upeInstance && upe_destroy(h.upeInstance) != 0)
        AppLog("%s::%s() upe_destroy failed\n", kLogPath, "UpdateAppTask");
    h.upeInstance = nullptr;
    h.updateDate = nullptr;
    UpdateAppReleaseCommandFile(h);
    if (h.keyBuffer) {
        // Has to come before the free, while the block still belongs to this code.
        Wipe(h.keyBuffer, kKeyBytes);
        bdvd_crypto_alloc_free(h.keyBuffer);
        h.keyBuffer = nullptr;
        h.keyFilled = false;
    }
    if (h.isoMounted) {
        // The mount layer's forced unmount: no shell sees the path.
        if (SysUmount2(h.mountDir, SYS_MNT_FORCE) != 0)
            AppLog("%s::%s() could not umount directory: %s  error=%d\n", kLogPath, "UpdateAppTask",
                   h.mountDir, errno);
        h.isoMounted = 0;
    }
}

}  // namespace update

extern "C" void UpdateAppSetImageValidator(upe_validate_fn validate) { update::gValidate.store(validate); }
