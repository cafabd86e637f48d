// The download task with a reading side that does what the cache's owner
// must (the slide rule of the cache): reads at its own position from the
// ring only, and frees the oldest object once more than a third of the ring
// lies behind it, waking the download and waiting until it took the object.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/bkni.h"
#include "dr/readers/data_cache.h"
#include "dr/readers/data_reader.h"
#include "dr/readers/http_cached_task.h"
#include "os/os.h"
#include "runtime/wait_until.h"

class CacheDownload {
public:
    CacheDownload(const std::string& url, unsigned count, unsigned size)
        : url_(url), memory_(std::size_t{count} * size) {
        cache.initMemObject(memory_.data(), count, size);
        EXPECT_EQ(BKNI_CreateEvent(&record.event), BKNI_SUCCESS);
        record.path = url_.data();
        record.cache = &cache;
        record.handle = &handle;
        record.status = kDownloadStarting;
    }
    ~CacheDownload() {
        Stop();
        BKNI_DestroyEvent(record.event);
    }

    // 0 once the task has opened its reader, else the task's status.
    int Start() {
        task_ = OS_TaskSpawnParam("HttpReaderTask", 128, 16384, httpCachedFileReaderTask, &record, 0);
        if (task_ == OS_INVALID_HANDLE) return -100;
        while (record.status.load() == kDownloadStarting) BKNI_Sleep(100);
        return record.status.load();
    }
    // Stops the download and joins the task; the join's result.
    int Stop() {
        if (task_ == OS_INVALID_HANDLE) return -1;
        record.stop = true;
        const int rc = OS_TaskJoin(task_);
        OS_TaskDelete(task_);
        task_ = OS_INVALID_HANDLE;
        return rc;
    }

    // Reads `size` bytes at the reading position from the ring, waiting for
    // the download while the bytes are not there yet; 1 when served.
    int ReadNext(unsigned size, std::string* out) {
        std::vector<char> buf(size);
        unsigned got = 0;
        int served = 0;
        WaitUntil(
            [&] {
                served = cache.checkDataCache(size, buf.data(), &got, pos);
                return served == 1 || cache.downloadDone.load();
            },
            60000);
        if (served) {
            out->append(buf.data(), got);
            pos += got;
        }
        Slide();
        return served;
    }

    void Slide() {
        const i64 oldest = cache.oldestByte.load();
        if (cache.freeObjects() != 0 || pos >= cache.endByte.load() || pos == oldest) return;
        if (static_cast<i64>(cache.TotalMemSize) / (pos - oldest) >= 3) return;
        cache.freeOldestMemObject();
        cache.oldestByte.fetch_add(cache.MemObjectSize);
        slides++;
        BKNI_SetEvent(record.event);
        // Until the download has taken the freed object, or has ended.
        while (cache.freeObjects() != 0 && !cache.downloadDone.load()) BKNI_Sleep(100);
        if (cache.freeObjects() == 0) takenAfterSlide++;
    }

    cDataCache cache;
    tagHTTP_DOWNLOAD_RECORD record;
    int handle = 0;
    i64 pos = 0;
    u32 slides = 0;
    u32 takenAfterSlide = 0;

private:
    std::string url_;
    std::vector<u8> memory_;
    u32 task_ = OS_INVALID_HANDLE;
};
