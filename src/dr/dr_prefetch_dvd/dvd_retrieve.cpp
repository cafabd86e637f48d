// The carrying-out of one play command: the start position, the payload and
// chunk loops, the NAV-pack walk over each chunk and the data messages.
#include <algorithm>
#include <cstring>

#include "dr/dr_prefetch_dvd/dr_prefetch_dvd.h"
#include "util/env.h"
#include "util/log.h"

namespace {

// Plays one sector range: it picks a start sector, fills payloads chunk by chunk and sends them
// until the range ends, a non-raw read fails or an abort comes. tagDvdWalk carries the position
// and the one-shot flags between the steps. A NAV pack found in a chunk sets the region end, and
// reaching that end lets ChooseNextSector pick where reading goes on. Raw commands skip this walk
// and read straight through. The angle semaphore guards steer_ and navPackSector_, and no message
// is sent while it is held.
constexpr u32 kRawKind = 1;
constexpr u32 kMaxVobuDuration = 54100;          // 45 kHz ticks
constexpr u32 kDefaultVobuDuration = 18000;      // 0.4 s
constexpr u64 kBytesPerSectorSecond = 92160000;  // 2048 bytes x 45,000 ticks

bool Outside(u32 sector, u32 first, u32 last) { return sector < first || sector > last; }

}  // namespace

// Returns 0 even after a failed read. The failure is left in errorFlag_, which the next data
// message carries and SendData then clears.
i32 DRPrefetch_DVD::dataRetrieve(tagPlayCmd command) {
    OpenQueueGate();
    tagDvdWalk walk{};
    walk.command = command.dvd;
    walk.context = command.context;
    walk.first = command.dvd.firstSector;
    walk.last = command.dvd.lastSector;
    walk.flush = command.dvd.mode == 0 || command.dvd.mode == 2;
    walk.firstMessage = true;
    StartSector(walk);
    PrintClip(walk);
    while (!abort_) {
        cPayload* payload = TakePayload();
        if (!payload) break;
        const bool more = FillAndSend(walk, payload);
        ReleasePayloadLocked(payload);
        if (!more) break;
    }
    if (walk.lastChunkFailed) errorFlag_ = 1;
    return 0;
}

// A backward skip or mode 2 starts at the trick sector, forward play at the cell's first sector.
// Raw play sets navPackSector_ to 0, as it decodes no NAV pack.
void DRPrefetch_DVD::StartSector(tagDvdWalk& walk) {
    const tagPlayCmd_DVD& c = walk.command;
    u32 nav = 0;
    if (c.kind == kRawKind) {
        walk.current = c.firstSector;
    } else if (skipIndex_.load() < kPreviousVobuSkip && c.mode != 2) {
        walk.current = nav = c.firstSector;
    } else {
        if (c.lastSector < c.trickSector) {
            AppLog("%s (line %d) - **** ERROR: ulBegin (0x%08x) > ulEnd (0x%08x)\n", __FILE__, __LINE__,
                   c.trickSector, c.lastSector);
            walk.current = c.firstSector;
        } else {
            // A trick sector before the cell would read outside it.
            walk.current = std::max(c.trickSector, c.firstSector);
        }
        nav = walk.current;
    }
    // BackwardRule accepts only a target below this floor, so the floor must follow each new start
    // of reading.
    walk.floor = walk.current;
    LockAngle();
    navPackSector_ = nav;
    UnlockAngle();
}

void DRPrefetch_DVD::PrintClip(const tagDvdWalk& walk) const {
    if (!EnvIsSet("ZEBU_DR_PRINTCLIPS")) return;
    const tagPlayCmd_DVD& c = walk.command;
    AppLog("\n\n************");
    AppLog("DRPlay:");
    AppLog(" FirstLBN:          0x%x\n", c.firstSector);
    AppLog(" LastLBN:           0x%x\n", c.lastSector);
    AppLog(" trickLBN:          0x%x\n", c.trickSector);
    AppLog(" NavPckLBN          0x%x\n", navPackSector_);
    AppLog(" Read Size (packs): %u\n", c.lastSector - c.trickSector);
    AppLog("************\n");
}

