/*
 * Fetches a web resource through one libcurl easy handle, either range by range or as a single
 * download that fills a cache's objects. Open asks for the size with a HEAD request and leaves the
 * handle ready for GET; Read turns the stream offset into a byte range, runs the transfer and
 * judges its result. The bytes arrive during that call through static write functions, which check
 * the reply's status and copy to the destination Read set. Both sides share the counters and
 * destination as members, so a reader carries one transfer at a time. SetCacheInfo must precede
 * the Read that fills a cache.
 */
#include "dr/readers/http_reader.h"

#include <cstdlib>
#include <cstring>

#include "util/log.h"

namespace {

constexpr long kLowSpeedLimit = 128;  // bytes per second ...
constexpr long kLowSpeedTime = 4;     // ... for this many seconds ends a transfer
constexpr long kMaxRedirects = 4;
// Only the web's own schemes, for the first request and every redirect: a
// reply must never make the player read a local file or talk another protocol.
constexpr const char* kProtocols = "http,https";
constexpr i64 k4GiB = i64{1} << 32;

// CURLE_WRITE_ERROR: a write function stored fewer bytes than it was given.
bool OurOwnStop(CURLcode rc) { return rc == CURLE_WRITE_ERROR; }

}  // namespace

std::string MaskedUrl(const char* url) {
    if (!url) return "(null)";
    std::string s(url);
    const std::size_t scheme = s.find("://");
    if (scheme == std::string::npos) return s;
    const std::size_t from = scheme + 3;
    const std::size_t hostEnd = s.find_first_of("/?#", from);
    // The search runs backwards from the end of the host part, so an '@' in the path or query is
    // not taken for the end of a password, and a password that itself holds an '@' is covered
    // whole.
    const std::size_t at = s.rfind('@', hostEnd == std::string::npos ? s.size() : hostEnd);
    if (at == std::string::npos || at < from) return s;
    return s.substr(0, from) + "***" + s.substr(at);
}

cHttpReader::~cHttpReader() {
    std::free(m_url);
    if (m_curl) curl_easy_cleanup(m_curl);
}

// m_url must be set before this runs, because the table below reads it. A failed CURLOPT_NOSIGNAL
// is only logged; a failure of an option in the table stops the set-up.
bool cHttpReader::SetCommonOptions(const char* function) {
    if (curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L) != CURLE_OK)
        AppLog("*** ERROR (line: %d): curl_easy_setopt CURLOPT_NOSIGNAL failed!", __LINE__);
    struct Option {
        CURLoption option;
        const char* name;
        long number;
        const char* text;
    };
    const Option options[] = {
        {CURLOPT_USERAGENT, "CURLOPT_USERAGENT", 0, "libcurl-agent/1.0"},
        {CURLOPT_LOW_SPEED_LIMIT, "CURLOPT_LOW_SPEED_LIMIT", kLowSpeedLimit, nullptr},
        {CURLOPT_LOW_SPEED_TIME, "CURLOPT_LOW_SPEED_TIME", kLowSpeedTime, nullptr},
        {CURLOPT_FOLLOWLOCATION, "CURLOPT_FOLLOWLOCATION", 1, nullptr},
        {CURLOPT_MAXREDIRS, "CURLOPT_MAXREDIRS", kMaxRedirects, nullptr},
        {CURLOPT_PROTOCOLS_STR, "CURLOPT_PROTOCOLS_STR", 0, kProtocols},
        {CURLOPT_REDIR_PROTOCOLS_STR, "CURLOPT_REDIR_PROTOCOLS_STR", 0, kProtocols},
        {CURLOPT_URL, "CURLOPT_URL", 0, m_url},
    };
    for (const Option& o : options) {
        // A non-null text selects the string form. The number has to be a long, since
        // curl_easy_setopt takes its value as a variadic argument and reads it back with the type
        // the option expects.
        const CURLcode rc = o.text ? curl_easy_setopt(m_curl, o.option, o.text)
                                   : curl_easy_setopt(m_curl, o.option, o.number);
        if (rc != CURLE_OK) {
            AppLog("*** ERROR (line: %d): curl_easy_setopt %s failed! (%s)", __LINE__, o.name, function);
            return false;
        }
    }
    return true;
}

