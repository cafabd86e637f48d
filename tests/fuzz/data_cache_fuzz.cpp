// cDataCache against a model of what it holds: the window [oldest, end) of a
// file whose bytes are known. Operations come from the input: fill the next
// object (whole or, as the last one, partly), release the oldest, end the
// download, look up a range. Every lookup must agree with the model, in its
// answer and in the bytes.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dr/readers/data_cache.h"
#include "quiet_log.h"

namespace {

u8 ByteAt(i64 offset) { return static_cast<u8>(offset ^ (offset >> 8) ^ (offset >> 16)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 2) return 0;
    const u32 count = 1 + data[0] % 8;
    const u32 objectSize = 1 + data[1] % 64;
    std::vector<u8> ring(static_cast<size_t>(count) * objectSize);
    cDataCache cache;
    cache.initMemObject(ring.data(), count, objectSize);
    // The model.
    i64 oldest = 0, end = 0;
    u32 used = 0;
    bool done = false;
    std::vector<u8> buf(4 * 64 * 8 + 1);
    for (size_t i = 2; i + 2 < size; i += 3) {
        const u8 op = data[i] % 4, a = data[i + 1], b = data[i + 2];
        switch (op) {
            case 0: {  // fill the next object; a partial one ends the download
                u8* object = cache.getMemObject();
                const bool can = !done && used < count;
                if ((object != nullptr) != can) abort();
                if (!object) break;
                if (object < ring.data() || object + objectSize > ring.data() + ring.size()) abort();
                const u32 bytes = a % 4 == 0 ? 1 + b % objectSize : objectSize;
                for (u32 k = 0; k < bytes; ++k) object[k] = ByteAt(end + k);
                used++;
                end += bytes;
                cache.endByte.store(end);
                if (bytes < objectSize) {
                    done = true;
                    cache.downloadDone = true;
                }
                break;
            }
            case 1:                    // release the oldest
                if (used == 0) break;  // the reading side never releases what is not held
                cache.freeOldestMemObject();
                used--;
                oldest += objectSize;
                cache.oldestByte.store(oldest);
                break;
            case 2:
                done = true;
                cache.downloadDone = true;
                break;
            default: {  // look up
                const i64 offset = oldest + (static_cast<i64>(a) - 64) * objectSize / 16;
                const u32 want = b % (buf.size() - 1);
                unsigned got = 0;
                const int rc = cache.checkDataCache(want, buf.data(), &got, offset);
                i64 n = want;
                bool ok = offset >= oldest && offset <= end;
                if (ok && offset + n > end) {
                    if (done)
                        n = end - offset;
                    else
                        ok = false;
                }
                if (rc != (ok ? 1 : 0)) abort();
                if (!rc) break;
                if (got != n) abort();
                for (i64 k = 0; k < n; ++k)
                    if (buf[k] != ByteAt(offset + k)) abort();
                break;
            }
        }
        if (cache.usedObjects() != used || cache.freeObjects() != count - used) abort();
    }
    return 0;
}
