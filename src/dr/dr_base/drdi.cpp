/*
 * Forwards file calls to five functions installed at run time, so callers need not know where a
 * file's bytes come from. DRDIInitialize has to succeed first; until then, and again after
 * DRDIUninitialize, the other calls answer DRDI_NOT_INITIALIZED. An open allocates a handle that
 * carries the source's file id, and later calls pass that id to the installed functions until a
 * successful close frees the handle. The table, the source type and the initialised flag are
 * shared by the whole process, with the flag guarding the other two.
 */
#include "dr/dr_base/drdi.h"

#include <atomic>
#include <cstring>

#include "os/os.h"
#include "util/log.h"

namespace {

// The layer's process-wide state. The flag and the type are read by every
// prefetch task; the table is written only while no prefetcher reads.
std::atomic<u32> gInitialized{0};
// Meaningful only while the flag is set: it starts at 0, which is also a valid type, and goes to
// DRDI_SOURCE_NONE on uninitialise.
std::atomic<u32> gSourceType{0};
// Plain pointers, not atomics: they are written before the flag's release store, so a thread that
// sees the flag set through its acquire load sees the full table as well.
DRDI_OPEN_FN gOpen = nullptr;
DRDI_CLOSE_FN gClose = nullptr;
DRDI_READ_FN gRead = nullptr;
DRDI_SEEK_FN gSeek = nullptr;
DRDI_TELL_FN gTell = nullptr;

// Gate at the head of the calls that need the table. `call` is the caller's own name, so that the
// log line points at the refused call.
bool Initialized(const char* call) {
    if (gInitialized.load(std::memory_order_acquire)) return true;
    AppLog("%s(): DRDI is un-initialized!\n", call);
    return false;
}

// Catches a null handle only; a handle that was already closed is not recognised.
bool HandleGiven(const DRDI_FILE_HANDLE* handle, const char* call) {
    if (handle) return true;
    AppLog("%s(): File handle is NULL!\n", call);
    return false;
}

}  // namespace