// Only a bad URL, a reader already open, lack of memory or a refused libcurl option makes this
// fail. A HEAD request that fails still gives an open reader, with size -1, and the reads find out
// what the server delivers.
int cHttpReader::Open(char* url) {
    if (!url || !*url) {
        AppLog("%s:%d URL invalid!", __func__, __LINE__);
        return kReaderFailed;
    }
    if (m_url) {
        AppLog("%s:%d Already opened!!", __func__, __LINE__);
        return kReaderFailed;
    }
    m_url = strdup(url);
    if (!m_url) {
        AppLog("%s:%d BKNI_Malloc returned NULL!!", __func__, __LINE__);
        return kReaderNoMemory;
    }
    // A failed set-up leaves the reader as it was before: not opened.
    auto fail = [this](int rc) {
        std::free(m_url);
        m_url = nullptr;
        return rc;
    };
    if (m_curl) {
        // The reset drops every option of the previous use, which is why the common options are
        // set again on each Open.
        curl_easy_reset(m_curl);
    } else if (!(m_curl = curl_easy_init())) {
        AppLog("%s: curl_easy_init failed!", __func__);
        return fail(kReaderFailed);
    }
    if (!SetCommonOptions(__func__)) return fail(kReaderFailed);
    // NOBODY makes the next transfer a HEAD request. The two connection options stay in force for
    // the later reads too: each transfer closes its connection when done.
    if (curl_easy_setopt(m_curl, CURLOPT_MAXCONNECTS, 1L) != CURLE_OK ||
        curl_easy_setopt(m_curl, CURLOPT_FORBID_REUSE, 1L) != CURLE_OK ||
        curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L) != CURLE_OK) {
        AppLog("*** ERROR (line: %d): curl_easy_setopt CURLOPT_NOBODY failed!", __LINE__);
        return fail(kReaderFailed);
    }
    const CURLcode rc = curl_easy_perform(m_curl);
    long status = 0;
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
    if (rc == CURLE_OK && status < 400) {
        curl_off_t length = -1;
        curl_easy_getinfo(m_curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // libcurl reports -1 when the reply names no length. Read and Seek take any size of 0 or
        // less as unknown.
        m_resourceSize = length;
        if (length <= 0)
            AppLog("%s: %s Warning m_resourceSize=%lld", __func__, MaskedUrl(m_url).c_str(),
                   static_cast<long long>(length));
    } else {
        // An error page's length is not the resource's: a failed HEAD.
        if (rc == CURLE_OK)
            AppLog("%s: %s HEAD answered %ld: no size", __func__, MaskedUrl(m_url).c_str(), status);
        m_resourceSize = -1;
    }
    if (curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this) != CURLE_OK) {
        AppLog("*** ERROR (line: %d): curl_easy_setopt CURLOPT_WRITEDATA failed!", __LINE__);
        return fail(kReaderFailed);
    }
    if (curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &cHttpReader::httpPayloadCallback) != CURLE_OK) {
        AppLog("*** ERROR (line: %d): curl_easy_setopt CURLOPT_WRITEFUNCTION failed!", __LINE__);
        return fail(kReaderFailed);
    }
    // This also undoes CURLOPT_NOBODY. Without it the reads would go on sending HEAD requests and
    // get no body.
    if (curl_easy_setopt(m_curl, CURLOPT_HTTPGET, 1L) != CURLE_OK) {
        AppLog("*** ERROR (line: %d): curl_easy_setopt CURLOPT_HTTPGET failed!", __LINE__);
        return fail(kReaderFailed);
    }
    return kReaderOk;
}

// Clearing m_url is what allows the next Open, and the offset returns to 0 so that the next
// resource starts at its first byte. The cache, stop flag and event given to SetCacheInfo are
// kept.
int cHttpReader::Close() {
    if (m_curl) curl_easy_reset(m_curl);  // kept for the next Open; freed by the destructor
    std::free(m_url);
    m_url = nullptr;
    m_resourceSize = -1;
    m_rangeStart = m_rangeEnd = 0;
    m_streamOffset = 0;
    m_bytesCopied = 0;
    return kReaderOk;
}

