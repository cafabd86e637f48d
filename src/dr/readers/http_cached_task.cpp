#include "dr/readers/http_cached_task.h"

#include "dr/readers/data_reader.h"
#include "dr/readers/http_reader.h"
#include "dr/readers/reader_table.h"
#include "util/log.h"

// Not a task loop: the task reads no queue. It runs one download and then
// waits for its stop flag, which every wait it makes (the transfer's wait for
// a free object included) checks at least once a second.
int httpCachedFileReaderTask(void* parameters) {
    constexpr const char* kName = "httpCachedFileReaderTask";
    auto* record = static_cast<tagHTTP_DOWNLOAD_RECORD*>(parameters);
    if (!record) return -2;
    int handle = 0;
    if (readerOpenX(&handle, record->path, nullptr) != kReaderOk) {
        if (record->handle) *record->handle = 0;
        record->status.store(-1, std::memory_order_release);
        return -1;
    }
    if (record->handle) *record->handle = handle;
    record->status.store(0, std::memory_order_release);

    int rc = kReaderNoFile;
    unsigned int got = 0;
    cDataCache* cache = record->cache;
    if (cache) {
        // The handle family gives no pointer: the reader was made by path,
        // and only an HTTP path makes the reader that can fill a cache.
        AppLog("%s:%d SetCacheInfo %p", kName, __LINE__, static_cast<void*>(cache));
        rc = kReaderFailed;
        const std::shared_ptr<cDataReader> reader = ReaderOfHandle(handle);
        if (auto* http = dynamic_cast<cHttpReader*>(reader.get())) {
            http->SetCacheInfo(cache, &record->stop, record->event);
            AppLog("%s:%d Seek %p", kName, __LINE__, static_cast<void*>(http));
            http->Seek(0, 0);
            u8* first = cache->getMemObject();
            AppLog("%s:%d Starting http read %p %u %p", kName, __LINE__, static_cast<void*>(http),
                   cache->MemObjectSize, static_cast<void*>(first));
            rc = first ? http->Read(cache->MemObjectSize, first, &got) : kReaderFailed;
            AppLog("%s: http read return code=%d size=%u", kName, rc, got);
        }
        cache->endByte.fetch_add(static_cast<i64>(got), std::memory_order_release);
        cache->downloadFailed.store(rc == kReaderReadFailed, std::memory_order_release);
        cache->downloadDone.store(true, std::memory_order_release);
    }
    while (!record->stop.load(std::memory_order_acquire)) {
        if (record->event)
            BKNI_WaitForEvent(record->event, 100);
        else
            BKNI_Sleep(100);
    }
    AppLog("%s: StopFlag=true!", kName);
    readerCloseX(handle);
    record->status.store(rc, std::memory_order_release);
    return 0;
}
