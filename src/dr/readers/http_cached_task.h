// The download task of the HTTP data cache ("HttpReaderTask"): it opens the
// resource with an HTTP reader in cached mode and downloads it once, from the
// first byte, into the cache's objects in order.
#pragma once

#include <atomic>

#include "decoder/bkni.h"
#include "dr/readers/data_cache.h"

// Filled by the cache's owner, read and written by the task. The stop flag
// and the status are polled by the other side, so they are atomics; the
// handle is written by the task before its status leaves kDownloadStarting,
// and read by the owner only after.
struct tagHTTP_DOWNLOAD_RECORD {
    char* path = nullptr;  // the owner's string, not copied
    cDataCache* cache = nullptr;
    int* handle = nullptr;  // receives the task's reader handle
    std::atomic<bool> stop{false};
    BKNI_EventObj* event = nullptr;  // set by the reading side when it frees an object
    std::atomic<int> status{0};
};

inline constexpr int kDownloadStarting = -8;

// The task body: -2 for no record, -1 when the open failed, else 0 once the
// stop flag was seen and the reader closed (the read's result is left in the
// record's status).
int httpCachedFileReaderTask(void* parameters);
