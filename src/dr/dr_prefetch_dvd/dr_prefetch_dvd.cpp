// Construction, tear-down and the controls that the disc reader's API calls
// on the navigator's task: speed, angle, reset and the status queries.
#include "dr/dr_prefetch_dvd/dr_prefetch_dvd.h"

#include "util/log.h"

namespace {

constexpr u32 kBufferingBytes = 49152;

}  // namespace

DRPrefetch_DVD::DRPrefetch_DVD() {
    angleSemaphore_ = OS_SemBCreateNamed(0, 1, "AngleChg");
    if (!angleSemaphore_) AppLog("DRPrefetch_DVD(): Unable to create DR semaphore!");
}

DRPrefetch_DVD::~DRPrefetch_DVD() {
    Stop(1);
    if (angleSemaphore_) OS_SemDelete(angleSemaphore_);
    angleSemaphore_ = 0;
}

void DRPrefetch_DVD::LockAngle() {
    if (angleSemaphore_) OS_SemTakeTrack(angleSemaphore_, OS_WAIT_FOREVER, __FILE__, __LINE__);
}

void DRPrefetch_DVD::UnlockAngle() {
    if (angleSemaphore_) OS_SemGive(angleSemaphore_);
}

u32 DRPrefetch_DVD::GetPlayRate() { return readUntilReference_.load() << 16 | skipIndex_.load(); }

u32 DRPrefetch_DVD::GetCellPosition() { return cellPosition_.load(); }

u32 DRPrefetch_DVD::GetBufferingLevel() {
    return static_cast<u32>(static_cast<u64>(dataRate_.load()) * 31 / 100 / kBufferingBytes);
}

void DRPrefetch_DVD::ResetParams() {
    LockAngle();
    skipIndex_ = kNormalPlaySkip;
    angleRequest_ = {};
    readUntilReference_ = 0;
    cellPosition_ = 0;
    UnlockAngle();
}

i32 DRPrefetch_DVD::AngleChange(tagAngleCmd* command) {
    if (!command || command->angle < 1 || command->angle > kAngles) return -1;
    LockAngle();
    const u32 skip = skipIndex_.load();
    if (skip >= kPreviousVobuSkip) {
        // The next backward jump must stay inside the target cell; an offset
        // larger than the NAV pack's sector would wrap around below sector 0.
        const u32 entry = steer_.search[skip] & kSearchOffsetMask;
        if (entry == kNoSuchVobu || entry > navPackSector_ || navPackSector_ - entry < command->first) {
            UnlockAngle();
            return -1;
        }
    }
    angleRequest_ = {command->angle, command->first, command->second, 1};
    UnlockAngle();
    return 0;
}

i32 DRPrefetch_DVD::SetSpeed(tagSpeedCmd* command) {
    // The skip index indexes the 42 search entries: refused here too for
    // callers that bypass DRSetDVDSpeed.
    if (!command || command->skip_vobu >= kVobuSearchEntries || command->read_until_ref > 3) return -1;
    skipIndex_ = command->skip_vobu;
    readUntilReference_ = command->read_until_ref;
    return 0;
}
