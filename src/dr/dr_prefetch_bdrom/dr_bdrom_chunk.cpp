// The BD-ROM chunk reader: one byte range of an open clip file, read from its
// 6,144-byte aligned unit in chunks of one pool buffer, each checked and
// posted as a data message, with the context ring kept in step. Reading is
// paced by the consumer's fill level and by a burst of about one second of
// the clip's data, and shares the drive with every other prefetcher through
// the class-wide device semaphore.
#include <algorithm>

#include "dr/dr_prefetch_bdrom/dr_prefetch_bdrom.h"
#include "util/log.h"

namespace {

constexpr u8 kSyncByte = 0x47;
constexpr u32 kSyncByteOffset = 4;  // after the source packet's 4-byte header
constexpr u32 kFreeSlotsNeeded = 3;
constexpr u32 kPacingNapMsec = 20;

// One second's worth of buffers plus five: 192/188 x 1.01 turns the
// transport rate into bytes read from the file.
u16 BurstLimit(u32 recordingRate) {
    const double perSecond =
        (static_cast<double>(recordingRate) * 1.0314893617021277 + 1.0) / kBdromChunkBytes;
    return static_cast<u16>(static_cast<u64>(perSecond + 5.0));
}

// The device semaphore as this reader holds it: let go only for the pacing naps.
class DeviceHold {
public:
    DeviceHold() : device_(DRPrefetch::DeviceSemaphore()) { Take(); }
    ~DeviceHold() { Give(); }
    DeviceHold(const DeviceHold&) = delete;
    DeviceHold& operator=(const DeviceHold&) = delete;
    void Take() {
        if (device_ && !held_) held_ = OS_SemTakeTrack(device_, OS_WAIT_FOREVER, __FILE__, __LINE__) == 0;
    }
    void Give() {
        if (held_) OS_SemGive(device_);
        held_ = false;
    }

private:
    u32 device_;
    bool held_ = false;
};

}  // namespace

