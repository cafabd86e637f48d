/*
 * Serves the navigators' open, seek, tell, size and read calls on top of the disc reader, with a
 * read-ahead window for HTTP. Most calls pass straight through; opening also settles the file
 * size, and reading may go through the cache. The flags, the size, the cache and the last failed
 * handle live in one state shared by all handles, which the setters at the end change. A cached
 * read fetches at most one object at the window's end, serves the request, and may then drop the
 * oldest object.
 */
#include "core/stream_video/stream_video_app/media_nav_file.h"

#include "core/stream_video/stream_video_app/media_nav_state.h"
#include "dr/readers/data_reader.h"
#include "util/log.h"

void* mediaNavLoaderHandle = nullptr;

namespace media_nav {

HttpState& Http() {
    static HttpState state;
    return state;
}

bool EndedByFailure(int handle, unsigned* bytesRead) {
    // 0 stands for no failed handle, so it can never match. After a failure has been reported,
    // later cached reads on that handle get end of data.
    if (handle == 0 || Http().endedHandle.load() != handle) return false;
    if (bytesRead) *bytesRead = 0;
    return true;
}

int Reported(int handle, int rc) {
    if (rc == kReaderReadFailed) Http().endedHandle = handle;
    return rc;
}

void ForgetFailure(int handle) {
    int ended = handle;
    // The exchange clears the mark only if it belongs to this handle, so a failure noted for
    // another one survives. Without it, a new open that got the same number would start as ended.
    Http().endedHandle.compare_exchange_strong(ended, 0);
}

int ServedResult(const cDataCache& cache, unsigned got, unsigned size) {
    // A short result is told apart by its cause: 100 bytes served of 512 is a read failure if the
    // download broke, otherwise the end of the data.
    if (got >= size) return kReaderOk;
    return cache.downloadFailed.load() ? kReaderReadFailed : kReaderEndOfData;
}

}  // namespace media_nav

using media_nav::Http;

int mediaNavOpen(char* path, int* handle) {
    const int rc = readerOpenX(handle, path, mediaNavLoaderHandle);
    if (rc != 0) return rc;
    media_nav::ForgetFailure(*handle);
    long long size = -1;
    readerSizeX(*handle, &size);
    const i64 httpSize = Http().httpFileSize.load();
    if (size > 0) {
        // The first known size is kept; a later open that differs is only logged.
        if (httpSize <= 0) {
            Http().httpFileSize = size;
        } else if (httpSize != size) {
            AppLog("%s: file=%s fileSize=%lli HttpFileSize=%lli\n", __func__, path, size,
                   static_cast<long long>(httpSize));
        }
        return 0;
    }
    if (httpSize > 0) {
        AppLog("%s: file=%s setSize=%d\n", __func__, path, static_cast<int>(httpSize));
        readerSetSizeX(*handle, httpSize);
        return 0;
    }
    // Neither side knows the size, so the open still succeeds with a substitute. The stored
    // substitute counts as known for later opens until it is replaced.
    Http().disableTrickPlay = true;
    AppLog("%s: Unknow file size!!! REset\n", __func__);
    Http().httpFileSize = kMediaNavUnknownSize;
    return 0;
}

int mediaNavClose(int handle) {
    readerCloseX(handle);
    return 0;
}

int mediaNavSeek(int handle, int origin, long long offset) { return readerSeekX(handle, origin, offset); }

int mediaNavTell(int handle, unsigned long long* position) { return readerTellX(handle, position); }

int mediaNavSize(int handle, long long* size) { return readerSizeX(handle, size); }

