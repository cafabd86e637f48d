#include "read_log.h"

#include <algorithm>

namespace drive {

void ReadLog::add(u32 first, u32 count, bool failed) {
    const DRIVE_READ entry{first, count, failed ? 1u : 0u};
    if (ring_.size() < DRIVE_READ_LOG_ENTRIES) {
        ring_.push_back(entry);
        return;
    }
    ring_[next_] = entry;
    next_ = (next_ + 1) % DRIVE_READ_LOG_ENTRIES;
}

u32 ReadLog::copy(DRIVE_READ* out, u32 capacity) const {
    const u32 held = static_cast<u32>(ring_.size());
    if (!out) return held;
    const u32 n = std::min(capacity, held);
    for (u32 i = 0; i < n; ++i) out[i] = ring_[(next_ + i) % held];
    return held;
}

void ReadLog::clear() {
    ring_.clear();
    next_ = 0;
}

}  // namespace drive