i32 DRPrefetch_BDROM::drGetAndSend(u32 handle, u64 start, u64 end, bool flush, bool pictureMark,
                                   cStream* stream, u32 startSpn, void* context) {
    const u16 burstLimit = BurstLimit(recordingRate_);
    const u64 alignedStart = start - start % kAlignedUnitBytes;
    u64 skip = start - alignedStart;
    const bool own = stream == output_;
    const u32 skipPackets = own ? static_cast<u32>(skip / kSourcePacketBytes) : 0;

    DeviceHold device;
    if (!stream) {
        AppLog("%s Error: NULL cStream\n", "drGetAndSend");
        return 0;
    }
    if (OS_FileSeek(handle, OS_SEEK_SET, alignedStart) != 0) {
        AppLog("dataRetrieve() -- Error Seeking in File");
        return 0;
    }

    u32 spn = startSpn - skipPackets;
    (void)TakeRingEntry(context, spn);
    // An empty range (a position at or past the end) reads nothing: the loop
    // below would read and send a whole chunk from beyond it. The ring still
    // names the position, so that a recovery after it moves on.
    if (end <= start) return 0;
    u64 position = alignedStart;
    i32 sent = 0;
    u16 burst = 0;
    bool error = false;
    bool flushPending = flush;
    cPayload* payload = nullptr;

    while (!abort_) {
        while (!payload) {
            if (OS_TaskLock() == 0) {
                if (globalPayloadManager) payload = globalPayloadManager->GetPayload();
                OS_TaskUnlock();
            }
            if (payload || abort_) break;
            AppLog("SYSTEM OUT OF PAYLOADS!!");
            OS_TaskDelay(OS_GetTickRate() / 10);
        }
        if (!payload) break;

        const u32 capacity = payload->buffer()->size;
        if (skip != 0) {
            if (skip < capacity)
                (void)payload->set_rd_ptr(payload->rd_ptr() + skip);
            else
                AppLog("cPayload::set_rd_ptr() - Attempt to set an invalid read pointer!");
        }
        u32 length = capacity;
        u32 asked = capacity;
        if (end - position <= capacity) {
            length = static_cast<u32>(end - position);
            // Whole sectors, within the buffer.
            asked = std::min<u32>(capacity,
                                  (length + kDriveSectorBytes - 1) / kDriveSectorBytes * kDriveSectorBytes);
        }
        if (position % kSourcePacketBytes != 0) {
            AppLog("\n\nROUNDING ERROR!!!!");
            AppLog("boCurrentPosition: %llu\n\n", static_cast<unsigned long long>(position));
        }

        bool paced = true;
        for (;;) {
            const u32 level = GetBufferingLevel();
            const int free = OS_MsgQNumMsgs(output_->freeList_);
            if (free >= static_cast<int>(kFreeSlotsNeeded) && output_->NumFull() + 2 <= level &&
                burst < burstLimit)
                break;
            burst = 0;
            device.Give();
            OS_TaskDelayMsec(kPacingNapMsec);
            device.Take();
            if (abort_) {
                paced = false;
                break;
            }
        }
        if (!paced || abort_) break;

        u32 got = 0;
        bool send = false;
        const int read = OS_FileRead(handle, payload->wr_ptr(), asked, &got);
        if (read == OS_FILE_EOF && got >= length) {
            // Only the rounding up to whole sectors ran past the file's end.
            position += got;
            send = true;
        } else if (read == 0) {
            position += got;
            if (got < length)
                AppLog(
                    "\n\nERROR:  %s:%u - Loader returned success, but with the wrong amount of data (SHOULD "
                    "NEVER HAPPEN)\n\n",
                    __FILE__, static_cast<unsigned>(__LINE__));
            send = true;
        } else if (read == OS_FILE_ERROR) {
            AppLog("\n\nERROR:  %s:%u - Loader file read error - likely due to damaged content.\n\n",
                   __FILE__, static_cast<unsigned>(__LINE__));
            drNotify(DR_EVENT_ERROR, 0);
            position += got;
            error = true;
        } else if (read == OS_FILE_EOF) {
            AppLog("\n\nERROR: %s:%u - EOF reached unexpectedly\n\n", __FILE__,
                   static_cast<unsigned>(__LINE__));
            drNotify(DR_EVENT_ERROR, 0);
            position = end;
            send = true;
        } else {
            AppLog("\n\nDR: OS_FileRead Error, byte offset = %llu\n",
                   static_cast<unsigned long long>(position));
            drNotify(DR_EVENT_ERROR, 0);
            error = true;
        }
        if (abort_) break;

        const u32 used = std::min(got, length);
        if (send && got > 0 && (used <= kSyncByteOffset || payload->wr_ptr()[kSyncByteOffset] != kSyncByte)) {
            AppLog("\nOS_FileRead: bad data read from disk.\n");
            got = 0;
            drNotify(DR_EVENT_ERROR, 0);
            error = true;
            send = false;
        }

        // A file that ended before the requested start leaves no data to
        // hand on (the read pointer would lie past the write pointer).
        if (send && used <= skip) send = false;

        if (send) {
            (void)payload->advance_wr_ptr(used);
            // Only the bytes handed on count: the sector rounding of the last
            // chunk must not move the ring's SPN past the range.
            if (own) spn += used / kSourcePacketBytes;
            cPEStreamMessage message{};
            message.flushFlag = flushPending ? 1 : 0;
            message.pictureKind = pictureMark && position >= end ? 1 : 0;
            message.ringEntry = CurrentRingEntry();
            message.context = context;
            const i32 result = drSendStream(message, payload, stream);
            ReleasePayloadLocked(payload);
            payload = nullptr;
            if (result == 0) {
                (void)TakeRingEntry(context, spn);
                ++sent;
                flushPending = false;
            }
        }
        if (position >= end || error) break;
        skip = 0;
        burst = static_cast<u16>(burst + 1);
    }
    ReleasePayloadLocked(payload);
    return error ? -sent : sent;
}
