// The choice of the next sector at the end of a VOBU's read region: the next
// VOBU, a search entry of a trick-play scan, the target angle's interleaved
// unit, or the BAD_SRI repair of a missing next-VOBU pointer. N is the NAV pack
// sector, E the region end, F and L the cell's first and last sector.
#include "dr/dr_prefetch_dvd/dr_prefetch_dvd.h"
#include "dr/dr_prefetch_dvd/dvd_misauthored.h"
#include "util/log.h"

namespace {

u32 Entry(const tagVobuSteering& steer, u32 index) { return steer.search[index] & kSearchOffsetMask; }

}  // namespace

void DRPrefetch_DVD::ChooseNextSector(tagDvdWalk& walk) {
    walk.regionReached = true;
    walk.regionValid = false;
    walk.hasNext = false;
    const u32 skip = skipIndex_.load();
    const u32 readUntil = readUntilReference_.load();
    const int misauthored = DvdMisauthoredValue();
    const bool normalPlay = skip == kNormalPlaySkip && readUntil == 0;
    MarkTrick(walk, normalPlay);
    if (skip < kPreviousVobuSkip)
        ForwardRule(walk, skip, misauthored);
    else
        BackwardRule(walk, skip);

    if (normalPlay && walk.hasNext) {
        const tagDvdWorkaroundCell* workaround =
            DvdWorkaroundFor(misauthored, walk.command.firstSector, walk.command.lastSector);
        if (workaround && workaround->nextAfterRegion) {
            walk.next = walk.regionEnd + 1;
            AppLog("\nMisauthored VOBU_SRI: set next sector to end of this vobu\n");
        }
    }
    if (skip == kNormalPlaySkip && !walk.hasNext && walk.regionEnd < walk.last &&
        !(steer_.category & kCategoryInterleaved))
        RepairMissingNext(walk, misauthored);
}

void DRPrefetch_DVD::MarkTrick(tagDvdWalk& walk, bool normalPlay) {
    if (!normalPlay || walk.sequenceEnd) {
        walk.pictureKind = steer_.referenceEnds[1] ? 1 : 3;
        walk.trick = true;
    }
}

void DRPrefetch_DVD::ForwardRule(tagDvdWalk& walk, u32 skip, int misauthored) {
    if (walk.regionEnd >= walk.last) {
        if (angleRequest_.pending) RequestCheck(walk);
        return;
    }
    const u32 entry = Entry(steer_, skip);
    if (entry == 0 || (skip == kNormalPlaySkip && misauthored == kMisauthoredNextAfterRegion)) {
        walk.next = walk.regionEnd + 1;
        walk.hasNext = true;
    } else if (entry != kNoSuchVobu) {
        walk.hasNext = DvdSectorAhead(navPackSector_, entry, walk.next);
    }
    if (!angleRequest_.pending) return;
    // The last VOBU of its interleaved unit names the next unit as its next VOBU.
    if (Entry(steer_, kNormalPlaySkip) == steer_.nextInterleavedUnit)
        (void)TryAngleJump(walk);
    else
        RequestCheck(walk);
}

void DRPrefetch_DVD::BackwardRule(tagDvdWalk& walk, u32 skip) {
    const u32 entry = Entry(steer_, skip);
    // Each jump lands below where the reading before it began, so that a
    // search entry that points back into the same stretch cannot loop.
    walk.hasNext =
        entry != kNoSuchVobu && DvdSectorBehind(navPackSector_, entry, walk.next) && walk.next < walk.floor;
    if (!angleRequest_.pending) return;
    const u16 angleBlock = kCategoryInterleaved | kCategoryAngleBlock;
    if ((steer_.category & angleBlock) == angleBlock)
        (void)TryAngleJump(walk);
    else
        RequestCheck(walk);
}

bool DRPrefetch_DVD::TryAngleJump(tagDvdWalk& walk) {
    const tagAngleRequest request = angleRequest_;
    const u32 address = steer_.angles[request.angle - 1];
    u32 target = 0;
    if (!DvdSectorAhead(navPackSector_, address, target) || target < request.first ||
        target >= request.last) {
        RequestCheck(walk);
        return false;
    }
    const u32 offset = address & kSearchOffsetMask;
    walk.hasNext = offset != kNoSuchVobu && DvdSectorAhead(navPackSector_, offset, walk.next);
    walk.first = request.first;
    walk.last = request.last;
    angleRequest_ = {};
    return true;
}

void DRPrefetch_DVD::RequestCheck(const tagDvdWalk& walk) {
    const tagAngleRequest& request = angleRequest_;
    const u32 n = navPackSector_;
    if ((n < request.first && n < walk.first) || (n > request.last && n > walk.last)) angleRequest_ = {};
}

void DRPrefetch_DVD::RepairMissingNext(tagDvdWalk& walk, int misauthored) {
    AppLog("\nBAD_SRI: running algorithm!\n");
    // E < L, so E + 1 lies in the cell.
    const u32 after = walk.regionEnd + 1;
    // The read may wait on the drive, so it runs without the angle semaphore
    // (into the task's own scratch sector); it is optional, and a failure is
    // no error: the command ends at the region end.
    UnlockAngle();
    const bool read =
        drReadSectorsQuiet(after, scratch_, 1) == 0 && NavHasDsiHeader(NavDsiPacket(DvdSector(scratch_)));
    LockAngle();
    if (!read) return;
    steer_ = DvdSteering(NavDecodeDsi(NavDsiPacket(DvdSector(scratch_))));
    if (Entry(steer_, kPreviousVobuSkip) == after - navPackSector_ ||
        misauthored == kMisauthoredBadSriWithoutPredecessor) {
        AppLog("\nBAD_SRI: ulNextSector rewrite!\n");
        // E + 2 lies past the cell when E + 1 is L: then the command ends
        // there, and L = 0xFFFFFFFF must not wrap around to sector 0.
        walk.next = after;
        walk.hasNext = DvdStepWithin(walk.next, 1, walk.last);
    }
}
