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
};

HttpState& Http();

}  // namespace media_nav
