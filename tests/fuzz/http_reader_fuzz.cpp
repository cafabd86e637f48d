// The HTTP reader's write functions over a reply split at arbitrary points:
// into a caller's buffer (payload and header text) and into a cache ring.
// However the reply is split, nothing is written past the buffer or the ring, and
// what is stored is the reply's first bytes in order.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "dr/readers/data_cache.h"
#include "dr/readers/http_reader.h"
#include "quiet_log.h"

namespace {

// Input: mode (1 byte), buffer size (2), then pieces of (length 1, bytes).
struct Input {
    const u8* p;
    size_t n;
    u8 Take() {
        if (!n) return 0;
        --n;
        return *p++;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    fuzz::SilenceLog();
    Input in{data, size};
    const u8 mode = in.Take() % 3;
    const u32 room = 1 + (static_cast<u32>(in.Take()) << 8 | in.Take()) % 8192;
    std::vector<std::vector<char>> pieces;
    std::vector<char> reply;
    while (in.n) {
        const size_t len = std::min<size_t>(in.Take(), in.n);
        pieces.emplace_back(in.p, in.p + len);
        reply.insert(reply.end(), in.p, in.p + len);
        in.p += len;
        in.n -= len;
    }
    cHttpReader reader;
    if (mode < 2) {
        // Exactly `room` bytes, so that AddressSanitizer sees any byte past it.
        std::unique_ptr<char[]> buffer(new char[room]);
        reader.PrepareForReply(buffer.get(), room, 0);
        for (const auto& piece : pieces) {
            const size_t took = mode == 0 ? cHttpReader::httpPayloadCallback(const_cast<char*>(piece.data()),
                                                                             1, piece.size(), &reader)
                                          : cHttpReader::httpHeaderCallback(const_cast<char*>(piece.data()),
                                                                            1, piece.size(), &reader);
            if (took > piece.size()) abort();
            if (took < piece.size()) break;  // libcurl ends the transfer here
        }
        const size_t want = std::min<size_t>(reply.size(), room);
        if (reader.BytesCopied() != want) abort();
        if (want && std::memcmp(buffer.get(), reply.data(), want) != 0) abort();
        return 0;
    }
    // Into a ring that holds the whole reply (so the copy never waits).
    const u32 objectSize = 1 + room % 512;
    const u32 count = static_cast<u32>(reply.size() / objectSize + 2);
    std::vector<u8> ring(static_cast<size_t>(objectSize) * count);
    cDataCache cache;
    cache.initMemObject(ring.data(), count, objectSize);
    std::atomic<bool> stop{false};
    reader.SetCacheInfo(&cache, &stop, nullptr);
    u8* first = cache.getMemObject();
    reader.PrepareForReply(first, objectSize, 0);
    for (const auto& piece : pieces) {
        const size_t took = cHttpReader::httpPayloadCallbackToCache(const_cast<char*>(piece.data()), 1,
                                                                    piece.size(), &reader);
        if (took != piece.size()) abort();
    }
    const i64 complete = static_cast<i64>(reply.size() / objectSize) * objectSize;
    const i64 end = cache.endByte.load();
    // An object that is exactly full counts once more bytes came, or at the end.
    if (end != complete && end != complete - objectSize) abort();
    if (end + reader.BytesCopied() != static_cast<i64>(reply.size())) abort();
    if (!reply.empty() && std::memcmp(ring.data(), reply.data(), reply.size()) != 0) abort();
    return 0;
}
