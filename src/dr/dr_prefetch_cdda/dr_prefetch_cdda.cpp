// The carrying-out of one audio CD play command: the range and its bounds,
// the read loop with its retries, and the Q sub-channel messages.
#include "dr/dr_prefetch_cdda/dr_prefetch_cdda.h"

#include <algorithm>
#include <cstring>

#include "dr/dr_base/cd_address.h"
#include "drive/loader.h"
#include "util/log.h"

namespace {

constexpr u32 kQBytes = 12;
constexpr u32 kQHeader[3] = {kInfoCdSubchannelQ, kQBytes, 0};

}  // namespace

DRPrefetch_CDDA::~DRPrefetch_CDDA() { Stop(1); }

i32 DRPrefetch_CDDA::dataRetrieve(tagPlayCmd command) {
    OpenQueueGate();
    const tagPlayCmd_CD& c = command.cd;
    if (c.addressFormat == 2) return -4;
    tagCddaWalk walk{};
    walk.msf = c.addressFormat == 0;
    const i64 start = walk.msf ? CdSectorFromMsf(c.start) : c.start;
    const i64 end = walk.msf ? CdSectorFromMsf(c.end) : c.end;
    if (c.sectorKind != LOADER_CD_TYPE_CDDA) {
        AppLog("Sector Type doesn't exist for CDDA playback");
        return -1;
    }
    // At speed 0 the step takes back every sector read: the same sectors
    // would be read until a stop.
    if (c.speed == 0) {
        AppLog("DRPrefetch_CDDA: speed 0 does not move, command refused");
        return -1;
    }
    walk.flush = c.mode == 0 || c.mode == 2;
    walk.first = true;
    walk.normal = c.speed == 1;
    walk.direction = c.speed >= 1 ? 1 : -1;
    walk.lower = c.speed >= 1 ? start : end;
    walk.upper = c.speed >= 1 ? end : start;
    walk.current = c.speed < 0 ? start - static_cast<i64>(kCddaTrickChunk) : start;
    walk.step = static_cast<i64>(c.speed) * kCddaTrickChunk - kCddaTrickChunk;
    walk.count = walk.normal ? kCddaNormalChunk : kCddaTrickChunk;

    bool more = true;
    while (more && !abort_) {
        cPayload* payload = TakePayload();
        if (!payload) break;
        // A range whose first position already lies outside it (a backward
        // start within 16 sectors of sector 0, a start beyond the end) reads
        // nothing and only ends the stream.
        if (!Outside(walk)) ReadInto(walk, payload);
        more = !Outside(walk);
        if (!abort_) {
            (void)drSendQData();
            cPEStreamMessage message{};
            message.flushFlag = walk.flush;
            message.beginOfStream = walk.first;
            message.endOfStream = !more;
            walk.flush = walk.first = false;
            (void)drSendStream(message, payload, nullptr);
        }
        ReleasePayloadLocked(payload);
    }
    return 0;
}

void DRPrefetch_CDDA::ReadInto(tagCddaWalk& walk, cPayload* payload) {
    // A trick-play read of 16 sectors is also held to the buffer.
    const u32 room = payload->buffer()->size / kCddaSectorBytes;
    u32 count = std::min(walk.count, room);
    if (walk.normal) count = static_cast<u32>(std::min<i64>(count, walk.upper + 1 - walk.current));
    const u32 sector = static_cast<u32>(walk.current);
    payload->buffer()->tag = walk.msf ? CdMsfFromSector(sector) : sector;
    const u32 chunk = walk.normal ? kCddaNormalChunk : kCddaTrickChunk;
    u32 last = 0;
    const u32 read =
        drReadCdHalving(sector, count, LOADER_CD_TYPE_CDDA, LOADER_CD_FLAGS_USER_DATA, payload->wr_ptr(),
                        room * kCddaSectorBytes, "\n\nDR: LoaderCDRead Error, sector = %lx\n", last);
    // A buffer that needed retries leaves its reduced count to the next one.
    walk.count = last < count ? last : chunk;
    if (read > 0) {
        walk.current += walk.step + read;
        (void)payload->advance_wr_ptr(read * kCddaSectorBytes);
        return;
    }
    // Not one sector could be read: two seconds further on in the direction
    // of play (a forward skip in backward play would come back here for ever).
    if (!abort_) walk.current += walk.direction * kCddaBadSectorSkip;
}

i32 DRPrefetch_CDDA::drSendQData() {
    cPayload* payload = TakePayload();
    if (!payload) return -1;
    i32 result = 0;
    u8* block = payload->wr_ptr();
    if (payload->buffer()->size < sizeof kQHeader + kQBytes) {
        result = -1;
    } else {
        std::memcpy(block, kQHeader, sizeof kQHeader);
        i32 read;
        {
            DeviceLock device;
            read = LoaderReadSubChannel(static_cast<LOADER_HANDLE>(loader_), 1, 1, 1, 0,
                                        block + sizeof kQHeader, kQBytes);
        }
        if (read == LOADER_SUCCESS) {
            (void)payload->advance_wr_ptr(sizeof kQHeader + kQBytes);
            cPEStreamMessage message{};
            message.infoFlag = 1;
            (void)drSendStream(message, payload, nullptr);
        } else if (read != LOADER_NO_DATA) {
            AppLog("\n\nDR: LoaderReadSubChannel Error");
            result = -1;
        }
    }
    ReleasePayloadLocked(payload);
    return result;
}
