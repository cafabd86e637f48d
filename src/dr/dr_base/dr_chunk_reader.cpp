#include "dr/dr_base/dr_chunk_reader.h"

#include <algorithm>

#include "dr/dr_base/dr_prefetch.h"
#include "util/log.h"

namespace {

constexpr u8 kSyncByte = 0x47;
constexpr u32 kSyncByteOffset = 4;  // after the source packet's 4-byte header
constexpr u32 kPacingNapMsec = 20;

// The device semaphore as the reader holds it: let go only for the pacing naps.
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

// Naps until the port has room; false when a stop came first.
bool WaitForRoom(DRChunkPort& port, DeviceHold& device, u16& burst) {
    while (!port.Room(burst)) {
        burst = 0;
        device.Give();
        OS_TaskDelayMsec(kPacingNapMsec);
        device.Take();
        if (port.Stopped()) return false;
    }
    return !port.Stopped();
}

// The port's read of one chunk, refused when the bytes are not the format's data.
DRChunkRead ReadChunk(const DRChunkRange& range, DRChunkPort& port, u8* into, u32 asked, u32 length,
                      u64& position) {
    DRChunkRead r = port.Read(range, into, asked, length, position);
    if (r.send && r.got > 0 && !port.DataGood(into, std::min(r.got, length))) {
        r.got = 0;
        port.ReadError();
        r.error = true;
        r.send = false;
    }
    return r;
}

}  // namespace

bool DRChunkPort::Seek(const DRChunkRange& range, u64 position) {
    return OS_FileSeek(range.handle, OS_SEEK_SET, position) == 0;
}

DRChunkRead DRChunkPort::Read(const DRChunkRange& range, u8* into, u32 asked, u32 length, u64& position) {
    DRChunkRead r;
    const int read = OS_FileRead(range.handle, into, asked, &r.got);
    if (read == OS_FILE_EOF && r.got >= length) {
        // Only the rounding up to whole sectors ran past the file's end.
        position += r.got;
        r.send = true;
    } else if (read == 0) {
        position += r.got;
        if (r.got < length)
            AppLog(
                "\n\nERROR:  %s:%u - Loader returned success, but with the wrong amount of data (SHOULD "
                "NEVER HAPPEN)\n\n",
                __FILE__, static_cast<unsigned>(__LINE__));
        r.send = true;
    } else if (read == OS_FILE_ERROR) {
        AppLog("\n\nERROR:  %s:%u - Loader file read error - likely due to damaged content.\n\n", __FILE__,
               static_cast<unsigned>(__LINE__));
        ReadError();
        position += r.got;
        r.error = true;
    } else if (read == OS_FILE_EOF) {
        AppLog("\n\nERROR: %s:%u - EOF reached unexpectedly\n\n", __FILE__, static_cast<unsigned>(__LINE__));
        ReadError();
        position = range.end;
        r.send = true;
    } else {
        AppLog("\n\nDR: OS_FileRead Error, byte offset = %llu\n", static_cast<unsigned long long>(position));
        ReadError();
        r.error = true;
    }
    return r;
}

bool DRChunkPort::DataGood(const u8* bytes, u32 used) {
    if (used > kSyncByteOffset && bytes[kSyncByteOffset] == kSyncByte) return true;
    AppLog("\nOS_FileRead: bad data read from disk.\n");
    return false;
}

bool DRChunkRoomBelowLevel(cStream& stream, u32 level) {
    return OS_MsgQNumMsgs(stream.freeList_) > 0 && stream.NumFull() < level;
}

i32 DRSendChunks(const DRChunkRange& range, DRPrefetch& sender, DRChunkPort& port) {
    const u32 alignment = std::max<u32>(range.alignment, 1);
    const u32 unit = std::max<u32>(range.unitBytes, 1);
    const u64 alignedStart = range.start - range.start % alignment;
    u64 skip = range.start - alignedStart;

    DeviceHold device;
    if (!port.Seek(range, alignedStart)) {
        AppLog("%s", range.seekError);
        return 0;
    }

    u32 spn = range.ringSpn;
    (void)port.TakeRingEntry(range.context, spn);
    // An empty range (a position at or past the end) reads nothing: the loop
    // below would read and send a whole chunk from beyond it. The ring still
    // names the position, so that a recovery after it moves on.
    if (range.end <= range.start) return 0;
    u64 position = alignedStart;
    i32 sent = 0;
    u16 burst = 0;
    bool error = false;
    bool flushPending = range.flush;

    while (!port.Stopped()) {
        cPayload* payload = port.TakePayload();
        if (!payload) break;

        // Whole units, so that every chunk starts on one.
        const u32 capacity = payload->buffer()->size >= unit
                                 ? payload->buffer()->size - payload->buffer()->size % unit
                                 : payload->buffer()->size;
        if (skip != 0) {
            if (skip < capacity)
                (void)payload->set_rd_ptr(payload->rd_ptr() + skip);
            else
                AppLog("cPayload::set_rd_ptr() - Attempt to set an invalid read pointer!");
        }
        u32 length = capacity;
        u32 asked = capacity;
        if (range.end - position <= capacity) {
            length = static_cast<u32>(range.end - position);
            // Whole sectors, within the buffer.
            asked = std::min<u32>(capacity,
                                  (length + kDriveSectorBytes - 1) / kDriveSectorBytes * kDriveSectorBytes);
        }
        if (position % unit != 0) {
            AppLog("\n\nROUNDING ERROR!!!!");
            AppLog("boCurrentPosition: %llu\n\n", static_cast<unsigned long long>(position));
        }

        if (!WaitForRoom(port, device, burst)) {
            DRPrefetch::ReleasePayloadLocked(payload);
            break;
        }
        const DRChunkRead read = ReadChunk(range, port, payload->wr_ptr(), asked, length, position);
        error = read.error;
        if (port.Stopped()) {
            DRPrefetch::ReleasePayloadLocked(payload);
            break;
        }
        const u32 used = std::min(read.got, length);
        // A file that ended before the requested start leaves no data to
        // hand on (the read pointer would lie past the write pointer).
        if (read.send && used > skip) {
            (void)payload->advance_wr_ptr(used);
            // Only the bytes handed on count: the sector rounding of the last
            // chunk must not move the ring's SPN past the range.
            if (range.ringFollows) spn += used / kChunkSourcePacketBytes;
            cPEStreamMessage message{};
            message.flushFlag = flushPending ? 1 : 0;
            message.pictureKind = range.pictureMark && position >= range.end ? 1 : 0;
            message.ringEntry = port.CurrentRingEntry();
            message.context = range.context;
            if (sender.drSendStream(message, payload, range.stream) == 0) {
                (void)port.TakeRingEntry(range.context, spn);
                ++sent;
                flushPending = false;
            }
        }
        DRPrefetch::ReleasePayloadLocked(payload);
        if (position >= range.end || error) break;
        skip = 0;
        burst = static_cast<u16>(burst + 1);
    }
    return error ? -sent : sent;
}