// Judged once per transfer, at the first body bytes, when the status is already known; later
// chunks reuse the verdict. With a range starting at 1000, status 206 is accepted and 200 refused;
// with a start of 0, 200 is accepted as well.
bool cHttpReader::ReplyAccepted() {
    if (m_replyChecked) return !m_replyRefused;
    m_replyChecked = true;
    m_replyStatus = 0;
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &m_replyStatus);
    // An error page is not content, and a whole resource sent for a range
    // that starts further on would be stored as the bytes at that range.
    m_replyRefused = m_replyStatus >= 400 || (m_rangeStart > 0 && m_replyStatus == 200);
    return !m_replyRefused;
}

// Returns -1 when the range could not be set, else the CURLcode. Those codes are never negative,
// so callers can tell the two apart by sign.
int cHttpReader::Perform(bool withRange) {
    char range[64];
    CURLcode rc;
    if (withRange) {
        // Both ends of an HTTP range are inclusive: 1024 bytes from the start are "0-1023".
        std::snprintf(range, sizeof range, "%lld-%lld", static_cast<long long>(m_rangeStart),
                      static_cast<long long>(m_rangeEnd));
        rc = curl_easy_setopt(m_curl, CURLOPT_RANGE, range);
    } else {
        // Options persist on the handle, so the range of an earlier read has to be removed
        // explicitly.
        rc = curl_easy_setopt(m_curl, CURLOPT_RANGE, static_cast<char*>(nullptr));
    }
    if (rc != CURLE_OK) {
        AppLog("*** ERROR (line: %d): curl_easy_setopt CURLOPT_RANGE failed!", __LINE__);
        return -1;
    }
    // The previous reply's verdict must not decide this one: ReplyAccepted looks at the status
    // only while m_replyChecked is false.
    m_replyChecked = false;
    m_replyRefused = false;
    return curl_easy_perform(m_curl);
}