// False ends the command, true asks for a fresh payload. On abort nothing is sent; the caller
// releases the payload in either case.
bool DRPrefetch_DVD::FillAndSend(tagDvdWalk& walk, cPayload* payload) {
    u8* data = payload->wr_ptr();
    const u32 room = payload->buffer()->size / kDvdSectorBytes;
    u32 filled = 0;
    for (;;) {
        // The flag is needed beside the range test because a step beyond the last sector leaves
        // current unchanged: at 98 with last 100, advancing by 3 keeps 98, which still looks in
        // range.
        if (walk.pastLast || Outside(walk.current, walk.first, walk.last)) {
            SendData(walk, payload, filled, true);
            return false;
        }
        if (filled == room) {
            SendData(walk, payload, filled, false);
            return true;
        }
        walk.regionReached = false;
        filled += ReadChunk(walk, data + filled * kDvdSectorBytes, room - filled);
        if (abort_) return false;
        if (walk.readFailed) {
            SendData(walk, payload, filled, false);
            return false;
        }
        if (!walk.regionReached) continue;
        if (!walk.hasNext || Outside(walk.next, walk.first, walk.last)) {
            SendData(walk, payload, filled, true);
            return false;
        }
        walk.current = walk.floor = walk.next;
        // A trick-play VOBU goes out on its own, as soon as its region is read.
        if (walk.trick) {
            SendData(walk, payload, filled, false);
            return true;
        }
    }
}

// Returns the number of sectors kept in the payload. That can be 0 while the walk goes on, after a
// failed raw read or a chunk without a VOBU start.
u32 DRPrefetch_DVD::ReadChunk(tagDvdWalk& walk, u8* into, u32 room) {
    const bool raw = walk.command.kind == kRawKind;
    // Counted in 64 bits because a range of 0 to 0xFFFFFFFF holds one sector more than a u32 can
    // express.
    u32 chunk = static_cast<u32>(std::min<u64>(room, static_cast<u64>(walk.last) - walk.current + 1));
    if (!raw) chunk = std::min(chunk, kDvdChunkSectors);
    // Stops the read at a region end already known: current 100 and end 109 give at most 10
    // sectors.
    if (!raw && walk.regionValid && walk.regionEnd >= walk.current)
        chunk = std::min(chunk, walk.regionEnd - walk.current + 1);

    const i32 result = drReadSectorsAV(walk.current, into, chunk);
    const bool packStart = result == 0 && NavHasPackStart(DvdSector(into));
    if (result == 0 && !packStart) LogBadRead(true, walk.current);
    if (!packStart) {
        if (abort_) return 0;
        LogBadRead(false, walk.current);
        // A failed read has been reported by drReadSectorsAV already.
        if (result == 0) drNotify(DR_EVENT_ERROR, 0);
        // Only the latest chunk counts: a good read after a skipped raw one clears this, and the
        // command then ends without setting errorFlag_.
        walk.lastChunkFailed = true;
        if (raw)
            Advance(walk, chunk);
        else
            walk.readFailed = true;
        return 0;
    }
    walk.lastChunkFailed = false;
    if (raw) {
        Advance(walk, chunk);
        return chunk;
    }
    if (!walk.navSeen) chunk = DropBeforeVobuStart(walk, into, chunk);
    return chunk ? WalkChunk(walk, into, chunk) : 0;
}

void DRPrefetch_DVD::ScanForVobuStart(const u8* buffer, u32 sectors, u32& found, u32& index) {
    found = 0;
    if (!buffer) {
        AppLog("DRPrefetch_DVD::ScanForVobuStart -- NULL pointer");
        return;
    }
    for (u32 i = 0; i < sectors; ++i) {
        if (IsVobuStart(buffer + i * kDvdSectorBytes)) {
            found = 1;
            index = i;
            return;
        }
    }
}

// Throws away what precedes the first VOBU start. With 8 sectors read and the start at index 3,
// current and floor move on by 3 and the other 5 slide to the front, so the payload has no gap.
u32 DRPrefetch_DVD::DropBeforeVobuStart(tagDvdWalk& walk, u8* chunk, u32 count) {
    u32 found = 0;
    u32 index = 0;
    ScanForVobuStart(chunk, count, found, index);
    if (found && index == 0) {
        walk.navSeen = true;
        return count;
    }
    AppLog("\n\nDR Read does not start on VOBU boundary.  Dropping data!!\n\n");
    const u32 dropped = found ? index : count;
    Advance(walk, dropped);
    walk.floor = walk.current;
    walk.navSeen = found != 0;
    const u32 kept = count - dropped;
    std::memmove(chunk, chunk + dropped * kDvdSectorBytes, kept * kDvdSectorBytes);
    return kept;
}

// The region test follows OnNavPack since a NAV pack can itself be the region's last sector (an
// end offset of 0). At a region end current stays put, because FillAndSend sets it from walk.next.
u32 DRPrefetch_DVD::WalkChunk(tagDvdWalk& walk, const u8* chunk, u32 count) {
    u32 walked = 0;
    while (walked < count) {
        const u8* sector = chunk + walked * kDvdSectorBytes;
        const u32 at = walk.current + walked;
        ++walked;
        if (IsNavPack(sector)) OnNavPack(walk, sector, at);
        if (walk.regionValid && at == walk.regionEnd) {
            LockAngle();
            ChooseNextSector(walk);
            UnlockAngle();
            break;
        }
    }
    // After a region end the rest of the chunk is dropped; the caller moves on
    // to the next sector chosen.
    if (!walk.regionReached) Advance(walk, walked);
    return walked;
}

