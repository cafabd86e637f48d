// The drive's read log: the last DRIVE_READ_LOG_ENTRIES sector-read calls,
// kept in a ring that is allocated at the first read. Not locked itself: the
// drive's state lock guards it.
#pragma once

#include <vector>

#include "drive/drive_control.h"

namespace drive {

class ReadLog {
public:
    void add(u32 first, u32 count, bool failed);
    // Copies up to `capacity` entries, oldest first; answers how many it holds.
    u32 copy(DRIVE_READ* out, u32 capacity) const;
    void clear();

private:
    std::vector<DRIVE_READ> ring_;
    u32 next_ = 0;  // where the next entry goes once the ring is full
};

}  // namespace drive