// Without a cache, this reads up to size bytes at the stream offset. With one, it returns only
// when the whole download ends: buffer serves as the first object, so size has to equal the
// cache's MemObjectSize, and *got ends up as the byte count of the last object in use.
int cHttpReader::Read(unsigned int size, void* buffer, unsigned int* got) {
    if (!m_url || !m_curl) {
        AppLog("%s:%d Reader Not Opened!!", __func__, __LINE__);
        return kReaderFailed;
    }
    if (size == 0 || !buffer || !got) {
        AppLog("%s:%d invalid Parameters %u %p %p !!", __func__, __LINE__, size, buffer,
               static_cast<void*>(got));
        return kReaderBadParams;
    }
    *got = 0;
    m_bytesRequested = size;
    const i64 known = m_resourceSize.load();
    const i64 pos = m_streamOffset.load();
    // Asking for a range that starts at or beyond a known end would only bring an error reply, so
    // the end is reported without a request.
    if (known > 0 && pos >= known) {
        AppLog("%s:%d EndOfFile!! (offset=%lld size=%lld)", __func__, __LINE__, static_cast<long long>(pos),
               static_cast<long long>(known));
        return kReaderEndOfData;
    }
    m_rangeStart = pos;
    // For 500 bytes at offset 1000 the range is 1000-1499; if the resource has 1200 bytes, the end
    // is cut to 1199.
    m_rangeEnd = pos + static_cast<i64>(size) - 1;
    if (known > 0 && m_rangeEnd > known - 1) m_rangeEnd = known - 1;
    m_destination = static_cast<u8*>(buffer);
    m_bytesCopied = 0;

    int rc;
    const bool cached = m_cache != nullptr;
    if (cached) {
        AppLog("%s: cached file read!!!", __func__);
        // Replaces the function Open installed, so that the body goes on into cache objects once
        // the caller's buffer is full.
        if (curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &cHttpReader::httpPayloadCallbackToCache) !=
            CURLE_OK) {
            AppLog("*** ERROR (line: %d): curl_easy_setopt CURLOPT_WRITEFUNCTION failed!", __LINE__);
            return kReaderFailed;
        }
        m_waitCnt = 0;
        rc = Perform(false);
    } else {
        // When the buffer holds the entire resource, a plain GET does: 5000 known bytes read from
        // offset 0 into 8192 bytes need no range.
        const bool whole = m_rangeStart == 0 && known > 0 && known < k4GiB && known <= static_cast<i64>(size);
        rc = Perform(!whole);
    }
    if (rc < 0) return kReaderFailed;

    auto refused = [&] {
        // The write functions run only when there is a body, so the status of an empty reply is
        // still unjudged at this point.
        if (!m_replyChecked) ReplyAccepted();  // a reply without a body
        if (!m_replyRefused) return false;
        AppLog("%s:%d HTTP status %ld for bytes %lld-%lld: nothing stored", __func__, __LINE__, m_replyStatus,
               static_cast<long long>(m_rangeStart), static_cast<long long>(m_rangeEnd));
        return true;
    };
    // A reply longer than asked (a server that sends more than the range)
    // fills the buffer and is then cut by us: the bytes asked for arrived.
    const bool filled = !cached && OurOwnStop(static_cast<CURLcode>(rc)) && m_bytesCopied == m_bytesRequested;
    // A refused range at the start of a resource of unknown size brought
    // nothing, like an empty reply: the request without a range follows
    // (some servers refuse ranges on pictures they resize as they send).
    const bool mayAskWhole = !cached && m_rangeStart == 0 && known <= 0;
    if (rc != CURLE_OK && !filled) {
        if (refused()) {
            // Refusal is final unless the request can be repeated without a range; in that case
            // control falls through to the second attempt below.
            if (!mayAskWhole) return kReaderReadFailed;
        } else {
            AppLog("*** ERROR (line: %d): curl_easy_perform failed (%d)!", __LINE__, rc);
            *got = m_bytesCopied;
            // A download we stopped ourselves ends its data; any other broken
            // transfer is a failure, not the end of the resource.
            const bool ourStop = cached && m_stopFlag && m_stopFlag->load(std::memory_order_acquire);
            // Our write function and a broken connection both surface as a libcurl error. The stop
            // flag tells them apart, and a requested stop counts as a normal end.
            return ourStop ? kReaderEndOfData : kReaderReadFailed;
        }
    } else if (refused() && !mayAskWhole) {
        return kReaderReadFailed;
    }
    // The second attempt is made only from offset 0 with an unknown size. Further on, a reply
    // without a range would bring the wrong bytes, and nothing may have been stored yet, or the
    // new body would be appended to the old.
    if (m_bytesCopied == 0 && m_rangeStart == 0 && known <= 0) {
        rc = Perform(false);
        if (rc < 0) return kReaderFailed;
        // A body larger than the buffer makes CopyData stop the transfer, which is fine here as
        // long as bytes were stored.
        const bool ok = rc == CURLE_OK || (OurOwnStop(static_cast<CURLcode>(rc)) && m_bytesCopied > 0);
        if (refused()) return kReaderReadFailed;
        if (!ok) {
            AppLog("%s:%d ERROR - curl_easy_perform failed (%d/%d)!", __func__, __LINE__, rc,
                   static_cast<int>(m_bytesCopied));
            *got = m_bytesCopied;
            return kReaderReadFailed;
        }
    }
    *got = m_bytesCopied;
    // A short count means the end, but its bytes are valid: a read of 500 at offset 1000 of 1200
    // gives *got = 200 with kReaderEndOfData. Callers must use *got before acting on the code.
    return m_bytesCopied < size ? kReaderEndOfData : kReaderOk;
}

// Sends no request; it only sets the offset from which the next Read builds its range. Origin 0
// counts from the start and 1 from the current offset; any other value subtracts offset from the
// size, so 100 in a resource of 1000 bytes gives 900.
int cHttpReader::Seek(int origin, long long offset) {
    const i64 known = m_resourceSize.load();
    i64 pos = 0;
    bool over = false;
    if (origin == 0) {
        pos = offset;
    } else if (origin == 1) {
        over = __builtin_add_overflow(m_streamOffset.load(), static_cast<i64>(offset), &pos);
        // On overflow the position saturates in the direction of the move, and the limits below
        // then treat it like any other position out of range.
        if (over) pos = offset < 0 ? -1 : INT64_MAX;
    } else {
        if (known <= 0) {
            AppLog("%s:%d fileSize unknown; seek from end not supported!!!", __func__, __LINE__);
            return kReaderNoSizeForEnd;
        }
        over = __builtin_sub_overflow(known, static_cast<i64>(offset), &pos);
        if (over) pos = offset < 0 ? INT64_MAX : -1;
    }
    if (pos < 0) {
        AppLog("%s:%d m_streamOffset < 0! reset!", __func__, __LINE__);
        // Positions before the start become 0. A position equal to the size is kept, and the next
        // Read reports the end of data; one beyond it moves to the last byte.
        pos = 0;
    } else if (known > 0 && pos > known) {
        AppLog("%s:%d stream offset=%lli > size=%lli!!!", __func__, __LINE__, static_cast<long long>(pos),
               static_cast<long long>(known));
        pos = known - 1;
    }
    m_streamOffset = pos;
    return kReaderOk;
}

