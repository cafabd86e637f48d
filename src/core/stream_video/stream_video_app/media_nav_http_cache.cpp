// The cache's owner and the file source over the cached download.
//
// How a download lives: mediaNavOpenTask starts it (or, while one runs,
// hands out its reader); mediaNavCloseTask leaves it running, so that the
// header pass and the play pass of one item share one download; only
// mediaNavDestroyHttpReaderTask stops and joins it, after which its reader
// is closed and the next open starts a new download. So no closed reader's
// handle is ever handed out.
#include <new>

#include "core/stream_video/stream_video_app/media_nav_file.h"
#include "core/stream_video/stream_video_app/media_nav_state.h"
#include "decoder/bkni.h"
#include "dr/readers/data_reader.h"
#include "dr/readers/http_cached_task.h"
#include "os/os.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "util/log.h"

using media_nav::Http;

namespace {

constexpr u32 kVideoObject = 524288;
constexpr u32 kMusicObject = 65536;

struct Download {
    u32 task = OS_INVALID_HANDLE;  // the running "HttpReaderTask"; none: OS_INVALID_HANDLE
    int readerHandle = 0;
    tagHTTP_DOWNLOAD_RECORD record;
};

Download& D() {
    static Download d;
    return d;
}

bool Running() { return D().task != OS_INVALID_HANDLE; }

void ClearRecord(tagHTTP_DOWNLOAD_RECORD& r) {
    r.path = nullptr;
    r.cache = nullptr;
    r.handle = nullptr;
    r.stop = false;
    r.event = nullptr;
    r.status = 0;
}

}  // namespace

int mediaNavCreateHttpCache(void* peHandle, bool video) {
    media_nav::HttpState& s = Http();
    s.objectSize = video ? kVideoObject : kMusicObject;
    if (s.cache) {
        s.cache->initMemObject(s.cacheBlock, kMediaNavCacheObjects, s.objectSize);
        return 1;
    }
    const u32 wanted = kMediaNavCacheObjects * s.objectSize;
    u32 size = wanted;
    void* block = PEiConfigureAllocateGraphicsMemory(peHandle, &size, 1);
    if (size != wanted) {
        AppLog("%s: ERROR RequestedSize=%u actual=%u\n", __func__, wanted, size);
        s.objectSize = size / kMediaNavCacheObjects;
    }
    if (!block) {
        AppLog("%s:new Failed!!!\n", __func__);
        return 0;
    }
    s.cacheBlock = block;
    s.cache = new (std::nothrow) cDataCache;
    if (!s.cache) {
        PEiConfigureReleaseGraphicsMemory(peHandle);
        s.cacheBlock = nullptr;
        AppLog("%s:new pHttpDataCache Failed!!!\n", __func__);
        return 0;
    }
    s.cache->initMemObject(block, kMediaNavCacheObjects, s.objectSize);
    return 1;
}

void mediaNavDestroyHttpCache(void* peHandle) {
    media_nav::HttpState& s = Http();
    // A download still writing into the ring must end before its memory goes.
    if (Running()) mediaNavDestroyHttpReaderTask();
    if (s.cacheBlock) {
        PEiConfigureReleaseGraphicsMemory(peHandle);
        s.cacheBlock = nullptr;
    }
    delete s.cache;
    s.cache = nullptr;
    tagHTTP_DOWNLOAD_RECORD& r = D().record;
    if (r.event) BKNI_DestroyEvent(r.event);
    ClearRecord(r);
}

