/*
 * Adapts the inherited DVD cell walk to HD DVD NAV packs. Whether a sector starts a VOBU is
 * decided by parsing its DSI, and the same parse then supplies the read region's end, the steering
 * record and the size used for the data rate. That rate feeds back into the buffering level, while
 * the skip and reference settings select the rule that picks the next sector.
 */
#include "dr/dr_prefetch_hddvd/dr_prefetch_hddvd_std.h"

#include "util/byte_reader.h"
#include "util/log.h"

namespace {

constexpr u32 kBufferingBytes = 49152;
// Where a NAV pack holds its VOBU's start, end and sequence-end PTMs (90 kHz).
constexpr std::size_t kStartPtmAt = 323;
constexpr std::size_t kEndPtmAt = 327;
constexpr std::size_t kSequenceEndPtmAt = 331;

}  // namespace

// Stopping here, before the base destructor runs, matters because virtual calls no longer reach
// this class's overrides after that.
DRPrefetch_HDDVD_STD::~DRPrefetch_HDDVD_STD() { Stop(1); }

u32 DRPrefetch_HDDVD_STD::GetBufferingLevel() {
    // The product needs 64 bits, since it passes 32 at rates above 102,261,126. A rate of
    // 3,000,000 gives 1,260,000 bytes, hence 25 buffers; the fraction is dropped, so low rates
    // give 0.
    return static_cast<u32>(static_cast<u64>(dataRate_.load()) * 42 / 100 / kBufferingBytes);
}

i32 DRPrefetch_HDDVD_STD::dataRetrieve(tagPlayCmd command) {
    tagPlayCmd dvd{};
    dvd.context = command.context;
    dvd.dvd = command.hddvd.standard;
    return DRPrefetch_DVD::dataRetrieve(dvd);
}

bool DRPrefetch_HDDVD_STD::IsVobuStart(const u8* sector) const { return IsNavPack(sector); }

bool DRPrefetch_HDDVD_STD::IsNavPack(const u8* sector) const {
    hddvd::tagDSI dsi;
    return drParseDSI(DvdSector(sector), dsi) == 0;
}

void DRPrefetch_HDDVD_STD::LogBadRead(bool badData, u32 sector) const {
    if (badData)
        AppLog("LoaderSectorReadAV: bad data read from disk.");
    else
        AppLog("\nLoaderSectorRead Error, sector = %u\n\n", sector);
}

void DRPrefetch_HDDVD_STD::OnNavPack(tagDvdWalk& walk, const u8* sector, u32 at) {
    hddvd::tagDSI dsi{};
    if (drParseDSI(DvdSector(sector), dsi) != 0) return;
    // AngleChange sees the DSI and the NAV pack sector of one VOBU together.
    LockAngle();
    dsi_ = dsi;
    steer_ = drSteeringOf(dsi);
    navPackSector_ = at;
    UnlockAngle();
    walk.regionValid = drGetVobuEndAddr(dsi, readUntilReference_.load(), at, walk.regionEnd);

    const std::span<const u8> pack = DvdSector(sector);
    const u32 start = Be32At(pack, kStartPtmAt) / 2;
    // Halving turns 90 kHz into 45 kHz ticks, so a one-second VOBU gives a duration of 45,000.
    const u32 end = Be32At(pack, kEndPtmAt) / 2;
    // A VOBU without duration has no rate: the last one measured stands.
    if (end > start)
        SetDataRate(dsi.vobuEnd, end - start);
    else
        AppLog("INVALID start or end ptm!: %u -- %u\n", start, end);
    walk.sequenceEnd = Be32At(pack, kSequenceEndPtmAt) != 0;

    if (!walk.timingSent) {
        walk.timingSent = true;
        SendTimingInfo(walk, dsi.packScr, Be32At(pack, kStartPtmAt), 0);
    }
    const u32 number = vobuCounter_++;
    (void)drSendVobuInfo(number, walk.command.cellFlag, walk.context);
}

void DRPrefetch_HDDVD_STD::ChooseNextSector(tagDvdWalk& walk) {
    walk.regionReached = true;
    walk.regionValid = false;
    // Cleared before the rules run, so a target left from an earlier choice cannot pass for a new
    // one.
    walk.hasNext = false;
    const u32 skip = skipIndex_.load();
    MarkTrick(walk, skip == kNormalPlaySkip && readUntilReference_.load() == 0);
    if (skip < kPreviousVobuSkip)
        ForwardRule(walk, skip, 0);
    else
        BackwardRule(walk, skip);
}
