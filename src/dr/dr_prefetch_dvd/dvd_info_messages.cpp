// The information messages of the DVD prefetcher: the timing information once
// per command and the VOBU information once per NAV pack.
#include <algorithm>
#include <cstring>

#include "dr/dr_prefetch_dvd/dr_prefetch_dvd.h"
#include "dr/dr_prefetch_dvd/dvd_misauthored.h"
#include "util/log.h"

namespace {

// Builds the two messages that go out beside the data. OnNavPack asks for the timing message at a
// command's first NAV pack, then for a VOBU message at each one. A matching workaround cell can
// replace the computed times or the first code.
constexpr u32 kNoEndTime = 0xFFFFFFFF;
constexpr u8 kTimingFirstCode = 1;
constexpr u8 kTimingSecondCodeFlush = 1;
constexpr u8 kTimingSecondCodeSeamless = 5;

}  // namespace

void DRPrefetch_DVD::SendTimingInfo(const tagDvdWalk& walk, u32 scr, u32 startPtm, u32 videoEndPtm) {
    u8 firstCode = kTimingFirstCode;
    const u8 secondCode = walk.flush ? kTimingSecondCodeFlush : kTimingSecondCodeSeamless;
    // Halving turns the 90 kHz stamps into 45 kHz ticks, and the earlier one wins: an scr of 10000
    // and a startPtm of 9000 give 4500.
    u32 start = std::min(scr / 2, startPtm / 2);
    const u32 videoEnd = videoEndPtm / 2;
    // Only the last cell gets a real end, and only if that does not lie before the start.
    u32 end = walk.command.lastCellFlag && videoEnd >= start ? videoEnd : kNoEndTime;

    const tagDvdWorkaroundCell* workaround =
        DvdWorkaroundFor(DvdMisauthoredValue(), walk.command.firstSector, walk.command.lastSector);
    if (workaround && workaround->defaultTimes) {
        AppLog("\nMisauthored navpack ptm:  using default values\n");
        start = 0;
        end = kNoEndTime;
    } else if (workaround) {
        AppLog("+++++++++ %s(): Detected %s +++++++++\n", "dataRetrieve", workaround->disc);
        firstCode = workaround->timingFirstCode;
    }
    (void)drSendTimingInfo(firstCode, secondCode, start, end, nullptr, nullptr);
}

i32 DRPrefetch_DVD::drSendVobuInfo(u32 number, u32 cellFlag, void* context) {
    cPayload* payload = TakePayload();
    if (!payload) return -1;
    const tagDR_VOBU_INFO block{kInfoVobuInformation, number, cellFlag};
    if (payload->buffer()->size >= sizeof block) {
        std::memcpy(payload->wr_ptr(), &block, sizeof block);
        (void)payload->advance_wr_ptr(sizeof block);
    }
    cPEStreamMessage message{};
    message.infoFlag = 1;
    // OnNavPack has already counted this VOBU, so when the block carries number 0 the message
    // carries 1.
    message.vobuNumber = vobuCounter_;
    message.cellFlag = cellFlag;
    message.context = context;
    (void)drSendStream(message, payload, nullptr);
    ReleasePayloadLocked(payload);
    return 0;
}