// CopyData advances this offset as bytes arrive, while CopyDataToCache leaves it alone, so during
// a cached download it shows the position the reading side set.
int cHttpReader::Tell(unsigned long long* position) {
    if (!position) return kReaderBadParams;
    *position = static_cast<unsigned long long>(m_streamOffset.load());
    return kReaderOk;
}

// Stores what fits and returns that count. With room for 100 bytes and 160 arriving, it returns
// 100; libcurl sees a short write and ends the transfer with CURLE_WRITE_ERROR, which Read accepts
// because the buffer is full. The copied count never passes the requested one, so the unsigned
// room cannot wrap.
size_t cHttpReader::CopyData(const char* data, size_t length) {
    const u32 room = m_bytesRequested - m_bytesCopied;
    size_t n = length;
    if (n > room) {
        AppLog("%s: bytesRead exceeds bytesRequested!", "CopyData");
        n = room;
    }
    if (n) std::memcpy(m_destination + m_bytesCopied, data, n);
    m_streamOffset += static_cast<i64>(n);
    m_bytesCopied += static_cast<u32>(n);
    return n;
}

namespace {

// size x count as libcurl hands it; false for a null reader or an overflow.
bool Length(const char* name, void* reader, size_t size, size_t count, size_t* length) {
    if (!reader) {
        AppLog("%s: Context=NULL!!!", name);
        return false;
    }
    if (__builtin_mul_overflow(size, count, length)) return false;
    return true;
}

}  // namespace

// libcurl goes on only if the return value equals the length it handed over. Hence 0 for a refused
// body ends the transfer, while 0 for an empty chunk does not.
size_t cHttpReader::httpPayloadCallback(char* ptr, size_t size, size_t count, void* reader) {
    size_t length = 0;
    if (!Length(__func__, reader, size, count, &length)) return static_cast<size_t>(-1);
    if (length == 0) {
        AppLog("%s: ZeroBytesRead!!", __func__);
        return 0;
    }
    auto* self = static_cast<cHttpReader*>(reader);
    if (!self->ReplyAccepted()) return 0;
    return self->CopyData(ptr, length);
}

// The status is not checked, so the headers of an error reply are stored too. libcurl calls this
// for every reply of a redirect chain, and their headers follow one another in the buffer.
size_t cHttpReader::httpHeaderCallback(char* ptr, size_t size, size_t count, void* reader) {
    size_t length = 0;
    if (!Length(__func__, reader, size, count, &length)) return static_cast<size_t>(-1);
    if (length == 0) {
        AppLog("%s: ZeroBytesRead!!", __func__);
        return 0;
    }
    return static_cast<cHttpReader*>(reader)->CopyData(ptr, length);
}

size_t cHttpReader::httpPayloadCallbackToCache(char* ptr, size_t size, size_t count, void* reader) {
    size_t length = 0;
    if (!Length(__func__, reader, size, count, &length)) return static_cast<size_t>(-1);
    auto* self = static_cast<cHttpReader*>(reader);
    if (length && !self->ReplyAccepted()) return 0;
    return self->CopyDataToCache(ptr, length);
}

// A non-null cache switches Read to cached mode. The three pointers are borrowed and must outlive
// the download.
void cHttpReader::SetCacheInfo(cDataCache* cache, std::atomic<bool>* stopFlag, BKNI_EventObj* event) {
    AppLog("%s: Start %p %p %p", __func__, static_cast<void*>(cache), static_cast<void*>(stopFlag),
           static_cast<void*>(event));
    m_cache = cache;
    m_stopFlag = stopFlag;
    m_event = event;
    AppLog("%s: END", __func__);
}