int mediaNavRead(int handle, unsigned size, void* destination, unsigned* bytesRead) {
    media_nav::HttpState& s = Http();
    cDataCache* cache = s.cache;
    if (!cache) return readerReadX(handle, size, destination, bytesRead);
    if (media_nav::EndedByFailure(handle, bytesRead)) return kReaderEndOfData;
    if (!s.normalPlay.load())
        return media_nav::Reported(handle, readerReadX(handle, size, destination, bytesRead));
    if (bytesRead) *bytesRead = 0;
    unsigned long long at = 0;
    mediaNavTell(handle, &at);
    i64 pos = static_cast<i64>(at);

    // The exchange takes the request and clears it in one step, so each request resets the window
    // once.
    if (s.initCache.exchange(false)) {
        AppLog("%s: reset cache %llu\n", __func__, at);
        cache->initMemObject(s.cacheBlock, kMediaNavCacheObjects, s.objectSize);
        // The window starts again at the position, whose byte goes first in the block.
        cache->oldestByte = pos;
        cache->endByte = pos;
        cache->wrapByte = pos;
    }

    // One object ahead per call: a whole object is one request.
    bool filled = false;
    if (u8* object = cache->getMemObject()) {
        filled = true;
        // The handle has a single position, so it is moved to the window's end for the fill and
        // put back at pos afterwards; the direct read below depends on that.
        readerSeekX(handle, 0, cache->endByte.load());
        unsigned n = 0;
        const int fillRc = readerReadX(handle, s.objectSize, object, &n);
        if (n > s.objectSize) n = s.objectSize;
        // Advanced only after the bytes are in the object, with release order, so a thread that
        // loads it with acquire also sees them.
        cache->endByte.fetch_add(n, std::memory_order_release);
        if (fillRc == kReaderReadFailed) {
            AppLog("%s: read failed (%d) - no more caching\n", __func__, fillRc);
            cache->downloadFailed = true;
            cache->downloadDone = true;
        } else if (n < s.objectSize) {
            AppLog("%s: EndOfFile - no more caching\n", __func__);
            cache->downloadDone = true;
        }
        readerSeekX(handle, 0, pos);
    }

    int rc;
    unsigned got = 0;
    if (cache->checkDataCache(size, destination, &got, pos)) {
        if (bytesRead) *bytesRead = got;
        pos += got;
        readerSeekX(handle, 0, pos);
        rc = media_nav::ServedResult(*cache, got, size);
    } else if (s.parsingHeader.load()) {
        AppLog("%s: ParsingHeader returnEOF!!\n", __func__);
        rc = kReaderEndOfData;
    } else {
        // Marks a miss. The direct read waits until after the window check below.
        rc = -1;
    }

    const i64 capacity = static_cast<i64>(kMediaNavCacheObjects) * s.objectSize;
    const i64 oldest = cache->oldestByte.load();
    // Drops one object when nothing was filled and the position is more than half the capacity
    // past the oldest byte. With 24 objects of 64 KiB the capacity is 1572864: a distance of
    // 786432 gives 2 and keeps the object, 786433 gives 1 and drops it. The test against oldest
    // avoids a division by zero.
    if (pos != 0 && pos < cache->endByte.load() && !filled && s.httpFileSize.load() > capacity &&
        pos != oldest && capacity / (pos - oldest) < 2) {
        cache->freeOldestMemObject();
        cache->oldestByte.fetch_add(s.objectSize);
    }
    if (rc == -1) rc = readerReadX(handle, size, destination, bytesRead);
    return media_nav::Reported(handle, rc);
}

void mediaNavSetHttpNormalPlay(bool on) { Http().normalPlay = on; }
bool mediaNavGetHttpNormalPlay() { return Http().normalPlay; }
void mediaNavSetHttpDisableTrickPlay(bool on) { Http().disableTrickPlay = on; }
bool mediaNavGetHttpDisableTrickPlay() { return Http().disableTrickPlay; }
void mediaNavSetHttpParsingHeader(bool on) { Http().parsingHeader = on; }
bool mediaNavGetHttpParsingHeader() { return Http().parsingHeader; }
// Takes effect at the next read that goes through the cache, which clears the flag again.
void mediaNavSetHttpInitCache(bool on) { Http().initCache = on; }
bool mediaNavGetHttpInitCache() { return Http().initCache; }
// A size of 0 or less makes the next open take the reader's size, if it has one.
void mediaNavSetHttpFileSize(long long size) { Http().httpFileSize = size; }
