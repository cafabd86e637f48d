// One clip file of a BDAV command: opened, read linearly between two source
// packets or along its EP map (trick play, reverse play, or a clip whose
// information starts with 2), and closed.
#include "dr/dr_prefetch_bdav/dr_bdav_ep_walk.h"
#include "dr/dr_prefetch_bdav/dr_prefetch_bdav.h"
#include "util/log.h"

namespace {

// Brings one clip file to the output stream, keeping a single open handle for the whole read.
// ReadClip checks the clip's tables, opens the file, then either calls GetAndSend once for the
// whole range or lets ReadEntryPoints turn the two SPNs into map positions and run the walk, whose
// callback calls GetAndSend per read. Both ways meet again at the one close.
constexpr u8 kWholeEntriesKind = 2;
constexpr intptr_t kNothingRead = -8;

}  // namespace

// Both tables are fetched before the file is opened, so these early failures have no handle to
// close. The flush argument reaches only the linear read; along the EP map the walk sets it for
// each read.
i32 DRPrefetch_BDAV::ReadClip(const char* path, BDAV_ClpInfo* clip, u32 firstSpn, u32 lastSpn, bool flush,
                              void* context) {
    tagBDAV_CLPI_CLIP_INFO* info = nullptr;
    if (!clip || clip->GetClipInfo(&info) != 0 || !info) {
        AppLog("DRPrefetch_BDAV::ReadClip -- failed to get clip info");
        return -1;
    }
    tagBDAV_CLPI_CPI* cpi = nullptr;
    if (clip->GetCPI(&cpi) != 0 || !cpi) return -1;

    u32 file = 0;
    // The plain open is the fallback, and only when it fails too does the clip fail.
    if (OS_FileOpenAV(path, &file) != 0) {
        AppLog("ReadClip() -- OS_FileOpenAV(%s) fails, trying OS_FileOpen()\n", path);
        if (OS_FileOpen(path, &file) != 0) {
            AppLog("ReadClip() -- Error Opening File: %s\n", path);
            return -1;
        }
    }
    i32 result = 0;
    const u8 firstByte = info->Clip_stream_type;
    // The 64-bit product matters: SPN 22,369,622 x 192 is 4,294,967,424, which 32 bits would wrap
    // to 128. The end is exclusive, so packet lastSpn itself is not read.
    if (speed_ == 0 && reverse_ == 0 && firstByte != kWholeEntriesKind) {
        const i32 sent = GetAndSend(file, u64{firstSpn} * kChunkSourcePacketBytes,
                                    u64{lastSpn} * kChunkSourcePacketBytes, flush, false, context);
        // Below 1 covers both nothing sent and a negated count after an error. The result stays 0,
        // so dataRetrieve goes on to its next part and the end of stream.
        if (sent < 1 && !abort_) {
            drNotify(DR_EVENT_ERROR, kNothingRead);
            cPEStreamMessage error{};
            error.flushFlag = 1;
            error.errorFlag = 1;
            error.context = context;
            (void)drSendStream(error, nullptr, output_);
        }
    } else if (cpi->CPI_type != kBdavCpiEpMap) {
        AppLog("ReadClip() -- trick play needs an EP map, the clip has CPI type %u\n", cpi->CPI_type);
        // Set rather than returned, because the open file must still reach the close below.
        result = -1;
    } else {
        result = ReadEntryPoints(clip, file, firstSpn, lastSpn, firstByte, context);
    }
    if (const int closed = OS_FileClose(file); closed != 0)
        AppLog("\nReadClip() -- ERROR Closing File: 0x%x\n\n", static_cast<unsigned>(closed));
    return result;
}

// Here firstByte is the clip's stream type, not a position; play.firstByte is the byte offset.
i32 DRPrefetch_BDAV::ReadEntryPoints(BDAV_ClpInfo* clip, u32 file, u32 firstSpn, u32 lastSpn, u8 firstByte,
                                     void* context) {
    tagBDAV_CLPI_CPI* cpi = nullptr;
    long firstCoarse = 0, firstFine = 0, firstRecord = 0, lastCoarse = 0, lastFine = 0, lastRecord = 0;
    // Negative positions are refused before the casts below, which would turn them into huge
    // unsigned indexes.
    if (clip->GetCPI(&cpi) != 0 || clip->SearchEPforSPN(firstSpn, firstCoarse, firstFine, firstRecord) != 0 ||
        clip->SearchEPforSPN(lastSpn, lastCoarse, lastFine, lastRecord) != 0 || firstCoarse < 0 ||
        firstFine < 0 || firstRecord < 0 || lastCoarse < 0 || lastFine < 0 || lastRecord < 0) {
        AppLog("ReadClip() -- no EP-map entries for SPN %u to %u\n", firstSpn, lastSpn);
        return -1;
    }
    BdavTrickPlay play;
    play.records = cpi->EP_map_streams;
    play.recordCount = cpi->number_of_EP_map_streams;
    play.first = {static_cast<u32>(firstRecord), static_cast<u32>(firstCoarse), static_cast<u32>(firstFine)};
    play.last = {static_cast<u32>(lastRecord), static_cast<u32>(lastCoarse), static_cast<u32>(lastFine)};
    play.firstByte = u64{firstSpn} * kChunkSourcePacketBytes;
    play.lastByte = u64{lastSpn} * kChunkSourcePacketBytes;
    play.inTime = inTime_;
    play.reverse = reverse_ != 0;
    play.speed = speed_;
    play.wholeEntries = firstByte == kWholeEntriesKind;
    const u32 reverse = play.reverse ? 1 : 0;
    // The walk does not weigh the results of its reads: GetAndSend has
    // reported a failed one, and the next picture is read all the same.
    const i32 walked = BdavWalkEntryPoints(
        play,
        [&](const BdavTrickRead& r) {
            (void)GetAndSend(file, r.start, r.end, r.flush, r.pictureMark, context);
            // A stop ends the walk with 0, not -1; dataRetrieve tests abort_ itself.
            return abort_.load() == 0;
        },
        [&](u32 time) {
            // The receiver frees the record, so none is allocated without a callback. If memory
            // runs out, the report is dropped and reading continues.
            if (!callback_) return;
            auto* record = static_cast<tagDR_BDAV_CLIP_READ*>(OS_MemAlloc(sizeof(tagDR_BDAV_CLIP_READ)));
            if (!record) return;
            *record = {time, reverse};
            drNotify(DR_EVENT_CLIP_READ, reinterpret_cast<intptr_t>(record));
        });
    return walked;
}
