#include "dr/dr_base/dr_error_jumps.h"

#include <algorithm>

#include "util/log.h"

namespace {

constexpr i32 kManyBuffersBeforeError = 20;
constexpr u32 kLongestJumpStep = 5;  // jumps of 1 << 5 = 32 entries at most

}  // namespace

u32 DRErrorJumps::Length(i32 result) {
    if (result < -kManyBuffersBeforeError) errors = 0;
    const u32 jump = 1u << std::min(errors, kLongestJumpStep);
    AppLog("\nGetAndSend Failure - Disk Error %u! - Jumping %u EP_map entries to avoid errors.\n", errors,
           jump);
    return jump;
}

bool DRErrorJumps::Target(u32 from, u32 jump, u32 last, u32& target) const {
    if (lastTarget >= last) {
        AppLog("Last bit of the clip reached, stop reading file %u %u\n", lastTarget, last);
        return false;
    }
    const u32 landing = jump > last - std::min(from, last) ? last : from + jump;
    if (landing <= lastTarget) {
        AppLog("No progress along the EP map, stop reading file %u %u\n", lastTarget, landing);
        return false;
    }
    target = landing;
    return true;
}