// Spreads a chunk over as many objects as it needs. With objects of 1000 bytes, 900 of them
// filled, a chunk of 300 puts 100 into the current object, raises endByte by 1000 and puts 200
// into the next. An object filled exactly by the end of a chunk is counted only when more bytes
// arrive; if none do, Read reports it through *got.
size_t cHttpReader::CopyDataToCache(const char* data, size_t length) {
    if (length == 0) return 0;
    auto stopped = [this] { return m_stopFlag && m_stopFlag->load(std::memory_order_acquire); };
    if (stopped()) {
        AppLog("%s: Stop Read Now!", "CopyDataToCache");
        return static_cast<size_t>(-1);
    }
    size_t done = 0;
    while (!stopped()) {
        if (m_destination) {
            const size_t room = m_bytesRequested - m_bytesCopied;
            const size_t left = length - done;
            if (left <= room) {
                std::memcpy(m_destination + m_bytesCopied, data + done, left);
                m_bytesCopied += static_cast<u32>(left);
                return length;
            }
            // The object is complete: its bytes go in before endByte says so.
            std::memcpy(m_destination + m_bytesCopied, data + done, room);
            done += room;
            m_bytesCopied += static_cast<u32>(room);
            m_cache->endByte.fetch_add(static_cast<i64>(m_cache->MemObjectSize), std::memory_order_release);
            // No destination makes the next pass ask the cache for a fresh object.
            m_destination = nullptr;
            m_bytesCopied = 0;
            if (done == length) return length;
        } else if (u8* object = m_cache->getMemObject()) {
            m_destination = object;
            m_bytesCopied = 0;
            m_bytesRequested = m_cache->MemObjectSize;
        } else {
            // No object is free until the reading side releases one. The write function does not
            // return meanwhile, so libcurl takes no more data from the connection; after each wait
            // the loop tests the stop flag before asking again.
            if (++m_waitCnt % 5 == 0)
                AppLog("%s: waitCnt=%d", "CopyDataToCache", static_cast<int>(m_waitCnt));
            if (m_event)
                BKNI_WaitForEvent(m_event, 1000);
            else
                BKNI_Sleep(1000);
        }
    }
    AppLog("%s: Stop Read Now!", "CopyDataToCache");
    // This value cannot match the chunk's length, so libcurl aborts, and Read turns the abort into
    // the end of data.
    return static_cast<size_t>(-1);
}

// Returns the number of bytes stored, or a negative code. m_url stays set afterwards, so the same
// object needs a Close before another Open or GetHttpHeader.
int cHttpReader::GetHttpHeader(char const* url, char* header, unsigned int size) {
    if (!url || !*url) {
        AppLog("%s:%d URL invalid!", __func__, __LINE__);
        return kReaderFailed;
    }
    if (!header || size == 0) {
        AppLog("%s:%d Invalid args header=%p size=%d", __func__, __LINE__, static_cast<void*>(header),
               static_cast<int>(size));
        return kReaderFailed;
    }
    if (m_url) {
        AppLog("%s:%d Already opened!!", __func__, __LINE__);
        return kReaderFailed;
    }
    m_url = strdup(url);
    if (!m_url) {
        AppLog("%s:%d BKNI_Malloc returned NULL!!", __func__, __LINE__);
        return kReaderNoMemory;
    }
    // httpHeaderCallback stores through CopyData, which works on these three members; they must be
    // in place before the transfer starts.
    m_destination = reinterpret_cast<u8*>(header);
    m_bytesRequested = size;
    m_bytesCopied = 0;
    if (m_curl) {
        curl_easy_reset(m_curl);
    } else if (!(m_curl = curl_easy_init())) {
        AppLog("%s: curl_easy_init failed!", __func__);
        return kReaderFailed;
    }
    if (!SetCommonOptions(__func__) || curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, this) != CURLE_OK ||
        curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &cHttpReader::httpHeaderCallback) != CURLE_OK ||
        curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L) != CURLE_OK) {
        AppLog("*** ERROR (line: %d): curl_easy_setopt CURLOPT_HEADERFUNCTION failed!", __LINE__);
        return kReaderFailed;
    }
    const CURLcode rc = curl_easy_perform(m_curl);
    // A header longer than the buffer is cut by us: what fits is the answer.
    if (rc != CURLE_OK && !(OurOwnStop(rc) && m_bytesCopied == m_bytesRequested)) {
        AppLog("%s: curl_easy_perform FAILED rc=%d", __func__, rc);
        return kReaderFailed;
    }
    return static_cast<int>(m_bytesCopied);
}