void DRPrefetch_DVD::Advance(tagDvdWalk& walk, u32 sectors) {
    if (!DvdStepWithin(walk.current, sectors, walk.last)) walk.pastLast = true;
}

bool DRPrefetch_DVD::IsVobuStart(const u8* sector) const { return NavIsNavPack(DvdSector(sector)); }

bool DRPrefetch_DVD::IsNavPack(const u8* sector) const {
    return NavHasDsiHeader(NavDsiPacket(DvdSector(sector)));
}

void DRPrefetch_DVD::LogBadRead(bool badData, u32 sector) const {
    if (badData)
        AppLog("LoaderFileRead: bad data read from disk.");
    else
        AppLog("\nLoaderSectorReadAV Error, sector = %lx\n\n", static_cast<unsigned long>(sector));
}

void DRPrefetch_DVD::OnNavPack(tagDvdWalk& walk, const u8* sector, u32 at) {
    const NV_DSI dsi = NavDecodeDsi(NavDsiPacket(DvdSector(sector)));
    NV_PCI pci{};
    NavDecodePci(NavPciPacket(DvdSector(sector)), pci);
    const u32 ends[] = {dsi.vobu_ea, dsi.vobu_ref_ea[0], dsi.vobu_ref_ea[1], dsi.vobu_ref_ea[2]};
    // AngleChange sees the DSI and the NAV pack sector of one VOBU together.
    LockAngle();
    steer_ = DvdSteering(dsi);
    navPackSector_ = at;
    UnlockAngle();
    cellPosition_ = static_cast<u32>(dsi.vobu_vob_idn) << 16 | dsi.vobu_c_idn;
    // Index 0 selects the end of the whole VOBU and 1 to 3 a reference end, so the value must not
    // exceed 3. At sector 1000 an offset of 249 gives the region end 1249; a sum past 32 bits
    // leaves no valid region.
    walk.regionValid = DvdSectorAhead(at, ends[readUntilReference_.load()], walk.regionEnd);

    const u32 start = pci.vobu_s_ptm / 2;
    const u32 end = pci.vobu_e_ptm / 2;
    u32 duration = end - start;
    // Catches the wrapped difference of an end before the start, and keeps the duration above zero
    // for the division in SetDataRate.
    if (end <= start || duration > kMaxVobuDuration) {
        AppLog("INVALID start or end ptm!: %lu -- %lu\n", static_cast<unsigned long>(start),
               static_cast<unsigned long>(end));
        duration = kDefaultVobuDuration;
    }
    SetDataRate(dsi.vobu_ea, duration);
    walk.sequenceEnd = pci.vobu_se_e_ptm != 0;

    // The sends wait for the consumer, so they go out without the angle
    // semaphore: an angle request must never wait on a stalled consumer.
    if (!walk.timingSent) {
        walk.timingSent = true;
        SendTimingInfo(walk, dsi.nv_pck_scr, pci.vobu_s_ptm, dsi.vob_v_e_ptm);
    }
    const u32 number = vobuCounter_++;
    (void)drSendVobuInfo(number, walk.command.cellFlag, walk.context);
}

// The result is in bytes per second: 200 sectors in 22500 ticks give 819200. Rates too large for
// 32 bits are held at the maximum.
void DRPrefetch_DVD::SetDataRate(u32 vobuEnd, u32 duration) {
    // Overflows 32 bits from 47 sectors on.
    const u64 rate = static_cast<u64>(vobuEnd) * kBytesPerSectorSecond / duration;
    dataRate_ = static_cast<u32>(std::min<u64>(rate, 0xFFFFFFFFu));
}

// Sends the payload even with no sectors, since the message may have to carry the end of stream.
// The flush, first-message and error flags go out once and are then cleared; the trick flag stays
// set.
void DRPrefetch_DVD::SendData(tagDvdWalk& walk, cPayload* payload, u32 sectors, bool endOfStream) {
    (void)payload->advance_wr_ptr(sectors * kDvdSectorBytes);
    cPEStreamMessage message{};
    message.flushFlag = walk.flush;
    message.trickFlag = walk.trick;
    message.errorFlag = errorFlag_;
    message.beginOfStream = walk.firstMessage;
    message.endOfStream = endOfStream;
    message.pictureKind = walk.pictureKind;
    message.context = walk.context;
    message.vobuNumber = vobuCounter_;
    message.cellFlag = walk.command.cellFlag;
    walk.flush = false;
    walk.firstMessage = false;
    errorFlag_ = 0;
    (void)drSendStream(message, payload, nullptr);
    if (walk.pictureKind) {
        walk.pictureKind = 0;
        walk.sequenceEnd = false;
    }
}
