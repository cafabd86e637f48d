// Construction, tear-down, the play-rate and buffering-level queries and the
// context ring of the BD-ROM prefetcher.
#include "dr/dr_prefetch_bdrom/dr_prefetch_bdrom.h"

#include <cstring>

DRPrefetch_BDROM::DRPrefetch_BDROM() = default;

DRPrefetch_BDROM::~DRPrefetch_BDROM() {
    Stop(1);
    if (mainBound_) mainClip_.ClpInfoUnload();
    if (dependentBound_) dependentClip_.ClpInfoUnload();
    mainBound_ = dependentBound_ = false;
}

// The shift binds before the OR, so speed 4 with direction 1 gives 0x104. The two loads are
// separate, so a change between them can pair an old speed with a new direction.
u32 DRPrefetch_BDROM::GetPlayRate() { return static_cast<u32>(speed_.load()) | direction_.load() << 8; }

u32 DRPrefetch_BDROM::GetBufferingLevel() {
    // Tested before the application type, so the level switches as drReadExtents alternates
    // between dependent (2) and base (1) extents.
    if (extentPhase_.load() == 2) return kBdromLevelDependentExtent;
    switch (applicationType_.load()) {
        case 4:
            return kBdromLevelTextSubtitle;
        case 7:
            return kBdromLevelSubPath;
        case 1:
        case 2:
        case 3:
            return capabilities_[4] != 0 ? kBdromLevelMainFast : kBdromLevelMain;
        default:
            return kBaseBufferingLevel;
    }
}

tagDR_BDROM_RING_ENTRY* DRPrefetch_BDROM::TakeRingEntry(void* context, u32 spn) {
    if (!contextRing_ || contextRingCount_ == 0) return nullptr;
    // Advancing before the write makes CurrentRingEntry return the entry just filled; with 4
    // slots, index 3 wraps to 0 and overwrites that slot.
    contextRingIndex_ = static_cast<u8>((contextRingIndex_ + 1) % contextRingCount_);
    auto* entry = CurrentRingEntry();
    *entry = {context, spn, MainClipNumber()};
    return entry;
}

tagDR_BDROM_RING_ENTRY* DRPrefetch_BDROM::CurrentRingEntry() {
    if (!contextRing_ || contextRingCount_ == 0) return nullptr;
    return reinterpret_cast<tagDR_BDROM_RING_ENTRY*>(
        contextRing_ + static_cast<std::size_t>(contextRingIndex_) * kContextRingEntryBytes);
}

u32 DRPrefetch_BDROM::MainClipNumber() {
    unsigned int number = 0xFFFFFFFF;
    // A failed lookup gives the same value as no bound clip, and TakeRingEntry stores it in the
    // entry for Flush to match against.
    if (!mainBound_ || mainClip_.ClpInfoGet_ClipNum(&number) != 0) return 0xFFFFFFFF;
    return number;
}
