// The network update: one tar archive downloaded with libcurl straight into
// the download buffer, its progress, and the walk that lists its regular
// files for the flashing service. Everything the server sends is untrusted:
// the status line, the headers, the body and the archive's headers.
#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "core/update/update_app_internal.h"
#include "message/task_loop.h"
#include "os/os.h"
#include "sys/sys.h"
#include "util/log.h"

namespace update {
namespace {

constexpr u32 kTarBlock = 512;
constexpr std::size_t kTarSizeAt = 124;
constexpr std::size_t kTarSizeField = 12;
constexpr std::size_t kTarTypeAt = 156;
constexpr std::size_t kTarMagicAt = 257;
constexpr std::size_t kTarNameUsed = 99;
constexpr u32 kAssumedBytesPerSecond = 100000;
constexpr long kLowSpeedLimit = 100;
constexpr long kLowSpeedTime = 30;
constexpr std::size_t kAbortTransfer = 0x10000000;
constexpr u32 kMiB = 1u << 20;
constexpr u32 kStartPauseMsec = 1000;
constexpr const char* kDefaultCaBundle = "/ssl/certs/ca-bundle.crt";

std::atomic<const char*> gCaBundle{nullptr};
std::string& CaBundleStore() {
    static std::string path;
    return path;
}

UpdateAppHandle* HandleOf(void* handle) { return static_cast<UpdateAppHandle*>(handle); }

timeval Now() {
    timeval tv{};
    (void)OS_GetTimeOfDay(&tv);
    return tv;
}

// A message the host sent while the transfer runs. A decline aborts it, and
// so does an exit, which is also kept; everything else is kept for the task
// to act on after the download, in the state it then has.
bool HostAborts(UpdateAppHandle& h) {
    if (h.msgQueue == 0 || h.keptCount >= kKeptMax) return false;
    UpdateAppMsg msg{};
    if (OS_MsgQReceive(h.msgQueue, &msg, sizeof msg, OS_NO_WAIT) != OS_OK) return false;
    if (msg.id == UPDATE_MSG_DECLINE) {
        TaskReply(msg.sem).Complete();
        return true;
    }
    h.kept[h.keptCount++] = msg;
    return msg.id == UPDATE_MSG_EXIT;
}

template <class T>
CURLcode SetOption(CURL* curl, CURLoption option, T value, CURLcode previous) {
    return previous != CURLE_OK ? previous : curl_easy_setopt(curl, option, value);
}

}  // namespace

void UpdateAppSetCaBundle(const char* path) {
    std::string& store = CaBundleStore();
    if (path) {
        store = path;
        gCaBundle.store(store.c_str());
    } else {
        gCaBundle.store(nullptr);
    }
}

const char* UpdateAppCaBundle() {
    if (const char* set = gCaBundle.load()) return set;
    static const std::string fallback = SysMappedPath(kDefaultCaBundle);
    return fallback.c_str();
}

void UrlForLog(const char* url, char* out, std::size_t size) {
    if (!out || size == 0) return;
    std::string shown = url ? url : "";
    const std::size_t query = shown.find_first_of("?#");
    if (query != std::string::npos) shown.erase(query);
    const std::size_t scheme = shown.find("://");
    const std::size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t pathStart = shown.find('/', hostStart);
    const std::size_t at = shown.rfind('@', pathStart == std::string::npos ? std::string::npos : pathStart);
    if (at != std::string::npos && at >= hostStart && (pathStart == std::string::npos || at < pathStart))
        shown.erase(hostStart, at + 1 - hostStart);
    CopyText(out, size, shown.c_str());
}

bool ParseStatusLine(std::span<const char> line, i32* status) {
    const auto blank = std::find(line.begin(), line.end(), ' ');
    if (blank == line.end()) return false;
    i64 value = 0;
    std::size_t digits = 0;
    for (auto it = blank + 1; it != line.end() && *it >= '0' && *it <= '9' && digits < 9; ++it, ++digits)
        value = value * 10 + (*it - '0');
    *status = static_cast<i32>(value);
    return true;
}

bool ParseContentLength(std::span<const char> line, u64* length, bool* overflow) {
    static constexpr char kName[] = "Content-Length";
    constexpr std::size_t kNameLength = sizeof kName - 1;
    *overflow = false;
    // Header names have no case: HTTP/2 sends them in lower case.
    if (line.size() < kNameLength || strncasecmp(line.data(), kName, kNameLength) != 0) return false;
    *length = 0;
    std::size_t at = 0;
    for (; at + 1 < line.size(); ++at)
        if (line[at] == ':' && line[at + 1] == ' ') break;
    if (at + 1 >= line.size()) return true;
    u64 value = 0;
    for (std::size_t i = at + 2; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        const u64 digit = static_cast<u64>(line[i] - '0');
        if (value > (std::numeric_limits<u64>::max() - digit) / 10) {
            *overflow = true;
            return true;
        }
        value = value * 10 + digit;
    }
    *length = value;
    return true;
}

size_t UpdateAppCurlHeaderCb(char* line, size_t size, size_t count, void* handle) {
    UpdateAppHandle* h = HandleOf(handle);
    if (!line || !h) {
        AppLog("%s::%s() NULL parameter\n", kLogPath, "UpdateAppCurlHeaderCb");
        return 0;
    }
    const std::size_t n = size * count;
    const std::span<const char> text(line, n);
    h->transferError = 0;
    if (n >= 4 && (std::memcmp(line, "http", 4) == 0 || std::memcmp(line, "HTTP", 4) == 0)) {
        i32 status = 0;
        if (ParseStatusLine(text, &status)) h->httpStatus = status;
        return n;
    }
    u64 length = 0;
    bool overflow = false;
    if (!ParseContentLength(text, &length, &overflow)) return n;
    // A length the buffer's 32-bit capacity cannot hold is one the heaps
    // cannot give either.
    const u64 megabytes = (length >> 20) + 1;
    if (overflow || megabytes > std::numeric_limits<u32>::max() / kMiB) {
        h->transferError = -13;
        return 0;
    }
    h->contentLength = length;
    const u64 estimate = length / kAssumedBytesPerSecond;
    for (u32& e : h->remainingEstimates)
        e = static_cast<u32>(std::min<u64>(estimate, std::numeric_limits<u32>::max()));
    // A second length (an interim response) replaces the buffer of the first.
    UpdateAppNetworkReleaseDownloadBuffer(h);
    h->transferError = UpdateAppNetworkAllocDownloadBuffer(h, static_cast<u32>(megabytes));
    return h->transferError != 0 ? 0 : n;
}

size_t UpdateAppCurlDataWriteCb(char* data, size_t size, size_t count, void* handle) {
    UpdateAppHandle* h = HandleOf(handle);
    if (!data || !h) {
        AppLog("%s::%s() NULL parameter\n", kLogPath, "UpdateAppCurlDataWriteCb");
        return 0;
    }
    const std::size_t n = size * count;
    if (HostAborts(*h)) {
        h->transferError = -5;
        return kAbortTransfer;
    }
    h->bytesReceived += n;
    const timeval now = Now();
    if (now.tv_sec > h->lastProgress.tv_sec) {
        u32 seconds = 0;
        u32 percent = 0;
        if (UpdateAppNetworkCalculateProgress(h, &seconds, &percent) == 0)
            UpdateAppDownloadProgressIndicationCb(static_cast<int>(percent), static_cast<int>(seconds));
        h->lastProgress = now;
    }
    if (u64{h->downloadFill} + n > h->downloadCapacity || !h->downloadBuffer) {
        AppLog("%s::%s() Overflowed Download Buffer\n", kLogPath, "UpdateAppCurlDataWriteCb");
        h->transferError = -14;
        return 0;
    }
    std::memcpy(h->downloadBuffer + h->downloadFill, data, n);
    h->downloadFill += static_cast<u32>(n);
    return n;
}

i32 UpdateAppNetworkGetFile(UpdateAppHandle* h, i32* detail) {
    constexpr const char* kFn = "UpdateAppNetworkGetFile";
    if (!h || !detail) {
        AppLog("%s::%s() NULL parameter\n", kLogPath, kFn);
        return -3;
    }
    *detail = 0;
    UpdateAppDownloadProgressIndicationCb(0, 0);
    h->transferError = 0;
    h->downloadBuffer = nullptr;
    h->downloadCapacity = 0;
    h->downloadFill = 0;
    h->contentLength = 0;
    h->bytesReceived = 0;
    h->httpStatus = 0;
    if (QAPrint(0, 1) == 0) {
        char shown[kTextSize];
        UrlForLog(h->source, shown, sizeof shown);
        AppLogBare("About to download - %s  to a DRAM buffer \n", shown);
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        AppLog("%s::%s() could not get a libcurl handle\n", kLogPath, kFn);
        return -9;
    }
    CURLcode set = CURLE_OK;
    set = SetOption(curl, CURLOPT_URL, h->source, set);
    // Only http and https; a redirect would take the download elsewhere.
    set = SetOption(curl, CURLOPT_PROTOCOLS_STR, "http,https", set);
    set = SetOption(curl, CURLOPT_FOLLOWLOCATION, 0L, set);
    set = SetOption(curl, CURLOPT_NOSIGNAL, 1L, set);
    set = SetOption(curl, CURLOPT_VERBOSE, 0L, set);
    set = SetOption(curl, CURLOPT_HEADER, 0L, set);
    set = SetOption(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedLimit, set);
    set = SetOption(curl, CURLOPT_LOW_SPEED_TIME, kLowSpeedTime, set);
    set = SetOption(curl, CURLOPT_SSL_VERIFYPEER, 1L, set);
    set = SetOption(curl, CURLOPT_CAINFO, UpdateAppCaBundle(), set);
    set = SetOption(curl, CURLOPT_WRITEDATA, static_cast<void*>(h), set);
    set = SetOption(curl, CURLOPT_WRITEFUNCTION, &UpdateAppCurlDataWriteCb, set);
    set = SetOption(curl, CURLOPT_HEADERDATA, static_cast<void*>(h), set);
    set = SetOption(curl, CURLOPT_HEADERFUNCTION, &UpdateAppCurlHeaderCb, set);
    i32 result = 0;
    if (set != CURLE_OK) {
        AppLog("%s::%s() libcurl error =%d\n", kLogPath, kFn, static_cast<int>(set));
        result = -9;
    } else {
        (void)OS_TaskDelayMsec(kStartPauseMsec);
        h->transferStart = Now();
        h->lastProgress = h->transferStart;
        const CURLcode done = curl_easy_perform(curl);
        if (done != CURLE_OK) {
            AppLog("%s::%s() Error returned from http get:%d \n", kLogPath, kFn, static_cast<int>(done));
            *detail = static_cast<i32>(done);
            // A transfer the library failed on its own is a failure too, not
            // an empty success for the walk to stumble over.
            result = h->transferError != 0 ? h->transferError : -1;
        } else if (h->httpStatus == 200) {
            result = 0;
        } else {
            AppLog("%s::%s() Error returned from http get: %d \n", kLogPath, kFn,
                   static_cast<int>(h->httpStatus));
            *detail = h->httpStatus;
            result = -10;
        }
    }
    curl_easy_cleanup(curl);
    if (result != 0) UpdateAppNetworkReleaseDownloadBuffer(h);
    return result;
}

i64 UpdateAppUSecDelta(const timeval* a, const timeval* b) {
    if (!a || !b) {
        AppLog("%s::%s() NULL parameter\n", kLogPath, "UpdateAppUSecDelta");
        return 0;
    }
    return (static_cast<i64>(a->tv_sec) - b->tv_sec) * 1000 +
           (static_cast<i64>(a->tv_usec) - b->tv_usec) / 1000;
}

i32 UpdateAppNetworkCalculateProgress(UpdateAppHandle* h, u32* secondsRemaining, u32* percent) {
    if (!h || !secondsRemaining || !percent) {
        AppLog("%s::%s() NULL parameter\n", kLogPath, "UpdateAppNetworkCalculateProgress");
        return -1;
    }
    const timeval now = Now();
    const i64 elapsed = UpdateAppUSecDelta(&now, &h->transferStart);
    if (elapsed < 1000) {
        *secondsRemaining = 0;
        *percent = 0;
        return 0;
    }
    const u64 rate = h->bytesReceived / static_cast<u64>(elapsed);
    // More than announced has arrived: nothing is left to wait for.
    const u64 left = h->contentLength > h->bytesReceived ? h->contentLength - h->bytesReceived : 0;
    const u64 estimate = left / (rate * 1000 + 1);
    const u64 sum = estimate + h->remainingEstimates[0] + h->remainingEstimates[1] + h->remainingEstimates[2];
    *secondsRemaining = static_cast<u32>(std::min<u64>(sum / 4, std::numeric_limits<u32>::max()));
    h->remainingEstimates[2] = h->remainingEstimates[1];
    h->remainingEstimates[1] = h->remainingEstimates[0];
    h->remainingEstimates[0] = static_cast<u32>(std::min<u64>(estimate, std::numeric_limits<u32>::max()));
    const u64 p = h->bytesReceived / ((h->contentLength + 100) / 100);
    *percent = static_cast<u32>(std::min<u64>(p, 100));
    return 0;
}

i64 UpdateAppGetOctal(const char* text, std::size_t length) {
    if (!text) {
        AppLog("%s::%s() NULL parameter\n", kLogPath, "UpdateAppGetOctal");
        return -1;
    }
    if (length == 0) return -1;
    std::size_t at = 0;
    while (at < length && text[at] == ' ') ++at;
    if (at == length || text[at] < '0' || text[at] > '7') return -1;
    i64 value = 0;
    for (; at < length && text[at] >= '0' && text[at] <= '7'; ++at) {
        if (value > (std::numeric_limits<i64>::max() >> 3)) return -1;
        value = value * 8 + (text[at] - '0');
    }
    while (at < length && text[at] == ' ') ++at;
    if (at == length || text[at] == '\0') return value;
    return -1;
}

i32 UpdateAppNetworkMapDownloadBuffer(UpdateAppHandle* h) {
    constexpr const char* kFn = "UpdateAppNetworkMapDownloadBuffer";
    if (!h) {
        AppLog("%s::%s() NULL parameter\n", kLogPath, kFn);
        return -3;
    }
    if (!h->downloadBuffer || h->downloadCapacity == 0) {
        AppLog("%s::%s() NULL Download buffer\n", kLogPath, kFn);
        return -3;
    }
    UpdateAppFileList& list = h->fileList;
    list.count = 0;
    const u64 fill = std::min(h->downloadFill, h->downloadCapacity);
    u64 offset = 0;
    while (offset < fill) {
        // A header, and a member's data, must lie within what arrived.
        if (offset + kTarBlock > fill) {
            AppLog("%s() Header at offset %u  truncated, aborting\n", kFn, static_cast<unsigned>(offset));
            return -15;
        }
        const u8* header = h->downloadBuffer + offset;
        if (header[0] == 0) {
            offset += kTarBlock;
            continue;
        }
        const char* sizeField = reinterpret_cast<const char*>(header + kTarSizeAt);
        const i64 size = UpdateAppGetOctal(sizeField, kTarSizeField);
        if (size < 0) {
            char shown[kTarSizeField + 1] = {};
            std::memcpy(shown, sizeField, kTarSizeField);
            AppLog("%s() Header at offset %u  has invalid ascii-octal size %s, aborting\n", kFn,
                   static_cast<unsigned>(offset), shown);
            return -15;
        }
        if (header[kTarMagicAt] != 'u') {
            AppLog("%s() Header at offset %u  has invalid magic code - probably not a tar header, aborting\n",
                   kFn, static_cast<unsigned>(offset));
            return -15;
        }
        const u64 data = offset + kTarBlock;
        if (static_cast<u64>(size) > fill - data) {
            AppLog("%s() Member at offset %u  runs past the data received, aborting\n", kFn,
                   static_cast<unsigned>(offset));
            return -15;
        }
        if (header[kTarTypeAt] == '0') {
            UpdateAppFileEntry& e = list.entries[list.count];
            e = UpdateAppFileEntry{};
            e.kind = UPE_FILE_MEMORY;
            std::memcpy(e.name, header, kTarNameUsed);
            e.name[kTarNameUsed] = '\0';
            e.data = h->downloadBuffer + data;
            e.size = static_cast<u32>(size);
            ++list.count;
        }
        offset = data + (static_cast<u64>(size) + kTarBlock - 1) / kTarBlock * kTarBlock;
        if (list.count >= UPE_MAX_FILES) return 0;
    }
    return 0;
}

}  // namespace update