int mediaNavOpenTask(char* path, int* handle) {
    media_nav::HttpState& s = Http();
    Download& d = D();
    AppLog("%s: file=%s handle=0x%x\n", __func__, path ? path : "(null)",
           handle ? static_cast<unsigned>(*handle) : 0u);
    if (!path || !handle || !s.cache) {
        AppLog("%s: invalid parameters file=%p handle=%p cache=%p\n", __func__, static_cast<void*>(path),
               static_cast<void*>(handle), static_cast<void*>(s.cache));
        return -2;
    }
    // A download whose open failed has ended and holds no reader: it is
    // joined here, and this open starts afresh.
    if (Running() && d.record.status.load() == -1) mediaNavDestroyHttpReaderTask();
    if (Running()) {
        *handle = d.readerHandle;
        media_nav::ForgetFailure(*handle);
        AppLog("%s: Cach File Already Opened!! handle=%d\n", __func__, *handle);
        return 0;
    }
    s.disableTrickPlay = true;
    s.initCache = false;
    s.cache->initMemObject(s.cacheBlock, kMediaNavCacheObjects, s.objectSize);
    s.cache->oldestByte = 0;
    s.cache->endByte = 0;
    tagHTTP_DOWNLOAD_RECORD& r = d.record;
    if (!r.event && BKNI_CreateEvent(&r.event) != BKNI_SUCCESS) {
        AppLog("%s: HttpTaskEvent BKNI_CreateEvent failed", __func__);
        r.event = nullptr;
        return -1;
    }
    d.readerHandle = 0;
    r.path = path;
    r.cache = s.cache;
    r.handle = &d.readerHandle;
    r.stop = false;
    r.status = kDownloadStarting;
    d.task = OS_TaskSpawnParam("HttpReaderTask", 128, 16384, httpCachedFileReaderTask, &r, 0);
    if (d.task == OS_INVALID_HANDLE || d.task == 0) {
        d.task = OS_INVALID_HANDLE;
        AppLog("%s: OS_TaskSpawnParam failed", __func__);
        return -1;
    }
    while (r.status.load(std::memory_order_acquire) == kDownloadStarting) {
        AppLog("%s: Sleeping.....", __func__);
        BKNI_Sleep(100);
    }
    *handle = d.readerHandle;
    media_nav::ForgetFailure(*handle);
    const int status = r.status.load();
    if (status != 0) {
        AppLog("%s: httpCachedFileReaderTask failed (%d)\n", __func__, status);
        return status;
    }
    for (u32 waits = 0; s.cache->freeObjects() != 0 && !s.cache->downloadDone.load(); ++waits) {
        if (waits % 10 == 9) AppLog("%s: Waiting for cache to fill.....\n", __func__);
        BKNI_Sleep(100);
    }
    AppLog("%s: END handle=%d\n", __func__, *handle);
    return r.status.load();
}

int mediaNavCloseTask(int handle) {
    AppLog("%s: handle=%d\n", __func__, handle);
    return 0;
}

int mediaNavReadTask(int handle, unsigned size, void* destination, unsigned* bytesRead) {
    media_nav::HttpState& s = Http();
    cDataCache* cache = s.cache;
    if (bytesRead) *bytesRead = 0;
    if (!cache) return -1;
    if (media_nav::EndedByFailure(handle, bytesRead)) return kReaderEndOfData;
    unsigned long long at = 0;
    mediaNavTell(handle, &at);
    i64 pos = static_cast<i64>(at);
    int rc;
    unsigned got = 0;
    if (cache->checkDataCache(size, destination, &got, pos)) {
        if (bytesRead) *bytesRead = got;
        pos += got;
        readerSeekX(handle, 0, pos);
        rc = media_nav::ServedResult(*cache, got, size);
    } else {
        AppLog("%s: playbackPos= %lli requested=%u, read=%u NOT CACHED!!\n", __func__,
               static_cast<long long>(pos), size, got);
        rc = -1;
    }
    const i64 capacity = static_cast<i64>(kMediaNavCacheObjects) * s.objectSize;
    const i64 oldest = cache->oldestByte.load();
    if (pos != 0 && pos < cache->endByte.load() && cache->freeObjects() == 0 && pos != oldest &&
        capacity / (pos - oldest) < 3) {
        cache->freeOldestMemObject();
        cache->oldestByte.fetch_add(s.objectSize);
        BKNI_SetEvent(D().record.event);
        // Until the download has taken the freed object, or has ended.
        while (cache->freeObjects() != 0 && !cache->downloadDone.load()) BKNI_Sleep(100);
    }
    return media_nav::Reported(handle, rc);
}

int mediaNavSeekTask(int handle, int origin, long long offset) {
    cDataCache* cache = Http().cache;
    char probe = 0;
    unsigned got = 0;
    if (!cache || !cache->checkDataCache(0, &probe, &got, offset)) return kReaderNoSizeForEnd;
    return readerSeekX(handle, origin, offset);
}

int mediaNavTellTask(int handle, unsigned long long* position) { return readerTellX(handle, position); }

int mediaNavDestroyHttpReaderTask() {
    Download& d = D();
    if (!Running()) return -1;
    AppLog("%s: Stop Cached reader!!\n", __func__);
    d.record.stop = true;
    BKNI_SetEvent(d.record.event);
    const int rc = OS_TaskJoin(d.task);
    OS_TaskDelete(d.task);
    d.task = OS_INVALID_HANDLE;
    d.readerHandle = 0;
    return rc;
}

MediaNavCacheView mediaNavCacheView() {
    const media_nav::HttpState& s = Http();
    return {s.cache, s.objectSize, static_cast<long long>(s.httpFileSize.load()), Running()};
}
