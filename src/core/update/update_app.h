// The update navigator: finds a firmware update on a disc or a file-system
// medium (the command file directly, or inside the newest ISO image there),
// or downloads it as a tar archive from a URL, decrypts its command file and
// hands both to the flashing service, which checks and writes it. All work
// runs in "UpdateTask"; the host hears of it through status event 65 and the
// play state.
//
// The records event 65 points at carry native pointers: p2 is the record's
// address and p3 its sizeof, so a 64-bit host reads them as they are.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/metanav/engine/metanav_types.h"
#include "flash/upe.h"
#include "util/types.h"

// The files handed to the flashing service: its own list, which only it reads.
using UpdateAppFileList = UPE_FILE_LIST;
using UpdateAppFileEntry = UPE_FILE_ENTRY;

// Message ids of the task's queue.
enum : u32 {
    UPDATE_MSG_ACCEPT = 1,
    UPDATE_MSG_DECLINE = 2,
    UPDATE_MSG_STOP = 3,
    UPDATE_MSG_RESTART = 4,
    UPDATE_MSG_EXIT = 5,
};

// The task's states.
enum : u32 {
    UPDATE_STATE_IDLE = 0,
    UPDATE_STATE_DOWNLOAD = 1,
    UPDATE_STATE_PREPARE = 2,
    UPDATE_STATE_FLASH = 3,
    UPDATE_STATE_FINISHED = 4,
    UPDATE_STATE_RESULT = 5,
    UPDATE_STATE_COMPLETE = 6,
};

// Kinds of status event 65 (its first parameter).
enum : u32 {
    UPDATE_EVENT_INFO = 1,
    UPDATE_EVENT_FLASH_PROGRESS = 2,
    UPDATE_EVENT_DOWNLOAD_PROGRESS = 3,
    UPDATE_EVENT_DISC_DONE = 4,
    UPDATE_EVENT_RESULT = 5,
    UPDATE_EVENT_COMPLETE = 6,
};

// Result codes of UpdateAppResult.
enum : u32 {
    UPDATE_RESULT_OK = 0,
    UPDATE_RESULT_OTHER = 999,
    UPDATE_RESULT_DECLINED = 1000,
    UPDATE_RESULT_COMMAND_FILE = 2000,
    UPDATE_RESULT_IMAGE = 3000,
    UPDATE_RESULT_NO_BUFFER = 4000,
    UPDATE_RESULT_NO_PARAMETER = 5000,
    UPDATE_RESULT_TRANSFER_SETUP = 10000,
    UPDATE_RESULT_HTTP_STATUS = 11000,
    UPDATE_RESULT_NOT_FOUND = 12000,
    UPDATE_RESULT_OLDER = 13000,
    UPDATE_RESULT_SIGNATURE = 17000,
    UPDATE_RESULT_OTHER_DEVICE = 18000,
    UPDATE_RESULT_NOT_ARCHIVE = 19000,
};

// Source kinds of UpdateAppInfo and of the flashing service.
enum : u32 {
    UPDATE_SOURCE_OTHER = 0,
    UPDATE_SOURCE_DISC = 1,
    UPDATE_SOURCE_FILE_SYSTEM = 2,
    UPDATE_SOURCE_NETWORK = 3,
};

// The medium type of a network update.
inline constexpr u32 kUpdateMediumNetwork = 6;

struct UpdateAppInfo {
    const char* deviceName;
    const char* currentVersion;
    const char* updateDate;  // the flashing service's text
    const char* updateVersion;
    u32 sourceKind;
};

struct UpdateAppProgress {
    i32 percent;
    i32 secondsRemaining;
};
static_assert(sizeof(UpdateAppProgress) == 8);

struct UpdateAppResult {
    u32 result;
    i32 detail;           // a failed download: the HTTP status or the transfer library's code
    const char* version;  // the installed version; the update's after a successful flash
    u32 mediumType;
};

extern "C" {

// Always 0; the handle, or null, in *handle. url may be null.
i32 UpdateAppInitialize(void* loader, void** handle, ZEBU_MEDIUM_INFO updateMedium, const char* url,
                        ZEBU_MEDIUM_INFO storageMedium, i32 allowRollback, i32 ignoreDeviceName);
i32 UpdateAppUnInitialize(void* handle);
// 0; -1 for a null handle, a handle without a queue, a task that cannot be
// made, a post that fails, or a task that already flashed (a restart is due).
i32 UpdateAppStartNav(void* handle);
i32 UpdateAppStopNav(void* handle);
i32 UpdateAppCommandHandler(void* handle, ZEBU_COMMAND command, u32 parameter);
// The play state: 56, 2, 1 or 4; 67 for no handle.
u32 UpdateAppGetNavState(void* handle);
i32 UpdateAppExit(void* handle);

// The host's firmware-image decrypt-and-validate function, handed to the
// flashing service; null (the default) checks each image by its digest.
void UpdateAppSetImageValidator(upe_validate_fn validate);

void UpdateAppDownloadProgressIndicationCb(int percent, int seconds);
void UpdateAppFlashProgressIndicationCb(void* context, int percent, int seconds);

}  // extern "C"
