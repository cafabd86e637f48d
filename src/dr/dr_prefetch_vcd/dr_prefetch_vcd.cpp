// The carrying-out of one Video CD play command: the sector kinds, the read
// with its retries, the Form 2 walk, the trick-play selection and the data
// messages.
#include "dr/dr_prefetch_vcd/dr_prefetch_vcd.h"

#include <algorithm>

#include "dr/dr_base/cd_address.h"
#include "drive/loader.h"
#include "util/log.h"

namespace {

constexpr u32 kAddressMsf = 0;
constexpr u32 kAddressRefused = 2;
constexpr i64 kBackwardStartSectors = 100;

struct SectorKind {
    u32 bytes;  // per sector read
    u32 flags;
};

// By sector kind (the READ CD sector types); 0 and 6 on do not exist.
constexpr SectorKind kKinds[] = {
    {0, 0},
    {2352, LOADER_CD_FLAGS_USER_DATA},
    {2048, LOADER_CD_FLAGS_USER_DATA},
    {2336, LOADER_CD_FLAGS_USER_DATA},
    {2048, LOADER_CD_FLAGS_USER_DATA},
    {kVcdRawSectorBytes, LOADER_CD_FLAGS_HEADERS_EDC},
};
constexpr u32 kKindCount = sizeof kKinds / sizeof kKinds[0];

}  // namespace

struct DRPrefetch_VCD::tagVcdWalk {
    tagPlayCmd command;
    u32 kind;
    SectorKind sector;
    bool msf;
    bool flush;
    bool firstMessage;
    i64 current;
    i64 lower;
    i64 upper;
    u32 reducedCount;  // 0, or the count that the retries of the previous buffer came down to
    cPayload* raw;     // the Form 2 read buffer
};

DRPrefetch_VCD::~DRPrefetch_VCD() { Stop(1); }

i32 DRPrefetch_VCD::dataRetrieve(tagPlayCmd command) {
    OpenQueueGate();
    const tagPlayCmd_CD& cd = command.cd;
    if (cd.addressFormat == kAddressRefused) return -4;
    tagVcdWalk walk{};
    walk.command = command;
    walk.msf = cd.addressFormat == kAddressMsf;
    walk.flush = cd.mode == 0 || cd.mode == 2;
    walk.firstMessage = true;
    const i64 start = walk.msf ? CdSectorFromMsf(cd.start) : cd.start;
    const i64 end = walk.msf ? CdSectorFromMsf(cd.end) : cd.end;
    // A backward start before the disc's first sector begins at that sector.
    walk.current = std::max<i64>(cd.speed < 0 ? start - kBackwardStartSectors : start, 0);
    if (cd.sectorKind == 0 || cd.sectorKind >= kKindCount) {
        AppLog("Sector Type doesn't exist");
        return -1;
    }
    walk.kind = cd.sectorKind;
    walk.sector = kKinds[cd.sectorKind];
    if (walk.sector.flags == LOADER_CD_FLAGS_HEADERS_EDC) {
        walk.raw = TakePayload();
        if (!walk.raw) return -1;
    }
    if (drSendTimingInfo(1, 1, 0, 0xFFFFFFFF, nullptr, nullptr) == 0) {
        walk.lower = cd.speed >= 0 ? start : end;
        walk.upper = cd.speed >= 0 ? end : start;
        for (;;) {
            if (abort_) {
                search_.Reset();
                break;
            }
            cPayload* out = TakePayload();
            if (!out) break;
            const bool more = FillAndSend(walk, out);
            ReleasePayloadLocked(out);
            if (!more) break;
        }
    }
    ReleasePayloadLocked(walk.raw);
    return 0;
}

bool DRPrefetch_VCD::FillAndSend(tagVcdWalk& walk, cPayload* out) {
    const bool form2 = walk.raw != nullptr;
    const u32 size = out->buffer()->size;
    const i64 left = walk.upper + 1 - walk.current;
    if (left <= 0) {
        // A range that ends before it starts holds nothing: its end of stream goes out alone.
        SendMessage(walk, nullptr, true, {});
        return false;
    }
    if (size < walk.sector.bytes) {
        AppLog("DRPrefetch_VCD: a pool buffer of %u bytes holds no sector\n", size);
        SendMessage(walk, nullptr, true, {});
        return false;
    }
    u32 count = static_cast<u32>(std::min<i64>(left, size / walk.sector.bytes));
    if (walk.reducedCount) count = std::min(count, walk.reducedCount);
    walk.reducedCount = 0;
    out->buffer()->tag =
        walk.msf ? CdMsfFromSector(static_cast<u32>(walk.current)) : static_cast<u32>(walk.current);

    u8* into = form2 ? walk.raw->wr_ptr() : out->wr_ptr();
    const u32 read = ReadSectors(walk, count, into, size);
    if (abort_) return true;
    VcdForm2Walk form2Walk{read, 0, 0};
    if (form2) {
        form2Walk = WalkForm2Sectors(into, read, out);
    } else {
        (void)out->advance_wr_ptr(read * walk.sector.bytes);
    }
    const u32 moved = form2Walk.walked;
    walk.current += moved;

    bool send = true;
    if (walk.command.cd.trick == 1) send = search_.FindIFrame(out, &walk.command, moved, &walk.current) != 0;
    const bool ended = walk.current > walk.upper || walk.current < walk.lower;
    // The message that ends the command goes out even when trick play drops
    // its data, so that the consumer sees the end of stream.
    if (send || ended) SendMessage(walk, send ? out : nullptr, ended, form2Walk);
    return !ended;
}

void DRPrefetch_VCD::SendMessage(tagVcdWalk& walk, cPayload* payload, bool endOfStream,
                                 const VcdForm2Walk& ended) {
    cPEStreamMessage message{};
    message.flushFlag = walk.flush && walk.firstMessage;
    message.beginOfStream = walk.firstMessage;
    message.endOfStream = endOfStream;
    message.pictureKind = ended.channel;
    message.word6 = ended.trigger;
    walk.firstMessage = false;
    (void)drSendStream(message, payload, nullptr);
}

u32 DRPrefetch_VCD::ReadSectors(tagVcdWalk& walk, u32 count, u8* into, u32 room) {
    u32 last = 0;
    const u32 read = drReadCdHalving(static_cast<u32>(walk.current), count, walk.kind, walk.sector.flags,
                                     into, room, "\n\nDR: LoaderCDRead Error, sector = 0x%lx\n", last);
    if (abort_) return 0;
    if (read > 0) {
        if (last < count) walk.reducedCount = read;
        return read;
    }
    // Past the bad sector in the direction the reading moves: only backward
    // trick play moves back (a forward skip there would come back to the bad
    // sector for ever); any other command reads on forward, even at a
    // negative speed, and a backward skip would.
    const bool backward = walk.command.cd.trick == 1 && walk.command.cd.speed < 0;
    walk.current += backward ? -kVcdSkipSectors : kVcdSkipSectors;
    walk.reducedCount = 1;
    return 0;
}
