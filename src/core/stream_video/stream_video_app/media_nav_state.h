// What the file sources of range-capable and download sources share: the
// HTTP flags and size, the cache and its memory. One navigator uses them at
// a time; the flags and the size are set on a navigator's task and read on
// the reader's, so they are atomics.
#pragma once

#include <atomic>

#include "dr/readers/data_cache.h"
#include "os/os_types.h"

namespace media_nav {

struct HttpState {
    std::atomic<bool> normalPlay{false};
    std::atomic<bool> disableTrickPlay{false};
    std::atomic<bool> parsingHeader{false};
    std::atomic<bool> initCache{false};
    std::atomic<i64> httpFileSize{0};
    cDataCache* cache = nullptr;
    void* cacheBlock = nullptr;
    u32 objectSize = 524288;
    // The handle whose failed transfer has been reported: its data end there.
    std::atomic<int> endedHandle{0};
};

HttpState& Http();

// A cached (HTTP) item's data end where its transfer failed: the read that
// meets the failure gives the reader's read error once, and the reads after
// it on that handle find the end of data, so that the item ends with its
// error and a lost server is not asked again for every piece.
bool EndedByFailure(int handle, unsigned* bytesRead);
// Passes `rc` on; a read error ends the handle's data.
int Reported(int handle, int rc);
// A new open of `handle` reads afresh.
void ForgetFailure(int handle);
// The result of a read the cache served with `got` of `size` bytes: short
// is the end of data, or the read error when the data end at a failure.
int ServedResult(const cDataCache& cache, unsigned got, unsigned size);

}  // namespace media_nav
