// The HD DVD standard-content prefetcher: the DVD prefetcher's cell walk over
// enhanced video objects read from the drive, with the NAV-pack steps of the
// HD DVD NAV pack: a NAV pack is a sector whose DSI packet at byte 1,287
// parses, the read region and the next sector come from that DSI, and the
// VOBU's times and sequence end from the pack's bytes 323 to 334. No disk
// type builds it: it takes `tagPlayCmd_HDDVD::standard` commands handed to
// Play as the factory would.
#pragma once

#include "dr/dr_prefetch_dvd/dr_prefetch_dvd.h"
#include "dr/dr_prefetch_hddvd/hddvd_dsi.h"

class DRPrefetch_HDDVD_STD : public DRPrefetch_DVD {
public:
    DRPrefetch_HDDVD_STD() = default;
    ~DRPrefetch_HDDVD_STD() override;

    // The 49,152-byte pool buffers that 0.42 s of the stream fills at its
    // measured data rate.
    u32 GetBufferingLevel() override;
    i32 dataRetrieve(tagPlayCmd command) override;

protected:
    bool IsVobuStart(const u8* sector) const override;
    bool IsNavPack(const u8* sector) const override;
    void OnNavPack(tagDvdWalk& walk, const u8* sector, u32 at) override;
    // The search-entry rules of the DVD walk, without the DVD discs'
    // workarounds and repair.
    void ChooseNextSector(tagDvdWalk& walk) override;
    void LogBadRead(bool badData, u32 sector) const override;

    hddvd::tagDSI dsi_{};
};