extern "C" {

// All the checks come before the first store, so a refused call leaves the installed table and
// type as they were.
i32 DRDIInitialize(u32 sourceType, const DRDI_CONFIG* config) {
    if (gInitialized.load(std::memory_order_acquire)) {
        AppLog("%s(): DRDI is already initialized!\n", __func__);
        return DRDI_ALREADY_INITIALIZED;
    }
    // Types 0 to 3 pass. 4 is refused, which keeps DRDI_SOURCE_NONE from being installed as a real
    // source.
    if (sourceType >= DRDI_SOURCE_TYPES) {
        AppLog("%s(): DRDI may only be configured for HD DVD Advanced Content!\n", __func__);
        return DRDI_INVALID_ARGUMENT;
    }
    if (!config) {
        AppLog("%s(): DRDI configuration information is NULL!\n", __func__);
        return DRDI_INVALID_ARGUMENT;
    }
    // A table with a hole would be called through a null pointer later.
    if (!config->open || !config->close || !config->read || !config->seek || !config->tell) {
        AppLog("%s(): DRDI configuration information is incomplete!\n", __func__);
        return DRDI_INVALID_ARGUMENT;
    }
    gOpen = config->open;
    gClose = config->close;
    gRead = config->read;
    gSeek = config->seek;
    gTell = config->tell;
    gSourceType.store(sourceType, std::memory_order_relaxed);
    // Has to stay the last store: it publishes the table and the type written above.
    gInitialized.store(1, std::memory_order_release);
    return DRDI_SUCCESS;
}

// Clears the flag but leaves the five pointers in place; the next initialise overwrites them.
i32 DRDIUninitialize(void) {
    if (!gInitialized.load(std::memory_order_acquire)) {
        AppLog("%s(): DRDI is already un-initialized!\n", __func__);
        return DRDI_NOT_INITIALIZED;
    }
    gSourceType.store(DRDI_SOURCE_NONE, std::memory_order_relaxed);
    gInitialized.store(0, std::memory_order_release);
    return DRDI_SUCCESS;
}

i32 DRDIGetSourceType(u32* type) {
    if (!Initialized(__func__)) return DRDI_NOT_INITIALIZED;
    if (!type) {
        AppLog("%s(): Source type destination is NULL!\n", __func__);
        return DRDI_INVALID_ARGUMENT;
    }
    *type = gSourceType.load(std::memory_order_relaxed);
    return DRDI_SUCCESS;
}

// `*out` is written only on success, so a failed open leaves the caller's variable as it was.
i32 DRDIFileOpen(char* name, u32 mode, DRDI_FILE_HANDLE** out) {
    if (!Initialized(__func__)) return DRDI_NOT_INITIALIZED;
    if (!name) {
        AppLog("%s(): File URI is NULL!\n", __func__);
        return DRDI_INVALID_ARGUMENT;
    }
    if (mode >= 2) {
        AppLog("%s(): DRDI cannot open files for anything other than reading!\n", __func__);
        return DRDI_INVALID_ARGUMENT;
    }
    if (!out) {
        AppLog("%s(): File handle destination is NULL!\n", __func__);
        return DRDI_INVALID_ARGUMENT;
    }
    // Allocated before the source opens the file, so that running out of memory never leaves an
    // open source file to close.
    auto* handle = static_cast<DRDI_FILE_HANDLE*>(OS_MemAlloc(sizeof(DRDI_FILE_HANDLE)));
    if (!handle) {
        AppLog("%s(): Could not allocate file handle!\n", __func__);
        return DRDI_FAILURE;
    }
    std::memset(handle, 0, sizeof *handle);
    i32 file = 0;
    if (gOpen(name, &file) != 0) {
        AppLog("%s(): Could not open the specified file!\n", __func__);
        OS_MemFree(handle);  // nobody else holds it
        return DRDI_OPEN_FAILED;
    }
    // Keeps at most 1023 bytes plus the terminator: a name of 2000 characters is stored as its
    // first 1023, while the source was given all of it.
    const std::size_t length = strnlen(name, DRDI_NAME_SIZE - 1);
    std::memcpy(handle->name, name, length);
    handle->name[length] = '\0';
    handle->mode = mode;
    handle->position = 0;
    handle->file = file;
    *out = handle;
    return DRDI_SUCCESS;
}

i32 DRDIFileClose(DRDI_FILE_HANDLE* handle) {
    if (!Initialized(__func__)) return DRDI_NOT_INITIALIZED;
    if (!HandleGiven(handle, __func__)) return DRDI_INVALID_ARGUMENT;
    if (gClose(handle->file) != 0) {
        AppLog("%s(): Could not close the specified file!\n", __func__);
        return DRDI_FAILURE;
    }
    // Reached only once the source has closed the file. The wipe removes the name and file id
    // before the memory goes back.
    std::memset(handle, 0, sizeof *handle);
    OS_MemFree(handle);
    return DRDI_SUCCESS;
}

i32 DRDIFileRead(DRDI_FILE_HANDLE* handle, u32 size, void* buffer, u32* got) {
    if (!Initialized(__func__)) return DRDI_NOT_INITIALIZED;
    if (!HandleGiven(handle, __func__)) return DRDI_INVALID_ARGUMENT;
    if (!buffer) {
        AppLog("%s(): Destination of the read result data is NULL!\n", __func__);
        return DRDI_INVALID_ARGUMENT;
    }
    if (size == 0) return DRDI_SUCCESS;
    // Starts at 0, so a source that fails without setting the count is reported as having read
    // nothing.
    u32 read = 0;
    const i32 status = gRead(handle->file, size, buffer, &read);
    i32 result = DRDI_SUCCESS;
    // End of file and read error keep their values, -7 and -6. The source's null-pointer code is
    // -3, which in this layer means already initialised, so it becomes DRDI_FAILURE.
    switch (status) {
        case 0:
            break;
        case DRDI_SOURCE_EOF:
            AppLog("%s(): File %s, OS_FileRead returned OS_FILE_EOF!\n", __func__, handle->name);
            result = DRDI_END_OF_FILE;
            break;
        case DRDI_SOURCE_ERROR:
            AppLog("%s(): File %s, OS_FileRead returned OS_FILE_ERROR!\n", __func__, handle->name);
            result = DRDI_READ_ERROR;
            break;
        case DRDI_SOURCE_NULL_PTR:
            AppLog("%s(): OS_FileRead returned LOADER_NULL_PTR!\n", __func__);
            result = DRDI_FAILURE;
            break;
        default:
            AppLog("%s(): File %s, OS_FileRead returned UNKNOWN STATUS (0x%08x)!\n", __func__, handle->name,
                   static_cast<u32>(status));
            break;
    }
    // Stored after the switch, so a short read that ends in DRDI_END_OF_FILE still tells how many
    // bytes arrived.
    if (got) *got = read;
    return result;
}

// Only the origin is checked here; the offset goes to the source as given, and whether it lies
// within the file is the source's decision.
i32 DRDIFileSeek(DRDI_FILE_HANDLE* handle, i32 origin, i64 offset) {
    if (!Initialized(__func__)) return DRDI_NOT_INITIALIZED;
    if (!HandleGiven(handle, __func__)) return DRDI_INVALID_ARGUMENT;
    if (origin < DRDI_SEEK_SET || origin > DRDI_SEEK_END) {
        AppLog("%s(): Invalid seek origin (%d)!\n", __func__, origin);
        return DRDI_INVALID_ARGUMENT;
    }
    if (gSeek(handle->file, origin, offset) != 0) {
        AppLog("%s(): Could not seek to the specified file location!\n", __func__);
        return DRDI_FAILURE;
    }
    return DRDI_SUCCESS;
}

// Asks the source each time instead of using the handle's own position field.
i32 DRDIFileTell(DRDI_FILE_HANDLE* handle, u64* position) {
    if (!Initialized(__func__)) return DRDI_NOT_INITIALIZED;
    if (!HandleGiven(handle, __func__)) return DRDI_INVALID_ARGUMENT;
    if (!position) {
        AppLog("%s(): Destination of the current file pointer location is NULL!\n", __func__);
        return DRDI_INVALID_ARGUMENT;
    }
    if (gTell(handle->file, position) != 0) {
        AppLog("%s(): Could not find the current file location!\n", __func__);
        return DRDI_FAILURE;
    }
    return DRDI_SUCCESS;
}

// Combines two origins: the size is looked up by the stored name through OS_FileSize, the position
// comes from the open file through the source. On failure the record may be partly filled, so use
// it only when the result is 0.
i32 DRDIFileGetInformation(DRDI_FILE_HANDLE* handle, DRDI_FILE_INFO* info) {
    if (!Initialized(__func__)) return DRDI_NOT_INITIALIZED;
    if (!HandleGiven(handle, __func__)) return DRDI_INVALID_ARGUMENT;
    if (!info) {
        AppLog("%s(): Destination of the file information is NULL!\n", __func__);
        return DRDI_INVALID_ARGUMENT;
    }
    info->handle = handle;
    if (OS_FileSize(handle->name, &info->size) != 0) {
        AppLog("%s(): Could not load the file size!\n", __func__);
        return DRDI_FAILURE;
    }
    if (DRDIFileTell(handle, &info->position) != 0) {
        AppLog("%s(): Could not load the file pointer location!\n", __func__);
        return DRDI_FAILURE;
    }
    info->mode = handle->mode;
    // The handle's own field, set to 0 at open and not moved by the reads and seeks here;
    // `info->position` is the live one.
    info->handlePosition = handle->position;
    return DRDI_SUCCESS;
}

}  // extern "C"
